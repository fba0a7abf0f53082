// CPrefPageImageDeletion: "Image Deletion": whether images may be deleted,
// where a deleted file goes and how the deletion is confirmed. Kept in the
// shared file; the image pages act on them.
#pragma once

#include "controls/color_static.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/combo_box.h"

class CPrefPageImageDeletion : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 13127;
    static constexpr UINT IDC_POLICY_LABEL = 1586;
    static constexpr UINT IDC_POLICY = 1584;
    static constexpr UINT IDC_ACTION_LABEL = 1587;
    static constexpr UINT IDC_ACTION = 1585;
    static constexpr UINT IDC_CONFIRMATION_LABEL = 1589;
    static constexpr UINT IDC_CONFIRMATION = 1588;

    CPrefPageImageDeletion();
    ~CPrefPageImageDeletion() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;

protected:
    void CreateControls() override;

private:
    COCTRLPColorStatic m_policyLabel;
    CComboBox m_policy;
    COCTRLPColorStatic m_actionLabel;
    CComboBox m_action;
    COCTRLPColorStatic m_confirmationLabel;
    CComboBox m_confirmation;
};
