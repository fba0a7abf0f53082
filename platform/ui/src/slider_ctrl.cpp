/*
 * Puts a trackbar's calls, messages and notifications over a QSlider. The slider itself holds the
 * range, position and steps, and methods fetch it afresh through Slider(); without one, setters do
 * nothing and getters give 0. TBM_ messages reach the same state through WindowProc. In the other
 * direction, Create connects the slider's signals to scroll notifications for the parent, which
 * may destroy the control while handling one.
 */
#include "platform/ui/slider_ctrl.h"

#include <QSlider>

#include "control_support.h"

using namespace qm::platform::ui::detail;

namespace {

QSlider* Slider(const CWnd* w)
{
    return qobject_cast<QSlider*>(w->GetWidget());
}

// Down means toward the maximum here, so a step that adds becomes TB_LINEDOWN and one that
// subtracts TB_LINEUP. An action without a code of its own counts as the end of tracking.
UINT TrackbarCode(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return TB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub: return TB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd: return TB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub: return TB_PAGEUP;
    case QAbstractSlider::SliderToMinimum: return TB_TOP;
    case QAbstractSlider::SliderToMaximum: return TB_BOTTOM;
    case QAbstractSlider::SliderMove: return TB_THUMBTRACK;
    default: return TB_ENDTRACK;
    }
}

}  // namespace

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    const bool vertical = (style & TBS_VERT) != 0;
    auto* slider = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal);
    slider->setRange(0, 100);
    slider->setPageStep(20);
    slider->setTickPosition((style & TBS_NOTICKS) ? QSlider::NoTicks : QSlider::TicksBelow);
    if (!CreateOverWidget(slider, style, rect, parent, id, "msctls_trackbar32"))
        return FALSE;
    // The position is already the new one when the parent hears of it.
    QObject::connect(slider, &QAbstractSlider::actionTriggered, internals(), [this, slider, vertical](int action) {
        // Qt emits actionTriggered before it updates value(), so the notification is queued until
        // the slider has settled. The handle is kept to recognise the same window later.
        const HWND self = GetSafeHwnd();
        QMetaObject::invokeMethod(
            internals(),
            [this, slider, vertical, action, self] {
                // By the time the queued call runs the window may be destroyed or made anew; a
                // different handle drops the notification before the slider pointer is used.
                if (GetSafeHwnd() == self)
                    NotifyScroll(this, vertical, TrackbarCode(action), slider->sliderPosition());
            },
            Qt::QueuedConnection);
    });
    QObject::connect(slider, &QAbstractSlider::sliderReleased, internals(), [this, slider, vertical] {
        // The first handler may end the slider.
        const ControlWatch watch(this);
        // Releasing the thumb sends two codes, first the final position and then the end of
        // tracking.
        NotifyScroll(this, vertical, TB_THUMBPOSITION, slider->value());
        if (!watch.Gone())
            NotifyScroll(this, vertical, TB_ENDTRACK, slider->value());
    });
    return TRUE;
}

void CSliderCtrl::SetRange(int minimum, int maximum, BOOL)
{
    if (QSlider* s = Slider(this))
        s->setRange(minimum, maximum);
}

void CSliderCtrl::GetRange(int& minimum, int& maximum) const
{
    QSlider* s = Slider(this);
    minimum = s ? s->minimum() : 0;
    maximum = s ? s->maximum() : 0;
}

int CSliderCtrl::GetRangeMin() const
{
    QSlider* s = Slider(this);
    return s ? s->minimum() : 0;
}

int CSliderCtrl::GetRangeMax() const
{
    QSlider* s = Slider(this);
    return s ? s->maximum() : 0;
}

// Qt keeps the value inside the range, so 150 in a range of 0 to 100 becomes 100. No action is
// triggered, so the parent gets no scroll notification.
void CSliderCtrl::SetPos(int position)
{
    if (QSlider* s = Slider(this))
        s->setValue(position);
}

int CSliderCtrl::GetPos() const
{
    QSlider* s = Slider(this);
    return s ? s->value() : 0;
}

int CSliderCtrl::SetPageSize(int size)
{
    QSlider* s = Slider(this);
    if (!s)
        return 0;
    const int old = s->pageStep();
    s->setPageStep(size);
    return old;
}

int CSliderCtrl::SetLineSize(int size)
{
    QSlider* s = Slider(this);
    if (!s)
        return 0;
    const int old = s->singleStep();
    s->setSingleStep(size);
    return old;
}

void CSliderCtrl::SetTicFreq(int frequency)
{
    if (QSlider* s = Slider(this))
        s->setTickInterval(frequency);
}

LRESULT CSliderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    QSlider* s = Slider(this);
    switch (message) {
    case TBM_GETPOS: return GetPos();
    case TBM_GETRANGEMIN: return GetRangeMin();
    case TBM_GETRANGEMAX: return GetRangeMax();
    case TBM_SETPOS:
        SetPos(static_cast<int>(lParam));
        return 0;
    case TBM_SETRANGE:
        // Both ends travel as signed 16-bit halves: a low word of 0xFFF6 must become -10, not
        // 65526.
        SetRange(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    // Moving one end past the other makes Qt drag the other along, so the range never ends up
    // reversed.
    case TBM_SETRANGEMIN:
        if (s)
            s->setMinimum(static_cast<int>(lParam));
        return 0;
    case TBM_SETRANGEMAX:
        if (s)
            s->setMaximum(static_cast<int>(lParam));
        return 0;
    case TBM_SETPAGESIZE: return SetPageSize(static_cast<int>(lParam));
    case TBM_GETPAGESIZE: return s ? s->pageStep() : 0;
    case TBM_SETLINESIZE: return SetLineSize(static_cast<int>(lParam));
    default: return CWnd::WindowProc(message, wParam, lParam);
    }
}

BOOL CSliderCtrl::CreateInPlaceOf(const CREATESTRUCT& cs)
{
    // CREATESTRUCT holds an origin and a size while Create takes edges: x 10 with cx 50 gives a
    // right edge of 60. A child's id travels in hMenu.
    const CRect rect(cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy);
    CWnd* parent = CWnd::FromHandle(cs.hwndParent);
    const UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(cs.hMenu));
    return Create(static_cast<DWORD>(cs.style), rect, parent, id);
}
