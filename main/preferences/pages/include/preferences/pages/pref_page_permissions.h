// CPrefPagePermissions: "User Permissions": the program's users and the
// directory groups with their permissions, and the twelve login and
// directory settings (shared). Every add, edit, delete and reset writes the
// users or groups database at once, so Cancel does not undo it; only the
// settings wait for OK. The import of whole user lists, from a file or a
// directory group, ends in one reconciliation with the users database.
#pragma once

#include <cstdint>
#include <vector>

#include "controls/color_static.h"
#include "controls/image_check_box.h"
#include "controls/owner_drawn_button.h"
#include "controls/scrollable_options_dialog.h"
#include "databases/groups.h"
#include "databases/user_record.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/list_ctrl.h"
#include "utility_ui/image_list.h"

class CPrefPagePermissions : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 13120;
    static constexpr UINT IDC_NOTE = 1008;
    static constexpr UINT IDC_USERS = 1526;
    static constexpr UINT IDC_GROUPS = 1527;
    static constexpr UINT IDC_ADD_USER = 1528;
    static constexpr UINT IDC_EDIT_USER = 1529;
    static constexpr UINT IDC_DELETE_USER = 1530;
    static constexpr UINT IDC_RESET_PASSWORD = 1531;
    static constexpr UINT IDC_CHANGE_PASSWORD = 1532;
    static constexpr UINT IDC_COORDINATE_WITH_DOMAIN = 1533;
    static constexpr UINT IDC_IMPORT_FROM_FILE = 1534;
    static constexpr UINT IDC_ADD_GROUP = 1535;
    static constexpr UINT IDC_EDIT_GROUP = 1536;
    static constexpr UINT IDC_DELETE_GROUP = 1537;
    static constexpr UINT IDC_COPY_CURRENT_USER = 1538;
    static constexpr UINT IDC_COPY_USERS = 1539;
    static constexpr UINT IDC_BASE_IDS_ON_LOGON = 1664;
    static constexpr UINT IDC_REQUIRE_LOGIN = 1665;
    static constexpr UINT IDC_ASSOCIATE_LOGIN = 1666;
    static constexpr UINT IDC_MASK_USER_IDS = 1667;
    static constexpr UINT IDC_ACTIVE_DIRECTORY = 1668;
    static constexpr UINT IDC_AUTHENTICATE_PERMISSIONS = 1669;
    static constexpr UINT IDC_RESTRICT_STARTUP = 1670;
    static constexpr UINT IDC_AUTHENTICATE_AT_STARTUP = 1671;
    static constexpr UINT IDC_OTHER_USER_NAMES = 1672;
    static constexpr UINT IDC_PERSIST_STARTUP_USER = 1673;
    static constexpr UINT IDC_NO_USER_NAME_AT_STARTUP = 1674;
    static constexpr UINT IDC_AUTHENTICATION_METHOD = 1680;
    static constexpr const char* kAdministratorId = "admin";

    CPrefPagePermissions();
    ~CPrefPagePermissions() override;

    // The translated title of the lists' column of that permission bit (as
    // the user list shows it); empty for a bit without a column.
    static CString GetPermissionColumnTitle(uint64_t bit);

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    void FillUserList();
    void FillGroupList();
    void UpdateButtonStates();
    void UpdateActiveDirectoryControls();
    void OnRequireLoginClicked();
    void OnAuthenticationRequiredClicked();

    void OnAddUser();
    void OnEditUser();
    void OnDeleteUser();
    void OnResetPassword();
    void OnChangePassword();
    void OnAddGroup();
    void OnEditGroup();
    void OnDeleteGroup();
    void OnCopyCurrentUserInfo();
    void OnCopyUsersToClipboard();
    void OnImportUsersFromFile();
    void OnCoordinateWithDomain();

    // The IDs of the imported list that are not users yet (compared without
    // case) and the users, "admin" aside, not on the list (compared with case).
    void ReconcileUserList(const CStringArray& imported, CStringArray& toAdd, CStringArray& toRemove);

protected:
    void CreateControls() override;

private:
    enum class ImportSource { File, Domain };
    void ApplyReconciliation(const CStringArray& toAdd, const CStringArray& toRemove, ImportSource source);
    // The array indexes of the selected rows, in row order.
    std::vector<size_t> SelectedUsers();
    std::vector<size_t> SelectedGroups();
    COCTRLPCheckBox* Box(UINT id);

    std::vector<COCTRLPButton*> ImageButtons();

    COCTRLPButton m_resetPassword, m_changePassword, m_editUser, m_deleteUser, m_addUser, m_coordinate;
    COCTRLPButton m_editGroup, m_deleteGroup, m_addGroup, m_importFromFile, m_copyCurrentUser, m_copyUsers;
    CListCtrl m_users;
    CListCtrl m_groups;
    CComboBox m_method;
    COCTRLPColorStatic m_note;
    COSPImageList m_userImages;
    COSPImageList m_groupImages;
    std::vector<_OUPWDUserPasswordRecord> m_userArray;
    std::vector<_OADPGroupPermissionsEntry> m_groupArray;
    std::vector<std::unique_ptr<COCTRLPCheckBox>> m_boxes;
};
