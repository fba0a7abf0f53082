// The calibration factors and doctor dialogs driven by real clicks and
// typing, offscreen. QM_DATABASES_DOC_DIR=docs writes
// docs/calibration-factors.png, docs/doctor-list.png and
// docs/database-information.png, docs/manage-mru-patients.png and
// docs/manage-auto-match.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QHeaderView>
#include <QTreeWidget>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "configuration/program_configuration.h"
#include "database_test_support.h"
#include "databases/calibration_factors_dlg.h"
#include "databases/database_info_dlg.h"
#include "databases/doctor_list_dlg.h"
#include "databases/enter_doctor_dlg.h"
#include "databases/manage_auto_match_dlg.h"
#include "databases/manage_mru_patients_dlg.h"
#include "platform/known_folders.h"
#include "platform/ole_date_time.h"
#include "testsupport/isolated_folders.h"
#include "databases/record_text.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"

namespace {

using qm::platform::ui::MessageBoxRequest;
using qm::test::DatabaseFolder;

// Sends the press and then `second` straight to the widget with sendEvent, so both have been
// handled when this returns. No event loop, focus or visible window is involved. Passing another
// type for `second` replaces the release, for instance with a double click.
void ClickAt(QWidget* widget, QPoint point, QEvent::Type second = QEvent::MouseButtonRelease)
{
    for (QEvent::Type type : {QEvent::MouseButtonPress, second}) {
        // The last button argument is the state after the event: on a release the left button is
        // already up, so it is NoButton, while a press still reports LeftButton as held.
        QMouseEvent event(type, QPointF(point), widget->mapToGlobal(QPointF(point)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
}

// Aims at the centre of the button. If the click opens a modal dialog, the call does not return
// until that dialog has ended, so anything meant to happen inside it must be queued beforehand.
void Click(CWnd& button)
{
    ClickAt(button.GetWidget(), button.GetWidget()->rect().center());
}

// Rows are painted and clicked on the tree's viewport, and visualItemRect gives coordinates in
// that viewport, so the event goes there and not to the tree itself. A failed assertion leaves
// this helper but not the calling test.
void ClickRow(CListCtrl& list, int row)
{
    QTreeWidget* tree = qobject_cast<QTreeWidget*>(list.GetWidget());
    ASSERT_NE(tree, nullptr);
    ClickAt(tree->viewport(), tree->visualItemRect(tree->topLevelItem(row)).center());
}

// Types at the edit's current insertion point and leaves existing text in place, so typing "9"
// into a box that holds "555-0100" gives "555-01009". Clear the box first when the text should be
// replaced.
void TypeText(CWnd& edit, const std::string& text)
{
    for (char c : text) {
        const QString character = QString(QChar(c));
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            // Qt's key codes for letters are the upper-case characters, so 'd' is sent with the
            // code of 'D', while the text argument keeps the character as it should appear.
            QKeyEvent event(type, QChar(c).toUpper().unicode(), Qt::NoModifier, character);
            QCoreApplication::sendEvent(edit.GetWidget(), &event);
        }
    }
}

// Answers every box with `answer` and keeps what it was asked.
class Boxes {
public:
    // The hook holds `this`, so the object has to stay in place for as long as a box can be shown.
    // Each request is kept as "caption: text", which lets one string comparison check both parts.
    explicit Boxes(int answer)
    {
        qm::platform::ui::SetMessageBoxHook([this, answer](const MessageBoxRequest& request) {
            asked.push_back(request.caption + ": " + request.text);
            return answer;
        });
    }
    // Removes the hook before `asked` goes away; a later box would otherwise write into a
    // destroyed object.
    ~Boxes() { qm::platform::ui::SetMessageBoxHook(nullptr); }
    std::vector<std::string> asked;
};

// Goes from Qt's active modal widget through its stored window handle back to the CWnd object. The
// result is null when nothing is modal or when the modal window is of another dialog type, so
// callers can use it both to find a dialog and to ask whether it is still running.
template <typename Dialog>
Dialog* RunningDialog()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return nullptr;
    const auto handle = reinterpret_cast<HWND>(modal->property("qmWindowHandle").value<quintptr>());
    return dynamic_cast<Dialog*>(CWnd::FromHandle(handle));
}

// Clicks the button; `act` runs inside the doctor dialog it opens.
void WithEnterDoctorDialog(CWnd& button, const std::function<void(CEnterDoctorDlg&)>& act)
{
    bool acted = false;
    // Queued before the click because Click blocks inside the dialog's modal loop; the zero timer
    // then fires within that loop, when the dialog can be found. The locals captured by reference
    // are still alive, since this function is waiting in Click.
    QTimer::singleShot(0, [&] {
        CEnterDoctorDlg* dialog = RunningDialog<CEnterDoctorDlg>();
        ASSERT_NE(dialog, nullptr) << "no doctor dialog is running";
        acted = true;
        act(*dialog);
        // A dialog that ended leaves its modal run before this next turn.
        QTimer::singleShot(0, [dialog] {
            // The pointer is compared before it is used, so a dialog that has already ended is not
            // touched. One still open is reported and cancelled, which turns a would-be hang in
            // the modal loop into a test failure.
            if (RunningDialog<CEnterDoctorDlg>() == dialog) {
                ADD_FAILURE() << "the doctor dialog stayed open";
                dialog->EndDialog(IDCANCEL);
            }
        });
    });
    Click(button);
    // Catches a button that opened no doctor dialog, in which case `act` and its checks did not
    // run.
    EXPECT_TRUE(acted);
}

// Each test gets a fresh fixture and so its own `folder`, but theConfiguration is global. SetUp
// and TearDown handle just the access scheme; a test that changes other settings has to put them
// back itself.
class DatabaseDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        theConfiguration.m_databaseAccessScheme = 0;
    }
    void TearDown() override { theConfiguration.m_databaseAccessScheme = 1; }
    DatabaseFolder folder;
};

// Covers the empty list first, then two records, of which the second row is deleted.
TEST_F(DatabaseDialogsTest, CalibrationFactorsListAndDelete)
{
    Boxes boxes(IDYES);
    CKRMDatabaseCalibrations calibrations;
    // Nothing has been added yet. The dialog shows an empty database as one explanatory row, so
    // the item count is 1 and not 0.
    ASSERT_TRUE(calibrations.OpenPath(folder.File(CKRMDatabaseCalibrations::kFileName).c_str()));
    {
        CCalibrationFactorsDlg dialog(nullptr, calibrations);
        ASSERT_TRUE(dialog.Create(CCalibrationFactorsDlg::IDD));
        CListCtrl& list = dialog.GetList();
        ASSERT_EQ(list.GetItemCount(), 1);
        EXPECT_STREQ(list.GetItemText(0, 0), "<No Entries Are Currently Defined>");
        EXPECT_FALSE(dialog.GetDeleteButton().IsWindowEnabled());
        // The explanatory row can be clicked like a record, yet it must not enable Delete. The
        // click on the disabled button then has to pass without a confirmation box.
        ClickRow(list, 0);
        EXPECT_FALSE(dialog.GetDeleteButton().IsWindowEnabled());
        Click(dialog.GetDeleteButton());
        EXPECT_TRUE(boxes.asked.empty());
        EXPECT_EQ(dialog.GetCloseButton().GetWidget()->toolTip(), "Returns back to the main application.");
    }

    // Zeroed, so both resolutions stay 0 for this record, which the list later shows as "All". It
    // is added before "Acme" so that the sorted order differs from the order of insertion.
    _KRMCalibrationRecord record{};
    KRMSetFieldText(record.manufacturer, "Zeta Imaging");
    KRMSetFieldText(record.model, "Z5");
    record.sizeSmall = 1000;
    record.sizeLarge = 1500;
    record.factor = 1.0425;
    ASSERT_TRUE(calibrations.AddCalibration(&record));
    // The same struct is reused: the sizes of 1000 and 1500 carry over from the first record,
    // which is why the Acme row also reads "1000 x 1500 pixels".
    KRMSetFieldText(record.manufacturer, "Acme");
    KRMSetFieldText(record.model, "X1");
    record.resolutionSmall = 150;
    record.resolutionLarge = 300;
    record.factor = 0.98;
    ASSERT_TRUE(calibrations.AddCalibration(&record));

    CCalibrationFactorsDlg dialog(nullptr, calibrations);
    ASSERT_TRUE(dialog.Create(CCalibrationFactorsDlg::IDD));
    CListCtrl& list = dialog.GetList();
    ASSERT_EQ(list.GetItemCount(), 2);
    // Ascending by manufacturer.
    EXPECT_STREQ(list.GetItemText(0, 0), "Acme");
    EXPECT_STREQ(list.GetItemText(0, 2), "1000 x 1500 pixels");
    EXPECT_STREQ(list.GetItemText(0, 3), "150 x 300 DPI");
    EXPECT_STREQ(list.GetItemText(0, 4), "0.980000");
    EXPECT_STREQ(list.GetItemText(1, 0), "Zeta Imaging");
    EXPECT_STREQ(list.GetItemText(1, 3), "All");
    EXPECT_FALSE(dialog.GetDeleteButton().IsWindowEnabled());
    if (const char* docs = std::getenv("QM_DATABASES_DOC_DIR")) {
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/calibration-factors.png"));
    }

    // Row 1 is the record that was added first. Deleting it shows that the dialog maps a sorted
    // row back to the right record and does not take the row number as the record number.
    ClickRow(list, 1);
    ASSERT_TRUE(dialog.GetDeleteButton().IsWindowEnabled());
    Click(dialog.GetDeleteButton());
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0], "Delete Calibration: Are you sure you want to delete the 'Zeta Imaging / Z5' calibration?");
    EXPECT_EQ(calibrations.GetRecordCount(), 1);
    // A count of 1 would also fit the explanatory row of an empty list, so the text is checked as
    // well.
    ASSERT_EQ(list.GetItemCount(), 1);
    EXPECT_STREQ(list.GetItemText(0, 0), "Acme");
    EXPECT_FALSE(dialog.GetDeleteButton().IsWindowEnabled());
}

// Follows one doctor through add, edit and delete, checking the database and the visible list
// after each step.
TEST_F(DatabaseDialogsTest, DoctorListAddsEditsAndDeletes)
{
    Boxes boxes(IDYES);
    CKRMDatabaseDoctors doctors;
    ASSERT_TRUE(doctors.OpenPath(folder.File(CKRMDatabaseDoctors::kFileName).c_str()));
    CDoctorListDlg dialog(nullptr, doctors);
    ASSERT_TRUE(dialog.Create(CDoctorListDlg::IDD));
    EXPECT_EQ(dialog.GetList().GetItemCount(), 0);
    EXPECT_FALSE(dialog.GetEditButton().IsWindowEnabled());
    EXPECT_FALSE(dialog.GetDeleteButton().IsWindowEnabled());

    WithEnterDoctorDialog(dialog.GetAddButton(), [&](CEnterDoctorDlg& entry) {
        // All fields are still blank. The ID is checked before the name, and a refused OK leaves
        // the dialog open, so the same `entry` can be filled in further.
        Click(entry.GetOkButton());
        EXPECT_EQ(boxes.asked.back(), "Invalid ID Specified: You must provide a doctor ID before continuing");
        // The blanks around the ID are deliberate: the record is later looked up as "DR-7", so the
        // dialog has to trim them before storing.
        TypeText(entry.GetIdEdit(), "  DR-7 ");
        TypeText(entry.GetFirstNameEdit(), "Given");
        Click(entry.GetOkButton());
        EXPECT_EQ(boxes.asked.back(),
                  "Invalid Name Specified: You must provide a doctor first and last name before continuing");
        TypeText(entry.GetLastNameEdit(), "Family");
        TypeText(entry.GetPhoneEdit(), "555-0100");
        TypeText(entry.GetEmailEdit(), "family@example.org");
        TypeText(entry.GetAddressEdit(), "1 Main Street");
        // With ID, first and last name present this third OK is accepted and ends the dialog, so
        // the count of boxes stays at the two refusals.
        Click(entry.GetOkButton());
    });
    ASSERT_EQ(boxes.asked.size(), 2u);
    _KRMDoctorRecord stored;
    ASSERT_NE(doctors.FindDoctor("DR-7", &stored), -1);
    // The two name edits are stored as one field, last name first, joined by '^'.
    EXPECT_STREQ(KRMFieldText(stored.entry.name), "Family^Given");
    EXPECT_STREQ(KRMFieldText(stored.entry.phone), "555-0100");
    CListCtrl& list = dialog.GetList();
    ASSERT_EQ(list.GetItemCount(), 1);
    EXPECT_STREQ(list.GetItemText(0, 0), "DR-7");
    EXPECT_STREQ(list.GetItemText(0, 1), "Family^Given");
    EXPECT_STREQ(list.GetItemText(0, 4), "1 Main Street");
    EXPECT_FALSE(dialog.GetEditButton().IsWindowEnabled());

    ClickRow(list, 0);
    ASSERT_TRUE(dialog.GetEditButton().IsWindowEnabled());
    EXPECT_TRUE(dialog.GetDeleteButton().IsWindowEnabled());
    // Editing has to split "Family^Given" back into its two edits. Just the phone number is
    // changed here, by appending a digit to what the dialog loaded.
    WithEnterDoctorDialog(dialog.GetEditButton(), [&](CEnterDoctorDlg& entry) {
        CString text;
        entry.GetFirstNameEdit().GetWindowText(text);
        EXPECT_STREQ(text, "Given");
        entry.GetLastNameEdit().GetWindowText(text);
        EXPECT_STREQ(text, "Family");
        TypeText(entry.GetPhoneEdit(), "9");
        Click(entry.GetOkButton());
    });
    ASSERT_NE(doctors.FindDoctor("DR-7", &stored), -1);
    EXPECT_STREQ(KRMFieldText(stored.entry.phone), "555-01009");
    EXPECT_STREQ(list.GetItemText(0, 2), "555-01009");
    if (const char* docs = std::getenv("QM_DATABASES_DOC_DIR")) {
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/doctor-list.png"));
    }

    // Selects the row again, so the delete step does not depend on whether the list kept its
    // selection through the edit.
    ClickRow(list, 0);
    Click(dialog.GetDeleteButton());
    EXPECT_EQ(boxes.asked.back(),
              "Delete Doctor: Are you sure you want to delete the doctor with ID 'DR-7' and name 'Family^Given'?");
    EXPECT_EQ(doctors.GetRecordCount(), 0);
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_FALSE(dialog.GetDeleteButton().IsWindowEnabled());
}

// Runs the dialog modally; `act` runs inside it once it shows.
template <typename Dialog>
INT_PTR RunModal(Dialog& dialog, const std::function<void(Dialog&)>& act)
{
    bool acted = false;
    QTimer::singleShot(0, [&] {
        // Requires the running dialog to be this very object, not merely one of the same type. If
        // it is not, `act` is skipped and the check after DoModal fails.
        acted = RunningDialog<Dialog>() == &dialog;
        if (acted)
            act(dialog);
        QTimer::singleShot(0, [&dialog] {
            if (RunningDialog<Dialog>() == &dialog) {
                ADD_FAILURE() << "the dialog stayed open";
                dialog.EndDialog(IDCANCEL);
            }
        });
    });
    const INT_PTR result = dialog.DoModal();
    EXPECT_TRUE(acted);
    return result;
}

// Drives one dialog through a refused and an accepted OK, then a second one through Cancel.
TEST_F(DatabaseDialogsTest, DatabaseInformationRefusesABlankNameAndTakesTheFields)
{
    Boxes boxes(IDOK);
    CDatabaseInfoDlg dialog;
    dialog.m_folder = "/srv/images/main";
    // The description is preset and its edit is left alone, so finding it unchanged after OK shows
    // that untouched fields survive the round trip.
    dialog.m_info.m_description = "old description";
    const INT_PTR result = RunModal<CDatabaseInfoDlg>(dialog, [&](CDatabaseInfoDlg& shown) {
        CString text;
        shown.GetWindowText(text);
        EXPECT_STREQ(text, "Database Information");
        shown.GetPathEdit().GetWindowText(text);
        EXPECT_STREQ(text, "/srv/images/main");
        EXPECT_TRUE(shown.GetPathEdit().GetStyle() & ES_READONLY);
        EXPECT_FALSE(shown.GetOverwriteBox().IsWindowEnabled());
        EXPECT_EQ(shown.GetOkButton().GetWidget()->toolTip(), "Accept the changes to the database information.");

        // The name is still blank: OK must show the warning and keep the dialog running, which the
        // RunningDialog comparison confirms.
        Click(shown.GetOkButton());
        ASSERT_EQ(boxes.asked.size(), 1u);
        EXPECT_EQ(boxes.asked[0], "Invalid Database Name: You cannot leave the database name blank.");
        EXPECT_EQ(RunningDialog<CDatabaseInfoDlg>(), &shown);

        // The overwrite box is enabled just while the add-to-images box is ticked. The clicks tick
        // both, untick the first and tick it again; both values end as 1, so the overwrite tick
        // outlives being disabled.
        Click(shown.GetAddToImagesBox());
        EXPECT_TRUE(shown.GetOverwriteBox().IsWindowEnabled());
        Click(shown.GetOverwriteBox());
        Click(shown.GetAddToImagesBox());
        EXPECT_FALSE(shown.GetOverwriteBox().IsWindowEnabled());
        Click(shown.GetAddToImagesBox());
        TypeText(shown.GetEdit(0), "Main DB");
        TypeText(shown.GetEdit(2), "1 Clinic Road");
        TypeText(shown.GetEdit(3), "Imaging");
        TypeText(shown.GetEdit(4), "555-0101");
        if (const char* docs = std::getenv("QM_DATABASES_DOC_DIR")) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&shown, std::string(docs) + "/database-information.png"));
        }
        Click(shown.GetOkButton());
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_STREQ(dialog.m_info.m_databaseName, "Main DB");
    EXPECT_STREQ(dialog.m_info.m_description, "old description");
    EXPECT_STREQ(dialog.m_info.m_address, "1 Clinic Road");
    EXPECT_STREQ(dialog.m_info.m_department, "Imaging");
    EXPECT_STREQ(dialog.m_info.m_contactInformation, "555-0101");
    EXPECT_EQ(dialog.m_info.m_addToImages, 1u);
    EXPECT_EQ(dialog.m_info.m_overwriteInstitution, 1u);

    // Cancel takes nothing over.
    CDatabaseInfoDlg cancelled;
    cancelled.m_info.m_databaseName = "Kept";
    EXPECT_EQ(RunModal<CDatabaseInfoDlg>(cancelled,
                                         [](CDatabaseInfoDlg& shown) {
                                             // Changes the edit before cancelling; without this, a
                                             // Cancel that copied the fields back would go
                                             // unnoticed.
                                             TypeText(shown.GetEdit(0), " changed");
                                             Click(shown.GetCancelButton());
                                         }),
              IDCANCEL);
    EXPECT_STREQ(cancelled.m_info.m_databaseName, "Kept");
}

TEST_F(DatabaseDialogsTest, RecentPatientsListSortsByColumnAndDeletesTheSelected)
{
    qm::test::TempFolder root{"mru-dialog"};
    // Points the data root at the temporary folder before the list is used, so what the dialog
    // saves stays inside the test.
    qm::platform::SetDataRootOverride(root.path().string());
    theConfiguration.ReadComputerConfiguration("/nonexistent/Configuration.CFG", FALSE);
    theConfiguration.m_recentPatientScope = 1;
    CPatientMRUList patients;
    // Added in the order B-2, C-3, A-1, which matches neither the order by ID nor the one by name.
    // The date of 0 on C-3 stands for no date and shows as "-".
    patients.Add("B-2", "ZED^ANN", COleDateTime(1990, 1, 2, 0, 0, 0), "", "F", "", "", TRUE);
    patients.Add("C-3", "ALPHA^BOB", 0, "X9", "M", "", "", TRUE);
    patients.Add("A-1", "MID^CY", COleDateTime(1980, 5, 6, 0, 0, 0), "", "O", "", "", FALSE);
    {
        CManageMRUPatientListDlg dialog(nullptr, &patients);
        ASSERT_TRUE(dialog.Create(CManageMRUPatientListDlg::IDD));
        CListCtrl& list = dialog.GetList();
        ASSERT_EQ(list.GetItemCount(), 3);
        EXPECT_STREQ(list.GetItemText(0, 0), "A-1");  // by ID first
        EXPECT_STREQ(list.GetItemText(0, 2), "1980/05/06");
        EXPECT_STREQ(list.GetItemText(2, 2), "-");
        CString status;
        dialog.GetStatus().GetWindowText(status);
        EXPECT_STREQ(status, "3 entries");

        QTreeWidget* tree = qobject_cast<QTreeWidget*>(list.GetWidget());
        ASSERT_NE(tree, nullptr);
        QHeaderView* header = tree->header();
        // Clicks the header of column 1, four pixels inside its left edge. The position is asked
        // of the header, so it holds whatever the column widths are.
        ClickAt(header->viewport(), QPoint(header->sectionViewportPosition(1) + 4, header->height() / 2));
        EXPECT_STREQ(list.GetItemText(0, 1), "ALPHA^BOB");
        EXPECT_STREQ(list.GetItemText(2, 1), "ZED^ANN");
        if (const char* docs = std::getenv("QM_DATABASES_DOC_DIR")) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/manage-mru-patients.png"));
        }

        // After the sort by name, row 2 is ZED^ANN with ID B-2; sorted by ID the same row would be
        // C-3. The later lookups thus prove that deletion follows the order on screen.
        ClickRow(list, 2);
        Click(dialog.GetDeleteButton());
        ASSERT_EQ(list.GetItemCount(), 2);
        dialog.GetStatus().GetWindowText(status);
        EXPECT_STREQ(status, "2 entries");
        dialog.DestroyWindow();
    }
    // Saved: another reader no longer sees the deleted patient.
    CPatientMRUList reader;
    // A new list object loaded from storage, so its contents can't come from the memory of
    // `patients`.
    ASSERT_TRUE(reader.Load());
    EXPECT_EQ(reader.GetCount(), 2);
    EXPECT_EQ(reader.Find("B-2", "ZED^ANN", 0, "F", ""), -1);
    EXPECT_GE(reader.Find("C-3", "ALPHA^BOB", 0, "M", ""), 0);
    // The override and the scope are global and TearDown does not touch them, so they are put back
    // here for later tests.
    qm::platform::SetDataRootOverride(std::string());
    theConfiguration.m_recentPatientScope = 2;
}

TEST_F(DatabaseDialogsTest, AutoMatchListDeletesSortsAndPurgesByAge)
{
    CKRMDatabasePatients patients;
    ASSERT_TRUE(patients.OpenPath(folder.File(CKRMDatabasePatients::kFileName).c_str()));
    // A fixed moment serves both for the access times and for the purge, so the ages are exact and
    // do not depend on the day the test runs.
    const DATE now = COleDateTime(2024, 6, 1, 9, 0, 0);
    // The ages of 61, 60 and 59 days lie just beyond, on and just inside the 60-day limit used
    // below. The rows are added in reverse ID order, so sorting has something to do.
    const struct {
        const char *id, *name;
        double age;
    } rows[] = {{"P-61", "OLDEST^A", 61}, {"P-60", "OLD^B", 60}, {"P-59", "RECENT^C", 59}, {"P-0", "TODAY^D", 0}};
    for (const auto& row : rows) {
        _KRMPatientEntry entry{};
        KRMSetFieldText(entry.patientId, row.id);
        KRMSetFieldText(entry.patientName, row.name);
        // A DATE counts days, so subtracting the age moves back by whole days: 61 days before
        // 2024-06-01 09:00 is 2024-04-01 09:00.
        entry.lastAccessed = now - row.age;
        ASSERT_TRUE(patients.AddPatient(&entry));
    }
    theConfiguration.m_autoMatchListCount = 5;
    theConfiguration.m_autoMatchListValue = 0;
    CManageAutoMatchListDlg dialog(nullptr, &patients);
    // Must hold the fixed moment before the purge button is clicked, as the ages are measured from
    // it.
    dialog.m_purgeNow = now;
    ASSERT_TRUE(dialog.Create(CManageAutoMatchListDlg::IDD));
    CListCtrl& list = dialog.GetList();
    ASSERT_EQ(list.GetItemCount(), 4);
    EXPECT_STREQ(list.GetItemText(0, 0), "P-0");  // by ID
    EXPECT_STREQ(list.GetItemText(0, 2), "-");
    EXPECT_STREQ(list.GetItemText(0, 5), "2024/06/01");
    CString text;
    dialog.GetNumberEdit().GetWindowText(text);
    EXPECT_STREQ(text, "5");

    QTreeWidget* tree = qobject_cast<QTreeWidget*>(list.GetWidget());
    ASSERT_NE(tree, nullptr);
    QHeaderView* header = tree->header();
    ClickAt(header->viewport(), QPoint(header->sectionViewportPosition(5) + 4, header->height() / 2));
    EXPECT_STREQ(list.GetItemText(0, 0), "P-61");  // oldest access first
    if (const char* docs = std::getenv("QM_DATABASES_DOC_DIR")) {
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/manage-auto-match.png"));
    }

    // 2 months = 60 days: the 61- and 60-day-old records go, the 59-day one stays.
    dialog.GetNumberEdit().SetSel(0, -1);
    // Replacing the full selection with nothing clears the 5 that came from the configuration;
    // typing alone would add to it.
    dialog.GetNumberEdit().ReplaceSel("");
    TypeText(dialog.GetNumberEdit(), "2");
    dialog.GetUnitCombo().SetCurSel(1);
    Click(dialog.GetPurgeButton());
    ASSERT_EQ(list.GetItemCount(), 2);
    // The list is still sorted by last access after the purge: P-59 comes first, whereas by ID it
    // would be P-0.
    EXPECT_STREQ(list.GetItemText(0, 0), "P-59");
    dialog.GetStatus().GetWindowText(text);
    EXPECT_STREQ(text, "2 entries");
    // The purge also stores the number and the unit index it used, replacing the 5 and 0 set
    // above.
    EXPECT_EQ(theConfiguration.m_autoMatchListCount, 2);
    EXPECT_EQ(theConfiguration.m_autoMatchListValue, 1);

    ClickRow(list, 0);
    Click(dialog.GetDeleteButton());
    ASSERT_EQ(list.GetItemCount(), 1);
    EXPECT_STREQ(list.GetItemText(0, 0), "P-0");
    EXPECT_EQ(patients.GetRecordCount(), 1);

    // A number of 0 is stored as 1 when the dialog closes.
    dialog.GetNumberEdit().SetSel(0, -1);
    dialog.GetNumberEdit().ReplaceSel("");
    TypeText(dialog.GetNumberEdit(), "0");
    Click(dialog.GetCloseButton());
    EXPECT_EQ(theConfiguration.m_autoMatchListCount, 1);
    patients.Close();
    // Leaves the global auto-match settings at 1 and 2 for the tests that follow.
    theConfiguration.m_autoMatchListCount = 1;
    theConfiguration.m_autoMatchListValue = 2;
}

}  // namespace
