// A fresh data root for each configuration test, shared with the child
// process through the environment, with message boxes answered and recorded
// instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "configuration/program_configuration.h"
#include "imaging_ui/image_viewer_control.h"
#include "platform/known_folders.h"
#include "platform/ui/message_box.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer_process.h"

namespace qm::test {

class ConfigurationRoot {
public:
    ConfigurationRoot()
    {
        setenv(qm::platform::kDataRootVariable, m_folder.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (m_folder.path() / "xdg").c_str(), 1);
        std::filesystem::create_directories(m_folder.path() / "xdg");
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request);
            return answer;
        });
        OIPSetSpotDefaults(150, 2);
    }
    ~ConfigurationRoot()
    {
        qm::platform::ui::SetMessageBoxHook(nullptr);
        theConfiguration.UnlockComputerFile();
        OIPSetSpotDefaults(150, 2);
    }

    std::filesystem::path Root() const { return m_folder.path(); }
    std::filesystem::path Configs() const { return m_folder.path() / "Configs"; }
    std::filesystem::path Bin() const { return m_folder.path() / "Bin"; }
    std::string ComputerFile() const { return CProgramConfiguration().GetConfigurationFilePath().GetString(); }
    std::string SharedFile() const { return CProgramConfiguration().GetSharedConfigurationFilePath().GetString(); }

    // Runs the layouts' python writer or checker; "spec" is the JSON that describes the case.
    CommandResult Python(const char* command, const char* kind, const std::string& path, const std::string& spec)
    {
        const std::string specPath = (m_folder.path() / "spec.json").string();
        std::ofstream(specPath) << spec;
        return RunCommand({"python3", std::string(QM_TEST_DATA_DIR) + "/configuration_files.py", command, kind, path,
                           specPath});
    }

    std::vector<qm::platform::ui::MessageBoxRequest> boxes;
    int answer = IDYES;

private:
    SavedEnvironment m_environment{qm::platform::kDataRootVariable, "XDG_DATA_HOME"};
    TempFolder m_folder{"qm-configuration"};
};

inline std::string ReadWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteWhole(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace qm::test
