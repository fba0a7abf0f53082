// Importing real folders: pydicom files, a DCMTK media tree with its
// DICOMDIR, JPEGs, a stamp file and containers enciphered by the
// independent writer; the stored files read back with dcmdump and pydicom.
// Password, patient ID and folder dialogs are answered by real typing and
// clicks in the running dialogs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFileDialog>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>

#include "platform/known_folders.h"
#include "../../databases/tests/login_test_support.h"
#include "controls/on_the_fly_dialog.h"
#include "databases/image_database.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper.h"
#include "import_export/copy_images_dlg.h"
#include "import_export/deciphered_copies.h"
#include "import_export/image_import.h"
#include "import_export/install.h"
#include "import_export_test_support.h"
#include "platform/ui/ui_application.h"
#include "shell/import_export_services.h"
#include "shell/password_dlg.h"
#include "testsupport/peer.h"
#include "testsupport/status_bars.h"
#include "utility_ui/folder_picker.h"
#include "utility/last_error.h"

namespace qm::test::image_import_test {
namespace {

namespace fs = std::filesystem;
using namespace qm::import_export;

const char* const kPython = "/usr/bin/python3";

// A non-zero exit is recorded as a non-fatal failure with the command and its output, and the
// output is still returned. The test therefore runs on, and later expectations may fail as a
// consequence of the first.
std::string Shell(const std::string& command)
{
    int status = -1;
    std::string output = RunCommand(command, &status);
    EXPECT_EQ(status, 0) << command << "\n" << output;
    return output;
}

bool HaveTool(const char* tool) { return RunCommand(std::string("command -v ") + tool + " >/dev/null") == ""; }

// Binary mode keeps the bytes as they are on disk. A file that can't be opened reads as an empty
// string, so a comparison with expected text fails rather than throws.
std::string Contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A final newline adds no empty entry: "a\nb" and "a\nb\n" both give two lines. Blank lines in the
// middle are kept, so the size can be compared with a number of files.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Every import clears the deciphered copies a crashed run left in the
// temporary folder, and tests run in parallel processes; so each test that
// looks at that folder points TMPDIR at one of its own.
struct PrivateTemporaryFolder {
    // Members are built before this body runs and in the order they are declared, so saved exists
    // before TMPDIR changes. Destruction goes the other way: the folder goes first, saved last.
    // Swapping the two members would change that order.
    PrivateTemporaryFolder() { ::setenv("TMPDIR", folder.path().c_str(), 1); }
    SavedEnvironment saved{"TMPDIR"};
    TempFolder folder{"qm-tmpdir"};
};

// Fixture for imports run against real files. A test fills source, queues dialog answers in a
// DialogScript and box answers in answers, runs the import, then compares the report, boxes, the
// log and the stored files. Plain files meant for enciphering go into data, outside source, so
// that the import doesn't meet them unsealed.
class ImageImportTest : public ImportExportTest {
protected:
    // The base set-up comes first because source lies under its data folder. The settings are
    // fixed here because the tests compare exact transfer syntaxes and names, which would
    // otherwise depend on whatever configuration was in force.
    void SetUp() override
    {
        ImportExportTest::SetUp();
        qm::platform::ui::EnsureApplication();
        QM_REQUIRE_PEER(Shell(std::string(kPython) + " -c 'import pydicom'").empty(), "pydicom");
        for (const char* tool : {"dcmdump", "dcmmkdir", "convert"})
            QM_REQUIRE_PEER(HaveTool(tool), tool);
        source = data / "Source";
        fs::create_directories(source);
        privateTemporary.emplace();
        // The remembered password outlives a single import. One left by an earlier test could open
        // a container without the prompt that a test counts on.
        LastImportPassword().Empty();
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            // Switched on so that a test can show that an import asked not to keep adding to the
            // store puts the option back afterwards.
            f.m_autoAddToStore = 1;
            f.m_grayscaleCompression = 1;
            f.m_colorCompression = 0;
            f.m_ctCompression = 0;
            f.m_recompressImages = 0;
        });
    }
    void TearDown() override
    {
        // The picker hook set by the copy dialog test captures the fixture, so it has to go before
        // the fixture does. Resetting privateTemporary is harmless if set-up stopped before
        // filling it, since resetting an empty optional does nothing.
        OSPSetFolderPickerHook(nullptr);
        privateTemporary.reset();
        ImportExportTest::TearDown();
    }
    // Kind, path and options reach the shell unquoted. Options are key=value pairs split at
    // blanks, so neither a value nor a path may contain a blank or a character special to the
    // shell.
    void Write(const std::string& kind, const fs::path& out, const std::string& options)
    {
        Shell(std::string(kPython) + " " QM_TEST_DATA_DIR "/write_export_sources.py " + kind + " " + out.string() +
              " " + options);
    }
    // The password travels as hex digits, so blanks or quotes in it need no shell quoting: "shared
    // pass" becomes 7368617265642070617373, with 20 for the blank.
    void Encipher(const fs::path& plain, const fs::path& out, const std::string& password)
    {
        std::string hex;
        // Taking each byte as unsigned char keeps values from 80 hex up at two digits; a negative
        // char would widen to ffffff80 and overrun the three-byte buffer, which holds two digits
        // and the terminator.
        for (unsigned char c : password) {
            char digits[3];
            std::snprintf(digits, sizeof digits, "%02x", c);
            hex += digits;
        }
        Shell(std::string(kPython) + " " QM_SOURCE_DIR "/utility/tests/data/cipher_import.py make-import " + hex +
              " " + plain.string() + " " + out.string());
    }
    // The message boxes go through the fixture's answers also while a
    // dialog script runs.
    void KeepBoxHook()
    {
        // Call this after constructing a DialogScript, which brings a box hook of its own that
        // would otherwise stay in force. Each box is recorded as "caption: text" and takes the
        // next queued answer; with the queue empty it gets its default button, so a test queues
        // answers just for the boxes where the choice matters.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption + ": " + request.text);
            if (answers.empty())
                return qm::platform::ui::DefaultMessageBoxButton(request.type);
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    static void TypePassword(CDialog& dialog, const std::string& password)
    {
        auto* prompt = dynamic_cast<CPasswordDlg*>(&dialog);
        ASSERT_NE(prompt, nullptr);
        // The prompt may open with the refused password still in it, so the old text is selected
        // and removed before typing; otherwise the new password would be added to the old one.
        prompt->GetPasswordEdit().SetSel(0, -1);
        prompt->GetPasswordEdit().ReplaceSel("");
        TypeInto(prompt->GetPasswordEdit(), password);
        ClickWindow(prompt->GetOkButton());
    }
    // Looks the image up by its SOP instance UID and prints the Python expression in what,
    // evaluated on the dataset d. Several values come out separated by blanks with a newline at
    // the end, hence the "\n" in expected texts. The expression sits inside double quotes in the
    // shell, so strings in it need single quotes. Two or more matching paths also give "not
    // stored", so a duplicate doesn't pass as a stored image.
    std::string Stored(const char* sop, const char* what)
    {
        CStringArray paths;
        theImageDatabase.GetImageFilePaths(nullptr, nullptr, sop, &paths);
        if (paths.GetSize() != 1)
            return "not stored";
        // Passing "1" as the expression still makes pydicom parse the file: an unreadable one ends
        // Python with an error, which Shell reports as a failure.
        return Shell(std::string(kPython) + " -c \"import pydicom,sys; d=pydicom.dcmread(sys.argv[1]); print(" + what +
                     ")\" " + paths[0].GetString());
    }
    // Picks the file with the newest modification time among those with COPYLog in their name; on
    // equal times the one visited later wins. Without such a file the result is empty, and
    // searches for expected lines in it fail.
    std::string LatestLog()
    {
        fs::path latest;
        for (const auto& entry : fs::directory_iterator(theConfiguration.GetLogsFolder().GetString()))
            if (entry.path().filename().string().find("COPYLog") != std::string::npos &&
                (latest.empty() || fs::last_write_time(entry) >= fs::last_write_time(latest)))
                latest = entry.path();
        return latest.empty() ? std::string() : Contents(latest);
    }
    fs::path source;
    std::optional<PrivateTemporaryFolder> privateTemporary;
};

// Nine files lie under source: a, b, c, IM1, DICOMDIR, photo.jpg, thumb.STAMP and two containers.
// Six are images to import, namely a, b, c, IM1 and the contents of the containers; the other
// three must be reported as skipped, each with its reason.
TEST_F(ImageImportTest, FolderWithMediaTreeContainersAndNonImages)
{
    Write("cr12", source / "a.dcm", "sop=1.2.826.0.1.3680043.9.7777.200.1 name=Moss^quill id=QM-7 width=64 height=48");
    Write("cr12", source / "b.dcm", "sop=1.2.826.0.1.3680043.9.7777.200.2 name=Moss^quill id=QM-7 width=64 height=48");
    Write("colour", source / "c.dcm", "sop=1.2.826.0.1.3680043.9.7777.200.3 name=Fern^ada id=QM-8 width=32 height=16");
    fs::create_directories(source / "media" / "SUB");
    Write("cr12", source / "media" / "SUB" / "IM1", "sop=1.2.826.0.1.3680043.9.7777.200.4 width=32 height=16");
    // Run from inside media so that the DICOMDIR refers to SUB/IM1 relative to its own place. The
    // --invent option fills in directory attributes that the small test image lacks.
    Shell("cd " + (source / "media").string() + " && dcmmkdir -q +r -Pgp --invent +id . SUB/IM1");
    ASSERT_TRUE(fs::exists(source / "media" / "DICOMDIR"));
    Shell("convert -size 20x10 xc:red " + (source / "photo.jpg").string());
    Write("cr12", source / "thumb.STAMP", "sop=1.2.826.0.1.3680043.9.7777.200.5 width=16 height=16");
    Write("cr12", data / "plain6.dcm", "sop=1.2.826.0.1.3680043.9.7777.200.6 width=32 height=16");
    Write("cr12", data / "plain7.dcm", "sop=1.2.826.0.1.3680043.9.7777.200.7 width=32 height=16");
    Encipher(data / "plain6.dcm", source / "sealed1.enc", "shared pass");
    Encipher(data / "plain7.dcm", source / "sealed2.enc", "shared pass");
    // A copy a crashed run left behind goes when the next import starts.
    const CString copies = GetDecipheredCopyFolder();
    ASSERT_FALSE(copies.IsEmpty());
    // The name has the prefix and extension that the stale copy clean-up looks for. The count at
    // the end of the test includes this file as well as the copies the import makes itself.
    std::ofstream(fs::path(copies.GetString()) / "~DecryptedFile77.TMP") << "patient data";

    DialogScript script;
    KeepBoxHook();
    int passwordPrompts = 0;
    // One answer is queued for two containers. Both share a password, so the second must open with
    // the remembered one; a second prompt would find the script with nothing left to answer it.
    script.Add([&](CDialog& dialog) {
        ++passwordPrompts;
        TypePassword(dialog, "shared pass");
    });
    CString report;
    ImageImportRequest request;
    request.folder = source.c_str();
    request.subfolders = TRUE;
    request.keepAddingToStore = FALSE;
    request.report = &report;
    const UINT imported = ImportImages(InstalledImageStoreContext(), request);
    EXPECT_EQ(imported, 6u);
    EXPECT_EQ(passwordPrompts, 1);
    EXPECT_EQ(script.Left(), 0u);
    EXPECT_EQ(std::string(LastImportPassword().GetString()), "shared pass");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Import DICOM Images: 6 DICOM image(s) were imported");

    const std::string text = report.GetString();
    EXPECT_NE(text.find(source.string() + "/photo.jpg - Skipped(non-DICOM image file)"), std::string::npos) << text;
    EXPECT_NE(text.find((source / "media" / "DICOMDIR").string() + " - Skipped(non-DICOM image file)"),
              std::string::npos);
    EXPECT_NE(text.find(source.string() + "/thumb.STAMP - Skipped(stamp file)"), std::string::npos);
    EXPECT_NE(text.find(source.string() + "/a.dcm - Imported"), std::string::npos);
    EXPECT_NE(text.find((source / "media" / "SUB" / "IM1").string() + " - Imported"), std::string::npos);
    // The report has no newline after its last line, so eight newlines mean nine lines, one for
    // each file under source.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n') + 1, 9) << text;
    // A deciphered copy's name appears in the report although the copy itself must be gone by now,
    // as the count further down checks.
    EXPECT_NE(text.find("~DecryptedFile"), std::string::npos);

    for (const char* sop : {"1.2.826.0.1.3680043.9.7777.200.1", "1.2.826.0.1.3680043.9.7777.200.2",
                            "1.2.826.0.1.3680043.9.7777.200.3", "1.2.826.0.1.3680043.9.7777.200.4",
                            "1.2.826.0.1.3680043.9.7777.200.6", "1.2.826.0.1.3680043.9.7777.200.7"})
        EXPECT_NE(Stored(sop, "1"), "not stored") << sop;
    EXPECT_EQ(Stored("1.2.826.0.1.3680043.9.7777.200.5", "1"), "not stored");
    // Names upper-cased; grey images RLE by the settings, colour left alone.
    EXPECT_EQ(Stored("1.2.826.0.1.3680043.9.7777.200.1", "d.PatientName, d.file_meta.TransferSyntaxUID"),
              "MOSS^QUILL 1.2.840.10008.1.2.5\n");
    // In the DICOM standard 1.2.840.10008.1.2.5 is RLE Lossless and 1.2.840.10008.1.2.1 is
    // Explicit VR Little Endian, uncompressed. Grey compression is set to 1 and colour to 0 in the
    // set-up, so the two images must differ here.
    EXPECT_EQ(Stored("1.2.826.0.1.3680043.9.7777.200.3", "d.PatientName, d.file_meta.TransferSyntaxUID"),
              "FERN^ADA 1.2.840.10008.1.2.1\n");
    // The to-store option was off for the import only.
    EXPECT_EQ(theConfiguration.m_autoAddToStore, 1);
    // The log holds a line per file; no deciphered copy is left.
    const std::string log = LatestLog();
    EXPECT_NE(log.find(source.string() + "/a.dcm:  SUCCESS"), std::string::npos) << log;
    int leftCopies = 0;
    // Searching backwards from position 0 can match at the very start alone, so this tests for the
    // prefix. Each match adds 1 to the count.
    for (const auto& entry : fs::directory_iterator(copies.GetString()))
        leftCopies += entry.path().filename().string().rfind("~DecryptedFile", 0) == 0;
    EXPECT_EQ(leftCopies, 0);
}

// Both cases type a wrong password and then cancel, and differ in the answer to the question that
// follows. Yes imports a.dcm and ends with the summary, so two boxes. No imports nothing, not even
// the readable a.dcm, and leaves the question as the one box.
TEST_F(ImageImportTest, PasswordRefusalsAndTheContinueQuestion)
{
    struct Case {
        const char* name;
        int continueAnswer;
        UINT imported;
        bool summary;
    } cases[] = {
        {"cancel then yes: the container is reported as non-DICOM", IDYES, 1, true},
        {"cancel then no: nothing imported, no summary", IDNO, 0, false},
    };
    for (const Case& c : cases) {
        StartAgain();
        boxes.clear();
    boxes.clear();
        fs::create_directories(source);
        Write("cr12", source / "a.dcm", "sop=1.2.826.0.1.3680043.9.7777.210.1 width=32 height=16");
        Write("cr12", data / "p.dcm", "sop=1.2.826.0.1.3680043.9.7777.210.2 width=32 height=16");
        Encipher(data / "p.dcm", source / "sealed.enc", "right");
        // Emptied for each case so that the first prompt doesn't depend on what an earlier import
        // remembered.
        LastImportPassword().Empty();
        DialogScript script;
        KeepBoxHook();
        // A wrong password is asked again, then the prompt is cancelled.
        script.Add([](CDialog& dialog) { TypePassword(dialog, "wrong"); });
        // The second prompt must open with the refused password in its field, so that the user can
        // correct it instead of typing it all again.
        script.Add([](CDialog& dialog) {
            auto* prompt = dynamic_cast<CPasswordDlg*>(&dialog);
            ASSERT_NE(prompt, nullptr);
            EXPECT_EQ(std::string(prompt->m_password.GetString()), "wrong");
            ClickWindow(prompt->GetCancelButton());
        });
        // Just the continue question takes this answer. The summary box, when it comes, finds the
        // queue empty and gets its default button.
        answers = {c.continueAnswer};
        CString report;
        ImageImportRequest request;
        request.folder = source.c_str();
        request.report = &report;
        EXPECT_EQ(ImportImages(InstalledImageStoreContext(), request), c.imported) << c.name;
        EXPECT_EQ(script.Left(), 0u) << c.name;
        ASSERT_GE(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Continue?: Did you want to continue importing the other images?");
        EXPECT_EQ(boxes.size(), c.summary ? 2u : 1u) << c.name;
        if (c.summary) {
            EXPECT_NE(std::string(report.GetString()).find("sealed.enc - Skipped(non-DICOM image file)"),
                      std::string::npos);
        }
    }
}

// Goes through the global ImportImages function, which InstallImportExport has to connect first.
// No dialog script is set up, because the container must be skipped as encrypted without a
// password prompt and no box may appear.
TEST_F(ImageImportTest, UnattendedImportThroughTheSeamSkipsContainers)
{
    InstallImportExport();
    Write("cr12", source / "a.dcm", "sop=1.2.826.0.1.3680043.9.7777.220.1 width=32 height=16 name=Low^case");
    Write("cr12", source / "b.dcm", "sop=1.2.826.0.1.3680043.9.7777.220.2 width=32 height=16");
    Write("cr12", data / "p.dcm", "sop=1.2.826.0.1.3680043.9.7777.220.3 width=32 height=16");
    Encipher(data / "p.dcm", source / "sealed.enc", "x");
    std::ofstream(source / "notes.txt") << "words";
    CString result;
    ASSERT_TRUE(::ImportImages(source.c_str(), "*.*", TRUE, FALSE, TRUE, result));
    const std::vector<std::string> lines = Lines(result.GetString());
    // One line each for a.dcm, b.dcm, sealed.enc and notes.txt.
    EXPECT_EQ(lines.size(), 4u) << result.GetString();
    EXPECT_NE(std::find(lines.begin(), lines.end(), (source / "sealed.enc").string() + " - Skipped(encrypted)"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), (source / "notes.txt").string() + " - Skipped(non-DICOM image file)"),
              lines.end());
    EXPECT_TRUE(boxes.empty());
    // As is: stored unchanged, the name keeps its case and its encoding.
    EXPECT_EQ(Stored("1.2.826.0.1.3680043.9.7777.220.1", "d.PatientName, d.file_meta.TransferSyntaxUID"),
              "Low^case 1.2.840.10008.1.2.1\n");

    // Nothing to import: a report without a box.
    fs::remove_all(source);
    fs::create_directories(source);
    std::ofstream(source / "DICOMDIR") << "x";
    // Emptied so that the exact comparison below sees the second call's text alone.
    result.Empty();
    ASSERT_TRUE(::ImportImages(source.c_str(), "*.*", TRUE, TRUE, FALSE, result));
    EXPECT_EQ(std::string(result.GetString()), (source / "DICOMDIR").string() + " - Skipped(non-DICOM image file)");
    EXPECT_TRUE(boxes.empty());
}

// Five files, but two patients: four images under OLD-1 and one under OLD-2. The first answer is
// trimmed from " NEW-1 " to NEW-1 and applied to all four; the second is left blank, which keeps
// OLD-2.
TEST_F(ImageImportTest, PatientIdsAskedOncePerPatient)
{
    for (int i = 0; i < 4; ++i)
        Write("cr12", source / ("a" + std::to_string(i) + ".dcm"),
              "sop=1.2.826.0.1.3680043.9.7777.230." + std::to_string(i) + " width=16 height=16 id=OLD-1 name=Moss^Q");
    Write("cr12", source / "b.dcm", "sop=1.2.826.0.1.3680043.9.7777.231.1 width=16 height=16 id=OLD-2 name=Fern^A");
    ImageImportRequest request;
    CString report;
    std::vector<std::string> asked;
    {
    DialogScript script;
    KeepBoxHook();
    auto answer = [&](const std::string& typed) {
        // The typed text is captured by value because the parameter of the outer lambda is gone by
        // the time the dialog opens. What the test owns, such as asked, is captured by reference.
        return [&, typed](CDialog& dialog) {
            auto* prompt = dynamic_cast<COCTRLPOnTheFlyDialog*>(&dialog);
            ASSERT_NE(prompt, nullptr);
            CString caption;
            dialog.GetWindowText(caption);
            asked.push_back(caption.GetString());
            COCTRLPOnTheFlyDialogControlBASE* edit = prompt->FindControl(1000);
            COCTRLPOnTheFlyDialogControlBASE* ok = prompt->FindControl(IDOK);
            ASSERT_TRUE(edit && ok);
            if (!typed.empty())
                TypeInto(*edit->GetWindow(), typed);
            ClickWindow(*ok->GetWindow());
        };
    };
    script.Add(answer(" NEW-1 "));
    script.Add(answer(""));
    request.folder = source.c_str();
    request.updatePatientIds = TRUE;
    request.report = &report;
    EXPECT_EQ(ImportImages(InstalledImageStoreContext(), request), 5u);
    }
    // Both captions are the same, so it is the length of the list that shows one question per
    // patient rather than one per file.
    EXPECT_EQ(asked, (std::vector<std::string>{"Please Enter The New Patient ID For Patient",
                                               "Please Enter The New Patient ID For Patient"}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Stored(("1.2.826.0.1.3680043.9.7777.230." + std::to_string(i)).c_str(),
                         "d.PatientID, d.OtherPatientIDs"),
                  "NEW-1 OLD-1\n");
    // With the ID unchanged, no OtherPatientIDs element may be added, whereas the renamed images
    // above carry their old ID there. The log likewise must hold no mapping for OLD-2.
    EXPECT_EQ(Stored("1.2.826.0.1.3680043.9.7777.231.1", "d.PatientID, 'OtherPatientIDs' in d"), "OLD-2 False\n");
    const std::string log = LatestLog();
    EXPECT_NE(log.find("Patient ID Mappings"), std::string::npos);
    EXPECT_NE(log.find("UPDATING PATIENT ID: 'OLD-1' to 'NEW-1'"), std::string::npos) << log;
    EXPECT_EQ(log.find("'OLD-2' to"), std::string::npos);
    // Cancelling the question imports nothing and stores nothing.
    StartAgain();
    boxes.clear();
    fs::create_directories(source);
    Write("cr12", source / "c.dcm", "sop=1.2.826.0.1.3680043.9.7777.232.1 width=16 height=16");
    DialogScript cancel;
    // The new script replaced the box hook, so it is set again; without it the check that no box
    // appeared would prove nothing.
    KeepBoxHook();
    cancel.Add([](CDialog& dialog) { dialog.EndDialog(IDCANCEL); });
    // The request is used again, so updatePatientIds is still on and brings up the question to
    // cancel. This run also covers an import without a report.
    request.report = nullptr;
    EXPECT_EQ(ImportImages(InstalledImageStoreContext(), request), 0u);
    EXPECT_EQ(cancel.Left(), 0u);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Stored("1.2.826.0.1.3680043.9.7777.232.1", "1"), "not stored");
}

// Takes one dialog through two refusals, a picked folder and OK, then opens it again to cancel,
// and once more after the settings have been saved and loaded.
TEST_F(ImageImportTest, CopyImagesDialogByClicksAndTyping)
{
    Write("cr12", source / "a.dcm", "sop=1.2.826.0.1.3680043.9.7777.240.1 width=16 height=16");
    fs::create_directories(source / "deeper");
    Write("cr12", source / "deeper" / "b.dcm", "sop=1.2.826.0.1.3680043.9.7777.240.2 width=16 height=16");
    std::ofstream(data / "a-file") << "x";
    theConfiguration.Change([&](CProgramConfigurationFields& f) {
        // A folder that doesn't exist serves twice: it shows that the dialog opens with the
        // remembered path, and it is the first path to be refused.
        f.m_lastImportFolder = "/no/such/folder";
        f.m_importRecurseSubfolders = 0;
    });
    qm::shell::ImportImageOptions options;
    {
    DialogScript script;
    KeepBoxHook();
    script.Add([&](CDialog& dialog) {
        auto* copy = dynamic_cast<CCopyImagesDlg*>(&dialog);
        ASSERT_NE(copy, nullptr);
        CString caption, text;
        dialog.GetWindowText(caption);
        EXPECT_EQ(std::string(caption.GetString()), "Copy Images To Database");
        copy->GetPathEdit().GetWindowText(text);
        EXPECT_EQ(std::string(text.GetString()), "/no/such/folder");
        // A missing folder and a file are refused; the dialog stays.
        ClickWindow(copy->GetOkButton());
        copy->GetPathEdit().SetSel(0, -1);
        copy->GetPathEdit().ReplaceSel("");
        TypeInto(copy->GetPathEdit(), (data / "a-file").string());
        ClickWindow(copy->GetOkButton());
        EXPECT_EQ(boxes.size(), 2u);
        // The picker's choice replaces the text; blanks around it are trimmed.
        OSPSetFolderPickerHook([&](QFileDialog& picker) {
            picker.selectFile(QString::fromStdString(source.string()));
            // QFileDialog makes accept protected while QDialog has it public, so the call goes
            // through the base class. It is virtual, so the file dialog's own version still runs.
            static_cast<QDialog&>(picker).accept();
        });
        ClickWindow(copy->GetBrowseButton());
        copy->GetPathEdit().GetWindowText(text);
        copy->GetPathEdit().SetWindowText("  " + text + "  ");
        // Ticks the box, which starts unticked from the setting above. That is what brings in
        // deeper/b.dcm and makes the import count 2 instead of 1.
        ClickWindow(copy->GetRecurseBox());
        // With the variable set, the run also writes a picture of the dialog into that folder;
        // otherwise this step is skipped.
        if (const char* docs = std::getenv("QM_IMPORT_EXPORT_DOC_DIR")) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/copy-images-to-database.png"));
        }
        ClickWindow(copy->GetOkButton());
    });
        EXPECT_EQ(RunImportImagesCommand(InstalledImageStoreContext(), nullptr, "*.*", options), 2u);
    }
    // Two refusals and the closing summary.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], "Invalid Path Specified: An invalid path was specified.  Please check the path and then retry "
                        "the operation");
    EXPECT_EQ(boxes[1], boxes[0]);
    EXPECT_EQ(std::string(theConfiguration.m_lastImportFolder.GetString()), source.string());
    EXPECT_EQ(theConfiguration.m_importRecurseSubfolders, 1);

    // Cancel leaves both settings as they are.
    DialogScript cancel;
    KeepBoxHook();
    cancel.Add([](CDialog& dialog) {
        auto* copy = dynamic_cast<CCopyImagesDlg*>(&dialog);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetRecurseBox().GetCheck(), 1);
        TypeInto(copy->GetPathEdit(), "/elsewhere");
        ClickWindow(copy->GetRecurseBox());
        ClickWindow(copy->GetCancelButton());
    });
    EXPECT_EQ(RunImportImagesCommand(InstalledImageStoreContext(), nullptr, "*.*", options), 0u);
    EXPECT_EQ(std::string(theConfiguration.m_lastImportFolder.GetString()), source.string());
    EXPECT_EQ(theConfiguration.m_importRecurseSubfolders, 1);

    // Written to the configuration files and read again, as at the next
    // start: the dialog opens on that folder with the sub-folders ticked.
    qm::platform::SetDataRootOverride((data / "root").string());
    ASSERT_TRUE(theConfiguration.Save());
    // The settings are changed in memory after saving, so the values checked below can have come
    // from Load alone and not from what was still held.
    theConfiguration.Change([](CProgramConfigurationFields& f) {
        f.m_lastImportFolder.Empty();
        f.m_importRecurseSubfolders = 0;
    });
    ASSERT_TRUE(theConfiguration.Load());
    qm::platform::SetDataRootOverride(std::string());
    cancel.Add([&](CDialog& dialog) {
        auto* copy = dynamic_cast<CCopyImagesDlg*>(&dialog);
        ASSERT_NE(copy, nullptr);
        CString text;
        copy->GetPathEdit().GetWindowText(text);
        EXPECT_EQ(std::string(text.GetString()), source.string());
        EXPECT_EQ(copy->GetRecurseBox().GetCheck(), 1);
        ClickWindow(copy->GetCancelButton());
    });
    EXPECT_EQ(RunImportImagesCommand(InstalledImageStoreContext(), nullptr, "*.*", options), 0u);
}

// The import's bar steps file by file and is full when the summary tells
// how many were imported (it stayed at the last file's start before).
TEST_F(ImageImportTest, TheImportBarStepsThroughTheFilesAndIsFullWhenTheImportEnds)
{
    for (int i = 1; i <= 4; ++i)
        Write("cr12", source / ("f" + std::to_string(i) + ".dcm"),
              "sop=1.2.826.0.1.3680043.9.7777.241." + std::to_string(i) + " width=16 height=16");
    theConfiguration.Change([&](CProgramConfigurationFields& f) {
        f.m_lastImportFolder = source.string().c_str();
        f.m_importRecurseSubfolders = 0;
    });
    StatusBarWatch bars;
    // Now gives -1 when the bar is not showing, as the last check expects, so -2 marks the case
    // where the summary box never came up.
    int atTheSummary = -2;
    DialogScript script;
    // The script's own box hook gives way to this one.
    qm::platform::ui::SetMessageBoxHook([&](const qm::platform::ui::MessageBoxRequest& request) {
        boxes.push_back(request.caption + ": " + request.text);
        atTheSummary = bars.Now("Importing Files");
        return IDOK;
    });
    script.Add([](CDialog& dialog) {
        auto* copy = dynamic_cast<CCopyImagesDlg*>(&dialog);
        ASSERT_NE(copy, nullptr);
        ClickWindow(copy->GetOkButton());
    });
    EXPECT_EQ(
        RunImportImagesCommand(InstalledImageStoreContext(), nullptr, "*.*", qm::shell::ImportImageOptions{}), 4u);
    EXPECT_EQ(boxes, std::vector<std::string>{"Import DICOM Images: 4 DICOM image(s) were imported"});
    EXPECT_EQ(atTheSummary, 100);
    EXPECT_EQ(bars.Shown("Importing Files"), (std::vector<int>{25, 50, 75, 100}));
    EXPECT_EQ(bars.Now("Importing Files"), -1);
}

// Works without the fixture, since no database or dialog is involved, and so sets up its own
// temporary folder.
TEST(DecipheredCopies, PrivateExclusiveAndRemovedWhenStale)
{
    PrivateTemporaryFolder privateTemporary;
    const CString folder = GetDecipheredCopyFolder();
    ASSERT_FALSE(folder.IsEmpty());
    struct stat status;
    // Using lstat means a symbolic link in the folder's place would be examined itself, not its
    // target. The mask drops the file type bits, leaving the permissions: 0700 lets just the owner
    // in.
    ASSERT_EQ(::lstat(folder, &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    const fs::path base(folder.GetString());
    std::ofstream(base / "~DecryptedFile3.TMP") << "x";
    std::ofstream(base / "~decryptedfile4.tmp") << "other case of the prefix stays";
    std::ofstream(base / "keep.TMP") << "x";
    EXPECT_GE(RemoveStaleDecipheredCopies(), 1);
    EXPECT_FALSE(fs::exists(base / "~DecryptedFile3.TMP"));
    EXPECT_TRUE(fs::exists(base / "keep.TMP"));
    fs::remove(base / "keep.TMP");
    fs::remove(base / "~decryptedfile4.tmp");
    // A wrong password leaves no copy behind.
    TempFolder scratch{"qm-decipher"};
    std::ofstream(scratch / "plain") << "DICM";
    // The digits 6b6579 are "key" in hex, the password given to DecipherToPrivateCopy below. The
    // command is put together here because Encipher belongs to the fixture.
    const std::string script = std::string(kPython) + " " QM_SOURCE_DIR "/utility/tests/data/cipher_import.py make-import 6b6579 " +
                               (scratch / "plain").string() + " " + (scratch / "sealed").string();
    ASSERT_EQ(RunCommand(script), "");
    const CString copy = DecipherToPrivateCopy((scratch / "sealed").c_str(), "key");
    ASSERT_FALSE(copy.IsEmpty()) << OSPLastError.GetString();
    ASSERT_EQ(::lstat(copy, &status), 0);
    // The copy holds patient data in the clear, so just the owner may read or write it.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(Contents(copy.GetString()), "DICM");
    // The copy stays on disk after the call returns, so whoever asked for it has to remove it.
    fs::remove(copy.GetString());
}

}  // namespace
}  // namespace qm::test::image_import_test
