// CFieldPage_PatientDemographics: patient ID, last and first name, birth date
// and sex, first page of both field lists. The three text fields offer the
// auto-match pop-up of matching patients; text typed into the ID field is
// offered to the barcode extensions 1500 ms after the last change; the birth
// date is checked whenever it is read.
#pragma once

#include <memory>

#include "controls/bitmap_button.h"
#include "controls/color_static.h"
#include "controls/cue_edit.h"
#include "databases/auto_match_edit.h"
#include "pages/field_page_base.h"
#include "platform/ole_date_time.h"
#include "platform/ui/combo_box.h"
#include "utility_ui/window_timer.h"

class CAutoMatchDlg;

class CFieldPage_PatientDemographics : public CFieldPage_BASE {
public:
    static constexpr UINT IDD = 26025;
    static constexpr UINT IDC_YEAR = 1304;
    static constexpr UINT IDC_MONTH = 1043;
    static constexpr UINT IDC_DAY = 1458;
    static constexpr UINT IDC_LAST_NAME = 1267;
    static constexpr UINT IDC_FIRST_NAME = 1269;
    static constexpr UINT IDC_PATIENT_ID = 13089;
    static constexpr UINT IDC_SEX = 1171;
    static constexpr UINT IDC_CALENDAR = 1675;
    static constexpr UINT IDC_ID_CAPTION = 13088;
    static constexpr UINT IDC_LAST_CAPTION = 13090;
    static constexpr UINT IDC_FIRST_CAPTION = 13091;
    static constexpr UINT IDC_DATE_CAPTION = 13092;
    // From the auto-match edits: a match chosen (lParam its index), Enter
    // without a choice.
    static constexpr UINT kMatchChosenMessage = 0x425;
    static constexpr UINT kEnterWithoutChoiceMessage = 0x427;
    static constexpr UINT kScanDelay = 1500;

    enum MatchSet { QuerySet, WorklistSet };
    // The page whose query the fields start. The worklist screen's page may
    // use the query's auto-match set (when it shows the other patient IDs),
    // so the host is told apart from the set.
    enum Host { QueryHost, WorklistHost };

    CFieldPage_PatientDemographics(CWnd* parent, MatchSet matchSet, Host host);
    ~CFieldPage_PatientDemographics() override;

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    BOOL Refresh() override;
    void Deactivate() override;
    void EnableFields(BOOL dataEntryAllowed, BOOL enable) override;
    void ClearFields() override;

    void SetPatient(const char* firstName, const char* lastName, const char* patientId, DATE birthDate,
                    const char* sex);
    CString ReadPatientID();
    CString ReadLastName();
    CString ReadFirstName();
    // 0 none, kInvalidBirthDate (the operator has been told), else the date.
    DATE ReadBirthDate();
    CString ReadSex();

    // 0 empties the three edits.
    void SetBirthDateFields(DATE date);
    // "YYYY/MM/DD" (any case) empties them; any other text is split at "/".
    void SetBirthDateFields(const char* text);
    void SelectSex(const char* sex);

    CAutoMatchEdit& GetIdEdit() { return m_id; }
    CAutoMatchEdit& GetLastNameEdit() { return m_lastName; }
    CAutoMatchEdit& GetFirstNameEdit() { return m_firstName; }
    COCTRLPEdit& GetYearEdit() { return m_year; }
    COCTRLPEdit& GetMonthEdit() { return m_month; }
    COCTRLPEdit& GetDayEdit() { return m_day; }
    CComboBox& GetSexBox() { return m_sex; }
    COCTRLPBitmapButton& GetCalendarButton() { return m_calendar; }
    CAutoMatchDlg* GetPopup() { return m_popup.get(); }
    const COSPTimer& GetScanTimer() const { return m_scanTimer; }

    // The pop-up's rectangle remembered for every demographics page; the
    // workstation's configuration keeps it from one run to the next.
    static CRect GetRememberedPopupRect();

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void PauseAutoMatch(BOOL pause);
    CString ReadName(CAutoMatchEdit& edit);
    void OnScannedData();
    void OnCalendar();
    LRESULT OnMatchChosen(LPARAM index);

    // The host's own query: the query page's, or the worklist page's.
    void AskHostToQuery();

    MatchSet m_matchSet;
    Host m_host;
    COCTRLPEdit m_year, m_month, m_day;
    CAutoMatchEdit m_lastName, m_firstName, m_id;
    CComboBox m_sex;
    COCTRLPColorStatic m_idCaption, m_lastCaption, m_firstCaption, m_dateCaption;
    COCTRLPBitmapButton m_calendar;
    COSPTimer m_scanTimer;
    std::unique_ptr<CAutoMatchDlg> m_popup;
};
