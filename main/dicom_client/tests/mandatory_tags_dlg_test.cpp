// The mandatory tags dialog and its field editors, offscreen: rows clicked,
// values typed into the editors, the dataset read back.
// QM_UI_DOC_DIR=docs writes docs/mandatory-tags.png.
#include "dicom_client/mandatory_tags_dlg.h"

#include <gtest/gtest.h>

#include <QDateTimeEdit>
#include <QHeaderView>
#include <QTreeWidget>

#include <cstdlib>
#include <string>
#include <typeinfo>

#include "../../databases/tests/login_test_support.h"
#include "client_database_fixture.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_client/manual_field_entry_dlg.h"
#include "dicom_client/server_entry.h"
#include "nested_dialogs.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"

namespace {

using qm::test::ClickWindow;
using qm::test::DialogScript;

// Each tag packs the DICOM group into the high 16 bits and the element into the low 16, so
// 0x00100030 is the row listed as "0010:0030".
constexpr uint32_t kBirthDate = 0x00100030, kStudyTime = 0x00080030, kAcquisitionDateTime = 0x0008002A,
                   kAcquisitionMatrix = 0x00181310, kPatientId = 0x00100020, kPatientName = 0x00100010;

// Finds the row through its item data, which holds the tag, then plays a full mouse click on it.
// Callers read the row or the dataset straight after this returns, so they count on the editor
// having opened and closed within the click. A failed ASSERT leaves only this helper; the calling
// test carries on.
void ClickTagRow(CMandatoryTagsDlg& dialog, uint32_t tag)
{
    auto* tree = qobject_cast<QTreeWidget*>(dialog.m_list.GetWidget());
    ASSERT_NE(tree, nullptr);
    const int row = dialog.m_list.FindItemByData(tag);
    ASSERT_GE(row, 0) << std::hex << tag;
    // visualItemRect answers in viewport coordinates, so the events below go to the viewport and
    // not to the tree itself.
    const QPoint point = tree->visualItemRect(tree->topLevelItem(row)).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // Qt passes the button that caused the event and then the buttons still held after it,
        // which is why the release carries NoButton in second place.
        QMouseEvent event(type, QPointF(point), tree->viewport()->mapToGlobal(QPointF(point)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &event);
    }
}

// Clears the edit and types the text.
void Retype(CWnd& edit, const std::string& text)
{
    ClickWindow(edit);
    // Ctrl+A selects the old text so that the one Backspace below removes all of it. Without the
    // selection Backspace would take a single character, and a second Retype on the same edit
    // would mix old and new text.
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent all(type, Qt::Key_A, Qt::ControlModifier);
        QCoreApplication::sendEvent(edit.GetWidget(), &all);
    }
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent erase(type, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(edit.GetWidget(), &erase);
    }
    qm::test::TypeInto(edit, text);
}

// The dataset, server entry and recorded boxes outlive the dialog that Run creates, so tests check
// them after it has closed.
class MandatoryTagsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt widgets need an application object, so this comes before any dialog is made.
        qm::platform::ui::EnsureApplication();
        // The tests rely on this dataset having patient ID "P-1", a patient name and no birth
        // date.
        dataset = client_test::MakeDataset("1.2.826.0.1.3680043.9.7.50.1", "CR");
        server.m_name = "PACS";
    }
    // Runs the dialog on the dataset: the step acts in it; every editor that
    // opens meanwhile gets the next nested step.
    int Run(const std::function<void(CMandatoryTagsDlg&)>& step, std::vector<DialogScript::Step> editors)
    {
        // Works from the server's tag list, so a test must fill m_mandatoryTags before it calls
        // Run.
        server.AddMissingMandatoryTags(dataset);
        CMandatoryTagsDlg dialog;
        dialog.m_dataset = dataset;
        dialog.m_server = &server;
        DialogScript script;
        // Answers each message box with OK and keeps it as "caption: text", so tests can compare
        // the wording and the number of boxes.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption + ": " + request.text);
            return IDOK;
        });
        // DoModal blocks until the dialog ends, so the work is queued beforehand. Capturing locals
        // by reference holds because the step runs while Run is still inside DoModal.
        script.Add([&](CDialog&) {
            client_test::NestedScript nested(dialog, std::move(editors));
            step(dialog);
            // An editor that failed to open leaves its step unused, and this catches it.
            EXPECT_EQ(nested.Left(), 0u);
            // A step that doesn't close the dialog gets it cancelled here, otherwise DoModal would
            // not return. Such tests therefore expect IDCANCEL.
            if (!dialog.HasEnded())
                ClickWindow(dialog.m_cancel);
        });
        return static_cast<int>(dialog.DoModal());
    }

    Ko::Dicom::Dataset dataset;
    CKoDicomServerEntry server;
    std::vector<std::string> boxes;
};

TEST_F(MandatoryTagsTest, EachRowOpensTheEditorOfItsValueRepresentationBesideIt)
{
    struct Case {
        uint32_t tag;
        // type_info can't be copied, so the case holds a reference; the object typeid refers to
        // lives until the program ends.
        const std::type_info& editor;
    };
    const std::vector<Case> cases{{kBirthDate, typeid(CManualFieldEntry_DateDlg)},
                                  {kStudyTime, typeid(CManualFieldEntry_TimeDlg)},
                                  {kAcquisitionDateTime, typeid(CManualFieldEntry_DateTimeDlg)},
                                  {kAcquisitionMatrix, typeid(CManualFieldEntry_NumberDlg)},
                                  {kPatientId, typeid(CManualFieldEntry_TextDlg)}};
    for (const Case& c : cases)
        server.m_mandatoryTags.push_back(c.tag);
    std::vector<std::string> opened, titles;
    std::vector<CPoint> corners, expected;
    std::vector<DialogScript::Step> editors;
    for (size_t i = 0; i < cases.size(); ++i)
        editors.push_back([&](CDialog& editor) {
            // typeid on a reference to a polymorphic object gives the type of the actual editor,
            // not CDialog.
            opened.push_back(typeid(editor).name());
            auto& field = dynamic_cast<CManualFieldEntryDlg&>(editor);
            titles.push_back(field.m_title.GetString());
            CRect window;
            editor.GetWindowRect(&window);
            corners.push_back(window.TopLeft());
            ClickWindow(field.m_cancel);
        });
    std::vector<std::string> order;
    const int result = Run(
        [&](CMandatoryTagsDlg& dialog) {
            for (int row = 0; row < dialog.m_list.GetItemCount(); ++row)
                order.push_back(dialog.m_list.GetItemText(row, 2).GetString());
            auto* tree = qobject_cast<QTreeWidget*>(dialog.m_list.GetWidget());
            for (const Case& c : cases) {
                const int row = dialog.m_list.FindItemByData(c.tag);
                const QRect rect = tree->visualItemRect(tree->topLevelItem(row));
                // The expected corner is the row's top left moved right by the first column's
                // width, in screen coordinates. With a viewport at (300, 200), a row top at 40 and
                // a column 120 wide, that is (420, 240).
                const QPoint corner = tree->viewport()->mapToGlobal(
                    QPoint(rect.left() + tree->header()->sectionSize(0), rect.top()));
                expected.emplace_back(corner.x(), corner.y());
                ClickTagRow(dialog, c.tag);
            }
        },
        editors);
    EXPECT_EQ(result, IDCANCEL);
    // Stops the test here because the loops below index the recorded vectors by case; rows are
    // clicked in case order, so entry i belongs to case i.
    ASSERT_EQ(opened.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(opened[i], cases[i].editor.name()) << std::hex << cases[i].tag;
    // Rows keep the order of the server's list and are not sorted by tag: 0010:0030 stays ahead of
    // 0008:0030.
    EXPECT_EQ(order, (std::vector<std::string>{"0010:0030", "0008:0030", "0008:002A", "0018:1310", "0010:0020"}));
    EXPECT_EQ(titles[0], "(0010:0030) - PatientBirthDate");
    // The editors open at the row's top, right of the first column (kept on
    // the offscreen screen, which is large enough for all of them).
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(corners[i].x, expected[i].x) << i;
        EXPECT_EQ(corners[i].y, expected[i].y) << i;
    }
    // Cancelled editors wrote nothing.
    EXPECT_EQ(GetDicomString(dataset, kPatientId), CString("P-1"));
    EXPECT_TRUE(IsElementEmptyOrAbsent(FindDicomElement(dataset, kBirthDate)));
}

TEST_F(MandatoryTagsTest, OkWaitsForEveryValueAndTheEditorsWriteThem)
{
    // The patient name already has a value, so it needs no editor step and only the other three
    // hold OK back.
    server.m_mandatoryTags = {kAcquisitionMatrix, kBirthDate, kStudyTime, kPatientName};
    COleDateTime picked, pickedTime;
    std::string matrixRow;
    const int result = Run(
        [&](CMandatoryTagsDlg& dialog) {
            ClickWindow(dialog.m_ok);  // three still empty
            EXPECT_FALSE(dialog.HasEnded());
            ClickTagRow(dialog, kAcquisitionMatrix);
            // Read while the dialog is still up, to show that the row is refreshed once its editor
            // closes.
            matrixRow = dialog.m_list.GetItemText(dialog.m_list.FindItemByData(kAcquisitionMatrix), 1).GetString();
            ClickTagRow(dialog, kBirthDate);
            ClickTagRow(dialog, kStudyTime);
            // The picture is taken after the editors have run and before OK, so it shows the
            // filled rows.
            if (const char* docs = std::getenv("QM_UI_DOC_DIR"); docs && *docs) {
                EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/mandatory-tags.png"));
            }
            ClickWindow(dialog.m_ok);
        },
        {[&](CDialog& editor) {
             // Steps are used up in the order the rows are clicked: matrix, date, time. Casting to
             // a reference throws if a different editor opens.
             auto& number = dynamic_cast<CManualFieldEntry_NumberDlg&>(editor);
             // Semicolons separate the values and the outer blanks are dropped: " 1;2;3 " becomes
             // three values, shown as "1; 2; 3" and read back joined by backslashes as 1\2\3.
             Retype(number.m_edit, " 1;2;3 ");
             ClickWindow(number.m_ok);
         },
         [&](CDialog& editor) {
             auto& date = dynamic_cast<CManualFieldEntry_DateDlg&>(editor);
             auto* edit = qobject_cast<QDateTimeEdit*>(date.m_date.GetWidget());
             // The arrow key changes only the current section, so Down moves the date back one
             // year.
             edit->setCurrentSection(QDateTimeEdit::YearSection);
             for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                 QKeyEvent down(type, Qt::Key_Down, Qt::NoModifier);
                 QCoreApplication::sendEvent(edit, &down);
             }
             // The starting date isn't fixed by the test, so the control's own value is kept for
             // comparison with the dataset.
             date.m_date.GetTime(picked);
             ClickWindow(date.m_ok);
         },
         [&](CDialog& editor) {
             auto& time = dynamic_cast<CManualFieldEntry_TimeDlg&>(editor);
             auto* edit = qobject_cast<QDateTimeEdit*>(time.m_time.GetWidget());
             edit->setCurrentSection(QDateTimeEdit::HourSection);
             // Nine steps up reach hour 9 only if the editor starts at midnight for an empty
             // element.
             for (int i = 0; i < 9; ++i) {
                 for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                     QKeyEvent up(type, Qt::Key_Up, Qt::NoModifier);
                     QCoreApplication::sendEvent(edit, &up);
                 }
             }
             time.m_time.GetTime(pickedTime);
             ClickWindow(time.m_ok);
         }});
    EXPECT_EQ(result, IDOK);
    // Exactly one box means the first OK was refused and the second went through without a
    // complaint.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Mandatory Tags: Not all of the mandatory tags have been filled in.  Please fill in all "
                        "mandatory tags before continuing.");
    EXPECT_EQ(matrixRow, "1; 2; 3");
    EXPECT_EQ(FindDicomElement(dataset, kAcquisitionMatrix).GetCount(), 3u);
    EXPECT_EQ(GetDicomString(dataset, kAcquisitionMatrix, TRUE, "\\"), CString("1\\2\\3"));
    CString date;
    // DICOM dates are eight digits without separators, so 7 March 2024 would be 20240307.
    date.Format("%04d%02d%02d", picked.GetYear(), picked.GetMonth(), picked.GetDay());
    EXPECT_EQ(GetDicomString(dataset, kBirthDate), date);
    EXPECT_EQ(pickedTime.GetHour(), 9);
    // Only hours and minutes are compared; whatever follows them in the stored time is left open.
    EXPECT_EQ(GetDicomString(dataset, kStudyTime).Left(4), CString("0900"));
}

TEST_F(MandatoryTagsTest, AValueTheElementRefusesKeepsTheEditorOpen)
{
    // Unsigned numbers take no letters.
    server.m_mandatoryTags = {kAcquisitionMatrix};
    // Kept outside the step because the editor is gone by the time it is checked.
    bool stayed = false;
    const int result = Run([&](CMandatoryTagsDlg& dialog) { ClickTagRow(dialog, kAcquisitionMatrix); },
                           {[&](CDialog& editor) {
                               auto& number = dynamic_cast<CManualFieldEntry_NumberDlg&>(editor);
                               Retype(number.m_edit, "1;x;3");
                               ClickWindow(number.m_ok);
                               // Sampled between the two attempts: "1;x;3" has been refused and
                               // the same editor must still be there to take "64;0;0;64".
                               stayed = !number.HasEnded();
                               Retype(number.m_edit, "64;0;0;64");
                               ClickWindow(number.m_ok);
                           }});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Set Data Value Error: The number(s) could not be set!  The value may be too long or out "
                        "of a valid range.");
    // The value is in the dataset although the outer dialog ended with IDCANCEL: an editor's OK
    // writes at once, and cancelling the list doesn't take it back.
    EXPECT_EQ(GetDicomString(dataset, kAcquisitionMatrix, TRUE, "\\"), CString("64\\0\\0\\64"));
}

TEST(FieldEditor, WithoutAnElementItEndsAtOnceWithCancel)
{
    // This test doesn't use the fixture, so it has to set up the application itself.
    qm::platform::ui::EnsureApplication();
    CManualFieldEntry_TextDlg editor;
    // The script has no steps; it only counts dialogs. A count of zero shows that DoModal returned
    // before anything appeared.
    DialogScript script;
    EXPECT_EQ(editor.DoModal(), IDCANCEL);
    EXPECT_EQ(script.shown, 0);
}

}  // namespace
