// CCaptureScriptStepDlg: edits one capture script step: the modality (from
// the configuration's modality restriction), the tooth progression and the
// capture plug-in, each box headed by "-", which leaves the step's field as
// it was. OK keeps the dialog open while the step is not valid.
#pragma once

#include <vector>

#include "capture/capture_script_entry.h"
#include "controls/button_with_help.h"
#include "controls/dialog_base.h"
#include "controls/object_combo_box.h"
#include "platform/ui/static_ctrl.h"

class COSPToothProgression;
struct KRMModalityEntry;

namespace qm::capture {

class CIXDLLObject;

class CCaptureScriptStepDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 675;
    static constexpr UINT IDC_MODALITY = 1470;
    static constexpr UINT IDC_PROGRESSION = 1474;
    static constexpr UINT IDC_EXTENSION = 1472;
    static constexpr UINT IDC_MODALITY_LABEL = 1067;
    static constexpr UINT IDC_PROGRESSION_LABEL = 1072;
    static constexpr UINT IDC_EXTENSION_LABEL = 1709;
    static constexpr COLORREF kEntryColor = 0xDB8A37;

    explicit CCaptureScriptStepDlg(const CCaptureScriptEntry& step, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The modality codes the box offers, before they are checked against
    // the modality table and sorted: from the configuration's restriction.
    static void GetOfferedModalityCodes(CStringArray& codes);

    CCaptureScriptEntry m_step;

    COCTRLPComboBox& GetModalityBox() { return m_modality; }
    COCTRLPComboBox& GetProgressionBox() { return m_progression; }
    COCTRLPComboBox& GetExtensionBox() { return m_extension; }
    COCTRLPButtonWithHelp& GetOkButton() { return m_ok; }
    COCTRLPButtonWithHelp& GetCancelButton() { return m_cancel; }

protected:
    void CreateControls() override;

private:
    void FillModalities();
    void FillExtensions();
    void FillProgressions();
    static void AddDash(COCTRLPComboBox& box, bool twoLines);

    COCTRLPComboBox m_modality, m_progression, m_extension;
    CStatic m_modalityLabel, m_progressionLabel, m_extensionLabel;
    COCTRLPButtonWithHelp m_ok, m_cancel;
    // The boxes' values are 1-based indexes into these (0: the "-" entry).
    std::vector<const KRMModalityEntry*> m_modalities;
    std::vector<CIXDLLObject*> m_extensions;
    std::vector<COSPToothProgression*> m_progressions;
};

}  // namespace qm::capture
