// The engine's inner state: instances, sessions, one LMDB environment per
// database file (shared by every session of the process that attaches it),
// the catalogue records and table cursors.
#pragma once

#include <lmdb.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "jet/jet.h"

namespace qm::platform::jet {

struct Session;

struct ColumnMeta {
    JET_COLUMNID id = 0;
    JET_COLTYP coltyp = 0;
    uint32_t cbMax = 0;
    JET_GRBIT grbit = 0;
    uint16_t cp = 0;
    std::string name;
};

struct IndexSegment {
    JET_COLUMNID column = 0;
    bool descending = false;
};

struct IndexMeta {
    std::string name;
    std::vector<IndexSegment> segments;
    JET_GRBIT grbit = 0;
};

struct TableMeta {
    std::string name;
    JET_COLUMNID nextColumnId = 1;
    std::vector<ColumnMeta> columns;
    std::vector<IndexMeta> indexes;

    const ColumnMeta* column(JET_COLUMNID id) const noexcept;
    const ColumnMeta* column(const std::string& name) const noexcept;
    const IndexMeta* index(const std::string& name) const noexcept;
    std::string serialize() const;
    static bool parse(const void* bytes, size_t size, TableMeta& out);
};

// One database file, shared by every session that attaches it.
struct Environment {
    std::string path;
    MDB_env* env = nullptr;
    MDB_dbi catalogue = 0;
    int references = 0;
    bool exclusive = false;
    std::mutex dbiLock;
    std::map<std::string, MDB_dbi> dbis;
    // The session and thread holding the file's write transaction, so that a
    // second session of that thread is refused instead of waiting forever.
    Session* writer = nullptr;
    std::thread::id writerThread;
};

struct OpenDatabase {
    Environment* environment = nullptr;
    bool readOnly = false;
    bool open = false;
};

// What undoes one write of a nested transaction.
struct Undo {
    enum class Kind { Restore, Remove, RemoveDup, AddDup } kind;
    MDB_dbi dbi;
    std::string key;
    std::string data;
};

struct Session {
    struct Level {
        Environment* environment;
        MDB_txn* txn;
    };
    struct Pending {
        Environment* environment;
        size_t level;
        std::string name;
    };
    JET_INSTANCE instance = 0;
    int depth = 0;  // transaction nesting the caller asked for
    // The file's one write transaction (LMDB's nested transactions cost a
    // large allocation each); nested levels keep undo lists instead.
    std::vector<Level> levels;
    std::vector<std::vector<Undo>> undo;  // by nesting level from 2
    std::vector<Pending> pendingDbis;  // opened inside a transaction that may still abort
    std::map<Environment*, MDB_txn*> readTxns;
    std::vector<OpenDatabase> databases;  // by database id
};

// Attachments belong to the instance, as the engine's do: any session of the
// instance may open an attached file.
struct Attachment {
    Environment* environment = nullptr;
    int opens = 0;
};

struct Instance {
    std::string systemPath, logPath, tempPath;
    bool initialized = false;
    std::vector<Session*> sessions;
    std::map<std::string, Attachment> attached;
    std::mutex lock;
};

// The record of a table's cursor: its table or a temporary object list.
struct TableCursor {
    Session* session = nullptr;
    JET_DBID dbid = 0;
    Environment* environment = nullptr;
    bool readOnly = false;
    TableMeta meta;
    MDB_dbi records = 0;
    const IndexMeta* index = nullptr;  // null: the records in bookmark order
    MDB_dbi indexDbi = 0;
    // Position: before the first entry, on an entry, or after the last.
    enum class Where { BeforeFirst, On, AfterLast } where = Where::BeforeFirst;
    std::string positionKey;
    uint64_t bookmark = 0;
    std::string madeKey;
    int madeSegments = -1;  // -1: no key made
    // A prepared update: the copy of the record's columns.
    int prepared = -1;
    std::map<JET_COLUMNID, std::string> copy;
    uint64_t replaceBookmark = 0;
    // Temporary object list: rows of columns by id.
    bool temporary = false;
    std::vector<std::map<JET_COLUMNID, std::string>> rows;
    size_t row = 0;
};

// Operations shared by the engine's files.
Session* session_of(JET_SESID sesid) noexcept;
TableCursor* cursor_of(JET_TABLEID tableid) noexcept;
OpenDatabase* database_of(Session* session, JET_DBID dbid) noexcept;

// A transaction for one call: the session's write transaction on the file, a
// write transaction of the call alone (committed by commit()), or a reset
// read transaction for reading.
class CallTxn {
public:
    CallTxn(Session* session, Environment* environment, bool write);
    ~CallTxn();
    CallTxn(const CallTxn&) = delete;
    CallTxn& operator=(const CallTxn&) = delete;
    JET_ERR error() const noexcept { return m_error; }
    MDB_txn* txn() const noexcept { return m_txn; }
    // Commits a transaction of the call alone; a session's stays open.
    JET_ERR commit();

private:
    Session* m_session;
    MDB_txn* m_txn = nullptr;
    bool m_own = false;
    bool m_read = false;
    JET_ERR m_error = JET_errSuccess;
};

// The session's write transaction on the file at the session's depth,
// beginning the missing levels; null with `error` set when it cannot.
MDB_txn* write_txn(Session* session, Environment* environment, JET_ERR& error);

// A named database of the file opened in `txn` (created when asked); the
// handle is kept once the transaction that made it commits.
JET_ERR open_dbi(Session* session, Environment* environment, MDB_txn* txn, const std::string& name, unsigned flags,
                 MDB_dbi& out);

JET_ERR from_mdb(int rc) noexcept;

// Writes of the session, remembered for the rollback of a nested transaction.
// `dups`: the database keeps several sorted values per key.
int kv_put(Session* session, MDB_txn* txn, MDB_dbi dbi, const std::string& key, const std::string& value, bool dups,
           unsigned flags);
int kv_del(Session* session, MDB_txn* txn, MDB_dbi dbi, const std::string& key, const std::string* value, bool dups);

std::string records_name(const std::string& table);
std::string index_name(const std::string& table, const std::string& index);
std::string catalogue_key(const std::string& table);

// Keys: one segment per index column; the bytes order as the values do.
void append_key_segment(std::string& key, JET_COLTYP coltyp, const void* data, size_t size, bool isNull,
                        bool descending);
std::string index_key(const TableMeta& meta, const IndexMeta& index, const std::map<JET_COLUMNID, std::string>& row);
std::string encode_bookmark(uint64_t bookmark);
uint64_t decode_bookmark(const void* bytes) noexcept;

// Records: the set columns as {id, length, bytes} in id order.
std::string encode_record(const std::map<JET_COLUMNID, std::string>& row);
bool decode_record(const void* bytes, size_t size, std::map<JET_COLUMNID, std::string>& row);

uint32_t fixed_size(JET_COLTYP coltyp) noexcept;  // 0 for the variable types

std::string utf8_path(const char16_t* path);

}  // namespace qm::platform::jet
