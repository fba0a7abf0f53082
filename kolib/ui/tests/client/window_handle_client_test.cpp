// Ko::WindowHandle compiled by the main program's side: a window class of
// the program whose procedure is WindowHandle::ClassProc binds an object to
// each window from WM_NCCREATE to WM_NCDESTROY and dispatches its messages;
// the default painting fills the window in COLOR_WINDOW.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <string>
#include <vector>

#include "Ko/Ko.h"
#include "Ko/Window.h"
#include "platform/ui/gdi_font.h"
#include "platform/ui/gdi_sys_colors.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/window_procedure.h"
#include "platform/ui/wnd.h"
#include "platform/ui/wnd_class.h"
#include "testsupport/isolated_folders.h"

namespace window_handle_client_test {

// Shared log of the handlers below. The test clears it before a step, so a comparison covers just
// the messages that step caused.
std::vector<std::string> events;

class Panel : public Ko::WindowHandle {
public:
    using WindowHandle::WindowHandle;
    // Nothing in the test deletes a Panel by hand, so "deleted" in the log shows that the object
    // went away together with its window.
    ~Panel() override { events.push_back("deleted"); }
    void OnCreate(const CREATESTRUCT* create) override
    {
        // A null create pointer or a null window name still logs "create " with nothing after it.
        events.push_back(std::string("create ") + (create && create->lpszName ? create->lpszName : ""));
    }
    void OnDestroy() override { events.push_back("destroy"); }
    // Compares the argument with the inherited font field, so "font" also proves that the field
    // already holds the new handle when this handler runs; "font?" would mean it was still the old
    // one.
    void OnSetFont(HFONT given) override { events.push_back(given == font ? "font" : "font?"); }
    void OnSize() override { events.push_back("size"); }
    void OnCommand(UINT id, UINT code, HWND) override
    {
        events.push_back("command " + std::to_string(id) + " " + std::to_string(code));
    }
    Ko::MessageResult OnNotify(NMHDR* header) override
    {
        // The 77 has to come back as the result of SendMessage. Other codes return a
        // default-constructed result.
        if (header->code == 0xA000u)
            return {true, 77};
        return {};
    }
};

TEST(WindowHandleClient, BindsAnObjectToEachWindowOfTheClass)
{
    qm::platform::ui::EnsureApplication();
    WNDCLASS description{};
    description.lpfnWndProc = Ko::WindowHandle::ClassProc<Panel>;
    description.cbWndExtra = sizeof(void*);
    description.lpszClassName = "ProgramPanel";
    ASSERT_NE(RegisterClass(&description), 0);
    CWnd host;
    // The panel is a WS_CHILD window, so a real parent must exist before it is created.
    ASSERT_TRUE(host.CreateEx(0, "", "Host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    events.clear();
    const HWND panel = CreateWindowEx(0, "ProgramPanel", "Status", WS_CHILD | WS_VISIBLE, 0, 0, 120, 60,
                                      host.GetSafeHwnd(), nullptr, nullptr, nullptr);
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(events.empty());
    // Looks at the first event alone, because creating a visible window may log others, such as
    // "size", after it.
    EXPECT_EQ(events.front(), "create Status");

    CFont font;
    LOGFONT logFont{};
    logFont.lfHeight = -12;
    ASSERT_TRUE(font.CreateFontIndirect(&logFont));
    events.clear();
    SendMessage(panel, WM_SETFONT, reinterpret_cast<WPARAM>(font.GetSafeHandle()), FALSE);
    EXPECT_EQ(SendMessage(panel, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font.GetSafeHandle()));
    // MAKELONG puts 12 in the low word as the id and 3 in the high word as the code, which gives
    // "command 12 3".
    SendMessage(panel, WM_COMMAND, static_cast<WPARAM>(MAKELONG(12, 3)), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"font", "command 12 3"}));
    NMHDR mine{panel, 1, 0xA000u};
    EXPECT_EQ(SendMessage(panel, WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&mine)), 77);
    // A result of 1 tells the sender that the background has been erased.
    EXPECT_EQ(SendMessage(panel, WM_ERASEBKGND, 0, 0), 1);
    events.clear();
    CWnd::FromHandle(panel)->MoveWindow(0, 0, 100, 50);
    // Going from 120x60 to 100x50 is a real change of size. The log is searched, not compared
    // whole, so further events do no harm.
    EXPECT_NE(std::find(events.begin(), events.end(), "size"), events.end());

    qm::test::TempFolder temp("ko-window-handle");
    const std::string path = temp.path().string() + "/panel.png";
    ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(CWnd::FromHandle(panel), path));
    const QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull());
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    // Pixel (50, 25) is the centre of the 100x50 panel. COLORREF keeps red in the lowest byte and
    // QRgb keeps blue there, so the channels are put in the other order and alpha is masked off.
    EXPECT_EQ(image.pixel(50, 25) & 0xFFFFFF,
              (static_cast<QRgb>(GetRValue(window)) << 16) | (GetGValue(window) << 8) | GetBValue(window));

    events.clear();
    EXPECT_TRUE(DestroyWindow(panel));
    // Both entries are logged before DestroyWindow returns, with the handler running ahead of the
    // destructor.
    EXPECT_EQ(events, (std::vector<std::string>{"destroy", "deleted"}));
    EXPECT_FALSE(IsWindow(panel));
    host.DestroyWindow();
}

}  // namespace window_handle_client_test
