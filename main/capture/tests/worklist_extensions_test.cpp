// Worklist plug-ins built by the tests (tests/plugins/worklist_plugin.cpp)
// in a fresh data root: the hand-overs, the texts, the import with its two
// dialogs driven by real clicks, and the stored items as pydicom reads them.
// QM_UI_DOC_DIR=docs writes docs/worklist-import-list.png and
// docs/select-worklist-extension.png.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../../databases/tests/login_test_support.h"
#include "capture/select_import_extension_dlg.h"
#include "capture/wkldll_manager.h"
#include "capture/worklist_entry_dataset.h"
#include "capture/worklist_import_list_dlg.h"
#include "capture_test_support.h"
#include "configuration/program_configuration.h"
#include "databases/patients_database.h"
#include "databases/worklist_database.h"
#include "dicom_adapters/dicom_values.h"
#include "picture_test_support.h"
#include "platform/ui/ui_application.h"
#include "testsupport/peer_process.h"

namespace worklist_extensions_test {
namespace {

namespace fs = std::filesystem;
using qm::capture::CWKLDLLManager;
using qm::capture::CWorklistImportListDlg;

// Takes worklist entries from test plug-ins through CWKLDLLManager into the worklist and patients
// databases, with the dialogs in between answered by queued DialogScript handlers. The fixture
// opens both databases inside the test's own root and closes them before that root goes away.
// Results are checked on three sides: the count that is returned, the message boxes, and the
// stored files, which ReadWithPydicom reads independently of the program's own DICOM code.
// Environment variables set before an import steer the plug-ins, and their log shows which calls
// reached them.
void ClickRow(CListCtrl& list, int row)
{
    auto* tree = qobject_cast<QTreeWidget*>(list.GetWidget());
    ASSERT_NE(tree, nullptr);
    // visualItemRect gives viewport coordinates, so the events below go to the viewport and not to
    // the tree widget itself.
    const QPoint point = tree->visualItemRect(tree->topLevelItem(row)).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The release carries NoButton because Qt reports the buttons still held after the event.
        QMouseEvent event(type, QPointF(point), tree->viewport()->mapToGlobal(QPointF(point)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &event);
    }
}

// "<file> <keyword>" -> value, from pydicom (the system interpreter's, from
// the Debian package).
std::map<std::string, std::string> ReadWithPydicom(const std::vector<fs::path>& files)
{
    std::vector<std::string> argv{"/usr/bin/python3", std::string(QM_TEST_DATA_DIR) + "/worklist_files.py"};
    for (const fs::path& file : files)
        argv.push_back(file.string());
    const auto result = qm::test::RunCommand(argv);
    // Only recorded, not fatal: the output is still parsed, and a missing value then shows up as
    // an exception from at() in the caller.
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::map<std::string, std::string> values;
    size_t at = 0;
    while (at < result.output.size()) {
        const size_t end = result.output.find('\n', at);
        // On a last line without a newline end is npos, and substr cuts the length to what is
        // left.
        const std::string line = result.output.substr(at, end - at);
        // Splits at the first equals sign, so a value may contain more of them. The line "1.2.DIC
        // Modality=IO" gives the key "1.2.DIC Modality" and the value "IO"; a line without the
        // sign is skipped.
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
        at = end == std::string::npos ? result.output.size() : end + 1;
    }
    return values;
}

class WorklistExtensions : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_databaseAccessScheme = 0; });
        // The folder has to be there before the two databases are opened in it.
        fs::create_directories(Database());
        ASSERT_TRUE(thePatientsDatabase.OpenPath((Database() / CKRMDatabasePatients::kFileName).c_str()));
        ASSERT_TRUE(theWorklistDatabase.Open(Database().c_str()));
    }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so the databases are closed while the
        // root still exists.
        theWorklistDatabase.Close();
        thePatientsDatabase.Close();
    }
    fs::path Database() const { return root.Root() / "Database"; }
    std::vector<fs::path> StoredFiles() const
    {
        std::vector<fs::path> files;
        // The folder may not exist when nothing was stored; the result is then an empty list
        // instead of an exception from the iterator.
        if (fs::exists(Database() / "Worklist"))
            for (const auto& entry : fs::directory_iterator(Database() / "Worklist"))
                files.push_back(entry.path());
        // directory_iterator promises no order, so the paths are sorted to make the result
        // repeatable.
        std::sort(files.begin(), files.end());
        return files;
    }

    qm::test::CaptureRoot root;
    CWKLDLLManager manager;
};

TEST_F(WorklistExtensions, ConfirmedEntriesBecomeWorklistItems)
{
    root.Install("WorklistA");
    qm::test::DialogScript script;
    std::vector<std::string> ids;
    std::string status;
    script.Add([&](CDialog& shown) {
        // The script hands over a plain CDialog. The cast relies on the import list being the
        // first dialog this call opens, and with a single plug-in no choice comes before it.
        auto& dialog = static_cast<CWorklistImportListDlg&>(shown);
        for (int row = 0; row < dialog.GetList().GetItemCount(); ++row)
            ids.emplace_back(dialog.GetList().GetItemText(row, 0).GetString());
        status = dialog.GetStatusText().GetString();
        // Row 2 is PID-1 and row 1 is PID-2, as the IDs compared after the import show. Only PID-2
        // has a scheduled date, so column 4 is empty for row 2 and filled for row 1.
        EXPECT_EQ(std::string(dialog.GetList().GetItemText(2, 1).GetString()), "Smith^Ann1");
        EXPECT_EQ(std::string(dialog.GetList().GetItemText(2, 2).GetString()), "1980/01/01");
        EXPECT_EQ(std::string(dialog.GetList().GetItemText(2, 4).GetString()), "") << "no scheduled date";
        EXPECT_EQ(std::string(dialog.GetList().GetItemText(1, 4).GetString()), "2023/03/15");
        // The buttons are picture buttons: the tick and the cross.
        EXPECT_NE(dialog.GetOkButton().picture, nullptr);
        EXPECT_NE(dialog.GetCancelButton().picture, nullptr);
        // A picture that is set might still not be painted, so the colour is also looked for in
        // the window as drawn.
        EXPECT_GT(qm::test::WindowColourCount(dialog.GetOkButton(), qm::test::kPluginGreen), 20);
        EXPECT_GT(qm::test::WindowColourCount(dialog.GetCancelButton(), qm::test::kCrossRed), 20);
        EXPECT_STREQ(dialog.GetOkButton().GetHelpText(), "The imported data looks good and was imported correctly");
        const char* docs = std::getenv("QM_UI_DOC_DIR");
        if (docs && *docs) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/worklist-import-list.png"));
        }
        qm::test::ClickWindow(dialog.GetOkButton());
    });
    // Taken before the import, to be compared with the date that an entry without a scheduled
    // start is given.
    const DATE before = COleDateTime::GetCurrentTime();
    EXPECT_EQ(manager.ImportWorklistEntries(), 3u);
    EXPECT_EQ(script.Left(), 0u);
    // The chain last first; the third ID fills its room unterminated.
    EXPECT_EQ(ids, (std::vector<std::string>{std::string(64, 'Q'), "PID-2", "PID-1"}));
    EXPECT_EQ(status, "3 entries listed");
    EXPECT_EQ(script.boxes, (std::vector<std::string>{"Import Patient List: 3 of the 3 records where imported."}));
    EXPECT_EQ(theWorklistDatabase.GetRecordCount(), 3);

    // One file is expected for each stored record, so the count has to match the database's three.
    const std::vector<fs::path> files = StoredFiles();
    ASSERT_EQ(files.size(), 3u);
    const auto values = ReadWithPydicom(files);
    std::map<std::string, std::string> byPatient;  // patient ID -> file name
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        EXPECT_EQ(values.at(name + " MediaStorageSOPClassUID"), "1.2.840.10008.5.1.4.31") << name;
        EXPECT_EQ(values.at(name + " SOPClassUID"), "1.2.840.10008.5.1.4.31") << name;
        EXPECT_EQ(values.at(name + " ImplementationVersionName"), "ORVANE-2") << name;
        EXPECT_EQ(values.at(name + " SourceApplicationEntityTitle"), "ORVANE-2") << name;
        // The file is named after its study UID: UID 1.2.3 would be stored as 1.2.3.DIC.
        EXPECT_EQ(values.at(name + " StudyInstanceUID") + ".DIC", name);
        // The names depend on UIDs, one of them generated, so the files are found again by patient
        // ID. Two files with the same ID would leave fewer than three entries.
        byPatient[values.at(name + " PatientID")] = name;
    }
    ASSERT_EQ(byPatient.size(), 3u);
    const std::string first = byPatient.at("PID-1"), second = byPatient.at("PID-2");
    // An empty study UID is generated; a scheduled start of 0 is the import time.
    EXPECT_EQ(first.rfind("1.2.826.0.1.3680043.2.1143.77.", 0), std::string::npos);
    // The suffix .DIC is four characters long, so more than ten leaves at least seven for the UID.
    EXPECT_GT(first.size(), 10u);
    EXPECT_EQ(values.at(first + " ScheduledProcedureStepStartDate"),
              std::string(COleDateTime(before).Format("%Y%m%d").GetString()));
    // The list showed this patient as Smith^Ann1; the stored name is in capitals.
    EXPECT_EQ(values.at(first + " PatientName"), "SMITH^ANN1");
    // The marker tells an element that is missing from one that is present but empty, as
    // OtherPatientIDs is just below.
    EXPECT_EQ(values.at(first + " PregnancyStatus"), "<absent>");
    EXPECT_EQ(values.at(first + " OtherPatientIDs"), "");
    EXPECT_EQ(values.at(first + " PatientBirthDate"), "19800101");
    EXPECT_EQ(second, "1.2.826.0.1.3680043.2.1143.77.2.DIC");
    EXPECT_EQ(values.at(second + " ScheduledProcedureStepStartDate"), "20230315");
    EXPECT_EQ(values.at(second + " PregnancyStatus"), "7");
    // The C++ escape stands for one backslash, which DICOM uses to part values: the element holds
    // two IDs, not one long text.
    EXPECT_EQ(values.at(second + " OtherPatientIDs"), "OTHER-A\\OTHER-B");
    EXPECT_EQ(values.at(second + " MedicalAlerts"), "Latex\\Penicillin");
    EXPECT_EQ(values.at(second + " PatientComments"), "first\\second");
    EXPECT_EQ(values.at(second + " Modality"), "IO");
    EXPECT_EQ(values.at(second + " ScheduledStationAETitle"), "STATION");
    EXPECT_EQ(values.at(second + " RequestedProcedureID"), "RP2");
    EXPECT_EQ(values.at(second + " ReferringPhysicianName"), "Dr^Who");
    // Finding the entry under all 64 letters shows that the ID was neither cut short nor run on
    // into the bytes after its field.
    EXPECT_EQ(values.at(byPatient.at(std::string(64, 'Q')) + " AccessionNumber"), "ACC3");
    // The patients come with their items.
    EXPECT_EQ(thePatientsDatabase.GetRecordCount(), 3);
}

TEST_F(WorklistExtensions, RejectedListStoresNothing)
{
    root.Install("WorklistA");
    qm::test::DialogScript script;
    script.Add([](CDialog& shown) {
        // The entries have been fetched and listed by now, so Cancel is the last point at which
        // nothing has been written yet.
        qm::test::ClickWindow(static_cast<CWorklistImportListDlg&>(shown).GetCancelButton());
    });
    EXPECT_EQ(manager.ImportWorklistEntries(), 0u);
    EXPECT_EQ(script.Left(), 0u);
    // Not even a count is reported: the box naming the imported records belongs to a confirmed
    // list.
    EXPECT_TRUE(script.boxes.empty());
    EXPECT_EQ(theWorklistDatabase.GetRecordCount(), 0);
    EXPECT_TRUE(StoredFiles().empty());
}

TEST_F(WorklistExtensions, AnEntryTheDatabaseRefusesIsNotCountedAndTheRestAreStored)
{
    root.Install("WorklistA");
    // Set before the import so that the plug-in sees it; the last argument replaces any earlier
    // value. One of the three entries is then refused, which leaves 3 - 1 = 2 in the return value,
    // the box, the database and the folder alike.
    setenv("CAPTURE_TEST_STATUS", "1", 1);
    qm::test::DialogScript script;
    script.Add([](CDialog& shown) { qm::test::ClickWindow(static_cast<CWorklistImportListDlg&>(shown).GetOkButton()); });
    EXPECT_EQ(manager.ImportWorklistEntries(), 2u);
    EXPECT_EQ(script.boxes, (std::vector<std::string>{"Import Patient List: 2 of the 3 records where imported."}));
    EXPECT_EQ(theWorklistDatabase.GetRecordCount(), 2);
    EXPECT_EQ(StoredFiles().size(), 2u);
}

TEST_F(WorklistExtensions, AnEmptyImportListSaysSo)
{
    qm::test::DialogScript script;
    std::string first, status;
    script.Add([&](CDialog& shown) {
        auto& dialog = static_cast<CWorklistImportListDlg&>(shown);
        // The one row is the placeholder text and not an entry, so the row count alone does not
        // tell how many entries there are.
        EXPECT_EQ(dialog.GetList().GetItemCount(), 1);
        first = dialog.GetList().GetItemText(0, 0).GetString();
        status = dialog.GetStatusText().GetString();
        qm::test::ClickWindow(dialog.GetCancelButton());
    });
    // The braces zero the result, so the dialog gets no entries. It is built directly because
    // ImportWorklistEntries shows no list when there is nothing to import.
    CWorklistImportListDlg dialog(WKLDLLImportResult{});
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(first, "<No Worklist Entries Could Be Imported>");
    EXPECT_EQ(status, "");
}

TEST_F(WorklistExtensions, NothingToImportEndsWithoutAWord)
{
    qm::test::DialogScript script;
    EXPECT_EQ(manager.ImportWorklistEntries(), 0u) << "no plug-in";
    // Installed after the manager has already looked once and found nothing; the next import has
    // to pick up the new file.
    root.Install("WorklistA");
    setenv("CAPTURE_TEST_ENTRIES", "0", 1);
    EXPECT_EQ(manager.ImportWorklistEntries(), 0u) << "no entries";
    EXPECT_EQ(script.shown, 0);
    EXPECT_TRUE(script.boxes.empty());
    // Tells the two silent endings apart: in the second the plug-in was really asked and had
    // nothing to give.
    EXPECT_NE(root.ReadLog().find("import Practice Worklist"), std::string::npos);
}

TEST_F(WorklistExtensions, WithTwoPlugInsAClickOnARowChoosesOne)
{
    root.Install("WorklistA");
    root.Install("WorklistB");
    manager.LoadExtensions();
    ASSERT_EQ(manager.GetCount(), 2);
    // The test does not rely on the order in which the scan finds the files. The index is worked
    // out here and used below both as the row to click and as the place in the names.
    const int hospital = manager.GetAt(0)->GetDescriptiveName() == "Hospital Worklist" ? 0 : 1;
    setenv("CAPTURE_TEST_ENTRIES", "1", 1);
    qm::test::DialogScript script;
    std::vector<std::string> names;
    script.Add([&](CDialog& shown) {
        auto& dialog = static_cast<qm::capture::CSelectImportExtensionDlg&>(shown);
        CString caption;
        shown.GetWindowText(caption);
        EXPECT_EQ(std::string(caption.GetString()), "Select Worklist Extension");
        for (int row = 0; row < dialog.GetList().GetItemCount(); ++row)
            names.emplace_back(dialog.GetList().GetItemText(row, 0).GetString());
        // The icons: the program's plug-in picture first, then one per
        // plug-in (theirs have no icon, so the picture again); each row
        // shows its plug-in's, 32 pixels high.
        EXPECT_EQ(dialog.GetIcons().GetImageCount(), 3);
        EXPECT_EQ(dialog.GetIcons().GetImageSize(), CSize(32, 32));
        // Image 1 belongs to the first plug-in, image 0 being the program's own picture. Its count
        // of green pixels is what each row must show again.
        const int green = qm::test::ImageColourCount(dialog.GetIcons(), 1, qm::test::kPluginGreen);
        for (int row = 0; row < dialog.GetList().GetItemCount(); ++row) {
            LVITEM item{};
            item.mask = LVIF_IMAGE;
            item.iItem = row;
            ASSERT_TRUE(dialog.GetList().GetItem(&item));
            // Image 0 is taken by the program's picture, so row 0 shows image 1 and row 1 shows
            // image 2.
            EXPECT_EQ(item.iImage, row + 1);
            EXPECT_EQ(qm::test::RowPictureCount(dialog.GetList(), row, qm::test::kPluginGreen, 48), green) << row;
            CRect r;
            ASSERT_TRUE(dialog.GetList().GetItemRect(row, &r));
            // A row lower than the 32-pixel icon would cut it off.
            EXPECT_GE(r.Height(), 32);
        }
        EXPECT_NE(dialog.GetCancelButton().picture, nullptr);
        EXPECT_GT(qm::test::WindowColourCount(dialog.GetCancelButton(), qm::test::kCrossRed), 20);
        const char* docs = std::getenv("QM_UI_DOC_DIR");
        if (docs && *docs) {
            EXPECT_TRUE(
                qm::platform::ui::RenderWindowToPng(&shown, std::string(docs) + "/select-worklist-extension.png"));
        }
        // A drag to a smaller frame stops at the size it opened with.
        CRect opened;
        shown.GetWindowRect(&opened);
        RECT smaller{opened.left, opened.top, opened.left + 100, opened.top + 80};
        // WM_SIZING passes a rectangle that the window may change. The drag asks for 100 by 80,
        // and the dialog has to write its opening width and height back into it.
        shown.SendMessage(WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&smaller));
        EXPECT_EQ(smaller.right - smaller.left, opened.Width());
        EXPECT_EQ(smaller.bottom - smaller.top, opened.Height());
        // The click on the row alone ends the choice; no OK button is pressed. It comes last, as
        // the checks above need the dialog open.
        ClickRow(dialog.GetList(), hospital);
    });
    // Handlers are used in the order they were added: the first answers the choice, this one the
    // import list that follows.
    script.Add([](CDialog& shown) { qm::test::ClickWindow(static_cast<CWorklistImportListDlg&>(shown).GetOkButton()); });
    EXPECT_EQ(manager.ImportWorklistEntries(), 1u);
    EXPECT_EQ(script.Left(), 0u);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[static_cast<size_t>(hospital)], "Hospital Worklist");
    // Only the chosen plug-in may be asked for entries; the other one's import line must not be in
    // the log.
    EXPECT_EQ(root.ReadLog().find("import Practice Worklist"), std::string::npos);
    EXPECT_NE(root.ReadLog().find("import Hospital Worklist"), std::string::npos);
    EXPECT_EQ(script.boxes, (std::vector<std::string>{"Import Patient List: 1 of the 1 records where imported."}));

    // Cancel in the choice imports nothing.
    script.Add([](CDialog& shown) {
        qm::test::ClickWindow(static_cast<qm::capture::CSelectImportExtensionDlg&>(shown).GetCancelButton());
    });
    EXPECT_EQ(manager.ImportWorklistEntries(), 0u);
    EXPECT_EQ(script.Left(), 0u);
    // The one box is left over from the confirmed import above, so the cancelled choice added
    // none.
    EXPECT_EQ(script.boxes.size(), 1u);
}

TEST_F(WorklistExtensions, MountHandsOverFoldersAndTextsStayWithinTheirBuffer)
{
    root.Install("WorklistA");
    manager.LoadExtensions();
    manager.LoadExtensions();
    ASSERT_EQ(manager.GetCount(), 1) << "a second scan adds nothing";
    qm::capture::CWKLDLLObject* plugin = manager.GetAt(0);
    // GetAt counts from 0, GetPosition from 1.
    EXPECT_EQ(manager.GetPosition(plugin), 1);
    EXPECT_EQ(plugin->GetDescriptiveName(), "Practice Worklist");
    EXPECT_EQ(plugin->GetDescription(), "Imports from Practice Worklist");
    EXPECT_EQ(plugin->GetVersionText(), "<Unknown Version> / build 7");
    const std::string expected = "main\ntranslate\nstorage " + std::string(theConfiguration.GetConfigsFolder()) + " " +
                                 std::string(theConfiguration.GetConfigurationName()) + "\nextension " +
                                 root.Bin().string() + "\n";
    // Compared as a whole, so the order of the hand-overs counts and each may appear only once, in
    // spite of two scans and three text queries. It has to be read before DisplayOptions adds its
    // own line.
    EXPECT_EQ(root.ReadLog(), expected);
    plugin->DisplayOptions();
    EXPECT_NE(root.ReadLog().find("options"), std::string::npos);
    // With this set the plug-in returns 1024 letters, and the text must have exactly that length:
    // nothing lost at the end and nothing read beyond it.
    setenv("CAPTURE_TEST_FILL", "1", 1);
    EXPECT_EQ(plugin->GetExtendedVersionInformation(), CString(std::string(1024, 'V').c_str()));
}

TEST_F(WorklistExtensions, AFileGoneAfterTheScanIsReportedOnce)
{
    const fs::path file = root.Install("WorklistA");
    manager.LoadExtensions();
    // Removed after the scan but before the first call on the plug-in, so the object exists while
    // its file can no longer be mounted.
    fs::remove(file);
    qm::test::DialogScript script;
    // Three calls follow, each with its own empty answer: a placeholder name, an empty text, and a
    // result with no entries. Together they may raise only one box.
    EXPECT_EQ(manager.GetAt(0)->GetDescriptiveName(), "<Unknown>");
    EXPECT_EQ(manager.GetAt(0)->GetExtendedVersionInformation(), "");
    const WKLDLLImportResult result = manager.GetAt(0)->ImportWorklistEntries();
    EXPECT_EQ(result.count, 0u);
    EXPECT_EQ(result.first, nullptr);
    ASSERT_EQ(script.boxes.size(), 1u);
    // rfind from position 0 matches only at the very start, so the text after this fixed part is
    // left open; the error number is looked for separately.
    EXPECT_EQ(script.boxes[0].rfind("Mount WKLDLL File Error: The WKLDLL file '" + file.string() +
                                        "' could not be mounted!",
                                    0),
              0u)
        << script.boxes[0];
    EXPECT_NE(script.boxes[0].find("error #2"), std::string::npos);
}

// Needs no databases or plug-ins: the entry is filled by hand and converted directly, hence a
// plain TEST without the fixture.
TEST(WorklistEntryDataset, PregnancyStatusAndEmptyTexts)
{
    for (uint32_t status : {0u, 7u, 4u}) {
        // The braces zero the whole entry, so each text not written below is an empty string.
        WKLDLLWorklistEntry entry{};
        std::snprintf(entry.patientId, sizeof(entry.patientId), "P");
        std::snprintf(entry.studyInstanceUid, sizeof(entry.studyInstanceUid), "1.2.3");
        entry.pregnancyStatus = status;
        const Ko::Dicom::Dataset dataset = qm::capture::ConvertWorklistEntryToDataset(entry);
        ASSERT_TRUE(!!dataset);
        // Status 0 leaves the element out altogether, while 7 and 4 are stored as they are.
        EXPECT_EQ(HasDicomElement(dataset, 0x001021C0) != FALSE, status != 0) << status;
        if (status) {
            EXPECT_EQ(GetDicomInt64(dataset, 0x001021C0), status);
        }
        // Texts are created even when empty.
        for (uint32_t tag : {0x00080050u, 0x00080090u, 0x00400009u, 0x00401001u, 0x00100040u})
            EXPECT_TRUE(HasDicomElement(dataset, tag)) << std::hex << tag;
        // The name fields are empty here, and only the caret that parts family and given name is
        // left.
        EXPECT_EQ(GetDicomString(dataset, 0x00100010), "^");
    }
}

}  // namespace
}  // namespace worklist_extensions_test
