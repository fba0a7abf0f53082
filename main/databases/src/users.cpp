/*
 * Keeps the user accounts in an enciphered record file and handles sign-in, password changes,
 * password rules and lock-out. OpenAtStartup tells a first start from a damaged installation
 * before it opens anything, makes sure there is an administrator and takes over an older user
 * list. The other methods mostly work on copies: FindUser fills a record, the method changes it,
 * and WriteRecord hashes any plain password fields and stores it. The signed-in user is such a
 * copy in m_current, which UpdateUser keeps in step with the file. Failures generally leave their
 * reason in OSPLastError, and record copies are cleansed after use.
 */
#include "databases/users.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "configuration/program_configuration.h"
#include "databases/dbyte_file.h"
#include "databases/password_hash.h"
#include "databases/record_text.h"
#include "platform/ole_date_time.h"
#include "platform/sync.h"
#include "utility/folders.h"
#include "utility/installation_secrets.h"
#include "utility/logging.h"
#include "utility_ui/message_box.h"
#include "utility/paths_status.h"
#include "utility/scoped_lock.h"
#include "utility/small_services.h"
#include "utility/translator.h"

CKRMUsers theUsers;

namespace {

// Guards the two hooks below. Code that uses a hook copies it under this mutex and calls the copy
// after releasing it, so a hook that waits for a person does not block the setters.
std::mutex g_hooksMutex;
CKRMUsers::InitialPasswordPrompt g_prompt;
CKRMUsers::LoginDelay g_delay;

// The time is an OLE date: whole days with the time of day as the fraction, so 0.5 is twelve
// hours. IsPasswordExpired relies on that unit.
double UsersNow()
{
    return static_cast<double>(COleDateTime::GetCurrentTime());
}

// A deciphered entry that is not a user: the key is not this database's.
bool LooksLikeUser(const _OUPWDUserPasswordEntry& entry)
{
    // The cipher has no check of its own, so a wrong key shows only as noise in the fields. A new
    // user flag must also be added to KRM_USER_KNOWN_FLAGS, or a database that contains it would
    // be refused when opened.
    if (entry.flags & ~KRM_USER_KNOWN_FLAGS)
        return false;
    // The filler bytes are expected to be zero, which noise hardly ever is. Putting a reserved
    // byte to use would mean relaxing this test first.
    for (uint8_t b : entry.alignment)
        if (b != 0)
            return false;
    for (uint8_t b : entry.reserved)
        if (b != 0)
            return false;
    // An ID field must hold a terminator somewhere within its size.
    return std::memchr(entry.userId, '\0', sizeof(entry.userId)) != nullptr;
}

void Cleanse(CString& text)
{
    if (!text.IsEmpty())
        OPENSSL_cleanse(const_cast<char*>(text.GetString()), static_cast<size_t>(text.GetLength()));
    text.Empty();
}

// Clears the whole record, including the password and history fields. It can also be used on a
// record that was never filled.
void Cleanse(_OUPWDUserPasswordRecord& record)
{
    OPENSSL_cleanse(&record, sizeof(record));
}

}  // namespace

// ---------------------------------------------------------------------------

BOOL CKRMDatabaseUsers::OpenPath(const char* path)
{
    // Opens the file, gets its key, installs the cipher and then reads the records to see whether
    // the key fits. After a failure the database is closed again, so callers never work with a
    // half-opened one.
    COSPCriticalSectionLock lock(this);
    tagKRMDatabaseOpenOptions options;
    options.useAccessScheme = FALSE;
    options.warnOnFailure = FALSE;
    // The users database says itself what is wrong with it.
    options.reportDamage = FALSE;
    // The key and cipher of an earlier file are dropped first, so the new file cannot be handled
    // under the old key.
    m_key.clear();
    SetRecordCipher(nullptr);
    if (!OpenFile(path, kRecordSize, options))
        return FALSE;

    COSPSecretBytes key;
    // The smallest and largest accepted sizes are the same, so a secret of any other length counts
    // as unreadable.
    if (!OSPReadInstallationSecret(kRecordKeySecret, "users record key", kKeyLength, kKeyLength, key)) {
        // Existing records cannot be read under a new key, so a missing key is an error here. An
        // empty file loses nothing, and a fresh key can be made for it.
        if (GetRecordCount() != 0) {
            Close();
            return FALSE;  // the reader's message says which secret is missing
        }
        key.bytes.resize(kKeyLength);
        // The key is stored before any record can be written under it. If that fails the file is
        // closed, since its records would be unreadable at the next start.
        if (RAND_bytes(key.bytes.data(), static_cast<int>(kKeyLength)) != 1 ||
            !OSPWriteInstallationSecret(kRecordKeySecret, "users record key", key.bytes.data(), kKeyLength)) {
            Close();
            OSPSetLastErrorFormatted("Unable to make the users record key");
            return FALSE;
        }
    }
    m_key = key.bytes;
    // The cipher calls back into this object through the captured pointer, so the object must stay
    // at its address while the cipher is installed.
    SetRecordCipher([this](BYTE* record, uint32_t size) { CipherRecord(record, size); });

    LONG cursor = -1;
    _OUPWDUserPasswordRecord record;
    // Reads until the first record that does not look like a user. A file without records passes.
    bool plausible = true;
    if (GetFirst(cursor))
        while (plausible && GetNextEnciphered(cursor, &record))
            plausible = LooksLikeUser(record.entry);
    Cleanse(record);
    if (!plausible) {
        Close();
        // The key is overwritten before the vector is cleared, because clear does not erase the
        // memory.
        OPENSSL_cleanse(m_key.data(), m_key.size());
        m_key.clear();
        OSPSetLastErrorFormatted("The users database '%s' was not written under this installation's users record key",
                                 path);
        return FALSE;
    }
    return TRUE;
}

// RC4 turns plain bytes into cipher bytes and back with the same operation, so one function serves
// both reading and writing. Without a key of full length the record is left as it is.
void CKRMDatabaseUsers::CipherRecord(BYTE* record, uint32_t size) const
{
    if (m_key.size() == kKeyLength)
        OSPRC4(record, size, m_key.data(), kKeyLength);
}

// ---------------------------------------------------------------------------

CKRMUsers::CKRMUsers() = default;

CKRMUsers::~CKRMUsers()
{
    Reset();
}

CString CKRMUsers::GetUsersDatabasePath()
{
    CString path;
    path.Format("%s/%s", theConfiguration.GetSupplementalFolder(TRUE).GetString(), kFileName);
    return path;
}

CString CKRMUsers::GetLegacyUsersDatabasePath()
{
    CString path;
    path.Format("%s/%s", theConfiguration.GetSupplementalFolder(TRUE).GetString(), kLegacyFileName);
    return path;
}

void CKRMUsers::SetInitialPasswordPrompt(InitialPasswordPrompt prompt)
{
    std::lock_guard lock(g_hooksMutex);
    g_prompt = std::move(prompt);
}

void CKRMUsers::SetLoginDelay(LoginDelay delay)
{
    std::lock_guard lock(g_hooksMutex);
    g_delay = std::move(delay);
}

// Gives the wait in milliseconds after a failed sign-in, doubling with each failure from the limit
// on. With a limit of 5, failure 4 gives 0, failure 5 gives 1000, failure 6 gives 2000, failure 9
// gives 16000, and from failure 10 on it stays at 30000. Cutting off at 5 beyond the limit also
// keeps the shift small however high the count goes. A limit of 0 means no wait.
DWORD CKRMUsers::LockOutDelay(uint32_t failedLogins, uint32_t maximumAttempts)
{
    if (failedLogins < maximumAttempts || maximumAttempts == 0)
        return 0;
    const uint32_t beyond = failedLogins - maximumAttempts;
    if (beyond >= 5)
        return 30000;
    return std::min<DWORD>(30000, 1000u << beyond);
}

// Signs the user out, returns to the default rules and closes the file. Open starts with it, so
// neither a session nor the rules of one database carry over to the next.
void CKRMUsers::Reset()
{
    Logout();
    m_requirements.SetDefault();
    m_database.Close();
}

BOOL CKRMUsers::IsOpen()
{
    return m_database.IsOpen();
}

// Opens the database and the password rules stored beside it. A null administrator password means
// that no account is made, which is how OpenAtStartup calls it, since it deals with the
// administrator itself. The result tells whether the database could be opened.
BOOL CKRMUsers::Open(const char* path, const char* initialAdministratorPassword, BOOL createDisabled,
                     uint64_t administratorPermissions, BOOL mustChange)
{
    Reset();
    m_path = path ? path : "";
    if (!m_database.OpenPath(m_path))
        return FALSE;
    m_requirementsPath = m_path + kRequirementsSuffix;
    // The rules are loaded before an account is added, because AddUserRecord checks the password
    // against them. When they cannot be loaded, the defaults take effect and are saved.
    if (!m_requirements.Load(m_requirementsPath)) {
        m_requirements.SetDefault();
        m_requirements.Save(m_requirementsPath);
    }
    if (initialAdministratorPassword != nullptr && !FindUser(kAdministratorId))
        EnsureDefaultAccount(initialAdministratorPassword, createDisabled, administratorPermissions, mustChange);
    return TRUE;
}

// Adds the built-in administrator without looking for an existing one, so callers test with
// FindUser first. The default-account flag is what later stops DeleteUser from removing it and
// LoginImpl from disabling it after failed attempts. The plain password in the entry is hashed by
// StoreNewRecord, and the local copy is wiped here.
BOOL CKRMUsers::EnsureDefaultAccount(const char* password, BOOL createDisabled, uint64_t permissions, BOOL mustChange)
{
    _OUPWDUserPasswordEntry entry{};
    entry.flags = KRM_USER_DEFAULT_ACCOUNT | KRM_USER_ADMINISTRATOR | (createDisabled ? KRM_USER_DISABLED : 0) |
                  (mustChange ? KRM_USER_MUST_CHANGE_PASSWORD : 0);
    KRMSetFieldText(entry.userId, kAdministratorId);
    KRMSetFieldText(entry.userName, kAdministratorName);
    KRMSetFieldText(entry.password, password);
    entry.created = entry.passwordChanged = UsersNow();
    entry.permissions[0] = permissions;
    const BOOL added = AddUserRecord(entry);
    OPENSSL_cleanse(&entry, sizeof(entry));
    return added;
}

namespace {

// A start-up that cannot give anyone a session says why on the screen and in
// the start-up log (stderr, and "StartupErrors.LOG" in the logs folder), so
// that a refusal is never just a silent exit.
void ReportStartupProblem(const char* caption, const CString& text)
{
    // The message box comes last because it may wait for someone to answer it; by then the problem
    // is already on stderr and in the log. A log that cannot be opened does not hold back the
    // message.
    std::fprintf(stderr, "QuillmossKRM: %s: %s\n", caption, text.GetString());
    COSPLogging log;
    log.OpenFile(theConfiguration.GetLogsFolder(), "StartupErrors.LOG");
    if (log.IsOpen()) {
        log.Log("%s: %s", caption, text.GetString());
        log.Close();
    }
    OSPMessageBoxWarning(OSPTranslate(caption), "%s", text.GetString());
}

constexpr const char* kUnusableCaption = "Users Database Cannot Be Used";
constexpr const char* kRecoveryNote =
    "No one can sign in until an administrator restores the users database from its backup, or follows "
    "\"Restoring the administrator account\" in the README.";

void ReportUnusableUsers(const CString& problem)
{
    CString text;
    text.Format("%s\n\n%s", problem.GetString(), OSPTranslate(kRecoveryNote).GetString());
    ReportStartupProblem(kUnusableCaption, text);
}

// Removes what a first start made before its administrator was named, so
// that the next start is a first start again.
void RemoveUnfinishedUsersDatabase(const CString& path, BOOL keyExisted)
{
    // The key goes too if this start made it. A key left without its database would make
    // OpenAtStartup report a lost database at the next start.
    OSPDeleteFile(path);
    OSPDeleteFile(path + CKRMUsers::kRequirementsSuffix);
    OSPDeleteFile(path + CDbyteFile::kChangeFileSuffix);
    if (!keyExisted)
        OSPRemoveInstallationSecret(CKRMDatabaseUsers::kRecordKeySecret);
}

}  // namespace

// Decides from the files what kind of start this is. Neither database nor key is a first start; a
// key without a database, or a file shorter than its header, is damage and is refused before
// anything is opened. Otherwise the database is opened and must end up with an administrator,
// restored from the initial password secret or, on a first start only, named at the prompt.
BOOL CKRMUsers::OpenAtStartup()
{
    const CString path = GetUsersDatabasePath();
    const CString legacy = GetLegacyUsersDatabasePath();
    // These tests have to come before Open, which makes a missing database and key and would hide
    // the difference between a new installation and a damaged one.
    const BOOL legacyExisted = OSPFileExists(legacy);
    const BOOL currentExisted = OSPFileExists(path);
    // The record key is made together with the first users database: a key
    // without its database means the database was there and is gone.
    const BOOL keyExisted = OSPFileExists(OSPGetInstallationSecretPath(CKRMDatabaseUsers::kRecordKeySecret));
    const BOOL firstStart = !currentExisted && !keyExisted;
    CString problem;
    if (!currentExisted && keyExisted) {
        problem.Format(OSPTranslateFormat("The users database '%s' is missing, but this installation has had one (its "
                                          "users record key '%s' is there).").GetString(),
                       path.GetString(),
                       OSPGetInstallationSecretPath(CKRMDatabaseUsers::kRecordKeySecret).GetString());
    } else if (currentExisted && OSPGetFileSize(path) < CDbyteFile::kHeaderSize) {
        // Left alone: opening it would write a new, empty header over the evidence.
        problem.Format(OSPTranslateFormat("The users database '%s' is damaged: it is too short to be a database (%llu "
                                          "bytes).").GetString(),
                       path.GetString(), static_cast<unsigned long long>(OSPGetFileSize(path)));
    }
    if (!problem.IsEmpty()) {
        OSPSetLastErrorFormatted("%s", problem.GetString());
        ReportUnusableUsers(problem);
        return FALSE;
    }
    if (!Open(path, nullptr, FALSE, 0)) {
        problem.Format(OSPTranslateFormat("The users database '%s' could not be opened: %s").GetString(),
                       path.GetString(), OSPLastError.GetString());
        OSPSetLastErrorFormatted("%s", problem.GetString());
        ReportUnusableUsers(problem);
        return FALSE;
    }
    if (!FindUser(kAdministratorId)) {
        CString password;
        BOOL mustChange = FALSE;
        COSPSecretBytes secret;
        // The initial password secret names the administrator of a new
        // installation, and restores the account of a damaged one: writing
        // it takes the installation's own folder, not just the database.
        if (OSPReadInstallationSecret(kInitialPasswordSecret, "initial administrator password", 1, 127, secret)) {
            // The secret is raw bytes without a terminator, so the length is passed along. Its
            // limit of 127 leaves room for the terminator in the 128-byte password field. The
            // password came from a file, so its owner has to choose another at sign-in.
            password = CString(reinterpret_cast<const char*>(secret.bytes.data()), static_cast<int>(secret.bytes.size()));
            mustChange = TRUE;
            if (!firstStart)
                std::fprintf(stderr, "QuillmossKRM: the administrator account of '%s' is restored from the initial "
                                     "administrator password\n", path.GetString());
        } else if (!firstStart) {
            // Only a data root that never had a users database asks who is
            // at the console for the administrator password; anything else
            // would hand the account to whoever damaged the file.
            problem.Format(OSPTranslateFormat("The users database '%s' is damaged: it holds no administrator account "
                                              "('%s'), %d other user record(s).").GetString(),
                           path.GetString(), kAdministratorId, GetUserCount());
            OSPSetLastErrorFormatted("%s", problem.GetString());
            // Reset has to follow the text above, since GetUserCount reads the database while it
            // is still open.
            Reset();
            ReportUnusableUsers(problem);
            return FALSE;
        } else {
            InitialPasswordPrompt prompt;
            {
                // Only the copying is done under the mutex; the prompt itself may wait for a long
                // time.
                std::lock_guard lock(g_hooksMutex);
                prompt = g_prompt;
            }
            if (!prompt || !prompt(password)) {
                Cleanse(password);
                // The file is closed before it is deleted.
                Reset();
                RemoveUnfinishedUsersDatabase(path, keyExisted);
                OSPSetLastErrorFormatted("No password was given for the administrator account");
                return FALSE;
            }
        }
        // The permission mask is 0 because the account is marked by its administrator flag.
        const BOOL added = EnsureDefaultAccount(password, FALSE, 0, mustChange);
        Cleanse(password);
        if (!added) {
            // The text is built before the cleaning up and set as the last error after it, because
            // the steps in between may replace OSPLastError.
            problem.Format(OSPTranslateFormat("The administrator account could not be added to '%s': %s").GetString(),
                           path.GetString(), OSPLastError.GetString());
            Reset();
            if (firstStart)
                RemoveUnfinishedUsersDatabase(path, keyExisted);
            OSPSetLastErrorFormatted("%s", problem.GetString());
            ReportStartupProblem(kUnusableCaption, problem);
            return FALSE;
        }
        // The secret is used up only once the account is stored. After a failure above it is still
        // there for the next start.
        if (mustChange)
            OSPRemoveInstallationSecret(kInitialPasswordSecret);
    }
    // Damage the open found that left the administrator: the sign-in goes
    // on, and the operator learns which records were lost and what was kept.
    if (!m_database.GetDamageReport().IsEmpty())
        OSPMessageBoxWarning(OSPTranslate(CKRMDatabaseFile::kDamagedCaption), "%s",
                             m_database.GetDamageReport().GetString());
    // The older list is read only when there was no users database before this start, so accounts
    // deleted since the conversion do not come back. Its result is not needed, as
    // ConvertLegacyUsers shows its own warnings.
    if (legacyExisted && !currentExisted)
        ConvertLegacyUsers(legacy);
    return TRUE;
}

// Walks the records until an ID matches, ignoring case, so IDs that differ only in case are the
// same account. Without a record pointer it is a plain existence test. When nothing is found the
// caller's record is left untouched.
BOOL CKRMUsers::FindUser(const char* userId, _OUPWDUserPasswordRecord* record)
{
    // The walk uses the database's own lock, so other users of that lock cannot change the file
    // between two steps of the cursor.
    COSPCriticalSectionLock lock(&m_database);
    LONG cursor = -1;
    if (userId == nullptr || !m_database.GetFirst(cursor))
        return FALSE;
    _OUPWDUserPasswordRecord candidate;
    BOOL found = FALSE;
    while (!found && m_database.GetNextEnciphered(cursor, &candidate)) {
        if (KRMFieldEqualsNoCase(candidate.entry.userId, sizeof(candidate.entry.userId), userId)) {
            found = TRUE;
            if (record != nullptr)
                *record = candidate;
        }
    }
    Cleanse(candidate);
    return found;
}

// Adds to the vector without clearing it and returns how many records were added. The copies
// contain the password fields, and wiping them is up to the caller.
int CKRMUsers::GetUsers(std::vector<_OUPWDUserPasswordRecord>& users)
{
    COSPCriticalSectionLock lock(&m_database);
    LONG cursor = -1;
    int count = 0;
    if (!m_database.GetFirst(cursor))
        return 0;
    _OUPWDUserPasswordRecord record;
    while (m_database.GetNextEnciphered(cursor, &record)) {
        users.push_back(record);
        ++count;
    }
    Cleanse(record);
    return count;
}

int CKRMUsers::GetUserCount()
{
    return static_cast<int>(m_database.GetRecordCount());
}

// Tests the rules in a fixed order and reports the first one broken. The history rule needs the
// password fields of an existing record; without them it finds nothing to compare.
BOOL CKRMUsers::CheckPasswordRules(const char* password, const char* currentField,
                                   const std::vector<const char*>& earlierFields)
{
    const char* text = password ? password : "";
    const size_t length = std::strlen(text);
    const uint64_t flags = m_requirements.m_flags;
    if (length == 0) {
        // A blank password that is allowed skips the remaining rules.
        if (flags & KRM_PWREQ_BLANK_ALLOWED)
            return TRUE;
        OSPSetLastErrorFormatted("The password cannot be blank");
        return FALSE;
    }
    // The length counts bytes, so a letter stored in two bytes counts twice.
    if ((flags & KRM_PWREQ_MINIMUM_LENGTH) && length < m_requirements.m_minimumLength) {
        OSPSetLastErrorFormatted("The password was less than %lu characters long",
                                 static_cast<unsigned long>(m_requirements.m_minimumLength));
        return FALSE;
    }
    bool upper = false, lower = false, digit = false, symbol = false;
    for (const char* c = text; *c; ++c) {
        const unsigned char u = static_cast<unsigned char>(*c);
        // The letter and digit ranges are plain ASCII and do not depend on the locale. Bytes from
        // 0x80 up meet none of the four tests, and neither does a space: "Ab1 " has an uppercase
        // letter, a lowercase letter and a digit but no symbol.
        upper |= u >= 'A' && u <= 'Z';
        lower |= u >= 'a' && u <= 'z';
        digit |= u >= '0' && u <= '9';
        symbol |= u < 0x80 && std::ispunct(u);
    }
    if ((flags & KRM_PWREQ_UPPER_CASE) && !upper) {
        OSPSetLastErrorFormatted("The password does not contain an uppercase letter");
        return FALSE;
    }
    if ((flags & KRM_PWREQ_LOWER_CASE) && !lower) {
        OSPSetLastErrorFormatted("The password does not contain a lowercase letter");
        return FALSE;
    }
    if ((flags & KRM_PWREQ_DIGIT) && !digit) {
        OSPSetLastErrorFormatted("The password does not contain a number");
        return FALSE;
    }
    if ((flags & KRM_PWREQ_SYMBOL) && !symbol) {
        OSPSetLastErrorFormatted("The password does not contain a symbol");
        return FALSE;
    }
    if (flags & KRM_PWREQ_HISTORY) {
        // Stored passwords may be hashes and cannot be compared as text, so KRMPasswordMatches
        // tests each of them; 128 is the size of a password field. Empty history slots are
        // skipped, and after a match no more are tested.
        bool reused = currentField != nullptr && KRMPasswordMatches(currentField, 128, text);
        for (const char* earlier : earlierFields)
            reused = reused || (earlier[0] != '\0' && KRMPasswordMatches(earlier, 128, text));
        if (reused) {
            OSPSetLastErrorFormatted("The password was used before in the last %lu password(s) specified",
                                     static_cast<unsigned long>(m_requirements.m_historyCount));
            return FALSE;
        }
    }
    return TRUE;
}

// Checks the ID, its length, duplicates and the password rules before it builds the entry. With
// flag1 set the account becomes an administrator.
BOOL CKRMUsers::AddUser(const char* userId, const char* userName, const char* password, BOOL flag1, BOOL mustChange,
                        const uint64_t permissions[4])
{
    if (userId == nullptr || userId[0] == '\0') {
        OSPSetLastErrorFormatted("You cannot specify a blank user name");
        return FALSE;
    }
    // The record holds 127 characters of the ID. A longer ID would be stored
    // cut, past the duplicate check, so two IDs sharing their first 127
    // characters would become one account that neither can log in to.
    if (std::strlen(userId) >= sizeof(_OUPWDUserPasswordEntry::userId)) {
        OSPSetLastErrorFormatted("The username cannot be longer than %d characters.",
                                 static_cast<int>(sizeof(_OUPWDUserPasswordEntry::userId) - 1));
        return FALSE;
    }
    if (FindUser(userId)) {
        OSPSetLastErrorFormatted("The username '%s' already exists.", userId);
        return FALSE;
    }
    if (!CheckPasswordRules(password))
        return FALSE;
    _OUPWDUserPasswordEntry entry{};
    entry.flags = (flag1 ? KRM_USER_ADMINISTRATOR : 0) | (mustChange ? KRM_USER_MUST_CHANGE_PASSWORD : 0);
    KRMSetFieldText(entry.userId, userId);
    KRMSetFieldText(entry.userName, userName ? userName : "");
    KRMSetFieldText(entry.password, password ? password : "");
    entry.created = entry.passwordChanged = entry.lastLogin = UsersNow();
    // Null permissions end the loop at once and leave the four masks at zero.
    for (int i = 0; i < 4 && permissions; ++i)
        entry.permissions[i] = permissions[i];
    const BOOL added = AddUserRecord(entry);
    OPENSSL_cleanse(&entry, sizeof(entry));
    return added;
}

// Applies the password rules to a plain password. A hashed one passes unchecked, because its text
// can no longer be known. Duplicate IDs are not looked for here; AddUser does that before calling.
BOOL CKRMUsers::AddUserRecord(const _OUPWDUserPasswordEntry& given, _OUPWDUserPasswordRecord* added)
{
    if (given.userId[0] == '\0') {
        OSPSetLastErrorFormatted("You cannot specify a blank user name");
        return FALSE;
    }
    if (!KRMIsHashedPassword(given.password, sizeof(given.password))) {
        CString typed = KRMFieldText(given.password);
        const BOOL meets = CheckPasswordRules(typed);
        Cleanse(typed);
        if (!meets)
            return FALSE;
    }
    return StoreNewRecord(given, added);
}

// Hashes the password fields in a copy and appends it to the database, leaving the caller's entry
// unchanged. The creation time is set here and replaces the one given. No password rules are
// applied, so callers check them first where they matter.
BOOL CKRMUsers::StoreNewRecord(const _OUPWDUserPasswordEntry& given, _OUPWDUserPasswordRecord* added)
{
    _OUPWDUserPasswordRecord record{};
    record.entry = given;
    record.entry.created = UsersNow();
    bool hashed = KRMUpgradePasswordField(record.entry.password, sizeof(record.entry.password));
    // Once one field has failed the others are not tried, and nothing is stored.
    for (auto& earlier : record.entry.history)
        hashed = hashed && KRMUpgradePasswordField(earlier, sizeof(earlier));
    if (!hashed) {
        Cleanse(record);
        OSPSetLastErrorFormatted("Unable to protect the user's password");
        return FALSE;
    }
    const LONG number = m_database.AddEncipheredRecord(&record.entry);
    if (number == -1) {
        Cleanse(record);
        return FALSE;
    }
    // The number is known only after the add; the caller's copy needs it for later updates.
    record.recordNumber = number;
    if (added != nullptr)
        *added = record;
    Cleanse(record);
    return TRUE;
}

// Copies the users of the older file into the open database, one by one. A user that cannot be
// taken over gets a warning and the loop goes on; FALSE is returned only when the old file cannot
// be opened. The old file is only read.
BOOL CKRMUsers::ConvertLegacyUsers(const char* legacyPath)
{
    static constexpr const char* kCaption = "Conversion Error!";
    CKRMDatabaseFile legacy;
    tagKRMDatabaseOpenOptions options;
    options.useAccessScheme = FALSE;
    if (!legacy.OpenFile(legacyPath, kLegacyRecordSize, options)) {
        OSPMessageBoxWarning(OSPTranslate(kCaption), "%s",
                             OSPTranslate("WARNING! The previous user list could NOT be converted from the previous "
                                          "database format over to the new format.  Please note that the user list "
                                          "has not been lost but it will not be used because it could not be "
                                          "converted.  For more information, please contact your technical support "
                                          "representative.").GetString());
        return FALSE;
    }
    std::vector<BYTE> record(CKRMDatabaseFile::kDefaultPrefix + kLegacyRecordSize);
    LONG cursor = -1;
    if (legacy.GetFirst(cursor)) {
        while (legacy.GetNext(cursor, record.data())) {
            // After the prefix come 8 bytes of permission mask, then 64 bytes of ID, then the name
            // from offset 72 to the end of the record.
            const BYTE* stored = record.data() + CKRMDatabaseFile::kDefaultPrefix;
            uint64_t mask = 0;
            // Copied byte by byte because the position in the buffer need not be aligned for a
            // 64-bit value.
            std::memcpy(&mask, stored, sizeof(mask));
            const CString userId = KRMFieldText(reinterpret_cast<const char*>(stored + 8), 64);
            const CString userName =
                KRMFieldText(reinterpret_cast<const char*>(stored + 72), kLegacyRecordSize - 72);
            // A record without an ID, or with one that already exists, counts as not converted, so
            // an existing account is never overwritten.
            bool converted = !userId.IsEmpty() && !FindUser(userId);
            if (converted) {
                _OUPWDUserPasswordEntry entry{};
                // The old record supplies no password, so the account is marked for a password
                // change. StoreNewRecord is called directly because AddUserRecord would hold the
                // empty password against the rules.
                entry.flags = KRM_USER_MUST_CHANGE_PASSWORD;
                KRMSetFieldText(entry.userId, userId);
                KRMSetFieldText(entry.userName, userName);
                entry.passwordChanged = entry.lastLogin = UsersNow();
                entry.permissions[0] = mask;
                converted = StoreNewRecord(entry, nullptr) != FALSE;
            }
            if (!converted) {
                const CString format = OSPTranslateFormat(
                    "WARNING! The previous user '%s' could NOT be converted from the previous database format over "
                    "to the new format.  Please note that the user list has not been lost but it will not be used "
                    "because it could not be converted.  For more information, please contact your technical "
                    "support representative.");
                CString text;
                text.Format(format.GetString(), userId.GetString());
                OSPMessageBoxWarning(OSPTranslate(kCaption), "%s", text.GetString());
            }
        }
    }
    legacy.Close();
    return TRUE;
}

// Changes the caller's record as well as the file: after it, the password fields are hashes in
// both. When hashing fails nothing is written.
BOOL CKRMUsers::WriteRecord(_OUPWDUserPasswordRecord& record)
{
    // Whatever an earlier version stored as text leaves the record hashed.
    bool hashed = KRMUpgradePasswordField(record.entry.password, sizeof(record.entry.password));
    for (auto& earlier : record.entry.history)
        hashed = hashed && KRMUpgradePasswordField(earlier, sizeof(earlier));
    if (!hashed) {
        OSPSetLastErrorFormatted("Unable to protect the user's password");
        return FALSE;
    }
    return m_database.UpdateEncipheredRecord(&record);
}

// Works on a copy because WriteRecord changes what it is given.
BOOL CKRMUsers::UpdateUser(const _OUPWDUserPasswordRecord* record)
{
    if (record == nullptr)
        return FALSE;
    _OUPWDUserPasswordRecord copy = *record;
    const BOOL written = WriteRecord(copy);
    // If the record belongs to the signed-in user, the session copy is replaced too. Otherwise
    // MustChangePassword, for one, would go on answering from the old flags after a password
    // change.
    if (written && m_current &&
        KRMFieldEqualsNoCase(m_current->entry.userId, sizeof(m_current->entry.userId), KRMFieldText(copy.entry.userId)))
        *m_current = copy;
    Cleanse(copy);
    return written;
}

BOOL CKRMUsers::DeleteUser(const char* userId)
{
    _OUPWDUserPasswordRecord record;
    if (!FindUser(userId, &record)) {
        OSPSetLastErrorFormatted("The specified username '%s' does not exist", userId ? userId : "");
        return FALSE;
    }
    // The two values still needed are taken out first, so the record can be wiped before either
    // way out.
    const bool isDefault = (record.entry.flags & KRM_USER_DEFAULT_ACCOUNT) != 0;
    const LONG number = record.recordNumber;
    Cleanse(record);
    if (isDefault) {
        OSPSetLastErrorFormatted("You cannot delete the default user account.  It can, however, be disabled.");
        return FALSE;
    }
    return m_database.DeleteRecord(number);
}

BOOL CKRMUsers::Login(const char* userId, const char* password)
{
    return LoginImpl(userId, password, FALSE);
}

// Differs from Login only in letting a disabled account in; the disabled flag itself stays set.
BOOL CKRMUsers::LoginIgnoringDisabled(const char* userId, const char* password)
{
    return LoginImpl(userId, password, TRUE);
}

// Ends any earlier session first, so a failed attempt leaves no one signed in. A wrong password is
// counted in the stored record; a right one resets the count, and the session starts once the
// record has been written.
BOOL CKRMUsers::LoginImpl(const char* userId, const char* password, BOOL ignoreDisabled)
{
    Logout();
    _OUPWDUserPasswordRecord record;
    if (!FindUser(userId, &record)) {
        OSPSetLastErrorFormatted("The specified username '%s' does not exist", userId ? userId : "");
        return FALSE;
    }
    if (!ignoreDisabled && (record.entry.flags & KRM_USER_DISABLED)) {
        Cleanse(record);
        OSPSetLastErrorFormatted("The selected user is disabled");
        return FALSE;
    }
    if (!KRMPasswordMatches(record.entry.password, sizeof(record.entry.password), password)) {
        // The count is kept in the record, so it goes on across restarts until a right password or
        // SetPassword clears it.
        ++record.entry.failedLogins;
        const bool lockOut = (m_requirements.m_flags & KRM_PWREQ_LOCK_OUT) != 0;
        const bool isDefault = (record.entry.flags & KRM_USER_DEFAULT_ACCOUNT) != 0;
        DWORD wait = 0;
        // With a limit of 3, the third wrong password in a row disables an ordinary account. The
        // default account is never disabled here and gets a growing wait instead, as disabling it
        // could leave no one able to sign in.
        if (lockOut && record.entry.failedLogins >= m_requirements.m_maximumAttempts && !isDefault) {
            record.entry.flags |= KRM_USER_DISABLED;
            OSPSetLastErrorFormatted(
                "An invalid password was specified.  The account has been disabled due to too many login attempts.");
        } else {
            if (lockOut && isDefault)
                wait = LockOutDelay(record.entry.failedLogins, m_requirements.m_maximumAttempts);
            OSPSetLastErrorFormatted("An invalid password was specified");
        }
        // Writing the record and the delay hook may change the last error, so the message is kept
        // and put back at the end.
        const CString message = OSPLastError;
        // Written before the wait, so that ending the program during the delay does not undo the
        // count.
        WriteRecord(record);
        Cleanse(record);
        if (wait != 0) {
            LoginDelay delay;
            {
                std::lock_guard lock(g_hooksMutex);
                delay = g_delay;
            }
            if (delay)
                delay(wait);
            else
                Sleep(wait);
        }
        OSPLastError = message;
        return FALSE;
    }
    // Reached only with the right password.
    record.entry.lastLogin = UsersNow();
    record.entry.failedLogins = 0;
    // The typed password is known only now: a hash of an earlier, weaker
    // strength is made again at today's.
    if (KRMPasswordHashIsWeak(record.entry.password, sizeof(record.entry.password)) &&
        !KRMHashPassword(password, record.entry.password, sizeof(record.entry.password))) {
        Cleanse(record);
        OSPSetLastErrorFormatted("Unable to protect the user's password");
        return FALSE;
    }
    if (!WriteRecord(record)) {
        Cleanse(record);
        return FALSE;
    }
    // The session copy is made after the write, so it matches what the file holds.
    m_current = std::make_unique<_OUPWDUserPasswordRecord>(record);
    Cleanse(record);
    return TRUE;
}

// The record is wiped before it is released, since freeing it does not erase it. Without a session
// this does nothing.
void CKRMUsers::Logout()
{
    if (m_current)
        Cleanse(*m_current);
    m_current.reset();
}

// Checks a password without signing in: the session, the failure count and the stored record stay
// as they are. A disabled account fails even with the right password.
BOOL CKRMUsers::VerifyPassword(const char* userId, const char* password)
{
    _OUPWDUserPasswordRecord record;
    if (!FindUser(userId, &record)) {
        OSPSetLastErrorFormatted("The specified username '%s' does not exist", userId ? userId : "");
        return FALSE;
    }
    BOOL result = FALSE;
    if (record.entry.flags & KRM_USER_DISABLED)
        OSPSetLastErrorFormatted("The selected user is disabled");
    else
        result = KRMPasswordMatches(record.entry.password, sizeof(record.entry.password), password);
    Cleanse(record);
    return result;
}

// Sets a password without asking for the old one; ChangePassword checks that before it calls this.
// Success also clears the forced change and the failure count, but it does not enable a disabled
// account.
BOOL CKRMUsers::SetPassword(const char* userId, const char* newPassword)
{
    _OUPWDUserPasswordRecord record;
    if (!FindUser(userId, &record)) {
        OSPSetLastErrorFormatted("The specified username '%s' does not exist", userId ? userId : "");
        return FALSE;
    }
    std::vector<const char*> earlier;
    // The configured count is limited to the supported history, so the loop cannot run past the
    // array.
    const uint32_t count = std::min(m_requirements.m_historyCount, CKRMPasswordRequirements::kMaximumHistory);
    // The list holds pointers into the record, so the record must not change until the rules have
    // been checked.
    for (uint32_t i = 0; i < count; ++i)
        if (record.entry.history[i][0] != '\0')
            earlier.push_back(record.entry.history[i]);
    if (!CheckPasswordRules(newPassword, record.entry.password, earlier)) {
        Cleanse(record);
        return FALSE;
    }
    // Moves slots 0 to 18 up by one and drops slot 19; the ranges overlap, so memmove is needed.
    // The current password then goes into slot 0 before the new hash replaces it. A history of A,
    // B with current password C becomes C, A, B.
    std::memmove(record.entry.history[1], record.entry.history[0], sizeof(record.entry.history[0]) * 19);
    std::memcpy(record.entry.history[0], record.entry.password, sizeof(record.entry.password));
    if (!KRMHashPassword(newPassword ? newPassword : "", record.entry.password, sizeof(record.entry.password))) {
        Cleanse(record);
        OSPSetLastErrorFormatted("Unable to protect the user's password");
        return FALSE;
    }
    record.entry.passwordChanged = UsersNow();
    record.entry.flags &= ~KRM_USER_MUST_CHANGE_PASSWORD;
    record.entry.failedLogins = 0;
    // UpdateUser is used and not WriteRecord, so that the session copy follows when users change
    // their own password.
    const BOOL written = UpdateUser(&record);
    Cleanse(record);
    return written;
}

// Compares the two new passwords before it touches the database, and treats null as empty text.
// SetPassword then looks the user up again and applies the rules.
BOOL CKRMUsers::ChangePassword(const char* userId, const char* oldPassword, const char* newPassword,
                               const char* confirmation)
{
    if (std::strcmp(newPassword ? newPassword : "", confirmation ? confirmation : "") != 0) {
        OSPSetLastErrorFormatted("The new passwords did not match");
        return FALSE;
    }
    _OUPWDUserPasswordRecord record;
    if (!FindUser(userId, &record)) {
        OSPSetLastErrorFormatted("The specified username '%s' does not exist", userId ? userId : "");
        return FALSE;
    }
    const BOOL right = KRMPasswordMatches(record.entry.password, sizeof(record.entry.password), oldPassword);
    // Wiped as soon as the answer is known, so the returns below need not do it.
    Cleanse(record);
    if (!right) {
        OSPSetLastErrorFormatted("An invalid previous password was specified");
        return FALSE;
    }
    return SetPassword(userId, newPassword);
}

BOOL CKRMUsers::IsPasswordExpired(double passwordChanged) const
{
    if (!(m_requirements.m_flags & KRM_PWREQ_EXPIRES))
        return FALSE;
    // The age is rounded to whole seconds first. Exactly 30 days can come out of the subtraction
    // as slightly less than 30, and cutting that off directly would give 29.
    const double seconds = std::round((UsersNow() - passwordChanged) * 86400.0);
    const double days = std::trunc(seconds / 86400.0);
    // The password is still good on its last day: with a limit of 30, an age of 30 days and 23
    // hours counts as 30 and passes, while 31 days is expired.
    return days > m_requirements.m_expiryDays;
}

CString CKRMUsers::GetCurrentUserID() const
{
    return m_current ? KRMFieldText(m_current->entry.userId) : CString();
}

// Each bit is set when no one is signed in, so the mask alone does not tell whether there is a
// session.
uint64_t CKRMUsers::GetCurrentUserPermissionMask() const
{
    return m_current ? m_current->entry.permissions[0] : ~uint64_t(0);
}

// Either the flag or the age of the password is enough. It reads the session copy, not the file,
// and without a session the answer is FALSE.
BOOL CKRMUsers::MustChangePassword() const
{
    if (!m_current)
        return FALSE;
    return (m_current->entry.flags & KRM_USER_MUST_CHANGE_PASSWORD) || IsPasswordExpired(m_current->entry.passwordChanged);
}

BOOL CKRMUsers::IsAdministratorDisabled()
{
    _OUPWDUserPasswordRecord record;
    // A missing administrator account gives FALSE, the same answer as an enabled one. The flags
    // are read only when FindUser has filled the record.
    const BOOL disabled = FindUser(kAdministratorId, &record) && (record.entry.flags & KRM_USER_DISABLED);
    Cleanse(record);
    return disabled;
}
