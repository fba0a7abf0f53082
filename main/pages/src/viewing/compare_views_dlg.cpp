/*
 * Common frame for dialogs that compare several viewers: it creates the bottom row of buttons, the
 * status line and the filter popup, and keeps them placed on resize. Derived classes supply the
 * viewers, the grid layout, the refiltering and the copy record, which this class calls at set
 * points. Opening runs in a fixed order: controls, popup, maximise, Arrange, LoadViews, then the
 * text and link states, which need the viewers to exist. The text and link switches are read from
 * qm::pages each time rather than held in the dialog. While open, the dialog also takes over the
 * program's status display and hands it back in DestroyWindow.
 */
#include "pages/compare_views_dlg.h"

#include <algorithm>

#include "capture/auto_enhancements.h"
#include "capture/real_time_filter_buttons.h"
#include "controls/dialog_styling.h"
#include "pages/single_image_filter.h"
#include "pages/viewer_group.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/tool_tip_ctrl.h"
#include "utility_ui/status_window_display.h"
#include "utility/translator.h"

namespace {

constexpr int kCompareViewsDlgMargin = 5;
constexpr COLORREF kCompareViewsDlgButtonBox = 0xC0C0C0;
constexpr int kCompareViewsDlgProgramBackground = 3;

}  // namespace

CCompareViewsDlg::CCompareViewsDlg(UINT idd, const char* caption) : COCTRLPDialog(idd, nullptr)
{
    // The caption and styles belong to the dialog template, so they have to be set before the
    // window is created.
    SetTemplateCaption(caption);
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX);
    eraseBackground = TRUE;
    enforceMinimumSize = TRUE;
}

CCompareViewsDlg::~CCompareViewsDlg() = default;

void CCompareViewsDlg::CreateControls()
{
    // Resizing here can send WM_SIZE before any control exists, which Arrange has to tolerate.
    SetWindowPos(nullptr, 0, 0, 880, 500, SWP_NOMOVE | SWP_NOZORDER);
    m_done.Create("Done", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(690, 440, 870, 490), this, IDC_DONE);
    m_showText.Create("Show Text", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(5, 440, 185, 490), this, IDC_SHOW_TEXT);
    m_linkViews.Create("Link Views", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(190, 440, 370, 490), this,
                       IDC_LINK_VIEWS);
    m_filter.Create("<No Real-Time Filter>", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(320, 460, 710, 484), this,
                    IDC_FILTER);
    // Created last on purpose: Arrange takes a valid status window as the sign that the other
    // controls of this class exist too. Controls added after it would break that test.
    m_status.Create("", WS_CHILD | WS_VISIBLE, CRect(5, 415, 875, 435), this, IDC_STATUS);
}

BOOL CCompareViewsDlg::OnInitDialog()
{
    // The controls must exist once this returns, because the lines below style them.
    COCTRLPDialog::OnInitDialog();
    OCTRLPApplyProgramBackground(&m_status, m_status.background, kCompareViewsDlgProgramBackground, TRUE);
    // The former status window is kept so that DestroyWindow can put it back. The flag marks that
    // there is something to restore.
    m_previousStatusHost = COSPStatusGenericWndStatusDisplayManager::Global().SetStatusWindow(&m_status);
    m_statusHosted = TRUE;
    StyleHelpButton(&m_done, 146, kCompareViewsDlgButtonBox, OSPTranslate("Returns to the previous screen."), TRUE, kCompareViewsDlgButtonBox);
    StyleHelpButton(&m_showText, 261, kCompareViewsDlgButtonBox,
                    OSPTranslate("Toggles the display of the associated image information."), TRUE, kCompareViewsDlgButtonBox);
    StyleHelpButton(&m_linkViews, 24044, kCompareViewsDlgButtonBox, OSPTranslate("Links actions in the various view together."),
                    TRUE, 0xFF00FF);
    OCTRLPApplyProgramBackground(&m_filter, m_filter.background, kCompareViewsDlgProgramBackground, TRUE);
    MapMessage(qm::pages::kViewerGroupMessage, [this](WPARAM code, LPARAM value) { return OnViewerNotice(code, value); });

    // The popup is optional: if it cannot be created, the dialog still opens, only without a
    // filled filter list.
    if (m_filterPopup.Create(this, CRect(0, 0, 100, 1000), WS_CHILD, 0) && m_filterPopup.GetList()) {
        m_filterPopup.list->buttonWidth = 460;
        m_filterPopup.list->popupMinimumWidth = 460;
        m_filterPopup.list->Redraw();
        m_filterPopup.ApplySettings();
        // Reloaded when its file changed since it was last read.
        GetAutoEnhancements().IsUnchanged();
        qm::pages::FillImageFiltersList(*m_filterPopup.GetList());
        UpdateRealTimeFilterButtons(m_filterPopup.GetList());
        // Choices in the list are reported to this dialog, where OnCommand picks out the filter
        // ids.
        m_filterPopup.GetList()->notifyWindow = GetSafeHwnd();
    }
    // Maximised before Arrange, so that the first layout and the viewers made in LoadViews use the
    // full client size.
    ShowWindow(SW_SHOWMAXIMIZED);
    Arrange();
    LoadViews();
    ApplyShowText();
    ApplyLinkViews();
    m_toolTip = std::make_unique<CToolTipCtrl>();
    if (m_toolTip->Create(this, TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON)) {
        // Only the three buttons styled with help text carry a description. The test for m_filter
        // keeps it away from the cast, which would be wrong for its type.
        for (CWnd* control : {static_cast<CWnd*>(&m_done), static_cast<CWnd*>(&m_showText),
                              static_cast<CWnd*>(&m_linkViews), static_cast<CWnd*>(&m_filter)})
            m_toolTip->AddTool(control, control == &m_filter ? OSPTranslate("Selects the real-time filter.")
                                                             : static_cast<COCTRLPButtonWithHelp*>(control)->description);
        m_toolTip->Activate(TRUE);
    }
    return TRUE;
}

BOOL CCompareViewsDlg::PreTranslateMessage(MSG* msg)
{
    // Mouse messages go to the tool tip before normal handling. OnInitDialog creates it last, so
    // it is still null while the dialog is being set up.
    if (m_toolTip && m_toolTip->GetSafeHwnd())
        m_toolTip->RelayEvent(msg);
    return COCTRLPDialog::PreTranslateMessage(msg);
}

// Area above the status line, less a gap of 3. A status line at 422 gives a bottom of 419. Derived
// classes with more controls narrow it further.
CRect CCompareViewsDlg::GetGridArea() const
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

void CCompareViewsDlg::OnSize(UINT type, int cx, int cy)
{
    COCTRLPDialog::OnSize(type, cx, cy);
    Arrange();
}

void CCompareViewsDlg::Arrange()
{
    if (!m_status.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    // A minimised window has an empty client area, and laying out for it would collapse the
    // stretched controls.
    if (client.IsRectEmpty())
        return;
    const auto sizeOf = [](CWnd& window) {
        CRect rect;
        window.GetWindowRect(&rect);
        return rect.Size();
    };
    const CSize done = sizeOf(m_done), show = sizeOf(m_showText), link = sizeOf(m_linkViews),
                filter = sizeOf(m_filter), status = sizeOf(m_status);
    const int bottom = client.bottom - kCompareViewsDlgMargin;
    m_done.SetWindowPos(nullptr, client.right - kCompareViewsDlgMargin - done.cx, bottom - done.cy, done.cx, done.cy, SWP_NOZORDER);
    m_showText.SetWindowPos(nullptr, kCompareViewsDlgMargin, bottom - show.cy, show.cx, show.cy, SWP_NOZORDER);
    const int linkLeft = kCompareViewsDlgMargin + show.cx + kCompareViewsDlgMargin;
    m_linkViews.SetWindowPos(nullptr, linkLeft, bottom - link.cy, link.cx, link.cy, SWP_NOZORDER);
    const int filterLeft = linkLeft + link.cx + 10;
    const int filterRight = client.right - kCompareViewsDlgMargin - done.cx - 10;
    m_filter.SetWindowPos(nullptr, filterLeft, bottom - filter.cy, std::max(10, filterRight - filterLeft), filter.cy,
                          SWP_NOZORDER);
    const int doneTop = bottom - done.cy;
    m_status.SetWindowPos(nullptr, kCompareViewsDlgMargin, doneTop - 3 - status.cy, std::max(10, client.Width() - 2 * kCompareViewsDlgMargin),
                          status.cy, SWP_NOZORDER);
    // Comes last because GetGridArea measures the status line where it now stands.
    ArrangeViews(GetGridArea());
}

void CCompareViewsDlg::ApplyShowText()
{
    const BOOL on = qm::pages::IsShowImageInformationOn();
    // The captions are set as they stand.
    m_showText.SetWindowText(on ? "Hide Text" : "Show Text");
    m_showText.Invalidate(FALSE);
    qm::pages::ShowViewerGroupInformation(ShownViewers(), on);
}

// Must run again whenever viewers are added or removed, since the link covers just those
// ShownViewers returns at that moment.
void CCompareViewsDlg::ApplyLinkViews()
{
    const BOOL on = qm::pages::IsLinkViewsOn();
    qm::pages::ShowLinkViewsButton(m_linkViews, on);
    qm::pages::LinkViewerGroup(ShownViewers(), on);
}

BOOL CCompareViewsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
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
    // Filter ids are consumed either way, but the images are filtered again only when the runner
    // reports TRUE.
    if (qm::pages::IsRealTimeFilterCommand(id)) {
        if (qm::pages::RunRealTimeFilterCommand(id, this, m_filterPopup.GetList()))
            Refilter();
        return TRUE;
    }
    return COCTRLPDialog::OnCommand(wParam, lParam);
}

// Answers notices from the viewers. Only the copy request has a meaningful result, the permission
// answer; the others return 1.
LRESULT CCompareViewsDlg::OnViewerNotice(WPARAM code, LPARAM value)
{
    switch (code) {
    case OIPIV_NOTIFY_MOUSE_MODE:
        // A new mouse tool is passed to the other viewers here only while the views are not
        // linked.
        if (!qm::pages::IsLinkViewsOn())
            qm::pages::ShareViewerTool(ShownViewers(), static_cast<int>(value));
        return 1;
    case OIPIV_NOTIFY_BEFORE_COPY: return qm::pages::AnswerCopyPermission();
    case OIPIV_NOTIFY_COPIED: RecordCopy(reinterpret_cast<HWND>(value)); return 1;
    default: return 1;
    }
}

BOOL CCompareViewsDlg::DestroyWindow()
{
    // The flag lets the former status window be restored once only, and not at all if OnInitDialog
    // never took it over. It must happen before m_status is destroyed with the dialog.
    if (m_statusHosted) {
        COSPStatusGenericWndStatusDisplayManager::Global().SetStatusWindow(m_previousStatusHost);
        m_statusHosted = FALSE;
    }
    m_filterPopup.Destroy();
    m_toolTip.reset();
    return COCTRLPDialog::DestroyWindow();
}
