// The modeless information box shown while the program waits for something
// (a background download): one box at a time, top-most, over the main window.
#pragma once

#include "controls/information_box.h"
#include "platform/ui/dialog.h"

class CModelessMessageDlg : public CDialog {
public:
    static constexpr UINT IDD = 301;
    static constexpr UINT IDC_BOX = 1000;

    explicit CModelessMessageDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;

    UINT m_iconId = 0;
    COLORREF m_iconTransparent = RGB(255, 0, 255);
    CString m_caption;
    CString m_message;
    COLORREF m_titleColor = RGB(255, 255, 255);
    COLORREF m_textColor = RGB(224, 224, 224);

    COCTRLPInformationBox& GetBox() { return m_box; }
    bool HasBox() const { return m_boxCreated; }

private:
    COCTRLPInformationBox m_box;
    bool m_boxCreated = false;
};

// Icon resource 30008.
void ShowModelessMessage(const char* caption, const char* message, COLORREF titleColor, COLORREF textColor);
// Closes any box, then shows a new one.
void ShowModelessMessageWithIcon(UINT iconId, const char* caption, const char* message, COLORREF titleColor,
                                 COLORREF textColor);
void CloseModelessMessage();
// The box on screen, null when none.
CModelessMessageDlg* GetModelessMessage();
