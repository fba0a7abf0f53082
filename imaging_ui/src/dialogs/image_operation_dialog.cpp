/*
 * Runs a modal dialog that shows the source image beside a preview of an operation, with the
 * operation's parameter dialog below. A view or size change restarts a countdown; when it runs
 * out, the parameter dialog's Preview is applied to the visible part of the source. OK applies the
 * operation to the whole source and leaves the output in m_result, which
 * OIPRunImageOperationDialog turns into the returned image. m_busy marks a running operation,
 * because messages can still arrive during one, and m_previewPending remembers a preview that came
 * due meanwhile.
 */
#include "imaging_ui/image_operation_dialog.h"

#include <algorithm>

#include "platform/ui/cursor.h"
#include "platform/ui/gdi.h"
#include "platform/ui/system_metrics.h"
#include "utility_ui/drawing_helpers.h"
#include "utility_ui/status_window_display.h"
#include "utility_ui/text_measure.h"
#include "utility/translator.h"

namespace {

constexpr COLORREF kTitleColour = 0x800000;  // navy
constexpr int kOperationDialogMargin = 5;
constexpr int kPaneGap = 2;
constexpr int kMinimumWidth = 1024;
constexpr int kMinimumHeight = 768;

}  // namespace

COIPImageOperationDialog::COIPImageOperationDialog(CWnd* parent) : COCTRLPDialog(0, parent)
{
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX);
}

COIPImageOperationDialog::~COIPImageOperationDialog()
{
    // Destroying the window here runs OnDestroy while the members it works on still exist.
    if (GetSafeHwnd())
        DestroyWindow();
    // A dialog that never opened still owns its parameter dialog.
    m_parameterList.reset();
    m_parameterDialog.reset();
    m_source.Reset();
    m_result.Reset();
}

void COIPImageOperationDialog::SetOkBitmap(int resourceId, int transparent)
{
    m_okBitmap = resourceId;
    m_okTransparent = transparent;
}

void COIPImageOperationDialog::SetCancelBitmap(int resourceId, int transparent)
{
    m_cancelBitmap = resourceId;
    m_cancelTransparent = transparent;
}

// Takes over the image. Call it before SetParameterDialog, which reads the bit depth from
// m_source. The panes are emptied before Reset drops the image they may be showing.
void COIPImageOperationDialog::SetSourceImage(COIPImage* image)
{
    m_sourcePane.ClearImage();
    m_previewPane.ClearImage();
    m_source.Reset();
    m_source.image = image;
}

// Takes ownership of the dialog. The list that may hold the old one is dropped first, and the new
// one gets a pointer to the member m_source, so it must not outlive this object.
void COIPImageOperationDialog::SetParameterDialog(COIPImageOperationParameterDialogBASE* dialog)
{
    m_parameterList.reset();
    m_parameterDialog.reset(dialog);
    if (!dialog)
        return;
    dialog->owner = this;
    dialog->source = &m_source;
    // Only a 24-bit source clears the flag; other depths, or no source at all, give 1.
    dialog->singleChannel = m_source.image && m_source.image->GetBitsPerPixel() == 24 ? 0 : 1;
}

// Begins the wait anew, so a burst of changes leads to one preview after the last of them. The
// title is refreshed while the timer is stopped and shows the plain caption until the first tick.
void COIPImageOperationDialog::RestartPreviewCountdown()
{
    m_previewTimer.Stop();
    m_countdown = OIP_PREVIEW_TICKS;
    RefreshPreviewTitle();
    m_previewTimer.Start(this, OIP_PREVIEW_TICK_MS);
}

void COIPImageOperationDialog::RefreshPreviewTitle()
{
    if (!m_previewTitle.GetSafeHwnd())
        return;
    CString text = OSPTranslate("Operation Preview");
    if (m_previewTimer.IsRunning()) {
        // OnTimer lowers the count before this runs, and the + 1 takes that step back. With ticks
        // of 500 ms, for example, a count of 3 gives 4 * 500 / 1000 = 2 seconds; the division
        // truncates.
        const unsigned long seconds = static_cast<unsigned long>(m_countdown + 1) * OIP_PREVIEW_TICK_MS / 1000;
        if (seconds == 1)
            text = OSPTranslate("Operation Preview (Auto-Updates in 1 second)");
        else
            text.Format(OSPTranslateFormat("Operation Preview (Auto-Updates in %lu second)"), seconds);
    }
    m_previewTitle.SetTextNow(text);
}

void COIPImageOperationDialog::OnTimer(UINT_PTR id)
{
    if (m_previewTimer.IsTimerID(id)) {
        if (--m_countdown <= 0) {
            m_countdown = 0;
            m_previewTimer.Stop();
            // A tick handed out by an operation's Esc test waits for it to end.
            if (m_busy)
                m_previewPending = true;
            else
                RecomputePreview();
        }
        RefreshPreviewTitle();
    }
    COCTRLPDialog::OnTimer(id);
}

// Previews only what the source pane shows at the moment. The visible image belongs to this method
// and is deleted after use; the result is handed to the preview pane. Without a result the pane
// stays empty.
void COIPImageOperationDialog::RecomputePreview()
{
    if (!GetSafeHwnd() || m_busy)
        return;
    m_previewPane.ClearImage();
    if (!m_parameterDialog)
        return;
    COIPImage* visible = m_sourcePane.GetVisibleImage();
    if (!visible)
        return;
    // Set before the work starts, since its progress callback can let timer and button messages
    // in, and a second run must not start inside the first.
    m_busy = true;
    COSPStatus& status = COSPStatus::Global();
    const UINT level = status.BeginLevel(OSPTranslate("Performing Enhancement"), 1.0, 0);
    COIPImage* result = nullptr;
    {
        CWaitCursor wait;
        result = m_parameterDialog->Preview(visible, COSPStatus::GetPositionCallback(level));
    }
    delete visible;
    if (result) {
        m_previewPane.SetImage(result, nullptr, TRUE, TRUE);
        m_previewPane.ZoomToFit();
    }
    status.EndLevel(level);
    m_busy = false;
    // A countdown that ended during the work may stand for newer settings, so one more run follows
    // now that m_busy is clear.
    if (m_previewPending) {
        m_previewPending = false;
        RecomputePreview();
    }
}

// Closes only on success. When Apply returns FALSE the dialog stays open for another try, and a
// preview held back during the work is run then; on success the held-back one is dropped. With no
// parameter dialog it closes at once.
void COIPImageOperationDialog::OnOK()
{
    // OK and Cancel that an operation's Esc test hands out meanwhile end nothing.
    if (m_busy)
        return;
    m_previewTimer.Stop();
    RefreshPreviewTitle();
    if (m_parameterDialog) {
        m_busy = true;
        COSPStatus& status = COSPStatus::Global();
        const UINT level = status.BeginLevel(OSPTranslate("Performing Enhancement"), 1.0, 0);
        BOOL applied = FALSE;
        {
            CWaitCursor wait;
            applied = m_parameterDialog->Apply(&m_source, &m_result, COSPStatus::GetPositionCallback(level));
        }
        status.EndLevel(level);
        m_busy = false;
        if (!applied) {
            if (m_previewPending) {
                m_previewPending = false;
                RecomputePreview();
            }
            return;
        }
        m_previewPending = false;
    }
    EndDialog(IDOK);
}

void COIPImageOperationDialog::OnCancel()
{
    // Closing leads to OnDestroy, which deletes the parameter dialog, and its Preview or Apply may
    // still be running further up the call stack.
    if (m_busy)
        return;
    m_previewTimer.Stop();
    EndDialog(IDCANCEL);
}

void COIPImageOperationDialog::OnSize(UINT type, int cx, int cy)
{
    COCTRLPDialog::OnSize(type, cx, cy);
    // Size messages can arrive before the controls exist, when there is nothing to place or
    // preview yet.
    if (!m_okButton.GetSafeHwnd())
        return;
    m_layout.Apply(this);
    RestartPreviewCountdown();
}

BOOL COIPImageOperationDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == OIP_MSG_SOURCE_PANE) {
        *result = OnSourcePaneNotify(wParam, lParam);
        return TRUE;
    }
    return COCTRLPDialog::OnWndMsg(message, wParam, lParam, result);
}

LRESULT COIPImageOperationDialog::OnSourcePaneNotify(WPARAM code, LPARAM value)
{
    switch (code) {
    case OIPIV_NOTIFY_VIEW_CHANGED:
        RestartPreviewCountdown();
        break;
    case OIPIV_NOTIFY_COLOR_PICKED:
        if (m_parameterDialog && m_parameterDialog->GetSafeHwnd())
            m_parameterDialog->PostMessage(OIP_MSG_COLOR_PICKED, 0, value);
        break;
    case OIPIV_NOTIFY_COMMAND:
        m_sourcePane.SetMouseMode(OIPIV_MODE_DROPPER, TRUE);
        break;
    default:
        break;
    }
    return 1;
}

// The source pane's placement is removed and added again so that it fills the preview's half or
// gives it back. Without OK the other button reads Close, yet it still ends with IDCANCEL, so
// OIPRunImageOperationDialog returns null.
void COIPImageOperationDialog::SetPreviewMode(BYTE hidePreview, BYTE hideOk)
{
    const int show = hidePreview ? SW_HIDE : SW_SHOW;
    if (m_previewPane.GetSafeHwnd())
        m_previewPane.ShowWindow(show);
    if (m_previewTitle.GetSafeHwnd())
        m_previewTitle.ShowWindow(show);
    m_layout.Remove(&m_sourcePane);
    AddSourcePaneLayout(hidePreview != 0);
    if (m_okButton.GetSafeHwnd())
        m_okButton.ShowWindow(hideOk ? SW_HIDE : SW_SHOW);
    if (m_cancelButton.GetSafeHwnd()) {
        m_cancelButton.SetWindowText(OSPTranslate(hideOk ? "Close" : "Cancel"));
        m_cancelButton.Invalidate(FALSE);
    }
    if (GetSafeHwnd())
        m_layout.Apply(this);
}

// The pane's old entries must be gone first, as SetPreviewMode sees to, or both right-edge rules
// could be present at once. m_parameterList must exist already, since the pane's bottom hangs on
// it.
void COIPImageOperationDialog::AddSourcePaneLayout(bool fullWidth)
{
    m_layout.Add(&m_sourcePane, OWPCPM_LEFT, kOperationDialogMargin);
    if (fullWidth)
        m_layout.Add(&m_sourcePane, OWPCPM_RIGHT, kOperationDialogMargin);
    else
        m_layout.Add(&m_sourcePane, OWPCPM_RIGHT_AT_MIDDLE);
    m_layout.Add(&m_sourcePane, OWPCPM_TOP_TO_REF_BOTTOM, kPaneGap, &m_sourceTitle);
    m_layout.Add(&m_sourcePane, OWPCPM_BOTTOM_TO_REF_TOP, kPaneGap, m_parameterList.get());
}

// Needs the parameter dialog's window, whose client size decides the height of the list and of the
// whole dialog, so OnInitDialog calls it after SetContent.
BOOL COIPImageOperationDialog::CreateControlsAndLayout()
{
    const int h = OSPGetTextExtent(GetSafeHwnd(), "WWW").cy;
    const int quarterInch = OSPInchesToPixels(0.25, this, FALSE);
    const int halfInch = OSPInchesToPixels(0.5, this, FALSE);
    const int buttonWidth = OSPInchesToPixels(1.5, this, TRUE);
    const CRect square(0, 0, 100, 100);
    const DWORD paneStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN;
    if (!m_sourcePane.Create(square, this, OIP_ID_SOURCE_PANE, paneStyle, WS_EX_CLIENTEDGE) ||
        !m_previewPane.Create(square, this, OIP_ID_PREVIEW_PANE, paneStyle, WS_EX_CLIENTEDGE))
        return FALSE;
    const CRect titleRect(0, 0, 100, h + 4);
    if (!m_sourceTitle.Create(OSPTranslate("Original Image Display"), WS_CHILD | WS_VISIBLE, titleRect, this,
                              OIP_ID_PANE_TITLE) ||
        !m_previewTitle.Create(OSPTranslate("Operation Preview"), WS_CHILD | WS_VISIBLE, titleRect, this,
                               OIP_ID_PANE_TITLE))
        return FALSE;
    const CRect buttonRect(0, 0, buttonWidth, halfInch);
    if (!m_okButton.Create(OSPTranslate("OK"), WS_CHILD | WS_VISIBLE | WS_TABSTOP, buttonRect, this, IDOK) ||
        !m_cancelButton.Create(OSPTranslate("Cancel"), WS_CHILD | WS_VISIBLE | WS_TABSTOP, buttonRect, this,
                               IDCANCEL))
        return FALSE;
    if (!m_statusLine.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, quarterInch), this, OIP_ID_STATUS_LINE))
        return FALSE;

    const uint64_t buttons = m_parameterDialog->GetViewerToolbarButtons();
    m_sourcePane.SetToolbarOptions(TRUE, FALSE, static_cast<DWORD>(buttons), static_cast<DWORD>(buttons >> 32));
    m_sourcePane.SetAutoFit(FALSE);
    m_sourcePane.SetNotifyWindow(this, OIP_MSG_SOURCE_PANE);
    m_previewPane.SetToolbarOptions(FALSE, FALSE, 0, 0);
    m_previewPane.SetAutoFit(TRUE);

    CFont guiFont;
    guiFont.CreateStockObject(DEFAULT_GUI_FONT);
    for (COCTRLPColorStatic* title : {&m_sourceTitle, &m_previewTitle}) {
        title->CopyFont(&guiFont);
        title->SetTextAndFont(title == &m_sourceTitle ? OSPTranslate("Original Image Display")
                                                      : OSPTranslate("Operation Preview"),
                              kTitleColour, TRUE);
        title->SetCenter(TRUE);
        title->SetVerticalCenter(TRUE);
    }
    m_okButton.SetHoverColor(COCTRLPButton::kDerivedHoverColor);
    m_cancelButton.SetHoverColor(COCTRLPButton::kDerivedHoverColor);
    if (m_okBitmap)
        m_okButton.SetBitmap(static_cast<UINT>(m_okBitmap), static_cast<COLORREF>(m_okTransparent));
    if (m_cancelBitmap)
        m_cancelButton.SetBitmap(static_cast<UINT>(m_cancelBitmap), static_cast<COLORREF>(m_cancelTransparent));
    m_statusLine.CopyFont(&guiFont);

    CRect content;
    m_parameterDialog->GetClientRect(content);
    m_parameterList->SetWindowPos(nullptr, 0, 0, content.Width(), content.Height() + 10,
                                  SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    COWPControlPositionManager& l = m_layout;
    // The placement is a chain: Cancel sits in the bottom right corner, OK and the status line
    // follow to its left, the parameter list rests above Cancel, and the panes fill what is left
    // up to the titles.
    l.Add(&m_cancelButton, OWPCPM_RIGHT | OWPCPM_KEEP_SIZE, kOperationDialogMargin);
    l.Add(&m_cancelButton, OWPCPM_BOTTOM | OWPCPM_KEEP_SIZE, kOperationDialogMargin);
    l.Add(&m_okButton, OWPCPM_BOTTOM | OWPCPM_KEEP_SIZE, kOperationDialogMargin);
    l.Add(&m_okButton, OWPCPM_RIGHT_TO_REF_LEFT | OWPCPM_KEEP_SIZE, kOperationDialogMargin, &m_cancelButton);
    l.Add(&m_statusLine, OWPCPM_BOTTOM | OWPCPM_KEEP_SIZE, kOperationDialogMargin);
    l.Add(&m_statusLine, OWPCPM_LEFT, kOperationDialogMargin);
    l.Add(&m_statusLine, OWPCPM_RIGHT_TO_REF_LEFT, kOperationDialogMargin, &m_okButton);
    l.Add(m_parameterList.get(), OWPCPM_LEFT, kOperationDialogMargin);
    l.Add(m_parameterList.get(), OWPCPM_RIGHT, kOperationDialogMargin);
    l.Add(m_parameterList.get(), OWPCPM_BOTTOM_TO_REF_TOP | OWPCPM_KEEP_SIZE, kOperationDialogMargin, &m_cancelButton);
    l.Add(&m_sourceTitle, OWPCPM_LEFT, kOperationDialogMargin);
    l.Add(&m_sourceTitle, OWPCPM_RIGHT_AT_MIDDLE);
    l.Add(&m_sourceTitle, OWPCPM_TOP | OWPCPM_KEEP_SIZE, kOperationDialogMargin);
    l.Add(&m_previewTitle, OWPCPM_LEFT_AT_MIDDLE);
    l.Add(&m_previewTitle, OWPCPM_RIGHT, kOperationDialogMargin);
    l.Add(&m_previewTitle, OWPCPM_TOP | OWPCPM_KEEP_SIZE, kOperationDialogMargin);
    AddSourcePaneLayout(false);
    l.Add(&m_previewPane, OWPCPM_LEFT_AT_MIDDLE);
    l.Add(&m_previewPane, OWPCPM_RIGHT, kOperationDialogMargin);
    l.Add(&m_previewPane, OWPCPM_TOP_TO_REF_BOTTOM, kPaneGap, &m_previewTitle);
    l.Add(&m_previewPane, OWPCPM_BOTTOM_TO_REF_TOP, kPaneGap, m_parameterList.get());

    const int inch = OSPInchesToPixels(1.0, this, FALSE);
    int width = content.Width() + 2 * GetSystemMetrics(SM_CXDLGFRAME);
    // Room for panes, titles and buttons comes on top of the content. At 96 pixels an inch,
    // content 100 high gives 100 + 384 + 144 + 20 = 648 before frame and caption, and the floor
    // below lifts a sum under 768 to 768.
    int height = content.Height() + 4 * inch + inch * 3 / 2 + 20 + 2 * GetSystemMetrics(SM_CYDLGFRAME) +
                 GetSystemMetrics(SM_CYCAPTION);
    width = std::max(width, kMinimumWidth);
    height = std::max(height, kMinimumHeight);
    CWnd* parent = GetParent();
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (GetMonitorInfo(MonitorFromWindow(parent ? parent->GetSafeHwnd() : GetSafeHwnd(), MONITOR_DEFAULTTONEAREST),
                       &monitor)) {
        // Applied after the floor, so the monitor wins: on one 720 high, the height asked for is
        // 720, not 768.
        width = std::min<int>(width, monitor.rcMonitor.right - monitor.rcMonitor.left);
        height = std::min<int>(height, monitor.rcMonitor.bottom - monitor.rcMonitor.top);
    }
    SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindow();
    return TRUE;
}

// The order matters: the parameter list and its content come first, then the controls placed
// around them, then the status routing, which needs the status line's window, and OnHostReady once
// the panes and the source are in place.
BOOL COIPImageOperationDialog::OnInitDialog()
{
    if (!m_parameterDialog)
        return FALSE;
    CString title = m_parameterDialog->GetTitle();
    if (!m_titleSuffix.IsEmpty())
        title += " - " + m_titleSuffix;
    SetWindowText(title);

    enforceMinimumSize = TRUE;
    if (!COCTRLPDialog::OnInitDialog())
        return FALSE;
    SetMinimumSize(kMinimumWidth, kMinimumHeight);

    m_parameterList = std::make_unique<COIPScrollableParametersList>();
    if (!m_parameterList->Create(0, 0, 100, 100, this, OIP_ID_PARAMETER_LIST, WS_CHILD | WS_VISIBLE, 0) ||
        !m_parameterList->SetContent(m_parameterDialog.get())) {
        m_parameterList.reset();
        return FALSE;
    }
    if (!CreateControlsAndLayout())
        return FALSE;
    m_layout.Apply(this);
    RestartPreviewCountdown();

    COSPStatusGenericWndStatusDisplayManager& display = COSPStatusGenericWndStatusDisplayManager::Global();
    m_savedDisplayManager = COSPStatus::Global().SetDisplayManager(&display);
    m_savedStatusWindow = display.SetStatusWindow(&m_statusLine);
    m_statusRouted = true;

    if (!m_source.IsEmpty() && m_source.EnsureImage()) {
        m_sourcePane.SetImage(m_source.image, nullptr, FALSE, FALSE);
        m_sourcePane.ZoomToFit();
    }
    m_parameterDialog->OnHostReady();
    RestartPreviewCountdown();
    return TRUE;
}

// Undoes the routing once; the flag makes it do nothing when OnInitDialog stopped early or on a
// second call. Left in place, the global display would keep a pointer to m_statusLine after this
// dialog is gone.
void COIPImageOperationDialog::RestoreStatusDisplay()
{
    if (!m_statusRouted)
        return;
    m_statusRouted = false;
    COSPStatusGenericWndStatusDisplayManager::Global().SetStatusWindow(m_savedStatusWindow);
    COSPStatus::Global().SetDisplayManager(m_savedDisplayManager);
}

// Stops the timer, then drops the placement rules before the controls they point to, and the list
// before the parameter dialog it holds. m_source and m_result stay, because the result is read
// after DoModal returns.
void COIPImageOperationDialog::OnDestroy()
{
    m_previewTimer.Stop();
    m_layout.RemoveAll();
    if (m_parameterList) {
        m_parameterList->DestroyWindow();
        m_parameterList.reset();
    }
    for (CWnd* control : std::initializer_list<CWnd*>{&m_sourcePane, &m_previewPane, &m_sourceTitle, &m_previewTitle,
                                                       &m_okButton, &m_cancelButton, &m_statusLine})
        if (control->GetSafeHwnd())
            control->DestroyWindow();
    m_parameterDialog.reset();
    RestoreStatusDisplay();
    COCTRLPDialog::OnDestroy();
}

// Takes ownership of dialog on every path, and of image only when takeOwnership is set; otherwise
// the operation works on a clone and the caller keeps the original. Returns null for missing
// input, a failed clone or a cancelled dialog.
COIPImage* OIPRunImageOperationDialog(COIPImageOperationParameterDialogBASE* dialog, CWnd* parent, COIPImage* image,
                                      BYTE takeOwnership, int okBitmap, int okTransparent, int cancelBitmap,
                                      int cancelTransparent, const char* titleSuffix)
{
    COIPImageOperationDialog operation(parent);
    if (!image || !dialog) {
        delete dialog;
        if (takeOwnership)
            delete image;
        return nullptr;
    }
    operation.SetTitleSuffix(titleSuffix);
    operation.SetOkBitmap(okBitmap, okTransparent);
    operation.SetCancelBitmap(cancelBitmap, cancelTransparent);
    COIPImage* source = takeOwnership ? image : image->Clone(TRUE);
    // Only a failed clone gets here, so image still belongs to the caller and is not deleted.
    if (!source) {
        delete dialog;
        return nullptr;
    }
    operation.SetSourceImage(source);
    operation.SetParameterDialog(dialog);
    if (operation.DoModal() != IDOK)
        return nullptr;
    return operation.GetResult().MakeDisplayImage();
}
