#include "platform/ui/dialog.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QWidget>

#include "platform/ui/ddx.h"
#include "platform/ui/modal_stacking.h"
#include "platform/ui/posted_messages.h"
#include "wnd_internals.h"

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_parentForModal(parent) {}

CDialog::~CDialog()
{
    if (m_loop)
        static_cast<QEventLoop*>(m_loop)->exit(m_ended ? m_result : IDCANCEL);
}

BOOL CDialog::MakeWindow(CWnd* parent, bool modal)
{
    m_modal = modal;
    m_ended = false;
    m_result = -1;
    if (!CreateEx(0, "#32770", m_caption, m_templateStyle & ~WS_VISIBLE, CRect(0, 0, 0, 0), parent, 0))
        return FALSE;
    CreateControls();
    if (GetWidget() && GetWidget()->layout())
        GetWidget()->adjustSize();
    const HWND self = m_hWnd;
    const std::shared_ptr<bool> alive = internals()->alive;
    const LRESULT focusFirst = SendMessage(WM_INITDIALOG, 0, 0);
    if (!*alive || !IsWindow(self))
        return FALSE;
    if (m_ended && !modal)
        return TRUE;
    PlaceWindow();
    if (focusFirst && GetWidget()) {
        // The first control that takes the focus by Tab gets it.
        QWidget* top = GetWidget();
        for (QWidget* w = top->nextInFocusChain(); w && w != top; w = w->nextInFocusChain())
            if (top->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled()) {
                w->setFocus(Qt::TabFocusReason);
                break;
            }
    }
    return TRUE;
}

INT_PTR CDialog::DoModal()
{
    if (m_hWnd)
        return -1;
    // A handler may destroy the dialog and delete it (PostNcDestroy) while
    // the modal run is on the stack; then only locals are left.
    const std::shared_ptr<bool> alive = internals()->alive;
    if (!MakeWindow(m_parentForModal, true))
        return *alive && m_ended ? m_result : -1;
    if (!m_ended) {
        QWidget* widget = GetWidget();
        widget->setWindowModality(Qt::ApplicationModal);
        qm::platform::ui::KeepModalAboveStayOnTopWindows(widget);
        widget->show();
        QEventLoop loop;
        m_loop = &loop;
        const int code = loop.exec(QEventLoop::DialogExec);
        if (!*alive)
            return code;
        m_loop = nullptr;
    }
    const int result = m_result;
    if (m_hWnd)
        DestroyWindow();
    return result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    if (m_hWnd)
        return FALSE;
    m_templateId = templateId;
    if (!MakeWindow(parent, false))
        return FALSE;
    if (!m_ended)
        ShowWindow(SW_SHOW);
    return TRUE;
}

void CDialog::EndDialog(int result)
{
    m_result = result;
    m_ended = true;
    if (m_loop)
        static_cast<QEventLoop*>(m_loop)->exit(result);
    if (!m_modal)
        ShowWindow(SW_HIDE);
}

int CDialog::RunModalLoop(DWORD flags)
{
    if (!m_hWnd || m_loop)
        return -1;
    const std::shared_ptr<bool> alive = internals()->alive;
    m_ended = false;
    m_result = -1;
    if ((flags & MLF_SHOWONIDLE) && !IsWindowVisible())
        ShowWindow(SW_SHOWNORMAL);
    if (!*alive)
        return -1;
    // Showing runs handlers, which may have ended the run already.
    if (m_ended || !m_hWnd)
        return m_ended ? m_result : -1;
    // Above the program's stay-on-top windows for the run only: the dialog
    // goes back to its own place when it ends.
    const bool raised = qm::platform::ui::KeepModalAboveStayOnTopWindows(GetWidget());
    QEventLoop loop;
    m_loop = &loop;
    const int code = loop.exec(QEventLoop::DialogExec);
    if (!*alive)
        return code;
    m_loop = nullptr;
    if (raised && m_hWnd)
        ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return m_ended ? m_result : code;
}

void CDialog::EndModalLoop(int result)
{
    m_result = result;
    m_ended = true;
    if (m_loop)
        static_cast<QEventLoop*>(m_loop)->exit(result);
}

void CDialog::CreateControls() {}

void CDialog::PlaceWindow()
{
    if (GetParent())
        CenterWindow();
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CDataExchange::Failure&) {
        return FALSE;
    }
    return TRUE;
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    const UINT code = HIWORD(wParam);
    if (code != BN_CLICKED)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDOK:
        OnOK();
        return TRUE;
    case IDCANCEL:
        OnCancel();
        return TRUE;
    default:
        return FALSE;
    }
}

void CDialog::OnClose()
{
    // The close box of a dialog is its Cancel button.
    SendMessage(WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), 0);
}

void CDialog::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (key == VK_ESCAPE) {
        SendMessage(WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), 0);
        return;
    }
    if (key == VK_RETURN) {
        // Enter presses the default button when it can be pressed.
        CWnd* button = GetDlgItem(static_cast<int>(m_defaultId));
        if (!button || button->IsWindowEnabled())
            SendMessage(WM_COMMAND, MAKELONG(m_defaultId, BN_CLICKED),
                        button ? reinterpret_cast<LPARAM>(button->GetSafeHwnd()) : 0);
        return;
    }
    CWnd::OnKeyDown(key, repeat, flags);
}

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    // A DS_CONTROL dialog (a property page) is part of its host's
    // navigation, so its host's buttons still take Enter and Esc.
    if ((GetStyle() & (WS_CHILD | DS_CONTROL)) != WS_CHILD || !msg)
        return CWnd::PreTranslateMessage(msg);
    // The key codes of both keys equal their characters, so one test covers
    // WM_CHAR as well.
    const bool key = msg->message == WM_KEYDOWN || msg->message == WM_KEYUP || msg->message == WM_CHAR;
    if (key && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN))
        return TRUE;
    return CWnd::PreTranslateMessage(msg);
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_INITDIALOG) {
        *result = OnInitDialog();
        return TRUE;
    }
    if (message == WM_DESTROY && m_loop) {
        // Destroyed during its modal run (itself or with its owner): DoModal
        // returns EndDialog's result, -1 without one.
        static_cast<QEventLoop*>(m_loop)->exit(m_ended ? m_result : -1);
        m_loop = nullptr;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, result);
}

// Layout

CDialogLayout::CDialogLayout(CWnd* container, int margin, int spacing)
{
    auto* grid = new QGridLayout;
    grid->setContentsMargins(margin, margin, margin, margin);
    grid->setSpacing(spacing);
    if (container && container->GetWidget()) {
        delete container->GetWidget()->layout();
        container->GetWidget()->setLayout(grid);
    }
    m_grid = grid;
}

void CDialogLayout::Add(CWnd* control, int row, int column, int rowSpan, int columnSpan)
{
    if (control && control->GetWidget())
        static_cast<QGridLayout*>(m_grid)->addWidget(control->GetWidget(), row, column, rowSpan, columnSpan);
}

void CDialogLayout::AddButtonRow(int row, std::initializer_list<CWnd*> buttons)
{
    auto* grid = static_cast<QGridLayout*>(m_grid);
    auto* box = new QHBoxLayout;
    box->addStretch(1);
    for (CWnd* button : buttons)
        if (button && button->GetWidget())
            box->addWidget(button->GetWidget());
    grid->addLayout(box, row, 0, 1, std::max(1, grid->columnCount()));
}

void CDialogLayout::SetColumnStretch(int column, int stretch)
{
    static_cast<QGridLayout*>(m_grid)->setColumnStretch(column, stretch);
}

void CDialogLayout::SetRowStretch(int row, int stretch)
{
    static_cast<QGridLayout*>(m_grid)->setRowStretch(row, stretch);
}

DWORD CDialog::GetDialogBaseUnits() const
{
    const QFont font = GetWidget() ? GetWidget()->font() : QApplication::font();
    const QFontMetrics metrics(font);
    // The average over the letters, rounded, as dialog templates measure it.
    const int letters = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int width = std::max(1, (letters / 26 + 1) / 2);
    const int height = std::max(1, metrics.height());
    return MAKELONG(width, height);
}

namespace {
// value × numerator / 4 or 8, rounded half away from zero.
LONG ScaleUnits(LONG value, int numerator, int denominator)
{
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<LONG>(product >= 0 ? (product + half) / denominator : -((-product + half) / denominator));
}
}  // namespace

void CDialog::MapDialogRect(LPRECT rect) const
{
    if (!rect)
        return;
    const DWORD units = GetDialogBaseUnits();
    const int x = LOWORD(units), y = HIWORD(units);
    rect->left = ScaleUnits(rect->left, x, 4);
    rect->right = ScaleUnits(rect->right, x, 4);
    rect->top = ScaleUnits(rect->top, y, 8);
    rect->bottom = ScaleUnits(rect->bottom, y, 8);
}
