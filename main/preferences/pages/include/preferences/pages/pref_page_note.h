// CPrefPageNote: an option page with only a picture and a note, for hosts
// that build their own list of option pages (the first-run set-up puts one
// in front of its pages). It stores nothing. Its note takes the width the
// list offers, up to its design width, and wraps: the host's list need not
// be as wide as the note's one line.
#pragma once

#include "controls/bitmap_window.h"
#include "controls/color_static.h"
#include "controls/scrollable_options_dialog.h"

class CPrefPageNote : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 13119;
    static constexpr UINT IDC_PICTURE = 1568;
    static constexpr UINT IDC_NOTE = 1555;
    static constexpr UINT kPicture = 13075;

    CPrefPageNote();
    CPrefPageNote(LPCTSTR title, LPCTSTR note, COLORREF colour, BOOL largeText, int bold, CWnd* parent);
    ~CPrefPageNote() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    // The narrowest the page wraps its note to, after the left offset.
    int GetRequiredWidth(int clientWidth, int leftOffset) override;
    // The page and its note as wide as the layout allows, at most the design width.
    CPoint Layout(int x, int y, int width, const CRect& listClient) override;

    const CString& GetTitle() const { return m_title; }
    COCTRLPColorStatic& GetNote() { return m_note; }
    COCTRLPBitmap& GetPicture() { return m_picture; }

protected:
    void CreateControls() override;
    CRect Units(int left, int top, int width, int height);

private:
    CString m_noteText;
    CString m_title;
    COLORREF m_colour = 0x800000;
    // Bold only when exactly 1.
    int m_bold = 0;
    BOOL m_largeText = FALSE;
    COCTRLPBitmap m_picture;
    COCTRLPColorStatic m_note;
};
