/*
 * Lets the user choose which operations need a permission, one ticked row per operation. The table
 * kOperations links each row's text to the configuration flag it controls and to the permission
 * bit involved. OnInitDialog fills a sorted list whose item data leads back to the table, and
 * after that a newly ticked row goes through OnOptionChanged to a message that names the accounts
 * without the permission. SaveOptions collects the states through GetOptionState and writes all
 * the flags together.
 */
#include "preferences/pages/pref_page_requires_permissions.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "configuration/program_configuration.h"
#include "controls/dialog_units.h"
#include "databases/permissions.h"
#include "databases/user_record.h"
#include "databases/users.h"
#include "platform/ui/control_styles.h"
#include "preferences/pages/pref_page_permissions.h"
#include "utility_ui/list_control.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

using F = CProgramConfigurationFields;

// The member pointer both finds the flag in the configuration and identifies the operation for
// GetOptionState; the permission bit is used for the message about accounts.
struct GuardedOperation {
    const char* text;
    CPrefPageRequiresPermissions::Setting setting;
    uint64_t permission;  // the bit the operation's check asks for
};

// The rows' item data is the index into this table.
constexpr GuardedOperation kOperations[] = {
    {"Data correction*", &F::m_dataCorrectionNeedsPermission, KRM_PERM_DATA_CORRECTION},
    {"Image type changes (primary, ghosted, retake)*", &F::m_imageTypeNeedsPermission, KRM_PERM_IMAGE_TYPE_CHANGES},
    {"Report generator*", &F::m_reportGeneratorNeedsPermission, KRM_PERM_REPORT_GENERATOR},
    {"Image deletion*", &F::m_imageDeletionNeedsPermission, KRM_PERM_IMAGE_DELETION},
    {"Calibration management*", &F::m_calibrationNeedsPermission, KRM_PERM_CALIBRATION_MANAGEMENT},
    {"Image saving*", &F::m_modifiedSavingNeedsPermission, KRM_PERM_SAVING_MODIFIED_IMAGES},
    {"Modifying the doctor list*", &F::m_doctorListNeedsPermission, KRM_PERM_DOCTOR_LIST},
    {"Importing images*", &F::m_imageImportNeedsPermission, KRM_PERM_IMPORT_IMAGES},
    {"Exporting/Copying images*", &F::m_imageExportNeedsPermission, KRM_PERM_EXPORT_IMAGES},
    {"Printing images*", &F::m_imagePrintNeedsPermission, KRM_PERM_PRINT_IMAGES},
    {"Allow manual data entry when requiring bridged patient information*", &F::m_manualEntryNeedsPermission,
     KRM_PERM_MANUAL_DATA_ENTRY},
    {"Viewing/Querying images*", &F::m_viewingNeedsPermission, KRM_PERM_VIEW_IMAGES},
    {"Capturing images*", &F::m_capturingNeedsPermission, KRM_PERM_CAPTURE_IMAGES},
};

CString UserIdOf(const _OUPWDUserPasswordEntry& user)
{
    // The length is capped at the size of the field, so an id that fills it without a terminating
    // zero is not read past its end.
    return CString(user.userId, static_cast<int>(strnlen(user.userId, sizeof(user.userId))));
}

}  // namespace

CPrefPageRequiresPermissions::CPrefPageRequiresPermissions() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageRequiresPermissions";
}

CPrefPageRequiresPermissions::~CPrefPageRequiresPermissions() = default;

void CPrefPageRequiresPermissions::CreateControls()
{
    const CRect size = qm::controls::DialogUnits(*this, 0, 0, 330, 150);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    const CRect list = qm::controls::DialogUnits(*this, 7, 4, 316, 142);
    m_options.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL, list, this,
                     IDC_OPTIONS);
}

BOOL CPrefPageRequiresPermissions::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    OSPListDeleteAll(&m_options);
    OSPListSetCheckBoxes(&m_options);
    m_options.InsertColumn(0, OSPTranslate("Permissions"));
    // The list is sorted ascending by its text, as the user reads it.
    std::vector<std::pair<CString, size_t>> rows;
    for (size_t i = 0; i < std::size(kOperations); ++i)
        rows.emplace_back(OSPTranslate(kOperations[i].text), i);
    // Compares the translated texts byte by byte, so capital letters come before small ones. Each
    // table index moves with its text.
    std::sort(rows.begin(), rows.end(),
              [](const auto& a, const auto& b) { return std::strcmp(a.first.GetString(), b.first.GetString()) < 0; });
    const CProgramConfigurationFields& store = theConfiguration;
    for (const auto& [text, index] : rows) {
        const int row = m_options.InsertItem(m_options.GetItemCount(), text);
        // The row now leads back to its table entry wherever sorting put it; OnOptionChanged and
        // GetOptionState both rely on this.
        m_options.SetItemData(row, index);
        m_options.SetCheck(row, store.*(kOperations[index].setting) != 0);
    }
    OSPListAutoSizeColumns(&m_options, 50, 0);
    // The ticks set above are the store's; only the operator's own say more.
    MapNotify(LVN_ITEMCHANGED, IDC_OPTIONS, [this](NMHDR* header, LRESULT*) { OnOptionChanged(header); });
    m_filled = true;
    return TRUE;
}

void CPrefPageRequiresPermissions::OnOptionChanged(NMHDR* header)
{
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
    // State image 1 is an empty box and 2 a ticked one, so this is true just for the step from
    // empty to ticked. Unticking and mere selection changes give no message.
    const bool ticked = (change->uNewState & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2) &&
                        (change->uOldState & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(1);
    if (!m_filled || !(change->uChanged & LVIF_STATE) || !ticked || change->iItem < 0)
        return;
    const auto operation = static_cast<size_t>(m_options.GetItemData(change->iItem));
    if (operation < std::size(kOperations))
        TellWhoLacksThePermission(operation);
}

// With directory integration the groups' permissions decide and the
// program's own accounts are not asked; otherwise the administrator is
// refused as any account without the permission is, which the operator
// who ticked the row may not expect: the accounts that lack it are named.
void CPrefPageRequiresPermissions::TellWhoLacksThePermission(size_t operation)
{
    if (theConfiguration.m_activeDirectory)
        return;
    const GuardedOperation& guarded = kOperations[operation];
    std::vector<_OUPWDUserPasswordRecord> users;
    theUsers.GetUsers(users);
    bool administratorLacksIt = false;
    CString lacking;
    for (const _OUPWDUserPasswordRecord& user : users) {
        // Disabled accounts are left out, as are those that already hold the bit, so what remains
        // are usable accounts that would be refused.
        if ((user.entry.flags & KRM_USER_DISABLED) != 0 || (user.entry.permissions[0] & guarded.permission) != 0)
            continue;
        const CString id = UserIdOf(user.entry);
        administratorLacksIt = administratorLacksIt || id == CKRMUsers::kAdministratorId;
        if (!lacking.IsEmpty())
            lacking += ", ";
        lacking += id;
    }
    // The message depends on the administrator alone: if that account holds the permission,
    // nothing is shown even when others lack it. When it is shown, the list names all the enabled
    // accounts without the permission.
    if (!administratorLacksIt)
        return;
    CString operationName = OSPTranslate(guarded.text);
    // The texts in the table end in an asterisk, which would look out of place inside the quoted
    // name in the sentence.
    operationName.TrimRight('*');
    CString text;
    text.Format(OSPTranslateFormat("Once these options are saved, '%s' is refused to every account without the '%s' "
                                   "permission, the 'admin' account too: it holds only the permissions given to it.  "
                                   "These accounts do not have it: %s.\n\nGive it to them with 'Edit User' on the "
                                   "'User Permissions' page.")
                    .GetString(),
                operationName.GetString(), CPrefPagePermissions::GetPermissionColumnTitle(guarded.permission).GetString(),
                lacking.GetString());
    OSPMessageBoxInfo(OSPTranslate("Permission Required"), "%s", text.GetString());
}

// While the page has rows this answers with the tick on screen, saved or not. Without a window, or
// for a setting that has no row, it answers from the stored configuration.
BOOL CPrefPageRequiresPermissions::GetOptionState(Setting setting) const
{
    if (GetSafeHwnd()) {
        // Rows are in sorted order, so the setting is looked for through each row's item data
        // rather than by position.
        for (int row = 0; row < m_options.GetItemCount(); ++row)
            if (kOperations[m_options.GetItemData(row)].setting == setting)
                return m_options.GetCheck(row) ? TRUE : FALSE;
    }
    const CProgramConfigurationFields& store = theConfiguration;
    return store.*setting != 0;
}

BOOL CPrefPageRequiresPermissions::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    // The states are gathered in table order before the change starts, so states[i] belongs to
    // kOperations[i] whatever order the list shows.
    std::vector<int32_t> states;
    for (const GuardedOperation& operation : kOperations)
        states.push_back(GetOptionState(operation.setting) ? 1 : 0);
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        for (size_t i = 0; i < std::size(kOperations); ++i)
            fields.*(kOperations[i].setting) = states[i];
    });
    return TRUE;
}

void CPrefPageRequiresPermissions::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Options That Require Permissions"), "");
}
