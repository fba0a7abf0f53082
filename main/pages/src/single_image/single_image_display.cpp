// The displayed image of the single-image page: what the viewer shows,
// made from the working image.
#include "pages/single_image_page.h"

void CPageViewImage::RefreshDisplayImage()
{
    m_viewer.ClearImage();
    delete m_displayImage;
    m_displayImage = m_workingImage ? m_workingImage->Clone(TRUE) : nullptr;
    if (m_displayImage)
        m_viewer.SetImage(m_displayImage, nullptr, FALSE, FALSE);
    m_viewer.Invalidate(FALSE);
}
