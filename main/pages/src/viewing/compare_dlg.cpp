#include "pages/compare_dlg.h"

#include <algorithm>
#include <cstring>

#include "capture/auto_enhancements.h"
#include "capture/real_time_filter_buttons.h"
#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "dicom_adapters/image_wrapper.h"
#include "imaging/image.h"
#include "pages/image_information_texts.h"
#include "pages/single_image_filter.h"
#include "pages/viewer_group.h"
#include "platform/ui/tool_tip_ctrl.h"
#include "platform/ui/cursor.h"
#include "platform/ui/system_metrics.h"
#include "utility/status_window_display.h"
#include "utility/translator.h"
#include "utility/window_placement.h"

namespace {

constexpr int kMargin = 5;
constexpr COLORREF kButtonBox = 0xC0C0C0;
constexpr int kProgramBackground = 3;

}  // namespace

CCompareDlg::CCompareDlg() : COCTRLPDialog(IDD, nullptr)
{
    SetTemplateCaption("Compare Images");
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX);
    eraseBackground = TRUE;
    enforceMinimumSize = TRUE;
}

CCompareDlg::~CCompareDlg()
{
    ClearViews();
}

void CCompareDlg::AddImage(COIPImage* image, CKoDicomImageWrapper* wrapper, DWORD owned)
{
    m_entries.push_back(tagCOMPAREImageEntry{image, owned, wrapper});
}

void CCompareDlg::CreateControls()
{
    SetWindowPos(nullptr, 0, 0, 880, 500, SWP_NOMOVE | SWP_NOZORDER);
    m_done.Create("Done", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(690, 440, 870, 490), this, IDC_DONE);
    m_showText.Create("Show Text", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(5, 440, 185, 490), this, IDC_SHOW_TEXT);
    m_linkViews.Create("Link Views", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(190, 440, 370, 490), this,
                       IDC_LINK_VIEWS);
    m_filter.Create("<No Real-Time Filter>", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(320, 460, 710, 484), this,
                    IDC_FILTER);
    m_status.Create("", WS_CHILD | WS_VISIBLE, CRect(5, 415, 875, 435), this, IDC_STATUS);
}

BOOL CCompareDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    OCTRLPApplyProgramBackground(&m_status, m_status.background, kProgramBackground, TRUE);
    m_previousStatusHost = COSPStatusGenericWndStatusDisplayManager::Global().SetStatusWindow(&m_status);
    m_statusHosted = TRUE;
    StyleHelpButton(&m_done, 146, kButtonBox, OSPTranslate("Returns to the previous screen."), TRUE, kButtonBox);
    StyleHelpButton(&m_showText, 261, kButtonBox,
                    OSPTranslate("Toggles the display of the associated image information."), TRUE, kButtonBox);
    StyleHelpButton(&m_linkViews, 24044, kButtonBox, OSPTranslate("Links actions in the various view together."),
                    TRUE, 0xFF00FF);
    OCTRLPApplyProgramBackground(&m_filter, m_filter.background, kProgramBackground, TRUE);
    for (int i = 0; i < kViewers; ++i)
        qm::pages::CreateCompareView(this, m_viewers[i], kFirstViewer + static_cast<UINT>(i));
    MapMessage(qm::pages::kViewerGroupMessage, [this](WPARAM code, LPARAM value) { return OnViewerNotice(code, value); });

    if (m_filterPopup.Create(this, CRect(0, 0, 100, 1000), WS_CHILD, 0) && m_filterPopup.GetList()) {
        m_filterPopup.list->buttonWidth = 460;
        m_filterPopup.list->popupMinimumWidth = 460;
        m_filterPopup.list->Redraw();
        m_filterPopup.ApplySettings();
        // Reloaded when its file changed since it was last read.
        GetAutoEnhancements().IsUnchanged();
        qm::pages::FillImageFiltersList(*m_filterPopup.GetList());
        UpdateRealTimeFilterButtons(m_filterPopup.GetList());
        m_filterPopup.GetList()->notifyWindow = GetSafeHwnd();
    }
    ShowWindow(SW_SHOWMAXIMIZED);
    Arrange();
    ShowImages(TRUE);
    ApplyShowText();
    ApplyLinkViews();
    m_toolTip = std::make_unique<CToolTipCtrl>();
    if (m_toolTip->Create(this, TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON)) {
        for (CWnd* control : {static_cast<CWnd*>(&m_done), static_cast<CWnd*>(&m_showText),
                              static_cast<CWnd*>(&m_linkViews), static_cast<CWnd*>(&m_filter)})
            m_toolTip->AddTool(control, control == &m_filter ? OSPTranslate("Selects the real-time filter.")
                                                             : static_cast<COCTRLPButtonWithHelp*>(control)->description);
        m_toolTip->Activate(TRUE);
    }
    return TRUE;
}

BOOL CCompareDlg::PreTranslateMessage(MSG* msg)
{
    if (m_toolTip && m_toolTip->GetSafeHwnd())
        m_toolTip->RelayEvent(msg);
    return COCTRLPDialog::PreTranslateMessage(msg);
}

std::vector<COIPImageViewerControl*> CCompareDlg::ShownViewers()
{
    std::vector<COIPImageViewerControl*> viewers;
    for (auto& viewer : m_viewers)
        if (viewer.GetSafeHwnd())
            viewers.push_back(&viewer);
    return viewers;
}

CRect CCompareDlg::GetGridArea() const
{
    CRect client, status;
    GetClientRect(&client);
    if (!m_status.GetSafeHwnd())
        return client;
    m_status.GetWindowRect(&status);
    ScreenToClient(&status);
    client.bottom = std::max(client.top, status.top - 3);
    return client;
}

void CCompareDlg::OnSize(UINT type, int cx, int cy)
{
    COCTRLPDialog::OnSize(type, cx, cy);
    Arrange();
}

void CCompareDlg::Arrange()
{
    if (!m_viewers[0].GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    const auto sizeOf = [](CWnd& window) {
        CRect rect;
        window.GetWindowRect(&rect);
        return rect.Size();
    };
    const CSize done = sizeOf(m_done), show = sizeOf(m_showText), link = sizeOf(m_linkViews),
                filter = sizeOf(m_filter), status = sizeOf(m_status);
    const int bottom = client.bottom - kMargin;
    m_done.SetWindowPos(nullptr, client.right - kMargin - done.cx, bottom - done.cy, done.cx, done.cy, SWP_NOZORDER);
    m_showText.SetWindowPos(nullptr, kMargin, bottom - show.cy, show.cx, show.cy, SWP_NOZORDER);
    const int linkLeft = kMargin + show.cx + kMargin;
    m_linkViews.SetWindowPos(nullptr, linkLeft, bottom - link.cy, link.cx, link.cy, SWP_NOZORDER);
    const int filterLeft = linkLeft + link.cx + 10;
    const int filterRight = client.right - kMargin - done.cx - 10;
    m_filter.SetWindowPos(nullptr, filterLeft, bottom - filter.cy, std::max(10, filterRight - filterLeft), filter.cy,
                          SWP_NOZORDER);
    const int doneTop = bottom - done.cy;
    m_status.SetWindowPos(nullptr, kMargin, doneTop - 3 - status.cy, std::max(10, client.Width() - 2 * kMargin),
                          status.cy, SWP_NOZORDER);
    const int shown = std::min(GetEntryCount(), kViewers);
    const std::vector<CRect> cells = qm::pages::ViewerGroupCells(GetGridArea(), shown);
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
    const Ko::Dicom::Dataset none(nullptr);
    const Ko::Dicom::Dataset& dataset = entry.wrapper ? static_cast<const Ko::Dicom::Dataset&>(*entry.wrapper) : none;
    CString filterName;
    std::unique_ptr<COIPImage> filtered = qm::pages::FilterForDisplay(
        entry.image, dataset, entry.wrapper ? entry.wrapper->fileName.GetString() : "", filterName);
    if (filtered)
        viewer.SetImage(filtered.release(), nullptr, firstTime, TRUE);
    else
        viewer.SetImage(entry.image, nullptr, firstTime, FALSE);
    if (firstTime)
        viewer.ZoomToFit();
    viewer.SetOverlayTopLeft(entry.wrapper ? FormatImageSummaryOrEmpty(*entry.wrapper, TRUE).GetString() : "");
    viewer.SetOverlayTopRight(filterName);
    viewer.ShowWindow(SW_SHOW);
}

void CCompareDlg::ApplyShowText()
{
    const BOOL on = qm::pages::IsShowImageInformationOn();
    // The captions are set as they stand.
    m_showText.SetWindowText(on ? "Hide Text" : "Show Text");
    m_showText.Invalidate(FALSE);
    qm::pages::ShowViewerGroupInformation(ShownViewers(), on);
}

void CCompareDlg::ApplyLinkViews()
{
    const BOOL on = qm::pages::IsLinkViewsOn();
    qm::pages::ShowLinkViewsButton(m_linkViews, on);
    qm::pages::LinkViewerGroup(ShownViewers(), on);
}

void CCompareDlg::Refilter()
{
    ShowImages(FALSE);
}

BOOL CCompareDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    switch (id) {
    case IDC_SHOW_TEXT:
        qm::pages::SetShowImageInformation(!qm::pages::IsShowImageInformationOn());
        ApplyShowText();
        return TRUE;
    case IDC_LINK_VIEWS:
        qm::pages::SetLinkViews(!qm::pages::IsLinkViewsOn());
        ApplyLinkViews();
        return TRUE;
    case IDC_FILTER: {
        CPoint cursor;
        GetCursorPos(&cursor);
        m_filterPopup.ShowAt(cursor.x, cursor.y);
        return TRUE;
    }
    default: break;
    }
    if (qm::pages::IsRealTimeFilterCommand(id)) {
        if (qm::pages::RunRealTimeFilterCommand(id, this, m_filterPopup.GetList()))
            Refilter();
        return TRUE;
    }
    return COCTRLPDialog::OnCommand(wParam, lParam);
}

LRESULT CCompareDlg::OnViewerNotice(WPARAM code, LPARAM value)
{
    switch (code) {
    case OIPIV_NOTIFY_MOUSE_MODE:
        if (!qm::pages::IsLinkViewsOn())
            qm::pages::ShareViewerTool(ShownViewers(), static_cast<int>(value));
        return 1;
    case OIPIV_NOTIFY_BEFORE_COPY: return qm::pages::AnswerCopyPermission();
    case OIPIV_NOTIFY_COPIED:
        for (int i = 0; i < std::min(GetEntryCount(), kViewers); ++i)
            if (m_viewers[i].GetSafeHwnd() == reinterpret_cast<HWND>(value)) {
                const CKoDicomImageWrapper* wrapper = m_entries[static_cast<size_t>(i)].wrapper;
                qm::pages::RecordClipboardCopy(wrapper, "Copy image to clipboard");
                break;
            }
        return 1;
    default: return 1;
    }
}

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
        if (placement.length != 0 && placement.showCmd != SW_SHOWMINIMIZED)
            theConfiguration.Change([&placement](CProgramConfigurationFields& f) {
                static_assert(sizeof(placement) == sizeof(f.m_comparePlacement));
                std::memcpy(f.m_comparePlacement.data(), &placement, sizeof(placement));
            });
    }
    if (m_statusHosted) {
        COSPStatusGenericWndStatusDisplayManager::Global().SetStatusWindow(m_previousStatusHost);
        m_statusHosted = FALSE;
    }
    m_filterPopup.Destroy();
    m_toolTip.reset();
    return COCTRLPDialog::DestroyWindow();
}
