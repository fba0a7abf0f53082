// CKRMUsers: the program's own user accounts (used while directory
// integration is off): the users database, the password requirements beside
// it and the user who is logged in. Records are enciphered on disk under the
// installation's users record key ("UsersRecord.key" among the installation
// secrets), made with a strong random source only while the database is
// still empty; a database whose records do not decipher under the key is
// refused. Passwords are stored hashed (databases/password_hash.h).
//
// Every operation reports through its result and OSPLastError; nothing is
// shown here except what OpenAtStartup must ask.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "databases/database_file.h"
#include "databases/password_requirements.h"
#include "databases/user_record.h"

class CKRMDatabaseUsers : public CKRMDatabaseFile {
public:
    static constexpr uint32_t kRecordSize = sizeof(_OUPWDUserPasswordEntry);
    static constexpr uint32_t kKeyLength = 32;
    static constexpr const char* kRecordKeySecret = "UsersRecord.key";

    // Opens the file direct (no conversion, no warning) and takes the record
    // key: the installed one, or a new one when the database holds no record
    // yet. FALSE when the file cannot be opened, no key is installed for a
    // database that has records, or a record does not decipher as a user.
    BOOL OpenPath(const char* path);
    // RC4 under the record key, in place over a stored entry.
    void CipherRecord(BYTE* record, uint32_t size) const;

private:
    std::vector<BYTE> m_key;
};

class CKRMUsers {
public:
    static constexpr const char* kFileName = "KRMDatabaseUsers.KRMDB";
    static constexpr const char* kLegacyFileName = "KRMDatabaseUser.KRMDB";
    static constexpr const char* kRequirementsSuffix = "PWREQ";
    static constexpr uint32_t kLegacyRecordSize = 1224;
    static constexpr const char* kAdministratorId = "admin";
    static constexpr const char* kAdministratorName = "Default Administrator";
    // An optional secret holding the first administrator password of a new
    // installation; it is wiped and removed once the account has it.
    static constexpr const char* kInitialPasswordSecret = "InitialAdministrator.pw";

    CKRMUsers();
    ~CKRMUsers();
    CKRMUsers(const CKRMUsers&) = delete;
    CKRMUsers& operator=(const CKRMUsers&) = delete;

    static CString GetUsersDatabasePath();
    static CString GetLegacyUsersDatabasePath();

    // Opens the database; when no "admin" exists and a password is given,
    // adds it (flags 0x3, 0xB when create-disabled, 0x4 more with
    // mustChange). 0 only when the database cannot be opened.
    BOOL Open(const char* path, const char* initialAdministratorPassword, BOOL createDisabled,
              uint64_t administratorPermissions, BOOL mustChange = FALSE);
    // Start-up: opens the configured database. A missing "admin" takes the
    // initial password secret (must change it at the first login); without
    // one the installed prompt asks the operator. No password (cancelled, or
    // no prompt installed): FALSE, the start-up ends. An earlier user list is
    // converted once, when the current file did not exist yet.
    BOOL OpenAtStartup();
    BOOL ConvertLegacyUsers(const char* legacyPath);
    void Reset();
    BOOL IsOpen();

    BOOL FindUser(const char* userId, _OUPWDUserPasswordRecord* record = nullptr);
    int GetUsers(std::vector<_OUPWDUserPasswordRecord>& users);
    int GetUserCount();
    BOOL AddUser(const char* userId, const char* userName, const char* password, BOOL flag1, BOOL mustChange,
                 const uint64_t permissions[4]);
    // The record as given; a plain-text password in it is stored hashed.
    BOOL AddUserRecord(const _OUPWDUserPasswordEntry& entry, _OUPWDUserPasswordRecord* added = nullptr);
    BOOL UpdateUser(const _OUPWDUserPasswordRecord* record);
    BOOL DeleteUser(const char* userId);

    BOOL Login(const char* userId, const char* password);
    BOOL LoginIgnoringDisabled(const char* userId, const char* password);
    void Logout();
    BOOL VerifyPassword(const char* userId, const char* password);
    BOOL SetPassword(const char* userId, const char* newPassword);
    BOOL ChangePassword(const char* userId, const char* oldPassword, const char* newPassword, const char* confirmation);
    // The requirements check; earlier passwords in their stored form.
    BOOL CheckPasswordRules(const char* password, const char* currentField = nullptr,
                            const std::vector<const char*>& earlierFields = {});
    BOOL IsPasswordExpired(double passwordChanged) const;

    const _OUPWDUserPasswordRecord* GetCurrentUser() const { return m_current.get(); }
    BOOL HasCurrentUser() const { return m_current != nullptr; }
    CString GetCurrentUserID() const;
    uint64_t GetCurrentUserPermissionMask() const;
    BOOL MustChangePassword() const;
    BOOL IsAdministratorDisabled();
    CKRMPasswordRequirements& GetPasswordRequirements() { return m_requirements; }
    const CString& GetRequirementsPath() const { return m_requirementsPath; }
    CKRMDatabaseUsers& Database() { return m_database; }

    // Asks the operator for the first administrator password (the dialog
    // installs itself); FALSE when cancelled.
    using InitialPasswordPrompt = std::function<BOOL(CString& password)>;
    static void SetInitialPasswordPrompt(InitialPasswordPrompt prompt);
    // The wait before answering a wrong password for the default account past
    // the lock-out maximum (it is never disabled, so it is slowed instead).
    using LoginDelay = std::function<void(DWORD milliseconds)>;
    static void SetLoginDelay(LoginDelay delay);
    static DWORD LockOutDelay(uint32_t failedLogins, uint32_t maximumAttempts);

private:
    BOOL LoginImpl(const char* userId, const char* password, BOOL ignoreDisabled);
    BOOL WriteRecord(_OUPWDUserPasswordRecord& record);
    BOOL StoreNewRecord(const _OUPWDUserPasswordEntry& entry, _OUPWDUserPasswordRecord* added);
    BOOL EnsureDefaultAccount(const char* password, BOOL createDisabled, uint64_t permissions, BOOL mustChange);

    CKRMPasswordRequirements m_requirements;
    CKRMDatabaseUsers m_database;
    CString m_path;
    CString m_requirementsPath;
    std::unique_ptr<_OUPWDUserPasswordRecord> m_current;
};

// The program's users.
extern CKRMUsers theUsers;
