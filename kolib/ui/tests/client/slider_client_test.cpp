// The main program's side of the library's controls: a program that links
// only libKoLib.so and the UI layer starts the library's graphics (which
// registers its window classes), runs a Ko::DialogHandle of its own holding
// a button, a "KoSlider" and a progress bar over a layer window, and drives
// the slider with the layer's GetDlgItem and SendMessage and a real key
// press; the owner's notification map hears the change.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QSlider>
#include <QWidget>

#include <vector>

#include "Ko/Controls.h"
#include "Ko/Initialize.h"
#include "Ko/Ko.h"
#include "Ko/Window.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "testsupport/mouse_events.h"

namespace {

constexpr int kSliderId = 310;
constexpr int kProgressId = 311;

// Holds the controls under test and remembers their handles, which stay usable for IsWindow after
// the windows are gone.
class LevelDialog : public Ko::DialogHandle {
public:
    std::vector<HWND> children;

    void CreateTemplate(Ko::DialogTemplate& out, DWORD style, HWND) override
    {
        // The fallback style applies only when the caller passes zero, while DS_SETFONT is set in
        // both cases.
        out = Ko::DialogTemplate(u"Level", (style ? style : WS_POPUP | WS_CAPTION) | DS_SETFONT, 0, nullptr, 0, 0,
                                 220, 70);
        // This class name is known only after the library's graphics have started, so the template
        // can't be used before the token exists.
        out.AddControl(Ko::kSliderClass, u"Level", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 7, 7, 206, 16, kSliderId);
        out.AddControl(u"msctls_progress32", nullptr, WS_CHILD | WS_VISIBLE, 0, 7, 28, 206, 9, kProgressId);
        out.AddControl(u"Button", u"Close", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 163, 50, 50, 14, IDOK);
    }
    bool OnInitDialog() override
    {
        for (int id : {kSliderId, kProgressId, IDOK})
            children.push_back(CWnd::FromHandle(window)->GetDlgItem(id)->GetSafeHwnd());
        return true;
    }
};

TEST(SliderClient, TheProgramsDialogHoldsTheLibrarysSliderAndHearsItsChanges)
{
    qm::platform::ui::EnsureApplication();
    // Lives until the end of the test and, being declared first, outlasts the dialog and the
    // owner.
    Ko::IniToken token(Ko::InitializeGraphics);
    ASSERT_NE(token.Get(), nullptr);
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, "", "Main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 400), nullptr, 0));
    LevelDialog dialog;
    bool ownerDisabled = false;
    std::vector<float> changes;
    std::vector<HWND> inner;
    const HWND window = dialog.CreateModeless(owner.GetSafeHwnd());
    ASSERT_NE(window, nullptr);
    CWnd* layerWindow = CWnd::FromHandle(window);
    // Mapped before ShowModal, so the change made during the modal run is not missed.
    layerWindow->MapNotify(Ko::SLN_CHANGED, kSliderId, [&](NMHDR* header, LRESULT* result) {
        changes.push_back(reinterpret_cast<Ko::NMSLIDER*>(header)->value);
        *result = 0;
    });
    // Showing the dialog triggers the whole interaction: check the owner, set the slider, press
    // the key, click Close. The order matters, since the click ends the run.
    layerWindow->MapMessage(WM_SHOWWINDOW, [&](WPARAM show, LPARAM) {
        if (!show)
            return LRESULT(0);
        ownerDisabled = !owner.IsWindowEnabled();
        CWnd* slider = layerWindow->GetDlgItem(kSliderId);
        EXPECT_NE(slider, nullptr);
        if (slider) {
            // Minimum, maximum and value go in one message, each flagged in the mask: 0, 50 and
            // 20. Starting inside the range leaves room for the step to the right.
            Ko::SliderValues values{1, Ko::SLVF_MINIMUM | Ko::SLVF_MAXIMUM | Ko::SLVF_VALUE, 0, 50, 20};
            EXPECT_EQ(slider->SendMessage(Ko::SLM_SETVALUES, 0, reinterpret_cast<LPARAM>(&values)), 1);
            auto* track = slider->GetWidget()->findChild<QSlider*>();
            EXPECT_NE(track, nullptr);
            if (track) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
                // sendEvent delivers the key before it returns, so the event can live on the
                // stack.
                QCoreApplication::sendEvent(track, &press);
                QCoreApplication::processEvents();
            }
        }
        CWnd* close = layerWindow->GetDlgItem(IDOK);
        CRect r;
        close->GetClientRect(r);
        // Reached even when the slider checks above fail, so a failure is reported instead of
        // leaving the modal run open.
        qm::test::Click(*close, r.CenterPoint());
        return LRESULT(0);
    });
    // Returns 1, the value of IDOK, after the click on Close.
    EXPECT_EQ(dialog.ShowModal(owner.GetSafeHwnd()), 1);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(owner.IsWindowEnabled());
    ASSERT_FALSE(changes.empty());
    // 20 plus one key step; looking at the last entry ignores any earlier notifications.
    EXPECT_EQ(changes.back(), 21.0f);
    // The count guards the loop below, which would otherwise pass with no handles at all.
    ASSERT_EQ(dialog.children.size(), 3u);
    EXPECT_FALSE(IsWindow(window));
    for (HWND child : dialog.children)
        EXPECT_FALSE(IsWindow(child));
}

}  // namespace
