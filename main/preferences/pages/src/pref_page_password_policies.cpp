/*
 * Edits the password requirements held by the shared user database. Nine check boxes map to bits
 * of one flag word, four number fields hold the limits that go with some of them, and three
 * buttons apply presets. OnCommand routes each change to a handler that alters the requirements in
 * memory and saves them at once, so there is no pending state for SaveOptions to write. After a
 * preset, ShowRequirements copies the requirements back into the controls.
 */
#include "preferences/pages/pref_page_password_policies.h"

#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "databases/users.h"
#include "platform/ui/control_styles.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// The presets' numbers: the medium length, then the high length, expiry,
// earlier passwords and attempts.
constexpr uint32_t kMediumLength = 8;
constexpr uint32_t kHighLength = 14;
constexpr int32_t kHighExpiryDays = 60;
constexpr uint32_t kHighHistory = 10;
constexpr uint32_t kHighAttempts = 5;
// The unit texts and the presets' label are never addressed by id.
constexpr UINT kPasswordPoliciesLabelId = 0xFFFF;

}  // namespace

// The order matters. CreateControls gives a number field to the entries from index 5 on and pairs
// them with its own table by position, and m_flagBoxes uses the same indexes. A new box without a
// number has to go before index 5, and that limit must move with it.
const std::array<CPrefPagePasswordPolicies::FlagBox, 9> CPrefPagePasswordPolicies::kFlagBoxes = {{
    {IDC_BLANK, KRM_PWREQ_BLANK_ALLOWED, "Passwords can be blank"},
    {IDC_UPPER_CASE, KRM_PWREQ_UPPER_CASE, "Passwords must have at least one upper case character"},
    {IDC_LOWER_CASE, KRM_PWREQ_LOWER_CASE, "Passwords must have at least one lower case character"},
    {IDC_DIGIT, KRM_PWREQ_DIGIT, "Passwords must have at least one number in them"},
    {IDC_SYMBOL, KRM_PWREQ_SYMBOL, "Passwords must have at least one symbol in them"},
    {IDC_MINIMUM_LENGTH, KRM_PWREQ_MINIMUM_LENGTH, "Passwords must have a minimum number of characters"},
    {IDC_EXPIRES, KRM_PWREQ_EXPIRES, "Passwords expire after a certain period of time"},
    {IDC_HISTORY, KRM_PWREQ_HISTORY, "The user cannot use the same password in the past "},
    {IDC_LOCK_OUT, KRM_PWREQ_LOCK_OUT, "User logins should be disabled after a certain number of invalid attempts"},
}};

CPrefPagePasswordPolicies::CPrefPagePasswordPolicies() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPagePasswordPolicies";
}

CPrefPagePasswordPolicies::~CPrefPagePasswordPolicies() = default;

void CPrefPagePasswordPolicies::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 178);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    constexpr DWORD kCheckBox = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
    constexpr DWORD kNumber = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_NUMBER | ES_CENTER;
    // The number that goes with a box sits on its row, with its unit after it.
    struct NumberRow {
        UINT id;
        const char* unit;
        UINT box;
    };
    const NumberRow numbers[4] = {{IDC_LENGTH_VALUE, "characters", IDC_MINIMUM_LENGTH},
                                  {IDC_EXPIRY_VALUE, "days", IDC_EXPIRES},
                                  {IDC_HISTORY_VALUE, "passwords", IDC_HISTORY},
                                  {IDC_ATTEMPTS_VALUE, "attempts", IDC_LOCK_OUT}};
    // Rows are 15 units apart: the nine boxes start at 4, 19 and so on to 124, which leaves top at
    // 139. The extra 6 puts the preset buttons at 145, and they end at 159 within the page height
    // of 178.
    int top = 4;
    for (size_t i = 0; i < kFlagBoxes.size(); ++i) {
        const bool hasNumber = i >= 5;
        m_flagBoxes[i].Create(kFlagBoxes[i].caption, kCheckBox, units(7, top, hasNumber ? 228 : 316, 12), this,
                              kFlagBoxes[i].id);
        if (hasNumber) {
            // Box 5, the minimum length, takes number field 0, and box 8, the lock out, takes
            // field 3.
            const size_t n = i - 5;
            m_numbers[n].Create(kNumber, units(238, top, 34, 12), this, numbers[n].id);
            m_units[n].Create(numbers[n].unit, WS_CHILD | WS_VISIBLE, units(276, top + 1, 50, 10), this,
                              kPasswordPoliciesLabelId);
        }
        top += 15;
    }
    top += 6;
    m_quickLabel.Create("Quick Security Settings:", WS_CHILD | WS_VISIBLE, units(7, top + 3, 100, 10), this,
                        kPasswordPoliciesLabelId);
    constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    m_low.Create("Low", kButton, units(110, top, 50, 14), this, IDC_LOW);
    m_medium.Create("Medium", kButton, units(165, top, 50, 14), this, IDC_MEDIUM);
    m_high.Create("High", kButton, units(220, top, 50, 14), this, IDC_HIGH);
}

BOOL CPrefPagePasswordPolicies::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    for (COCTRLPCheckBox& box : m_flagBoxes)
        StyleCheckBox(&box);
    StyleBoldStatic(&m_quickLabel, FALSE, TRUE);
    for (COCTRLPColorStatic& unit : m_units)
        StyleNormalStatic(&unit, FALSE, TRUE);
    ShowRequirements();
    return TRUE;
}

// Fills the controls from the requirements in memory. Setting a check by code sends no click, but
// setting an edit's text does send EN_CHANGE, so m_showing is raised around the four numbers.
// Without it each fill would come back through OnNumberChanged and save the requirements again.
void CPrefPagePasswordPolicies::ShowRequirements()
{
    const CKRMPasswordRequirements& requirements = theUsers.GetPasswordRequirements();
    for (size_t i = 0; i < kFlagBoxes.size(); ++i)
        m_flagBoxes[i].SetCheck((requirements.m_flags & kFlagBoxes[i].bit) ? 1 : 0);
    m_showing = TRUE;
    SetDlgItemInt(IDC_LENGTH_VALUE, requirements.m_minimumLength, FALSE);
    SetDlgItemInt(IDC_EXPIRY_VALUE, static_cast<UINT>(requirements.m_expiryDays), FALSE);
    SetDlgItemInt(IDC_HISTORY_VALUE, requirements.m_historyCount, FALSE);
    SetDlgItemInt(IDC_ATTEMPTS_VALUE, requirements.m_maximumAttempts, FALSE);
    m_showing = FALSE;
}

void CPrefPagePasswordPolicies::WriteRequirements()
{
    // Save reports success with a nonzero result. On failure the reason is copied before the
    // translation and formatting calls run.
    CKRMUsers& users = theUsers;
    if (users.GetPasswordRequirements().Save(users.GetRequirementsPath()))
        return;
    // The requirements stay changed for this run; without the warning a
    // stricter policy would be gone at the next start unnoticed.
    const CString reason = OSPLastError;
    CString text;
    text.Format(OSPTranslate("The password requirements could not be written.  %s").GetString(), reason.GetString());
    // The finished text goes in as an argument to "%s", so a percent sign in the reason is not
    // read as a format.
    OSPMessageBoxWarning(OSPTranslate("Unable To Save Password Policies"), "%s", text.GetString());
}

void CPrefPagePasswordPolicies::SetRequirementFlag(uint64_t bit, BOOL on)
{
    uint64_t& flags = theUsers.GetPasswordRequirements().m_flags;
    // The other bits stay as they are: with flags 0x5, switching bit 0x4 off leaves 0x1, and
    // switching it on again gives 0x5.
    flags = on ? (flags | bit) : (flags & ~bit);
    WriteRequirements();
}

// Runs on each change of the text, not when the field is left: typing 14 into an empty field
// stores and saves 1, then 14.
void CPrefPagePasswordPolicies::OnNumberChanged(UINT id)
{
    if (m_showing)
        return;
    // Anything that is not a number reads as 0.
    const UINT value = GetDlgItemInt(id, nullptr, FALSE);
    CKRMPasswordRequirements& requirements = theUsers.GetPasswordRequirements();
    switch (id) {
    case IDC_LENGTH_VALUE: requirements.m_minimumLength = value; break;
    case IDC_EXPIRY_VALUE: requirements.m_expiryDays = static_cast<int32_t>(value); break;
    case IDC_HISTORY_VALUE: requirements.m_historyCount = value; break;
    // The attempts field is handled as the default, which holds because OnCommand passes in just
    // the four number ids. A fifth field would need its own case here.
    default: requirements.m_maximumAttempts = value; break;
    }
    WriteRequirements();
}

// The three presets work alike: change the requirements in memory, save them, then refresh the
// controls. The refresh also runs after a failed save, so the page keeps matching what is in force
// for this run.
void CPrefPagePasswordPolicies::OnLowSecurity()
{
    theUsers.GetPasswordRequirements().SetLow();
    WriteRequirements();
    ShowRequirements();
}

void CPrefPagePasswordPolicies::OnMediumSecurity()
{
    theUsers.GetPasswordRequirements().SetMedium(kMediumLength);
    WriteRequirements();
    ShowRequirements();
}

void CPrefPagePasswordPolicies::OnHighSecurity()
{
    theUsers.GetPasswordRequirements().SetHigh(kHighLength, kHighExpiryDays, kHighHistory, kHighAttempts);
    WriteRequirements();
    ShowRequirements();
}

BOOL CPrefPagePasswordPolicies::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (code == EN_CHANGE && (id == IDC_LENGTH_VALUE || id == IDC_EXPIRY_VALUE || id == IDC_HISTORY_VALUE ||
                              id == IDC_ATTEMPTS_VALUE)) {
        OnNumberChanged(id);
        return TRUE;
    }
    if (code == BN_CLICKED) {
        for (size_t i = 0; i < kFlagBoxes.size(); ++i) {
            if (kFlagBoxes[i].id != id)
                continue;
            // An automatic check box has already switched its state when the click arrives, so
            // GetCheck below returns the new value and not the one before the click.
            COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
            SetRequirementFlag(kFlagBoxes[i].bit, m_flagBoxes[i].GetCheck() != 0);
            return TRUE;
        }
        switch (id) {
        case IDC_LOW: OnLowSecurity(); return TRUE;
        case IDC_MEDIUM: OnMediumSecurity(); return TRUE;
        case IDC_HIGH: OnHighSecurity(); return TRUE;
        default: break;
        }
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

// There is nothing left to write here, since the handlers save each change as it is made. Leaving
// the page therefore does not undo a change either.
BOOL CPrefPagePasswordPolicies::SaveOptions() { return TRUE; }

void CPrefPagePasswordPolicies::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Password Policies"), "");
}
