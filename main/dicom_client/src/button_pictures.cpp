#include "button_pictures.h"

#include <algorithm>

#include <QWidget>

#include "controls/dialog_styling.h"
#include "controls/owner_drawn_button.h"

namespace qm::dicom_client {

void ShowButtonPicture(COCTRLPButton& button, UINT picture)
{
    StyleImageButton(&button, picture, kButtonPictureTransparent);
    QWidget* widget = button.GetWidget();
    if (!button.image || !widget)
        return;
    // The caption is drawn in the button's own (bold) font beside the
    // picture: the widget's own size hint knows neither.
    CString caption;
    button.GetWindowText(caption);
    CClientDC dc(&button);
    CFont* font = button.font ? button.font.get() : button.GetFont();
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    CRect measure(0, 0, 4000, 100);
    dc.DrawText(caption, measure, DT_CALCRECT | DT_SINGLELINE | DT_NOCLIP);
    if (old)
        dc.SelectObject(old);
    constexpr int kFrameAndMargins = 12;
    widget->setMinimumWidth(std::max(widget->sizeHint().width(),
                                     button.imageInfo.bmWidth + button.gap + measure.Width() + kFrameAndMargins));
}

}  // namespace qm::dicom_client
