#include "shell/modeless_message.h"

#include "platform/ui/ui_application.h"
#include "utility_ui/window_translation.h"

namespace {

CModelessMessageDlg* g_box = nullptr;

}  // namespace

CModelessMessageDlg::CModelessMessageDlg(CWnd* parent) : CDialog(IDD, parent)
{
    SetTemplateCaption("Dialog");
}

BOOL CModelessMessageDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    SetWindowPos(nullptr, 0, 0, 480, 300, SWP_NOMOVE | SWP_NOZORDER);
    SetWindowText(m_caption);
    CRect client;
    GetClientRect(client);
    m_boxCreated = m_box.Create("", WS_CHILD | WS_VISIBLE, client, this, IDC_BOX) != FALSE;
    if (!m_boxCreated)
        return TRUE;
    m_box.SetTitleWordWrap(TRUE);
    m_box.SetFontSizes(140, 100);
    m_box.background.SetGradient(RGB(0, 0, 64), RGB(35, 35, 142), 3);
    m_box.SetColors(m_titleColor, m_textColor, RGB(192, 192, 192));
    m_box.SetFrameColor(RGB(192, 192, 192));
    if (m_iconId != 0)
        m_box.SetIcon(m_iconId, m_iconTransparent);
    m_box.SetTexts(m_caption, m_message);
    return TRUE;
}

BOOL CModelessMessageDlg::DestroyWindow()
{
    if (m_boxCreated) {
        m_box.DestroyWindow();
        m_boxCreated = false;
    }
    return CDialog::DestroyWindow();
}

void ShowModelessMessage(const char* caption, const char* message, COLORREF titleColor, COLORREF textColor)
{
    ShowModelessMessageWithIcon(30008, caption, message, titleColor, textColor);
}

void ShowModelessMessageWithIcon(UINT iconId, const char* caption, const char* message, COLORREF titleColor,
                                 COLORREF textColor)
{
    CloseModelessMessage();
    auto* box = new CModelessMessageDlg(AfxGetMainWnd());
    box->m_iconId = iconId;
    box->m_caption = caption != nullptr ? caption : "";
    box->m_message = message != nullptr ? message : "";
    box->m_titleColor = titleColor;
    box->m_textColor = textColor;
    if (!box->Create(CModelessMessageDlg::IDD, AfxGetMainWnd())) {
        delete box;
        return;
    }
    g_box = box;
    box->CenterWindow();
    ::SetWindowPos(box->GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
}

void CloseModelessMessage()
{
    if (g_box == nullptr)
        return;
    g_box->DestroyWindow();
    delete g_box;
    g_box = nullptr;
}

CModelessMessageDlg* GetModelessMessage() { return g_box; }
