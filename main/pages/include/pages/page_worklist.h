// CPageWorklist: the main dialog's page 132 "Capture Image - Worklist
// Specification", where every capture starts. The operator queries the
// worklist servers for scheduled orders and continues with one of them, or
// types the patient and study and continues without a query. Either way the
// page fills the current-study context, records the storage servers ticked
// for the capture and the capture choice, and shows the retrieved-images
// page, where the capture runs.
#pragma once

#include <vector>

#include "Ko/DicomDataset.h"
#include "controls/bitmap_button.h"
#include "controls/button_with_help.h"
#include "controls/color_static.h"
#include "controls/color_tab.h"
#include "controls/on_screen_keyboard.h"
#include "controls/scrollable_options_list.h"
#include "controls/tree_view.h"
#include "platform/ole_date_time.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/tool_tip_ctrl.h"
#include "utility_ui/image_list.h"
#include "shell/main_pages.h"
#include "utility_ui/window_timer.h"

class CQuillmossKRMDlg;

class CPageWorklist : public CPropertyPage, public qm::shell::IMainPagePatientFields {
public:
    static constexpr UINT IDD = 132;
    static constexpr UINT IDC_FIELD_LIST = 1000;
    static constexpr UINT IDC_TITLE = 1021;
    static constexpr UINT IDC_SPECIFICATION = 1063;
    static constexpr UINT IDC_CLEAR = 1278;
    static constexpr UINT IDC_RECENT = 1279;
    static constexpr UINT IDC_ALLOW_ENTRY = 1648;
    static constexpr UINT IDC_QUERY = 1046;
    static constexpr UINT IDC_CAPTURE = 1062;
    static constexpr UINT IDC_CONTINUE = 1030;
    static constexpr UINT IDC_GO_BACK = 1027;
    static constexpr UINT IDC_RESULTS = 1049;
    static constexpr UINT IDC_STORAGE_LABEL = 1064;
    static constexpr UINT IDC_STORAGE = 1693;
    static constexpr UINT IDC_KEYBOARD_TAB = 1087;
    static constexpr UINT IDC_KEYBOARD = 1090;
    static constexpr UINT kAccessionScannedMessage = 0x429;
    static constexpr UINT kAutoCaptureDelay = 100;

    explicit CPageWorklist(CQuillmossKRMDlg& dialog);
    ~CPageWorklist() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    BOOL DestroyWindow() override;

    void SetupResultColumns();
    // The search fields into the dataset, checked; FALSE after a message.
    bool BuildWorklistQuery(const Ko::Dicom::Dataset& dataset, bool forQuery, bool allowMissingRequired);
    void RunWorklistQuery(BOOL reportNoServer);
    void ShowResults();
    void OnCaptureImages();
    void OnContinueWithSelectedEntry();
    void ProceedToCapture();
    void SetPatientData(const char* firstName, const char* lastName, const char* patientId, DATE birthDate,
                        const char* sex, const char* species, const char* breed);
    void SetCaptureSelection(const char* text);
    // Data bridged from another application, through the main dialog; a
    // capture choice handed over this way is a capture request.
    void SetPatientFields(const char* firstName, const char* lastName, const char* patientId, double birthDate,
                          const char* sex, const char* species, const char* breed) override
    {
        SetPatientData(firstName, lastName, patientId, birthDate, sex, species, breed);
    }
    void SetModalityProgressionField(const char* text) override
    {
        SetCaptureSelection(text);
        RequestAutomaticCapture();
    }
    void EnableDataEntry(BOOL dataEntryAllowed, BOOL enable);
    void ClearAll();
    void ChooseRecentPatient();
    void OnAllowDataEntry();
    // A bridged capture request: the capture starts shortly after the page shows.
    void RequestAutomaticCapture() { m_captureRequested = TRUE; }

    COCTRLPScrollableOptionsList& GetFieldList() { return m_fieldList; }
    COCTRLPTreeViewCtrl& GetResults() { return m_results; }
    const std::vector<Ko::Dicom::Dataset>& GetAnswers() const { return m_answers; }
    // The answer a result row shows; null for none.
    const Ko::Dicom::Dataset* AnswerOf(HTREEITEM row);
    COCTRLPButtonWithHelp& GetQueryButton() { return m_query; }
    COCTRLPButtonWithHelp& GetCaptureButton() { return m_capture; }
    COCTRLPButtonWithHelp& GetContinueButton() { return m_continue; }
    COCTRLPButtonWithHelp& GetGoBackButton() { return m_goBack; }
    COCTRLPBitmapButton& GetClearButton() { return m_clear; }
    COCTRLPBitmapButton& GetRecentButton() { return m_recent; }
    CToolTipCtrl& GetToolTip() { return m_toolTip; }
    BOOL PreTranslateMessage(MSG* msg) override;
    COCTRLPBitmapButton& GetAllowEntryButton() { return m_allowEntry; }
    CListCtrl& GetStorageList() { return m_storage; }
    const COSPTimer& GetAutoCaptureTimer() const { return m_autoCapture; }
    COCTRLPColorTab& GetKeyboardTab() { return m_keyboardTab; }
    COCTRLPOnScreenKeyboard& GetKeyboard() { return m_keyboard; }
    // The keyboard area is open (the "KEYBOARD" tab toggles it).
    BOOL IsKeyboardAreaOpen() const;
    void ToggleKeyboardArea();

protected:
    void CreateControls() override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;

private:
    void LayoutControls();
    void FillStorageServers();
    void CloseOpenPatient();
    void OnResultClicked();
    void OnResultRightClicked(HTREEITEM row);
    HTREEITEM SelectedRow();

    CQuillmossKRMDlg& m_dialog;
    COCTRLPColorStatic m_title, m_specification, m_storageLabel;
    COCTRLPScrollableOptionsList m_fieldList;
    CRect m_designedList;
    COCTRLPBitmapButton m_clear, m_recent, m_allowEntry;
    COCTRLPButtonWithHelp m_query, m_capture, m_continue, m_goBack;
    CToolTipCtrl m_toolTip;
    // The tip reads its text after the request returns.
    char m_toolTipText[256] = {};
    COCTRLPTreeViewCtrl m_results;
    // The tab tells the page of a click on it.
    class KeyboardTab : public COCTRLPColorTab {
    protected:
        void OnLButtonDown(UINT flags, CPoint point) override;
    };
    KeyboardTab m_keyboardTab;
    COCTRLPOnScreenKeyboard m_keyboard;
    CListCtrl m_storage;
    COSPImageList m_icons;
    std::vector<Ko::Dicom::Dataset> m_answers;
    int m_speciesColumns = -1;
    COSPTimer m_autoCapture;
    BOOL m_captureRequested = FALSE;
    BOOL m_bridgedPending = FALSE;
    BOOL m_controlsMade = FALSE;
};
