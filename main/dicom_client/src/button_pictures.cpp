#include "button_pictures.h"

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
    widget->setMinimumWidth(widget->sizeHint().width() + button.imageInfo.bmWidth + button.gap);
}

}  // namespace qm::dicom_client
