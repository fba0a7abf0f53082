// A modal box comes above every window it blocks, also above a stay-on-top
// window of the program (the "Capture Messages" panel is one): on the
// xcb platform of a private X server whose window manager keeps stay-on-top
// windows in a layer of their own, as an operator's desktop does, the real
// pointer clicks the box's button where the box shows, and then the panel's
// own button. The offscreen platform has no stacking and answers message
// boxes by their default button, so these cases need a process of their own
// (CTest runs each case alone).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"
#include "testsupport/private_display.h"
#include "ui_test_support.h"

namespace stay_on_top_stacking_test {
namespace {

constexpr UINT kAcknowledgeId = 1001;

// Stays on top of the program's other windows and covers the whole screen,
// so that a box below it cannot be reached anywhere.
class StayOnTopPanel : public CDialog {
public:
    explicit StayOnTopPanel(CWnd* owner) : CDialog(310, owner) { SetTemplateCaption("Stay On Top Panel"); }
    int acknowledged = 0;

protected:
    void CreateControls() override
    {
        m_acknowledge.Create("Acknowledge", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 40), this, kAcknowledgeId);
        CDialogLayout layout(this);
        layout.Add(&m_acknowledge, 0, 0);
    }
    BOOL OnInitDialog() override
    {
        MapControl(BN_CLICKED, kAcknowledgeId, [this] { ++acknowledged; });
        return CDialog::OnInitDialog();
    }

public:
    CButton m_acknowledge;
};

class QuestionDialog : public CDialog {
public:
    QuestionDialog() : CDialog(311) { SetTemplateCaption("Question"); }

protected:
    void CreateControls() override
    {
        m_ok.Create("OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, CRect(0, 0, 90, 28), this, IDOK);
        m_cancel.Create("Cancel", WS_CHILD | WS_VISIBLE, CRect(0, 0, 90, 28), this, IDCANCEL);
        CDialogLayout layout(this);
        layout.AddButtonRow(0, {&m_ok, &m_cancel});
    }

private:
    CButton m_ok, m_cancel;
};

// Long enough for a loaded machine; it only ends a case that failed.
constexpr int kServerWaitMs = 30000;

// Runs the event loop until the condition, which asks the X server, holds;
// it asks at most every 20 ms, so that the tools it runs leave the
// processors to the server and its window manager.
bool RunUntilTheServerShows(const std::function<bool()>& condition)
{
    QElapsedTimer sinceLook;
    return RunUntil(
        [&] {
            if (sinceLook.isValid() && sinceLook.elapsed() < 20)
                return false;
            sinceLook.restart();
            return condition();
        },
        kServerWaitMs);
}

// The X window of the widget's top-level window as the server knows it now:
// QWidget::winId keeps naming the first one, also after a change of the
// stay-on-top hint has made Qt create the window anew.
unsigned long ServerWindow(QWidget* widget)
{
    const QWindow* handle = widget->window()->windowHandle();
    return handle ? static_cast<unsigned long>(handle->winId()) : 0;
}

// The centre of the widget on the screen where the server has its window
// now (the program hears of the window manager's placing only later).
std::optional<QPoint> ScreenCentre(const qm::test::PrivateDisplay& display, QWidget* widget)
{
    QWidget* window = widget->window();
    const auto origin = display.ScreenOrigin(ServerWindow(window));
    if (!origin)
        return std::nullopt;
    return QPoint(origin->first, origin->second) + widget->mapTo(window, widget->rect().center());
}

// The real pointer moved to the centre of the widget and clicked there once
// the server has the widget's window on top at that point (the window
// manager maps and stacks a new window after the program shows it, and a
// window that was closed leaves the screen only when the server has
// unmapped it). False when that never comes: the click would not reach it.
bool ClickWhenOnTop(const qm::test::PrivateDisplay& display, QWidget* widget)
{
    const bool onTop = RunUntilTheServerShows([&] {
        const unsigned long frame = display.TopLevelOf(ServerWindow(widget));
        const std::optional<QPoint> at = ScreenCentre(display, widget);
        return frame != 0 && at && display.TopLevelAt(at->x(), at->y()) == frame;
    });
    return onTop && display.XDoTool({"click", "1"}) == 0;
}

// Whether the first window is above the second in the manager's stacking.
bool StackedAbove(const qm::test::PrivateDisplay& display, QWidget* upper, QWidget* lower)
{
    const std::vector<unsigned long> stacking = display.ClientStacking();
    const auto position = [&stacking](QWidget* widget) {
        return std::find(stacking.begin(), stacking.end(), ServerWindow(widget)) - stacking.begin();
    };
    const auto top = static_cast<std::ptrdiff_t>(stacking.size());
    return position(upper) < top && position(lower) < top && position(upper) > position(lower);
}

QAbstractButton* ButtonNamed(QWidget* window, const QString& text)
{
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->text().remove('&') == text && button->isVisible())
            return button;
    return nullptr;
}

struct ModalCase {
    const char* name;
    // Opens the modal window owned by the main window and returns once it
    // has ended; its answer.
    std::function<int(CWnd& main)> open;
    int answeredByOk;
};

void PrintTo(const ModalCase& modalCase, std::ostream* out) { *out << modalCase.name; }

class StayOnTopStacking : public ::testing::TestWithParam<ModalCase> {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdpyinfo", "openbox", "xprop", "xev", "xwininfo", "xdotool"})
            QM_REQUIRE_PEER(qm::test::HavePeer(tool), tool);
        // The process's one application must be made on the private display.
        if (QCoreApplication::instance() != nullptr)
            GTEST_SKIP() << "needs a process of its own (as CTest runs it)";
        display = std::make_unique<qm::test::PrivateDisplay>();
        ASSERT_FALSE(display->Name().empty());
        ASSERT_TRUE(display->StartWindowManager());
        setenv("DISPLAY", display->Name().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        qm::platform::ui::EnsureApplication();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    }

    qm::test::SavedEnvironment saved{"DISPLAY", "QT_QPA_PLATFORM"};
    // Kept to the end of the process: the application stays on its display.
    static inline std::unique_ptr<qm::test::PrivateDisplay> display;
};

TEST_P(StayOnTopStacking, TheModalWindowIsClickedAboveTheStayOnTopPanelAndThePanelAfterIt)
{
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, "", "Main Window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 480),
                              nullptr, 0));
    StayOnTopPanel panel(&main);
    ASSERT_TRUE(panel.Create(310, &main));
    ASSERT_TRUE(::SetWindowPos(panel.GetSafeHwnd(), HWND_TOPMOST, 0, 0, 1024, 768, 0));
    QWidget* panelWidget = panel.GetWidget();
    ASSERT_TRUE(RunUntil([&] { return panelWidget->windowHandle()->isExposed(); }, kServerWaitMs))
        << "the window manager of " << display->Name() << " never showed the panel:\n"
        << display->Describe(ServerWindow(panelWidget));

    bool clickedOnScreen = false;
    bool closedByTheClick = false;
    std::string stackingSeen;
    QTimer::singleShot(0, [&] {
        QWidget* modal = nullptr;
        const bool shown = RunUntil(
            [&] {
                modal = QApplication::activeModalWidget();
                return modal && modal->isVisible() && modal->windowHandle() && modal->windowHandle()->isExposed();
            },
            kServerWaitMs);
        QAbstractButton* ok = shown ? ButtonNamed(modal, "OK") : nullptr;
        if (!ok)
            return;
        // The box is clicked only where the server shows it above the panel
        // that covers the screen: a box under the panel is never clicked.
        clickedOnScreen = RunUntilTheServerShows([&] { return StackedAbove(*display, modal, panelWidget); }) &&
                          ClickWhenOnTop(*display, ok);
        if (!clickedOnScreen)
            stackingSeen = display->Describe(ServerWindow(modal));
        // A dialog of the layer ends its run at once and hides when DoModal
        // returns, after this handler.
        auto* dialog = dynamic_cast<CDialog*>(
            CWnd::FromHandle(reinterpret_cast<HWND>(modal->property("qmWindowHandle").value<quintptr>())));
        closedByTheClick =
            clickedOnScreen &&
            RunUntil([&] { return dialog ? dialog->HasEnded() : !modal->isVisible(); }, kServerWaitMs);
        if (!closedByTheClick) {
            // Out of the operator's reach: ended here so that the case ends.
            if (dialog)
                dialog->EndDialog(IDCANCEL);
            else if (auto* box = qobject_cast<QDialog*>(modal))
                box->reject();
        }
    });
    const int answer = GetParam().open(main);
    EXPECT_TRUE(clickedOnScreen) << "the modal window never came above the stay-on-top panel:\n" << stackingSeen;
    EXPECT_TRUE(closedByTheClick) << "the click on the modal window above the panel did not reach its button";
    if (closedByTheClick) {
        EXPECT_EQ(answer, GetParam().answeredByOk);
    }

    // The panel takes the pointer again once the modal window is gone.
    ASSERT_TRUE(ClickWhenOnTop(*display, panel.m_acknowledge.GetWidget()))
        << "the panel never came back under the pointer:\n"
        << display->Describe(ServerWindow(panelWidget));
    EXPECT_TRUE(RunUntil([&] { return panel.acknowledged == 1; }, kServerWaitMs));
    panel.DestroyWindow();
    main.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(
    ModalWindows, StayOnTopStacking,
    ::testing::Values(
        ModalCase{"MessageBox",
                  [](CWnd& main) {
                      return MessageBox(main.GetSafeHwnd(), "Before you may capture images, install an extension.",
                                        "No Imaging Extensions Found", MB_OK | MB_ICONEXCLAMATION);
                  },
                  IDOK},
        ModalCase{"MessageBoxWithoutOwner",
                  [](CWnd&) { return MessageBox(nullptr, "Nothing owns this box.", "Ownerless", MB_OKCANCEL); },
                  IDOK},
        ModalCase{"ModalDialog",
                  [](CWnd&) {
                      QuestionDialog dialog;
                      return static_cast<int>(dialog.DoModal());
                  },
                  IDOK}),
    [](const ::testing::TestParamInfo<ModalCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace stay_on_top_stacking_test
