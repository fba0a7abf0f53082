// A data root for the image-algorithm host tests: the test plug-ins copied
// into its "Bin", the program's globals emptied, and message boxes answered
// and recorded instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "capture/auto_enhancements.h"
#include "capture/iadll_manager.h"
#include "capture/iadll_rules.h"
#include "configuration/program_configuration.h"
#include "platform/dynamic_library.h"
#include "platform/known_folders.h"
#include "platform/ui/message_box.h"
#include "test_plugin_calls.h"
#include "testsupport/isolated_folders.h"

namespace qm::test {

class PluginRoot {
public:
    PluginRoot()
    {
        setenv(qm::platform::kDataRootVariable, m_folder.path().c_str(), 1);
        std::filesystem::create_directories(Bin());
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request);
            return IDYES;  // warnings ignore the answer
        });
        Reset();
    }
    ~PluginRoot()
    {
        Reset();
        qm::platform::ui::SetMessageBoxHook(nullptr);
    }

    // Copies a test plug-in into the program folder under a name of its own.
    std::filesystem::path Install(const char* plugin, const std::string& name = {})
    {
        const auto target = Bin() / ((name.empty() ? std::string(plugin) : name) + ".IADLL");
        std::filesystem::copy_file(std::string(QM_TEST_PLUGIN_DIR) + "/" + plugin + ".IADLL", target,
                                   std::filesystem::copy_options::overwrite_existing);
        return target;
    }

    // What the loaded plug-in at the path recorded.
    static TestPluginCalls* Calls(const std::filesystem::path& path)
    {
        HMODULE module = LoadLibrary(path.c_str());
        if (!module)
            return nullptr;
        auto get = reinterpret_cast<TestPluginCalls* (*)()>(GetProcAddress(module, "TestPluginGetCalls"));
        FreeLibrary(module);  // the entry still holds it
        return get ? get() : nullptr;
    }

    std::filesystem::path Bin() const { return m_folder.path() / "Bin"; }
    std::filesystem::path Configs() const { return m_folder.path() / "Configs"; }

    std::vector<qm::platform::ui::MessageBoxRequest> boxes;

private:
    static void Reset()
    {
        GetIADLLManager().UnloadAll();
        GetIADLLRules().RemoveAll();
        GetAutoEnhancements().RemoveAll();
        theConfiguration.m_defaultRealTimeFilterId = 0;
        theConfiguration.m_realTimeFiltersOnColor = 0;
        theConfiguration.m_realTimeFiltersOnLarge = 0;
        theConfiguration.m_realTimeFilterSizeLimit = 2000;
        theConfiguration.m_autoEnhancementsInFilterMenu = 0;
    }

    TempFolder m_folder;
};

}  // namespace qm::test
