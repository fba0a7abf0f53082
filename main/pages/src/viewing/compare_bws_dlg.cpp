/*
 * Shows bitewing images side by side, joined into one picture per series, with a viewer for each
 * series. Accepted images from the list are grouped by Series Instance UID, sorted in arch order
 * and tiled, and the resulting picture goes to the series' viewer. Each entry owns its viewer but
 * only borrows its images from the list, which must therefore outlive them. A filter change
 * rebuilds the pictures from the same groups, while closing a view removes its group and
 * rearranges the rest.
 */
#include "pages/compare_bws_dlg.h"

#include <algorithm>
#include <cstring>

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "imaging/image.h"
#include "imaging/image_tiling.h"
#include "pages/bitewing_series.h"
#include "pages/image_information_texts.h"
#include "pages/retrieved_images_settings.h"
#include "pages/viewer_group.h"
#include "platform/ui/cursor.h"
#include "utility/translator.h"

namespace {

constexpr int kCompareBwsDlgMargin = 5;
constexpr uint32_t kCompareBwsDlgSeriesInstanceUid = 0x0020000E;

}  // namespace

CImageCompareBWSEntry::~CImageCompareBWSEntry()
{
    images.clear();
    // The window is destroyed while its control object still exists; only then is the object
    // freed.
    if (viewer && viewer->GetSafeHwnd())
        viewer->DestroyWindow();
    viewer.reset();
}

void CImageCompareBWSEntry::SortImages()
{
    qm::pages::SortByArchOrder(images);
}

// Joins the first frames from left to right in the order SortImages left, so sorting has to come
// first.
void CImageCompareBWSEntry::BuildImage()
{
    if (images.empty() || !viewer)
        return;
    COIPImageTiling tiling;
    tiling.SetBackgroundColor(0xFFFFFF);
    // A single colour frame makes the whole composed picture colour; frames that are missing have
    // no say.
    BOOL gray = TRUE;
    for (CKoDicomImageWrapper* wrapper : images) {
        const COIPImage* frame = wrapper->GetFrameImage(0);
        if (!frame)
            continue;
        if (frame->IsColor())
            gray = FALSE;
        // Each tile starts at the width reached so far: after a first tile 400 pixels wide, the
        // next one starts at x = 400.
        const int x = tiling.GetCount() == 0 ? 0 : static_cast<int>(tiling.GetSize().cx);
        CString filterName;
        std::unique_ptr<COIPImage> taken = qm::pages::FilterForDisplay(frame, *wrapper, wrapper->fileName, filterName);
        // Without a filtered picture the frame is cloned, because the tiling takes over what it is
        // given and the frame itself belongs to the wrapper.
        if (!taken)
            taken.reset(frame->Clone(TRUE));
        // Ownership passes to the tiling only when Add reports a valid index; otherwise the
        // unique_ptr still frees the picture.
        if (taken && tiling.Add(taken.get(), x, 0) >= 0)
            taken.release();
    }
    viewer->SetOverlayTopLeft(FormatSeriesTimeLine(*images.front()));
    // If no frame could be added, the viewer receives null instead of a picture.
    COIPImage* picture = tiling.GetCount() > 0 ? tiling.Compose(gray) : nullptr;
    viewer->SetImage(picture, nullptr, FALSE, TRUE);
}

CCompareBWSDlg::CCompareBWSDlg() : CCompareViewsDlg(IDD, "Compare Bitewing Series Images") {}

CCompareBWSDlg::~CCompareBWSDlg()
{
    RemoveAllSeries();
}

void CCompareBWSDlg::CreateControls()
{
    CCompareViewsDlg::CreateControls();
    m_noSeries.Create("No series to display", WS_CHILD | WS_VISIBLE, CRect(5, 5, 875, 200), this, IDC_NO_SERIES);
}

void CCompareBWSDlg::LoadViews()
{
    StyleStaticFontSize(&m_noSeries, 0x800000, TRUE);
    std::strcpy(m_noSeries.fontDescription.lfFaceName, "MS Shell Dlg");
    m_noSeries.fontDescription.lfHeight = 20;
    m_noSeries.fontDescription.lfWeight = 800;
    // Drops the cached font so that it cannot outlast the description just changed.
    m_noSeries.cachedFont.reset();
    m_noSeries.drawTextFlags = DT_WORDBREAK | DT_CENTER;
    m_noSeries.SetWindowText(OSPTranslate("No series to display"));
    // The closing viewer arrives as a pointer in WPARAM. The handler is registered before
    // LoadSeries, which attaches viewers that send this message.
    MapMessage(kCloseMessage, [this](WPARAM viewer, LPARAM) {
        OnCloseView(reinterpret_cast<CImageDesktopControl*>(viewer));
        return LRESULT(0);
    });
    LoadSeries();
}

// Rebuilds the groups from imageList. Sorting precedes building because tile order is fixed there,
// and Arrange precedes ZoomToFit because the fit depends on the final window size.
void CCompareBWSDlg::LoadSeries()
{
    RemoveAllSeries();
    if (imageList)
        for (INT_PTR i = 0; i < imageList->GetCount(); ++i)
            AddImage((*imageList)[i]);
    m_noSeries.ShowWindow(m_series.empty() ? SW_SHOW : SW_HIDE);
    for (auto& series : m_series)
        series->SortImages();
    {
        CWaitCursor wait;
        for (auto& series : m_series)
            series->BuildImage();
    }
    qm::pages::ShowRealTimeFilterButton(m_filter);
    Arrange();
    for (auto& series : m_series)
        series->viewer->ZoomToFit();
}

// Files the image under its series and creates the entry and viewer on the first accepted image of
// that series.
void CCompareBWSDlg::AddImage(CKoDicomImageWrapper* wrapper)
{
    if (!wrapper ||
        !qm::pages::IsBitewingCompareImage(*wrapper, includePanoramic != 0,
                                           (theConfiguration.m_showGhostedAndRetakes != 0)))
        return;
    const CString uid = GetDicomString(*wrapper, kCompareBwsDlgSeriesInstanceUid);
    CImageCompareBWSEntry* series = FindSeries(uid);
    if (!series) {
        auto entry = std::make_unique<CImageCompareBWSEntry>();
        entry->seriesInstanceUid = uid;
        entry->viewer = std::make_unique<CImageDesktopControl>();
        CImageDesktopControl& viewer = *entry->viewer;
        // On failure the unfinished entry is dropped along with this image; a later image of the
        // same series tries again under the next id.
        if (!qm::pages::CreateCompareView(this, viewer, m_nextViewerId++))
            return;
        qm::pages::AttachViewerToWindow(viewer, this);
        viewer.SetOverlayTopLeft(FormatImageSummaryOrEmpty(*wrapper, TRUE));
        viewer.AttachToDesktop(this, kCloseMessage);
        viewer.ShowWindow(SW_SHOW);
        m_series.push_back(std::move(entry));
        ApplyLinkViews();
        viewer.SetOverlay(qm::pages::IsShowImageInformationOn(), 0xFFFFFF, nullptr);
        // The vector holds pointers to entries, so this address stays valid when later additions
        // make the vector grow.
        series = m_series.back().get();
    }
    series->images.push_back(wrapper);
}

CImageCompareBWSEntry* CCompareBWSDlg::FindSeries(const CString& uid)
{
    for (auto& series : m_series)
        if (series->seriesInstanceUid.CompareNoCase(uid) == 0)
            return series.get();
    return nullptr;
}

void CCompareBWSDlg::RemoveAllSeries()
{
    m_series.clear();
}

// Erasing the entry also destroys its viewer window. A viewer that is not found, such as one
// already removed, is ignored.
void CCompareBWSDlg::OnCloseView(CImageDesktopControl* viewer)
{
    const auto found = std::find_if(m_series.begin(), m_series.end(),
                                    [viewer](const auto& series) { return series->viewer.get() == viewer; });
    if (found == m_series.end())
        return;
    m_series.erase(found);
    ApplyLinkViews();
    Arrange();
}

std::vector<COIPImageViewerControl*> CCompareBWSDlg::ShownViewers()
{
    std::vector<COIPImageViewerControl*> viewers;
    for (auto& series : m_series)
        if (series->viewer && series->viewer->GetSafeHwnd())
            viewers.push_back(series->viewer.get());
    return viewers;
}

CRect CCompareBWSDlg::GetGridArea() const
{
    CRect client, done;
    GetClientRect(&client);
    if (!m_done.GetSafeHwnd())
        return client;
    m_done.GetWindowRect(&done);
    ScreenToClient(&done);
    // Leaves 3 pixels above the button: with its top at 600 the grid ends at 597. The lower limit
    // prevents a negative height in a very small window.
    client.bottom = std::max(client.top, done.top - 3);
    return client;
}

void CCompareBWSDlg::ArrangeViews(const CRect& grid)
{
    if (m_noSeries.GetSafeHwnd()) {
        CRect client, done;
        GetClientRect(&client);
        m_done.GetWindowRect(&done);
        ScreenToClient(&done);
        // The margin is taken off both sides, so a client width of 800 gives 790; the text never
        // gets smaller than 10 by 10.
        m_noSeries.SetWindowPos(nullptr, kCompareBwsDlgMargin, kCompareBwsDlgMargin, std::max(10, client.Width() - 2 * kCompareBwsDlgMargin),
                                std::max(10, done.top - kCompareBwsDlgMargin - kCompareBwsDlgMargin), SWP_NOZORDER);
    }
    const std::vector<CRect> cells = qm::pages::ViewerGroupCells(grid, static_cast<int>(m_series.size()));
    for (size_t i = 0; i < cells.size(); ++i)
        m_series[i]->viewer->SetWindowPos(nullptr, cells[i].left, cells[i].top, cells[i].Width(), cells[i].Height(),
                                          SWP_NOZORDER | SWP_NOACTIVATE);
}

// Builds the pictures again without ZoomToFit or Arrange, unlike LoadSeries.
void CCompareBWSDlg::Refilter()
{
    CWaitCursor wait;
    for (auto& series : m_series)
        series->BuildImage();
    qm::pages::ShowRealTimeFilterButton(m_filter);
}

void CCompareBWSDlg::RecordCopy(HWND)
{
    // No single image is passed, because the copied picture may be joined from several.
    qm::pages::RecordClipboardCopy(nullptr, "Copy BWS to clipboard");
}

BOOL CCompareBWSDlg::DestroyWindow()
{
    // Removes the viewers while the dialog window still exists; the destructor's own call then
    // finds an empty list.
    RemoveAllSeries();
    return CCompareViewsDlg::DestroyWindow();
}
