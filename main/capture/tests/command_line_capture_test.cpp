// The command line's capture commands over real capture plug-ins: PROCESSCT
// on pydicom CT images whose embedded files name the plug-ins (the file read
// back with pydicom), and BRIDGEDCAPTURE with PROGRESSION opening the real
// progression choice, answered by clicks and keys.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "capture/ixdll_manager.h"
#include "capture/select_progression_dlg.h"
#include "capture/shell_ixdll_manager.h"
#include "capture_test_support.h"
#include "configuration/program_configuration.h"
#include "databases/image_database.h"
#include "databases/patients_database.h"
#include "databases/to_store_queue.h"
#include "controls/teeth_definition.h"
#include "dicom_adapters/dicom_values.h"
#include "platform/ui/ui_application.h"
#include "testsupport/modal_dialog_driving.h"
#include "shell/application_command_line.h"
#include "shell/main_dialog.h"
#include "shell/program_globals.h"
#include "testsupport/peer_process.h"
#include "utility/last_error.h"

namespace {

namespace fs = std::filesystem;
using qm::capture::CIXDLLManager;
using qm::capture::CShellIXDLLManager;

const std::string kCtScript = std::string(QM_TEST_DATA_DIR) + "/ct_images.py";

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The main window as the dispatcher sees it: every page there, calls noted.
class NotingMainDialog : public IQuillmossKRMDlg {
public:
    NotingMainDialog() { m_previous = InstallMainDialog(this); }
    ~NotingMainDialog() override { InstallMainDialog(m_previous); }
    HWND GetMainWindow() const override { return nullptr; }
    BOOL ShowPage(UINT pageId) override
    {
        calls.push_back("ShowPage " + std::to_string(pageId));
        return TRUE;
    }
    BOOL IsPreviousPage(UINT) const override { return FALSE; }
    BOOL IsStartPageCurrent() const override { return TRUE; }
    BOOL HasUnsavedImages() const override { return FALSE; }
    void SetPatientFields(UINT, const char*, const char*, const char*, double, const char*, const char*,
                          const char*) override
    {
    }
    void SetModalityProgressionField(UINT pageId, const char* text) override
    {
        calls.push_back("Progression " + std::to_string(pageId) + " " + text);
    }
    void SetViewingMode(BOOL) override {}
    BOOL IsViewingMode() const override { return FALSE; }
    void DeleteTemporaryImages() override {}
    void TakeImages(CKoDicomImageWrapperList&) override {}
    void AddTemporaryRetrievedImage(const char*) override {}
    void KeepTemporaryRetrievedImage(const char*) override {}
    void Minimize() override { calls.push_back("Minimize"); }

    std::vector<std::string> calls;

private:
    IQuillmossKRMDlg* m_previous = nullptr;
};

// The image database PROCESSCT stores into: a scratch folder with its
// patients database and transfer queues.
class ScratchImageDatabase {
public:
    explicit ScratchImageDatabase(const fs::path& folder) : m_folder(folder)
    {
        fs::create_directories(folder);
        theConfiguration.m_databaseAccessScheme = 0;
        theConfiguration.m_databaseEngines = 1;
        theConfiguration.m_autoAddToStore = 0;
        EXPECT_TRUE(thePatientsDatabase.OpenPath((folder / CKRMDatabasePatients::kFileName).c_str()));
        EXPECT_TRUE(theToStoreDatabase.OpenPath((folder / CKRMDatabaseToStore::kFileName).c_str()));
        EXPECT_TRUE(theImageDatabase.Mount(folder.c_str()));
    }
    ~ScratchImageDatabase()
    {
        theImageDatabase.GetLocalImages().Close();
        thePatientsDatabase.Close();
        theToStoreDatabase.Close();
        theConfiguration.m_databaseAccessScheme = 1;
    }
    // The Image Comments of the stored image, empty when it is not stored.
    std::string StoredComments(const std::string& uid) const
    {
        if (!theImageDatabase.FindImage(uid.c_str(), nullptr))
            return "";
        const Ko::Dicom::Dataset stored{Ko::Path((m_folder / "Images" / (uid + ".DIC")).c_str())};
        return !stored ? "" : GetDicomString(stored, 0x00204000).GetString();
    }

private:
    fs::path m_folder;
};

class CaptureCommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        savedLogin = theConfiguration.m_requireLogin;
        savedCtOption = theConfiguration.m_ctImageOption;
        savedCtPlugin = theConfiguration.m_ctCapturePlugin;
        theConfiguration.m_requireLogin = 0;
        theConfiguration.m_ctImageOption = 0;
        theConfiguration.m_ctCapturePlugin = "";
        InstallShellIXDLLManager(&shellManager);
    }
    void TearDown() override
    {
        InstallShellIXDLLManager(nullptr);
        theConfiguration.m_requireLogin = savedLogin;
        theConfiguration.m_ctImageOption = savedCtOption;
        theConfiguration.m_ctCapturePlugin = savedCtPlugin;
    }
    fs::path WriteCt(const std::string& name, const std::string& uid, const std::vector<std::string>& embedded)
    {
        const fs::path path = root.Root() / name;
        fs::create_directories(path.parent_path());
        std::vector<std::string> argv{"/usr/bin/python3", kCtScript, "write", path.string(), uid};
        argv.insert(argv.end(), embedded.begin(), embedded.end());
        const auto written = qm::test::RunCommand(argv);
        EXPECT_EQ(written.exitCode, 0) << written.output;
        return path;
    }
    static std::string Comments(const fs::path& path)
    {
        const auto read = qm::test::RunCommand({"/usr/bin/python3", kCtScript, "read", path.string()});
        EXPECT_EQ(read.exitCode, 0) << read.output;
        const size_t start = read.output.find("ImageComments=");
        return read.output.substr(start + 14, read.output.find('\n', start) - start - 14);
    }
    std::vector<std::string> Processed() const
    {
        std::vector<std::string> plugins;
        const std::string log = root.ReadLog();
        for (size_t at = log.find(" IXDLLProcessEmbeddedFiles"); at != std::string::npos;
             at = log.find(" IXDLLProcessEmbeddedFiles", at + 1))
            plugins.push_back(log.substr(log.rfind('\n', at) + 1, at - log.rfind('\n', at) - 1));
        return plugins;
    }

    qm::test::CaptureRoot root;
    CIXDLLManager manager;
    CShellIXDLLManager shellManager{manager};
    NotingMainDialog window;
    CApplicationCommandLine commandLine;
    BOOL savedLogin = FALSE;
    int32_t savedCtOption = 0;
    CString savedCtPlugin;
};

TEST_F(CaptureCommandLine, ProcessCTFindsThePlugInWritesBackAndReportsItsStatus)
{
    root.Install("SensorA");
    root.Install("SensorB");
    root.Install("Camera");
    manager.LoadExtensions();
    setenv("CAPTURE_TEST_CT_CHANGE", "1", 1);

    struct Case {
        const char* name;
        std::vector<std::string> embedded;
        std::string fields;          // after the file: write back;status;extension;add
        int ctOption;                // "How should CT volumes be displayed?"
        const char* ctPlugin;        // "Which IXDLL should be used?"
        std::vector<std::string> processedBy;
        std::string comments;        // of the file afterwards
        std::string status;
    };
    const std::string ok = "SUCCESS\n\n\n\n";
    const std::string none = "ERROR\nA viable IXDLL could not be located to process the DICOM CT image\n\n\n";
    const Case cases[] = {
        {"named", {}, ";;sensora.ixdll;", 0, "", {"SENSOR-A"}, "Processed by SENSOR-A", ok},
        {"by identifier", {"volume.raw", "SENSOR-B", "SENSOR-A"}, ";;;", 0, "", {"SENSOR-B"}, "Processed by SENSOR-B", ok},
        {"unknown name falls back to the identifiers", {"SENSOR-B"}, ";;Missing.IXDLL;", 0, "", {"SENSOR-B"},
         "Processed by SENSOR-B", ok},
        {"not written back", {"SENSOR-B"}, "no;;;", 0, "", {"SENSOR-B"}, "", ok},
        {"configured for CT volumes", {"SENSOR-A"}, ";;;", 3, "SensorB.IXDLL", {"SENSOR-B"}, "Processed by SENSOR-B",
         ok},
        {"configured but CT volumes shown otherwise", {"SENSOR-A"}, ";;;", 2, "SensorB.IXDLL", {"SENSOR-A"},
         "Processed by SENSOR-A", ok},
        {"no plug-in knows the files", {"volume.raw", "OTHER-VENDOR"}, ";;;", 0, "", {}, "", none},
        {"no embedded files", {}, ";;;", 0, "", {}, "", none},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(root.Log());
        root.boxes.clear();
        theConfiguration.m_ctImageOption = c.ctOption;
        theConfiguration.m_ctCapturePlugin = c.ctPlugin;
        const std::string uid = "1.2.826.0.1.3680043.2.1143.77." + std::to_string(++number);
        const fs::path ct = WriteCt("ct" + std::to_string(number) + ".dcm", uid, c.embedded);
        const fs::path status = root.Root() / ("status" + std::to_string(number) + ".txt");
        std::string fields = c.fields;
        const size_t second = fields.find(';');
        fields.insert(second + 1, status.string());
        EXPECT_TRUE(commandLine.Dispatch("PROCESSCT", (ct.string() + ";" + fields).c_str()));
        EXPECT_EQ(Processed(), c.processedBy);
        EXPECT_EQ(Comments(ct), c.comments);
        EXPECT_EQ(ReadFile(status), c.status);
        EXPECT_EQ(root.BoxesWithCaption("Process CT"), c.status == ok ? 0 : 1);
    }
}

TEST_F(CaptureCommandLine, ProcessCTTakesTheFirstDicomFileOfAFolderAndStoresWhenAsked)
{
    root.Install("SensorA");
    manager.LoadExtensions();
    setenv("CAPTURE_TEST_CT_CHANGE", "1", 1);
    ScratchImageDatabase database(root.Root() / "Database");
    const fs::path folder = root.Root() / "volume";
    fs::create_directories(folder);
    std::ofstream(folder / "a_readme.txt") << "not an image, long enough to be looked at twice over and more "
                                              "than two hundred and fifty six bytes: "
                                           << std::string(256, 'x');
    const fs::path second = WriteCt("volume/slice2.dcm", "1.2.826.0.1.3680043.2.1143.78.2", {"SENSOR-A"});
    const fs::path first = WriteCt("volume/slice1.dcm", "1.2.826.0.1.3680043.2.1143.78.1", {"SENSOR-A"});
    const fs::path status = root.Root() / "status.txt";

    EXPECT_TRUE(commandLine.Dispatch("PROCESSCT", (folder.string() + ";Y;" + status.string() + ";;yes").c_str()));
    EXPECT_EQ(Comments(first), "Processed by SENSOR-A");
    EXPECT_EQ(Comments(second), "");
    EXPECT_EQ(database.StoredComments("1.2.826.0.1.3680043.2.1143.78.1"), "Processed by SENSOR-A");
    EXPECT_EQ(database.StoredComments("1.2.826.0.1.3680043.2.1143.78.2"), "");
    EXPECT_EQ(ReadFile(status), "SUCCESS\n\n\n\n");

    // A database that cannot take the image: the status says why, and no
    // window waits for someone to choose another place.
    theImageDatabase.GetLocalImages().Close();
    root.boxes.clear();
    EXPECT_TRUE(commandLine.Dispatch("PROCESSCT", (first.string() + ";;" + status.string() + ";;Y").c_str()));
    EXPECT_EQ(ReadFile(status), "ERROR\nThe modified CT image could not be saved to the database!  " +
                                    std::string(CKRMDatabaseImages::kOfflineText) + "\n\n\n");
    EXPECT_EQ(root.BoxesWithCaption("Process CT"), 1);
    EXPECT_EQ(root.boxes.size(), 1u);
}

TEST_F(CaptureCommandLine, ProcessCTWithAPlugInThatTakesNoEmbeddedFilesIsAnError)
{
    // CaptureOnly exports no embedded-files entry: it cannot process the image.
    root.Install("CaptureOnly");
    manager.LoadExtensions();
    const fs::path ct = WriteCt("ct.dcm", "1.2.826.0.1.3680043.2.1143.79.1", {});
    const fs::path status = root.Root() / "status.txt";
    EXPECT_TRUE(commandLine.Dispatch("PROCESSCT", (ct.string() + ";;" + status.string() + ";CaptureOnly.IXDLL").c_str()));
    EXPECT_EQ(ReadFile(status), "ERROR\nA viable IXDLL could not be located to process the DICOM CT image\n\n\n");
}

class BridgedProgression : public CaptureCommandLine {
protected:
    void SetUp() override
    {
        CaptureCommandLine::SetUp();
        theTeethDefinition().Load(QM_SOURCE_DIR "/controls/data/OSP_TeethDefinition.TDF");
        for (int i = 0; i < theConfiguration.m_toothProgressions.GetCount(); ++i)
            savedRecent.Add(theConfiguration.m_toothProgressions.GetAt(i));
        const auto written = qm::test::RunCommand({"python3", QM_SOURCE_DIR "/controls/tests/data/write_progressions.py",
                                                   "--named", root.Bin().string(), "Full.Progression=Full mouth",
                                                   "Bitewings.Progression=Four bitewings"});
        ASSERT_EQ(written.exitCode, 0) << written.output;
    }
    void TearDown() override
    {
        theConfiguration.m_toothProgressions.RemoveAll();
        for (INT_PTR i = savedRecent.GetSize() - 1; i >= 0; --i)
            theConfiguration.m_toothProgressions.Add(savedRecent[i]);
        CaptureCommandLine::TearDown();
    }
    std::string Bridge(const std::function<void(CSelectProgressionDlg&)>& answer, BOOL& opened)
    {
        const std::string value = "SMITH, JOHN::12;QMTestProgression" + std::to_string(getpid()) + ";" +
                                  result.string() + ";Progression";
        qm::test::InDialog<CSelectProgressionDlg>([&] { opened = commandLine.Dispatch("BRIDGEDCAPTURE", value.c_str()); },
                                                  answer);
        return ReadFile(result);
    }
    static void ClickPreviewNamed(CSelectProgressionDlg& dialog, const char* name)
    {
        for (int k = 0; k < dialog.GetProgressionCount() && k < 4; ++k) {
            if (dialog.GetProgression(k)->name != name)
                continue;
            CRect rect;
            dialog.GetChart(k).GetClientRect(&rect);
            qm::test::Click(dialog.GetChart(k), rect.CenterPoint());
            QCoreApplication::processEvents();
            return;
        }
        ADD_FAILURE() << "no preview of " << name;
    }

    CStringArray savedRecent;
    fs::path result = root.Root() / "bridged.txt";
};

TEST_F(BridgedProgression, TheChosenProgressionOpensTheCapturePage)
{
    BOOL opened = FALSE;
    Bridge([](CSelectProgressionDlg& dialog) { ClickPreviewNamed(dialog, "Four bitewings"); }, opened);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(commandLine.IsBridgedCapturePending());
    EXPECT_STREQ(commandLine.GetProgression(), "Four bitewings");
    EXPECT_EQ(window.calls, std::vector<std::string>{"ShowPage 132"});
    EXPECT_TRUE(commandLine.ApplyProgressionToPage(kPageWorklist));
    EXPECT_EQ(window.calls.back(), "Progression 132 Four bitewings");
}

TEST_F(BridgedProgression, CancelOrAProgressionThatNoLongerLoadsIsTheResult)
{
    BOOL opened = TRUE;
    EXPECT_EQ(Bridge([](CSelectProgressionDlg& dialog) { qm::test::PressKey(dialog, VK_ESCAPE); }, opened),
              "The user cancelled the operation");
    EXPECT_FALSE(opened);
    EXPECT_EQ(window.calls, std::vector<std::string>{"Minimize"});

    // Damaged after the dialog listed it.
    const fs::path full = root.Bin() / "Full.Progression";
    window.calls.clear();
    EXPECT_EQ(Bridge(
                  [&](CSelectProgressionDlg& dialog) {
                      fs::resize_file(full, 6);
                      ClickPreviewNamed(dialog, "Full mouth");
                  },
                  opened),
              "An invalid progression was specified '" + full.string() + "'");
    EXPECT_FALSE(opened);
    EXPECT_FALSE(commandLine.IsBridgedCapturePending());
    EXPECT_EQ(window.calls, std::vector<std::string>{"Minimize"});
}

}  // namespace
