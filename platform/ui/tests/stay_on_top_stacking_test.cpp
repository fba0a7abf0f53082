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
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <string>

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

// The real pointer at the centre of the widget: moved there, then a click.
// The server takes the two in order, so no wait is needed between them
// (xdotool's --sync would wait for ever for a move to where it already is).
bool ClickOnScreen(const qm::test::PrivateDisplay& display, QWidget* widget)
{
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    return display.XDoTool({"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "1"}) == 0;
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
        for (const char* tool : {"Xvfb", "xdpyinfo", "openbox", "xprop", "xdotool"})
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
    ASSERT_TRUE(RunUntil([&] { return panel.GetWidget()->windowHandle()->isExposed(); }, 20000))
        << "the window manager of " << display->Name() << " never showed the panel";

    bool clickedOnScreen = false;
    bool closedByTheClick = false;
    QTimer::singleShot(0, [&] {
        QWidget* modal = nullptr;
        // The window manager maps it, and only then does it take the pointer.
        const bool shown = RunUntil(
            [&] {
                modal = QApplication::activeModalWidget();
                return modal && modal->isVisible() && modal->windowHandle() && modal->windowHandle()->isExposed();
            },
            20000);
        QAbstractButton* ok = shown ? ButtonNamed(modal, "OK") : nullptr;
        if (!ok)
            return;
        qm::test::RunFor(200);  // the manager's last restacking of a new window
        clickedOnScreen = ClickOnScreen(*display, ok);
        // A dialog of the layer ends its run at once and hides when DoModal
        // returns, after this handler.
        auto* dialog = dynamic_cast<CDialog*>(
            CWnd::FromHandle(reinterpret_cast<HWND>(modal->property("qmWindowHandle").value<quintptr>())));
        closedByTheClick = RunUntil([&] { return dialog ? dialog->HasEnded() : !modal->isVisible(); }, 3000);
        if (!closedByTheClick) {
            // Out of the operator's reach: ended here so that the case ends.
            if (dialog)
                dialog->EndDialog(IDCANCEL);
            else if (auto* box = qobject_cast<QDialog*>(modal))
                box->reject();
        }
    });
    const int answer = GetParam().open(main);
    EXPECT_TRUE(clickedOnScreen);
    EXPECT_TRUE(closedByTheClick) << "the click went to the stay-on-top panel, not to the modal window above it";
    if (closedByTheClick) {
        EXPECT_EQ(answer, GetParam().answeredByOk);
    }

    // The panel takes the pointer again once the modal window is gone.
    qm::test::RunFor(200);
    ASSERT_TRUE(ClickOnScreen(*display, panel.m_acknowledge.GetWidget()));
    EXPECT_TRUE(RunUntil([&] { return panel.acknowledged == 1; }, 3000));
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
