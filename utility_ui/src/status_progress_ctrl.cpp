#include "utility_ui/status_progress_ctrl.h"

void COSPGSWSDMProgressCtrl::OnPaint()
{
    CProgressCtrl::OnPaint();
    ValidateRect(nullptr);
}
