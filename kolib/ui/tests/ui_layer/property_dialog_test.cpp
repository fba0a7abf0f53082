// The property dialog made by the dialog factory: a clone of the caller's
// set in its grid, OK checking the top-level values with the three texts
// (the failing cell left in edit), a command of the split OK button's menu
// ending the dialog with its id, and Reset showing the committed values.
// Driven by real clicks and typing; its box and menu are answered by the
// UI layer's hooks.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Ko/Error.h"
#include "Ko/Property.h"
#include "Ko/PropertyDialog.h"
#include "Ko/PropertyGrid.h"
#include "Ko/PropertySet.h"
#include "graphics_window_classes.h"
#include "platform/ui/button.h"
#include "platform/ui/gdi_font.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/mouse_events.h"

namespace property_dialog_test {

// Opens the property dialog modeless, works its buttons, grid cells and split menu with synthetic
// clicks and key presses, and then collects the end code. Open passes the set and the commands in
// and stores the window and grid that the other helpers use; Finish comes last, after a press that
// ends the dialog. Two sets matter throughout: the caller's, which must stay as it was, and the
// dialog's own, read through Held. Message boxes and menus are answered by hooks that record their
// texts, so neither blocks a test.
Ko::Variant Int32(int32_t value)
{
    Ko::Variant v;
    Ko_InitVariantFromInt32(&v, value);
    return v;
}

Ko::Variant Bool(bool value)
{
    Ko::Variant v;
    Ko_InitVariantFromBool(&v, value ? TRUE : FALSE);
    return v;
}

// Takes over the string: the text is copied by its length and the original freed, so the caller
// must not use it again. Null gives an empty text.
std::string Take(KoString* string)
{
    std::string text = string && string->data ? std::string(string->data, string->length) : std::string();
    Ko_FreeString(string);
    return text;
}

class PropertyDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_EQ(Vu::RegisterWindowClasses(), S_OK);
        ASSERT_TRUE(owner.CreateEx(0, "", "Owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 640, 480), nullptr, 0));
        LOGFONT description{};
        description.lfHeight = -12;
        std::strcpy(description.lfFaceName, "DejaVu Sans");
        ASSERT_TRUE(font.CreateFontIndirect(&description));
        owner.SetFont(&font, FALSE);
        // The box returns at once with IDOK, and its text is kept for the checks. Both hooks
        // capture this, so TearDown clears them before the fixture goes.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.text);
            return IDOK;
        });
        qm::platform::ui::SetMenuChoiceHook([this](CMenu& menu) {
            for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
                CString text;
                // By position, since i counts items from 0, while command ids such as 77 and 78
                // are arbitrary.
                menu.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
                menuTexts.push_back(std::string(text));
            }
            return menuChoice;
        });
    }
    void TearDown() override
    {
        qm::platform::ui::SetMessageBoxHook(nullptr);
        qm::platform::ui::SetMenuChoiceHook(nullptr);
        if (dialog)
            dialog->Release();
    }

    // A dialog over the set, shown modeless so that the test can click it.
    HWND Open(Ko::PropertySet& set, std::vector<std::pair<UINT, const char*>> commands = {})
    {
        void* made = nullptr;
        EXPECT_EQ(Ko_CreateDialog(&Ko::Dialogs::IPropertyDialog::IID, &made), S_OK);
        dialog = static_cast<Ko::Dialogs::IPropertyDialog*>(made);
        Ko::String title("Settings");
        dialog->SetTitle(title.Get());
        for (const auto& command : commands) {
            Ko::String text(command.second);
            dialog->AddCommand(command.first, text.Get());
        }
        EXPECT_EQ(dialog->SetPropertySet(set.Get()), S_OK);
        window = dialog->CreateModeless(owner.GetSafeHwnd());
        EXPECT_NE(window, nullptr);
        // Qt reports a child as visible only when its parents are shown too, and the tests ask the
        // editor for isVisible.
        CWnd::FromHandle(window)->ShowWindow(SW_SHOW);
        grid = Item(1000)->GetSafeHwnd();
        return window;
    }
    CWnd* Item(int id) { return CWnd::FromHandle(window)->GetDlgItem(id); }
    // Without x the click lands a quarter of the way across, 20 for a width of 80, and so stays
    // clear of the arrow strip at the right edge of a split button. Width - 4 hits that strip.
    void Press(int id, int x = -1)
    {
        CWnd* button = Item(id);
        ASSERT_NE(button, nullptr);
        CRect r;
        button->GetClientRect(r);
        qm::test::Click(*button, CPoint(x < 0 ? r.Width() / 4 : x, r.Height() / 2));
    }
    // Ends the dialog's run: its end code (the window goes).
    int Finish()
    {
        // An earlier press has already decided the end code, and this call hands it back. Call it
        // only after such a press, because no test step would end the dialog while it runs.
        const int code = dialog->ShowModal(owner.GetSafeHwnd());
        // Item and Press go through window and cannot be used after this; Held goes through dialog
        // and still works.
        window = nullptr;
        return code;
    }
    // The band of the index-th top-level row, found through the grid's own
    // row records: a press there selects it.
    CPoint CellPoint(int index)
    {
        const LRESULT row = SendMessage(grid, Ko::PGM_GETCHILD, 0, index);
        CRect client;
        CWnd::FromHandle(grid)->GetClientRect(client);
        // Clicks down the left edge one pixel at a time until the grid names the wanted row as
        // selected. Rows above it get selected on the way, and a row with no band ends in the
        // failure below.
        for (int y = 1; y < client.Height(); ++y) {
            qm::test::Click(*CWnd::FromHandle(grid), CPoint(5, y));
            // The point returned is in the value column, 20 from the right edge, and 2 below the
            // first hit, so it lies inside the band and not on its top edge: a hit at y = 1 gives
            // y = 3.
            if (SendMessage(grid, Ko::PGM_GETSELECTION, 0, 0) == row)
                return CPoint(client.Width() - 20, y + 2);
        }
        ADD_FAILURE() << "no band for row " << index;
        return CPoint(0, 0);
    }
    QLineEdit* Edit() { return qobject_cast<QLineEdit*>(CWnd::FromHandle(grid)->GetDlgItem(102)->GetWidget()); }
    void Type(const QString& text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(Edit(), &press);
        }
    }
    void Key(int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(Edit(), &press);
    }
    std::string CellText(int index)
    {
        // The mask asks for the text alone, and column 1 is the one that shows values.
        Ko::PGCELL cell{};
        cell.version = 1;
        cell.mask = Ko::PGCF_TEXT;
        cell.column = 1;
        const LRESULT row = SendMessage(grid, Ko::PGM_GETCHILD, 0, index);
        if (SendMessage(grid, Ko::PGM_GETCELL, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell)) != 1)
            return "<none>";
        return Take(cell.text);
    }
    Ko::PropertySet Held()
    {
        Ko::PropertySet held(nullptr);
        dialog->GetPropertySet(held.ReleaseAndGetAddressOf());
        return held;
    }

    CWnd owner;
    CFont font;
    Ko::Dialogs::IPropertyDialog* dialog = nullptr;
    HWND window = nullptr;
    HWND grid = nullptr;
    std::vector<std::string> boxes;
    std::vector<std::string> menuTexts;
    UINT menuChoice = 0;
};

TEST_F(PropertyDialogTest, TemplateButtonsAndMenuFollowTheCommands)
{
    Ko::PropertySet set;
    set.AddProperty("Port", Ko::VariantTypeInt32).SetValue(Int32(104));
    Open(set);
    EXPECT_EQ(CWnd::FromHandle(window)->GetStyle() & 0x40840, 0x40840u);
    EXPECT_EQ(Item(1)->GetStyle() & 0xF, 1u);  // a plain default push button
    EXPECT_EQ(CWnd::FromHandle(grid)->GetStyle() & 0xFFFF, 0x0068u);
    CString text;
    Item(1001)->GetWindowText(text);
    EXPECT_EQ(std::string(text), "Reset");
    // The grid fills the width above the buttons; OK sits left of Cancel.
    CRect gridRect, ok, cancel, reset, client;
    // The client rectangle has its own origin, so just its width is compared; the other rectangles
    // are in screen coordinates and can be compared by position.
    CWnd::FromHandle(window)->GetClientRect(client);
    CWnd::FromHandle(grid)->GetWindowRect(gridRect);
    Item(1)->GetWindowRect(ok);
    Item(2)->GetWindowRect(cancel);
    Item(1001)->GetWindowRect(reset);
    EXPECT_EQ(gridRect.Width(), client.Width());
    EXPECT_LT(gridRect.bottom, ok.top);
    EXPECT_LT(ok.right, cancel.left);
    EXPECT_LT(reset.right, ok.left);
    EXPECT_EQ(CellText(0), "104");
    Press(2);
    EXPECT_EQ(Finish(), IDCANCEL);
    EXPECT_TRUE(menuTexts.empty());

    Open(set, {{77, "Apply to all"}, {78, "Save as default"}});
    // With commands the button's type changes from 1 to 0xD, the default split button.
    EXPECT_EQ(Item(1)->GetStyle() & 0xF, 0xDu);
    menuChoice = 78;
    CRect r;
    Item(1)->GetClientRect(r);
    Press(1, r.Width() - 4);  // the arrow strip
    EXPECT_EQ(menuTexts, (std::vector<std::string>{"Apply to all", "Save as default"}));
    EXPECT_EQ(Finish(), 78);
}

// OK checks each top-level row in order: the first failure shows its text,
// leaves that cell in edit and keeps the dialog open.
TEST_F(PropertyDialogTest, OkValidatesTopLevelValues)
{
    struct Case {
        const char* name;
        std::function<void(Ko::PropertySet&)> fill;
        const char* message;  // null: passes
    };
    const Case cases[] = {
        {"below Min",
         [](Ko::PropertySet& set) {
             Ko::Property p = set.AddProperty("Count", Ko::VariantTypeInt32);
             p.SetDisplayName("Count");
             p.SetMetadata(Ko::MetadataMin, Int32(1));
             p.SetValue(Int32(0));
         },
         "Count must have a value greater than 1"},
        {"at Min",
         [](Ko::PropertySet& set) {
             Ko::Property p = set.AddProperty("Count", Ko::VariantTypeInt32);
             p.SetMetadata(Ko::MetadataMin, Int32(1));
             // A value equal to Min passes, so 1 is the lowest accepted value here and the 0 of
             // the case before fails.
             p.SetValue(Int32(1));
         },
         nullptr},
        {"above Max, an option row",
         [](Ko::PropertySet& set) {
             Ko::Property p = set.AddProperty("Level", Ko::VariantTypeInt32);
             p.SetDisplayName("Level");
             p.SetOption(Ko::Variant{Ko::Variant("Low"), Ko::Variant("Mid"), Ko::Variant("High"), Ko::Variant("Top")});
             p.SetMetadata(Ko::MetadataMax, Int32(2));
             // An option row's value is an index from 0, so 3 is Top and Max 2 is High; the
             // message names the option instead of the number 2.
             p.SetValue(Int32(3));
         },
         "Level must have a value less than High"},
        {"no value, may not be null",
         [](Ko::PropertySet& set) {
             Ko::Property p = set.AddProperty("Name", Ko::VariantTypeString);
             p.SetDisplayName("Name");
             p.SetMayBeNull(false);
         },
         "Name must have a value"},
        {"no value, may be null",
         [](Ko::PropertySet& set) { set.AddProperty("Name", Ko::VariantTypeString); },
         nullptr},
        {"the second row fails",
         [](Ko::PropertySet& set) {
             set.AddProperty("First", Ko::VariantTypeInt32).SetValue(Int32(5));
             Ko::Property p = set.AddProperty("Second", Ko::VariantTypeInt32);
             p.SetDisplayName("Second");
             p.SetMetadata(Ko::MetadataMax, Int32(4));
             p.SetValue(Int32(5));
         },
         "Second must have a value less than 4"},
        {"invalid children of a Props row",
         [](Ko::PropertySet& set) {
             Ko::PropertySet inner;
             Ko::Property child = inner.AddProperty("Inner", Ko::VariantTypeInt32);
             child.SetMetadata(Ko::MetadataMin, Int32(10));
             // 0 is below the child's Min of 10, yet OK passes, because only top-level rows are
             // checked.
             child.SetValue(Int32(0));
             Ko::Variant nested;
             Ko_InitVariantFromProps(&nested, inner.Get());
             set.AddProperty("Group", Ko::VariantTypeProps).SetValue(nested);
         },
         nullptr},
    };
    // Fresh set and dialog for each case, and boxes emptied, because a failing case is recognised
    // by exactly one box.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        Ko::PropertySet set;
        c.fill(set);
        Open(set);
        Press(1);
        if (!c.message) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(Finish(), IDOK);
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], c.message);
        EXPECT_TRUE(CWnd::FromHandle(window)->IsWindowVisible());
        // The failing cell is in edit (the text editor, or the option list).
        const bool editing = Edit()->isVisible() || CWnd::FromHandle(grid)->GetDlgItem(104)->GetWidget()->isVisible();
        EXPECT_TRUE(editing);
        // The failed check left the dialog open, so Cancel has to end it before Finish is called.
        Press(2);
        EXPECT_EQ(Finish(), IDCANCEL);
    }
}

// A command whose values fail keeps the dialog open; typed values reach the
// held copy, never the caller's set; Reset shows what was committed.
TEST_F(PropertyDialogTest, CommandsEditsAndReset)
{
    Ko::PropertySet set;
    Ko::Property count = set.AddProperty("Count", Ko::VariantTypeInt32);
    count.SetDisplayName("Count");
    count.SetMetadata(Ko::MetadataMax, Int32(50));
    count.SetValue(Int32(7));
    Open(set, {{41, "Apply"}});
    ASSERT_EQ(CellText(0), "7");

    qm::test::Click(*CWnd::FromHandle(grid), CellPoint(0));
    ASSERT_TRUE(Edit()->isVisible());
    // Selected first, so that the typed digits replace the 7 instead of being added to it.
    Edit()->selectAll();
    Type("99");
    Key(Qt::Key_Return);
    // 99 is over the Max of 50 and is still committed: the limit is checked on OK or a command,
    // not when a cell is left with Return.
    EXPECT_EQ(Held().GetValue("Count").GetString(), "99");
    EXPECT_EQ(set.GetValue("Count").GetString(), "7");

    menuChoice = 41;
    CRect r;
    Item(1)->GetClientRect(r);
    Press(1, r.Width() - 4);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Count must have a value less than 50");
    // The failure reopened the editor on the cell, so the correction is typed without another
    // click.
    EXPECT_TRUE(Edit()->isVisible());
    Edit()->selectAll();
    Type("12");
    Key(Qt::Key_Return);

    Press(1001);  // Reset: fresh rows from the held copy
    // One row and two columns: Reset replaces what the grid showed and does not add to it.
    EXPECT_EQ(SendMessage(grid, Ko::PGM_GETCHILDCOUNT, 0, 0), 1);
    EXPECT_EQ(CellText(0), "12");
    EXPECT_EQ(SendMessage(grid, Ko::PGM_GETCOLUMNCOUNT, 0, 0), 2);

    Ko::PropertySet before = Held();
    EXPECT_EQ(dialog->SetPropertySet(nullptr), E_INVALIDARG);
    // Same pointer as before: the refused call neither replaced nor dropped the held set. Holding
    // before through the call keeps an old address from being reused.
    EXPECT_EQ(Held().Get(), before.Get());

    // menuChoice is still 41, and 12 is within the Max, so the command now ends the dialog.
    Press(1, r.Width() - 4);
    EXPECT_EQ(Finish(), 41);
    EXPECT_EQ(Held().GetValue("Count").GetString(), "12");
    EXPECT_EQ(set.GetValue("Count").GetString(), "7");
}

// Cancel keeps what was committed to the held copy, as specified.
TEST_F(PropertyDialogTest, CancelKeepsCommittedEditsAndShowsInTheDocs)
{
    Ko::PropertySet set;
    Ko::Property name = set.AddProperty("Name", Ko::VariantTypeString);
    name.SetDisplayName("Station name");
    name.SetValue(Ko::Variant("CT1"));
    Ko::Property port = set.AddProperty("Port", Ko::VariantTypeInt32);
    port.SetDisplayName("Port");
    port.SetValue(Int32(104));
    Ko::Property secure = set.AddProperty("Secure", Ko::VariantTypeBool);
    secure.SetDisplayName("Use TLS");
    secure.SetValue(Bool(true));
    Open(set, {{41, "Apply"}});
    qm::test::Click(*CWnd::FromHandle(grid), CellPoint(0));
    ASSERT_TRUE(Edit()->isVisible());
    Edit()->selectAll();
    Type("MR2");
    Key(Qt::Key_Return);

    qm::test::TempFolder temp;
    const char* docs = std::getenv("QM_UI_DOC_DIR");
    // The picture goes to the temporary folder when no documentation folder is set, so the drawing
    // is tested either way.
    const std::string path = (docs && *docs ? std::string(docs) : temp.path().string()) + "/kolib-property-dialog.png";
    ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(CWnd::FromHandle(window), path));

    Press(2);
    EXPECT_EQ(Finish(), IDCANCEL);
    EXPECT_EQ(Held().GetValue("Name").GetString(), "MR2");
    EXPECT_EQ(set.GetValue("Name").GetString(), "CT1");
}

}  // namespace property_dialog_test
