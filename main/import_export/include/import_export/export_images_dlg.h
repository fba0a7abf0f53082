// CExportImagesDlg: the options every export asks before anything is
// written: target folder, format, DICOM compression, file-name base, the
// overwrite or append action, the XML, section, split, real-time filter and
// resize options, the image kinds allowed, and what the resize box makes of
// the first image. OK writes the export settings first and then checks the
// size, the folder and the base (a refused check leaves the dialog open
// with the settings already written).
#pragma once

#include <cstdint>

#include "controls/color_static.h"
#include "controls/dialog_base.h"
#include "controls/image_check_box.h"
#include "controls/information_box.h"
#include "controls/owner_drawn_button.h"
#include "controls/two_string_combo_box.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_ctrl.h"

class COIPImage;

class CExportImagesDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 266;
    static constexpr UINT IDC_HEADER = 1571, IDC_TARGET_LABEL = 1572, IDC_TARGET = 1494, IDC_BROWSE = 1018,
                          IDC_FORMAT_LABEL = 1270, IDC_FORMAT = 1575, IDC_COMPRESSION_LABEL = 1272,
                          IDC_COMPRESSION = 1674, IDC_BASE_KIND_LABEL = 1273, IDC_BASE_KIND = 1577,
                          IDC_BASE_LABEL = 1274, IDC_BASE = 1578, IDC_ADVANCED = 1675, IDC_ACTION_LABEL = 1271,
                          IDC_ACTION = 1576, IDC_XML = 1604, IDC_SECTION = 1605, IDC_SPLIT = 1608,
                          IDC_REAL_TIME = 1607, IDC_RESIZE = 1606, IDC_SIZE = 1679, IDC_REDUCTION_LABEL = 1695,
                          IDC_REDUCTION = 1694, IDC_SIZE_INFO = 1556, IDC_KINDS_LABEL = 1713, IDC_KINDS = 1714,
                          IDC_NOTE = 1555, IDC_DICOM_NOTE = 1696;
    static constexpr UINT kHeaderBitmap = 267, kBrowseBitmap = 133;

    explicit CExportImagesDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // Inputs, set before the dialog runs.
    uint32_t imageCount = 0;
    BOOL dicomFormatsOffered = TRUE;
    BOOL selectionAvailable = FALSE;
    BOOL realTimeFilterOffered = TRUE;
    const COIPImage* previewImage = nullptr;
    // What a DICOM export writes, which the dialog says under the format: the
    // image as shown (always a derived 8-bit copy), and the deepest Bits
    // Stored among the images (0 when none is deeper than 8).
    BOOL exportsShownImage = FALSE;
    uint32_t deepestStoredBits = 0;

    CEdit& GetTargetEdit() { return m_target; }
    COCTRLPButton& GetBrowseButton() { return m_browse; }
    CComboBox& GetFormatList() { return m_format; }
    CComboBox& GetCompressionList() { return m_compression; }
    COCTRLP2StringComboBox& GetBaseKindList() { return m_baseKind; }
    CEdit& GetBaseEdit() { return m_base; }
    CButton& GetAdvancedButton() { return m_advanced; }
    COCTRLP2StringComboBox& GetActionList() { return m_action; }
    COCTRLPCheckBox& GetXmlBox() { return m_xml; }
    COCTRLPCheckBox& GetSectionBox() { return m_section; }
    COCTRLPCheckBox& GetSplitBox() { return m_split; }
    COCTRLPCheckBox& GetRealTimeBox() { return m_realTime; }
    COCTRLPCheckBox& GetResizeBox() { return m_resize; }
    CEdit& GetSizeEdit() { return m_size; }
    CComboBox& GetReductionList() { return m_reduction; }
    COCTRLPColorStatic& GetSizeInfo() { return m_sizeInfo; }
    COCTRLPColorStatic& GetDicomNote() { return m_dicomNote; }
    CListCtrl& GetKindsList() { return m_kinds; }
    COCTRLPInformationBox& GetHeader() { return m_header; }
    CButton& GetOkButton() { return m_ok; }
    CButton& GetCancelButton() { return m_cancel; }

protected:
    void CreateControls() override;

private:
    void FillFormats();
    void FillCompressions();
    void FillBaseKinds();
    void FillActions();
    void FillReductions();
    void FillKinds();
    void ApplyFormat();
    void ApplyBaseRule(bool opening);
    void ApplyResizeEnabling();
    // The note on what a DICOM export writes, for the format and options chosen.
    void UpdateDicomNote();
    // Writes the size information; with the reduction flag, also the
    // reduction field from the parsed box.
    void UpdateSizeInformation(bool writeReduction);
    void ApplyReduction(double percent);
    void ApplyAdvancedLayout();
    void Browse();
    void ToggleKind(int row);
    DWORD PreviewWidth() const;
    DWORD PreviewHeight() const;

    COCTRLPInformationBox m_header;
    COCTRLPColorStatic m_targetLabel, m_formatLabel, m_compressionLabel, m_baseKindLabel, m_baseLabel,
        m_actionLabel, m_reductionLabel, m_sizeInfo, m_kindsLabel, m_note, m_dicomNote;
    CEdit m_target, m_base, m_size;
    COCTRLPButton m_browse;
    CComboBox m_format, m_compression, m_reduction;
    COCTRLP2StringComboBox m_baseKind, m_action;
    CButton m_advanced, m_ok, m_cancel;
    COCTRLPCheckBox m_xml, m_section, m_split, m_realTime, m_resize;
    CListCtrl m_kinds;
    // Set while the dialog writes the size or reduction field itself.
    bool m_updating = false;
    CRect m_fullRect;
};
