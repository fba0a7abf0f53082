// The patient selection dialog over a real patients database, driven by
// clicks offscreen. QM_SHELL_DOC_DIR=docs writes docs/select-patient.png.
#include "shell/select_patient_dlg.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeWidget>
#include <cstdlib>
#include <string>
#include <vector>

#include "patients_fixture.h"
#include "platform/ui/ui_application.h"
#include "utility/id_masker.h"

namespace {

// Mouse events are sent to the widgets beneath the patient dialog, and the outcome is read back
// through the list's texts, the count label and GetPatient. The click helpers find a row or a
// header section by its present place, so a row number means the row in the current sort order.
// Each step of the long test builds on the sorting and selection left by the steps before it. The
// fixture keeps the global discipline and puts it back, since the tests change which columns the
// dialog shows.
void ClickAt(QWidget* widget, QPoint point, bool twice = false)
{
    // Qt delivers a double click as press, release, double-click, release, so the double-click
    // event follows a complete single click instead of replacing it.
    std::vector<QEvent::Type> types = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease};
    if (twice)
        types.insert(types.end(), {QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease});
    for (QEvent::Type type : types) {
        QMouseEvent event(type, QPointF(point), widget->mapToGlobal(QPointF(point)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
}

void Click(CWnd& button) { ClickAt(button.GetWidget(), button.GetWidget()->rect().center()); }

// The cast gives null for a widget of another kind, and the helpers below use the result directly,
// so the dialog must have been created first.
QTreeWidget* TreeOf(CListCtrl& list) { return qobject_cast<QTreeWidget*>(list.GetWidget()); }

void ClickHeader(CListCtrl& list, int column)
{
    QHeaderView* header = TreeOf(list)->header();
    // The section's position is relative to the header's viewport, which is why the event goes
    // there; four pixels further right lies within the column.
    ClickAt(header->viewport(), QPoint(header->sectionViewportPosition(column) + 4, header->height() / 2));
}

void ClickRow(CListCtrl& list, int row, bool twice = false)
{
    QTreeWidget* tree = TreeOf(list);
    ClickAt(tree->viewport(), tree->visualItemRect(tree->topLevelItem(row)).center(), twice);
}

std::vector<std::string> Column(CListCtrl& list, int column)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.GetItemCount(); ++i)
        texts.push_back(list.GetItemText(i, column).GetString());
    return texts;
}

class SelectPatientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before it is overwritten, so that TearDown can restore what other tests in the
        // process rely on.
        discipline = theConfiguration.m_discipline;
        theConfiguration.m_discipline = 1;
        OSPGetIDMasker().SetEnabled(TRUE);
    }
    void TearDown() override { theConfiguration.m_discipline = discipline; }
    int discipline = 1;
};

TEST_F(SelectPatientTest, SortsByClickedColumnsAndReturnsTheChosenPatient)
{
    CKRMDatabasePatients database;
    qm::test::PatientsFixture patients(database);
    // Masked, the Other IDs show only their last four digits, which order
    // the other way round from the whole numbers.
    patients.Add({{"B-2", "ZED^ANN", 0, "F", "900001111"},
                  {"A-1", "ALPHA^BOB", 29221.0, "M", "100009999"},
                  {"C-3", "MID^CY", 25569.0, "O", "500005555"}});
    CSelectPatientDlg dialog(nullptr, &database);
    ASSERT_TRUE(dialog.Create(CSelectPatientDlg::IDD));
    dialog.ShowWindow(SW_SHOW);
    CListCtrl& list = dialog.GetList();
    EXPECT_EQ(list.GetColumnCount(), 6);
    // The patients were added as B-2, A-1, C-3, so this order shows that the list opens sorted by
    // its first column.
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"A-1", "B-2", "C-3"}));
    // Birth dates are day counts: 25569 is 1970/01/01 and 29221, which is 3652 days later, is
    // 1980/01/01. Zero means no date and shows as a dash.
    EXPECT_EQ(Column(list, 2), (std::vector<std::string>{"1980/01/01", "-", "1970/01/01"}));
    EXPECT_EQ(Column(list, 4), (std::vector<std::string>{"*****9999", "*****1111", "*****5555"}));
    CString count;
    dialog.GetCount().GetWindowText(count);
    EXPECT_STREQ(count, "3 entries");

    ClickHeader(list, 2);
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"B-2", "C-3", "A-1"}));  // no birth date first
    // Sorting by the masked text would give 1111, 5555, 9999 and leave the rows as the previous
    // click had them. The whole numbers 100009999, 500005555, 900001111 give A-1, C-3, B-2
    // instead.
    ClickHeader(list, 4);
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"A-1", "C-3", "B-2"}));  // by the unmasked IDs
    // The rows stay in this order to the end of the test: 0 is A-1, 1 is C-3 and 2 is B-2. The row
    // numbers used below depend on it.
    ClickHeader(list, 1);
    EXPECT_EQ(Column(list, 1), (std::vector<std::string>{"ALPHA^BOB", "MID^CY", "ZED^ANN"}));
    if (const char* docs = std::getenv("QM_SHELL_DOC_DIR")) {
        ClickRow(list, 1);
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/select-patient.png"));
    }

    // OK without a selected row leaves the dialog open.
    for (int i = 0; i < list.GetItemCount(); ++i)
        list.SetItemState(i, 0, LVIS_SELECTED);
    Click(dialog.GetOkButton());
    EXPECT_TRUE(dialog.IsWindowVisible());

    // A patient removed meanwhile by another workstation cannot be chosen.
    ClickRow(list, 2);
    // The item data is the number by which the database knows the patient. The row is deleted
    // behind the dialog's back, so OK has to look the patient up again.
    ASSERT_TRUE(database.DeletePatient(static_cast<LONG>(list.GetItemData(2))));
    Click(dialog.GetOkButton());
    EXPECT_TRUE(dialog.IsWindowVisible());
    // An empty ID shows that the refused choice left no half-filled result behind.
    EXPECT_EQ(dialog.GetPatient().entry.patientId[0], 0);

    // A double-click acts as OK.
    ClickRow(list, 1, true);
    // C-3 lies above the deleted patient's row, so it is row 1 whether or not that row is still
    // listed.
    EXPECT_FALSE(dialog.IsWindowVisible());
    EXPECT_STREQ(dialog.GetPatient().entry.patientId, "C-3");
    EXPECT_STREQ(dialog.GetPatient().entry.patientName, "MID^CY");
}

TEST_F(SelectPatientTest, OneRowVeterinaryColumnsAndAnEmptyDatabase)
{
    // Set before the dialog is created, as the columns depend on it: 8 here against 6 for
    // discipline 1.
    theConfiguration.m_discipline = 2;
    CKRMDatabasePatients database;
    qm::test::PatientsFixture patients(database);
    {
        // The inner scope ends this dialog before a patient is added, so the second one starts
        // afresh on the same database.
        CSelectPatientDlg empty(nullptr, &database);
        ASSERT_TRUE(empty.Create(CSelectPatientDlg::IDD));
        EXPECT_EQ(empty.GetList().GetItemCount(), 0);
        CString count;
        empty.GetCount().GetWindowText(count);
        // Without patients the label is blank, not "0 entries".
        EXPECT_STREQ(count, "");
        empty.DestroyWindow();
    }
    patients.Add({{"V-1", "REX^", 0, "M", "", "CANINE", ""}});
    CSelectPatientDlg dialog(nullptr, &database);
    ASSERT_TRUE(dialog.Create(CSelectPatientDlg::IDD));
    EXPECT_EQ(dialog.GetList().GetColumnCount(), 8);
    CString count;
    dialog.GetCount().GetWindowText(count);
    EXPECT_STREQ(count, "1 entries");
    dialog.DestroyWindow();
}

}  // namespace
