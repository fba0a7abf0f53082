// CTopicHelpDlg: the designer's help window for the text of text tiles: a
// centred title over a notes pane listing the text variables a template may
// hold, and OK. It opens centred on the desktop and stays on top.
#pragma once

#include "controls/button_with_help.h"
#include "controls/color_static.h"
#include "controls/dialog_base.h"
#include "controls/white_page_notes.h"
#include "platform/ui/gdi_font.h"

namespace plotwright {

class CTopicHelpDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 238;
    static constexpr UINT IDC_TITLE = 1023;
    static constexpr UINT IDC_NOTES = 1024;
    static constexpr COLORREF kNotesBackground = RGB(200, 200, 222);

    explicit CTopicHelpDlg(CWnd* parent = nullptr);
    ~CTopicHelpDlg() override;

    // Builds the topic: the text variables of text tile templates.
    BOOL OnInitDialog() override;

    // Runs the dialog modally.
    static INT_PTR ShowTextFormatHelp(CWnd* parent);

    CString m_topic;
    COCTRLPColorStatic& GetTitle() { return m_title; }
    COCTRLPWhitePageNotes& GetNotes() { return m_notes; }
    COCTRLPButtonWithHelp& GetOkButton() { return m_ok; }

protected:
    void CreateControls() override;
    // Centred on the desktop, not on the opener.
    void PlaceWindow() override;

private:
    COCTRLPColorStatic m_title;
    COCTRLPWhitePageNotes m_notes;
    COCTRLPButtonWithHelp m_ok;
    CFont m_titleFont;
};

}  // namespace plotwright
