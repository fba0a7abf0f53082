// The modality field pages: the query's modality criterion (with an optional
// "All Dental Modalities" entry), the query's set of modalities that may be
// downloaded from remote servers, and the worklist's capture choice: a
// modality, a tooth progression, a capture extension or a capture script for
// the next capture.
#pragma once

#include <vector>

#include "controls/bitmap_button.h"
#include "controls/color_static.h"
#include "controls/object_combo_box.h"
#include "controls/two_string_combo_box.h"
#include "pages/field_page_base.h"

class COSPToothProgression;
namespace qm::capture {
class CIXDLLObject;
class CCaptureScript;
}  // namespace qm::capture

// What "All Dental Modalities" stands for in a query.
constexpr const char* kAllDentalModalityCodes = "IO;PX;DX;XC;CR;ES;OT;CT";

class CFieldPage_Modality : public CFieldPage_BASE {
public:
    static constexpr UINT IDD = 26029;
    static constexpr UINT IDC_COMBO = 13107;
    static constexpr UINT IDC_CAPTION = 1052;

    explicit CFieldPage_Modality(CWnd* parent);

    BOOL OnInitDialog() override;
    BOOL Refresh() override;
    void Deactivate() override {}
    void EnableFields(BOOL dataEntryAllowed, BOOL enable) override;
    void ClearFields() override;

    CString ReadModality();
    // Null selects "All Dental Modalities" (when offered); empty the blank entry.
    void SetModality(const char* code);
    COCTRLP2StringComboBox& GetCombo() { return m_combo; }

protected:
    void CreateControls() override;

private:
    void Fill();

    COCTRLP2StringComboBox m_combo;
    COCTRLPColorStatic m_caption;
};

class CFieldPage_ModalityDownloadRestrictions : public CFieldPage_BASE {
public:
    static constexpr UINT IDD = 26075;
    static constexpr UINT IDC_TEXT = 1413;
    static constexpr UINT IDC_BUTTON = 1662;
    static constexpr UINT IDC_CAPTION = 1052;

    explicit CFieldPage_ModalityDownloadRestrictions(CWnd* parent);

    BOOL OnInitDialog() override;
    BOOL Refresh() override { return TRUE; }
    void Deactivate() override {}
    void EnableFields(BOOL dataEntryAllowed, BOOL enable) override;
    void ClearFields() override {}

    // The setting joined with "; ", empty without a restriction.
    static CString ReadSetting();
    COCTRLPColorStatic& GetText() { return m_text; }
    COCTRLPBitmapButton& GetButton() { return m_button; }

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ShowSetting();
    void OnChoose();

    COCTRLPColorStatic m_text, m_caption;
    COCTRLPBitmapButton m_button;
};

class CFieldPage_ModalityProgressionLayout : public CFieldPage_BASE {
public:
    static constexpr UINT IDD = 26034;
    static constexpr UINT IDC_COMBO = 1144;
    static constexpr UINT IDC_CAPTION = 1052;

    enum EntryKind : DWORD {
        kBlank = 0,
        kModality = 1,
        kProgression = 2,
        kCaptureExtension = 3,
        kCaptureScript = 4,
        kSeparator = 5,
    };

    explicit CFieldPage_ModalityProgressionLayout(CWnd* parent);

    BOOL OnInitDialog() override;
    BOOL Refresh() override;
    void Deactivate() override {}
    void EnableFields(BOOL dataEntryAllowed, BOOL enable) override;
    void ClearFields() override;
    // The first entry whose first text equals the text; else the blank one.
    virtual void SelectChoice(const char* text);

    // The modality code ("IO" for a progression, empty for an extension or a
    // script); makes the chosen progression, extension or script pending.
    CString ReadChoice();
    COCTRLPComboBox& GetCombo() { return m_combo; }

protected:
    void CreateControls() override;

private:
    void Fill();
    // Each entry's second value is its index in the list of its kind.
    int AddObjectEntry(EntryKind kind, const char* first, const char* second, UINT bitmap, size_t index);

    COCTRLPComboBox m_combo;
    COCTRLPColorStatic m_caption;
    std::vector<CString> m_modalities;
    std::vector<COSPToothProgression*> m_progressions;
    std::vector<qm::capture::CIXDLLObject*> m_extensions;
    std::vector<qm::capture::CCaptureScript*> m_scripts;
};
