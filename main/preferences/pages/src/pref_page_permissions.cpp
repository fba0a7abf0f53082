/*
 * Edits who may use the program and how they sign in: the login and Active Directory settings, the
 * user accounts and the directory groups with their permissions. The settings wait in the check
 * boxes until SaveOptions stores and checks them, while changes to users and groups go to their
 * databases as soon as a dialog is confirmed. Each list has an array of records behind it, and a
 * row's item data is its index in that array. Handlers turn the selection into indexes, work on
 * copies of the records, write them and then refill the list, which makes earlier indexes stale.
 */
#include "preferences/pages/pref_page_permissions.h"

#include <algorithm>
#include <cstring>

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "controls/on_the_fly_dialog.h"
#include "databases/group_permissions_dlg.h"
#include "databases/permissions.h"
#include "databases/user_password_dlg.h"
#include "databases/user_permissions_dlg.h"
#include "databases/users.h"
#include "databases/windows_sign_in.h"
#include "platform/ui/control_styles.h"
#include "platform/ui/file_dialog.h"
#include "preferences/user_list_file.h"
#include "utility_ui/clipboard.h"
#include "utility/id_masker.h"
#include "utility/last_error.h"
#include "utility_ui/list_control.h"
#include "utility_ui/message_box.h"
#include "utility/string_functions_build.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

using F = CProgramConfigurationFields;

namespace {

constexpr COLORREF kButtonFace = RGB(0xC0, 0xC0, 0xC0);
// A COLORREF keeps blue in its highest colour byte, so 0x800000 is dark blue and not dark red.
constexpr COLORREF kNavy = 0x800000;
// This bit and the next one repeat the first two entries of kPermissionColumns and have to stay
// equal to them. SaveOptions passes them as the low half of a group's mask, so both must fit in 32
// bits.
constexpr uint64_t kStartApplication = 0x800;
constexpr uint64_t kAccessPreferences = 0x1000;
// The most characters that are copied into a user's name. The array is zeroed before the copy, so
// the count has to stay below the array's size for a terminating zero to remain. The group name
// limit follows the same rule.
constexpr size_t kUserNameRoom = 127;
constexpr size_t kGroupNameRoom = 63;
constexpr const char* kNoInformation = "<Unable to retrieve information>";

// One permission as a list column. Entries marked groupsOnly appear in the group list but not in
// the user list, since they concern starting the program and opening the preferences.
struct PermissionColumn {
    const char* title;
    uint64_t bit;
    bool groupsOnly;
};

// The order here is the column order in both lists, and headings and cells are filled by walking
// this table in the same way. The group list shows all 19 entries from column 2 on, and the user
// list shows the 17 that are not groupsOnly from column 3 on. "Capture Images" is therefore column
// 4 for groups and column 3 for users.
constexpr PermissionColumn kPermissionColumns[] = {
    {"Start Application", 0x800, true},
    {"Access Preferences", 0x1000, true},
    {"Capture Images", 0x4000, false},
    {"View/Query Images", 0x8000, false},
    {"Data Correction", 0x1, false},
    {"Data Correction (Taken Dates)", 0x2, false},
    {"Data Correction (Patient Info)", 0x20000, false},
    {"Data Correction (Image Info)", 0x40000, false},
    {"Data Correction (Image Ops)", 0x80000, false},
    {"Image Type Changes", 0x2000, false},
    {"Report Generator", 0x4, false},
    {"Image Deletion", 0x8, false},
    {"Calibration Management", 0x10, false},
    {"Saving Modified Images", 0x20, false},
    {"Modify Doctor List", 0x40, false},
    {"Import Images", 0x80, false},
    {"Export/Copy Images", 0x200, false},
    {"Print Images", 0x400, false},
    {"Manual Data Entry", 0x100, false},
};

// Ties a check box to its configuration field through a member pointer, so that one loop can
// create, load or save the whole set. The position and size are in dialog units.
struct SettingBox {
    UINT id;
    const char* caption;
    int32_t CProgramConfigurationFields::*member;
    int left, top, width, height;
};

// Directory block first, then the program's own logins.
constexpr SettingBox kSettingBoxes[] = {
    {CPrefPagePermissions::IDC_ACTIVE_DIRECTORY,
     "Integrate with Active Directory (Note that Active Directory group permissions supersede user name login and "
     "permissions.)",
     &F::m_activeDirectory, 7, 4, 316, 20},
    {CPrefPagePermissions::IDC_AUTHENTICATE_PERMISSIONS,
     "Authentication is required for options that require permissions", &F::m_authenticatePermissions, 18, 26, 305,
     12},
    {CPrefPagePermissions::IDC_OTHER_USER_NAMES,
     "Allow entry of different user names when authenticating operations with Active Directory",
     &F::m_differentAuthenticationUsers, 18, 58, 305, 20},
    {CPrefPagePermissions::IDC_RESTRICT_STARTUP, "Restrict application startup to specified groups",
     &F::m_restrictStartupToGroups, 18, 80, 305, 12},
    {CPrefPagePermissions::IDC_AUTHENTICATE_AT_STARTUP, "Require authentication to start the program",
     &F::m_authenticateAtStartup, 29, 94, 294, 12},
    {CPrefPagePermissions::IDC_NO_USER_NAME_AT_STARTUP, "Do not fill in User Name in startup authentication dialog",
     &F::m_noUserNameAtLogin, 29, 108, 294, 12},
    {CPrefPagePermissions::IDC_PERSIST_STARTUP_USER,
     "Startup user authentication persistence (will continue to use that user\xE2\x80\x99s permissions) ",
     &F::m_authenticationPersistence, 29, 122, 294, 12},
    {CPrefPagePermissions::IDC_BASE_IDS_ON_LOGON, "Base User IDs on the Window's logon user name",
     &F::m_userIdsFromLogon, 7, 264, 316, 12},
    {CPrefPagePermissions::IDC_MASK_USER_IDS, "Display asterisks for entered user IDs", &F::m_maskEnteredUserIds, 7,
     278, 316, 12},
    {CPrefPagePermissions::IDC_REQUIRE_LOGIN, "Require a user to login at application startup", &F::m_requireLogin, 7,
     292, 316, 12},
    {CPrefPagePermissions::IDC_ASSOCIATE_LOGIN, "Associate the user login with acquired images",
     &F::m_associateUserWithImages, 18, 306, 305, 12},
};

CString YesNo(bool yes)
{
    return OSPTranslate(yes ? "Yes" : "No");
}

// Reads a fixed-size character array that may be filled to its end without a terminating zero. The
// length stops at the first zero or at room, so a full array of 64 gives 64 characters instead of
// reading past it.
CString Field(const char* text, size_t room)
{
    return CString(text, static_cast<int>(strnlen(text, room)));
}

// Joins the two stored halves. The high half is widened before the shift, because shifting a
// 32-bit value by 32 is undefined. High 0x1 and low 0x800 give 0x100000800.
uint64_t GroupMask(const _OADPGroupPermissionsEntry& group)
{
    return (static_cast<uint64_t>(group.record.permissionsHigh) << 32) | group.record.permissionsLow;
}

// The reverse of GroupMask: 0x100000800 is stored as low 0x800 and high 0x1. Both halves are
// written, so no old bits remain.
void SetGroupMask(_OADPGroupPermissionsEntry& group, uint64_t mask)
{
    group.record.permissionsLow = static_cast<uint32_t>(mask);
    group.record.permissionsHigh = static_cast<uint32_t>(mask >> 32);
}

// The text is passed as an argument and not as the format, because it can contain user names,
// paths or error texts with percent signs.
void Warn(const char* caption, const CString& text)
{
    OSPMessageBoxWarning(OSPTranslate(caption), "%s", text.GetString());
}

// The translated format with one text filled in, and the reason after it.
CString Message(const char* format, const char* first, const char* second = nullptr)
{
    CString text;
    // The number of texts must match the placeholders in the format, in the translation as well. A
    // format with two %s and just one text would read an argument that was not passed.
    if (second)
        text.Format(OSPTranslateFormat(format).GetString(), first, second);
    else
        text.Format(OSPTranslateFormat(format).GetString(), first);
    return text;
}

BOOL Ask(const char* caption, const CString& text)
{
    return OSPMessageBoxYesNo(OSPTranslate(caption), "%s", text.GetString());
}

// Inserts rows sorted ascending by their first text, as the lists keep them.
int InsertSorted(CListCtrl& list, const CString& text)
{
    // Equal texts go after the ones already there. The comparison is by byte value, so "Zed" comes
    // before "adam". An insertion moves later rows down, which is why callers keep the array index
    // in the item data and do not rely on row numbers.
    int at = 0;
    while (at < list.GetItemCount() && std::strcmp(list.GetItemText(at, 0).GetString(), text.GetString()) <= 0)
        ++at;
    return list.InsertItem(at, text);
}

CRect OnTheFlyRect(int width, int height)
{
    return CRect(0, 0, width, height);
}

COCTRLPOnTheFlyDialog::OkCancelBitmaps OkCancel()
{
    COCTRLPOnTheFlyDialog::OkCancelBitmaps bitmaps;
    bitmaps.okBitmap = 146;
    bitmaps.cancelBitmap = 147;
    return bitmaps;
}

// Shows the imported IDs for confirmation before the user database is touched. Both import paths
// stop when this returns FALSE.
BOOL VerifyList(CWnd* parent, const char* text, const CStringArray& ids)
{
    return COCTRLPOnTheFlyDialog::ShowListChoice(parent, OSPTranslate("Please Verify The List Of Users"),
                                                 OSPTranslate(text), 13032, RGB(255, 0, 255), OnTheFlyRect(600, 500),
                                                 0, OkCancel(), ids, OSPTranslate("OK"), OSPTranslate("Cancel"));
}

}  // namespace

CPrefPagePermissions::CPrefPagePermissions() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPagePermissions";
}

CPrefPagePermissions::~CPrefPagePermissions() = default;

// The order has to match the bitmaps array in OnInitDialog, which is read by the same index. Both
// hold twelve entries; m_addUser, for example, is at index 4 and gets picture 1169. Adding a
// button in one place alone would shift the pictures or read past the array.
std::vector<COCTRLPButton*> CPrefPagePermissions::ImageButtons()
{
    return {&m_resetPassword, &m_changePassword, &m_editUser,      &m_deleteUser,     &m_addUser,
            &m_coordinate,    &m_editGroup,      &m_deleteGroup,   &m_addGroup,       &m_importFromFile,
            &m_copyCurrentUser, &m_copyUsers};
}

// Finds a setting's box by its id, relying on m_boxes having the same order as kSettingBoxes. An
// id outside the table gives nullptr, which the callers here do not test, so they must pass ids
// from the table. It can be used once CreateControls has filled m_boxes.
COCTRLPCheckBox* CPrefPagePermissions::Box(UINT id)
{
    for (size_t i = 0; i < std::size(kSettingBoxes); ++i)
        if (kSettingBoxes[i].id == id)
            return m_boxes[i].get();
    return nullptr;
}

void CPrefPagePermissions::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 512);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    for (const SettingBox& setting : kSettingBoxes) {
        auto box = std::make_unique<COCTRLPCheckBox>();
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
        // A single line of text is 12 units high. The two captions with a height of 20 need the
        // multiline style to wrap onto a second line.
        if (setting.height > 12)
            style |= BS_MULTILINE;
        box->Create(setting.caption, style, units(setting.left, setting.top, setting.width, setting.height), this,
                    setting.id);
        // The boxes are appended in table order and own their controls. Box, OnInitDialog and
        // SaveOptions all depend on that order.
        m_boxes.push_back(std::move(box));
    }
    m_method.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, units(18, 40, 200, 60), this,
                    IDC_AUTHENTICATION_METHOD);
    constexpr DWORD kList = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS;
    m_groups.Create(kList, units(7, 138, 316, 80), this, IDC_GROUPS);
    constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    m_addGroup.Create("Add Group", kButton, units(7, 222, 60, 16), this, IDC_ADD_GROUP);
    m_editGroup.Create("Edit Group", kButton, units(70, 222, 60, 16), this, IDC_EDIT_GROUP);
    // The buttons are as wide as their pictures and bold captions need at
    // the program's font; what no longer fits in one row takes the next.
    m_deleteGroup.Create("Delete Group", kButton, units(133, 222, 72, 16), this, IDC_DELETE_GROUP);
    m_copyCurrentUser.Create("Copy Current User Info To Clipboard", kButton, units(7, 242, 160, 16), this,
                             IDC_COPY_CURRENT_USER);
    m_users.Create(kList, units(7, 322, 316, 90), this, IDC_USERS);
    m_addUser.Create("Add User", kButton, units(7, 416, 60, 16), this, IDC_ADD_USER);
    m_editUser.Create("Edit User", kButton, units(70, 416, 60, 16), this, IDC_EDIT_USER);
    m_deleteUser.Create("Delete User", kButton, units(133, 416, 66, 16), this, IDC_DELETE_USER);
    m_resetPassword.Create("Reset Password", kButton, units(202, 416, 92, 16), this, IDC_RESET_PASSWORD);
    m_changePassword.Create("Change Password", kButton, units(7, 436, 100, 16), this, IDC_CHANGE_PASSWORD);
    m_coordinate.Create("Coordinate Names With A Domain ", kButton, units(7, 456, 150, 16), this,
                        IDC_COORDINATE_WITH_DOMAIN);
    m_importFromFile.Create("Import Users From File ", kButton, units(110, 436, 122, 16), this, IDC_IMPORT_FROM_FILE);
    m_copyUsers.Create("Copy to Clipboard", kButton, units(235, 436, 82, 16), this, IDC_COPY_USERS);
    m_note.Create("", WS_CHILD | WS_VISIBLE, units(7, 478, 316, 32), this, IDC_NOTE);
}

BOOL CPrefPagePermissions::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    // Import takes the tools list's import picture: 206 is the processing box's
    // tall side picture in this program's one table of pictures.
    const UINT bitmaps[] = {193, 193, 1163, 13015, 1169, 300, 1163, 13015, 1169, 13074, 170, 170};
    const std::vector<COCTRLPButton*> buttons = ImageButtons();
    for (size_t i = 0; i < buttons.size(); ++i)
        StyleImageButton(buttons[i], bitmaps[i], kButtonFace);
    StyleStaticFontSizeNoBackground(&m_note, kNavy, FALSE);
    m_note.SetTextNow(OSPTranslate(
        "Please note that Active Directory integration supersedes the Username/Password options of this program.  Even "
        "though the general Username/Password functionality may not be used, the ADMIN account will still be used to "
        "allow access to the software Preferences as well as application startup if the logged in user does not have "
        "the proper permissions."));

    m_users.InsertColumn(0, OSPTranslate("ID"));
    m_users.InsertColumn(1, OSPTranslate("Name"));
    m_users.InsertColumn(2, OSPTranslate("Disabled?"));
    // Columns 0 to 2 are the fixed ones added above. FillUserList starts at 3 as well and skips
    // the same entries, so the two must be changed together.
    int column = 3;
    for (const PermissionColumn& permission : kPermissionColumns)
        if (!permission.groupsOnly)
            m_users.InsertColumn(column++, OSPTranslate(permission.title));
    m_users.SetExtendedStyle(m_users.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    // The pictures are optional: if the image list cannot be created, the rows still work without
    // them.
    if (OSPCreateImageList(&m_userImages, 13060, 16, 1, RGB(255, 0, 255)))
        m_users.SetImageList(&m_userImages, LVSIL_SMALL);
    m_groups.InsertColumn(0, OSPTranslate("Group Name"));
    m_groups.InsertColumn(1, OSPTranslate("Group DN"));
    column = 2;
    for (const PermissionColumn& permission : kPermissionColumns)
        m_groups.InsertColumn(column++, OSPTranslate(permission.title));
    m_groups.SetExtendedStyle(m_groups.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    if (OSPCreateImageList(&m_groupImages, 155, 16, 1, RGB(255, 0, 255)))
        m_groups.SetImageList(&m_groupImages, LVSIL_SMALL);

    const CProgramConfigurationFields& store = theConfiguration;
    for (size_t i = 0; i < std::size(kSettingBoxes); ++i) {
        StyleCheckBox(m_boxes[i].get());
        m_boxes[i]->SetCheck(store.*(kSettingBoxes[i].member) ? 1 : 0);
    }
    for (const char* method :
         {"Authenticate using Active Directory", "Authenticate using general Smart Card", "Authenticate using CAC Card"})
        m_method.AddString(OSPTranslate(method));
    // A stored value outside 0 to 2 leaves the box with no selection, since -1 means none.
    // SaveOptions turns that into 0, so a stored 7 shows as empty and is saved as 0 unless the
    // user picks a method.
    m_method.SetCurSel(store.m_permissionsOption111 >= 0 && store.m_permissionsOption111 <= 2
                           ? store.m_permissionsOption111
                           : -1);
    // The enabled states are derived from the check marks, so this has to come after the loop that
    // sets them. Filling the lists comes last because it needs the columns.
    OnRequireLoginClicked();
    UpdateActiveDirectoryControls();
    OnAuthenticationRequiredClicked();
    UpdateActiveDirectoryControls();
    FillUserList();
    FillGroupList();
    return TRUE;
}

// Looks for an entry with exactly this bit. A mask of several bits, such as 0x3, matches no entry
// and gives an empty text.
CString CPrefPagePermissions::GetPermissionColumnTitle(uint64_t bit)
{
    for (const PermissionColumn& permission : kPermissionColumns)
        if (permission.bit == bit)
            return OSPTranslate(permission.title);
    return CString();
}

// Rereads the users from the database and rebuilds the rows. The handlers call this after their
// changes, so the list shows what was stored and not what was attempted. It replaces m_userArray,
// so indexes and references taken before the call must not be used after it.
void CPrefPagePermissions::FillUserList()
{
    // The columns stay: only the rows are rebuilt (deleting the columns as
    // well would leave rows that show nothing).
    m_users.DeleteAllItems();
    m_userArray.clear();
    theUsers.GetUsers(m_userArray);
    const COSPIDMasker& masker = OSPGetIDMasker();
    for (size_t i = 0; i < m_userArray.size(); ++i) {
        const _OUPWDUserPasswordEntry& user = m_userArray[i].entry;
        // The ID passes through the masker before it is shown, and the rows are sorted by that
        // shown text. Code that needs the real ID has to take it from m_userArray and not from the
        // list.
        const int row = InsertSorted(m_users, masker.MaskID(Field(user.userId, sizeof(user.userId))));
        // Links the sorted row to its record. If the database returns zoe and then adam, and the
        // IDs are shown unmasked, adam is in row 0 but carries index 1.
        m_users.SetItemData(row, i);
        m_users.SetItem(row, 0, LVIF_IMAGE, nullptr, 0, 0, 0, 0);
        m_users.SetItemText(row, 1, Field(user.userName, sizeof(user.userName)));
        m_users.SetItemText(row, 2, YesNo((user.flags & KRM_USER_DISABLED) != 0));
        int column = 3;
        for (const PermissionColumn& permission : kPermissionColumns)
            if (!permission.groupsOnly)
                m_users.SetItemText(row, column++, YesNo((user.permissions[0] & permission.bit) != 0));
    }
    OSPListAutoSizeColumns(&m_users, 40, 0);
    // Deleting the rows also cleared the selection, so the buttons that need one have to be
    // switched off again.
    UpdateButtonStates();
}

// Works as FillUserList does: it rereads the groups, replaces m_groupArray and stores the array
// index in each row. The names are shown unmasked, and the groupsOnly permissions have columns
// here.
void CPrefPagePermissions::FillGroupList()
{
    m_groups.DeleteAllItems();
    m_groupArray.clear();
    theGroups.ReadAll(m_groupArray);
    for (size_t i = 0; i < m_groupArray.size(); ++i) {
        const _OADPGroupPermissionsRecord& group = m_groupArray[i].record;
        const int row = InsertSorted(m_groups, Field(group.groupName, sizeof(group.groupName)));
        m_groups.SetItemData(row, i);
        m_groups.SetItem(row, 0, LVIF_IMAGE, nullptr, 0, 0, 0, 0);
        m_groups.SetItemText(row, 1, Field(group.groupDn, sizeof(group.groupDn)));
        int column = 2;
        for (const PermissionColumn& permission : kPermissionColumns)
            m_groups.SetItemText(row, column++, YesNo((GroupMask(m_groupArray[i]) & permission.bit) != 0));
    }
    OSPListAutoSizeColumns(&m_groups, 40, 0);
    UpdateButtonStates();
}

// Returns indexes into m_userArray for the selected rows, which stay valid until the next
// FillUserList. Values outside the array are dropped, so callers can index without a further check
// but must handle an empty result.
std::vector<size_t> CPrefPagePermissions::SelectedUsers()
{
    OSPItemDataArray data;
    OSPListGetSelectedDataArray(&m_users, data);
    std::vector<size_t> selected;
    for (int i = 0; i < data.GetSize(); ++i)
        if (data[i] < m_userArray.size())
            selected.push_back(data[i]);
    return selected;
}

// The same for m_groupArray, with indexes that stay valid until the next FillGroupList.
std::vector<size_t> CPrefPagePermissions::SelectedGroups()
{
    OSPItemDataArray data;
    OSPListGetSelectedDataArray(&m_groups, data);
    std::vector<size_t> selected;
    for (int i = 0; i < data.GetSize(); ++i)
        if (data[i] < m_groupArray.size())
            selected.push_back(data[i]);
    return selected;
}

void CPrefPagePermissions::UpdateButtonStates()
{
    const UINT users = m_users.GetSelectedCount();
    m_editUser.EnableWindow(users > 0);
    m_deleteUser.EnableWindow(users > 0);
    m_resetPassword.EnableWindow(users > 0);
    // Changing a password takes one user's old and new password, so it needs exactly one selected
    // row. The actions above accept several.
    m_changePassword.EnableWindow(users == 1);
    // A selection alone is not enough for the group buttons. This also runs for events in the user
    // list, and without the directory test such an event could enable them while Active Directory
    // is switched off.
    const BOOL groups = m_groups.GetSelectedCount() > 0 && Box(IDC_ACTIVE_DIRECTORY)->GetCheck() != 0;
    m_editGroup.EnableWindow(groups);
    m_deleteGroup.EnableWindow(groups);
}

// Associating a login with images makes sense only when a login is required. The directory setting
// is not tested here, because UpdateActiveDirectoryControls disables the login box itself while
// the directory is in use.
void CPrefPagePermissions::OnRequireLoginClicked()
{
    Box(IDC_ASSOCIATE_LOGIN)->EnableWindow(Box(IDC_REQUIRE_LOGIN)->GetCheck() != 0);
}

// Switches between the two ways of signing in: the directory settings and the program's own login
// settings are not enabled at the same time. It changes just the enabled states, so a disabled box
// keeps its check mark and is still saved.
void CPrefPagePermissions::UpdateActiveDirectoryControls()
{
    const BOOL directory = Box(IDC_ACTIVE_DIRECTORY)->GetCheck() != 0;
    const BOOL restrict = Box(IDC_RESTRICT_STARTUP)->GetCheck() != 0;
    const BOOL login = Box(IDC_REQUIRE_LOGIN)->GetCheck() != 0;
    for (CWnd* control : std::initializer_list<CWnd*>{Box(IDC_AUTHENTICATE_PERMISSIONS), Box(IDC_RESTRICT_STARTUP),
                                                      Box(IDC_OTHER_USER_NAMES), &m_method, &m_groups, &m_addGroup,
                                                      &m_editGroup, &m_deleteGroup, &m_copyCurrentUser})
        control->EnableWindow(directory);
    // These three refine the startup restriction, so they need the restriction box as well as the
    // directory box.
    for (UINT id : {IDC_AUTHENTICATE_AT_STARTUP, IDC_NO_USER_NAME_AT_STARTUP, IDC_PERSIST_STARTUP_USER})
        Box(id)->EnableWindow(directory && restrict);
    for (UINT id : {IDC_BASE_IDS_ON_LOGON, IDC_REQUIRE_LOGIN, IDC_MASK_USER_IDS})
        Box(id)->EnableWindow(!directory);
    Box(IDC_ASSOCIATE_LOGIN)->EnableWindow(login && !directory);
    // The loop above enabled Edit Group and Delete Group without looking at the selection. This
    // switches them off again when no group is selected.
    if (directory)
        UpdateButtonStates();
}

void CPrefPagePermissions::OnAuthenticationRequiredClicked()
{
    m_method.EnableWindow(Box(IDC_ACTIVE_DIRECTORY)->GetCheck() != 0 &&
                          Box(IDC_AUTHENTICATE_PERMISSIONS)->GetCheck() != 0);
}

// Shows the same editor object again until the entry is accepted or cancelled. An ID that exists
// or a password that breaks the rules leads to another round; a failure while adding gives a
// warning and ends the loop.
void CPrefPagePermissions::OnAddUser()
{
    CUserPermissionsDlg editor(this);
    for (;;) {
        if (editor.DoModal() != IDOK)
            return;
        if (theUsers.FindUser(editor.m_userId)) {
            Warn("User Already Exists",
                 Message("A user already exists with the id '%s'.  Please enter a new ID for this user.",
                         editor.m_userId));
            continue;
        }
        // The check runs before AddUser so that the editor can be shown again. The rule that was
        // broken is taken from OSPLastError.
        if (!theUsers.CheckPasswordRules(editor.m_password)) {
            Warn("Invalid Password Specified",
                 Message("The specified password does not meet the password requirements.  %s.  Please specify a "
                         "valid password.",
                         OSPLastError));
            continue;
        }
        // A user record has four permission words. This page edits the first one, and a new user
        // starts with zero in the other three.
        const uint64_t permissions[4] = {editor.m_permissions, 0, 0, 0};
        if (!theUsers.AddUser(editor.m_userId, editor.m_userName, editor.m_password, FALSE, FALSE, permissions))
            Warn("Unable To Add New User",
                 Message("The specified user could not be added to the databaes.  %s", OSPLastError));
        // The typed password is not needed after AddUser, so both copies in the editor are emptied
        // whether or not the user was added.
        editor.m_password.Empty();
        editor.m_confirmation.Empty();
        FillUserList();
        return;
    }
}

void CPrefPagePermissions::OnEditUser()
{
    const std::vector<size_t> selected = SelectedUsers();
    if (selected.empty())
        return;
    // Compares the ID in the record, because the text shown in the list may be masked.
    const bool administrator = std::any_of(selected.begin(), selected.end(), [this](size_t i) {
        return std::strcmp(m_userArray[i].entry.userId, kAdministratorId) == 0;
    });
    if (selected.size() > 1 && administrator) {
        Warn("Update Multiple Users",
             OSPTranslate("You cannot modify the administrator account with a group of other users.  The "
                          "administrator account can only be modified directly and not as a group."));
        return;
    }
    // This refers into m_userArray, so the list must not be refilled before the last use of it.
    const _OUPWDUserPasswordEntry& first = m_userArray[selected.front()].entry;
    CUserPermissionsDlg editor(this);
    editor.m_editingExisting = TRUE;
    if (selected.size() == 1) {
        editor.m_userId = Field(first.userId, sizeof(first.userId));
        editor.m_userName = Field(first.userName, sizeof(first.userName));
    } else {
        editor.m_userId = editor.m_userName = OSPTranslate("<Multiple Users>");
        editor.m_nameLocked = TRUE;
    }
    // With several users selected, the editor starts from the first one's state, and OK writes the
    // result to all of them. If the first has 0x4000 and the second 0x8000, confirming without a
    // change leaves both with 0x4000.
    editor.m_disabled = (first.flags & KRM_USER_DISABLED) ? 1 : 0;
    editor.m_permissions = first.permissions[0];
    if (editor.DoModal() != IDOK)
        return;
    // Answering no does not cancel the edit: the account stays enabled, and the other changes are
    // still saved.
    if (editor.m_userId == kAdministratorId && editor.m_disabled &&
        !Ask("Disable The Admin Account?",
             OSPTranslate("Are you sure that you want to disable the admin account?  The 'admin' account is the login "
                          "that controls access to the system preferences.  If you disable the 'admin' account, anyone "
                          "can access the preferences of this application.\n\nAre you sure that you want to disable "
                          "this account?")))
        editor.m_disabled = 0;
    for (size_t index : selected) {
        // The changes go into a copy, so fields that are not edited here, such as the password,
        // are written back as they were read.
        _OUPWDUserPasswordRecord record = m_userArray[index];
        // With several users the editor holds the "<Multiple Users>" placeholder, which must not
        // replace their names.
        if (selected.size() == 1) {
            // Clearing the whole array removes the rest of a longer old name and supplies the
            // terminating zero that strncpy leaves out when it copies the full count.
            std::memset(record.entry.userName, 0, sizeof(record.entry.userName));
            std::strncpy(record.entry.userName, editor.m_userName.GetString(), kUserNameRoom);
        }
        record.entry.permissions[0] = editor.m_permissions;
        // Only the disabled bit changes, so other flags, such as the one for a required password
        // change, are kept.
        record.entry.flags = editor.m_disabled ? (record.entry.flags | KRM_USER_DISABLED)
                                               : (record.entry.flags & ~KRM_USER_DISABLED);
        if (!theUsers.UpdateUser(&record))
            Warn("Unable To Update User",
                 Message("The specified user could not be updated in the databaes.  %s", OSPLastError));
    }
    FillUserList();
}

// Asks once for the whole selection, then deletes the users one by one by their ID. A failure
// gives a warning and the loop goes on with the next user, so part of the selection can be gone
// when the list is refilled.
void CPrefPagePermissions::OnDeleteUser()
{
    const std::vector<size_t> selected = SelectedUsers();
    if (selected.empty())
        return;
    CString question = OSPTranslate("Are you sure you want to delete the following user(s)?\n");
    for (size_t index : selected)
        question += "\n    " + Field(m_userArray[index].entry.userId, sizeof(m_userArray[index].entry.userId));
    if (!Ask("Delete User(s)", question))
        return;
    for (size_t index : selected)
        if (!theUsers.DeleteUser(Field(m_userArray[index].entry.userId, sizeof(m_userArray[index].entry.userId))))
            Warn("Unable To Delete User",
                 Message("The specified user could not be deleted from the databaes.  %s", OSPLastError));
    FillUserList();
}

void CPrefPagePermissions::OnResetPassword()
{
    const std::vector<size_t> selected = SelectedUsers();
    if (selected.empty())
        return;
    if (!Ask("Reset Passwords", OSPTranslate("Are you sure that you want to reset the passwords for the selected "
                                             "user(s)?")))
        return;
    // Each user is updated from a copy of the record: the flag for a required password change is
    // set, the password field is zeroed, and the name, permissions and other flags are written
    // back unchanged.
    for (size_t index : selected) {
        _OUPWDUserPasswordRecord record = m_userArray[index];
        record.entry.flags |= KRM_USER_MUST_CHANGE_PASSWORD;
        std::memset(record.entry.password, 0, sizeof(record.entry.password));
        if (!theUsers.UpdateUser(&record))
            Warn("Unable To Update User",
                 Message("The specified user could not be updated in the databaes.  %s", OSPLastError));
    }
    FillUserList();
}

void CPrefPagePermissions::OnChangePassword()
{
    const std::vector<size_t> selected = SelectedUsers();
    if (selected.size() != 1)
        return;
    CUserPasswordDlg dialog(this);
    dialog.m_userId = Field(m_userArray[selected[0]].entry.userId, sizeof(m_userArray[selected[0]].entry.userId));
    // ChangePassword runs only after OK, because && stops at a cancelled dialog. It receives the
    // confirmation too, and a failure is reported with the reason from OSPLastError.
    if (dialog.DoModal() == IDOK &&
        !theUsers.ChangePassword(dialog.m_userId, dialog.m_oldPassword, dialog.m_newPassword, dialog.m_confirmation))
        Warn("Unable To Update User's Password",
             Message("The new password could not be updated for the user.  %s", OSPLastError));
    FillUserList();
}

// Repeats the editor while the group DN is already in use. The name is not checked, so two groups
// may share a name if their DNs differ.
void CPrefPagePermissions::OnAddGroup()
{
    CGroupPermissionsDlg editor(this);
    for (;;) {
        if (editor.DoModal() != IDOK)
            return;
        if (theGroups.GroupDNExists(editor.m_groupDn)) {
            Warn("Group Already Exists",
                 Message("The group DN '%s' already exists.  Please check the group DN of the new group that you are "
                         "trying to add.",
                         editor.m_groupDn));
            continue;
        }
        // The group record stores its permissions in two 32-bit halves, so the editor's 64-bit
        // mask is passed as the low half and then the high half.
        if (!theGroups.AddGroup(editor.m_groupDn, editor.m_groupName, static_cast<uint32_t>(editor.m_permissions),
                                static_cast<uint32_t>(editor.m_permissions >> 32)))
            Warn("Unable To Add New Group",
                 Message("The specified group could not be added to the databaes.  %s", OSPLastError));
        FillGroupList();
        return;
    }
}

void CPrefPagePermissions::OnEditGroup()
{
    const std::vector<size_t> selected = SelectedGroups();
    if (selected.empty())
        return;
    const _OADPGroupPermissionsRecord& first = m_groupArray[selected.front()].record;
    CGroupPermissionsDlg editor(this);
    // The DN is what identifies a group in the directory, so it can be set when a group is added
    // but not edited afterwards. The name can be edited when a single group is selected.
    editor.m_dnReadOnly = TRUE;
    if (selected.size() == 1) {
        editor.m_groupDn = Field(first.groupDn, sizeof(first.groupDn));
        editor.m_groupName = Field(first.groupName, sizeof(first.groupName));
    } else {
        editor.m_groupDn = editor.m_groupName = OSPTranslate("<Multiple Groups>");
        editor.m_nameReadOnly = TRUE;
    }
    // As with users, several selected groups start from the first one's permissions, and OK gives
    // that result to the whole selection.
    editor.m_permissions = GroupMask(m_groupArray[selected.front()]);
    if (editor.DoModal() != IDOK)
        return;
    for (size_t index : selected) {
        // The copy keeps the record number and the DN, so UpdateGroup receives the same identity
        // with a new mask and, for a single group, a new name.
        _OADPGroupPermissionsEntry entry = m_groupArray[index];
        if (selected.size() == 1) {
            std::memset(entry.record.groupName, 0, sizeof(entry.record.groupName));
            std::strncpy(entry.record.groupName, editor.m_groupName.GetString(), kGroupNameRoom);
        }
        SetGroupMask(entry, editor.m_permissions);
        if (!theGroups.UpdateGroup(entry))
            Warn("Unable To Update Group",
                 Message("The specified group '%s' could not be updated in the databaes.  %s",
                         Field(entry.record.groupDn, sizeof(entry.record.groupDn)), OSPLastError));
    }
    FillGroupList();
}

void CPrefPagePermissions::OnDeleteGroup()
{
    const std::vector<size_t> selected = SelectedGroups();
    if (selected.empty())
        return;
    CString question = OSPTranslate("Are you sure you want to delete the following group(s)?\n");
    for (size_t index : selected)
        question += "\n    " + Field(m_groupArray[index].record.groupName, sizeof(m_groupArray[index].record.groupName));
    if (!Ask("Delete Group(s)", question))
        return;
    // Groups are deleted by the record number from the last read, where users go by ID. The array
    // is not reread until the loop has ended, so the selected indexes stay valid.
    for (size_t index : selected)
        if (!theGroups.DeleteGroup(m_groupArray[index].recordNumber))
            Warn("Unable To Delete Group",
                 Message("The specified group could not be deleted from the databaes.  %s", OSPLastError));
    FillGroupList();
}

// Puts the Windows account and its directory groups on the clipboard as plain text, which gives an
// administrator the group DN that the group editor needs.
void CPrefPagePermissions::OnCopyCurrentUserInfo()
{
    CString user, distinguishedName, domain;
    GetCurrentUserAccount(user, distinguishedName, domain);
    std::vector<std::string> groups;
    GetCurrentUserGroups(groups);
    CString text;
    OSPAppendFormatWithSeparator(text, "\n", "%s", OSPTranslate("Current User:").GetString());
    OSPAppendFormatWithSeparator(text, "\n", "     User: %s", user.GetString());
    OSPAppendFormatWithSeparator(text, "\n", "     User DN: %s", distinguishedName.GetString());
    OSPAppendFormatWithSeparator(text, "\n", "     Domain: %s", domain.GetString());
    text += "\n";
    OSPAppendFormatWithSeparator(text, "\n", "%s", OSPTranslate("Current User Groups:").GetString());
    unsigned long number = 0;
    for (const std::string& path : groups) {
        CString bare(path.c_str());
        bare.Replace("LDAP://", "");
        OSPAppendFormatWithSeparator(text, "\n", "     %lu: %s", ++number, bare.GetString());
    }
    OSPCopyTextToClipboard(text.IsEmpty() ? kNoInformation : text.GetString(), TRUE);
}

void CPrefPagePermissions::OnCopyUsersToClipboard()
{
    std::vector<size_t> users = SelectedUsers();
    // With nothing selected the whole database is copied, in the order of m_userArray and not in
    // the sorted order of the list. The fallback text below is used when there are no users at
    // all.
    if (users.empty())
        for (size_t i = 0; i < m_userArray.size(); ++i)
            users.push_back(i);
    CString text;
    for (size_t index : users) {
        const _OUPWDUserPasswordEntry& user = m_userArray[index].entry;
        OSPAppendFormatWithSeparator(text, "\n", "%s, %s, %s", Field(user.userId, sizeof(user.userId)).GetString(),
                                     Field(user.userName, sizeof(user.userName)).GetString(),
                                     GetPermissionNames(user.permissions[0]).GetString());
    }
    OSPCopyTextToClipboard(text.IsEmpty() ? kNoInformation : text.GetString(), TRUE);
}

// Works out the difference between an imported list and the user database without changing either.
// With ann and bob imported, and bob, carl and the administrator in the database, toAdd gets ann
// and toRemove gets carl.
void CPrefPagePermissions::ReconcileUserList(const CStringArray& imported, CStringArray& toAdd,
                                             CStringArray& toRemove)
{
    toAdd.RemoveAll();
    toRemove.RemoveAll();
    for (int i = 0; i < imported.GetSize(); ++i)
        if (!theUsers.FindUser(imported[i]))
            toAdd.Add(imported[i]);
    // Reads the users afresh instead of using m_userArray, so the result does not depend on when
    // the list was last filled.
    std::vector<_OUPWDUserPasswordRecord> users;
    theUsers.GetUsers(users);
    for (const _OUPWDUserPasswordRecord& user : users) {
        const CString id = Field(user.entry.userId, sizeof(user.entry.userId));
        // The administrator account is not expected in an imported list and must not be offered
        // for removal.
        if (id == kAdministratorId)
            continue;
        bool listed = false;
        // The IDs are compared as exact text, letter case included, and the search stops at the
        // first match.
        for (int i = 0; i < imported.GetSize() && !listed; ++i)
            listed = imported[i] == id;
        if (!listed)
            toRemove.Add(id);
    }
}

// Reads user IDs from a file, has them confirmed and then brings the user database in line with
// them. Each early return comes before ApplyReconciliation, so cancelling up to that point changes
// nothing.
void CPrefPagePermissions::OnImportUsersFromFile()
{
    CFileDialog chooser(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST,
                        "All Files (*.*)|*.*||", this);
    if (chooser.DoModal() != IDOK)
        return;
    const CString path = chooser.GetPathName();
    CStringArray ids;
    if (!qm::preferences::ReadUserListFile(path, ids)) {
        Warn("Unable To Open File", Message("The file '%s' could not be opened", path));
        return;
    }
    // An empty list must stop here. Reconciling against it would propose every user except the
    // administrator for removal.
    if (ids.GetSize() == 0) {
        Warn("No Users Selected", OSPTranslate("There were no users in the specified in the file."));
        return;
    }
    if (!VerifyList(this, "Please verify that the list of users that was obtained from the file is correct", ids))
        return;
    CStringArray toAdd, toRemove;
    ReconcileUserList(ids, toAdd, toRemove);
    ApplyReconciliation(toAdd, toRemove, ImportSource::File);
}

// Does the same as the file import, with the members of a directory group as the source. It
// repeats the input dialog until both the domain and the group are given or the user cancels.
void CPrefPagePermissions::OnCoordinateWithDomain()
{
    CString domain, group;
    for (;;) {
        // The entries point at domain and group, which live outside the loop, so the dialog writes
        // its results straight into them.
        const std::vector<COCTRLPOnTheFlyDialog::EditEntry> edits = {
            {OSPTranslate("Domain:"), 100, "example.com", &domain},
            {OSPTranslate("User Group:"), 101, OSPTranslate("Group Name"), &group},
        };
        if (!COCTRLPOnTheFlyDialog::ShowEditBoxes(
                this, OSPTranslate("Please Provide Domain And User Group"),
                OSPTranslate("You must provide the domain name and the user group of the users that you wish to import"),
                13032, RGB(255, 0, 255), OnTheFlyRect(600, 0), 0, OkCancel(), edits))
            return;
        // Trimming comes before the test, so an entry of blanks counts as missing.
        domain.Trim();
        group.Trim();
        if (!domain.IsEmpty() && !group.IsEmpty())
            break;
        Warn("Unable To Obtain List Of Users",
             OSPTranslate("You must specify both a domain and a user group before you can continue"));
    }
    std::vector<CString> members;
    if (!ListActiveDirectoryGroupMembers(domain, group, members)) {
        CString text;
        text.Format(OSPTranslateFormat("A list of users could not be obtained from the specified domain '%s' and user "
                                       "group '%s'. %s")
                        .GetString(),
                    domain.GetString(), group.GetString(), OSPLastError.GetString());
        Warn("Unable To Obtain List Of Users", text);
        return;
    }
    // A failed query and a group without members are reported separately. The empty result has to
    // stop here for the same reason as an empty file: it would mark the existing users for
    // removal.
    if (members.empty()) {
        Warn("No Users Selected",
             Message("There were no users in the specified domain '%s' and user group '%s'", domain, group));
        return;
    }
    CStringArray ids;
    for (const CString& member : members)
        ids.Add(member);
    if (!VerifyList(this, "Please verify that the list of users that was obtained from the user group is correct",
                    ids))
        return;
    CStringArray toAdd, toRemove;
    ReconcileUserList(ids, toAdd, toRemove);
    ApplyReconciliation(toAdd, toRemove, ImportSource::Domain);
}

// Carries out the two parts of a reconciliation one after the other, removals first. Declining the
// removals does not end the import, and the additions are still offered.
void CPrefPagePermissions::ApplyReconciliation(const CStringArray& toAdd, const CStringArray& toRemove,
                                               ImportSource source)
{
    const char* upToDate = "The current user list is up-to-date with the selected user group.  No actions are "
                           "required.";
    if (toAdd.GetSize() == 0 && toRemove.GetSize() == 0) {
        OSPMessageBoxInfo(OSPTranslate("No Changes Required"), "%s",
                          OSPTranslate(source == ImportSource::File
                                           ? "The current user list is up-to-date with the specified user list.  No "
                                             "actions are required."
                                           : upToDate)
                              .GetString());
        return;
    }
    // Removal needs two confirmations, the list itself and then a plain question. The second is
    // asked only after the first was accepted, and a failed deletion does not stop the others.
    if (toRemove.GetSize() > 0) {
        const char* title = "Users Have Been Removed From The User Group";
        if (COCTRLPOnTheFlyDialog::ShowListChoice(
                this, OSPTranslate(title),
                OSPTranslate("According to the user group, several users exist in the current user database that do "
                             "not exist in the selected user group.  Should these users be removed?"),
                13032, RGB(255, 0, 255), OnTheFlyRect(600, 500), 0, OkCancel(), toRemove, OSPTranslate("OK"),
                OSPTranslate("Cancel")) &&
            Ask(title, OSPTranslate("Are you sure that you want to remove these users?"))) {
            for (int i = 0; i < toRemove.GetSize(); ++i)
                if (!theUsers.DeleteUser(toRemove[i]))
                    Warn("Unable To Delete User",
                         Message("The specified user could not be deleted from the databaes.  %s", OSPLastError));
        }
        FillUserList();
    }
    if (toAdd.GetSize() == 0) {
        OSPMessageBoxInfo(OSPTranslate("No Changes Required"), "%s", OSPTranslate(upToDate).GetString());
        return;
    }
    // One editor supplies the permissions for the whole batch, with ID and name locked to a
    // placeholder. Cancelling adds nobody, but removals that were made above remain.
    CUserPermissionsDlg editor(this);
    editor.m_editingExisting = TRUE;
    editor.m_nameLocked = TRUE;
    editor.m_userId = editor.m_userName = OSPTranslate("<Importing Multple Users>");
    if (editor.DoModal() != IDOK)
        return;
    const uint64_t permissions[4] = {editor.m_permissions, 0, 0, 0};
    // An import carries IDs and no names, so the ID serves as the user's name as well. Failures
    // are reported user by user, and the loop goes on.
    for (int i = 0; i < toAdd.GetSize(); ++i)
        if (!theUsers.AddUser(toAdd[i], toAdd[i], "", FALSE, TRUE, permissions))
            Warn("Unable To Add New User",
                 Message("The specified user could not be added to the databaes.  %s", OSPLastError));
    FillUserList();
}

// Sends button clicks to their handlers. Setting boxes that have no case here affect no other
// control; they go to the base class and are read later by SaveOptions.
BOOL CPrefPagePermissions::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) != BN_CLICKED)
        return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
    switch (LOWORD(wParam)) {
    case IDC_ADD_USER: OnAddUser(); return TRUE;
    case IDC_EDIT_USER: OnEditUser(); return TRUE;
    case IDC_DELETE_USER: OnDeleteUser(); return TRUE;
    case IDC_RESET_PASSWORD: OnResetPassword(); return TRUE;
    case IDC_CHANGE_PASSWORD: OnChangePassword(); return TRUE;
    case IDC_COORDINATE_WITH_DOMAIN: OnCoordinateWithDomain(); return TRUE;
    case IDC_IMPORT_FROM_FILE: OnImportUsersFromFile(); return TRUE;
    case IDC_ADD_GROUP: OnAddGroup(); return TRUE;
    case IDC_EDIT_GROUP: OnEditGroup(); return TRUE;
    case IDC_DELETE_GROUP: OnDeleteGroup(); return TRUE;
    case IDC_COPY_CURRENT_USER: OnCopyCurrentUserInfo(); return TRUE;
    case IDC_COPY_USERS: OnCopyUsersToClipboard(); return TRUE;
    // For boxes that others depend on, the base class sees the click first and the enabled states
    // are then worked out from the new check mark.
    case IDC_REQUIRE_LOGIN:
        COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
        OnRequireLoginClicked();
        return TRUE;
    case IDC_ACTIVE_DIRECTORY:
    case IDC_RESTRICT_STARTUP:
    case IDC_OTHER_USER_NAMES:
        COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
        UpdateActiveDirectoryControls();
        return TRUE;
    case IDC_AUTHENTICATE_PERMISSIONS:
        COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
        OnAuthenticationRequiredClicked();
        return TRUE;
    default: return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
    }
}

BOOL CPrefPagePermissions::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && (header->idFrom == IDC_USERS || header->idFrom == IDC_GROUPS)) {
        // A double click acts as the edit button. If it hits no row and nothing is selected, the
        // edit handlers find an empty selection and return.
        if (header->code == NM_DBLCLK) {
            if (header->idFrom == IDC_USERS)
                OnEditUser();
            else
                OnEditGroup();
            return TRUE;
        }
        // The item change also covers selection by keyboard, which sends no click. Both
        // notifications still go on to the base class.
        if (header->code == NM_CLICK || header->code == LVN_ITEMCHANGED)
            UpdateButtonStates();
    }
    return COCTRLPScrollableOptionsDialog::OnNotify(wParam, lParam, result);
}

BOOL CPrefPagePermissions::SaveOptions()
{
    // A page whose window does not exist has nothing to save and must not block the others.
    if (!GetSafeHwnd())
        return TRUE;
    // The controls are read first, so the function passed to Change just copies values. The values
    // have the order of m_boxes, which is that of kSettingBoxes.
    std::vector<int32_t> values;
    for (const auto& box : m_boxes)
        values.push_back(box->GetCheck() ? 1 : 0);
    const int method = m_method.GetCurSel();
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        for (size_t i = 0; i < std::size(kSettingBoxes); ++i)
            fields.*(kSettingBoxes[i].member) = values[i];
        fields.m_permissionsOption111 = method < 0 ? 0 : method;
    });
    // The checks below read the stored settings, so they have to follow the write above. A FALSE
    // result means that a check failed or that the user declined a question.
    const CProgramConfigurationFields& store = theConfiguration;
    const BOOL administratorDisabled = theUsers.IsAdministratorDisabled();
    // With the administrator disabled, requiring a login could leave nobody able to reach the
    // preferences and change it back, so this combination is refused.
    if (administratorDisabled && store.m_requireLogin) {
        Warn("Administrator Account Is Disabled",
             OSPTranslate("You must enable your administrator account before you can enable the 'Require a user to "
                          "login at application startup' option."));
        return FALSE;
    }
    if (store.m_activeDirectory) {
        if (theGroups.GetGroupCount() <= 0) {
            Warn("No Active Directory Groups Specified",
                 OSPTranslate("You must specify at least one Active Directory group when integration with Active "
                              "Directory is enabled."));
            return FALSE;
        }
        // The restriction is tested in steps: the user confirms it, at least one group must have
        // the start permission, and a further question follows if the current user would be shut
        // out. The first two steps come before the personal check, which is the one that can be
        // overridden.
        if (store.m_restrictStartupToGroups) {
            const char* title = "Restrict Application Startup";
            if (!Ask(title, OSPTranslate("Are you sure that you want to restrict the startup of the application to "
                                         "certain groups?")))
                return FALSE;
            if (!theGroups.AnyGroupHasPermissions(static_cast<uint32_t>(kStartApplication), 0)) {
                Warn(title, OSPTranslate("You did not specify any groups that have permissions to start the "
                                         "application."));
                return FALSE;
            }
            if (!CheckStartPermission(FALSE) &&
                !Ask(title, OSPTranslate("Warning!!!  You are currently not included in the groups that can start this "
                                         "program.  If you exit the program, you will be unable to start the program "
                                         "again.  Are you sure that you want to restrict the startup of the "
                                         "application to certain groups?")))
                return FALSE;
        }
    }
    // The question appears when three things hold together: the administrator is disabled, the
    // directory is in use, and at least one group lacks the preferences permission 0x1000. The
    // user can accept this, unlike the checks above that refuse outright.
    if (administratorDisabled && store.m_activeDirectory &&
        !theGroups.AllGroupsHavePermissions(static_cast<uint32_t>(kAccessPreferences), 0) &&
        !Ask("Restricted Access To Preferences?",
             OSPTranslate("Please note that you are not currently restricting access to the application Preferences "
                          "for all Active Directory accounts AND you currently have the Admin account disabled.  With "
                          "this configuration, a user may be able to access the application Preferences without "
                          "requiring authentication.  To prevent unauthorized access to the application Preferences, "
                          "you should activate the Admin account.\n\nDid you want to proceed without activating the "
                          "Admin account?")))
        return FALSE;
    return TRUE;
}

void CPrefPagePermissions::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("User Permissions"), "");
}
