// The permission check every guarded operation asks first, and the logins
// around it: the program's own users while directory integration is off,
// the directory's groups when it is on.
#pragma once

#include <cstdint>

#include "platform/afx.h"
#include "platform/directory_sign_in.h"

enum UserPermission : uint64_t {
    KRM_PERM_DATA_CORRECTION = 0x1,
    KRM_PERM_DATA_CORRECTION_TAKEN_DATES = 0x2,
    KRM_PERM_REPORT_GENERATOR = 0x4,
    KRM_PERM_IMAGE_DELETION = 0x8,
    KRM_PERM_CALIBRATION_MANAGEMENT = 0x10,
    KRM_PERM_SAVING_MODIFIED_IMAGES = 0x20,
    KRM_PERM_DOCTOR_LIST = 0x40,
    KRM_PERM_IMPORT_IMAGES = 0x80,
    KRM_PERM_MANUAL_DATA_ENTRY = 0x100,
    KRM_PERM_EXPORT_IMAGES = 0x200,
    KRM_PERM_PRINT_IMAGES = 0x400,
    KRM_PERM_START_APPLICATION = 0x800,
    KRM_PERM_PREFERENCES = 0x1000,
    KRM_PERM_IMAGE_TYPE_CHANGES = 0x2000,
    KRM_PERM_CAPTURE_IMAGES = 0x4000,
    KRM_PERM_VIEW_IMAGES = 0x8000,
    KRM_PERM_DATA_CORRECTION_PATIENT = 0x20000,
    KRM_PERM_DATA_CORRECTION_IMAGE_INFO = 0x40000,
    KRM_PERM_DATA_CORRECTION_IMAGE_OPS = 0x80000,
};

// Translated display names of the set bits, joined with "; "; "<None>".
CString GetPermissionNames(uint64_t mask);

BOOL IsUserLoginEnabled();
CString GetCurrentUserName();
uint64_t GetCurrentUserPermissions();
BOOL CheckPermission(BOOL enabled, uint64_t permission, BOOL confirm);
// Whether the user may start the program: with directory integration and
// other user names allowed, whoever signs in at the prompt (kept as the
// persistent user when persistence is on); else the current user's groups,
// re-authenticated at start-up when the settings ask for it.
BOOL CheckStartPermission(BOOL atStartup);
BOOL LoginAtStartup();
BOOL PromptUserLogin();
BOOL AdministratorLoginForPreferences();
BOOL AdministratorStartupOverride();
BOOL ConfirmCurrentUserPassword();
BOOL ChangeCurrentUserPassword();
// With directory integration: the persistent user (if any), else the
// current user, holds "Preferences"; FALSE without integration.
BOOL IsDirectoryUserAllowedPreferences();
// The user who passed the start-up prompt with persistence on, or null;
// owned here for the rest of the run.
const qm::platform::directory::DirectoryToken* GetPersistentUser();
void ClearPersistentUser();
// The code of the day for restricted operations, from the installation's
// override-code secret ("OverrideCode.key": three multipliers and a
// divisor, 32-bit little-endian each); FALSE when none is installed or its
// divisor is 0, so no code is accepted.
BOOL GetOverrideCodeOfDay(int year, int month, int day, CString& code);
BOOL CheckOverrideCode(const char* restrictionName);
