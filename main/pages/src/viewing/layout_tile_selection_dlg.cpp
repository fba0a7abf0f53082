/*
 * Shows a printed layout read-only and lets the user pick one image by clicking its tile. The
 * caller supplies the entry and the image list; a selection notice from the view leads through the
 * tracker's association for that tile to an item, and ChooseItem turns the item into an image
 * wrapper and ends the dialog. The choice is left both in chosen and as the selection of the list.
 * The window placement is read from the configuration at the start and written back when the
 * window is destroyed.
 */
#include "pages/layout_tile_selection_dlg.h"

#include "configuration/program_configuration.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "imaging/image.h"
#include "layouts/layout_tile.h"
#include "utility_ui/drawing_helpers.h"
#include "utility_ui/window_placement.h"

namespace {

constexpr double kMarginInches = 0.25;

}  // namespace

// Looks first for the very image object among the frames of each wrapper, so an item showing a
// later frame still finds its multi-frame wrapper. If the tracker holds a different object, the
// image name is looked up as a SOP Instance UID. The result is null for an empty item, an unnamed
// image or no match.
CKoDicomImageWrapper* FindImageOfTrackerItem(const CKoDicomImageWrapperList& images,
                                             const COLPLayoutImageTrackerItem* item)
{
    if (!item || !item->Image)
        return nullptr;
    for (INT_PTR i = 0; i < images.GetCount(); ++i) {
        CKoDicomImageWrapper* wrapper = images.GetAt(i);
        if (!wrapper)
            continue;
        for (INT_PTR f = 0; f < wrapper->GetFrameCount(); ++f)
            if (wrapper->GetFrameImage(f) == item->Image)
                return wrapper;
    }
    const CString& name = item->Image->GetName();
    return name.IsEmpty() ? nullptr : images.FindBySopInstanceUid(name);
}

CLayoutTileSelectionDlg::CLayoutTileSelectionDlg(CWnd* parent) : COCTRLPDialog(IDD, parent)
{
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX);
    eraseBackground = TRUE;
    enforceMinimumSize = TRUE;
}

CLayoutTileSelectionDlg::~CLayoutTileSelectionDlg() = default;

void CLayoutTileSelectionDlg::CreateControls()
{
    SetWindowPos(nullptr, 0, 0, 890, 660, SWP_NOMOVE | SWP_NOZORDER);
    m_view = qm::printing::NewLayoutView();
    if (m_view)
        m_view->Create(this, CRect(0, 0, 880, 630), IDC_VIEW);
}

BOOL CLayoutTileSelectionDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    // The caller must set entry and images before the dialog runs. If either is missing, or the
    // view could not be created, the dialog ends as cancelled.
    if (!entry || !images || !m_view || !m_view->GetSafeHwnd()) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    CString title = entry->Text;
    title.Replace("\n", "; ");
    SetWindowText(title);

    // An old selection in the layout is dropped, then the tile showing the first selected image is
    // marked. The tile is found through the image's SOP Instance UID, which the tracker compares
    // as an image name.
    entry->Layout.ClearSelection();
    if (const CKoDicomImageWrapper* selected = images->GetFirstSelectedWrapper()) {
        const CString uid = GetDicomString(*selected, 0x00080018);
        if (COLPLayoutTile* tile = entry->Tracker.FindTileByImageName(&entry->Layout, uid))
            entry->Layout.SelectTile(tile, TRUE);
    }

    COLPLayoutView& view = *m_view;
    view.SetReadOnly(FALSE);
    view.SetEditable(FALSE);
    view.SetAllowExtraTiles(FALSE);
    view.SetRightButtonMove(FALSE);
    view.SetMultipleSelection(FALSE);
    const int x = OSPInchesToPixels(kMarginInches, this, TRUE);
    const int y = OSPInchesToPixels(kMarginInches, this, FALSE);
    view.SetMargins(x, y, x, y);
    view.SetNotifyWindow(this);
    view.SetSelectionChangedNotification(kSelectionNotice, 1);
    view.SetImageDrag(FALSE);
    view.SetLayout(&entry->Layout, FALSE);
    view.SetImageTracker(&entry->Tracker, FALSE);
    view.Invalidate(TRUE);
    MapMessage(kSelectionNotice, [this](WPARAM code, LPARAM tile) { return OnSelectionNotice(code, tile); });

    // With a single image there is nothing to ask, so the dialog may answer at once. The walk
    // passes over associations that are null and items that are not images. If the one image has
    // no wrapper in the list, the dialog opens normally.
    if (autoChoose && entry->Tracker.GetTotalImageCount() == 1) {
        for (int i = 0; i < entry->Tracker.GetAssociationCount(); ++i) {
            const COLPLayoutImageTrackerAssociation* association = entry->Tracker.GetAssociationAt(i);
            for (int j = 0; association && j < association->GetItemCount(); ++j) {
                const COLPLayoutImageTrackerItem* item = association->GetItemAt(j);
                if (item && item->Kind == OLP_ITEM_IMAGE && ChooseItem(item))
                    return TRUE;
            }
        }
    }

    // Where the operator left the last one, kept by the workstation's configuration.
    OSPRestoreWindowPlacement(GetSafeHwnd(), theConfiguration.Read([](const CProgramConfigurationFields& f) {
        return WindowRecordFromBytes<WINDOWPLACEMENT>(f.m_layoutTileSelectionPlacement);
    }));
    CRect client;
    GetClientRect(&client);
    // Called directly so that the view fills the client area even if restoring the placement
    // caused no size message.
    OnSize(0, client.Width(), client.Height());
    return TRUE;
}

BOOL CLayoutTileSelectionDlg::ChooseItem(const COLPLayoutImageTrackerItem* item)
{
    // The list's selection is cleared before the lookup, so after a failed match nothing is
    // selected and the dialog stays open. On success exactly the chosen wrapper is selected.
    images->ClearSelection();
    CKoDicomImageWrapper* wrapper = FindImageOfTrackerItem(*images, item);
    if (!wrapper)
        return FALSE;
    wrapper->SetSelected(true, TRUE);
    chosen = wrapper;
    EndDialog(IDOK);
    return TRUE;
}

LRESULT CLayoutTileSelectionDlg::OnSelectionNotice(WPARAM code, LPARAM tileParam)
{
    // A notice that arrives while another is being handled is turned away with 1. Without this, a
    // selection change during ChooseItem could choose a second time.
    if (m_busy)
        return 1;
    m_busy = TRUE;
    if (m_view && entry && images && code == 1) {
        // The view posts the tile it selected; only a tile of this layout counts.
        const auto* tile = reinterpret_cast<const COLPLayoutTile*>(tileParam);
        // The pointer came through a message, so it is compared with the tiles of this layout
        // before GetID reads from it.
        if (tile && entry->Layout.ContainsTile(tile)) {
            const COLPLayoutImageTrackerAssociation* association = entry->Tracker.GetAssociation(tile->GetID());
            if (association && association->GetFirstItem())
                ChooseItem(association->GetFirstItem());
        }
    }
    m_busy = FALSE;
    return 0;
}

void CLayoutTileSelectionDlg::OnSize(UINT type, int cx, int cy)
{
    COCTRLPDialog::OnSize(type, cx, cy);
    // Size messages can arrive before the view exists, and a minimised window reports a zero size.
    // Both are ignored.
    if (m_view && m_view->GetSafeHwnd() && cx > 0 && cy > 0)
        m_view->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER);
}

BOOL CLayoutTileSelectionDlg::DestroyWindow()
{
    if (GetSafeHwnd()) {
        // A minimised dialog leaves the record as it was.
        WINDOWPLACEMENT placement{};
        OSPGetWindowPlacement(GetSafeHwnd(), &placement);
        if (placement.length != 0)
            theConfiguration.Change([&placement](CProgramConfigurationFields& f) {
                WindowRecordToBytes(f.m_layoutTileSelectionPlacement, placement);
            });
    }
    if (m_view && m_view->GetSafeHwnd()) {
        // The layout and the tracker are parts of entry, not of the view. The view lets go of them
        // while its window still exists, before the base class destroys it.
        m_view->SetLayout(nullptr, FALSE);
        m_view->SetImageTracker(nullptr, FALSE);
    }
    return COCTRLPDialog::DestroyWindow();
}
