#include "platform/registry.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <vector>

#include "platform/data_folders.h"
#include "platform/known_folders.h"
#include "platform/win_error.h"

namespace {

// Marks our hive files ('QMRG') so a foreign SQLite file is not taken for one.
constexpr int kHiveApplicationId = 0x514D5247;
constexpr int kHiveFormatVersion = 1;
constexpr int kBusyTimeoutMs = 10000;
constexpr sqlite3_int64 kRootKeyId = 1;
constexpr uint32_t kKeyMagic = 0x4B455948;  // 'HYEK'

const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS reg_keys("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  parent INTEGER NOT NULL,"
    "  name TEXT NOT NULL COLLATE NOCASE,"
    "  written INTEGER NOT NULL DEFAULT 0,"
    "  UNIQUE(parent, name));"
    "CREATE TABLE IF NOT EXISTS reg_values("
    "  key INTEGER NOT NULL,"
    "  name TEXT NOT NULL COLLATE NOCASE,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  PRIMARY KEY(key, name));"
    "INSERT OR IGNORE INTO reg_keys(id, parent, name) VALUES(1, 0, '');";

LSTATUS ErrorFromSqlite(int code)
{
    switch (code & 0xFF) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
        return ERROR_SUCCESS;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ERROR_BUSY;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN:
        return ERROR_ACCESS_DENIED;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return ERROR_BADDB;
    case SQLITE_FULL:
        return ERROR_DISK_FULL;
    case SQLITE_NOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_REGISTRY_IO_FAILED;
    }
}

// Windows file time (100 ns since 1601) of now.
sqlite3_int64 NowAsFileTime()
{
    using namespace std::chrono;
    const auto since1970 = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
    return since1970 + 116444736000000000LL;
}

bool SameName(const std::string& a, const char* b)
{
    return ::strcasecmp(a.c_str(), b) == 0;
}

// One prepared statement, finalised when it goes out of scope.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { m_result = sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr); }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_result == SQLITE_OK; }
    int prepareResult() const { return m_result; }
    Statement& Bind(int index, sqlite3_int64 value)
    {
        sqlite3_bind_int64(m_statement, index, value);
        return *this;
    }
    Statement& Bind(int index, const std::string& text)
    {
        sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& BindBlob(int index, const void* data, DWORD size)
    {
        // A zero-length blob, never NULL, so the NOT NULL column takes it.
        sqlite3_bind_blob(m_statement, index, size ? data : "", static_cast<int>(size), SQLITE_TRANSIENT);
        return *this;
    }
    int Step() { return sqlite3_step(m_statement); }
    sqlite3_int64 Int(int column) const { return sqlite3_column_int64(m_statement, column); }
    std::string Text(int column) const
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(m_statement, column))) : std::string();
    }
    std::string Blob(int column) const
    {
        const void* data = sqlite3_column_blob(m_statement, column);
        const int size = sqlite3_column_bytes(m_statement, column);
        return data ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : std::string();
    }

private:
    sqlite3_stmt* m_statement = nullptr;
    int m_result = SQLITE_ERROR;
};

// One hive file and this process's connection to it.
struct Hive {
    explicit Hive(std::string filePath, bool machine) : path(std::move(filePath)), isMachine(machine) {}

    const std::string path;
    const bool isMachine;  // the hive of HKEY_LOCAL_MACHINE, which has the 32-bit view
    std::mutex lock;
    sqlite3* db = nullptr;
    pid_t owner = 0;
    dev_t device = 0;
    ino_t inode = 0;

    // The connection, opened on first use. For a read of a hive that has no
    // file yet, db stays null and the result is success: the hive is empty.
    LSTATUS Open(bool forWrite)
    {
        struct stat info {};
        const bool exists = ::stat(path.c_str(), &info) == 0;
        if (db) {
            // A child process must not use its parent's connection, and a
            // replaced file needs a new one.
            const bool stale = owner != ::getpid() || !exists || info.st_dev != device || info.st_ino != inode;
            if (!stale)
                return ERROR_SUCCESS;
            if (owner == ::getpid())
                sqlite3_close_v2(db);
            db = nullptr;
        }
        if (!exists && !forWrite)
            return ERROR_SUCCESS;
        if (!exists) {
            const size_t slash = path.rfind('/');
            if (slash != std::string::npos && slash > 0 && !qm::platform::CreateFolderPath(path.substr(0, slash)))
                return ERROR_ACCESS_DENIED;
        }
        // A machine hive lies in the data root: a link or another user's
        // file in its place is no hive of ours (data_folders.h).
        if (!qm::platform::DataFileRefusal(path.c_str()).empty())
            return ERROR_ACCESS_DENIED;
        const int noLink = qm::platform::IsInDataFolder(path.c_str()) ? SQLITE_OPEN_NOFOLLOW : 0;
        sqlite3* connection = nullptr;
        int result = sqlite3_open_v2(path.c_str(), &connection,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX | noLink,
                                     nullptr);
        if (result != SQLITE_OK) {
            sqlite3_close_v2(connection);
            return ErrorFromSqlite(result);
        }
        sqlite3_busy_timeout(connection, kBusyTimeoutMs);
        const LSTATUS prepared = Prepare(connection);
        if (prepared != ERROR_SUCCESS) {
            sqlite3_close_v2(connection);
            return prepared;
        }
        if (::stat(path.c_str(), &info) == 0) {
            device = info.st_dev;
            inode = info.st_ino;
        }
        db = connection;
        owner = ::getpid();
        return ERROR_SUCCESS;
    }

private:
    static LSTATUS Prepare(sqlite3* connection)
    {
        int applicationId = 0;
        {
            Statement query(connection, "PRAGMA application_id;");
            if (!query.ok())
                return ErrorFromSqlite(query.prepareResult());
            const int step = query.Step();
            if (step != SQLITE_ROW)
                return ErrorFromSqlite(step);
            applicationId = static_cast<int>(query.Int(0));
        }
        if (applicationId != 0 && applicationId != kHiveApplicationId)
            return ERROR_BADDB;
        if (applicationId == kHiveApplicationId) {
            // Already set up; WAL mode is a property of the file.
            return ERROR_SUCCESS;
        }
        int result = sqlite3_exec(connection, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
        if (result != SQLITE_OK)
            return ErrorFromSqlite(result);
        const std::string setup = std::string("BEGIN IMMEDIATE;") + kSchema + "PRAGMA application_id=" +
                                  std::to_string(kHiveApplicationId) + ";PRAGMA user_version=" +
                                  std::to_string(kHiveFormatVersion) + ";COMMIT;";
        result = sqlite3_exec(connection, setup.c_str(), nullptr, nullptr, nullptr);
        if (result != SQLITE_OK) {
            sqlite3_exec(connection, "ROLLBACK;", nullptr, nullptr, nullptr);
            return ErrorFromSqlite(result);
        }
        return ERROR_SUCCESS;
    }
};

std::mutex g_hivesLock;
std::map<std::string, std::shared_ptr<Hive>> g_hives;

std::shared_ptr<Hive> HiveAt(const std::string& path, bool machine)
{
    std::lock_guard lock(g_hivesLock);
    auto& hive = g_hives[path];
    if (!hive)
        hive = std::make_shared<Hive>(path, machine);
    return hive;
}

// Where an operation starts: a hive, a key in it, and for the predefined keys
// that stand for a subkey, the path from the hive's root.
struct Location {
    std::shared_ptr<Hive> hive;
    sqlite3_int64 id = kRootKeyId;
    std::vector<std::string> prefix;
    REGSAM access = KEY_ALL_ACCESS;
    bool view32Software = false;  // the SOFTWARE key as 32-bit programs see it
};

struct KeyObject {
    uint32_t magic = kKeyMagic;
    Location location;
};

std::mutex g_handlesLock;
std::unordered_set<KeyObject*> g_handles;

std::string MachineHivePath() { return qm::platform::DataRoot() + "/Registry/HKLM.db"; }
std::string UserHivePath()
{
    return qm::platform::XdgConfigHome() + "/" + qm::platform::kProductFolderName + "/Registry/HKCU.db";
}
std::string UsersHivePath() { return qm::platform::DataRoot() + "/Registry/HKU.db"; }

std::vector<std::string> SplitKeyPath(const char* path)
{
    std::vector<std::string> parts;
    if (!path)
        return parts;
    std::string part;
    for (const char* p = path;; ++p) {
        if (*p == '\\' || *p == '\0') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
            if (*p == '\0')
                break;
        } else {
            part += *p;
        }
    }
    return parts;
}

// Resolves a handle to where it points; false for an unknown handle.
std::optional<Location> LocationOf(HKEY key)
{
    if (key == HKEY_LOCAL_MACHINE)
        return Location{HiveAt(MachineHivePath(), true), kRootKeyId, {}, KEY_ALL_ACCESS, false};
    if (key == HKEY_CURRENT_USER)
        return Location{HiveAt(UserHivePath(), false), kRootKeyId, {}, KEY_ALL_ACCESS, false};
    if (key == HKEY_USERS)
        return Location{HiveAt(UsersHivePath(), false), kRootKeyId, {}, KEY_ALL_ACCESS, false};
    if (key == HKEY_CLASSES_ROOT)
        return Location{HiveAt(MachineHivePath(), true), kRootKeyId, {"SOFTWARE", "Classes"}, KEY_ALL_ACCESS, false};
    if (key == HKEY_CURRENT_CONFIG)
        return Location{HiveAt(MachineHivePath(), true),
                        kRootKeyId,
                        {"SYSTEM", "CurrentControlSet", "Hardware Profiles", "Current"},
                        KEY_ALL_ACCESS,
                        false};
    std::lock_guard lock(g_handlesLock);
    auto* object = reinterpret_cast<KeyObject*>(key);
    if (!key || !g_handles.count(object) || object->magic != kKeyMagic)
        return std::nullopt;
    return object->location;
}

HKEY NewHandle(Location location)
{
    auto* object = new KeyObject{kKeyMagic, std::move(location)};
    std::lock_guard lock(g_handlesLock);
    g_handles.insert(object);
    return reinterpret_cast<HKEY>(object);
}

// Applies the 32-bit view: keys below HKLM\SOFTWARE live in SOFTWARE\WOW6432Node.
void ApplyView(const Location& start, REGSAM access, std::vector<std::string>& parts, bool& view32Software)
{
    view32Software = false;
    const bool want32 = (access & KEY_WOW64_32KEY) || (start.view32Software && !(access & KEY_WOW64_64KEY));
    if (!want32 || !start.hive->isMachine)
        return;
    static const char* const kRedirected = "WOW6432Node";
    if (start.view32Software) {
        if (parts.empty())
            view32Software = true;
        else if (!SameName(parts[0], kRedirected))
            parts.insert(parts.begin(), kRedirected);
        return;
    }
    if (start.id != kRootKeyId || parts.empty() || !SameName(parts[0], "SOFTWARE"))
        return;
    if (parts.size() == 1)
        view32Software = true;
    else if (!SameName(parts[1], kRedirected))
        parts.insert(parts.begin() + 1, kRedirected);
}

// Checks that a key still exists; the root of a hive always does.
LSTATUS CheckKeyExists(sqlite3* db, sqlite3_int64 id)
{
    if (id == kRootKeyId)
        return ERROR_SUCCESS;
    if (!db)
        return ERROR_KEY_DELETED;
    Statement query(db, "SELECT 1 FROM reg_keys WHERE id=?;");
    if (!query.ok())
        return ErrorFromSqlite(query.prepareResult());
    query.Bind(1, id);
    const int step = query.Step();
    if (step == SQLITE_ROW)
        return ERROR_SUCCESS;
    return step == SQLITE_DONE ? ERROR_KEY_DELETED : ErrorFromSqlite(step);
}

// Finds (and optionally creates) the child of a key.
LSTATUS FindChild(sqlite3* db, sqlite3_int64 parent, const std::string& name, bool create, sqlite3_int64& child,
                  bool& created)
{
    created = false;
    if (!db)
        return ERROR_FILE_NOT_FOUND;
    {
        Statement query(db, "SELECT id FROM reg_keys WHERE parent=? AND name=?;");
        if (!query.ok())
            return ErrorFromSqlite(query.prepareResult());
        query.Bind(1, parent).Bind(2, name);
        const int step = query.Step();
        if (step == SQLITE_ROW) {
            child = query.Int(0);
            return ERROR_SUCCESS;
        }
        if (step != SQLITE_DONE)
            return ErrorFromSqlite(step);
    }
    if (!create)
        return ERROR_FILE_NOT_FOUND;
    Statement insert(db, "INSERT INTO reg_keys(parent, name, written) VALUES(?, ?, ?);");
    if (!insert.ok())
        return ErrorFromSqlite(insert.prepareResult());
    insert.Bind(1, parent).Bind(2, name).Bind(3, NowAsFileTime());
    const int step = insert.Step();
    if (step != SQLITE_DONE)
        return ErrorFromSqlite(step);
    child = sqlite3_last_insert_rowid(db);
    created = true;
    return ERROR_SUCCESS;
}

// A write transaction that rolls back unless committed.
class WriteTransaction {
public:
    explicit WriteTransaction(sqlite3* db) : m_db(db)
    {
        m_result = sqlite3_exec(db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
    }
    ~WriteTransaction()
    {
        if (m_result == SQLITE_OK && !m_done)
            sqlite3_exec(m_db, "ROLLBACK;", nullptr, nullptr, nullptr);
    }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    LSTATUS begun() const { return ErrorFromSqlite(m_result); }
    LSTATUS Commit()
    {
        const int result = sqlite3_exec(m_db, "COMMIT;", nullptr, nullptr, nullptr);
        m_done = result == SQLITE_OK;
        return ErrorFromSqlite(result);
    }

private:
    sqlite3* m_db;
    int m_result;
    bool m_done = false;
};

bool ValidKeyNames(const std::vector<std::string>& parts)
{
    for (const auto& part : parts) {
        if (part.size() > kRegistryMaxKeyNameLength)
            return false;
    }
    return true;
}

std::string ValueNameOf(const char* name) { return name ? std::string(name) : std::string(); }

// Opens or creates the key at start + subKey.
LSTATUS OpenOrCreate(HKEY key, const char* subKey, REGSAM access, bool create, PHKEY result, DWORD* disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    auto start = LocationOf(key);
    if (!start)
        return ERROR_INVALID_HANDLE;
    if (subKey && subKey[0] == '\\')
        return ERROR_BAD_PATHNAME;
    std::vector<std::string> parts = start->prefix;
    for (auto& part : SplitKeyPath(subKey))
        parts.push_back(std::move(part));
    if (!ValidKeyNames(parts))
        return ERROR_INVALID_PARAMETER;
    bool view32Software = false;
    ApplyView(*start, access, parts, view32Software);

    Hive& hive = *start->hive;
    std::lock_guard lock(hive.lock);
    LSTATUS status = hive.Open(create);
    if (status != ERROR_SUCCESS)
        return status;
    std::optional<WriteTransaction> transaction;
    if (create) {
        transaction.emplace(hive.db);
        if ((status = transaction->begun()) != ERROR_SUCCESS)
            return status;
    }
    if ((status = CheckKeyExists(hive.db, start->id)) != ERROR_SUCCESS)
        return status;
    sqlite3_int64 id = start->id;
    bool createdAny = false;
    for (const auto& part : parts) {
        bool created = false;
        if ((status = FindChild(hive.db, id, part, create, id, created)) != ERROR_SUCCESS)
            return status;
        createdAny = createdAny || created;
    }
    if (createdAny && !(start->access & KEY_CREATE_SUB_KEY))
        return ERROR_ACCESS_DENIED;
    if (transaction && (status = transaction->Commit()) != ERROR_SUCCESS)
        return status;
    if (disposition)
        *disposition = createdAny ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    Location opened{start->hive, id, {}, access, view32Software};
    *result = NewHandle(std::move(opened));
    return ERROR_SUCCESS;
}

// Runs a read or write on the key a handle points to, under its hive's lock.
template <typename Body>
LSTATUS OnKey(HKEY key, REGSAM needed, bool write, Body body)
{
    auto location = LocationOf(key);
    if (!location)
        return ERROR_INVALID_HANDLE;
    if ((location->access & needed) != needed)
        return ERROR_ACCESS_DENIED;
    Hive& hive = *location->hive;
    std::lock_guard lock(hive.lock);
    LSTATUS status = hive.Open(write);
    if (status != ERROR_SUCCESS)
        return status;
    // A predefined key standing for a subkey, such as HKEY_CLASSES_ROOT.
    sqlite3_int64 id = location->id;
    for (const auto& part : location->prefix) {
        bool created = false;
        if ((status = FindChild(hive.db, id, part, write, id, created)) != ERROR_SUCCESS)
            return status;
    }
    if ((status = CheckKeyExists(hive.db, id)) != ERROR_SUCCESS)
        return status;
    return body(hive.db, id);
}

LSTATUS CopyName(const std::string& text, char* name, DWORD* nameSize)
{
    if (!name || !nameSize)
        return ERROR_INVALID_PARAMETER;
    if (*nameSize < text.size() + 1) {
        *nameSize = static_cast<DWORD>(text.size() + 1);
        return ERROR_MORE_DATA;
    }
    std::memcpy(name, text.c_str(), text.size() + 1);
    *nameSize = static_cast<DWORD>(text.size());
    return ERROR_SUCCESS;
}

LSTATUS CopyData(const std::string& bytes, BYTE* data, DWORD* dataSize)
{
    if (data && !dataSize)
        return ERROR_INVALID_PARAMETER;
    if (!dataSize)
        return ERROR_SUCCESS;
    const DWORD size = static_cast<DWORD>(bytes.size());
    if (data && *dataSize < size) {
        *dataSize = size;
        return ERROR_MORE_DATA;
    }
    if (data && size)
        std::memcpy(data, bytes.data(), size);
    *dataSize = size;
    return ERROR_SUCCESS;
}

LSTATUS TouchKey(sqlite3* db, sqlite3_int64 id)
{
    Statement update(db, "UPDATE reg_keys SET written=? WHERE id=?;");
    if (!update.ok())
        return ErrorFromSqlite(update.prepareResult());
    update.Bind(1, NowAsFileTime()).Bind(2, id);
    return ErrorFromSqlite(update.Step());
}

// Deletes a key's values and every key below it, then the key unless keepKey.
LSTATUS DeleteBranch(sqlite3* db, sqlite3_int64 id, bool keepKey)
{
    std::vector<sqlite3_int64> children;
    {
        Statement query(db, "SELECT id FROM reg_keys WHERE parent=?;");
        if (!query.ok())
            return ErrorFromSqlite(query.prepareResult());
        query.Bind(1, id);
        int step;
        while ((step = query.Step()) == SQLITE_ROW)
            children.push_back(query.Int(0));
        if (step != SQLITE_DONE)
            return ErrorFromSqlite(step);
    }
    for (sqlite3_int64 child : children) {
        const LSTATUS status = DeleteBranch(db, child, false);
        if (status != ERROR_SUCCESS)
            return status;
    }
    Statement values(db, "DELETE FROM reg_values WHERE key=?;");
    values.Bind(1, id);
    int step = values.Step();
    if (step != SQLITE_DONE)
        return ErrorFromSqlite(step);
    if (keepKey || id == kRootKeyId)
        return ERROR_SUCCESS;
    Statement key(db, "DELETE FROM reg_keys WHERE id=?;");
    key.Bind(1, id);
    step = key.Step();
    return step == SQLITE_DONE ? ERROR_SUCCESS : ErrorFromSqlite(step);
}

LSTATUS DeleteSubKey(HKEY key, const char* subKey, REGSAM access, bool tree)
{
    if (!tree && (!subKey || !subKey[0]))
        return ERROR_INVALID_PARAMETER;
    HKEY target = nullptr;
    LSTATUS status = OpenOrCreate(key, subKey, (access & (KEY_WOW64_32KEY | KEY_WOW64_64KEY)) | KEY_READ, false,
                                  &target, nullptr);
    if (status != ERROR_SUCCESS)
        return status;
    status = OnKey(target, 0, true, [&](sqlite3* db, sqlite3_int64 id) -> LSTATUS {
        WriteTransaction transaction(db);
        LSTATUS result = transaction.begun();
        if (result != ERROR_SUCCESS)
            return result;
        if (!tree) {
            Statement query(db, "SELECT 1 FROM reg_keys WHERE parent=? LIMIT 1;");
            query.Bind(1, id);
            const int step = query.Step();
            if (step == SQLITE_ROW)
                return ERROR_ACCESS_DENIED;
            if (step != SQLITE_DONE)
                return ErrorFromSqlite(step);
        }
        // Emptying a key given by a null subkey keeps the key itself.
        const bool keepKey = tree && (!subKey || !subKey[0]);
        if ((result = DeleteBranch(db, id, keepKey)) != ERROR_SUCCESS)
            return result;
        return transaction.Commit();
    });
    RegCloseKey(target);
    return status;
}

}  // namespace

LSTATUS RegOpenKeyEx(HKEY key, const char* subKey, DWORD /*options*/, REGSAM access, PHKEY result)
{
    return OpenOrCreate(key, subKey, access, false, result, nullptr);
}

LSTATUS RegCreateKeyEx(HKEY key, const char* subKey, DWORD /*reserved*/, char* /*keyClass*/, DWORD /*options*/,
                       REGSAM access, const void* /*security*/, PHKEY result, DWORD* disposition)
{
    return OpenOrCreate(key, subKey, access, true, result, disposition);
}

LSTATUS RegCloseKey(HKEY key)
{
    if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER || key == HKEY_USERS || key == HKEY_CLASSES_ROOT ||
        key == HKEY_CURRENT_CONFIG)
        return ERROR_SUCCESS;
    KeyObject* object = reinterpret_cast<KeyObject*>(key);
    {
        std::lock_guard lock(g_handlesLock);
        if (!key || !g_handles.erase(object))
            return ERROR_INVALID_HANDLE;
    }
    object->magic = 0;
    delete object;
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueEx(HKEY key, const char* valueName, DWORD* /*reserved*/, DWORD* type, BYTE* data,
                        DWORD* dataSize)
{
    if (data && !dataSize)
        return ERROR_INVALID_PARAMETER;
    return OnKey(key, KEY_QUERY_VALUE, false, [&](sqlite3* db, sqlite3_int64 id) -> LSTATUS {
        if (!db)
            return ERROR_FILE_NOT_FOUND;
        Statement query(db, "SELECT type, data FROM reg_values WHERE key=? AND name=?;");
        if (!query.ok())
            return ErrorFromSqlite(query.prepareResult());
        query.Bind(1, id).Bind(2, ValueNameOf(valueName));
        const int step = query.Step();
        if (step == SQLITE_DONE)
            return ERROR_FILE_NOT_FOUND;
        if (step != SQLITE_ROW)
            return ErrorFromSqlite(step);
        if (type)
            *type = static_cast<DWORD>(query.Int(0));
        return CopyData(query.Blob(1), data, dataSize);
    });
}

LSTATUS RegSetValueEx(HKEY key, const char* valueName, DWORD /*reserved*/, DWORD type, const BYTE* data,
                      DWORD dataSize)
{
    if (!data && dataSize)
        return ERROR_NOACCESS;
    const std::string name = ValueNameOf(valueName);
    if (name.size() > kRegistryMaxValueNameLength)
        return ERROR_INVALID_PARAMETER;
    return OnKey(key, KEY_SET_VALUE, true, [&](sqlite3* db, sqlite3_int64 id) -> LSTATUS {
        WriteTransaction transaction(db);
        LSTATUS status = transaction.begun();
        if (status != ERROR_SUCCESS)
            return status;
        // The key may have been deleted by another process before the lock.
        if ((status = CheckKeyExists(db, id)) != ERROR_SUCCESS)
            return status;
        // An update keeps the value's place in the enumeration order.
        Statement upsert(db,
                         "INSERT INTO reg_values(key, name, type, data) VALUES(?, ?, ?, ?) "
                         "ON CONFLICT(key, name) DO UPDATE SET type=excluded.type, data=excluded.data;");
        if (!upsert.ok())
            return ErrorFromSqlite(upsert.prepareResult());
        upsert.Bind(1, id).Bind(2, name).Bind(3, static_cast<sqlite3_int64>(type)).BindBlob(4, data, dataSize);
        const int step = upsert.Step();
        if (step != SQLITE_DONE)
            return ErrorFromSqlite(step);
        if ((status = TouchKey(db, id)) != ERROR_SUCCESS)
            return status;
        return transaction.Commit();
    });
}

LSTATUS RegDeleteValue(HKEY key, const char* valueName)
{
    return OnKey(key, KEY_SET_VALUE, false, [&](sqlite3* db, sqlite3_int64 id) -> LSTATUS {
        if (!db)
            return ERROR_FILE_NOT_FOUND;
        Statement remove(db, "DELETE FROM reg_values WHERE key=? AND name=?;");
        if (!remove.ok())
            return ErrorFromSqlite(remove.prepareResult());
        remove.Bind(1, id).Bind(2, ValueNameOf(valueName));
        const int step = remove.Step();
        if (step != SQLITE_DONE)
            return ErrorFromSqlite(step);
        return sqlite3_changes(db) > 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LSTATUS RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* /*reserved*/, char* keyClass,
                     DWORD* classSize, FILETIME* lastWriteTime)
{
    if (!name || !nameSize)
        return ERROR_INVALID_PARAMETER;
    return OnKey(key, KEY_ENUMERATE_SUB_KEYS, false, [&](sqlite3* db, sqlite3_int64 id) -> LSTATUS {
        if (!db)
            return ERROR_NO_MORE_ITEMS;
        Statement query(db, "SELECT name, written FROM reg_keys WHERE parent=? ORDER BY name LIMIT 1 OFFSET ?;");
        if (!query.ok())
            return ErrorFromSqlite(query.prepareResult());
        query.Bind(1, id).Bind(2, static_cast<sqlite3_int64>(index));
        const int step = query.Step();
        if (step == SQLITE_DONE)
            return ERROR_NO_MORE_ITEMS;
        if (step != SQLITE_ROW)
            return ErrorFromSqlite(step);
        const LSTATUS status = CopyName(query.Text(0), name, nameSize);
        if (status != ERROR_SUCCESS)
            return status;
        if (keyClass && classSize && *classSize)
            keyClass[0] = '\0';
        if (classSize)
            *classSize = 0;
        if (lastWriteTime) {
            const auto written = static_cast<uint64_t>(query.Int(1));
            lastWriteTime->dwLowDateTime = static_cast<DWORD>(written);
            lastWriteTime->dwHighDateTime = static_cast<DWORD>(written >> 32);
        }
        return ERROR_SUCCESS;
    });
}

LSTATUS RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* /*reserved*/, DWORD* type,
                     BYTE* data, DWORD* dataSize)
{
    if (!name || !nameSize || (data && !dataSize))
        return ERROR_INVALID_PARAMETER;
    return OnKey(key, KEY_QUERY_VALUE, false, [&](sqlite3* db, sqlite3_int64 id) -> LSTATUS {
        if (!db)
            return ERROR_NO_MORE_ITEMS;
        Statement query(db, "SELECT name, type, data FROM reg_values WHERE key=? ORDER BY rowid LIMIT 1 OFFSET ?;");
        if (!query.ok())
            return ErrorFromSqlite(query.prepareResult());
        query.Bind(1, id).Bind(2, static_cast<sqlite3_int64>(index));
        const int step = query.Step();
        if (step == SQLITE_DONE)
            return ERROR_NO_MORE_ITEMS;
        if (step != SQLITE_ROW)
            return ErrorFromSqlite(step);
        LSTATUS status = CopyName(query.Text(0), name, nameSize);
        if (status != ERROR_SUCCESS)
            return status;
        if (type)
            *type = static_cast<DWORD>(query.Int(1));
        return CopyData(query.Blob(2), data, dataSize);
    });
}

LSTATUS RegQueryInfoKey(HKEY key, char* keyClass, DWORD* classSize, DWORD* /*reserved*/, DWORD* subKeys,
                        DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values, DWORD* maxValueNameLength,
                        DWORD* maxValueLength, DWORD* securityDescriptorSize, FILETIME* lastWriteTime)
{
    return OnKey(key, KEY_QUERY_VALUE, false, [&](sqlite3* db, sqlite3_int64 id) -> LSTATUS {
        sqlite3_int64 keyCount = 0, keyLength = 0, valueCount = 0, nameLength = 0, dataLength = 0, written = 0;
        if (db) {
            Statement keysQuery(db, "SELECT COUNT(*), IFNULL(MAX(LENGTH(CAST(name AS BLOB))), 0) FROM reg_keys "
                                    "WHERE parent=?;");
            Statement valuesQuery(db, "SELECT COUNT(*), IFNULL(MAX(LENGTH(CAST(name AS BLOB))), 0), "
                                      "IFNULL(MAX(LENGTH(data)), 0) FROM reg_values WHERE key=?;");
            Statement timeQuery(db, "SELECT written FROM reg_keys WHERE id=?;");
            if (!keysQuery.ok() || !valuesQuery.ok() || !timeQuery.ok())
                return ERROR_REGISTRY_IO_FAILED;
            keysQuery.Bind(1, id);
            valuesQuery.Bind(1, id);
            timeQuery.Bind(1, id);
            if (keysQuery.Step() != SQLITE_ROW || valuesQuery.Step() != SQLITE_ROW)
                return ERROR_REGISTRY_IO_FAILED;
            keyCount = keysQuery.Int(0);
            keyLength = keysQuery.Int(1);
            valueCount = valuesQuery.Int(0);
            nameLength = valuesQuery.Int(1);
            dataLength = valuesQuery.Int(2);
            if (timeQuery.Step() == SQLITE_ROW)
                written = timeQuery.Int(0);
        }
        if (keyClass && classSize && *classSize)
            keyClass[0] = '\0';
        if (classSize)
            *classSize = 0;
        if (subKeys)
            *subKeys = static_cast<DWORD>(keyCount);
        if (maxSubKeyLength)
            *maxSubKeyLength = static_cast<DWORD>(keyLength);
        if (maxClassLength)
            *maxClassLength = 0;
        if (values)
            *values = static_cast<DWORD>(valueCount);
        if (maxValueNameLength)
            *maxValueNameLength = static_cast<DWORD>(nameLength);
        if (maxValueLength)
            *maxValueLength = static_cast<DWORD>(dataLength);
        if (securityDescriptorSize)
            *securityDescriptorSize = 0;
        if (lastWriteTime) {
            lastWriteTime->dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(written));
            lastWriteTime->dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(written) >> 32);
        }
        return ERROR_SUCCESS;
    });
}

LSTATUS RegDeleteKey(HKEY key, const char* subKey) { return DeleteSubKey(key, subKey, 0, false); }

LSTATUS RegDeleteKeyEx(HKEY key, const char* subKey, REGSAM access, DWORD /*reserved*/)
{
    return DeleteSubKey(key, subKey, access, false);
}

LSTATUS RegDeleteTree(HKEY key, const char* subKey)
{
    const auto location = LocationOf(key);
    if (!location)
        return ERROR_INVALID_HANDLE;
    if ((location->access & (KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE)) != (KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    return DeleteSubKey(key, subKey, location->view32Software ? KEY_WOW64_32KEY : 0, true);
}

LSTATUS RegFlushKey(HKEY key) { return LocationOf(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE; }

namespace qm::platform {

std::string RegistryHivePath(HKEY predefinedKey)
{
    if (predefinedKey == HKEY_CURRENT_USER)
        return UserHivePath();
    if (predefinedKey == HKEY_USERS)
        return UsersHivePath();
    return MachineHivePath();
}

}  // namespace qm::platform
