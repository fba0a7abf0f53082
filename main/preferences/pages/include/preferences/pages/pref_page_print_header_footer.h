// CPrefPagePrint_HeaderFooter: "Printed Header And Footer": the tagged texts
// of the page header and of the four kinds of footer, each picked from the
// tags of its kind or typed, and the header and footer fonts.
#pragma once

#include "controls/color_static.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"

class CPrefPagePrint_HeaderFooter : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 26054;
    static constexpr UINT IDC_HEADER_LEFT = 1694;
    static constexpr UINT IDC_HEADER_RIGHT = 1698;
    static constexpr UINT IDC_SINGLE_LEFT = 1695;
    static constexpr UINT IDC_SINGLE_MIDDLE = 1699;
    static constexpr UINT IDC_SINGLE_RIGHT = 1700;
    static constexpr UINT IDC_MULTIPLE_LEFT = 1696;
    static constexpr UINT IDC_MULTIPLE_MIDDLE = 1705;
    static constexpr UINT IDC_MULTIPLE_RIGHT = 1706;
    static constexpr UINT IDC_CONTACT_LEFT = 1697;
    static constexpr UINT IDC_CONTACT_MIDDLE = 1708;
    static constexpr UINT IDC_CONTACT_RIGHT = 1709;
    static constexpr UINT IDC_LAYOUT_LEFT = 1711;
    static constexpr UINT IDC_LAYOUT_MIDDLE = 1712;
    static constexpr UINT IDC_LAYOUT_RIGHT = 1713;
    static constexpr UINT IDC_HEADER_FONT = 1701;
    static constexpr UINT IDC_FOOTER_FONT = 1702;
    static constexpr int kTextCount = 14;
    static constexpr int kGroupCount = 5;

    CPrefPagePrint_HeaderFooter();
    ~CPrefPagePrint_HeaderFooter() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The page's font records, in stored form (size in tenths in the width).
    const LOGFONT& GetHeaderFont() const { return m_headerFont; }
    const LOGFONT& GetFooterFont() const { return m_footerFont; }

protected:
    void CreateControls() override;

private:
    // The font dialog over a stored record; the record changes on OK only.
    void ChooseFont(LOGFONT& font);

    COCTRLPColorStatic m_groupLabels[kGroupCount];
    CComboBox m_texts[kTextCount];
    CButton m_headerFontButton;
    CButton m_footerFontButton;
    LOGFONT m_headerFont{};
    LOGFONT m_footerFont{};
};
