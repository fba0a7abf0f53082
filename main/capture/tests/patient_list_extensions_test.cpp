// Patient-list plug-ins built by the tests (tests/plugins/
// patient_list_plugin.cpp): the import into the patients database, the
// record made of an entry, and the choice between two plug-ins by a click.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTreeWidget>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../../databases/tests/login_test_support.h"
#include "capture/epldll_manager.h"
#include "capture/install.h"
#include "capture/wkldll_manager.h"
#include "capture/select_import_extension_dlg.h"
#include "capture_test_support.h"
#include "configuration/program_configuration.h"
#include "databases/patients_database.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "configuration/ixdll_switches.h"
#include "shell/start_page_tools.h"
#include "capture/capture_session.h"
#include "shell/startup_steps.h"

namespace patient_list_extensions_test {
namespace {

namespace fs = std::filesystem;
using qm::capture::CEPLDLLManager;

// Sends a left press and release at the centre of the row, straight to the viewport. sendEvent
// delivers at once, so whatever the click sets off has run when this returns. A failed ASSERT
// leaves only this function, not the test that called it.
void ClickRow(CListCtrl& list, int row)
{
    auto* tree = qobject_cast<QTreeWidget*>(list.GetWidget());
    ASSERT_NE(tree, nullptr);
    const QPoint point = tree->visualItemRect(tree->topLevelItem(row)).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // For a release, Qt's held-buttons value no longer includes the button just let go, so it
        // is NoButton there while the press reports LeftButton.
        QMouseEvent event(type, QPointF(point), tree->viewport()->mapToGlobal(QPointF(point)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &event);
    }
}

// Gives each test its own program folder, patients database and plug-in manager. If SetUp fails on
// an ASSERT, the test body is skipped but TearDown still runs, so Close is also reached after a
// failed open.
class PatientListExtensions : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_databaseAccessScheme = 0; });
        fs::create_directories(root.Root() / "Database");
        ASSERT_TRUE(
            thePatientsDatabase.OpenPath((root.Root() / "Database" / CKRMDatabasePatients::kFileName).c_str()));
    }
    void TearDown() override { thePatientsDatabase.Close(); }

    // Looks a patient up by ID, cut to the key's room. A miss is reported with EXPECT because
    // ASSERT cannot be used in a function that returns a value; the caller then goes on with a
    // record that was zeroed before the lookup.
    _KRMPatientRecord Find(const char* id)
    {
        _KRMPatientEntry key{};
        std::snprintf(key.patientId, sizeof(key.patientId), "%s", id);
        _KRMPatientRecord record{};
        EXPECT_NE(thePatientsDatabase.FindPatient(&key, &record), -1) << id;
        return record;
    }

    // Members are destroyed in reverse order, so the manager goes before the folder its plug-ins
    // were installed in.
    qm::test::CaptureRoot root;
    CEPLDLLManager manager;
};

TEST_F(PatientListExtensions, ImportsPatientsAndUpdatesKnownOnes)
{
    root.Install("PatientsA");
    qm::test::DialogScript script;
    // The plug-in reads this variable on every import, so a test can change the count between two
    // calls. It stays set for the rest of the process, which is why each importing test sets its
    // own.
    setenv("CAPTURE_TEST_ENTRIES", "3", 1);
    EXPECT_EQ(manager.ImportPatients(), 3u);
    EXPECT_EQ(script.shown, 0) << "one plug-in: no choice";
    EXPECT_EQ(script.boxes, (std::vector<std::string>{"Import Patient List: 3 of the 3 records where imported."}));
    EXPECT_EQ(thePatientsDatabase.GetRecordCount(), 3);
    // A 70-character ID is kept as its first 63 characters.
    const _KRMPatientRecord cut = Find(std::string(63, '7').c_str());
    EXPECT_EQ(std::string(cut.entry.patientId), std::string(63, '7'));
    // The plug-in delivers "Jones" and "Bob" apart; the record joins them as family^given in
    // capitals.
    EXPECT_EQ(std::string(cut.entry.patientName), "JONES^BOB");
    EXPECT_EQ(std::string(cut.entry.sex), "M");
    EXPECT_EQ(std::string(cut.entry.otherPatientIds), "OLD-1");
    EXPECT_EQ(cut.entry.birthDate, 25000.0);

    // The same patients again: updated, not doubled.
    EXPECT_EQ(manager.ImportPatients(), 3u);
    // The over-long ID has to match the record already stored under its 63 characters, or the
    // second import would take the count past 3.
    EXPECT_EQ(thePatientsDatabase.GetRecordCount(), 3);
    EXPECT_EQ(std::string(Find("PAT-1").entry.patientName), "JONES^BOB");

    // Count 0 still reports.
    setenv("CAPTURE_TEST_ENTRIES", "0", 1);
    EXPECT_EQ(manager.ImportPatients(), 0u);
    // The boxes pile up over the three imports of this test, so only the last one belongs to the
    // empty list.
    EXPECT_EQ(script.boxes.back(), "Import Patient List: 0 of the 0 records where imported.");
}

// The start page's Import Patient List reaches the plug-in through what the
// capture layer installs: a plug-in copied into the program folder is found
// by the page's rescan, counted, and imports into the patients database.
TEST_F(PatientListExtensions, TheStartPagesImportRunsThroughTheInstalledManager)
{
    qm::capture::InstallCapture();
    // A copy, so the calls below do not depend on the shared tools that are emptied at the end.
    const qm::shell::StartPageTools tools = qm::shell::GetStartPageTools();
    ASSERT_TRUE(tools.rescanImportExtensions && tools.patientListExtensionCount && tools.importPatientList);
    tools.rescanImportExtensions();
    // The count is taken after a first rescan and compared as a difference, because this manager
    // is shared by the process and not the fixture's own.
    const int before = tools.patientListExtensionCount();
    root.Install("PatientsA");
    tools.rescanImportExtensions();
    EXPECT_EQ(tools.patientListExtensionCount(), before + 1);
    qm::test::DialogScript script;
    setenv("CAPTURE_TEST_ENTRIES", "2", 1);
    tools.importPatientList(nullptr);
    EXPECT_EQ(script.boxes, (std::vector<std::string>{"Import Patient List: 2 of the 2 records where imported."}));
    EXPECT_EQ(std::string(Find("PAT-1").entry.patientName), "JONES^BOB");
    // InstallCapture filled process-wide hooks, and the fixture's destructor does not reach them;
    // they are emptied here so that later tests start without them.
    qm::shell::ClearStartupStepActions();
    qm::shell::GetStartPageTools() = {};
    InstallCaptureSwitches(nullptr);
    OSPSetCaptureSessionServices(nullptr);
    qm::capture::GetEPLDLLManager().UnloadAll();
    qm::capture::GetWKLDLLManager().UnloadAll();
}

// Every text field arrives full and without a terminator, so the conversion must stop at the
// field's size by itself. It needs no database, hence no fixture.
TEST(PatientListEntry, RecordFieldsAreCutToTheirRoomAndTheRestIsZero)
{
    EPLDLLPatientEntry entry{};
    std::memset(entry.patientId, 'I', sizeof(entry.patientId));  // no terminator
    std::memset(entry.firstName, 'f', sizeof(entry.firstName));
    std::memset(entry.lastName, 'l', sizeof(entry.lastName));
    std::memset(entry.otherPatientIds, 'o', sizeof(entry.otherPatientIds));
    std::memset(entry.sex, 's', sizeof(entry.sex));
    entry.birthDate = 12345.5;
    _KRMPatientEntry record;
    // Filled with non-zero bytes so that anything the conversion leaves unwritten shows up in the
    // zero checks below.
    std::memset(&record, 0xAB, sizeof(record));
    const DATE before = COleDateTime::GetCurrentTime();
    qm::capture::ConvertPatientListEntry(entry, record);
    EXPECT_EQ(std::string(record.patientId), std::string(63, 'I'));
    // The family name alone takes all 63 characters, which leaves no room for the separator or the
    // first name.
    EXPECT_EQ(std::string(record.patientName), std::string(63, 'L'));
    EXPECT_EQ(std::string(record.otherPatientIds), std::string(63, 'o'));
    EXPECT_EQ(std::string(record.sex), std::string(15, 's'));
    EXPECT_EQ(record.birthDate, 12345.5);
    EXPECT_GE(record.lastAccessed, before);
    for (BYTE b : record.reserved)
        EXPECT_EQ(b, 0);
    for (char c : record.speciesDescription)
        EXPECT_EQ(c, 0);
}

TEST_F(PatientListExtensions, TwoPlugInsOpenOverTheMainWindowAndAClickImports)
{
    root.Install("PatientsA");
    root.Install("PatientsB");
    manager.LoadExtensions();
    ASSERT_EQ(manager.GetCount(), 2);
    // The load order is not assumed: the index is found by name, and it serves as the list row
    // too.
    const int ward = manager.GetAt(0)->GetDescriptiveName() == "Ward Patients" ? 0 : 1;
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "Main", WS_OVERLAPPEDWINDOW, CRect(40, 30, 840, 630), nullptr, 0));
    AfxSetMainWnd(&main);
    setenv("CAPTURE_TEST_ENTRIES", "2", 1);
    qm::test::DialogScript script;
    CRect shownAt;
    // Runs inside ImportPatients while the choice is open. The click on the row is the only input
    // given, so it must both choose and close.
    script.Add([&](CDialog& shown) {
        shown.GetWindowRect(&shownAt);
        ClickRow(static_cast<qm::capture::CSelectImportExtensionDlg&>(shown).GetList(), ward);
    });
    EXPECT_EQ(manager.ImportPatients(), 2u);
    // The main window is a local object, so the global pointer to it is cleared before it goes.
    AfxSetMainWnd(nullptr);
    // Zero left proves the choice was really shown and the step used.
    EXPECT_EQ(script.Left(), 0u);
    CRect mainRect;
    main.GetWindowRect(&mainRect);
    // The choice takes the main window's size, here 800 by 600.
    EXPECT_EQ(shownAt.Size(), mainRect.Size());
    // Both plug-ins write to one log, so the names in it tell which of them ran.
    EXPECT_NE(root.ReadLog().find("import Ward Patients"), std::string::npos);
    EXPECT_EQ(root.ReadLog().find("import Clinic Patients"), std::string::npos);
    main.DestroyWindow();
}

}  // namespace
}  // namespace patient_list_extensions_test
