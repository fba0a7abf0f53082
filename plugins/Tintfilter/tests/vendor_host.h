// The vendor filter as an administrator installs it: the module copied into
// a program folder of its own ("Bin"), the SDK stand-in (one of its
// variants) in "Bin/VendorSDK" with a "VendorSDK.INI" beside it, the common
// files folder an empty one, and this program as the host: a main window,
// the message box hook, the stand-in's log and script.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "loaded_plugin.h"
#include "python_peer.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "testsupport/isolated_folders.h"

namespace qm::test {

inline std::filesystem::path StandIn(const char* variant)
{
    return std::filesystem::path(QM_VIS_STANDIN_DIR) / variant / "VIS_SDK.dll";
}

inline constexpr const char* kVendorIni =
    "[Application]\nName=QMTEST\nNumber=4321\n"
    "[Device]\nManufacturer=Test Maker Of Sensors\nModel=Sensor Model 2\nSerial=SN-0042\n"
    "[SDK]\nName=Test SDK\nVersion=7.1.3\n"
    "[Image]\nTransferCurve=Linear\n";

class VendorHost {
public:
    // variant: the stand-in put into "Bin/VendorSDK", or null for none.
    explicit VendorHost(const char* variant)
    {
        std::filesystem::create_directories(bin);
        std::filesystem::create_directories(common);
        std::filesystem::copy_file(PluginPath("Tintfilter.IADLL"), bin / "Tintfilter.IADLL");
        if (variant) {
            std::filesystem::create_directories(bin / "VendorSDK");
            std::filesystem::copy_file(StandIn(variant), bin / "VendorSDK" / "VIS_SDK.dll");
            std::ofstream(bin / "VendorSDK" / "VendorSDK.INI") << kVendorIni;
        }
        setenv("CommonProgramFiles", common.c_str(), 1);
        setenv("VIS_STANDIN_LOG", log.c_str(), 1);
        unsetenv("VIS_STANDIN_SCRIPT");
    }
    ~VendorHost() { Stop(); }

    // The host side: the application, a main window and the box hook.
    void StartUi()
    {
        platform::ui::EnsureApplication();
        main = std::make_unique<CWnd>();
        ASSERT_TRUE(main->CreateEx(0, "", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        platform::ui::SetMessageBoxHook([this](const platform::ui::MessageBoxRequest& request) {
            boxes.emplace_back(request.caption, request.text);
            return IDOK;
        });
    }
    void Stop()
    {
        if (main) {
            platform::ui::SetMessageBoxHook(nullptr);
            main->DestroyWindow();
            main.reset();
        }
    }

    // The module loaded as the host loads it: main window, folder, translator.
    std::unique_ptr<LoadedPlugin> Load()
    {
        auto plugin = std::make_unique<LoadedPlugin>(bin / "Tintfilter.IADLL");
        EXPECT_TRUE(plugin->Loaded()) << GetModuleLoadErrorText();
        if (!plugin->Loaded())
            return plugin;
        if (main)
            plugin->setMainWindow(main->GetSafeHwnd());
        EXPECT_TRUE(plugin->setStorageDirectory(configs.path().c_str(), "Desk"));
        return plugin;
    }

    void Script(const std::string& words) { setenv("VIS_STANDIN_SCRIPT", words.c_str(), 1); }

    std::vector<std::string> LogLines() const
    {
        std::vector<std::string> lines;
        std::ifstream in(log);
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
        return lines;
    }
    size_t Count(const std::string& prefix) const
    {
        size_t n = 0;
        for (const std::string& line : LogLines())
            n += line.rfind(prefix, 0) == 0;
        return n;
    }
    std::vector<uint8_t> Record() const { return ReadBytes(log.string() + ".record"); }
    std::vector<uint8_t> Samples() const { return ReadBytes(log.string() + ".samples"); }
    std::filesystem::path Settings() const { return configs.path() / "Desk_Tintgeneral_IADLL.DAT"; }

    SavedEnvironment environment{"CommonProgramFiles", "VIS_STANDIN_LOG", "VIS_STANDIN_SCRIPT"};
    TempFolder root{"qm-vendor"};
    TempFolder configs{"qm-vendor-configs"};
    std::filesystem::path bin = root.path() / "Bin";
    std::filesystem::path common = root.path() / "common";
    std::filesystem::path log = root.path() / "vis.log";
    std::unique_ptr<CWnd> main;
    std::vector<std::pair<std::string, std::string>> boxes;  // caption, text
};

}  // namespace qm::test
