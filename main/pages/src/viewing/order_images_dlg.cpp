/*
 * Lets the user put a list of images in a new order by dragging thumbnails. FillList gives each
 * row an id that is the index of its wrapper in m_wrappers, and dragging changes only the order of
 * the rows. OnOK reads the ids from top to bottom and rebuilds the image list from them, so
 * cancelling leaves the caller's order alone.
 */
#include "pages/order_images_dlg.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "controls/dialog_styling.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "imaging/image.h"
#include "imaging/resize.h"
#include "pages/image_information_texts.h"
#include "utility_ui/drawing_helpers.h"

namespace {

constexpr int kOrderImagesDlgMargin = 5;
constexpr COLORREF kNoTransparency = 0xFFFFFFFF;

// Returns null when the frame is missing, has a side of zero or cannot be resized; the row then
// simply has no picture. A frame already within the limit is converted directly, without a reduced
// copy.
std::unique_ptr<CBitmap> MakeThumbnail(const COIPImage* frame, int limit)
{
    if (!frame || frame->GetWidth() == 0 || frame->GetHeight() == 0)
        return nullptr;
    const SIZE size = OrderImagesThumbnailSize(frame->GetWidth(), frame->GetHeight(), limit);
    std::unique_ptr<COIPImage> reduced;
    if (size.cx != static_cast<LONG>(frame->GetWidth()) || size.cy != static_cast<LONG>(frame->GetHeight())) {
        reduced.reset(OIPResizeToSize(frame, true, static_cast<DWORD>(size.cx), static_cast<DWORD>(size.cy), 0, 0,
                                      kNoTransparency, nullptr));
        if (!reduced)
            return nullptr;
    }
    return std::unique_ptr<CBitmap>((reduced ? reduced.get() : frame)->CreateDDB());
}

}  // namespace

// Fits an image into a square of limit pixels, keeping its proportions and never enlarging it.
// With a limit of 100, 2000 by 1000 gives a scale of 0.05 and a result of 100 by 50. A limit below
// 1 counts as 1.
SIZE OrderImagesThumbnailSize(DWORD width, DWORD height, int limit)
{
    if (limit < 1)
        limit = 1;
    const DWORD cap = static_cast<DWORD>(limit);
    if (width <= cap && height <= cap)
        return SIZE{static_cast<LONG>(width), static_cast<LONG>(height)};
    const double scale = std::min(static_cast<double>(cap) / width, static_cast<double>(cap) / height);
    const auto side = [scale, cap](DWORD v) {
        const long s = std::lround(v * scale);
        // The lower bound matters for long, thin images: 5000 by 10 at a limit of 100 has a scale
        // of 0.02, so the height of 0.2 rounds to 0 and is raised to 1.
        return static_cast<LONG>(std::clamp<long>(s, 1, static_cast<long>(cap)));
    };
    return SIZE{side(width), side(height)};
}

COrderImagesDlg::COrderImagesDlg(CWnd* parent) : COCTRLPDialog(IDD, parent)
{
    SetTemplateCaption("Order Images");
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
}

void COrderImagesDlg::CreateControls()
{
    m_title.Create("Reorder the images in the order they should appear by clicking-and-dragging with the left mouse "
                   "button.",
                   WS_CHILD | WS_VISIBLE, CRect(5, 5, 540, 45), this, IDC_TITLE);
    m_list.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(5, 50, 540, 780), this, IDC_IMAGES);
    m_ok.Create("OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(330, 785, 430, 810), this, IDOK);
    m_cancel.Create("Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(440, 785, 540, 810), this, IDCANCEL);
    SetWindowPos(nullptr, 0, 0, 545, 815, SWP_NOMOVE | SWP_NOZORDER);
}

BOOL COrderImagesDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    if (!m_images) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    StyleTitleStatic(&m_title, FALSE, TRUE, 0);
    m_list.allowReorder = TRUE;
    m_list.Redraw();
    m_list.imagePosition = 0;
    m_list.Redraw();
    m_list.notifyByCommand = FALSE;
    m_list.notifyWindow = GetSafeHwnd();
    m_list.reorderWindow = GetSafeHwnd();
    m_list.reorderMessage = kReorderMessage;
    // The drag needs no work here, because OnOK reads the final order from the list itself.
    MapMessage(kReorderMessage, [](WPARAM, LPARAM) -> LRESULT { return 0; });
    FillList();
    CRect client;
    GetClientRect(&client);
    OnSize(0, client.Width(), client.Height());
    return TRUE;
}

void COrderImagesDlg::FillList()
{
    m_list.SuspendPainting(TRUE);
    m_list.RemoveAllButtons();
    m_wrappers.clear();
    // One inch at the horizontal resolution of this window is the longest side of a thumbnail.
    const int limit = OSPInchesToPixels(1.0, this, TRUE);
    for (INT_PTR i = 0; i < m_images->GetCount(); ++i) {
        CKoDicomImageWrapper* wrapper = m_images->GetAt(i);
        // The id must equal the position in m_wrappers, since OnOK uses it as an index. A null
        // wrapper therefore still takes a place and gets a row, without caption or picture.
        const UINT id = static_cast<UINT>(m_wrappers.size());
        m_wrappers.push_back(wrapper);
        CString caption, tip;
        if (wrapper) {
            caption = GetDicomString(*wrapper, 0x00080018);
            tip = FormatImageSummaryOrEmpty(*wrapper, TRUE);
        }
        m_list.AddButton(id, 0, caption, tip, 0, TRUE, 0x800000, 0x400000, nullptr, nullptr, kNoTransparency);
        if (wrapper)
            if (auto thumbnail = MakeThumbnail(wrapper->GetFrameImage(0), limit))
                m_list.SetButtonImage(id, std::move(thumbnail), kNoTransparency);
    }
    m_list.SuspendPainting(FALSE);
    m_list.Redraw();
}

void COrderImagesDlg::OnOK()
{
    if (m_images) {
        // The list is emptied and then filled again from m_wrappers, so RemoveAll must not destroy
        // the wrappers themselves. An id outside the vector is skipped.
        m_images->RemoveAll();
        for (int i = 0; i < m_list.GetCount(); ++i) {
            const UINT id = m_list.GetIdAt(i);
            if (id < m_wrappers.size())
                m_images->Add(m_wrappers[id]);
        }
    }
    EndDialog(IDOK);
}

void COrderImagesDlg::OnSize(UINT type, int cx, int cy)
{
    COCTRLPDialog::OnSize(type, cx, cy);
    // Cancel is the last control that CreateControls makes, so its window handle shows that the
    // others have been created too.
    if (!m_cancel.GetSafeHwnd() || cx <= 0 || cy <= 0)
        return;
    CRect title, button;
    m_title.GetWindowRect(&title);
    m_cancel.GetWindowRect(&button);
    const int bw = button.Width(), bh = button.Height();
    // The layout works upwards from the bottom edge. In a client area of 545 by 815 with buttons
    // of 100 by 25, top is 785, Cancel starts at 440 and OK at 335, five pixels apart. The list
    // fills what is left under the title, with a height of at least zero.
    const int top = cy - kOrderImagesDlgMargin - bh;
    m_title.SetWindowPos(nullptr, kOrderImagesDlgMargin, kOrderImagesDlgMargin, cx - 2 * kOrderImagesDlgMargin, title.Height(), SWP_NOZORDER);
    m_cancel.SetWindowPos(nullptr, cx - kOrderImagesDlgMargin - bw, top, bw, bh, SWP_NOZORDER);
    m_ok.SetWindowPos(nullptr, cx - 2 * (kOrderImagesDlgMargin + bw), top, bw, bh, SWP_NOZORDER);
    const int listTop = kOrderImagesDlgMargin + title.Height() + kOrderImagesDlgMargin;
    m_list.SetWindowPos(nullptr, kOrderImagesDlgMargin, listTop, cx - 2 * kOrderImagesDlgMargin, std::max(0, top - kOrderImagesDlgMargin - listTop),
                        SWP_NOZORDER);
}
