/*
 * Edits the general DICOM options: the communications window and log, storage commitment, the root
 * for generated UIDs and the institution details. OnInitDialog loads theConfiguration into the
 * controls and SaveOptions stores them back with the text fields trimmed. The UID root is the one
 * value that is checked: a bad one is left out of the store, the user is warned and SaveOptions
 * returns FALSE, while the other fields have already been saved.
 */
#include "preferences/pages/pref_page_dicom.h"
#include "controls/dialog_units.h"
#include "preferences/pages/trimmed_text.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "dicom_adapters/uid_generation.h"
#include "platform/ui/control_styles.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// Generated UIDs append their own parts to the root within 64 characters.
constexpr int kLongestBaseUid = 40;

}  // namespace

CPrefPageDICOM::CPrefPageDICOM() : COCTRLPScrollableOptionsDialog(IDD, nullptr) { templateName = "CPrefPageDICOM"; }

CPrefPageDICOM::~CPrefPageDICOM() = default;

void CPrefPageDICOM::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 150);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    constexpr DWORD kCheckBox = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
    // ES_AUTOHSCROLL lets text run past the visible width, so a long UID or address can still be
    // typed in full.
    constexpr DWORD kEdit = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    m_showWindow.Create("Display DICOM communications window", kCheckBox, units(7, 4, 300, 12), this,
                        IDC_SHOW_WINDOW);
    m_log.Create("Log DICOM communications", kCheckBox, units(7, 18, 300, 12), this, IDC_LOG);
    m_storageCommitment.Create("Perform storage commitment when possible", kCheckBox, units(7, 32, 300, 12), this,
                               IDC_STORAGE_COMMITMENT);
    m_baseUidLabel.Create("DICOM Base UID:", WS_CHILD | WS_VISIBLE, units(7, 52, 90, 10), this, IDC_BASE_UID_LABEL);
    m_baseUid.Create(kEdit, units(100, 50, 220, 13), this, IDC_BASE_UID);
    m_baseUidNote.Create("If specified, this UID is used as the base when generating unique identifiers for studies, "
                         "series and SOP instances.  You should not fill in this field unless you have been assigned "
                         "a DICOM UID by a qualified agency.",
                         WS_CHILD | WS_VISIBLE, units(7, 66, 316, 26), this, IDC_BASE_UID_NOTE);
    m_institutionLabel.Create("Institution Name*:", WS_CHILD | WS_VISIBLE, units(7, 98, 90, 10), this,
                              IDC_INSTITUTION_LABEL);
    m_institution.Create(kEdit, units(100, 96, 220, 13), this, IDC_INSTITUTION);
    m_departmentLabel.Create("Department Name*:", WS_CHILD | WS_VISIBLE, units(7, 115, 90, 10), this,
                             IDC_DEPARTMENT_LABEL);
    m_department.Create(kEdit, units(100, 113, 220, 13), this, IDC_DEPARTMENT);
    m_addressLabel.Create("Institution Address*:", WS_CHILD | WS_VISIBLE, units(7, 132, 90, 10), this,
                          IDC_ADDRESS_LABEL);
    m_address.Create(kEdit, units(100, 130, 220, 13), this, IDC_ADDRESS);
}

// The captions are translated before the stored values go in, so user data such as the institution
// name never passes through the translation.
BOOL CPrefPageDICOM::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    for (COCTRLPCheckBox* box : {&m_showWindow, &m_log, &m_storageCommitment})
        StyleCheckBox(box);
    StyleBoldStatic(&m_baseUidLabel, FALSE, TRUE);
    for (COCTRLPColorStatic* label : {&m_institutionLabel, &m_departmentLabel, &m_addressLabel})
        StyleNormalStatic(label, FALSE, TRUE);
    StyleNormalStatic(&m_baseUidNote, FALSE, FALSE);
    // The note is longer than one line and needs word breaks to fill its box of 316 by 26 units.
    m_baseUidNote.SetWordBreak(TRUE);
    const CProgramConfiguration& store = theConfiguration;
    // A check box takes 2 as its indeterminate state, so a stored number is reduced to 0 or 1
    // before it gets there.
    m_showWindow.SetCheck(store.m_displayDicomCommunicationsWindow ? 1 : 0);
    m_log.SetCheck(store.m_logDicomCommunications ? 1 : 0);
    m_storageCommitment.SetCheck(store.m_performStorageCommitment ? 1 : 0);
    m_baseUid.SetWindowText(store.m_dicomBaseUid);
    m_institution.SetWindowText(store.m_institutionName);
    m_department.SetWindowText(store.m_departmentName);
    m_address.SetWindowText(store.m_institutionAddress);
    return TRUE;
}

BOOL CPrefPageDICOM::SaveOptions()
{
    // A page whose window doesn't exist has nothing to save; going on would read controls that
    // aren't there.
    if (!GetSafeHwnd())
        return TRUE;
    // Trimmed before the checks, so that spaces around a pasted UID don't count towards its length
    // and a field holding only spaces counts as empty.
    const CString baseUid = TrimmedText(m_baseUid);
    // Every UID made under a bad root would be invalid in every image; the
    // rest of the page is stored all the same.
    const BOOL validRoot = baseUid.IsEmpty() || (baseUid.GetLength() <= kLongestBaseUid && ValidateUid(baseUid));
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_displayDicomCommunicationsWindow = m_showWindow.GetCheck() ? 1 : 0;
        fields.m_logDicomCommunications = m_log.GetCheck() ? 1 : 0;
        fields.m_performStorageCommitment = m_storageCommitment.GetCheck() ? 1 : 0;
        // An empty root counts as valid and so clears a stored one. A root of 41 characters fails
        // on its length before ValidateUid is called, and the previous root then stays in the
        // store.
        if (validRoot)
            fields.m_dicomBaseUid = baseUid;
        fields.m_institutionName = TrimmedText(m_institution);
        fields.m_departmentName = TrimmedText(m_department);
        fields.m_institutionAddress = TrimmedText(m_address);
    });
    if (validRoot)
        return TRUE;
    // The message is an argument to "%s" and not the format itself, so a percent sign in a
    // translation is shown as it stands.
    OSPMessageBoxWarning(OSPTranslate("Invalid DICOM Base UID Specified"), "%s",
                         OSPTranslate("The DICOM base UID must be numbers separated by dots, without empty parts or "
                                      "leading zeros, and at most 40 characters long.")
                             .GetString());
    // The box keeps the refused text, so the user can correct it instead of typing it again.
    m_baseUid.SetFocus();
    return FALSE;
}

void CPrefPageDICOM::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Dicom Options"), "");
}
