// The conflict check and its dialog over a real patients database, driven by
// clicks offscreen. QM_SHELL_DOC_DIR=docs writes docs/patient-conflicts.png.
#include "shell/patient_conflict_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <cstdlib>
#include <string>
#include <vector>

#include "patients_fixture.h"
#include "platform/ui/ui_application.h"
#include "testsupport/modal_dialogs.h"

namespace patient_conflict_dlg_test {
namespace {

// The value counts days from 30 December 1899, so 25569 is 1 January 1970.
constexpr double kDob = 25569.0;

// Sends the press and the release straight to the widget, so the click has been handled by the
// time this returns and a test can look at its effect on the next line.
void ClickWidget(QWidget* widget)
{
    const QPoint point = widget->rect().center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The button state passed here is the one after the event: left still down on the press,
        // nothing down on the release.
        QMouseEvent event(type, QPointF(point), widget->mapToGlobal(QPointF(point)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
}

// Clicks the modal dialog's button of that text once it shows, and
// remembers how many conflict buttons it listed.
void AnswerWith(const char* buttonText, std::vector<std::string>* seenTexts = nullptr)
{
    // The handler must be set before the call that opens the dialog, because that call blocks
    // until the dialog ends.
    qm::test::WhenModal([buttonText, seenTexts](QWidget* dialog) {
        // The window title is stored, once for each dialog answered, so the length of the vector
        // counts the dialogs.
        if (seenTexts)
            seenTexts->push_back(dialog->windowTitle().toStdString());
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
            if (button->text() == buttonText) {
                ClickWidget(button);
                // Returning here keeps a successful click from falling through to the failure
                // below.
                return;
            }
        }
        ADD_FAILURE() << "no button " << buttonText;
    });
}

// Stands in for the shell's printing: each column report is copied into reports and accepted with
// TRUE, so a test can read what a click on Print sent. Image reports are refused.
class RecordingPrinting : public IShellPrinting {
public:
    BOOL PrintColumnReport(CWnd*, const CShellColumnReport& report) override
    {
        reports.push_back(report);
        return TRUE;
    }
    BOOL ChooseImageReportPrinter(CWnd*, CString&) override { return FALSE; }
    BOOL PrintImageReport(const CString&, const CShellImageReport&) override { return FALSE; }
    std::vector<CShellColumnReport> reports;
};

class PatientConflictTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        // Both rows share ID A1, so an entered A1 with a new name conflicts with each of them.
        patients.Add({{"A1", "SMITH^JOHN", kDob, "M"}, {"A1", "JONES^MARY", kDob, "F"}});
    }
    // Declared before patients, which opens this database in its constructor and closes it in its
    // destructor. Members are destroyed in reverse order, so the database is still alive at the
    // close.
    CKRMDatabasePatients database;
    qm::test::PatientsFixture patients{database};
};

TEST_F(PatientConflictTest, CheckAsksOnlyWhenSomethingConflicts)
{
    std::vector<std::string> shown;
    // Identical to a stored patient (letter case aside): no dialog at all,
    // although the other stored patient shares the ID.
    EXPECT_TRUE(CheckPatientConflicts("a1", "", "smith^john", kDob, "m", database));

    AnswerWith("OK", &shown);
    EXPECT_TRUE(CheckPatientConflicts("A1", "", "SMITH^JON", kDob, "M", database));
    AnswerWith("Cancel", &shown);
    EXPECT_FALSE(CheckPatientConflicts("A1", "", "SMITH^JON", kDob, "M", database));
    // Two titles, one for each AnswerWith: both results came from a dialog that was really shown.
    EXPECT_EQ(shown, (std::vector<std::string>{"Patient Conflict List", "Patient Conflict List"}));

    // Nothing in common: no dialog.
    EXPECT_TRUE(CheckPatientConflicts("Z9", "", "NEW^PATIENT", 0, "F", database));
    // This database was never opened. The same entry that conflicted above now passes without a
    // dialog.
    CKRMDatabasePatients closed;
    EXPECT_TRUE(CheckPatientConflicts("A1", "", "SMITH^JON", kDob, "M", closed));
}

TEST_F(PatientConflictTest, DialogListsTheConflictsAndPrintsThem)
{
    CPatientMatcher matcher(database);
    ASSERT_TRUE(matcher.FindConflicts("A1", "", "SMITH^JON", kDob, "M", FALSE));
    CArray<tagPatientMatcherConflict> conflicts;
    ASSERT_TRUE(matcher.CollectConflicts(conflicts));
    _KRMPatientEntry entered{};
    SetPatientEntryFields(&entered, "A1", "SMITH^JON", kDob, "M", "", "", "");

    {
        // This dialog is created while no printing is installed, so the block has to come before
        // InstallShellPrinting below.
        CPatientConflictListDlg dialog;
        dialog.SetConflicts(conflicts);
        dialog.SetEnteredPatient(entered);
        ASSERT_TRUE(dialog.Create(CPatientConflictListDlg::IDD));
        EXPECT_FALSE(dialog.GetPrintButton().IsWindowEnabled());  // no printing installed
        dialog.DestroyWindow();
    }

    // InstallShellPrinting is given the address of this local, which is why nullptr is installed
    // again before the test ends.
    RecordingPrinting printing;
    InstallShellPrinting(&printing);
    CPatientConflictListDlg dialog;
    dialog.SetConflicts(conflicts);
    dialog.SetEnteredPatient(entered);
    ASSERT_TRUE(dialog.Create(CPatientConflictListDlg::IDD));
    dialog.ShowWindow(SW_SHOW);
    COCTRLPGraphicButtonListCtrl& list = dialog.GetConflictList();
    ASSERT_EQ(list.GetCount(), conflicts.GetSize());
    std::vector<std::string> captions;
    for (int i = 0; i < list.GetCount(); ++i)
        captions.push_back(list.GetButtonName(list.GetIdAt(i)).GetString());
    // SMITH^JON is not similar to SMITH^JOHN (4/7 of the given name).
    EXPECT_EQ(captions, (std::vector<std::string>{"The patient IDs match", "The patient IDs match"}));
    CString summary;
    dialog.GetPatientText().GetWindowText(summary);
    EXPECT_EQ(summary, GetPatientSummaryText(&entered));
    if (const char* docs = std::getenv("QM_SHELL_DOC_DIR")) {
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/patient-conflicts.png"));
    }

    ASSERT_TRUE(dialog.GetPrintButton().IsWindowEnabled());
    ClickWidget(dialog.GetPrintButton().GetWidget());
    ASSERT_EQ(printing.reports.size(), 1u);
    const CShellColumnReport& report = printing.reports[0];
    EXPECT_STREQ(report.documentName, "Potential Patient Conflicts");
    EXPECT_STREQ(report.title, "Potential Patient Conflicts");
    ASSERT_EQ(report.headerLines.size(), 2u);
    EXPECT_EQ(report.headerLines[0], COleDateTime::GetCurrentTime().Format("%A, %B %d, %Y"));
    EXPECT_STREQ(report.headings[0], "Conflict");
    EXPECT_STREQ(report.headings[1], "With Patient");
    // One row for each conflict, with the button's caption first and the stored patient's summary
    // line second.
    ASSERT_EQ(report.rows.size(), 2u);
    EXPECT_STREQ(report.rows[0].first, "The patient IDs match");
    EXPECT_EQ(report.rows[0].second, GetPatientRecordSummaryLine(&conflicts[0].record));
    // Printing must not close the dialog.
    EXPECT_TRUE(dialog.IsWindowVisible());
    InstallShellPrinting(nullptr);
    dialog.DestroyWindow();
}

}  // namespace
}  // namespace patient_conflict_dlg_test
