/*
 * Entry page for patient ID, names, birth date and sex, filled by typing, by a barcode scan, by
 * choosing an entry from the auto-match pop-up, or by calls from the list functions. Code that
 * fills the ID and name edits pauses their matching meanwhile, so that its own writes do not count
 * as typing. Reads can tidy the text, write it back and, for the birth date, ask the user. After a
 * scan or a choice the page may ask its host to run the query, by posting a message that depends
 * on the host.
 */
#include "pages/field_page_patient_demographics.h"

#include <cstdlib>

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/scrollable_options_list.h"
#include "databases/auto_match_dlg.h"
#include "databases/auto_match_results.h"
#include "databases/bcdll_manager.h"
#include "pages/field_list.h"
#include "shell/patient_id_rules.h"
#include "shell/select_date_dlg.h"
#include "utility/date_time_text.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_placement.h"

namespace {

// Text without leading digits gives 0, which the checks in ReadBirthDate refuse for year, month
// and day alike; "12a" gives 12.
int LeadingNumber(const CString& text) { return std::atoi(text.GetString()); }

CString FieldPagePatientDemographicsTrimmed(CWnd& control)
{
    CString text;
    control.GetWindowText(text);
    text.Trim();
    return text;
}

}  // namespace

// The match set selects the lookups of the three edits, the host selects the message that starts a
// query. They are separate because a worklist showing other IDs combines the query set with the
// worklist host.
CFieldPage_PatientDemographics::CFieldPage_PatientDemographics(CWnd* parent, MatchSet matchSet, Host host)
    : CFieldPage_BASE(IDD, parent), m_matchSet(matchSet), m_host(host)
{
    templateName = "CFieldPage_PatientDemographics";
}

CFieldPage_PatientDemographics::~CFieldPage_PatientDemographics() = default;

// There is one stored rectangle, shared by the query and worklist forms of the page.
CRect CFieldPage_PatientDemographics::GetRememberedPopupRect()
{
    return CRect(theConfiguration.Read([](const CProgramConfigurationFields& f) { return f.m_demographicsQueryPageRect; }));
}

// Positions are dialog units. Rows are 15 apart (1, 16, 31, 46), and the right edge is 255 for the
// edits (90 + 165) as well as for the sex box (188 + 67).
void CFieldPage_PatientDemographics::CreateControls()
{
    SizePage(4);
    const DWORD visible = WS_CHILD | WS_VISIBLE;
    const DWORD edit = visible | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    m_idCaption.Create("Patient ID:", visible, Units(0, 1, 85, 13), this, IDC_ID_CAPTION);
    m_id.Create(edit, Units(90, 1, 165, 13), this, IDC_PATIENT_ID);
    m_lastCaption.Create("Last Name:", visible, Units(0, 16, 85, 13), this, IDC_LAST_CAPTION);
    m_lastName.Create(edit, Units(90, 16, 165, 13), this, IDC_LAST_NAME);
    m_firstCaption.Create("First Name:", visible, Units(0, 31, 85, 13), this, IDC_FIRST_CAPTION);
    m_firstName.Create(edit, Units(90, 31, 165, 13), this, IDC_FIRST_NAME);
    m_dateCaption.Create("Birth Date / Gender:", visible, Units(0, 46, 85, 13), this, IDC_DATE_CAPTION);
    m_year.Create(edit, Units(90, 46, 30, 13), this, IDC_YEAR);
    m_month.Create(edit, Units(123, 46, 20, 13), this, IDC_MONTH);
    m_day.Create(edit, Units(146, 46, 20, 13), this, IDC_DAY);
    m_calendar.Create("", visible | WS_TABSTOP | BS_PUSHBUTTON, Units(169, 46, 14, 13), this, IDC_CALENDAR);
    // The height of 60 includes the opened drop-down list, not just the closed box.
    m_sex.Create(visible | WS_TABSTOP | CBS_DROPDOWNLIST, Units(188, 46, 67, 60), this, IDC_SEX);
}

// The base call comes first because everything after it works on controls that must already exist.
// The edits are connected to the pop-up last, after its creation has succeeded or failed.
BOOL CFieldPage_PatientDemographics::OnInitDialog()
{
    CFieldPage_BASE::OnInitDialog();
    for (COCTRLPColorStatic* caption : {&m_idCaption, &m_lastCaption, &m_firstCaption, &m_dateCaption}) {
        StyleBoldStatic(caption, FALSE, TRUE);
        caption->background.Assign(background);
    }
    m_calendar.SetBitmap(314, RGB(255, 0, 255));
    m_year.SetCueText(OSPTranslate("YYYY"));
    m_month.SetCueText(OSPTranslate("MM"));
    m_day.SetCueText(OSPTranslate("DD"));
    m_lastName.SetCueText(OSPTranslate("Enter or scan the patient's last name"));
    m_firstName.SetCueText(OSPTranslate("Enter or scan the patient's first name"));
    m_id.SetCueText(OSPTranslate("Enter or scan the patient's ID"));
    // The blank entry has to stay at index 0: ClearFields selects it, and SelectSex starts its
    // search at 1 to pass over it.
    for (const char* entry : {"", "F", "M", "O"})
        m_sex.AddString(entry);
    m_sex.SetCurSel(0);
    // The page owns the pop-up and the edits just borrow the pointer. If creation fails the
    // pointer is null, and the edits are given null below.
    m_popup = std::make_unique<CAutoMatchDlg>(this);
    if (!m_popup->CreatePopup())
        m_popup.reset();
    else
        Refresh();
    // The 0.0 picks the DATE overload; a plain 0 would fit the text overload as a null pointer
    // equally well and not compile.
    SetBirthDateFields(0.0);
    const BOOL query = m_matchSet == QuerySet;
    m_id.SetAutoMatch(query ? CAutoMatchEdit::kQueryId : CAutoMatchEdit::kWorklistId, this, m_popup.get());
    m_lastName.SetAutoMatch(query ? CAutoMatchEdit::kQueryLastName : CAutoMatchEdit::kWorklistLastName, this,
                            m_popup.get());
    m_firstName.SetAutoMatch(query ? CAutoMatchEdit::kQueryFirstName : CAutoMatchEdit::kWorklistFirstName, this,
                             m_popup.get());
    return TRUE;
}

// Deactivate has to run first, since it reads the bounds of the pop-up while that window still
// exists.
BOOL CFieldPage_PatientDemographics::DestroyWindow()
{
    Deactivate();
    if (m_popup) {
        // The edits must not reach the pop-up while they go.
        for (CAutoMatchEdit* edit : {&m_id, &m_lastName, &m_firstName})
            edit->popup = nullptr;
        if (m_popup->GetSafeHwnd())
            m_popup->DestroyWindow();
        m_popup.reset();
    }
    return CFieldPage_BASE::DestroyWindow();
}

BOOL CFieldPage_PatientDemographics::Refresh()
{
    // The remembered size at the pop-up's own corner: it opens beside the edit that asks for it.
    const CRect remembered = GetRememberedPopupRect();
    // A rectangle without width or height, as when nothing has been stored yet, leaves the pop-up
    // at its current size.
    if (m_popup && m_popup->GetSafeHwnd() && remembered.Width() > 0 && remembered.Height() > 0) {
        CRect now;
        m_popup->GetWindowRect(now);
        // Only the size is taken over. A stored 300 by 200 with the pop-up now at (500, 200) gives
        // (500, 200, 800, 400), wherever it was when stored.
        const CRect rect(now.left, now.top, now.left + remembered.Width(), now.top + remembered.Height());
        const CSize minimum(190, 90);
        OSPRestoreWindowRect(m_popup->GetSafeHwnd(), rect, &minimum);
    }
    return TRUE;
}

// Stops a pending scan lookup, so that it cannot fill the fields after the page has been left, and
// stores the bounds of the pop-up for Refresh. Can be called repeatedly.
void CFieldPage_PatientDemographics::Deactivate()
{
    m_scanTimer.Stop();
    if (m_popup && m_popup->GetSafeHwnd()) {
        CRect rect;
        m_popup->GetWindowRect(rect);
        const RECT kept = rect;
        theConfiguration.Change([&kept](CProgramConfigurationFields& f) { f.m_demographicsQueryPageRect = kept; });
    }
}

// Fields are usable only when both flags are set; the captions follow the same state.
void CFieldPage_PatientDemographics::EnableFields(BOOL dataEntryAllowed, BOOL enable)
{
    const BOOL on = dataEntryAllowed && enable;
    for (CWnd* control : std::initializer_list<CWnd*>{&m_id, &m_lastName, &m_firstName, &m_year, &m_month, &m_day,
                                                      &m_sex})
        control->EnableWindow(on);
    for (COCTRLPColorStatic* caption : {&m_idCaption, &m_lastCaption, &m_firstCaption, &m_dateCaption})
        EnableCaption(*caption, on);
}

// A plain flag, not a counter: the first resume ends every pause. A method that pauses must
// therefore not rely on the pause after calling another one that pauses and resumes.
void CFieldPage_PatientDemographics::PauseAutoMatch(BOOL pause)
{
    for (CAutoMatchEdit* edit : {&m_id, &m_lastName, &m_firstName})
        edit->active = !pause;
}

void CFieldPage_PatientDemographics::ClearFields()
{
    PauseAutoMatch(TRUE);
    SetBirthDateFields(0.0);
    m_id.SetWindowText("");
    m_lastName.SetWindowText("");
    m_firstName.SetWindowText("");
    m_sex.SetCurSel(0);
    PauseAutoMatch(FALSE);
}

// Compares without case and by beginning, so "m" selects "M". Text longer than an entry, such as
// "Female", matches nothing and leaves the selection unchanged; null or empty text selects the
// blank entry.
void CFieldPage_PatientDemographics::SelectSex(const char* sex)
{
    const CString text(sex ? sex : "");
    if (text.IsEmpty()) {
        m_sex.SetCurSel(0);
        return;
    }
    // The first entry that begins with the text; the blank entry matches everything.
    for (int i = 1; i < m_sex.GetCount(); ++i) {
        CString entry;
        m_sex.GetLBText(i, entry);
        if (entry.GetLength() >= text.GetLength() && entry.Left(text.GetLength()).CompareNoCase(text) == 0) {
            m_sex.SetCurSel(i);
            return;
        }
    }
}

// Replaces the whole entry; null texts become blank and a date of 0 empties the three date fields.
void CFieldPage_PatientDemographics::SetPatient(const char* firstName, const char* lastName, const char* patientId,
                                                DATE birthDate, const char* sex)
{
    // Clearing first means that a sex text without a match ends up blank and not as the previous
    // patient's. ClearFields resumes matching at its end, so the pause has to come after it.
    ClearFields();
    PauseAutoMatch(TRUE);
    m_id.SetWindowText(patientId ? patientId : "");
    m_lastName.SetWindowText(lastName ? lastName : "");
    m_firstName.SetWindowText(firstName ? firstName : "");
    SetBirthDateFields(birthDate);
    SelectSex(sex);
    PauseAutoMatch(FALSE);
}

// 0 stands for no date, and a value that cannot be split is shown as blank too. Parts are padded,
// so 7 March 1985 appears as 1985, 03 and 07.
void CFieldPage_PatientDemographics::SetBirthDateFields(DATE date)
{
    qm::platform::OleDateParts parts;
    if (date == 0 || !qm::platform::SplitOleDate(date, parts)) {
        m_year.SetWindowText("");
        m_month.SetWindowText("");
        m_day.SetWindowText("");
        return;
    }
    CString year, month, day;
    year.Format("%04d", parts.year);
    month.Format("%02d", parts.month);
    day.Format("%02d", parts.day);
    m_year.SetWindowText(year);
    m_month.SetWindowText(month);
    m_day.SetWindowText(day);
}

// Splits at the slashes and shows the pieces without checking them; ReadBirthDate does that later.
// "1970/5" fills year and month and leaves the day blank, and text after a third slash is dropped.
void CFieldPage_PatientDemographics::SetBirthDateFields(const char* text)
{
    const CString value(text ? text : "");
    // The format hint itself counts as no date, so its letters do not end up in the fields.
    if (value.CompareNoCase("YYYY/MM/DD") == 0) {
        SetBirthDateFields(0.0);
        return;
    }
    CString pieces[3];
    int start = 0;
    for (int i = 0; i < 3; ++i) {
        const int slash = value.Find('/', start);
        if (slash < 0) {
            pieces[i] = start <= value.GetLength() ? value.Mid(start) : CString();
            // Moves past the end, so that the remaining pieces come out empty: for "1970/5", of
            // length 6, start becomes 7.
            start = value.GetLength() + 1;
        } else {
            pieces[i] = value.Mid(start, slash - start);
            start = slash + 1;
        }
    }
    m_year.SetWindowText(pieces[0]);
    m_month.SetWindowText(pieces[1]);
    m_day.SetWindowText(pieces[2]);
}

// The edit is written back only if normalising changed the trimmed text, so the user sees the ID
// that is really used and an unchanged entry is not disturbed.
CString CFieldPage_PatientDemographics::ReadPatientID()
{
    CString id = FieldPagePatientDemographicsTrimmed(m_id);
    if (theConfiguration.m_stripIdPunctuation) {
        const CString before = id;
        NormalizeQueryPatientID(id);
        if (id != before) {
            PauseAutoMatch(TRUE);
            m_id.SetWindowText(id);
            PauseAutoMatch(FALSE);
        }
    }
    return id;
}

// Serves both name edits. With the upper-case setting on, a changed name is also shown in its
// edit, in the same way as in ReadPatientID.
CString CFieldPage_PatientDemographics::ReadName(CAutoMatchEdit& edit)
{
    CString name = FieldPagePatientDemographicsTrimmed(edit);
    if (theConfiguration.m_upperCasePatientNames) {
        const CString before = name;
        name.MakeUpper();
        if (name != before) {
            PauseAutoMatch(TRUE);
            edit.SetWindowText(name);
            PauseAutoMatch(FALSE);
        }
    }
    return name;
}

CString CFieldPage_PatientDemographics::ReadLastName() { return ReadName(m_lastName); }

CString CFieldPage_PatientDemographics::ReadFirstName() { return ReadName(m_firstName); }

CString CFieldPage_PatientDemographics::ReadSex() { return FieldPagePatientDemographicsTrimmed(m_sex); }

// Returns 0 if any of the three parts is blank, without a message, and kInvalidBirthDate if the
// user was warned or answered no. Callers have to test for both before using the value as a date.
DATE CFieldPage_PatientDemographics::ReadBirthDate()
{
    const CString yearText = FieldPagePatientDemographicsTrimmed(m_year), monthText = FieldPagePatientDemographicsTrimmed(m_month), dayText = FieldPagePatientDemographicsTrimmed(m_day);
    if (yearText.IsEmpty() || monthText.IsEmpty() || dayText.IsEmpty())
        return 0;
    const int year = LeadingNumber(yearText), month = LeadingNumber(monthText), day = LeadingNumber(dayText);
    // Catches two-digit entries: "85" is refused, not read as 1985.
    if (year < 100) {
        OSPMessageBoxWarning(OSPTranslate("Invalid DOB Year Specified"), "%s",
                             OSPTranslate("You must enter a full four digit year for the patient DOB").GetString());
        return kInvalidBirthDate;
    }
    // Unusual years are a question, not an error: a yes lets the entry go on to the month and day
    // checks.
    if (year < 1900 &&
        !OSPMessageBoxYesNo(OSPTranslate("Valid Patient DOB?"), "%s",
                            OSPTranslate("You entered a patient DOB that was earlier than 1900.  Is this correct?")
                                .GetString()))
        return kInvalidBirthDate;
    if (year > COleDateTime::GetCurrentTime().GetYear() &&
        !OSPMessageBoxYesNo(OSPTranslate("Valid Patient DOB?"), "%s",
                            OSPTranslate("You entered a patient DOB that is in the future.  Is this correct?")
                                .GetString()))
        return kInvalidBirthDate;
    if (month < 1 || month > 12) {
        OSPMessageBoxWarning(OSPTranslate("Invalid DOB Month Specified"), "%s",
                             OSPTranslate("You must enter a valid month for the patient DOB").GetString());
        return kInvalidBirthDate;
    }
    // Comes after the month check because the limit depends on month and year; 29 February 1985 is
    // refused, 29 February 1984 is accepted.
    if (day < 1 || day > OSPDaysInMonth(month, year)) {
        OSPMessageBoxWarning(OSPTranslate("Invalid DOB Day Specified"), "%s",
                             OSPTranslate("You must enter a valid day for the patient DOB").GetString());
        return kInvalidBirthDate;
    }
    // The numbers checked above name a day; the date is made from them, so
    // "100" is the year 100 and never a two-digit year of a date parser.
    const DATE date = COleDateTime(year, month, day, 0, 0, 0).m_dt;
    // 30 December 1899 is day zero of the DATE type. That value means no date to the callers, so
    // this one day is refused instead of being returned as blank.
    if (date == 0) {
        OSPMessageBoxWarning(OSPTranslate("Invalid DOB Day Specified"), "%s",
                             OSPTranslate("You must enter a valid day for the patient DOB").GetString());
        return kInvalidBirthDate;
    }
    // Shows the accepted date in padded form, so 1985, 3, 7 becomes 1985, 03, 07.
    SetBirthDateFields(date);
    return date;
}

BOOL CFieldPage_PatientDemographics::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // A scanner enters its data like fast typing. Each change restarts the timer, so the text is
    // examined once, when no further change has come for kScanDelay.
    if (id == IDC_PATIENT_ID && code == EN_CHANGE) {
        m_scanTimer.Stop();
        if (theConfiguration.m_enableBarcodeScanning)
            m_scanTimer.Start(this, kScanDelay);
        return TRUE;
    }
    if (id == IDC_CALENDAR && code == BN_CLICKED) {
        OnCalendar();
        return TRUE;
    }
    return CFieldPage_BASE::OnCommand(wParam, lParam);
}

void CFieldPage_PatientDemographics::OnTimer(UINT_PTR id)
{
    if (m_scanTimer.IsTimerID(id)) {
        OnScannedData();
        return;
    }
    CFieldPage_BASE::OnTimer(id);
}

// Looks at the settled text of the ID edit and, if a scanner format recognises it, replaces the
// raw data with the person's fields. Text that is not recognised stays as typed.
void CFieldPage_PatientDemographics::OnScannedData()
{
    // A window timer repeats until it is stopped, so without this the lookup would run again after
    // every delay.
    m_scanTimer.Stop();
    const CString text = FieldPagePatientDemographicsTrimmed(m_id);
    IBCDLLManager* manager = KRMGetBCDLLManager();
    tagBCScannedPerson person;
    if (text.IsEmpty() || !manager || !manager->FindScannerForData(text, person))
        return;
    PauseAutoMatch(TRUE);
    // Swaps the two numbers as a pair: when the other ID goes into the patient ID field, the
    // primary one goes to the other IDs, so neither is lost while that field is filled.
    const BOOL useOther = theConfiguration.m_useOtherIdFromScan != 0;
    m_id.SetWindowText(useOther ? person.otherId : person.primaryId);
    // The other IDs are on a separate page, reached through the parent list. If that page is not
    // shown, or the parent is not such a list, nothing is set.
    if (theConfiguration.m_scannedOtherId)
        FieldListSetText(dynamic_cast<COCTRLPScrollableOptionsList*>(GetParent()), kFieldKeyOtherPatientIds,
                         useOther ? person.primaryId : person.otherId);
    if (!theConfiguration.m_onlyScannedIdNumbers) {
        m_lastName.SetWindowText(person.lastName);
        m_firstName.SetWindowText(person.firstName);
        SetBirthDateFields(person.birthDate);
        SelectSex(person.sex);
    }
    PauseAutoMatch(FALSE);
    // Comes last, so that the host finds the complete entry when it handles the message.
    if (theConfiguration.m_proceedImmediatelyWithScan)
        AskHostToQuery();
}

void CFieldPage_PatientDemographics::AskHostToQuery()
{
    // The worklist page runs its worklist query on its own message and
    // ignores the query page's.
    PostToHost(m_host == QueryHost ? kRunQueryMessage : kRunWorklistQueryMessage);
}

// Starts from the entered date, or from today if that is blank or refused. Reading it can show the
// usual birth date messages before the calendar opens; cancelling keeps the fields.
void CFieldPage_PatientDemographics::OnCalendar()
{
    DATE date = ReadBirthDate();
    if (date == 0 || date == kInvalidBirthDate)
        date = COleDateTime::GetCurrentTime().m_dt;
    CSelectDateDlg dialog(this);
    dialog.m_date = COleDateTime(date);
    CRect button;
    m_calendar.GetWindowRect(button);
    // Screen coordinates of the button's corner, so the calendar opens where the user clicked.
    dialog.m_position = CPoint(button.left, button.top);
    if (dialog.DoModal() == IDOK)
        SetBirthDateFields(dialog.m_date.m_dt);
}

// Fills the page, and the species and other ID pages of the same list, from the chosen entry.
// Returns 1 when the entry was taken and 0 when the index does not name one.
LRESULT CFieldPage_PatientDemographics::OnMatchChosen(LPARAM index)
{
    CAutoMatchResults& results = CAutoMatchResults::Global();
    // The index refers to the shared global results, which may no longer be those the choice was
    // made from, so it is checked against the current count; negative values are ruled out before
    // the cast.
    if (index < 0 || static_cast<DWORD>(index) >= results.GetCount())
        return 0;
    const _AutoMatchPatientEntry* match = results.GetEntry(static_cast<DWORD>(index));
    if (!match)
        return 0;
    PauseAutoMatch(TRUE);
    m_id.SetWindowText(match->patientId);
    m_lastName.SetWindowText(match->familyName);
    m_firstName.SetWindowText(match->givenName);
    SetBirthDateFields(match->birthDate);
    SelectSex(match->sex);
    // The sibling pages are filled within the same pause and before the host is asked to query, so
    // the query sees the whole patient.
    auto* list = dynamic_cast<COCTRLPScrollableOptionsList*>(GetParent());
    FieldListSetSpeciesAndBreed(list, match->speciesCode, match->breedCode);
    FieldListSetText(list, kFieldKeyOtherPatientIds, match->otherPatientIds);
    PauseAutoMatch(FALSE);
    // Each screen has its own "Automatically query after selection".
    if (m_host == QueryHost ? theConfiguration.m_queryAutoProgress : theConfiguration.m_worklistAutoProgress)
        AskHostToQuery();
    return 1;
}

LRESULT CFieldPage_PatientDemographics::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The index travels in lParam, and the sender gets the 0 or 1 of OnMatchChosen back as the
    // message result.
    if (message == kMatchChosenMessage)
        return OnMatchChosen(lParam);
    if (message == kEnterWithoutChoiceMessage) {
        PostToHost(kRunQueryMessage);
        return 1;
    }
    return CFieldPage_BASE::WindowProc(message, wParam, lParam);
}
