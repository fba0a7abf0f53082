// Shared by the other-application tests: a fresh data root, the Python
// reader and writer of the definitions file and of the pydicom datasets, a
// recording program and the JPEG writer the export would install.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Ko/DicomDataset.h"
#include "Ko/Path.h"
#include "dicom_adapters/dataset_images.h"
#include "imaging/jpeg_file.h"
#include "platform/known_folders.h"
#include "platform/ui/ui_application.h"
#include "shell/import_export_services.h"
#include "shell/other_applications.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"
#include "testsupport/peer_process.h"
#include "utility/application_variables.h"
#include "utility/last_error.h"
#include "utility/temp_files.h"

namespace qm::test {

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The image export as the import and export library will install it, for
// JPEG targets only: the source DICOM file's first frame through the image
// library's JPEG writer at the quality asked.
class JpegExportForTest : public IImportExportServices {
public:
    BOOL ConvertImageFile(const char* source, const char* target, int, int, int quality) override
    {
        qualities.push_back(quality);
        const std::string name = target;
        if (name.size() < 4 || name.substr(name.size() - 4) != ".JPG") {
            OSPLastError = "only JPEG in the tests";
            return FALSE;
        }
        const Ko::Dicom::Dataset dataset{Ko::Path(source)};
        COIPImage* image = !!dataset ? GetDatasetImage(dataset, TRUE, 0) : nullptr;
        if (image == nullptr) {
            OSPLastError = "no image";
            return FALSE;
        }
        COIPJpegImageWrite writer;
        const BOOL written = writer.Write(target, image, quality, nullptr);
        delete image;
        return written;
    }
    BOOL ImportImages(const char*, const char*, BOOL, BOOL, BOOL, CString&) override { return FALSE; }
    BOOL ExportImageFile(const char*, const char*) override { return FALSE; }

    std::vector<int> qualities;
};

class OtherAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        setenv(qm::platform::kDataRootVariable, (m_folder / "root").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_folder / "xdg-data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_folder / "xdg-config").c_str(), 1);
        std::filesystem::create_directories(m_folder / "root");
        std::filesystem::create_directories(m_folder / "tmp");
        m_tracker.SetBaseFolder((m_folder / "tmp").c_str());
        OSPSetProcessTempFileTracker(&m_tracker);
        theOtherApplications.GetList().RemoveAll();
        OSPLastError.Empty();
    }
    void TearDown() override
    {
        OSPSetProcessTempFileTracker(nullptr);
        OSPSetVariableHook(nullptr);
        OSPSetRunningWindowFinder(nullptr);
        InstallImportExportServices(nullptr);
        theOtherApplications.GetList().RemoveAll();
    }

    std::filesystem::path Configs() const { return m_folder / "root" / "Configs"; }
    std::filesystem::path DefinitionsFile() const { return Configs() / "OtherAppDefinitions.DAT"; }

    CommandResult Python(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> command = {"/usr/bin/python3", std::string(QM_TEST_DATA_DIR) + "/other_app_files.py"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return RunCommand(command);
    }

    // A pydicom dataset: "hostile" (one frame) or "threeframe".
    Ko::Dicom::Dataset Dataset(const char* kind)
    {
        const std::string path = (m_folder / (std::string(kind) + ".dcm")).string();
        const CommandResult made = Python({"dataset", kind, path});
        EXPECT_EQ(made.exitCode, 0) << made.output;
        return Ko::Dicom::Dataset(Ko::Path(path.c_str()));
    }

    // A program that copies its first argument to <record>.first, writes every
    // argument NUL-terminated to <record> and then, after a pause, the marker
    // <record>.done (the wait for the end must outlast it).
    std::filesystem::path MakeRecorder()
    {
        const std::filesystem::path script = m_folder / "recorder.sh";
        std::ofstream(script) << "#!/bin/sh\n"
                                 "cp \"$1\" \"$QM_RECORD.first\" 2>/dev/null\n"
                                 "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$QM_RECORD\"\n"
                                 "sleep 0.5\n"
                                 ": > \"$QM_RECORD.done\"\n";
        chmod(script.c_str(), 0755);
        setenv("QM_RECORD", Record().c_str(), 1);
        return script;
    }
    std::filesystem::path Record() const { return m_folder / "record"; }
    std::vector<std::string> Recorded() const
    {
        std::vector<std::string> arguments;
        const std::string bytes = ReadFile(Record());
        size_t start = 0;
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\0') {
                arguments.push_back(bytes.substr(start, i - start));
                start = i + 1;
            }
        }
        return arguments;
    }

    SavedEnvironment m_environment{qm::platform::kDataRootVariable, "XDG_DATA_HOME", "XDG_CONFIG_HOME", "QM_RECORD",
                                   "DISPLAY"};
    TempFolder m_folder{"qm-otherapps-shell"};
    COSPTempFileTracker m_tracker;
};

}  // namespace qm::test
