// The run-time dialog and the canned dialogs, answered by real clicks and
// typing while their modal runs go on.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

#include <functional>
#include <string>

#include "controls/on_the_fly_dialog.h"
#include "dialog_test_support.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/window_list.h"
#include "testsupport/event_loop.h"
#include "testsupport/isolated_folders.h"
#include "tooth_chart_test_support.h"
#include "utility_ui/folder_picker.h"
#include "utility_ui/text_measure.h"

namespace on_the_fly_dialog_test {

using Dialog = COCTRLPOnTheFlyDialog;
constexpr UINT kPicture = 180;  // 38 x 38 in the tests' resources
// The button choice keeps the 420 as the outer width of its window but not the 300, since it works
// out its own height from its text and buttons.
const CRect kRect(0, 0, 420, 300);

// Walks the top-level windows and gives the first dialog that is visible, still in its modal run
// and has exactly this title. It gives nullptr when there is none, which Answer takes as a reason
// to try again.
Dialog* FindShown(const CString& title)
{
    // A lambda must have no captures to serve as the EnumWindows callback, so the title goes in
    // and the result comes out through this struct, whose address travels as the LPARAM.
    struct Search {
        CString title;
        Dialog* found = nullptr;
    } search{title};
    EnumWindows(
        [](HWND window, LPARAM lParam) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lParam);
            // Windows of other classes, such as the tests' owner, fail the cast and are passed
            // over.
            auto* dialog = dynamic_cast<Dialog*>(CWnd::FromHandle(window));
            CString text;
            // Being visible is not enough: a dialog that was already told to end can still be on
            // screen, and ContinueModal is false for it.
            if (dialog && dialog->IsWindowVisible() && dialog->ContinueModal()) {
                dialog->GetWindowText(text);
                if (text == s->title) {
                    s->found = dialog;
                    // FALSE stops the enumeration at the first match; TRUE below goes on to the
                    // next window.
                    return FALSE;
                }
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Runs the answer once the dialog of that title is in its modal run.
void Answer(const char* title, std::function<void(Dialog&)> answer)
{
    // Answer has to be called before the Show function, which does not return until the dialog
    // ends. The title is therefore copied for tries that run after Answer itself has returned.
    const CString wanted(title);
    // The closure must name itself to be posted again, and it first runs after this function is
    // left, so it lives on the heap and not in a local variable.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [wanted, answer, poll] {
        // A found dialog is answered once and nothing more is posted. Otherwise the same closure
        // is posted again with a short delay, so the dialog gets time to appear.
        if (Dialog* dialog = FindShown(wanted))
            answer(*dialog);
        else
            qm::test::Soon(*poll, 5);
    };
    qm::test::Soon(*poll);
}

// Gives nullptr for an id the dialog does not have. Click and Tick check for that, but PlaceIn
// does not, so pass it only ids that exist.
CWnd* Control(Dialog& dialog, int id)
{
    COCTRLPOnTheFlyDialogControlBASE* control = dialog.FindControl(id);
    return control ? control->GetWindow() : nullptr;
}

void Click(Dialog& dialog, int id)
{
    CWnd* control = Control(dialog, id);
    // A fatal assertion leaves only this helper: the calling answer goes on with its next
    // statement.
    ASSERT_NE(control, nullptr) << id;
    qm::test::ClickCentre(*control);
}

// On the box of a check box (its middle may lie past the caption).
void Tick(Dialog& dialog, int id)
{
    CWnd* control = Control(dialog, id);
    ASSERT_NE(control, nullptr) << id;
    // Clicks 6 from the left edge at half the height; on a control 20 high that is the point (6,
    // 10).
    qm::test::ClickAt(control->GetWidget(), QPointF(6, control->GetWidget()->height() / 2.0));
}

// Accepts both a control that is itself a line edit and one that holds a line edit as a child, as
// an editable combo box does. A combo box that is not editable gives nullptr.
QLineEdit* LineEdit(CWnd* window)
{
    if (!window)
        return nullptr;
    if (auto* edit = qobject_cast<QLineEdit*>(window->GetWidget()))
        return edit;
    return window->GetWidget()->findChild<QLineEdit*>();
}

// Turns the window's screen rectangle into client coordinates of the parent, so that it can be
// compared with GetClientRect and with the places of other controls.
CRect PlaceIn(CWnd* window, CWnd& parent)
{
    CRect rect;
    window->GetWindowRect(rect);
    parent.ScreenToClient(rect);
    return rect;
}

// OK and Cancel share one picture, so these tests cannot notice if the two pictures were swapped.
const Dialog::OkCancelBitmaps kBitmaps{kPicture, OSP_NO_COLOR, kPicture, OSP_NO_COLOR};

// Gives each test a fresh, visible top-level owner, because the modal runs disable their owner and
// have to enable it again.
class OnTheFlyDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        // If this fails, the test body is skipped, but TearDown still runs.
        ASSERT_TRUE(owner.CreateEx(0, "", "Owner", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 700), nullptr, 0));
        owner.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        EXPECT_TRUE(owner.IsWindowEnabled());  // every run gave the owner back
        owner.DestroyWindow();
    }
    CWnd owner;
};

// One way to end the button choice, with the value that ShowButtonChoice must then return. The
// answer is a function because a case may need several clicks or none.
struct ButtonCase {
    const char* name;
    std::function<void(Dialog&)> answer;
    int expected;
};

TEST_F(OnTheFlyDialogTest, AButtonChoiceReturnsTheButtonAndZeroForTheCloseBox)
{
    // The ids 150 and 1000 end the dialog, 50 and 1501 do not; the buttons with the latter two are
    // still created and can be clicked.
    const std::vector<Dialog::ButtonEntry> buttons = {
        {"Capture", 150, kPicture, OSP_NO_COLOR},
        {"Import", 1000, 0, OSP_NO_COLOR},
        {"Outside below", 50, 0, OSP_NO_COLOR},
        {"Outside above", 1001 + 500, 0, OSP_NO_COLOR},
    };
    const ButtonCase cases[] = {
        {"first button", [](Dialog& d) { Click(d, 150); }, 150},
        {"last id of the range", [](Dialog& d) { Click(d, 1000); }, 1000},
        {"close box", [](Dialog& d) { d.GetWidget()->close(); }, 0},
        {"ids outside the range do not end it",
         [](Dialog& d) {
             // Both clicks must leave the dialog running, so it takes the later click on 150 to
             // end it. The expected result is thus 150 and neither 50, 1501 nor zero.
             Click(d, 50);
             Click(d, 1501);
             EXPECT_TRUE(d.IsWindowVisible());
             EXPECT_TRUE(d.ContinueModal());
             Click(d, 150);
         },
         150},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Armed anew for each case, as one call of Answer serves one dialog.
        Answer("Choose", c.answer);
        EXPECT_EQ(Dialog::ShowButtonChoice(&owner, "Choose", "Pick one of the ways.", 0, OSP_NO_COLOR, kRect, 60,
                                           buttons),
                  c.expected);
    }
}

TEST_F(OnTheFlyDialogTest, AButtonChoiceStacksItsButtonsAndFitsItsHeight)
{
    const std::vector<Dialog::ButtonEntry> buttons = {{"One", 101, 0, OSP_NO_COLOR}, {"Two", 102, 0, OSP_NO_COLOR}};
    Answer("Stack", [](Dialog& d) {
        // The first button starts 5 below the 60 of the text area and is 50 high, from 65 to 115.
        // The next one follows after a gap of 5, at 65 + 55 = 120.
        EXPECT_EQ(PlaceIn(Control(d, 101), d), CRect(10, 65, 410, 115));
        EXPECT_EQ(PlaceIn(Control(d, 102), d), CRect(10, 120, 410, 170));
        CRect window;
        d.GetWindowRect(window);
        EXPECT_EQ(window.Width(), 420);
        // Inside the frame the height is 60 for the text, 10 of margin and 55 for each of the two
        // buttons: 60 + 10 + 110 = 180. A third button would make it 235.
        EXPECT_EQ(window.Height(),
                  GetSystemMetrics(SM_CYSMCAPTION) + 2 * GetSystemMetrics(SM_CYEDGE) + 60 + 10 + 2 * 55);
        // The text passed below is empty, yet the info box must exist and keep its place.
        const CRect info = PlaceIn(Control(d, kOnTheFlyInfoBoxId), d);
        EXPECT_EQ(info.left, 5);
        EXPECT_EQ(info.top, 5);
        CRect client;
        d.GetClientRect(client);
        EXPECT_EQ(info.right, client.right - 5);
        // Ends the run without a button, which the caller sees as zero, just as with the close
        // box.
        d.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(Dialog::ShowButtonChoice(&owner, "Stack", "", 0, OSP_NO_COLOR, kRect, 60, buttons), 0);
}

TEST_F(OnTheFlyDialogTest, TheCheckBoxUnderAListIsWrittenAfterCancelToo)
{
    // Added out of order on purpose, so that the check for the first list entry shows the sorting.
    CStringArray items;
    items.Add("Zeta");
    items.Add("Alpha");
    // The return value tells how the dialog was closed, while the state is written back in either
    // case; each case therefore expects the two separately.
    struct Case {
        const char* name;
        int before;
        bool toggle;
        int closeWith;
        BOOL expected;
        int after;
    };
    for (const Case& c : {Case{"toggled, then Cancel", 0, true, IDCANCEL, FALSE, 1},
                          Case{"toggled, then OK", 1, true, IDOK, TRUE, 0},
                          Case{"untouched, Cancel", 1, false, IDCANCEL, FALSE, 1}}) {
        SCOPED_TRACE(c.name);
        int state = c.before;
        // Capturing by reference works because the answer runs inside the Show call below, while
        // the locals of this loop pass still exist.
        Answer("Delete", [&](Dialog& d) {
            auto* list = dynamic_cast<CListBox*>(Control(d, kOnTheFlyListId));
            ASSERT_NE(list, nullptr);
            CString first;
            list->GetText(0, first);
            EXPECT_EQ(first, CString("Alpha"));  // sorted
            const CRect box = PlaceIn(Control(d, kOnTheFlyFirstCheckBoxId), d);
            const CRect ok = PlaceIn(Control(d, IDOK), d);
            CRect client;
            d.GetClientRect(client);
            // The check box shares the bottom row with the buttons: it starts at the left margin
            // and stops 2 before OK, so a long caption cannot run under the button.
            EXPECT_EQ(box.left, 5);
            EXPECT_EQ(box.bottom, client.bottom - 5);
            EXPECT_EQ(box.right, ok.left - 2);
            EXPECT_EQ(PlaceIn(list, d).bottom, ok.top - 10);
            if (c.toggle)
                Tick(d, kOnTheFlyFirstCheckBoxId);
            Click(d, c.closeWith);
        });
        EXPECT_EQ(Dialog::ShowListChoiceWithCheckBox(&owner, "Delete", "These images go.", 0, OSP_NO_COLOR, kRect, 60,
                                                     kBitmaps, items, "Also delete the files", &state, "Delete",
                                                     "Keep"),
                  c.expected);
        // The first case goes from 0 to 1 although the call returned FALSE: Cancel refuses the
        // deletion but keeps the tick.
        EXPECT_EQ(state, c.after);
    }
}

TEST_F(OnTheFlyDialogTest, AComboChoiceSelectsTheGivenOrTheFirstItemAndReturnsTypedText)
{
    // The combo box sorts its items, so the first item is Canine although Mandible was added
    // first.
    CStringArray items;
    items.Add("Mandible");
    items.Add("Canine");
    items.Add("Maxilla");
    // A null typed text means that nothing is typed; the line edit is then not looked for, as a
    // combo box that is not editable has none.
    struct Case {
        const char* name;
        const char* selection;
        BOOL editable;
        const char* typed;
        int closeWith;
        const char* shownFirst;
        BOOL expected;
        const char* after;
    };
    for (const Case& c : {
             Case{"empty selection: the first item", "", FALSE, nullptr, IDOK, "Canine", TRUE, "Canine"},
             Case{"unknown selection: the first item", "Skull", FALSE, nullptr, IDOK, "Canine", TRUE, "Canine"},
             Case{"a known selection", "Maxilla", FALSE, nullptr, IDOK, "Maxilla", TRUE, "Maxilla"},
             Case{"typed into an editable combo", "", TRUE, "Ramus", IDOK, "Canine", TRUE, "CanineRamus"},
             Case{"cancelled", "Maxilla", TRUE, "X", IDCANCEL, "Maxilla", FALSE, "Maxilla"},
         }) {
        SCOPED_TRACE(c.name);
        CString selection = c.selection;
        Answer("Region", [&](Dialog& d) {
            CWnd* combo = Control(d, kOnTheFlyListId);
            ASSERT_NE(combo, nullptr);
            CString shown;
            combo->GetWindowText(shown);
            EXPECT_EQ(shown, CString(c.shownFirst));
            EXPECT_EQ(selection, CString(c.selection));  // nothing reaches the caller before OK
            if (c.typed) {
                QLineEdit* edit = LineEdit(combo);
                ASSERT_NE(edit, nullptr);
                edit->setFocus();
                // Moves the cursor behind the text without selecting it, so typing appends: Canine
                // and Ramus give CanineRamus. With the text selected, the typing would replace it.
                edit->end(false);
                qm::test::TypeInto(edit, c.typed);
            }
            Click(d, c.closeWith);
        });
        EXPECT_EQ(Dialog::ShowComboChoice(&owner, "Region", "Which region?", 0, OSP_NO_COLOR, kRect, 60, kBitmaps,
                                          items, &selection, c.editable, "OK", "Cancel"),
                  c.expected);
        // In the cancelled case an X was typed behind Maxilla, and the caller's string must not
        // show it.
        EXPECT_EQ(selection, CString(c.after));
    }
}

TEST_F(OnTheFlyDialogTest, EditBoxesStoreTheirTextsOnlyAfterOk)
{
    // Cancel and OK run through the same typing, so the stored texts can differ only because of
    // the closing button.
    for (int closeWith : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(closeWith);
        CString name = "Anna", city;
        // An entry holds the label, the control id, the grey hint for an empty box and the string
        // to fill after OK. The strings must outlive the Show call, since the entries hold only
        // their addresses.
        const std::vector<Dialog::EditEntry> edits = {{"Name:", 201, "First name", &name},
                                                      {"City:", 202, "Where", &city}};
        Answer("Person", [&](Dialog& d) {
            CWnd* nameEdit = Control(d, 201);
            CWnd* cityEdit = Control(d, 202);
            // The first entry has the focus of the dialog.
            EXPECT_EQ(d.GetWidget()->focusWidget(), LineEdit(nameEdit));
            CString shown;
            nameEdit->GetWindowText(shown);
            EXPECT_EQ(shown, CString("Anna"));
            EXPECT_EQ(LineEdit(cityEdit)->placeholderText(), QString("Where"));
            // The row splits at a third: label, then entry.
            const int width = 420 - 4 * GetSystemMetrics(SM_CYEDGE);
            const CRect entry = PlaceIn(cityEdit, d);
            // With an edge of 2 the width is 420 - 8 = 412, so the entry runs from 412 / 3 + 1 =
            // 138 to 412 - 5 = 407.
            EXPECT_EQ(entry.left, width / 3 + 1);
            EXPECT_EQ(entry.right, width - 5);
            EXPECT_EQ(PlaceIn(nameEdit, d).top, 60 + 20);
            // The first box still has the focus and its cursor stands behind Anna, so the typing
            // gives Anna-Lena.
            qm::test::TypeInto(LineEdit(nameEdit), "-Lena");
            LineEdit(cityEdit)->setFocus();
            qm::test::TypeInto(LineEdit(cityEdit), "Bergen");
            // Typing changes the control alone; the caller's string must stay as it was while the
            // dialog is up.
            EXPECT_EQ(name, CString("Anna"));
            Click(d, closeWith);
        });
        const BOOL stored = Dialog::ShowEditBoxes(&owner, "Person", "Who is it?", kPicture, OSP_NO_COLOR, kRect, 60,
                                                  kBitmaps, edits);
        EXPECT_EQ(stored, closeWith == IDOK);
        EXPECT_EQ(name, CString(closeWith == IDOK ? "Anna-Lena" : "Anna"));
        EXPECT_EQ(city, CString(closeWith == IDOK ? "Bergen" : ""));
    }
}

TEST_F(OnTheFlyDialogTest, AnEditArrayTakesSeveralLines)
{
    CString notes = "first";
    Answer("Notes", [&](Dialog& d) {
        CWnd* edit = Control(d, 300);
        auto* text = qobject_cast<QPlainTextEdit*>(edit->GetWidget());
        ASSERT_NE(text, nullptr);
        // insertPlainText writes at the cursor, so without this move the second line could land in
        // front of the first.
        text->moveCursor(QTextCursor::End);
        text->insertPlainText("\nsecond");
        CRect window;
        d.GetWindowRect(window);
        // Four lines, each as high as the letter W in the default GUI font plus three edges. With
        // a text height of 13 and an edge of 2 that is 4 * (13 + 6) = 76.
        const int rows = 4 * (OSPMeasureTextExtentOnScreen(
                                  CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))), "W")
                                  .cy +
                              3 * GetSystemMetrics(SM_CYEDGE));
        EXPECT_EQ(PlaceIn(edit, d).Height(), rows);
        // Below the header of 60 and the edit rows, 120 remain for the spacing and the button row.
        EXPECT_EQ(window.Height(), GetSystemMetrics(SM_CYSMCAPTION) + 2 * GetSystemMetrics(SM_CYEDGE) + 60 + rows + 120);
        Click(d, IDOK);
    });
    EXPECT_TRUE(Dialog::ShowEditBoxArray(&owner, "Notes", "", 0, OSP_NO_COLOR, kRect, 60, kBitmaps, "Notes:", 300, "",
                                         &notes, 4));
    EXPECT_EQ(notes, CString("first\r\nsecond"));  // as a multi-line edit gives its lines
}

TEST_F(OnTheFlyDialogTest, ACheckBoxListSetsTheStatesAfterOkOnly)
{
    for (int closeWith : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(closeWith);
        // Only the first entry starts ticked. The answer flips the first and the third and leaves
        // the second alone, so states written to the wrong entry would show.
        std::vector<tagOCTRLPOnTheFlyDialogOptionListEntry> entries = {{1, "Patient"}, {0, "Study"}, {0, "Series"}};
        Answer("Columns", [&](Dialog& d) {
            // The check boxes have consecutive ids in the order of the entries, so the entry at
            // index 1 has the first id plus 1.
            auto* second = dynamic_cast<CButton*>(Control(d, kOnTheFlyFirstCheckBoxId + 1));
            ASSERT_NE(second, nullptr);
            EXPECT_EQ(dynamic_cast<CButton*>(Control(d, kOnTheFlyFirstCheckBoxId))->GetCheck(), BST_CHECKED);
            EXPECT_EQ(PlaceIn(Control(d, kOnTheFlyFirstCheckBoxId), d).top, 70);
            Tick(d, kOnTheFlyFirstCheckBoxId);
            Tick(d, kOnTheFlyFirstCheckBoxId + 2);
            Click(d, closeWith);
        });
        const BOOL chosen =
            Dialog::ShowCheckBoxList(&owner, "Columns", "Shown columns", 0, OSP_NO_COLOR, entries, kRect, 60);
        EXPECT_EQ(chosen, closeWith == IDOK);
        if (closeWith == IDOK) {
            EXPECT_EQ(entries[0].state, 0);
            EXPECT_EQ(entries[2].state, 1);
        } else {
            EXPECT_EQ(entries[0].state, 1);
            EXPECT_EQ(entries[2].state, 0);
        }
        // Stands outside the branch because the untouched entry must stay 0 after OK as well as
        // after Cancel.
        EXPECT_EQ(entries[1].state, 0);
    }
}

TEST_F(OnTheFlyDialogTest, DatePickersStoreTheChosenDatesAfterOk)
{
    COleDateTime birth(1980, 6, 15, 0, 0, 0), visit(2024, 1, 2, 0, 0, 0);
    // The entries point at the caller's dates, which supply the starting values and receive the
    // result.
    const std::vector<Dialog::DateEntry> dates = {{"Born:", 401, &birth}, {"Visit:", 402, &visit}};
    Answer("Dates", [&](Dialog& d) {
        auto* editor = qobject_cast<QDateEdit*>(Control(d, 401)->GetWidget());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->date(), QDate(1980, 6, 15));
        editor->setDate(QDate(1981, 7, 16));
        // The editor already shows 1981, but the caller's date must not follow before OK.
        EXPECT_EQ(birth.GetYear(), 1980);
        Click(d, IDOK);
    });
    EXPECT_TRUE(Dialog::ShowDatePickers(&owner, "Dates", "", 0, OSP_NO_COLOR, kRect, 60, kBitmaps, dates));
    EXPECT_EQ(birth.GetYear(), 1981);
    EXPECT_EQ(birth.GetMonth(), 7);
    EXPECT_EQ(birth.GetDay(), 16);
    // The second picker was not touched, so OK must write back the same day it was given.
    EXPECT_EQ(visit.GetDay(), 2);
}

TEST_F(OnTheFlyDialogTest, ACancelledBrowseKeepsTheEditTextAndAChosenFolderReplacesIt)
{
    qm::test::TempFolder chosen;
    CString folder = "/data/start";
    const std::vector<Dialog::FolderEntry> folders = {{"Images:", 501, &folder}};
    Answer("Folders", [&](Dialog& d) {
        CWnd* edit = Control(d, 501);
        // With a single folder entry the browse button is the last control of the dialog. With
        // more controls behind it, this lookup would find another one and the cast would give
        // nullptr.
        auto* browse =
            dynamic_cast<COCTRLPOnTheFlyDialogControl_BrowseButton*>(d.controls.back().get());
        ASSERT_NE(browse, nullptr);
        const CRect editPlace = PlaceIn(edit, d), browsePlace = PlaceIn(browse->GetWindow(), d);
        CRect client;
        d.GetClientRect(client);
        EXPECT_EQ(browsePlace.right, client.right - 5);
        EXPECT_EQ(browsePlace.Width(), browsePlace.Height());
        EXPECT_EQ(editPlace.right, browsePlace.left - 2);
        EXPECT_EQ(LineEdit(edit)->placeholderText(), QString("Enter or select the directory"));
        QString startedAt;
        // The hook gets the file dialog in place of a user; rejecting it stands for a cancelled
        // browse.
        OSPSetFolderPickerHook([&](QFileDialog& picker) {
            startedAt = picker.directory().absolutePath();
            picker.reject();
        });
        qm::test::ClickCentre(*browse->GetWindow());
        CString shown;
        edit->GetWindowText(shown);
        EXPECT_EQ(shown, CString("/data/start"));
        EXPECT_TRUE(d.ContinueModal());  // a browse never ends the dialog
        const QString target = QString::fromStdString(chosen.path().string());
        OSPSetFolderPickerHook([&](QFileDialog& picker) {
            picker.selectFile(target);
            // accept is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own version still runs.
            static_cast<QDialog&>(picker).accept();
        });
        qm::test::ClickCentre(*browse->GetWindow());
        // The second hook refers to the local target by reference, so it must be removed before
        // this answer returns.
        OSPSetFolderPickerHook(nullptr);
        edit->GetWindowText(shown);
        EXPECT_EQ(shown, CString(chosen.path().string().c_str()));
        // The browse fills only the edit box; the caller's string waits for OK like any typed
        // text.
        EXPECT_EQ(folder, CString("/data/start"));
        Click(d, IDOK);
    });
    EXPECT_TRUE(Dialog::ShowFolderEdits(&owner, "Folders", "Where images go.", 0, OSP_NO_COLOR, kRect, 60, kBitmaps,
                                        kPicture, OSP_NO_COLOR, folders));
    EXPECT_EQ(folder, CString(chosen.path().string().c_str()));
}

TEST_F(OnTheFlyDialogTest, EditsWithAComboPlaceTheComboUnderTheLastEdit)
{
    CStringArray items;
    items.Add("Dr. Berg");
    items.Add("Dr. Alm");
    CString name, doctor;
    // The second entry has no string to fill. OK must accept that and simply drop its text.
    const std::vector<Dialog::EditEntry> edits = {{"Name:", 601, "", &name}, {"Room:", 602, "", nullptr}};
    Answer("Referral", [&](Dialog& d) {
        const CRect last = PlaceIn(Control(d, 602), d);
        const CRect combo = PlaceIn(Control(d, kOnTheFlyListId), d);
        CRect client;
        d.GetClientRect(client);
        // The combo box lines up with the left side of the entries, not of the labels, and follows
        // 5 below the last one.
        EXPECT_EQ(combo.left, last.left);
        EXPECT_EQ(combo.top, last.bottom + 5);
        EXPECT_EQ(combo.right, client.right - 5);
        Click(d, IDOK);
    });
    EXPECT_TRUE(Dialog::ShowEditBoxesWithCombo(&owner, "Referral", "", 0, OSP_NO_COLOR, kRect, 60, kBitmaps, items,
                                               &doctor, FALSE, edits));
    // The caller's string was empty, so the first item after sorting is chosen: Dr. Alm, not the
    // first one added.
    EXPECT_EQ(doctor, CString("Dr. Alm"));
    // No answer is armed for this call: without edits it has to return FALSE before any modal run,
    // or the test would wait here forever.
    EXPECT_FALSE(Dialog::ShowEditBoxesWithCombo(&owner, "Referral", "", 0, OSP_NO_COLOR, kRect, 60, kBitmaps, items,
                                                &doctor, FALSE, {}));
}

TEST_F(OnTheFlyDialogTest, AppearanceOfACannedDialog)
{
    CString name = "Anna Berg", folder = "/srv/images";
    const std::vector<Dialog::EditEntry> edits = {{"Patient name:", 201, "Last, first", &name},
                                                  {"Accession:", 202, "Number from the worklist", nullptr}};
    // Stays false if the answer never ran or the rendering failed, which the last check then
    // reports.
    bool rendered = false;
    Answer("Patient", [&](Dialog& d) {
        const std::string path = qm::test::ScreenshotPath("canned-dialog.png");
        rendered = qm::platform::ui::RenderWindowToPng(&d, path);
        // Reads the file back, so that a picture that was reported as written but cannot be loaded
        // fails too.
        const QImage shot(QString::fromStdString(path));
        EXPECT_FALSE(shot.isNull());
        Click(d, IDCANCEL);
    });
    EXPECT_FALSE(Dialog::ShowEditBoxes(&owner, "Patient", "Enter the patient's name and the accession number.",
                                       kPicture, OSP_NO_COLOR, kRect, 70, kBitmaps, edits));
    EXPECT_TRUE(rendered);
}

}  // namespace on_the_fly_dialog_test
