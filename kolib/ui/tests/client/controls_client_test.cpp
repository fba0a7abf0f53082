// The main program's side of the library's controls: a program that links
// only libKoLib.so and the UI layer starts the library's graphics (which
// registers its window classes), runs a Ko::DialogHandle of its own holding
// a button, a "KoSlider", a "KoActionLabel" and a progress bar over a layer
// window, and drives the slider with the layer's GetDlgItem and SendMessage
// and a real key press; the owner's notification map hears the change.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QKeyEvent>
#include <QSlider>
#include <QWidget>

#include <vector>

#include "Ko/Controls.h"
#include "Ko/DragDrop.h"
#include "Ko/Initialize.h"
#include "Ko/Ko.h"
#include "Ko/Window.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "testsupport/mouse_events.h"

namespace controls_client_test {

// The template and the GetDlgItem lookups share these ids, so a control can be found only while
// both sides use the same constant.
constexpr int kSliderId = 310;
constexpr int kProgressId = 311;
constexpr int kLabelId = 312;

// Keeps the handle of each control it creates, so the test can still ask about them after the
// dialog has closed.
class LevelDialog : public Ko::DialogHandle {
public:
    std::vector<HWND> children;

    void CreateTemplate(Ko::DialogTemplate& out, DWORD style, HWND) override
    {
        // A zero style falls back to a captioned popup. The parentheses keep DS_SETFONT outside
        // the choice, so it is added to a caller's style as well.
        out = Ko::DialogTemplate(u"Level", (style ? style : WS_POPUP | WS_CAPTION) | DS_SETFONT, 0, nullptr, 0, 0,
                                 220, 70);
        out.AddControl(Ko::kSliderClass, u"Level", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 7, 7, 206, 16, kSliderId);
        out.AddControl(u"msctls_progress32", nullptr, WS_CHILD | WS_VISIBLE, 0, 7, 28, 206, 9, kProgressId);
        out.AddControl(Ko::kActionLabelClass, u"More <a>settings</a>", WS_CHILD | WS_VISIBLE, 0, 7, 40, 120, 10,
                       kLabelId);
        // Clicking this button is how the test ends the modal run; its id is what ShowModal is
        // expected to return.
        out.AddControl(u"Button", u"Close", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 163, 50, 50, 14, IDOK);
    }
    bool OnInitDialog() override
    {
        for (int id : {kSliderId, kProgressId, kLabelId, IDOK})
            children.push_back(CWnd::FromHandle(window)->GetDlgItem(id)->GetSafeHwnd());
        return true;
    }
};

TEST(SliderClient, TheProgramsDialogHoldsTheLibrarysSliderAndHearsItsChanges)
{
    qm::platform::ui::EnsureApplication();
    // The slider and label classes must be registered before the dialog creates them. Declared
    // ahead of the owner and the dialog, the token is also destroyed after both.
    Ko::IniToken token(Ko::InitializeGraphics);
    ASSERT_NE(token.Get(), nullptr);
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, "", "Main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 400), nullptr, 0));
    LevelDialog dialog;
    bool ownerDisabled = false;
    std::vector<float> changes;
    std::vector<HWND> inner;
    // Creating the window ahead of ShowModal gives the test a handle to attach its handlers to
    // before the modal run starts.
    const HWND window = dialog.CreateModeless(owner.GetSafeHwnd());
    ASSERT_NE(window, nullptr);
    CWnd* layerWindow = CWnd::FromHandle(window);
    layerWindow->MapNotify(Ko::SLN_CHANGED, kSliderId, [&](NMHDR* header, LRESULT* result) {
        // The cast relies on NMSLIDER starting with its NMHDR. The handler is mapped for this code
        // and control id, so other notifications don't get here.
        changes.push_back(reinterpret_cast<Ko::NMSLIDER*>(header)->value);
        *result = 0;
    });
    // ShowModal blocks the test body, so everything done to the open dialog happens in this
    // handler. The hide at closing sends the same message with show at zero and must not click
    // again.
    layerWindow->MapMessage(WM_SHOWWINDOW, [&](WPARAM show, LPARAM) {
        if (!show)
            return LRESULT(0);
        // Sampled while the dialog is up, because the owner is expected to be enabled again once
        // ShowModal returns.
        ownerDisabled = !owner.IsWindowEnabled();
        CWnd* slider = layerWindow->GetDlgItem(kSliderId);
        // EXPECT with an if, not ASSERT: ASSERT returns without a value, which this lambda can't
        // do, and leaving early would skip the click that closes the dialog.
        EXPECT_NE(slider, nullptr);
        if (slider) {
            Ko::SliderValues values{1, Ko::SLVF_MINIMUM | Ko::SLVF_MAXIMUM | Ko::SLVF_VALUE, 0, 50, 20};
            EXPECT_EQ(slider->SendMessage(Ko::SLM_SETVALUES, 0, reinterpret_cast<LPARAM>(&values)), 1);
            // The key goes to the QSlider inside the control's widget, so the change starts as a
            // user's would and not from a message.
            auto* track = slider->GetWidget()->findChild<QSlider*>();
            EXPECT_NE(track, nullptr);
            if (track) {
                // One step right takes the value from 20 to 21, inside the range 0 to 50. Events
                // still queued are then run before the click closes the dialog.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
                QCoreApplication::sendEvent(track, &press);
                QCoreApplication::processEvents();
            }
        }
        CWnd* close = layerWindow->GetDlgItem(IDOK);
        CRect r;
        close->GetClientRect(r);
        qm::test::Click(*close, r.CenterPoint());
        return LRESULT(0);
    });
    EXPECT_EQ(dialog.ShowModal(owner.GetSafeHwnd()), 1);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(owner.IsWindowEnabled());
    ASSERT_FALSE(changes.empty());
    // Only the last change counts, so the test holds whether or not setting 20 also sent a
    // notification.
    EXPECT_EQ(changes.back(), 21.0f);
    ASSERT_EQ(dialog.children.size(), 4u);
    for (HWND child : dialog.children)
        EXPECT_NE(child, nullptr);
    EXPECT_FALSE(IsWindow(window));
    for (HWND child : dialog.children)
        EXPECT_FALSE(IsWindow(child));
}

// The library's drop target on the program's own window: a drag of text
// reaches the program's handler, which takes it as a copy.
class CopyHandler final : public Ko::IDropHandler {
public:
    int entered = 0;
    HRESULT QueryInterface(const GUID&, void** out) override
    {
        *out = nullptr;
        // No other interface is offered, and COM wants the out pointer null when the query fails.
        return E_NOINTERFACE;
    }
    // Fixed counts: the handler lives on the test's stack, so Release must not delete it.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT DragEnter(IDataObject* data, POINTL, DWORD, DWORD* effect) override
    {
        // Asks only whether Unicode text is on offer, without fetching it. For other data the
        // effect stays as the caller set it.
        FORMATETC text{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        if (data->QueryGetData(&text) == S_OK) {
            ++entered;
            *effect = DROPEFFECT_COPY;
        }
        return S_OK;
    }
    HRESULT DragOver(POINTL, DWORD, DWORD*) override { return S_OK; }
    HRESULT DragLeave() override { return S_OK; }
    HRESULT Drop(IDataObject*, POINTL, DWORD, DWORD*) override { return S_OK; }
};

TEST(DropClient, TheProgramsWindowTakesDropsThroughTheLibrary)
{
    qm::platform::ui::EnsureApplication();
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, "", "Main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    // Declared before the target, and still alive when the target is released below.
    CopyHandler handler;
    Ko::IDragDrop* target = nullptr;
    ASSERT_EQ(Ko_CreateDragDrop(window.GetSafeHwnd(), &handler, &target), S_OK);
    QMimeData data;
    data.setText("Doe^John");
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.GetWidget(), &enter);
    // Acceptance and the copy action show that the effect written in DragEnter came back to the Qt
    // event.
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    EXPECT_EQ(handler.entered, 1);
    // Zero means the test held the last reference; the window is destroyed only after that.
    EXPECT_EQ(target->Release(), 0u);
    window.DestroyWindow();
}

}  // namespace controls_client_test
