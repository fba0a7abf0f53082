/*
 * Compares separate images, each in its own viewer, with entry and viewer paired by index. Entries
 * are collected with AddImage before LoadViews creates the windows, arranges them and shows the
 * pictures. Later filter changes run through the same display path but leave out the first-time
 * setup. An entry may own its image or borrow it, and ClearViews settles both cases before the
 * dialog goes away.
 */
#include "pages/compare_dlg.h"

#include <algorithm>
#include <cstring>

#include "configuration/program_configuration.h"
#include "dicom_adapters/image_wrapper.h"
#include "imaging/image.h"
#include "pages/image_information_texts.h"
#include "pages/viewer_group.h"
#include "platform/ui/cursor.h"
#include "utility_ui/window_placement.h"

CCompareDlg::CCompareDlg() : CCompareViewsDlg(IDD, "Compare Images") {}

CCompareDlg::~CCompareDlg()
{
    ClearViews();
}

// Only records the entry. A nonzero owned hands the image over for deletion in ClearViews; entries
// beyond kViewers are kept and released but not displayed.
void CCompareDlg::AddImage(COIPImage* image, CKoDicomImageWrapper* wrapper, DWORD owned)
{
    m_entries.push_back(tagCOMPAREImageEntry{image, owned, wrapper});
}

void CCompareDlg::LoadViews()
{
    for (int i = 0; i < kViewers; ++i)
        qm::pages::CreateCompareView(this, m_viewers[i], kFirstViewer + static_cast<UINT>(i));
    // The viewers get their sizes before the first display, since ShowEntry zooms each picture to
    // fit its window.
    Arrange();
    ShowImages(TRUE);
}

std::vector<COIPImageViewerControl*> CCompareDlg::ShownViewers()
{
    std::vector<COIPImageViewerControl*> viewers;
    for (auto& viewer : m_viewers)
        if (viewer.GetSafeHwnd())
            viewers.push_back(&viewer);
    return viewers;
}

void CCompareDlg::ArrangeViews(const CRect& grid)
{
    // Layout requests that arrive before LoadViews has created the windows are ignored.
    if (!m_viewers[0].GetSafeHwnd())
        return;
    const int shown = std::min(GetEntryCount(), kViewers);
    const std::vector<CRect> cells = qm::pages::ViewerGroupCells(grid, shown);
    for (size_t i = 0; i < cells.size(); ++i)
        m_viewers[i].SetWindowPos(nullptr, cells[i].left, cells[i].top, cells[i].Width(), cells[i].Height(),
                                  SWP_NOZORDER | SWP_NOACTIVATE);
    // The viewers of no entry stay out of sight.
    for (int i = shown; i < kViewers; ++i)
        m_viewers[i].ShowWindow(SW_HIDE);
}

void CCompareDlg::ShowImages(BOOL firstTime)
{
    CWaitCursor wait;
    for (int i = 0; i < std::min(GetEntryCount(), kViewers); ++i)
        ShowEntry(i, firstTime);
    qm::pages::ShowRealTimeFilterButton(m_filter);
}

void CCompareDlg::ShowEntry(int index, BOOL firstTime)
{
    COIPImageViewerControl& viewer = m_viewers[index];
    const tagCOMPAREImageEntry& entry = m_entries[static_cast<size_t>(index)];
    if (firstTime) {
        viewer.GetBackground().SetColor(0);
        viewer.SetToolbarOptions(TRUE, TRUE, 0xFFFFFFFFu, 0xFFFFFFFFu);
        qm::pages::AttachViewerToWindow(viewer, this);
    }
    // Stands in when an entry has no wrapper, so that the dataset reference below always has a
    // living object to bind to.
    const Ko::Dicom::Dataset none(nullptr);
    const Ko::Dicom::Dataset& dataset = entry.wrapper ? static_cast<const Ko::Dicom::Dataset&>(*entry.wrapper) : none;
    CString filterName;
    std::unique_ptr<COIPImage> filtered = qm::pages::FilterForDisplay(
        entry.image, dataset, entry.wrapper ? entry.wrapper->fileName.GetString() : "", filterName);
    // The last argument tells the viewer whether it owns the picture: a filtered one is handed
    // over, while the original stays with its entry.
    if (filtered)
        viewer.SetImage(filtered.release(), nullptr, firstTime, TRUE);
    else
        viewer.SetImage(entry.image, nullptr, firstTime, FALSE);
    // Later calls skip the zoom so that a filter change does not refit the view.
    if (firstTime)
        viewer.ZoomToFit();
    viewer.SetOverlayTopLeft(entry.wrapper ? FormatImageSummaryOrEmpty(*entry.wrapper, TRUE).GetString() : "");
    viewer.SetOverlayTopRight(filterName);
    viewer.ShowWindow(SW_SHOW);
}

void CCompareDlg::Refilter()
{
    ShowImages(FALSE);
}

void CCompareDlg::RecordCopy(HWND viewer)
{
    // The window handle identifies the viewer, and its index gives the entry whose image is
    // recorded. An unknown handle records nothing.
    for (int i = 0; i < std::min(GetEntryCount(), kViewers); ++i)
        if (m_viewers[i].GetSafeHwnd() == viewer) {
            qm::pages::RecordClipboardCopy(m_entries[static_cast<size_t>(i)].wrapper, "Copy image to clipboard");
            return;
        }
}

// The viewers let go of their pictures before the owned images are deleted, as they may be showing
// those very images. Clearing the entries makes a second call, from the destructor, delete nothing
// twice.
void CCompareDlg::ClearViews()
{
    for (auto& viewer : m_viewers)
        if (viewer.GetSafeHwnd())
            viewer.SetImage(nullptr, nullptr, TRUE, FALSE);
    for (tagCOMPAREImageEntry& entry : m_entries)
        if (entry.owned)
            delete entry.image;
    m_entries.clear();
}

BOOL CCompareDlg::DestroyWindow()
{
    ClearViews();
    if (GetSafeHwnd()) {
        WINDOWPLACEMENT placement{};
        OSPGetWindowPlacement(GetSafeHwnd(), &placement);
        // A placement that was not filled in, or one of a minimized window, does not replace the
        // stored one.
        if (placement.length != 0 && placement.showCmd != SW_SHOWMINIMIZED)
            theConfiguration.Change([&placement](CProgramConfigurationFields& f) {
                // The structure is stored as raw bytes, so a size mismatch with the configuration
                // field stops the build.
                static_assert(sizeof(placement) == sizeof(f.m_comparePlacement));
                std::memcpy(f.m_comparePlacement.data(), &placement, sizeof(placement));
            });
    }
    return CCompareViewsDlg::DestroyWindow();
}
