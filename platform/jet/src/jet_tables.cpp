// Tables, columns and indexes: creation, the table list, opening and the
// current index.
#include <cstring>
#include <new>
#include <set>

#include "jet_state.h"

namespace qm::platform {
using namespace jet;

namespace {

bool valid_coltyp(JET_COLTYP coltyp) noexcept
{
    return coltyp >= JET_coltypBit && coltyp <= JET_coltypUnsignedShort && coltyp != 13;
}

// "+a\0-b\0\0": the index's columns in key order, descending with "-".
JET_ERR parse_index_key(const JET_INDEXCREATE_A& create, const TableMeta& meta, IndexMeta& out)
{
    if (!create.szKey)
        return JET_errIndexInvalidDef;
    const char* p = create.szKey;
    const char* end = create.szKey + create.cbKey;
    while (p < end && *p) {
        const size_t length = strnlen(p, static_cast<size_t>(end - p));
        std::string segment(p, length);
        p += length + 1;
        IndexSegment s;
        if (segment[0] == '+' || segment[0] == '-') {
            s.descending = segment[0] == '-';
            segment.erase(0, 1);
        }
        const ColumnMeta* column = meta.column(segment);
        if (!column)
            return JET_errColumnNotFound;
        s.column = column->id;
        out.segments.push_back(s);
    }
    return out.segments.empty() ? JET_errIndexInvalidDef : JET_errSuccess;
}

JET_ERR read_meta(MDB_txn* txn, Environment* environment, const char* table, TableMeta& meta)
{
    if (!table || !*table)
        return JET_errInvalidName;
    const std::string key = catalogue_key(table);
    MDB_val k{key.size(), const_cast<char*>(key.data())};
    MDB_val v{};
    const int rc = mdb_get(txn, environment->catalogue, &k, &v);
    if (rc == MDB_NOTFOUND)
        return JET_errObjectNotFound;
    if (rc != 0)
        return from_mdb(rc);
    return TableMeta::parse(v.mv_data, v.mv_size, meta) ? JET_errSuccess : JET_errDatabaseCorrupted;
}

unsigned index_flags(const IndexMeta& index) noexcept
{
    return (index.grbit & JET_bitIndexUnique) ? 0u : static_cast<unsigned>(MDB_DUPSORT | MDB_DUPFIXED);
}

}  // namespace

JET_ERR JetCreateTableColumnIndexA(JET_SESID sesid, JET_DBID dbid, JET_TABLECREATE_A* create)
{
    Session* session = session_of(sesid);
    OpenDatabase* db = database_of(session, dbid);
    if (!db)
        return JET_errInvalidDatabaseId;
    if (!create || !create->szTableName || !*create->szTableName)
        return JET_errInvalidParameter;
    if (db->readOnly)
        return JET_errPermissionDenied;
    CallTxn call(session, db->environment, true);
    if (call.error() < 0)
        return call.error();
    TableMeta existing;
    const JET_ERR found = read_meta(call.txn(), db->environment, create->szTableName, existing);
    if (found == JET_errSuccess)
        return JET_errTableDuplicate;
    if (found != JET_errObjectNotFound)
        return found;
    TableMeta meta;
    meta.name = create->szTableName;
    std::set<std::string> names;
    for (uint32_t i = 0; i < create->cColumns; ++i) {
        JET_COLUMNCREATE_A& c = create->rgcolumncreate[i];
        if (!c.szColumnName || !*c.szColumnName)
            return c.err = JET_errInvalidName;
        if (!valid_coltyp(c.coltyp))
            return c.err = JET_errInvalidColumnType;
        if (!names.insert(c.szColumnName).second)
            return c.err = JET_errColumnDuplicate;
        ColumnMeta column;
        column.id = meta.nextColumnId++;
        column.coltyp = c.coltyp;
        column.cbMax = c.cbMax;
        column.grbit = c.grbit;
        column.cp = static_cast<uint16_t>(c.cp);
        column.name = c.szColumnName;
        c.columnid = column.id;
        c.err = JET_errSuccess;
        meta.columns.push_back(std::move(column));
    }
    for (uint32_t i = 0; i < create->cIndexes; ++i) {
        JET_INDEXCREATE_A& c = create->rgindexcreate[i];
        IndexMeta index;
        index.name = c.szIndexName ? c.szIndexName : "";
        index.grbit = c.grbit;
        if (index.name.empty())
            return c.err = JET_errInvalidName;
        if (meta.index(index.name))
            return c.err = JET_errIndexDuplicate;
        if (const JET_ERR err = parse_index_key(c, meta, index); err < 0)
            return c.err = err;
        c.err = JET_errSuccess;
        meta.indexes.push_back(std::move(index));
    }
    MDB_dbi dbi = 0;
    if (const JET_ERR err = open_dbi(session, db->environment, call.txn(), records_name(meta.name), MDB_CREATE, dbi);
        err < 0)
        return err;
    for (const IndexMeta& index : meta.indexes) {
        const JET_ERR err = open_dbi(session, db->environment, call.txn(), index_name(meta.name, index.name),
                                     MDB_CREATE | index_flags(index), dbi);
        if (err < 0)
            return err;
    }
    const std::string key = catalogue_key(meta.name);
    const std::string bytes = meta.serialize();
    if (const int rc = kv_put(session, call.txn(), db->environment->catalogue, key, bytes, false, 0); rc != 0)
        return from_mdb(rc);
    if (const JET_ERR err = call.commit(); err < 0)
        return err;
    // The new table is not left open: the caller opens it by name.
    create->tableid = JET_tableidNil;
    create->cCreated = 1 + create->cColumns + create->cIndexes;
    return JET_errSuccess;
}

JET_ERR JetGetColumnInfoA(JET_SESID sesid, JET_DBID dbid, const char* table, const char* column, void* result,
                          uint32_t cbMax, uint32_t infoLevel)
{
    Session* session = session_of(sesid);
    OpenDatabase* db = database_of(session, dbid);
    if (!db)
        return JET_errInvalidDatabaseId;
    if (infoLevel != JET_ColInfo || !result || !column)
        return JET_errInvalidParameter;
    if (cbMax < sizeof(JET_COLUMNDEF))
        return JET_errBufferTooSmall;
    CallTxn call(session, db->environment, false);
    if (call.error() < 0)
        return call.error();
    TableMeta meta;
    if (const JET_ERR err = read_meta(call.txn(), db->environment, table, meta); err < 0)
        return err;
    const ColumnMeta* found = meta.column(std::string(column));
    if (!found)
        return JET_errColumnNotFound;
    JET_COLUMNDEF def{};
    def.cbStruct = sizeof def;
    def.columnid = found->id;
    def.coltyp = found->coltyp;
    def.cp = found->cp;
    def.cbMax = found->cbMax ? found->cbMax : fixed_size(found->coltyp);
    def.grbit = found->grbit;
    std::memcpy(result, &def, sizeof def);
    return JET_errSuccess;
}

JET_ERR JetOpenTableA(JET_SESID sesid, JET_DBID dbid, const char* name, const void*, uint32_t, JET_GRBIT grbit,
                      JET_TABLEID* tableid)
{
    Session* session = session_of(sesid);
    OpenDatabase* db = database_of(session, dbid);
    if (!db)
        return JET_errInvalidDatabaseId;
    if (!tableid)
        return JET_errInvalidParameter;
    if (db->readOnly && (grbit & JET_bitTableUpdatable))
        return JET_errPermissionDenied;
    CallTxn call(session, db->environment, false);
    if (call.error() < 0)
        return call.error();
    auto cursor = std::unique_ptr<TableCursor>(new (std::nothrow) TableCursor);
    if (!cursor)
        return JET_errOutOfMemory;
    if (const JET_ERR err = read_meta(call.txn(), db->environment, name, cursor->meta); err < 0)
        return err;
    if (const JET_ERR err =
            open_dbi(session, db->environment, call.txn(), records_name(cursor->meta.name), 0, cursor->records);
        err < 0)
        return err == JET_errObjectNotFound ? JET_errDatabaseCorrupted : err;
    cursor->session = session;
    cursor->dbid = dbid;
    cursor->environment = db->environment;
    cursor->readOnly = db->readOnly || (grbit & JET_bitTableReadOnly) != 0;
    *tableid = reinterpret_cast<JET_TABLEID>(cursor.release());
    return JET_errSuccess;
}

JET_ERR JetCloseTable(JET_SESID, JET_TABLEID tableid)
{
    TableCursor* cursor = cursor_of(tableid);
    if (!cursor)
        return JET_errInvalidTableId;
    delete cursor;
    return JET_errSuccess;
}

JET_ERR JetSetCurrentIndexA(JET_SESID, JET_TABLEID tableid, const char* name)
{
    TableCursor* cursor = cursor_of(tableid);
    if (!cursor || cursor->temporary)
        return JET_errInvalidTableId;
    cursor->where = TableCursor::Where::BeforeFirst;
    cursor->madeSegments = -1;
    if (!name || !*name) {
        cursor->index = nullptr;
        return JET_errSuccess;
    }
    const IndexMeta* index = cursor->meta.index(name);
    if (!index)
        return JET_errIndexNotFound;
    CallTxn call(cursor->session, cursor->environment, false);
    if (call.error() < 0)
        return call.error();
    MDB_dbi dbi = 0;
    const JET_ERR err = open_dbi(cursor->session, cursor->environment, call.txn(),
                                 index_name(cursor->meta.name, index->name), index_flags(*index), dbi);
    if (err < 0)
        return err == JET_errObjectNotFound ? JET_errDatabaseCorrupted : err;
    cursor->index = index;
    cursor->indexDbi = dbi;
    return JET_errSuccess;
}

JET_ERR JetGetObjectInfoA(JET_SESID sesid, JET_DBID dbid, uint32_t objtyp, const char*, const char*, void* result,
                          uint32_t cbMax, uint32_t infoLevel)
{
    Session* session = session_of(sesid);
    OpenDatabase* db = database_of(session, dbid);
    if (!db)
        return JET_errInvalidDatabaseId;
    if (objtyp != JET_objtypTable || infoLevel != JET_ObjInfoList || !result)
        return JET_errInvalidParameter;
    if (cbMax < sizeof(JET_OBJECTLIST))
        return JET_errBufferTooSmall;
    CallTxn call(session, db->environment, false);
    if (call.error() < 0)
        return call.error();
    auto cursor = std::unique_ptr<TableCursor>(new (std::nothrow) TableCursor);
    if (!cursor)
        return JET_errOutOfMemory;
    cursor->session = session;
    cursor->dbid = dbid;
    cursor->environment = db->environment;
    cursor->readOnly = true;
    cursor->temporary = true;
    cursor->meta.name = "object list";
    cursor->meta.columns = {{1, JET_coltypLongText, 0, 0, 0, "container"},
                            {2, JET_coltypLongText, 0, 0, 0, "name"},
                            {3, JET_coltypLong, 0, 0, 0, "type"},
                            {4, JET_coltypLong, 0, 0, 0, "grbit"},
                            {5, JET_coltypLong, 0, 0, 0, "flags"}};
    MDB_cursor* scan = nullptr;
    if (const int rc = mdb_cursor_open(call.txn(), db->environment->catalogue, &scan); rc != 0)
        return from_mdb(rc);
    const std::string prefix = catalogue_key("");
    MDB_val k{prefix.size(), const_cast<char*>(prefix.data())};
    MDB_val v{};
    auto long_bytes = [](int32_t n) { return std::string(reinterpret_cast<const char*>(&n), 4); };
    for (int rc = mdb_cursor_get(scan, &k, &v, MDB_SET_RANGE); rc == 0; rc = mdb_cursor_get(scan, &k, &v, MDB_NEXT)) {
        const std::string key(static_cast<const char*>(k.mv_data), k.mv_size);
        if (key.compare(0, prefix.size(), prefix) != 0)
            break;
        std::map<JET_COLUMNID, std::string> row;
        row[1] = "Tables";
        row[2] = key.substr(prefix.size());
        row[3] = long_bytes(static_cast<int32_t>(JET_objtypTable));
        row[4] = long_bytes(0);
        row[5] = long_bytes(0);
        cursor->rows.push_back(std::move(row));
    }
    mdb_cursor_close(scan);
    JET_OBJECTLIST list{};
    list.cbStruct = sizeof list;
    list.cRecord = static_cast<uint32_t>(cursor->rows.size());
    list.columnidcontainername = 1;
    list.columnidobjectname = 2;
    list.columnidobjtyp = 3;
    list.columnidgrbit = 4;
    list.columnidflags = 5;
    list.tableid = reinterpret_cast<JET_TABLEID>(cursor.release());
    std::memcpy(result, &list, sizeof list);
    return JET_errSuccess;
}

}  // namespace qm::platform
