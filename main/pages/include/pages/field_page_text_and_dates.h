// The field pages that take one value each: a captioned line of text (used
// for several criteria, told apart by field key), a from-to date pair with
// calendar buttons, the worklist's accession number (which tells a barcode
// scan from typing by the speed of the keystrokes and then asks the host to
// query at once), and the study description with the site's list of known
// descriptions.
#pragma once

#include "controls/bitmap_button.h"
#include "controls/color_static.h"
#include "controls/cue_edit.h"
#include "pages/field_page_base.h"
#include "platform/ole_date_time.h"
#include "platform/ui/combo_box.h"
#include "utility/input_speed_tracker.h"
#include "utility_ui/window_timer.h"

// Caption looks shared by the text and date pages: -1 is the default colour;
// bold 1 gives weight 800, anything else 400.
struct FieldCaptionLook {
    CString caption;
    CString cue;
    COLORREF colour = static_cast<COLORREF>(-1);
    int bold = 0;
};

class CFieldPage_String : public CFieldPage_BASE {
public:
    static constexpr UINT IDD = 26027;
    static constexpr UINT IDC_EDIT = 1026;
    static constexpr UINT IDC_CAPTION = 1052;

    CFieldPage_String(CWnd* parent, int32_t fieldKey, FieldCaptionLook look);

    BOOL OnInitDialog() override;
    BOOL Refresh() override { return TRUE; }
    void Deactivate() override {}
    void EnableFields(BOOL dataEntryAllowed, BOOL enable) override;
    void ClearFields() override;

    CString ReadText();
    void SetText(const char* text);
    COCTRLPEdit& GetEdit() { return m_edit; }
    COCTRLPColorStatic& GetCaption() { return m_caption; }

protected:
    void CreateControls() override;

private:
    FieldCaptionLook m_look;
    COCTRLPEdit m_edit;
    COCTRLPColorStatic m_caption;
};

class CFieldPage_DateRange : public CFieldPage_BASE {
public:
    static constexpr UINT IDD = 26028;
    static constexpr UINT IDC_FROM = 1661;
    static constexpr UINT IDC_TO = 1662;
    static constexpr UINT IDC_FROM_CALENDAR = 1705;
    static constexpr UINT IDC_TO_CALENDAR = 1706;
    static constexpr UINT IDC_CAPTION = 1052;
    static constexpr UINT IDC_TO_TEXT = 1053;

    CFieldPage_DateRange(CWnd* parent, int32_t fieldKey, FieldCaptionLook look);

    BOOL OnInitDialog() override;
    BOOL Refresh() override { return TRUE; }
    void Deactivate() override {}
    void EnableFields(BOOL dataEntryAllowed, BOOL enable) override;
    void ClearFields() override;

    // Ordered and completed: one edge alone is a single day; both 0 is no
    // date criterion.
    void ReadRange(DATE& from, DATE& to);
    COCTRLPEdit& GetFromEdit() { return m_from; }
    COCTRLPEdit& GetToEdit() { return m_to; }
    COCTRLPBitmapButton& GetFromButton() { return m_fromButton; }
    COCTRLPBitmapButton& GetToButton() { return m_toButton; }

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void OnCalendar(BOOL fromEdge);

    FieldCaptionLook m_look;
    COCTRLPEdit m_from, m_to;
    COCTRLPBitmapButton m_fromButton, m_toButton;
    COCTRLPColorStatic m_caption, m_toText;
};

class CFieldPage_Accession : public CFieldPage_BASE {
public:
    static constexpr UINT IDD = 26033;
    static constexpr UINT IDC_EDIT = 1270;
    static constexpr UINT IDC_CAPTION = 1065;
    static constexpr UINT kQueryDelay = 1500;
    // Scanners type far faster than this per character.
    static constexpr DWORD kScanAverageLimit = 200;

    explicit CFieldPage_Accession(CWnd* parent);

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    BOOL Refresh() override;
    void Deactivate() override;
    void EnableFields(BOOL dataEntryAllowed, BOOL enable) override;
    void ClearFields() override;

    CString ReadAccession();
    // Whether the text as it stands now came from a scanner.
    BOOL CountsAsScanned() const;
    // Tests give the typing its clock.
    void SetTickSource(COSPStopwatch::TickSource source);
    COCTRLPEdit& GetEdit() { return m_edit; }
    const COSPTimer& GetQueryTimer() const { return m_queryTimer; }
    const COSPInputSpeedTracker& GetTyping() const { return m_typing; }

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;

private:
    void OnTextChanged();

    COCTRLPEdit m_edit;
    COCTRLPColorStatic m_caption;
    COSPTimer m_queryTimer;
    COSPInputSpeedTracker m_typing;
};

class CFieldPage_StudyDesc : public CFieldPage_BASE {
public:
    static constexpr UINT IDD = 26041;
    static constexpr UINT IDC_COMBO = 1522;
    static constexpr UINT IDC_CAPTION = 1052;

    // addTyped: the worklist's page adds a new description to the list when
    // it is read.
    CFieldPage_StudyDesc(CWnd* parent, BOOL addTyped, COLORREF colour = static_cast<COLORREF>(-1), int bold = 0);

    BOOL OnInitDialog() override;
    BOOL Refresh() override;
    void Deactivate() override {}
    void EnableFields(BOOL dataEntryAllowed, BOOL enable) override;
    void ClearFields() override;

    CString ReadDescription();
    CComboBox& GetCombo() { return m_combo; }

protected:
    void CreateControls() override;

private:
    void FillCombo();

    BOOL m_addTyped;
    COLORREF m_colour;
    int m_bold;
    CComboBox m_combo;
    COCTRLPColorStatic m_caption;
};
