/*
 * Gives a QProgressBar the interface of a Windows progress control. Range and position live in the
 * Qt widget and only the step is kept here; without a widget, positions and range read as 0.
 */
#include "platform/ui/progress_ctrl.h"

#include <QProgressBar>

#include <algorithm>

#include "control_support.h"

namespace {

QProgressBar* Bar(const CWnd* w)
{
    return qobject_cast<QProgressBar*>(w->GetWidget());
}

}  // namespace

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    auto* bar = new QProgressBar;
    bar->setOrientation((style & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
    bar->setTextVisible(false);
    bar->setRange(0, 100);
    // A new QProgressBar stands below its minimum until it gets a value, and GetPos would report
    // that.
    bar->setValue(0);
    return CreateOverWidget(bar, style, rect, parent, id, "msctls_progress32");
}

void CProgressCtrl::SetRange32(int lower, int upper)
{
    if (QProgressBar* bar = Bar(this)) {
        bar->setRange(lower, upper);
        bar->setValue(std::clamp(bar->value(), std::min(lower, upper), std::max(lower, upper)));
    }
}

void CProgressCtrl::GetRange(int& lower, int& upper) const
{
    QProgressBar* bar = Bar(this);
    lower = bar ? bar->minimum() : 0;
    upper = bar ? bar->maximum() : 0;
}

int CProgressCtrl::SetPos(int position)
{
    QProgressBar* bar = Bar(this);
    if (!bar)
        return 0;
    const int old = bar->value();
    // Positions outside the range stop at its ends; the previous position is returned, which
    // OffsetPos passes on.
    bar->setValue(std::clamp(position, bar->minimum(), bar->maximum()));
    return old;
}

int CProgressCtrl::GetPos() const
{
    QProgressBar* bar = Bar(this);
    return bar ? bar->value() : 0;
}

int CProgressCtrl::OffsetPos(int delta)
{
    return SetPos(GetPos() + delta);
}

int CProgressCtrl::SetStep(int step)
{
    const int old = m_step;
    m_step = step;
    return old;
}

int CProgressCtrl::StepIt()
{
    QProgressBar* bar = Bar(this);
    if (!bar)
        return 0;
    const int old = bar->value();
    int next = old + m_step;
    // Landing exactly on the maximum stays there; only going past it wraps. In 0 to 100, a step of
    // 10 from 95 gives 105 and ends at 5.
    if (next > bar->maximum())
        next = bar->minimum() + (next - bar->maximum());  // wraps
    bar->setValue(std::clamp(next, bar->minimum(), bar->maximum()));
    return old;
}
