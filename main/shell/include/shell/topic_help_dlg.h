// CTopicHelpDlg: a help window listing the replaceable strings of texts on
// images, or the characters of string formats, in a notes pane.
#pragma once

#include "controls/white_page_notes.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/static_ctrl.h"

class CTopicHelpDlg : public CDialog {
public:
    static constexpr UINT IDD = 26066;
    static constexpr UINT IDC_TITLE = 1023;
    static constexpr UINT IDC_NOTES = 1024;

    enum Topic { ReplaceableStrings, StringFormats };

    explicit CTopicHelpDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;

    // Each builds the dialog of its topic and runs it modally.
    static INT_PTR ShowReplaceableStrings(CWnd* parent = nullptr);
    static INT_PTR ShowStringFormats(CWnd* parent = nullptr);

    // The topic's title and notes; called after the window exists.
    void BuildTopic(Topic topic);

    CString m_title;
    COCTRLPWhitePageNotes& GetNotes() { return m_notes; }
    CButton& GetOkButton() { return m_ok; }

    // The fonts, size in tenths of a point: A the introduction, B the
    // headings, C the monospaced lines.
    LOGFONT m_fontA{}, m_fontB{}, m_fontC{};

protected:
    void CreateControls() override;

private:
    static INT_PTR Show(Topic topic, CWnd* parent);

    CStatic m_titleText;
    COCTRLPWhitePageNotes m_notes;
    CButton m_ok;
};
