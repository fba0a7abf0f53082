// Instances, sessions, database files and transactions.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "jet_state.h"

namespace qm::platform {
using namespace jet;

namespace jet {
namespace {

constexpr size_t kMapSize = size_t{1} << 34;  // address space only; the file grows as pages are written
// Every nested transaction allocates room for all of them, so the bound stays modest.
constexpr unsigned kMaxDatabases = 512;

std::mutex RegistryLock;
std::map<std::string, Environment*>& Registry()
{
    static std::map<std::string, Environment*> environments;
    return environments;
}

Instance* instance_of(JET_INSTANCE instance) noexcept
{
    return reinterpret_cast<Instance*>(instance);
}

// Opens (or, with `create`, makes) the file's environment, shared by path.
JET_ERR acquire_environment(const std::string& path, bool create, Environment*& out)
{
    std::lock_guard lock(RegistryLock);
    auto& registry = Registry();
    const auto found = registry.find(path);
    if (found != registry.end()) {
        ++found->second->references;
        out = found->second;
        return JET_errSuccess;
    }
    struct stat info {};
    const bool exists = ::stat(path.c_str(), &info) == 0;
    if (!exists && !create)
        return JET_errFileNotFound;
    auto environment = std::make_unique<Environment>();
    environment->path = path;
    int rc = mdb_env_create(&environment->env);
    if (rc == 0)
        rc = mdb_env_set_maxdbs(environment->env, kMaxDatabases);
    if (rc == 0)
        rc = mdb_env_set_mapsize(environment->env, kMapSize);
    if (rc == 0)
        rc = mdb_env_open(environment->env, path.c_str(), MDB_NOSUBDIR | MDB_NOTLS, 0644);
    MDB_txn* txn = nullptr;
    if (rc == 0)
        rc = mdb_txn_begin(environment->env, nullptr, 0, &txn);
    if (rc == 0)
        rc = mdb_dbi_open(txn, "catalogue", MDB_CREATE, &environment->catalogue);
    if (rc == 0) {
        rc = mdb_txn_commit(txn);
        txn = nullptr;
    }
    if (txn)
        mdb_txn_abort(txn);
    if (rc != 0) {
        if (environment->env)
            mdb_env_close(environment->env);
        return rc == MDB_INVALID || rc == MDB_VERSION_MISMATCH ? JET_errDatabaseCorrupted : from_mdb(rc);
    }
    environment->references = 1;
    out = environment.release();
    registry.emplace(path, out);
    return JET_errSuccess;
}

void release_environment(Environment* environment) noexcept
{
    std::lock_guard lock(RegistryLock);
    if (--environment->references > 0)
        return;
    Registry().erase(environment->path);
    mdb_env_close(environment->env);
    delete environment;
}

void drop_read_txn(Session* session, Environment* environment) noexcept
{
    const auto found = session->readTxns.find(environment);
    if (found == session->readTxns.end())
        return;
    mdb_txn_abort(found->second);
    session->readTxns.erase(found);
}

// Ends the innermost write level: commit or abort; the handles of databases
// opened inside an aborted level are forgotten.
JET_ERR end_level(Session* session, bool commit) noexcept
{
    Session::Level level = session->levels.back();
    session->levels.pop_back();
    const size_t depth = session->levels.size();
    int rc = 0;
    if (commit) {
        rc = mdb_txn_commit(level.txn);
    } else {
        mdb_txn_abort(level.txn);
    }
    auto& pending = session->pendingDbis;
    if (commit && rc == 0) {
        for (auto& p : pending)
            if (p.level > depth)
                p.level = depth;
        if (depth == 0)
            pending.clear();
    } else {
        std::lock_guard lock(level.environment->dbiLock);
        for (auto it = pending.begin(); it != pending.end();) {
            if (it->level >= depth + 1 || depth == 0) {
                it->environment->dbis.erase(it->name);
                it = pending.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (depth == 0) {
        level.environment->writer = nullptr;
        level.environment->writerThread = std::thread::id();
    }
    return from_mdb(rc);
}

}  // namespace

JET_ERR from_mdb(int rc) noexcept
{
    switch (rc) {
    case 0: return JET_errSuccess;
    case MDB_NOTFOUND: return JET_errRecordNotFound;
    case MDB_KEYEXIST: return JET_errKeyDuplicate;
    case ENOMEM: return JET_errOutOfMemory;
    case EACCES:
    case EAGAIN: return JET_errFileAccessDenied;
    case ENOENT: return JET_errFileNotFound;
    case MDB_CORRUPTED:
    case MDB_INVALID: return JET_errDatabaseCorrupted;
    default: return JET_errDiskIO;
    }
}

Session* session_of(JET_SESID sesid) noexcept
{
    return reinterpret_cast<Session*>(sesid);
}

TableCursor* cursor_of(JET_TABLEID tableid) noexcept
{
    return tableid == JET_tableidNil ? nullptr : reinterpret_cast<TableCursor*>(tableid);
}

OpenDatabase* database_of(Session* session, JET_DBID dbid) noexcept
{
    if (!session || dbid >= session->databases.size() || !session->databases[dbid].open)
        return nullptr;
    return &session->databases[dbid];
}

MDB_txn* write_txn(Session* session, Environment* environment, JET_ERR& error)
{
    error = JET_errSuccess;
    if (!session->levels.empty() && session->levels.front().environment != environment) {
        // One file per transaction: the session's transaction is on another.
        error = JET_errWriteConflict;
        return nullptr;
    }
    while (session->levels.empty()) {
        if (session->levels.empty()) {
            if (environment->writer && environment->writer != session &&
                environment->writerThread == std::this_thread::get_id()) {
                error = JET_errWriteConflict;
                return nullptr;
            }
            drop_read_txn(session, environment);
        }
        MDB_txn* parent = session->levels.empty() ? nullptr : session->levels.back().txn;
        MDB_txn* txn = nullptr;
        const int rc = mdb_txn_begin(environment->env, parent, 0, &txn);
        if (rc != 0) {
            error = from_mdb(rc);
            return nullptr;
        }
        if (!parent) {
            environment->writer = session;
            environment->writerThread = std::this_thread::get_id();
        }
        session->levels.push_back({environment, txn});
    }
    return session->levels.back().txn;
}

JET_ERR open_dbi(Session* session, Environment* environment, MDB_txn* txn, const std::string& name, unsigned flags,
                 MDB_dbi& out)
{
    std::lock_guard lock(environment->dbiLock);
    const auto found = environment->dbis.find(name);
    if (found != environment->dbis.end()) {
        out = found->second;
        return JET_errSuccess;
    }
    const bool inWrite = !session->levels.empty() && session->levels.back().txn == txn;
    MDB_txn* own = nullptr;
    if (!inWrite) {
        // A handle opened in a read transaction of its own lasts once that commits.
        const int rc = mdb_txn_begin(environment->env, nullptr, MDB_RDONLY, &own);
        if (rc != 0)
            return from_mdb(rc);
        txn = own;
        flags &= ~static_cast<unsigned>(MDB_CREATE);
    }
    int rc = mdb_dbi_open(txn, name.c_str(), flags, &out);
    if (own) {
        if (rc == 0)
            rc = mdb_txn_commit(own);
        else
            mdb_txn_abort(own);
    }
    if (rc != 0)
        return rc == MDB_NOTFOUND ? JET_errObjectNotFound : from_mdb(rc);
    environment->dbis.emplace(name, out);
    if (inWrite)
        session->pendingDbis.push_back({environment, session->levels.size(), name});
    return JET_errSuccess;
}

CallTxn::CallTxn(Session* session, Environment* environment, bool write) : m_session(session)
{
    if (!session->levels.empty() || session->depth > 0 || write) {
        m_own = session->depth == 0 && session->levels.empty();
        m_txn = write_txn(session, environment, m_error);
        return;
    }
    // Reading outside a transaction: a read transaction of the session, renewed per call.
    m_read = true;
    auto& txn = session->readTxns[environment];
    int rc = txn ? mdb_txn_renew(txn) : mdb_txn_begin(environment->env, nullptr, MDB_RDONLY, &txn);
    if (rc != 0) {
        if (!txn)
            session->readTxns.erase(environment);
        m_error = from_mdb(rc);
        return;
    }
    m_txn = txn;
}

JET_ERR CallTxn::commit()
{
    if (!m_own || !m_txn)
        return m_error;
    m_txn = nullptr;
    m_own = false;
    return end_level(m_session, true);
}

CallTxn::~CallTxn()
{
    if (m_read && m_txn)
        mdb_txn_reset(m_txn);
    else if (m_own && m_txn)
        end_level(m_session, false);
}

int kv_put(Session* session, MDB_txn* txn, MDB_dbi dbi, const std::string& key, const std::string& value, bool dups,
           unsigned flags)
{
    MDB_val k{key.size(), const_cast<char*>(key.data())};
    const bool remember = session->depth >= 2;
    Undo undo{dups ? Undo::Kind::RemoveDup : Undo::Kind::Remove, dbi, key, dups ? value : std::string()};
    if (remember && !dups) {
        MDB_val old{};
        if (mdb_get(txn, dbi, &k, &old) == 0) {
            undo.kind = Undo::Kind::Restore;
            undo.data.assign(static_cast<const char*>(old.mv_data), old.mv_size);
        }
    }
    MDB_val v{value.size(), const_cast<char*>(value.data())};
    const int rc = mdb_put(txn, dbi, &k, &v, flags);
    if (rc == 0 && remember)
        session->undo.back().push_back(std::move(undo));
    return rc;
}

int kv_del(Session* session, MDB_txn* txn, MDB_dbi dbi, const std::string& key, const std::string* value, bool dups)
{
    MDB_val k{key.size(), const_cast<char*>(key.data())};
    const bool remember = session->depth >= 2;
    Undo undo{dups ? Undo::Kind::AddDup : Undo::Kind::Restore, dbi, key, dups && value ? *value : std::string()};
    if (remember && !dups) {
        MDB_val old{};
        if (mdb_get(txn, dbi, &k, &old) != 0)
            return MDB_NOTFOUND;
        undo.data.assign(static_cast<const char*>(old.mv_data), old.mv_size);
    }
    MDB_val v{value ? value->size() : 0, value ? const_cast<char*>(value->data()) : nullptr};
    const int rc = mdb_del(txn, dbi, &k, dups && value ? &v : nullptr);
    if (rc == 0 && remember)
        session->undo.back().push_back(std::move(undo));
    return rc;
}

std::string utf8_path(const char16_t* path)
{
    std::string out;
    if (!path)
        return out;
    for (const char16_t* p = path; *p; ++p) {
        uint32_t c = *p;
        if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace jet

// ---- instances ---------------------------------------------------------------

JET_ERR JetCreateInstance2A(JET_INSTANCE* instance, const char*, const char*, JET_GRBIT)
{
    if (!instance)
        return JET_errInvalidParameter;
    *instance = reinterpret_cast<JET_INSTANCE>(new (std::nothrow) Instance);
    return *instance ? JET_errSuccess : JET_errOutOfMemory;
}

JET_ERR JetSetSystemParameterA(JET_INSTANCE* instance, JET_SESID, uint32_t paramid, JET_API_PTR, const char* text)
{
    Instance* target = instance ? instance_of(*instance) : nullptr;
    if (!target)
        return JET_errInvalidParameter;
    if (target->initialized && paramid <= JET_paramLogFilePath)
        return JET_errAlreadyInitialized;
    switch (paramid) {
    case JET_paramSystemPath: target->systemPath = text ? text : ""; break;
    case JET_paramTempPath: target->tempPath = text ? text : ""; break;
    case JET_paramLogFilePath: target->logPath = text ? text : ""; break;
    case JET_paramCircularLog:
    case JET_paramConfiguration: break;  // no logs or configuration sets are kept
    default: return JET_errInvalidParameter;
    }
    return JET_errSuccess;
}

JET_ERR JetInit2(JET_INSTANCE* instance, JET_GRBIT)
{
    Instance* target = instance ? instance_of(*instance) : nullptr;
    if (!target)
        return JET_errInvalidParameter;
    if (target->initialized)
        return JET_errAlreadyInitialized;
    target->initialized = true;
    return JET_errSuccess;
}

JET_ERR JetTerm2(JET_INSTANCE instance, JET_GRBIT)
{
    Instance* target = instance_of(instance);
    if (!target)
        return JET_errInvalidParameter;
    while (!target->sessions.empty())
        JetEndSession(reinterpret_cast<JET_SESID>(target->sessions.back()), 0);
    for (auto& [path, attachment] : target->attached)
        release_environment(attachment.environment);
    delete target;
    return JET_errSuccess;
}

// ---- sessions ----------------------------------------------------------------

JET_ERR JetBeginSessionW(JET_INSTANCE instance, JET_SESID* sesid, const char16_t*, const char16_t*)
{
    Instance* target = instance_of(instance);
    if (!target || !sesid)
        return JET_errInvalidParameter;
    if (!target->initialized)
        return JET_errNotInitialized;
    auto* session = new (std::nothrow) Session;
    if (!session)
        return JET_errOutOfMemory;
    session->instance = instance;
    target->sessions.push_back(session);
    *sesid = reinterpret_cast<JET_SESID>(session);
    return JET_errSuccess;
}

JET_ERR JetEndSession(JET_SESID sesid, JET_GRBIT)
{
    Session* session = session_of(sesid);
    if (!session)
        return JET_errInvalidSesid;
    while (!session->levels.empty())
        end_level(session, false);
    for (auto& [environment, txn] : session->readTxns)
        mdb_txn_abort(txn);
    session->readTxns.clear();
    Instance* instance = instance_of(session->instance);
    for (size_t dbid = 0; dbid < session->databases.size(); ++dbid)
        if (session->databases[dbid].open)
            JetCloseDatabase(sesid, static_cast<JET_DBID>(dbid), 0);
    auto& sessions = instance->sessions;
    sessions.erase(std::remove(sessions.begin(), sessions.end(), session), sessions.end());
    delete session;
    return JET_errSuccess;
}

// ---- database files ----------------------------------------------------------

namespace {

JET_ERR open_attached(Session* session, const std::string& path, JET_GRBIT grbit, JET_DBID* dbid)
{
    Instance* instance = instance_of(session->instance);
    std::lock_guard lock(instance->lock);
    const auto found = instance->attached.find(path);
    if (found == instance->attached.end())
        return JET_errDatabaseNotFound;
    Environment* environment = found->second.environment;
    const bool exclusive = (grbit & JET_bitDbExclusive) != 0;
    {
        std::lock_guard registry(RegistryLock);
        if (environment->exclusive || (exclusive && found->second.opens > 0))
            return JET_errDatabaseInUse;
        environment->exclusive = exclusive;
        ++environment->references;
    }
    ++found->second.opens;
    session->databases.push_back({environment, (grbit & JET_bitDbReadOnly) != 0, true});
    *dbid = static_cast<JET_DBID>(session->databases.size() - 1);
    return JET_errSuccess;
}

}  // namespace

JET_ERR JetCreateDatabase2W(JET_SESID sesid, const char16_t* file, uint32_t, JET_DBID* dbid, JET_GRBIT grbit)
{
    Session* session = session_of(sesid);
    if (!session || !file || !dbid)
        return JET_errInvalidParameter;
    const std::string path = utf8_path(file);
    std::error_code ignored;
    if (std::filesystem::exists(path, ignored))
        return JET_errDatabaseDuplicate;
    Environment* environment = nullptr;
    if (const JET_ERR err = acquire_environment(path, true, environment); err < 0)
        return err;
    // Creating attaches and opens the new file.
    {
        Instance* instance = instance_of(session->instance);
        std::lock_guard lock(instance->lock);
        Attachment& attachment = instance->attached[path];
        if (attachment.environment)
            release_environment(environment);
        else
            attachment.environment = environment;
    }
    return open_attached(session, path, grbit, dbid);
}

JET_ERR JetAttachDatabase2W(JET_SESID sesid, const char16_t* file, uint32_t, JET_GRBIT)
{
    Session* session = session_of(sesid);
    if (!session || !file)
        return JET_errInvalidParameter;
    const std::string path = utf8_path(file);
    Instance* instance = instance_of(session->instance);
    {
        std::lock_guard lock(instance->lock);
        if (instance->attached.count(path))
            return JET_errSuccess;
    }
    Environment* environment = nullptr;
    if (const JET_ERR err = acquire_environment(path, false, environment); err < 0)
        return err;
    std::lock_guard lock(instance->lock);
    Attachment& attachment = instance->attached[path];
    if (attachment.environment)
        release_environment(environment);
    else
        attachment.environment = environment;
    return JET_errSuccess;
}

JET_ERR JetOpenDatabaseW(JET_SESID sesid, const char16_t* file, const char16_t*, JET_DBID* dbid, JET_GRBIT grbit)
{
    Session* session = session_of(sesid);
    if (!session || !file || !dbid)
        return JET_errInvalidParameter;
    return open_attached(session, utf8_path(file), grbit, dbid);
}

JET_ERR JetCloseDatabase(JET_SESID sesid, JET_DBID dbid, JET_GRBIT)
{
    Session* session = session_of(sesid);
    OpenDatabase* db = database_of(session, dbid);
    if (!db)
        return JET_errInvalidDatabaseId;
    if (!session->levels.empty() && session->levels.front().environment == db->environment)
        while (!session->levels.empty())
            end_level(session, false);
    drop_read_txn(session, db->environment);
    db->open = false;
    Instance* instance = instance_of(session->instance);
    {
        std::lock_guard lock(instance->lock);
        for (auto& [path, attachment] : instance->attached)
            if (attachment.environment == db->environment && attachment.opens > 0)
                --attachment.opens;
    }
    {
        std::lock_guard lock(RegistryLock);
        db->environment->exclusive = false;
    }
    release_environment(db->environment);
    return JET_errSuccess;
}

JET_ERR JetDetachDatabase2W(JET_SESID sesid, const char16_t* file, JET_GRBIT)
{
    Session* session = session_of(sesid);
    if (!session)
        return JET_errInvalidSesid;
    Instance* instance = instance_of(session->instance);
    Environment* environment = nullptr;
    {
        std::lock_guard lock(instance->lock);
        const auto found = instance->attached.find(utf8_path(file));
        if (found == instance->attached.end())
            return JET_errDatabaseNotFound;
        // A file that a session still has open stays attached.
        if (found->second.opens > 0)
            return JET_errDatabaseInUse;
        environment = found->second.environment;
        instance->attached.erase(found);
    }
    drop_read_txn(session, environment);
    release_environment(environment);
    return JET_errSuccess;
}

// ---- transactions ------------------------------------------------------------

JET_ERR JetBeginTransaction2(JET_SESID sesid, JET_GRBIT)
{
    Session* session = session_of(sesid);
    if (!session)
        return JET_errInvalidSesid;
    // The write transaction itself begins with the first call that needs it.
    ++session->depth;
    if (session->depth >= 2)
        session->undo.resize(static_cast<size_t>(session->depth - 1));
    if (session->depth >= 2)
        session->undo.back().clear();
    return JET_errSuccess;
}

JET_ERR JetCommitTransaction(JET_SESID sesid, JET_GRBIT)
{
    Session* session = session_of(sesid);
    if (!session)
        return JET_errInvalidSesid;
    if (session->depth == 0)
        return JET_errNotInTransaction;
    JET_ERR err = JET_errSuccess;
    if (session->depth == 1) {
        if (!session->levels.empty())
            err = end_level(session, true);
    } else {
        // The level's writes become its parent's, to be undone with it.
        std::vector<Undo> done = std::move(session->undo.back());
        session->undo.pop_back();
        if (session->depth > 2)
            for (Undo& u : done)
                session->undo.back().push_back(std::move(u));
    }
    --session->depth;
    return err;
}

JET_ERR JetRollback(JET_SESID sesid, JET_GRBIT)
{
    Session* session = session_of(sesid);
    if (!session)
        return JET_errInvalidSesid;
    if (session->depth == 0)
        return JET_errNotInTransaction;
    if (session->depth == 1) {
        if (!session->levels.empty())
            end_level(session, false);
    } else {
        std::vector<Undo> done = std::move(session->undo.back());
        session->undo.pop_back();
        if (!session->levels.empty()) {
            MDB_txn* txn = session->levels.front().txn;
            for (auto u = done.rbegin(); u != done.rend(); ++u) {
                MDB_val k{u->key.size(), u->key.data()};
                MDB_val v{u->data.size(), u->data.data()};
                switch (u->kind) {
                case Undo::Kind::Restore:
                case Undo::Kind::AddDup: mdb_put(txn, u->dbi, &k, &v, 0); break;
                case Undo::Kind::Remove: mdb_del(txn, u->dbi, &k, nullptr); break;
                case Undo::Kind::RemoveDup: mdb_del(txn, u->dbi, &k, &v); break;
                }
            }
        }
    }
    --session->depth;
    return JET_errSuccess;
}

}  // namespace qm::platform
