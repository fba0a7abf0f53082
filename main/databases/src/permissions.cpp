#include "databases/permissions.h"

#include <openssl/crypto.h>

#include <cstring>

#include "configuration/program_configuration.h"
#include "controls/on_the_fly_dialog.h"
#include "databases/audit_trail_interface.h"
#include "databases/enter_user_dlg.h"
#include "databases/groups.h"
#include "databases/smart_card_sign_in.h"
#include "databases/user_password_dlg.h"
#include "databases/users.h"
#include "databases/windows_sign_in.h"
#include "platform/ole_date_time.h"
#include "utility/installation_secrets.h"
#include "utility_ui/message_box.h"
#include "utility/folders_names.h"
#include "utility/small_services.h"
#include "utility/translator.h"

namespace {

struct PermissionName {
    uint64_t bit;
    const char* name;
};

const PermissionName kNames[] = {
    {0x1, "Data Correction"},
    {0x20000, "Data Correction(Patient)"},
    {0x2, "Data Correction(Taken Dates)"},
    {0x40000, "Data Correction(Image Info)"},
    {0x80000, "Data Correction(Image Ops)"},
    {0x2000, "Image Type Changes"},
    {0x4, "Report Generator"},
    {0x8, "Image Deletion"},
    {0x10, "Calibration Management"},
    {0x20, "Saving Modified Images"},
    {0x40, "Doctor List"},
    {0x80, "Import Images"},
    {0x200, "Export/Copy Images"},
    {0x400, "Print Images"},
    {0x100, "Manual Data Entry"},
    {0x800, "Start Application"},
    {0x1000, "Preferences"},
    {0x4000, "Capture Images"},
    {0x8000, "View Images"},
};

constexpr const char* kOverrideSecret = "OverrideCode.key";

void Warn(const char* caption, const char* format, const CString& argument)
{
    CString text;
    text.Format(OSPTranslateFormat(format).GetString(), argument.GetString());
    OSPMessageBoxWarning(OSPTranslate(caption), "%s", text.GetString());
}

void Wipe(CString& text)
{
    if (!text.IsEmpty())
        OPENSSL_cleanse(const_cast<char*>(text.GetString()), static_cast<size_t>(text.GetLength()));
    text.Empty();
}

BOOL CurrentUserHas(uint64_t permission)
{
    return (theUsers.GetCurrentUserPermissionMask() & permission) != 0;
}

// Every sign-in with a user ID and password goes to the audit trail as a
// general message, the failed ones with the reason (never the password).
constexpr DWORD kAuditSignInEvent = 0;

void RecordSignIn(const CString& userId, BOOL succeeded, const CString& reason)
{
    CString text;
    if (succeeded)
        text.Format("User '%s' logged in", userId.GetString());
    else
        text.Format("Failed login as '%s': %s", userId.GetString(), reason.GetString());
    theAuditTrail.RecordMessage(kAuditSignInEvent, text);
}

// The login dialog until a login succeeds (and a required password change
// is done) or the user cancels.
BOOL LoginThroughDialog(const CString& userId, BOOL fixed, BOOL ignoringDisabled)
{
    for (;;) {
        CEnterUserDlg dialog;
        dialog.m_userId = userId;
        dialog.m_fixedUserId = fixed;
        if (dialog.DoModal() != IDOK)
            return FALSE;
        const BOOL ok = ignoringDisabled ? theUsers.LoginIgnoringDisabled(dialog.m_userId, dialog.m_password)
                                         : theUsers.Login(dialog.m_userId, dialog.m_password);
        Wipe(dialog.m_password);
        RecordSignIn(dialog.m_userId, ok, OSPLastError);
        if (!ok) {
            Warn("Invalid User Login Provided", "You must provide a valid user ID and password before continuing. %s",
                 OSPLastError);
            continue;
        }
        if (theUsers.MustChangePassword() && !ChangeCurrentUserPassword())
            continue;
        return TRUE;
    }
}

KRMUserToken& PersistentUser()
{
    static KRMUserToken token;
    return token;
}

// The configuration's authentication method: 0 the directory password, 1
// the general smart card, 2 the CAC card.
int AuthenticationMethod()
{
    return theConfiguration.m_permissionsOption111;
}

// A directory user holds a permission when the groups grant every bit.
BOOL GroupsGrant(uint64_t mask, uint64_t permission)
{
    return (mask & permission) == permission;
}

BOOL ReAuthenticateCurrentUser(BOOL required, const CString& name)
{
    if (!required)
        return TRUE;
    BOOL authenticated = TRUE;
    switch (AuthenticationMethod()) {
    case 0:
        authenticated = ValidateCurrentWindowsUser(nullptr);
        break;
    case 1:
        authenticated = VerifySmartCardMicrosoftBase(nullptr);
        break;
    case 2:
        authenticated = VerifySmartCardCacMiddleware(nullptr);
        break;
    default:
        break;
    }
    if (authenticated)
        return TRUE;
    CString text;
    text.Format(OSPTranslateFormat("The currently logged in user needs to authenticate in order to have permissions "
                                   "for '%s'.  The following error was reported when authenticating: %s")
                    .GetString(),
                name.GetString(), OSPLastError.GetString());
    OSPMessageBoxWarning(OSPTranslate("User Does Not Have Permissions"), "%s", text.GetString());
    return FALSE;
}

// Someone signs in at the prompt for this one operation; the token goes
// when the check ends.
BOOL PromptedDirectoryUserHas(uint64_t permission, const CString& names)
{
    BOOL cancelled = FALSE;
    const KRMUserToken token = LogonWindowsUser(nullptr, &cancelled, FALSE);
    if (!token)
        return FALSE;
    if (GroupsGrant(theGroups.GetTokenUserPermissions(*token), permission))
        return TRUE;
    Warn("User Does Not Have Permissions", "The specified user does not have the proper permissions for '%s'.", names);
    return FALSE;
}

BOOL DirectoryCheck(uint64_t permission)
{
    const CString names = GetPermissionNames(permission);
    const BOOL otherUsers = theConfiguration.m_differentAuthenticationUsers;
    if (theConfiguration.m_authenticationPersistence && PersistentUser()) {
        if (GroupsGrant(theGroups.GetTokenUserPermissions(*PersistentUser()), permission))
            return TRUE;
        const char* note = otherUsers ? "Note that the persistent user does not have permission to perform this "
                                        "operation.  Please have someone with the proper permissions authenticate "
                                        "this operation. "
                                      : "Note that the persistent user does not have permission to perform this "
                                        "operation.";
        OSPMessageBoxInfo(OSPTranslate("Persistent User Does Not Have Permission"), "%s",
                          OSPTranslate(note).GetString());
        return otherUsers ? PromptedDirectoryUserHas(permission, names) : FALSE;
    }
    if (otherUsers)
        return PromptedDirectoryUserHas(permission, names);
    if (GroupsGrant(theGroups.GetCurrentUserPermissions(), permission))
        return ReAuthenticateCurrentUser(theConfiguration.m_authenticatePermissions, names);
    Warn("User Does Not Have Permissions", "The currently logged in user does not have the proper permissions for '%s'.",
         names);
    return FALSE;
}

}  // namespace

CString GetPermissionNames(uint64_t mask)
{
    CString names;
    for (const PermissionName& entry : kNames) {
        if (!(mask & entry.bit))
            continue;
        if (!names.IsEmpty())
            names += "; ";
        names += OSPTranslate(entry.name);
    }
    return names.IsEmpty() ? OSPTranslate("<None>") : names;
}

BOOL IsUserLoginEnabled()
{
    return theConfiguration.m_requireLogin && !theUsers.IsAdministratorDisabled() && theUsers.GetUserCount() > 1;
}

CString GetCurrentUserName()
{
    if (theConfiguration.m_authenticationPersistence && PersistentUser() && !PersistentUser()->account.empty())
        return PersistentUser()->account.c_str();
    if (IsUserLoginEnabled() && theUsers.HasCurrentUser() && theConfiguration.m_associateUserWithImages)
        return theUsers.GetCurrentUserID();
    return OSPGetUserName();
}

uint64_t GetCurrentUserPermissions()
{
    if (theConfiguration.m_activeDirectory)
        return theGroups.GetCurrentUserPermissions();
    return theUsers.GetCurrentUserPermissionMask();
}

BOOL CheckPermission(BOOL enabled, uint64_t permission, BOOL confirm)
{
    if (!enabled)
        return TRUE;
    if (theConfiguration.m_activeDirectory)
        return DirectoryCheck(permission);
    const CString names = GetPermissionNames(permission);
    if (!IsUserLoginEnabled() || !theUsers.HasCurrentUser()) {
        if (!PromptUserLogin())
            return FALSE;
        while (!CurrentUserHas(permission)) {
            Warn("Invalid User ID Provided",
                 "The specified user ID does not have the proper permissions.  Please provide a user ID that has "
                 "permissions for '%s'",
                 names);
            theUsers.Logout();
            if (!PromptUserLogin())
                return FALSE;
        }
        return TRUE;
    }
    if (!CurrentUserHas(permission)) {
        Warn("Invalid User ID Provided", "The currently logged in user ID does not have the proper permissions for '%s'.",
             names);
        return FALSE;
    }
    return confirm ? ConfirmCurrentUserPassword() : TRUE;
}

BOOL CheckStartPermission(BOOL atStartup)
{
    if (theConfiguration.m_activeDirectory && theConfiguration.m_differentAuthenticationUsers) {
        for (;;) {
            BOOL cancelled = FALSE;
            KRMUserToken token = LogonWindowsUser(nullptr, &cancelled, theConfiguration.m_noUserNameAtLogin);
            if (!token && cancelled) {
                OSPMessageBoxWarning(OSPTranslate("User Does Not Have Permissions"), "%s",
                                     OSPTranslate("The user could not be authenticated.").GetString());
                return FALSE;
            }
            if (!token) {
                OSPMessageBoxWarning(OSPTranslate("Unable To Authenticate User"), "%s",
                                     OSPTranslate("The user could not be authenticated.  Please try again or click "
                                                  "the 'Cancel' button.")
                                         .GetString());
                continue;
            }
            if (GroupsGrant(theGroups.GetTokenUserPermissions(*token), KRM_PERM_START_APPLICATION)) {
                if (theConfiguration.m_authenticationPersistence)
                    PersistentUser() = std::move(token);
                return TRUE;
            }
            Warn("User Does Not Have Permissions", "The specified user does not have the proper permissions for '%s'.",
                 GetPermissionNames(KRM_PERM_START_APPLICATION));
        }
    }
    if (!GroupsGrant(theGroups.GetCurrentUserPermissions(), KRM_PERM_START_APPLICATION))
        return FALSE;
    return atStartup ? ReAuthenticateCurrentUser(theConfiguration.m_authenticateAtStartup,
                                                 OSPTranslate("Application Startup"))
                     : TRUE;
}

BOOL IsDirectoryUserAllowedPreferences()
{
    if (!theConfiguration.m_activeDirectory)
        return FALSE;
    const uint64_t mask = PersistentUser() ? theGroups.GetTokenUserPermissions(*PersistentUser())
                                           : theGroups.GetCurrentUserPermissions();
    return GroupsGrant(mask, KRM_PERM_PREFERENCES);
}

const qm::platform::directory::DirectoryToken* GetPersistentUser()
{
    return PersistentUser().get();
}

void ClearPersistentUser()
{
    PersistentUser().reset();
}

BOOL LoginAtStartup()
{
    if (theConfiguration.m_activeDirectory || theUsers.HasCurrentUser() || !IsUserLoginEnabled())
        return TRUE;
    return PromptUserLogin();
}

BOOL PromptUserLogin()
{
    if (IsUserLoginEnabled() && theUsers.HasCurrentUser())
        return TRUE;
    theUsers.Logout();
    const CString start = theConfiguration.m_userIdsFromLogon ? OSPGetUserName() : CString();
    return LoginThroughDialog(start, FALSE, FALSE);
}

BOOL AdministratorLoginForPreferences()
{
    if (theUsers.IsAdministratorDisabled())
        return TRUE;
    theUsers.Logout();
    return LoginThroughDialog(CKRMUsers::kAdministratorId, TRUE, FALSE);
}

BOOL AdministratorStartupOverride()
{
    theUsers.Logout();
    return LoginThroughDialog(CKRMUsers::kAdministratorId, TRUE, TRUE);
}

BOOL ConfirmCurrentUserPassword()
{
    if (!theUsers.HasCurrentUser())
        return FALSE;
    CEnterUserDlg dialog;
    dialog.m_userId = theUsers.GetCurrentUserID();
    dialog.m_fixedUserId = TRUE;
    if (dialog.DoModal() != IDOK)
        return FALSE;
    const BOOL right = theUsers.VerifyPassword(theUsers.GetCurrentUserID(), dialog.m_password);
    Wipe(dialog.m_password);
    if (!right) {
        CString text;
        text.Format("Failed password confirmation of '%s'", theUsers.GetCurrentUserID().GetString());
        theAuditTrail.RecordMessage(kAuditSignInEvent, text);
        OSPMessageBoxWarning(OSPTranslate("Invalid User Password Provided"), "%s",
                             OSPTranslate("An invalid password was specified for the currently logged in user.")
                                 .GetString());
        return FALSE;
    }
    return TRUE;
}

BOOL ChangeCurrentUserPassword()
{
    if (!theUsers.HasCurrentUser())
        return FALSE;
    for (;;) {
        CUserPasswordDlg dialog;
        dialog.m_userId = theUsers.GetCurrentUserID();
        if (dialog.DoModal() != IDOK)
            return FALSE;
        if (theUsers.ChangePassword(dialog.m_userId, dialog.m_oldPassword, dialog.m_newPassword,
                                    dialog.m_confirmation))
            return TRUE;
        Warn("Unable To Update User's Password", "The new password could not be updated for the user.  %s",
             OSPLastError);
    }
}

BOOL GetOverrideCodeOfDay(int year, int month, int day, CString& code)
{
    code.Empty();
    COSPSecretBytes secret;
    if (!OSPReadInstallationSecret(kOverrideSecret, "override code", 16, 16, secret))
        return FALSE;
    DWORD values[4];
    std::memcpy(values, secret.bytes.data(), sizeof(values));
    BOOL known = FALSE;
    if (values[3] != 0) {
        const DWORD sum = static_cast<DWORD>(year) * values[0] + static_cast<DWORD>(month) * values[1] +
                          static_cast<DWORD>(day) * values[2];
        code.Format("%lX", static_cast<unsigned long>(sum / values[3]));
        known = TRUE;
    }
    OPENSSL_cleanse(values, sizeof(values));
    return known;
}

BOOL CheckOverrideCode(const char* restrictionName)
{
    const CString name = restrictionName ? restrictionName : "";
    CString entered;
    CString text;
    text.Format(OSPTranslateFormat("Please enter the code to override the restrictions on: %s.").GetString(),
                name.GetString());
    std::vector<COCTRLPOnTheFlyDialog::EditEntry> edits = {
        {OSPTranslate("Overide code"), 1000, OSPTranslate("Enter the override code"), &entered}};
    if (!COCTRLPOnTheFlyDialog::ShowEditBoxes(nullptr, OSPTranslate("Override Code Required"), text, 0, OSP_NO_COLOR,
                                              CRect(0, 0, 420, 200), 60, {}, edits))
        return FALSE;
    const COleDateTime today = COleDateTime::GetCurrentTime();
    CString code;
    entered.Trim();
    if (GetOverrideCodeOfDay(today.GetYear(), today.GetMonth(), today.GetDay(), code) && !code.IsEmpty() &&
        entered.CompareNoCase(code) == 0)
        return TRUE;
    OSPMessageBoxWarning(name, "%s",
                         OSPTranslate("Invalid code entered.  You must enter a valid code before you may continue")
                             .GetString());
    return FALSE;
}
