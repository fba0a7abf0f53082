// CPrintServerDefinitionDlg ("Print Server Definition"): one DICOM printer
// definition on three pages (General, Image Specific, Annotations). The
// opener copies a printer into m_printer, may set m_readOnly (the printer's
// identity then cannot be changed) and takes m_printer back after OK. A
// page loads its controls when it becomes active and stores them when left;
// OK stores every page that was made, then checks the identity fields.
#pragma once

#include "controls/dialog_base.h"
#include "controls/owner_drawn_button.h"
#include "controls/property_sheet_control.h"
#include "dicom_client/print_server_entry.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/spin_button_ctrl.h"
#include "platform/ui/static_ctrl.h"

class CPrintServerPage1 : public CPropertyPage {
public:
    static constexpr UINT IDD = 13058;
    explicit CPrintServerPage1(CKoDicomPrintServerEntry& printer, const BOOL& readOnly);
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void Load();
    void Store();

    CEdit m_name, m_clientAe, m_serverAe, m_host, m_port, m_copies;
    CSpinButtonCtrl m_copiesSpin;
    CComboBox m_printableTypes, m_priority, m_medium, m_filmSize, m_orientation, m_format, m_destination;

protected:
    void CreateControls() override;

private:
    CKoDicomPrintServerEntry& m_printer;
    const BOOL& m_readOnly;
    CStatic m_labels[13];
};

class CPrintServerPage2 : public CPropertyPage {
public:
    static constexpr UINT IDD = 13059;
    explicit CPrintServerPage2(CKoDicomPrintServerEntry& printer);
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void Load();
    void Store();

    CComboBox m_resolution, m_magnification, m_polarity, m_trim, m_decimateCrop, m_borderDensity, m_emptyDensity;
    CEdit m_smoothing, m_configuration, m_minimumDensity, m_maximumDensity, m_borderDensityValue,
        m_emptyDensityValue;

protected:
    void CreateControls() override;

private:
    CKoDicomPrintServerEntry& m_printer;
    CStatic m_labels[11], m_note;
};

class CPrintServerPage3 : public CPropertyPage {
public:
    static constexpr UINT IDD = 13064;
    explicit CPrintServerPage3(CKoDicomPrintServerEntry& printer);
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void Load();
    void Store();
    // The text settings follow the manual box, the annotation fields theirs.
    void ApplyEnabling();

    CButton m_textOnImage, m_bold, m_whiteOnBlack, m_annotationObject, m_inFilmSession;
    CComboBox m_amount, m_position, m_placement, m_textSize;
    CEdit m_annotationFormat, m_annotationPosition;
    CStatic m_textSizeLabel, m_formatLabel, m_positionLabel;

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CKoDicomPrintServerEntry& m_printer;
    CStatic m_notes[3];
};

class CPrintServerDefinitionDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 13057;
    static constexpr UINT IDC_PAGES = 1000;

    explicit CPrintServerDefinitionDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

    CKoDicomPrintServerEntry m_printer;
    BOOL m_readOnly = FALSE;

    CPrintServerPage1& General() { return m_general; }
    CPrintServerPage2& ImageSpecific() { return m_image; }
    CPrintServerPage3& Annotations() { return m_annotations; }
    COCTRLPPropertySheetControl& Pages() { return m_sheet; }
    CButton& OkButton() { return m_ok; }
    CButton& CancelButton() { return m_cancel; }

protected:
    void CreateControls() override;

private:
    CStatic m_placeholder;
    COCTRLPButton m_ok, m_cancel;
    CPrintServerPage1 m_general;
    CPrintServerPage2 m_image;
    CPrintServerPage3 m_annotations;
    COCTRLPPropertySheetControl m_sheet;
};
