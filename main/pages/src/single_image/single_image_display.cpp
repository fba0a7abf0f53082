// The displayed image of the single-image page: what the viewer shows,
// made from the working image through the selected real-time filter, and
// the filter button that says which filter that was.
#include "dicom_adapters/image_wrapper.h"
#include "pages/single_image_filter.h"
#include "pages/single_image_page.h"
#include "platform/ui/gdi_sys_colors.h"

void CPageViewImage::RefreshDisplayImage()
{
    m_viewer.ClearImage();
    delete m_displayImage;
    m_displayImage = nullptr;
    qm::pages::RealTimeFilterButtonLook look;
    const Ko::Dicom::Dataset none(nullptr);
    std::unique_ptr<COIPImage> shown = qm::pages::MakeDisplayedImage(
        m_workingImage, m_wrapper ? static_cast<const Ko::Dicom::Dataset&>(*m_wrapper) : none,
        m_wrapper ? m_wrapper->fileName.GetString() : "", look);
    m_displayImage = shown.release();
    if (m_displayImage)
        m_viewer.SetImage(m_displayImage, nullptr, FALSE, FALSE);
    m_viewer.Invalidate(FALSE);

    if (!m_filterButton.GetSafeHwnd())
        return;
    m_filterButton.SetWindowText(look.caption);
    m_filterButton.textColor = look.textColour;
    m_filterButton.background.SetColor(look.background == qm::pages::kStandardButtonBackground
                                            ? GetSysColor(COLOR_BTNFACE)
                                            : look.background);
    m_filterButton.background.SetSolid();
    m_filterButton.SetBitmap(look.bitmap, 0xFF00FF);
    m_filterButton.checkFlags = look.pressed ? 1u : 0u;
    m_filterButton.Invalidate(FALSE);
}
