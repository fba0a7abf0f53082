// IsDialogMessageW: the dialog manager's keyboard handling of messages a
// loop of the caller's own offers, over a template dialog with buttons, an
// edit and a control that keeps its keys.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QVariant>
#include <QWidget>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/ui/async_key_state.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_manager.h"
#include "platform/ui/posted_messages.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/window_procedure.h"
#include "platform/window_resolver.h"
#include "testsupport/event_loop.h"

namespace dialog_keyboard_test {

// Template() hands out a pointer into this buffer, so a template stays usable only until the next
// call to Template() clears and refills it.
std::vector<uint8_t> g_bytes;

// Stores the low byte first: 0x1234 goes in as 0x34, 0x12.
void Word(uint16_t v)
{
    g_bytes.push_back(static_cast<uint8_t>(v));
    g_bytes.push_back(static_cast<uint8_t>(v >> 8));
}
// Low word first, so together with Word() all four bytes end up in little-endian order.
void Dword(uint32_t v)
{
    Word(static_cast<uint16_t>(v));
    Word(static_cast<uint16_t>(v >> 16));
}
// Writes the UTF-16 units followed by the zero word that ends a template string.
void Text(const std::u16string& t)
{
    for (char16_t c : t)
        Word(c);
    Word(0);
}

// One control of the template; the order of the items is also the order Tab follows.
struct Item {
    std::u16string className;
    DWORD style;
    uint16_t id;
};

// DLGTEMPLATEEX with the items in a row, each 40 x 14 dialog units.
const void* Template(const std::vector<Item>& items)
{
    g_bytes.clear();
    // The version 1 followed by the signature 0xFFFF marks the extended layout.
    Word(1);
    Word(0xFFFF);
    Dword(0);
    Dword(0);
    // DS_SETFONT is left out, so no font fields follow the caption and the items come next.
    Dword(WS_POPUP | WS_CAPTION);
    Word(static_cast<uint16_t>(items.size()));
    for (int v : {0, 0, 220, 40})
        Word(static_cast<uint16_t>(v));
    Word(0);
    Word(0);
    Text(u"Keys");
    short x = 5;
    for (const Item& item : items) {
        // Every item has to start on a four-byte boundary. The header with the caption "Keys"
        // takes 40 bytes and needs no padding; the edit item takes 38, so two zero bytes bring the
        // next item to offset 80.
        while (g_bytes.size() % 4)
            g_bytes.push_back(0);
        Dword(0);
        Dword(0);
        Dword(item.style | WS_CHILD | WS_VISIBLE);
        for (short v : {x, short(10), short(40), short(14)})
            Word(static_cast<uint16_t>(v));
        // The width of 40 plus a gap of 2: five items start at 5, 47, 89, 131 and 173, and the
        // last ends at 213, inside the dialog's 220 units.
        x = static_cast<short>(x + 42);
        Dword(item.id);
        Text(item.className);
        Text(u"");
        Word(0);
    }
    while (g_bytes.size() % 4)
        g_bytes.push_back(0);
    return g_bytes.data();
}

// Ids of the buttons pressed, in order. Global because the dialog procedure is a plain function
// with no link to the fixture.
std::vector<UINT> g_commands;
std::vector<UINT> g_keeperKeys;

// Claims every WM_COMMAND but does not call EndDialog, so Enter and Esc leave the dialog open and
// one dialog serves a whole table of cases.
INT_PTR RecordingProc(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)  // not the edit's focus notices
        g_commands.push_back(LOWORD(wParam));
    return message == WM_COMMAND;
}

// A control that keeps every key for itself.
LRESULT KeeperProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // This answer is what makes the dialog manager pass Tab and Enter on instead of acting on
    // them.
    if (message == WM_GETDLGCODE)
        return DLGC_WANTALLKEYS;
    if (message == WM_KEYDOWN || message == WM_CHAR)
        g_keeperKeys.push_back(static_cast<UINT>(wParam));
    return DefWindowProc(window, message, wParam, lParam);
}

// These ids stay clear of IDOK (1) and IDCANCEL (2), which the two enabled buttons use.
enum : uint16_t { kEdit = 100, kKeeper = 101, kDisabled = 102 };

class DialogKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        WNDCLASS wc{};
        wc.lpfnWndProc = KeeperProc;
        wc.lpszClassName = "KeyKeeper";
        // The class has to be known before the template that names it is turned into windows.
        ASSERT_NE(RegisterClass(&wc), 0);
        dialog = CreateDialogIndirectParamW(
            nullptr,
            Template({{u"Edit", WS_TABSTOP, kEdit},
                      {u"Button", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK},
                      {u"Button", WS_TABSTOP | WS_DISABLED, kDisabled},
                      {u"KeyKeeper", WS_TABSTOP, kKeeper},
                      {u"Button", WS_TABSTOP, IDCANCEL}}),
            nullptr, RecordingProc, 0);
        ASSERT_NE(dialog, nullptr);
        CWnd::FromHandle(dialog)->ShowWindow(SW_SHOW);
        CWnd::FromHandle(dialog)->GetWidget()->activateWindow();
        // Activation may arrive through the event loop, and the focus checks depend on it, so the
        // test waits for it before going on.
        ASSERT_TRUE(qm::test::RunUntil([&] { return CWnd::FromHandle(dialog)->GetWidget()->isActiveWindow(); }, 5000));
        // Drops whatever creation and activation recorded, so that each test starts with empty
        // lists.
        g_commands.clear();
        g_keeperKeys.clear();
    }
    void TearDown() override
    {
        // The window goes first, because a class cannot be unregistered while a window of it still
        // exists.
        DestroyWindow(dialog);
        UnregisterClass("KeyKeeper", nullptr);
        qm::platform::ui::NoteKeyTransition(VK_SHIFT, false);
    }
    HWND Item(int id) const { return CWnd::FromHandle(dialog)->GetDlgItem(id)->GetSafeHwnd(); }
    // Climbs from the focused window to the direct child of the dialog that contains it, so focus
    // on an inner part of a control counts as focus on the control. Focus outside the dialog is
    // returned as it is, and no focus gives null.
    HWND Focus() const
    {
        CWnd* focus = CWnd::GetFocus();
        for (CWnd* w = focus; w; w = w->GetParent())
            if (w->GetParent() && w->GetParent()->GetSafeHwnd() == dialog)
                return w->GetSafeHwnd();
        return focus ? focus->GetSafeHwnd() : nullptr;
    }
    HWND dialog = nullptr;
};

TEST_F(DialogKeyboardTest, TabMovesTheFocusThroughTheTabStopsAndEnterAndEscPressTheirButtons)
{
    struct Case {
        const char* what;
        int from;  // the control the key is for
        UINT message;
        WPARAM key;
        bool shift;
        int focusAfter;  // 0: unchanged
        std::vector<UINT> commands;
        std::vector<UINT> keeperKeys;
    };
    // The tab stops are the edit, OK, the keeper and Cancel. Shift+Tab from the edit, the first of
    // them, therefore lands on Cancel, the last, while Tab from OK passes over the disabled button
    // to the keeper.
    const Case cases[] = {
        {"Tab from the edit", kEdit, WM_KEYDOWN, VK_TAB, false, IDOK, {}, {}},
        {"Tab skips the disabled button", IDOK, WM_KEYDOWN, VK_TAB, false, kKeeper, {}, {}},
        {"Tab wraps to the first", IDCANCEL, WM_KEYDOWN, VK_TAB, false, kEdit, {}, {}},
        {"Shift+Tab goes back and wraps", kEdit, WM_KEYDOWN, VK_TAB, true, IDCANCEL, {}, {}},
        {"Enter presses the default button", kEdit, WM_KEYDOWN, VK_RETURN, false, 0, {IDOK}, {}},
        {"Esc presses Cancel", kEdit, WM_KEYDOWN, VK_ESCAPE, false, 0, {IDCANCEL}, {}},
        {"their characters are swallowed", kEdit, WM_CHAR, '\r', false, 0, {}, {}},
        {"a control that wants all keys keeps Enter", kKeeper, WM_KEYDOWN, VK_RETURN, false, 0, {}, {VK_RETURN}},
        {"and Tab", kKeeper, WM_KEYDOWN, VK_TAB, false, 0, {}, {VK_TAB}},
        {"other keys reach their window", kKeeper, WM_KEYDOWN, 'A', false, 0, {}, {'A'}},
    };
    for (const Case& c : cases) {
        g_commands.clear();
        g_keeperKeys.clear();
        // Each case sets its own starting focus, so it does not depend on where the previous one
        // left it.
        CWnd::FromHandle(Item(c.from))->SetFocus();
        // The message carries no Shift state; the dialog manager learns of it from the recorded
        // key state, which is set just before the call and released right after it.
        qm::platform::ui::NoteKeyTransition(VK_SHIFT, c.shift);
        MSG msg{Item(c.from), c.message, c.key, 0, 0, {0, 0}};
        // TRUE means the message has been dealt with, also where it was merely delivered to its
        // control, as with 'A'.
        EXPECT_TRUE(IsDialogMessageW(dialog, &msg)) << c.what;
        qm::platform::ui::NoteKeyTransition(VK_SHIFT, false);
        EXPECT_EQ(Focus(), Item(c.focusAfter ? c.focusAfter : c.from)) << c.what;
        EXPECT_EQ(g_commands, c.commands) << c.what;
        EXPECT_EQ(g_keeperKeys, c.keeperKeys) << c.what;
    }
}

TEST_F(DialogKeyboardTest, LeavesOtherWindowsMessagesToTheCaller)
{
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 20, 20), nullptr, 0));
    // Addressed to a window outside the dialog: FALSE leaves it to the caller's loop to dispatch.
    MSG foreign{other.GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    EXPECT_FALSE(IsDialogMessageW(dialog, &foreign));
    MSG mine{Item(kEdit), WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    EXPECT_FALSE(IsDialogMessageW(other.GetSafeHwnd(), &mine));  // no dialog
    EXPECT_FALSE(IsDialogMessageW(dialog, nullptr));
    EXPECT_TRUE(g_commands.empty());

    // A disabled default button is not pressed by Enter; the message is
    // still the dialog's.
    CWnd::FromHandle(Item(IDOK))->EnableWindow(FALSE);
    // The same Enter message as above, now offered to the real dialog.
    EXPECT_TRUE(IsDialogMessageW(dialog, &mine));
    EXPECT_TRUE(g_commands.empty());
    other.DestroyWindow();
}

TEST_F(DialogKeyboardTest, OtherBinariesReachItThroughTheWindowSystemRecord)
{
    qm::platform::ui::EnsureApplication();
    const QVariant held = QCoreApplication::instance()->property(qm::platform::kWindowResolverProperty);
    ASSERT_TRUE(held.isValid());
    // The application property holds the record's address as an integer, so code that does not
    // link to this function can still find it.
    const auto* record = reinterpret_cast<const qm::platform::WindowResolver*>(held.value<quintptr>());
    // The record states its own size; the check proves that it reaches past the isDialogMessage
    // pointer before that pointer is read.
    ASSERT_GE(record->size, offsetof(qm::platform::WindowResolver, isDialogMessage) + sizeof(void*));
    MSG msg{Item(kEdit), WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
    EXPECT_NE(record->isDialogMessage(dialog, &msg), 0);
    EXPECT_EQ(g_commands, std::vector<UINT>{IDCANCEL});
}

}  // namespace dialog_keyboard_test
