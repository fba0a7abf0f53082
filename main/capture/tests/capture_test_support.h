// A fresh data root per test with its program folder, the test plug-ins
// copied in on request, and message boxes recorded instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "configuration/program_configuration.h"
#include "platform/known_folders.h"
#include "platform/ui/message_box.h"
#include "testsupport/isolated_folders.h"

namespace qm::test {

class CaptureRoot {
public:
    CaptureRoot()
    {
        setenv(qm::platform::kDataRootVariable, m_folder.path().c_str(), 1);
        setenv("CAPTURE_TEST_LOG", Log().c_str(), 1);
        unsetenv("CAPTURE_TEST_IMAGES");
        unsetenv("CAPTURE_TEST_THREAD");
        unsetenv("CAPTURE_TEST_FILL");
        unsetenv("CAPTURE_TEST_STATUS");
        unsetenv("CAPTURE_TEST_CT_CHANGE");
        unsetenv("CAPTURE_TEST_ENTRIES");
        unsetenv("CAPTURE_TEST_NAME");
        std::filesystem::create_directories(Bin());
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request);
            return answer;
        });
    }
    ~CaptureRoot() { qm::platform::ui::SetMessageBoxHook(nullptr); }

    std::filesystem::path Root() const { return m_folder.path(); }
    std::filesystem::path Bin() const { return m_folder.path() / "Bin"; }
    std::filesystem::path Log() const { return m_folder.path() / "plugin.log"; }

    // Copies a test plug-in into the program folder, under another name when given.
    std::filesystem::path Install(const std::string& plugin, std::string as = {})
    {
        std::string suffix = ".IXDLL";
        for (const char* kind : {".ISTDLL", ".WKLDLL", ".EPLDLL", ".BCDLL"})
            if (std::filesystem::exists(std::filesystem::path(CAPTURE_TEST_PLUGIN_DIR) / (plugin + kind)))
                suffix = kind;
        if (as.empty())
            as = plugin + suffix;
        const auto target = Bin() / as;
        std::filesystem::copy_file(std::filesystem::path(CAPTURE_TEST_PLUGIN_DIR) / (plugin + suffix), target,
                                   std::filesystem::copy_options::overwrite_existing);
        return target;
    }
    std::filesystem::path WriteFile(const std::string& name, const std::string& bytes)
    {
        const auto target = Bin() / name;
        std::ofstream(target, std::ios::binary) << bytes;
        return target;
    }
    std::string ReadLog() const
    {
        std::ifstream in(Log(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    int BoxesWithCaption(const std::string& caption) const
    {
        int count = 0;
        for (const auto& box : boxes)
            count += box.caption == caption;
        return count;
    }

    std::vector<qm::platform::ui::MessageBoxRequest> boxes;
    int answer = IDYES;

private:
    SavedEnvironment m_environment{qm::platform::kDataRootVariable, "CAPTURE_TEST_LOG", "CAPTURE_TEST_IMAGES",
                                   "CAPTURE_TEST_THREAD", "CAPTURE_TEST_FILL", "CAPTURE_TEST_STATUS",
                                   "CAPTURE_TEST_ENTRIES", "CAPTURE_TEST_NAME"};
    TempFolder m_folder{"qm-capture"};
};

}  // namespace qm::test
