// CPrefPageDICOM: "Dicom Options": the communication window and log and
// storage commitment (this computer), the organisation's UID root (this
// computer; refused unless it is a valid root that leaves room for the
// generated parts) and the institution texts (shared).
#pragma once

#include "controls/color_static.h"
#include "controls/image_check_box.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/edit.h"

class CPrefPageDICOM : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 145;
    static constexpr UINT IDC_SHOW_WINDOW = 1071;
    static constexpr UINT IDC_LOG = 1076;
    static constexpr UINT IDC_STORAGE_COMMITMENT = 1081;
    static constexpr UINT IDC_BASE_UID_LABEL = 1092;
    static constexpr UINT IDC_BASE_UID = 1112;
    static constexpr UINT IDC_BASE_UID_NOTE = 1111;
    static constexpr UINT IDC_INSTITUTION_LABEL = 1262;
    static constexpr UINT IDC_INSTITUTION = 1277;
    static constexpr UINT IDC_DEPARTMENT_LABEL = 1265;
    static constexpr UINT IDC_DEPARTMENT = 1279;
    static constexpr UINT IDC_ADDRESS_LABEL = 1266;
    static constexpr UINT IDC_ADDRESS = 1280;

    CPrefPageDICOM();
    ~CPrefPageDICOM() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;

protected:
    void CreateControls() override;

private:
    COCTRLPCheckBox m_showWindow;
    COCTRLPCheckBox m_log;
    COCTRLPCheckBox m_storageCommitment;
    COCTRLPColorStatic m_baseUidLabel;
    CEdit m_baseUid;
    COCTRLPColorStatic m_baseUidNote;
    COCTRLPColorStatic m_institutionLabel;
    CEdit m_institution;
    COCTRLPColorStatic m_departmentLabel;
    CEdit m_department;
    COCTRLPColorStatic m_addressLabel;
    CEdit m_address;
};
