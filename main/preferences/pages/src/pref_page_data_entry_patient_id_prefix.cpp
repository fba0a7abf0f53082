/*
 * Edits the patient ID prefix and the mask it has to match, judging both while the user types.
 * Edit and list notices reach OnCommand, which hands the current format text to UpdateAssessment;
 * that method reads the prefix itself and colours the two labels. SaveOptions judges again with
 * message boxes, and stores the pair only when neither is invalid and the prefix matches the
 * format. A rating below 0 blocks the save, 0 only warns on the page, and above 0 clears the
 * label.
 */
#include "preferences/pages/pref_page_data_entry_patient_id_prefix.h"

#include <cstring>

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "platform/ui/control_styles.h"
#include "platform/ui/gdi_sys_colors.h"
#include "shell/patient_id_rules.h"
#include "shell/topic_help_dlg.h"
#include "utility_ui/message_box.h"
#include "utility/text_parsing.h"
#include "utility/translator.h"

using F = CProgramConfigurationFields;

namespace {

// This is a list row and not a mask. FormatOf compares it untranslated and turns it into an empty
// string, which is why the row is also added to the list untranslated.
constexpr const char* kNoFormat = "<None>";
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kDarkRed = RGB(128, 0, 0);
constexpr COLORREF kNavy = RGB(0, 0, 128);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr UINT kDefinitionsPicture = 734;

CString FormatOf(CString text)
{
    return text == kNoFormat ? CString() : text;
}

void ShowAssessment(COCTRLPColorStatic& label, const CString& text, COLORREF colour, COLORREF background)
{
    label.textColor = colour;
    label.background.SetSolid();
    label.background.SetColor(background);
    label.SetTextNow(text);
    label.Invalidate();
}

// Painting an empty text in the dialog's face colour makes the label blend into the page, where an
// old warning would otherwise leave a coloured block.
void ClearAssessment(COCTRLPColorStatic& label)
{
    ShowAssessment(label, "", RGB(0, 0, 0), GetSysColor(COLOR_BTNFACE));
}

// The three looks of a judged text: good clears the label.
void ShowQuality(COCTRLPColorStatic& label, int quality, const CString& problems)
{
    CString text;
    if (quality < 0) {
        text.Format(OSPTranslate("Invalid Patient ID Prefix String:\n%s").GetString(), problems.GetString());
        ShowAssessment(label, text, kYellow, kDarkRed);
    } else if (quality == 0) {
        text.Format(OSPTranslate("Unrecommended Patient ID Prefix String:\n%s").GetString(), problems.GetString());
        ShowAssessment(label, text, kNavy, kYellow);
    } else {
        ClearAssessment(label);
    }
}

void Warn(const char* caption, const CString& text)
{
    // The text goes in as an argument and not as the format, because it can quote masks such as
    // "%n", which a printf-style call would take for directives.
    OSPMessageBoxWarning(OSPTranslate(caption), "%s", text.GetString());
}

}  // namespace

CPrefPageDataEntry_PatientIDPrefix::CPrefPageDataEntry_PatientIDPrefix()
    : CPreferenceCheckBoxPage(
          IDD, "CPrefPageDataEntry_PatientIDPrefix", "Patient ID Prefix",
          {
              {IDC_ON_WORKLIST_QUERY, "Add Patient ID Prefix when querying worklist", &F::m_prefixWorklist, TRUE},
              {IDC_ON_CAPTURE, "Add Patient ID Prefix when capturing images", &F::m_prefixWhenCapturing, TRUE},
              {IDC_ON_VIEW, "Add Patient ID Prefix when viewing images", &F::m_prefixWhenViewing, TRUE},
              {IDC_ON_BRIDGED, "Add Patient ID Prefix to bridged data", &F::m_prefixBridged, TRUE},
          })
{
}

CPrefPageDataEntry_PatientIDPrefix::~CPrefPageDataEntry_PatientIDPrefix() = default;

void CPrefPageDataEntry_PatientIDPrefix::CreateControls()
{
    CPreferenceCheckBoxPage::CreateControls();
    const int top = CheckBoxesHeight() + 2;
    constexpr DWORD kText = WS_CHILD | WS_VISIBLE;
    m_formatLabel.Create("Patient ID Prefix Format*", kText, Units(7, top + 2, 110, 10), this, IDC_FORMAT_LABEL);
    // CBS_DROPDOWN lets the user type a mask that is not in the list. CBS_SORT reorders the rows,
    // so a row index does not follow the order of the AddString calls, and the format is therefore
    // handled as text.
    m_format.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL,
                    Units(120, top, 145, 120), this, IDC_FORMAT);
    m_definitions.Create("Definitions", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, Units(268, top, 55, 14),
                         this, IDC_DEFINITIONS);
    m_formatAssessment.Create("", kText, Units(7, top + 17, 316, 34), this, IDC_FORMAT_ASSESSMENT);
    m_prefixLabel.Create("Patient ID Prefix String*", kText, Units(7, top + 56, 110, 10), this, IDC_PREFIX_LABEL);
    m_prefix.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, Units(120, top + 54, 203, 13),
                    this, IDC_PREFIX);
    m_prefixAssessment.Create("", kText, Units(7, top + 70, 316, 34), this, IDC_PREFIX_ASSESSMENT);
}

BOOL CPrefPageDataEntry_PatientIDPrefix::OnInitDialog()
{
    CPreferenceCheckBoxPage::OnInitDialog();
    StyleBoldStatic(&m_formatLabel, FALSE, TRUE);
    StyleBoldStatic(&m_prefixLabel, FALSE, TRUE);
    StyleBitmapButton(&m_definitions, kDefinitionsPicture, kMagenta);
    for (COCTRLPColorStatic* label : {&m_formatAssessment, &m_prefixAssessment}) {
        StyleBoldStatic(label, TRUE, TRUE);
        label->SetCenter(TRUE);
    }
    for (const char* format : {"%?%?%?%?%?-", "%n%n%n%n%n-", "%A%A%A%A-", "%?%?%?%?%?:", "(%?%?%?%?%?)", "(%A%A%A%A)",
                               kNoFormat})
        m_format.AddString(format);
    m_prefix.SetCueText(OSPTranslate("Recommend a unique alphanumeric prefix with a punctuation separator"));
    const CProgramConfigurationFields& store = theConfiguration;
    // The stored format is shown as it is. A choice of "<None>" is saved as an empty string, so it
    // comes back as an empty edit field.
    m_format.SetWindowText(store.m_patientIdPrefixFormat);
    m_prefix.SetWindowText(store.m_patientIdPrefix);
    CString format;
    m_format.GetWindowText(format);
    UpdateAssessment(format);
    UpdateAssessment(format);
    return TRUE;
}

BOOL CPrefPageDataEntry_PatientIDPrefix::PrefixMatchesFormat(const char* prefix, const char* format)
{
    // An odd run of "%" at the end leaves a "%" with nothing to escape.
    size_t length = std::strlen(format);
    // Counts the percent signs that end the format: "AB%" has 1 and is refused, while "AB%%" has
    // 2, which pair up, and goes on to the matcher. The length test comes first, so an empty
    // format or one made only of percent signs is not read past its start.
    size_t percents = 0;
    while (percents < length && format[length - 1 - percents] == '%')
        ++percents;
    if (percents % 2 == 1)
        return FALSE;
    return OSPMatchMaskExactly(prefix, format);
}

// The format comes in as a parameter because the combo box's edit part can still hold the old text
// when a row is picked. The prefix has no such delay and is read from its control.
void CPrefPageDataEntry_PatientIDPrefix::UpdateAssessment(const CString& formatText)
{
    const CString format = FormatOf(formatText);
    CString formatProblems;
    // An empty format means that no mask was asked for, so it is rated 1 and its label is cleared
    // without calling the checker.
    const int formatQuality = format.IsEmpty() ? 1 : CheckPatientIDPrefixFormatQuality(format, &formatProblems);
    ShowQuality(m_formatAssessment, formatQuality, formatProblems);

    CString prefix;
    m_prefix.GetWindowText(prefix);
    // A mismatch takes the place of the quality verdict, so problems in the prefix itself show up
    // only once it fits the format.
    if (PrefixMatchesFormat(prefix, format)) {
        CString problems;
        ShowQuality(m_prefixAssessment, CheckPatientIDQuality(prefix, &problems), problems);
    } else {
        ShowAssessment(m_prefixAssessment, OSPTranslate("Invalid Patient ID Prefix String:\nDOES NOT MATCH FORMAT"),
                       kYellow, kDarkRed);
    }
}

BOOL CPrefPageDataEntry_PatientIDPrefix::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // A change in either field judges both again, since a new format can stop matching a prefix
    // that nobody touched.
    if ((id == IDC_PREFIX && code == EN_CHANGE) || (id == IDC_FORMAT && code == CBN_EDITCHANGE)) {
        CString format;
        m_format.GetWindowText(format);
        UpdateAssessment(format);
        return TRUE;
    }
    if (id == IDC_FORMAT && code == CBN_SELCHANGE) {
        // The edit part shows the choice only after this notice.
        const int choice = m_format.GetCurSel();
        CString format;
        // With no row selected the first one is used, and the count test keeps GetLBText from
        // asking an empty list for a row.
        if (m_format.GetCount() > 0)
            m_format.GetLBText(choice < 0 ? 0 : choice, format);
        UpdateAssessment(format);
        return TRUE;
    }
    if (id == IDC_DEFINITIONS && code == BN_CLICKED) {
        CTopicHelpDlg::ShowStringFormats(this);
        return TRUE;
    }
    return CPreferenceCheckBoxPage::OnCommand(wParam, lParam);
}

BOOL CPrefPageDataEntry_PatientIDPrefix::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    CPreferenceCheckBoxPage::SaveOptions();
    CString formatText;
    m_format.GetWindowText(formatText);
    const CString format = FormatOf(formatText);
    CString problems;
    // Only a negative rating stops the save. A format rated 0, shown in navy on yellow on the
    // page, is accepted here.
    if (CheckPatientIDPrefixFormatQuality(format, &problems) < 0) {
        CString text;
        text.Format(OSPTranslate("An invalid Patient ID Prefix String Format was specified.  The following problems "
                                 "were found:\n\n%s")
                        .GetString(),
                    problems.GetString());
        Warn("Invalid Patient ID Prefix String Format Specified", text);
        return FALSE;
    }
    CString prefix;
    m_prefix.GetWindowText(prefix);
    // The string is used again for the prefix, and remarks left from an accepted format must not
    // appear in the prefix message.
    problems.Empty();
    if (CheckPatientIDQuality(prefix, &problems) < 0) {
        CString text;
        text.Format(
            OSPTranslate(
                "An invalid Patient ID Prefix String was specified.  The following problems were found:\n\n%s")
                .GetString(),
            problems.GetString());
        Warn("Invalid Patient ID Prefix String Specified", text);
        return FALSE;
    }
    // The match is tested last, so the user first hears what is wrong with either text on its own.
    if (!PrefixMatchesFormat(prefix, format)) {
        Warn("Invalid Patient ID Prefix String And/Or Format Specified",
             OSPTranslate("The specified Patient ID Prefix String does NOT match the specified format!  Please check "
                          "the definitions."));
        return FALSE;
    }
    // Both fields change in one call, so the stored prefix and format are a pair that passed the
    // checks together.
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_patientIdPrefix = prefix;
        fields.m_patientIdPrefixFormat = format;
    });
    return TRUE;
}
