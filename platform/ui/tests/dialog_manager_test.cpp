// Procedure windows, window procedures replaced through GWLP_WNDPROC, and
// the dialog manager over extended templates, driven by messages and by
// real mouse and key events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "platform/mul_div.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_manager.h"
#include "platform/ui/gdi_font.h"
#include "platform/ui/posted_messages.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/window_procedure.h"
#include "platform/win_error.h"
#include "testsupport/event_loop.h"
#include "testsupport/mouse_events.h"

namespace dialog_manager_test {

// --- a small writer of extended templates (the layout of DLGTEMPLATEEX)

class TemplateWriter {
public:
    // Writes the header up to the place where the first control goes. The DS_SETFONT bit and the
    // font block are both governed by the font argument, since a reader uses the bit to decide
    // whether the block is there.
    TemplateWriter(DWORD style, const std::u16string& title, short cx, short cy, bool font = true)
    {
        Word(1);
        Word(0xFFFF);
        Dword(0);
        Dword(0);
        Dword(style | (font ? DS_SETFONT : 0));
        // The control count starts at zero and Control() raises it in place.
        Word(0);
        Word(5);
        Word(6);
        Word(static_cast<uint16_t>(cx));
        Word(static_cast<uint16_t>(cy));
        Word(0);
        Word(0);
        Text(title);
        if (font) {
            Word(10);
            Word(400);
            // Italic and character set are single bytes, unlike the point size and weight before
            // them.
            m_bytes.push_back(0);
            m_bytes.push_back(1);
            Text(u"DejaVu Sans");
        }
    }
    // A control whose class is a name, or an ordinal when the name is empty.
    TemplateWriter& Control(const std::u16string& className, uint16_t ordinal, const std::u16string& title,
                            DWORD style, short x, short y, short cx, short cy, uint16_t id)
    {
        // The header's length varies with title and font, so alignment is restored before each
        // control. For OkCancelTemplate the header takes 78 bytes and the first control starts at
        // offset 80.
        Pad();
        Dword(0);
        Dword(0);
        Dword(style | WS_CHILD | WS_VISIBLE);
        for (short v : {x, y, cx, cy})
            Word(static_cast<uint16_t>(v));
        Dword(id);
        // 0xFFFF in place of a name announces that an ordinal follows, for example 0x80 for a
        // button.
        if (className.empty()) {
            Word(0xFFFF);
            Word(ordinal);
        } else {
            Text(className);
        }
        Text(title);
        // A zero length: the control has no creation data.
        Word(0);
        // The count lies at offset 16, after two words and three double words. Only its low byte
        // is raised, which serves up to 255 controls.
        ++m_bytes[16];
        return *this;
    }
    // The pointer leads into this writer's own buffer, so the writer must outlive its use, and
    // adding another control may invalidate it.
    const void* Bytes()
    {
        Pad();
        return m_bytes.data();
    }

private:
    void Word(uint16_t v)
    {
        m_bytes.push_back(static_cast<uint8_t>(v));
        m_bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    void Dword(uint32_t v)
    {
        Word(static_cast<uint16_t>(v));
        Word(static_cast<uint16_t>(v >> 16));
    }
    void Text(const std::u16string& t)
    {
        for (char16_t c : t)
            Word(c);
        Word(0);
    }
    void Pad()
    {
        while (m_bytes.size() % 4)
            m_bytes.push_back(0);
    }
    // The template so far; offsets in it match offsets in the finished template, which both Pad()
    // and the count in Control() rely on.
    std::vector<uint8_t> m_bytes;
};

// OK comes first, so it is the first tab stop as well as the default button. It is named by
// ordinal and the others by class name, one in lower case, which covers both forms of class
// reference. The edit, id 1000, gives the key tests a target that is not a button.
TemplateWriter OkCancelTemplate(DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU)
{
    TemplateWriter t(style, u"Dialog \u00e4", 160, 80);
    t.Control(u"", 0x80, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 40, 60, 50, 14, IDOK)
        .Control(u"Button", 0, u"Cancel", WS_TABSTOP, 100, 60, 50, 14, IDCANCEL)
        .Control(u"edit", 0, u"", WS_TABSTOP, 7, 7, 100, 14, 1000);
    return t;
}

// --- the dialog procedure of the tests: what happened, and a handler per case

struct DialogRun {
    std::vector<UINT> messages;
    LPARAM initParameter = 0;
    // Set when WM_SETFONT arrives while WM_INITDIALOG has not yet been seen.
    bool fontBeforeInit = false;
    // May be left unset; each message is then reported as not handled.
    std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> handler;
};
// The dialog procedure has no context argument of its own, so it reaches the running test's record
// through this pointer. It must be set before a dialog is created and stay set until that dialog
// is gone.
DialogRun* g_run = nullptr;

INT_PTR TestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    DialogRun& run = *g_run;
    // Recorded before the handler runs, so the list also contains messages whose handling ends or
    // destroys the dialog.
    run.messages.push_back(message);
    if (message == WM_SETFONT && std::count(run.messages.begin(), run.messages.end(), WM_INITDIALOG) == 0)
        run.fontBeforeInit = true;
    if (message == WM_INITDIALOG)
        run.initParameter = lParam;
    return run.handler ? run.handler(dialog, message, wParam, lParam) : FALSE;
}

class DialogManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        g_run = &run;
    }
    void TearDown() override { g_run = nullptr; }
    DialogRun run;
};

// In client coordinates, as the simulated click expects them.
CPoint CenterOf(HWND window)
{
    CWnd* w = CWnd::FromHandle(window);
    CRect r;
    w->GetClientRect(r);
    return r.CenterPoint();
}

// DialogBoxIndirectParamW blocks until the dialog ends, so each case has to be driven from inside
// the dialog procedure. WM_INITDIALOG posts WM_APP, and its handler performs the click, key or
// close under test once messages are being processed.
TEST_F(DialogManagerTest, EndsModalRunsAsTheProcedureDecides)
{
    enum class Act { ClickOk, ClickCancelRefusedThenOk, EscKey, EnterKey, EndAtInit, CloseBox };
    struct Case {
        Act act;
        INT_PTR expected;
    };
    const Case cases[] = {{Act::ClickOk, IDOK},   {Act::ClickCancelRefusedThenOk, IDOK},
                          {Act::EscKey, IDCANCEL}, {Act::EnterKey, IDOK},
                          {Act::EndAtInit, 7},     {Act::CloseBox, IDCANCEL}};
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, "", "Owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.act));
        // Clears the messages and flags of the previous case, so the checks after the run see this
        // case alone.
        run = {};
        bool ownerDisabledMeanwhile = false;
        run.handler = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
            if (message == WM_INITDIALOG) {
                if (c.act == Act::EndAtInit) {
                    // Ending the dialog during initialisation still has to deliver the result: the
                    // call returns 7 and WM_APP is not posted.
                    EndDialog(dialog, 7);
                    return TRUE;
                }
                PostMessage(dialog, WM_APP, 0, 0);
                return TRUE;
            }
            if (message == WM_APP) {
                // Sampled while the dialog is up; after the call the owner must be enabled again.
                ownerDisabledMeanwhile = !owner.IsWindowEnabled();
                CWnd* ok = CWnd::FromHandle(dialog)->GetDlgItem(IDOK);
                CWnd* cancel = CWnd::FromHandle(dialog)->GetDlgItem(IDCANCEL);
                CWnd* edit = CWnd::FromHandle(dialog)->GetDlgItem(1000);
                switch (c.act) {
                case Act::ClickOk: qm::test::Click(*ok, CenterOf(*ok)); break;
                case Act::ClickCancelRefusedThenOk:
                    qm::test::Click(*cancel, CenterOf(*cancel));
                    // The refused Cancel has been fully handled by now, and the dialog must have
                    // survived it for the click on OK to work.
                    EXPECT_TRUE(IsWindow(dialog));
                    qm::test::Click(*ok, CenterOf(*ok));
                    break;
                case Act::EscKey:
                case Act::EnterKey: {
                    // The key goes to the edit rather than to a button, so the result shows that
                    // the dialog turns Esc into Cancel and Enter into the default button.
                    QKeyEvent key(QEvent::KeyPress, c.act == Act::EscKey ? Qt::Key_Escape : Qt::Key_Return,
                                  Qt::NoModifier);
                    QCoreApplication::sendEvent(edit->GetWidget(), &key);
                    break;
                }
                // The handler has no branch for closing; the expected IDCANCEL can come about only
                // if the close box arrives as a Cancel command.
                case Act::CloseBox: CWnd::FromHandle(dialog)->GetWidget()->close(); break;
                case Act::EndAtInit: break;
                }
                return TRUE;
            }
            // The edit also sends WM_COMMAND, for instance on focus changes, so only button clicks
            // are considered.
            if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
                const UINT id = LOWORD(wParam);
                if (id == IDCANCEL && c.act == Act::ClickCancelRefusedThenOk)
                    return TRUE;  // refused: the dialog stays
                if (id == IDOK || id == IDCANCEL)
                    EndDialog(dialog, id);
                return TRUE;
            }
            return FALSE;
        };
        TemplateWriter t = OkCancelTemplate();
        EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.Bytes(), owner.GetSafeHwnd(), TestDialogProc, 1234),
                  c.expected);
        EXPECT_EQ(run.initParameter, 1234);
        EXPECT_TRUE(run.fontBeforeInit);
        EXPECT_TRUE(owner.IsWindowEnabled());
        // With EndAtInit the WM_APP step does not run, so the flag was not sampled.
        if (c.act != Act::EndAtInit) {
            EXPECT_TRUE(ownerDisabledMeanwhile);
        }
        // WM_NCDESTROY as the last message shows that the window was completely torn down before
        // the modal call returned.
        EXPECT_EQ(run.messages.back(), WM_NCDESTROY);
    }
}

TEST_F(DialogManagerTest, BuildsTheControlsInDialogUnitsOfTheTemplateFont)
{
    // Kept outside the handler so that the handle can be tested after the dialog has ended.
    HWND made = nullptr;
    run.handler = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        if (message != WM_INITDIALOG)
            return FALSE;
        made = dialog;
        CDialog* d = dynamic_cast<CDialog*>(CWnd::FromHandle(dialog));
        EXPECT_NE(d, nullptr);
        // The first tab stop is the focus candidate WM_INITDIALOG names.
        EXPECT_EQ(reinterpret_cast<HWND>(wParam), d->GetDlgItem(IDOK)->GetSafeHwnd());
        // The OK button's template place as edges: 40 + 50 = 90 and 60 + 14 = 74. MapDialogRect
        // then turns these dialog units into pixels.
        CRect expected(40, 60, 90, 74);
        d->MapDialogRect(expected);
        CRect actual;
        d->GetDlgItem(IDOK)->GetWindowRect(actual);
        // GetWindowRect answers in screen coordinates, while the mapped rectangle is relative to
        // the dialog's client area.
        d->ScreenToClient(actual);
        EXPECT_EQ(actual, expected);
        // The 160 x 80 units of the template describe the client area; the caption and frame come
        // on top.
        CRect client, size(0, 0, 160, 80);
        d->GetClientRect(client);
        d->MapDialogRect(size);
        EXPECT_EQ(client.Size(), size.Size());
        LOGFONT font{};
        CFont* controlFont = d->GetDlgItem(1000)->GetFont();
        EXPECT_NE(controlFont, nullptr);
        if (controlFont)
            controlFont->GetLogFont(&font);
        // Ten points at 96 dots per inch are 10 * 96 / 72 = 13.3, rounded to 13. The minus sign
        // marks a character height rather than a cell height.
        EXPECT_EQ(font.lfHeight, -MulDiv(10, 96, 72));
        EXPECT_STREQ(font.lfFaceName, "DejaVu Sans");
        CString title;
        d->GetWindowText(title);
        // The title was written as UTF-16 and comes back as UTF-8, where U+00E4 takes the two
        // bytes C3 A4.
        EXPECT_EQ(std::string(title), "Dialog \xC3\xA4");
        // This control was given by the ordinal 0x80, yet it reports the class by name.
        EXPECT_EQ(d->GetDlgItem(IDOK)->GetClassName(), CString("Button"));
        EXPECT_EQ(d->GetDefID(), static_cast<DWORD>(IDOK));
        EndDialog(dialog, 3);
        return TRUE;
    };
    TemplateWriter t = OkCancelTemplate();
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, t.Bytes(), nullptr, TestDialogProc, 0), 3);
    EXPECT_NE(made, nullptr);
    EXPECT_FALSE(IsWindow(made));
}

TEST_F(DialogManagerTest, AnswersTheResultSlotForHandledMessagesAndRefusesBadTemplates)
{
    run.handler = [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
        if (message == WM_APP + 5) {
            // For a handled message the sender gets the value in this slot; the procedure's own
            // return value says only whether the message was handled.
            SetWindowLongPtr(dialog, DWLP_MSGRESULT, 42);
            return TRUE;
        }
        if (message == WM_APP + 6)
            return 99;  // handled, but the slot says 0
        return FALSE;
    };
    TemplateWriter t = OkCancelTemplate();
    const HWND dialog = CreateDialogIndirectParamW(nullptr, t.Bytes(), nullptr, TestDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(SendMessage(dialog, WM_APP + 5, 0, 0), 42);
    // Sent after the message that stored 42, so 0 also proves that one message's result does not
    // carry over to the next.
    EXPECT_EQ(SendMessage(dialog, WM_APP + 6, 0, 0), 0);
    EXPECT_EQ(GetWindowLongPtr(dialog, DWLP_DLGPROC), reinterpret_cast<LONG_PTR>(TestDialogProc));
    // SetWindowLongPtr returns the previous value, which is 0 for a slot not written before.
    EXPECT_EQ(SetWindowLongPtr(dialog, DWLP_USER, 77), 0);
    EXPECT_EQ(GetWindowLongPtr(dialog, DWLP_USER), 77);
    EXPECT_FALSE(CWnd::FromHandle(dialog)->IsWindowVisible());  // no WS_VISIBLE
    EXPECT_TRUE(DestroyWindow(dialog));
    EXPECT_FALSE(IsWindow(dialog));

    // A template that does not begin with the version and signature words of the extended layout.
    const uint8_t classic[] = {0xC0, 0x00, 0xC8, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Cleared first, so that the code read below can only come from the refused call.
    SetLastError(0);
    // The modal call reports failure as -1, because 0 could be a dialog's own result; the modeless
    // one reports it as null.
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, classic, nullptr, TestDialogProc, 0), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(CreateDialogIndirectParamW(nullptr, classic, nullptr, TestDialogProc, 0), nullptr);
}

TEST_F(DialogManagerTest, CentresOnTheOwnerAndPlacesChildDialogsInTheirParent)
{
    CWnd owner;
    // A window of 600 x 400 at (100, 100), so its centre is at (400, 300).
    ASSERT_TRUE(owner.CreateEx(0, "", "Owner", WS_POPUP | WS_VISIBLE, CRect(100, 100, 700, 500), nullptr, 0));
    TemplateWriter centred = OkCancelTemplate(WS_POPUP | WS_CAPTION | DS_CENTER | WS_VISIBLE);
    const HWND dialog = CreateDialogIndirectParamW(nullptr, centred.Bytes(), owner.GetSafeHwnd(), TestDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    CRect ownerRect, dialogRect;
    owner.GetWindowRect(ownerRect);
    CWnd::FromHandle(dialog)->GetWindowRect(dialogRect);
    // One pixel of tolerance, since halving an odd width or height rounds.
    EXPECT_NEAR(dialogRect.CenterPoint().x, ownerRect.CenterPoint().x, 1);
    EXPECT_NEAR(dialogRect.CenterPoint().y, ownerRect.CenterPoint().y, 1);
    EXPECT_TRUE(CWnd::FromHandle(dialog)->IsWindowVisible());
    DestroyWindow(dialog);

    // With WS_CHILD the owner argument becomes the parent window, and the template position counts
    // from the parent's client area.
    TemplateWriter child = OkCancelTemplate(WS_CHILD | WS_VISIBLE);
    const HWND inner = CreateDialogIndirectParamW(nullptr, child.Bytes(), owner.GetSafeHwnd(), TestDialogProc, 0);
    ASSERT_NE(inner, nullptr);
    CWnd* page = CWnd::FromHandle(inner);
    EXPECT_EQ(page->GetParent(), &owner);
    // An empty rectangle at the template's position (5, 6), since only the corner has to be mapped
    // and compared.
    CRect place(5, 6, 5, 6);
    dynamic_cast<CDialog*>(page)->MapDialogRect(place);
    CRect at;
    page->GetWindowRect(at);
    owner.ScreenToClient(at);
    EXPECT_EQ(at.TopLeft(), place.TopLeft());
    // Enter in a child dialog presses nothing.
    run.messages.clear();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(page->GetDlgItem(1000)->GetWidget(), &enter);
    EXPECT_EQ(std::count(run.messages.begin(), run.messages.end(), WM_COMMAND), 0);
    owner.DestroyWindow();
    // Destroying the parent has to take the child dialog with it.
    EXPECT_FALSE(IsWindow(inner));
}

// The first block ends the loop through EndDialog, the second through a quit message. The loop
// only runs the dialog: in both blocks the window remains and the test destroys it.
TEST_F(DialogManagerTest, ModalLoopOverAModelessDialogEndsByQueuedMessagesOrQuit)
{
    run.handler = [](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        return FALSE;
    };
    TemplateWriter t = OkCancelTemplate();
    {
        const HWND dialog = CreateDialogIndirectParamW(nullptr, t.Bytes(), nullptr, TestDialogProc, 0);
        ASSERT_NE(dialog, nullptr);
        bool shown = false;
        // Remembers whether the window was shown at any time, which visibility after the loop
        // could not tell.
        CWnd::FromHandle(dialog)->MapMessage(WM_SHOWWINDOW, [&](WPARAM show, LPARAM) {
            shown = shown || show;
            return LRESULT(0);
        });
        // Queued before the loop starts, so the loop has to find it and finish without first
        // showing the dialog.
        PostMessage(dialog, WM_COMMAND, MAKELONG(IDOK, BN_CLICKED), 0);
        EXPECT_EQ(qm::platform::ui::RunDialogModalLoop(dialog), 1);
        EXPECT_FALSE(shown);
        DestroyWindow(dialog);
    }
    {
        const HWND dialog = CreateDialogIndirectParamW(nullptr, t.Bytes(), nullptr, TestDialogProc, 0);
        // Replaced only after creation, so the new handler sees just the messages of the modal
        // loop. Being shown makes it post a message, and that message asks to quit, so the quit
        // comes after the dialog has appeared.
        run.handler = [](HWND d, UINT message, WPARAM, LPARAM) -> INT_PTR {
            if (message == WM_SHOWWINDOW)
                PostMessage(d, WM_APP + 1, 0, 0);
            if (message == WM_APP + 1)
                PostQuitMessage(5);
            return FALSE;
        };
        // 0 tells a quit from a run ended by EndDialog, which gives 1.
        EXPECT_EQ(qm::platform::ui::RunDialogModalLoop(dialog), 0);
        EXPECT_TRUE(CWnd::FromHandle(dialog)->IsWindowVisible());
        DestroyWindow(dialog);
        // The quit was taken by the loop: later loops still run.
        bool later = false;
        QTimer::singleShot(0, [&] { later = true; });
        EXPECT_TRUE(qm::test::RunUntil([&] { return later; }, 5000));
    }
}

TEST_F(DialogManagerTest, ModalLoopEndedWhileTheDialogShowsReturnsAtOnce)
{
    run.handler = [](HWND dialog, UINT message, WPARAM show, LPARAM) -> INT_PTR {
        // EndDialog is called from within the act of showing, so the loop has to notice the end
        // before it waits for a further message; otherwise it would have nothing left to wake it.
        if (message == WM_SHOWWINDOW && show)
            EndDialog(dialog, 4);
        return FALSE;
    };
    TemplateWriter t = OkCancelTemplate();
    const HWND dialog = CreateDialogIndirectParamW(nullptr, t.Bytes(), nullptr, TestDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    // The loop answers 1 although EndDialog was given 4: the return value says how the run ended,
    // not with what result.
    EXPECT_EQ(qm::platform::ui::RunDialogModalLoop(dialog), 1);
    DestroyWindow(dialog);
}

// --- procedure windows

struct Procedure {
    std::vector<UINT> messages;
};
// Links the plain window procedure to the record of the running test. It has to be set before a
// window of the class is created, since messages arrive during creation.
Procedure* g_procedure = nullptr;

LRESULT CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_procedure->messages.push_back(message);
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
        // The value 1 is a marker compared as a pointer and not followed; a window created with it
        // is refused at WM_NCCREATE.
        if (create->lpCreateParams == reinterpret_cast<void*>(1))
            return FALSE;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(DialogManagerTest, ProcedureWindowsRunFromNcCreateToNcDestroyWithTheirExtraBytes)
{
    Procedure procedure;
    g_procedure = &procedure;
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = CountingProc;
    // Room for exactly one pointer-sized value, at index 0.
    wc.cbWndExtra = 8;
    wc.lpszClassName = "TestProcedureWindow";
    ASSERT_NE(RegisterClass(&wc), 0);
    // Written in lower case although registered in mixed case: class names are matched without
    // regard to case.
    const HWND window = CreateWindowEx(0, "testprocedurewindow", "Text", WS_POPUP, 0, 0, 50, 40, nullptr, nullptr,
                                       nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_GE(procedure.messages.size(), 2u);
    EXPECT_EQ(procedure.messages[0], WM_NCCREATE);
    EXPECT_EQ(procedure.messages[1], WM_CREATE);
    EXPECT_EQ(GetWindowLongPtr(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(CountingProc));
    EXPECT_EQ(GetWindowLongPtr(window, 0), 0);
    EXPECT_EQ(SetWindowLongPtr(window, 0, 0x1234), 0);
    EXPECT_EQ(GetWindowLongPtr(window, 0), 0x1234);
    SetLastError(0);
    // Eight bytes read from index 1 would cover bytes 1 to 8, while the window has only bytes 0 to
    // 7. The call answers 0, which is also a valid value, so the error code decides.
    EXPECT_EQ(GetWindowLongPtr(window, 1), 0);  // the slot would pass the end
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    // Default processing answers for the procedure.
    char text[16] = {};
    // The length returned leaves out the terminating zero.
    EXPECT_EQ(SendMessage(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)), 4);
    EXPECT_STREQ(text, "Text");
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_EQ(procedure.messages.back(), WM_NCDESTROY);
    EXPECT_FALSE(IsWindow(window));

    // Emptied so that the count below covers only the refused window, which must not get as far as
    // WM_CREATE.
    procedure.messages.clear();
    EXPECT_EQ(CreateWindowEx(0, "TestProcedureWindow", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr,
                             reinterpret_cast<void*>(1)),
              nullptr);
    EXPECT_EQ(std::count(procedure.messages.begin(), procedure.messages.end(), WM_CREATE), 0);
    SetLastError(0);
    EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), 1407u);
    UnregisterClass("TestProcedureWindow", nullptr);
    // The record is a local variable, so the pointer must not outlast this test.
    g_procedure = nullptr;
}

// The procedure that was in place before the filter; the filter hands every message on to it.
WNDPROC g_previous = nullptr;
std::vector<std::string> g_seen;

// Replaces the text of WM_SETTEXT with an upper-case copy and passes everything else through
// unchanged. A null text is passed on as well, since there is nothing to convert.
LRESULT UpperCaseFilter(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETTEXT && lParam) {
        std::string upper = reinterpret_cast<const char*>(lParam);
        // The cast to unsigned char matters because toupper is undefined for negative values other
        // than EOF.
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        g_seen.push_back(upper);
        // The copy lives until this call returns, so its pointer is valid for the duration of the
        // message.
        return CallWindowProc(g_previous, window, message, wParam, reinterpret_cast<LPARAM>(upper.c_str()));
    }
    return CallWindowProc(g_previous, window, message, wParam, lParam);
}

TEST_F(DialogManagerTest, ReplacesTheProcedureOfAStandardControl)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, "", "Parent", WS_POPUP, CRect(0, 0, 200, 100), nullptr, 0));
    struct Made {
        const char* className;
        const char* expected;
    };
    for (const Made& m : {Made{"EDIT", "Edit"}, Made{"Button", "Button"}, Made{"static", "Static"},
                          Made{"ComboBox", "ComboBox"}, Made{"ListBox", "ListBox"},
                          Made{"msctls_progress32", "msctls_progress32"},
                          Made{"msctls_trackbar32", "msctls_trackbar32"},
                          Made{"SysDateTimePick32", "SysDateTimePick32"}}) {
        // For a child window the menu argument carries the control id, here 33, which GetDlgCtrlID
        // must give back.
        const HWND control = CreateWindowEx(0, m.className, "", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20,
                                            parent.GetSafeHwnd(), reinterpret_cast<HMENU>(UINT_PTR{33}), nullptr,
                                            nullptr);
        ASSERT_NE(control, nullptr) << m.className;
        EXPECT_EQ(CWnd::FromHandle(control)->GetDlgCtrlID(), 33);
        // Every standard control reports the same shared procedure, so a replacement has a real
        // address to chain to.
        EXPECT_EQ(GetWindowLongPtr(control, GWLP_WNDPROC),
                  reinterpret_cast<LONG_PTR>(qm::platform::ui::LayerWindowProc));
        EXPECT_TRUE(DestroyWindow(control));
    }
    const HWND edit = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, parent.GetSafeHwnd(),
                                     reinterpret_cast<HMENU>(UINT_PTR{7}), nullptr, nullptr);
    g_previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(UpperCaseFilter)));
    EXPECT_EQ(g_previous, qm::platform::ui::LayerWindowProc);
    // Sent through the filter: "study" must reach the edit as "STUDY".
    SendMessage(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("study"));
    CString text;
    CWnd::FromHandle(edit)->GetWindowText(text);
    EXPECT_EQ(std::string(text), "STUDY");
    EXPECT_EQ(g_seen, std::vector<std::string>{"STUDY"});
    // Puts the former procedure back; the text sent next keeps its lower case, which shows that
    // the filter is out of the path.
    SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_previous));
    SendMessage(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("plain"));
    CWnd::FromHandle(edit)->GetWindowText(text);
    EXPECT_EQ(std::string(text), "plain");
}

}  // namespace dialog_manager_test
