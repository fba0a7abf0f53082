#include "utility/status_progress_ctrl.h"

#include <QProgressBar>

#include <algorithm>

namespace {

QProgressBar* Bar(const CWnd* window)
{
    return qobject_cast<QProgressBar*>(window->GetWidget());
}

}  // namespace

BOOL COSPGSWSDMProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    auto* bar = new QProgressBar;
    bar->setTextVisible(false);
    bar->setRange(0, 100);
    bar->setValue(0);
    return CreateOverWidget(bar, style, rect, parent, id, "msctls_progress32");
}

void COSPGSWSDMProgressCtrl::SetRange(short lower, short upper)
{
    if (QProgressBar* bar = Bar(this))
        bar->setRange(lower, upper);
}

void COSPGSWSDMProgressCtrl::GetRange(int& lower, int& upper) const
{
    const QProgressBar* bar = Bar(this);
    lower = bar ? bar->minimum() : 0;
    upper = bar ? bar->maximum() : 0;
}

int COSPGSWSDMProgressCtrl::SetPos(int position)
{
    QProgressBar* bar = Bar(this);
    if (bar == nullptr)
        return 0;
    const int previous = bar->value();
    // Windows keeps a position outside the range at the nearer end.
    bar->setValue(std::clamp(position, bar->minimum(), bar->maximum()));
    return previous;
}

int COSPGSWSDMProgressCtrl::GetPos() const
{
    const QProgressBar* bar = Bar(this);
    return bar ? bar->value() : 0;
}

void COSPGSWSDMProgressCtrl::OnPaint()
{
    CWnd::OnPaint();
    ValidateRect(nullptr);
}
