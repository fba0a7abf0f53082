// Positioning, reading and writing rows through a table cursor.
#include <algorithm>
#include <cstring>

#include "jet_state.h"

namespace qm::platform {
using namespace jet;

namespace {

// Since it is above zero, callers that check for err < 0 go on, and must compare with it to tell
// NULL from an empty value.
constexpr JET_ERR kColumnNull = 1004;  // a warning: the column holds no value
// Given by JetMakeKey and JetSetColumn when the data's length differs from the width of a
// fixed-size column type.
constexpr JET_ERR kInvalidBufferSize = -1047;

// Copies the bytes, because LMDB's pointers lead into its map and hold only until the transaction
// ends or writes again. The length is passed on, so keys may contain null bytes.
std::string text_of(const MDB_val& v)
{
    return std::string(static_cast<const char*>(v.mv_data), v.mv_size);
}

// An MDB cursor over the table's current index (or its records) for one call.
class Scan {
public:
    // Check status() before the first get(): if the open fails, there is no LMDB cursor to read
    // with. The callers declare the Scan after their CallTxn, so it is destroyed first and the
    // LMDB cursor closes while its transaction still exists.
    Scan(TableCursor* cursor, MDB_txn* txn) : m_cursor(cursor)
    {
        m_rc = mdb_cursor_open(txn, cursor->index ? cursor->indexDbi : cursor->records, &m_scan);
    }
    ~Scan()
    {
        if (m_scan)
            mdb_cursor_close(m_scan);
    }
    // The object owns the LMDB cursor, and a copy would close it a second time.
    Scan(const Scan&) = delete;
    Scan& operator=(const Scan&) = delete;
    int status() const noexcept { return m_rc; }
    // A non-unique index keeps several bookmarks under one key as sorted duplicates. In a unique
    // index, or in the records themselves, the key alone identifies the entry.
    bool dups() const noexcept
    {
        return m_cursor->index && !(m_cursor->index->grbit & JET_bitIndexUnique);
    }
    // Positions on an entry; false at the end (or beginning).
    bool get(MDB_cursor_op op, const std::string* key = nullptr, const std::string* data = nullptr)
    {
        // Operations such as MDB_NEXT take no key, so what m_key holds from the previous call does
        // no harm. The const_cast is there because MDB_val has no const form; LMDB replaces the
        // pointer and does not write through it.
        if (key) {
            m_key = {key->size(), const_cast<char*>(key->data())};
        }
        if (data) {
            m_data = {data->size(), const_cast<char*>(data->data())};
        }
        m_rc = mdb_cursor_get(m_scan, &m_key, &m_data, op);
        return m_rc == 0;
    }
    std::string key() const { return text_of(m_key); }
    uint64_t bookmark() const
    {
        // An index entry maps a key to a bookmark, while a record has the bookmark as its key, so
        // the place to look depends on whether an index is current.
        return decode_bookmark(m_cursor->index ? m_data.mv_data : m_key.mv_data);
    }
    // Saves the entry in the table cursor, which outlives this scan. Call it only after a get()
    // that returned true, as it reads what that call left behind.
    void take() const
    {
        m_cursor->where = TableCursor::Where::On;
        m_cursor->positionKey = key();
        m_cursor->bookmark = bookmark();
    }

private:
    TableCursor* m_cursor;
    MDB_cursor* m_scan = nullptr;
    MDB_val m_key{};
    MDB_val m_data{};
    int m_rc = 0;
};

// Relocates at the cursor's position: true when that entry still exists;
// otherwise the scan rests on the first entry after it (found = false at the end).
bool relocate(Scan& scan, const TableCursor* cursor, bool& found)
{
    const std::string bookmark = encode_bookmark(cursor->bookmark);
    // MDB_SET_RANGE finds the first key not below the saved one; a different key means that the
    // saved key no longer exists.
    found = scan.get(MDB_SET_RANGE, &cursor->positionKey);
    if (!found || scan.key() != cursor->positionKey)
        return false;
    if (!scan.dups())
        return true;
    // Searches within the key's duplicates for the first bookmark not below the saved one. That
    // relies on encoded bookmarks sorting as their numbers do.
    if (scan.get(MDB_GET_BOTH_RANGE, &cursor->positionKey, &bookmark)) {
        found = true;
        return scan.bookmark() == cursor->bookmark;
    }
    // Every entry of the key lies before the position: the next key follows.
    scan.get(MDB_SET_RANGE, &cursor->positionKey);
    // The failed search does not leave a usable place, so the scan returns to the key and then
    // skips all its duplicates.
    found = scan.get(MDB_NEXT_NODUP);
    return false;
}

// Moves by one entry and saves the new position, or marks the end that was passed. A cursor
// already beyond the end in the direction of travel stays there.
JET_ERR step(TableCursor* cursor, Scan& scan, bool forward)
{
    using Where = TableCursor::Where;
    bool found = false;
    if (cursor->where == Where::BeforeFirst) {
        if (!forward)
            return JET_errNoCurrentRecord;
        found = scan.get(MDB_FIRST);
    } else if (cursor->where == Where::AfterLast) {
        if (forward)
            return JET_errNoCurrentRecord;
        found = scan.get(MDB_LAST);
    } else {
        const bool exact = relocate(scan, cursor, found);
        if (forward) {
            // If the saved entry is gone, the scan already rests on its successor, and another
            // MDB_NEXT would skip a row.
            if (exact)
                found = scan.get(MDB_NEXT);
        } else {
            // Both the entry itself and its successor have the wanted row just before them. If
            // nothing follows the old position, the wanted row is the last entry.
            found = found ? scan.get(MDB_PREV) : scan.get(MDB_LAST);
        }
    }
    if (!found) {
        cursor->where = forward ? Where::AfterLast : Where::BeforeFirst;
        return JET_errNoCurrentRecord;
    }
    scan.take();
    return JET_errSuccess;
}

// Rows of a temporary table are in memory, so a move is arithmetic on the row number. With 3 rows,
// a move of -1 from after the last gives 3 - 1 = 2, the last row, and a move of 2 from before the
// first gives 2 - 1 = 1, the second row.
JET_ERR move_temporary(TableCursor* cursor, int32_t rows)
{
    using Where = TableCursor::Where;
    const size_t count = cursor->rows.size();
    long target = 0;
    if (rows == JET_MoveFirst)
        target = 0;
    else if (rows == JET_MoveLast)
        target = static_cast<long>(count) - 1;
    else if (cursor->where == Where::BeforeFirst)
        target = rows > 0 ? rows - 1 : -1;
    else if (cursor->where == Where::AfterLast)
        target = rows < 0 ? static_cast<long>(count) + rows : static_cast<long>(count);
    else
        target = static_cast<long>(cursor->row) + rows;
    // The target is signed so that a move before row 0 shows as negative. An empty table fails
    // here for each move, since no target lies below a count of 0.
    if (target < 0 || target >= static_cast<long>(count)) {
        cursor->where = target < 0 ? Where::BeforeFirst : Where::AfterLast;
        return JET_errNoCurrentRecord;
    }
    cursor->row = static_cast<size_t>(target);
    cursor->where = Where::On;
    return JET_errSuccess;
}

// The current record's columns, read in the call's transaction.
JET_ERR current_record(TableCursor* cursor, MDB_txn* txn, std::map<JET_COLUMNID, std::string>& row)
{
    if (cursor->temporary) {
        if (cursor->where != TableCursor::Where::On)
            return JET_errNoCurrentRecord;
        row = cursor->rows[cursor->row];
        return JET_errSuccess;
    }
    if (cursor->where != TableCursor::Where::On)
        return JET_errNoCurrentRecord;
    // Reads through the saved bookmark and not through the index, so the record is found even if
    // the index entry has changed since the cursor was placed.
    const std::string key = encode_bookmark(cursor->bookmark);
    MDB_val k{key.size(), const_cast<char*>(key.data())};
    MDB_val v{};
    const int rc = mdb_get(txn, cursor->records, &k, &v);
    // The row was deleted after the cursor was placed on it. That is reported as a missing current
    // record, not as a storage error.
    if (rc == MDB_NOTFOUND)
        return JET_errNoCurrentRecord;
    if (rc != 0)
        return from_mdb(rc);
    return decode_record(v.mv_data, v.mv_size, row) ? JET_errSuccess : JET_errDatabaseCorrupted;
}

// Fills out in the order of meta.indexes; JetUpdate2 and JetDelete use one position i for both
// lists, so the order must stay the same.
JET_ERR index_dbis(TableCursor* cursor, MDB_txn* txn, std::vector<MDB_dbi>& out)
{
    for (const IndexMeta& index : cursor->meta.indexes) {
        MDB_dbi dbi = 0;
        // A non-unique index needs MDB_DUPSORT to hold several rows under a key. MDB_DUPFIXED
        // requires values of equal size, which bookmarks are.
        const unsigned flags = (index.grbit & JET_bitIndexUnique) ? 0u : static_cast<unsigned>(MDB_DUPSORT | MDB_DUPFIXED);
        const JET_ERR err = open_dbi(cursor->session, cursor->environment, txn,
                                     index_name(cursor->meta.name, index.name), flags, dbi);
        if (err < 0)
            return err;
        out.push_back(dbi);
    }
    return JET_errSuccess;
}

}  // namespace

JET_ERR JetMakeKey(JET_SESID, JET_TABLEID tableid, const void* data, uint32_t cbData, JET_GRBIT grbit)
{
    TableCursor* cursor = cursor_of(tableid);
    if (!cursor || cursor->temporary)
        return JET_errInvalidTableId;
    // A negative madeSegments means no key has been started. On an index of two columns, the first
    // call sets it to 0 and leaves it at 1, a second call without JET_bitNewKey makes it 2, and a
    // third is refused for want of a segment.
    if (grbit & JET_bitNewKey) {
        cursor->madeKey.clear();
        cursor->madeSegments = 0;
    } else if (cursor->madeSegments < 0) {
        return JET_errKeyNotMade;
    }
    if (!cursor->index) {
        // The records are keyed by their bookmark.
        if (cbData != 8 || !data)
            return JET_errInvalidParameter;
        uint64_t bookmark = 0;
        std::memcpy(&bookmark, data, 8);
        // Callers hand over the bookmark as JetUpdate2 returned it, as a plain 8-byte integer; it
        // is encoded here to match the stored keys. The whole key is replaced, with or without
        // JET_bitNewKey.
        cursor->madeKey = encode_bookmark(bookmark);
        cursor->madeSegments = 1;
        return JET_errSuccess;
    }
    const auto segment = static_cast<size_t>(cursor->madeSegments);
    if (segment >= cursor->index->segments.size())
        return JET_errInvalidParameter;
    const IndexSegment& s = cursor->index->segments[segment];
    const ColumnMeta* column = cursor->meta.column(s.column);
    const uint32_t width = fixed_size(column->coltyp);
    // A length of 0 passes the check because it stands for NULL, which has a place of its own in
    // the key.
    if (width && cbData && cbData != width)
        return kInvalidBufferSize;
    append_key_segment(cursor->madeKey, column->coltyp, data, cbData, !data || cbData == 0, s.descending);
    ++cursor->madeSegments;
    return JET_errSuccess;
}

// Suppose an index holds the keys A1, A2 and B1 and the made key is A. EQ and GE stop at A1, GT at
// B1 and LE at A2, while LT finds nothing before A1 and returns JET_errRecordNotFound.
JET_ERR JetSeek(JET_SESID, JET_TABLEID tableid, JET_GRBIT grbit)
{
    TableCursor* cursor = cursor_of(tableid);
    if (!cursor || cursor->temporary)
        return JET_errInvalidTableId;
    if (cursor->madeSegments < 0)
        return JET_errKeyNotMade;
    CallTxn call(cursor->session, cursor->environment, false);
    if (call.error() < 0)
        return call.error();
    Scan scan(cursor, call.txn());
    if (scan.status() != 0)
        return from_mdb(scan.status());
    const std::string& made = cursor->madeKey;
    // Entries compare with the made key over its length, so a key made of
    // fewer columns than the index matches every entry that begins with it.
    auto compare = [&](const std::string& key) { return key.compare(0, made.size(), made); };
    // LMDB sorts a prefix before the longer keys that begin with it, so this lands on the first
    // matching entry if there is one, and otherwise on the first greater key. That is already the
    // answer for GE.
    bool found = scan.get(MDB_SET_RANGE, &made);
    if (grbit & JET_bitSeekEQ) {
        found = found && compare(scan.key()) == 0;
    } else if (grbit & JET_bitSeekGE) {
    } else if (grbit & JET_bitSeekGT) {
        // MDB_NEXT_NODUP goes straight to the next distinct key, so rows sharing a key are passed
        // in one step.
        while (found && compare(scan.key()) == 0)
            found = scan.get(MDB_NEXT_NODUP);
    } else if (grbit & (JET_bitSeekLE | JET_bitSeekLT)) {
        // LE first passes the matching entries, so that the step back below lands on the last of
        // them. LT skips this loop and steps back from the first match.
        if (grbit & JET_bitSeekLE)
            while (found && compare(scan.key()) == 0)
                found = scan.get(MDB_NEXT_NODUP);
        // The scan rests on the first entry beyond the wanted range. If there is none, the whole
        // index lies within the range and its last entry is the answer; an empty index fails here
        // too.
        found = found ? scan.get(MDB_PREV) : scan.get(MDB_LAST);
    } else {
        return JET_errInvalidParameter;
    }
    if (!found) {
        // A failed seek gives up the old position, whichever direction was asked for; a move
        // forward then starts at the first entry.
        cursor->where = TableCursor::Where::BeforeFirst;
        return JET_errRecordNotFound;
    }
    scan.take();
    return JET_errSuccess;
}

JET_ERR JetMove(JET_SESID, JET_TABLEID tableid, int32_t rows, JET_GRBIT)
{
    TableCursor* cursor = cursor_of(tableid);
    if (!cursor)
        return JET_errInvalidTableId;
    if (cursor->temporary)
        return move_temporary(cursor, rows);
    CallTxn call(cursor->session, cursor->environment, false);
    if (call.error() < 0)
        return call.error();
    Scan scan(cursor, call.txn());
    if (scan.status() != 0)
        return from_mdb(scan.status());
    if (rows == JET_MoveFirst || rows == JET_MoveLast) {
        // This fails on an empty table or index, and the cursor is then placed before the first
        // row for either command.
        if (!scan.get(rows == JET_MoveFirst ? MDB_FIRST : MDB_LAST)) {
            cursor->where = TableCursor::Where::BeforeFirst;
            return JET_errNoCurrentRecord;
        }
        scan.take();
        return JET_errSuccess;
    }
    const bool forward = rows > 0;
    // One scan serves the whole move, but each step starts from the position saved in the table
    // cursor. If the rows run out partway, the cursor ends beyond that end and not on its starting
    // row.
    for (int32_t n = forward ? rows : -rows; n > 0; --n)
        if (const JET_ERR err = step(cursor, scan, forward); err < 0)
            return err;
    return JET_errSuccess;
}

JET_ERR JetRetrieveKey(JET_SESID, JET_TABLEID tableid, void* key, uint32_t cbMax, uint32_t* cbActual, JET_GRBIT grbit)
{
    TableCursor* cursor = cursor_of(tableid);
    if (!cursor || cursor->temporary)
        return JET_errInvalidTableId;
    const std::string* bytes = nullptr;
    if (grbit & JET_bitRetrieveCopy) {
        if (cursor->madeSegments < 0)
            return JET_errKeyNotMade;
        bytes = &cursor->madeKey;
    } else {
        if (cursor->where != TableCursor::Where::On)
            return JET_errNoCurrentRecord;
        // The key was saved when the cursor was placed, so no transaction is needed, and the key
        // is still available after its row has been deleted.
        bytes = &cursor->positionKey;
    }
    // The full length is set before the copy, so a caller with too small a buffer learns what size
    // to come back with.
    if (cbActual)
        *cbActual = static_cast<uint32_t>(bytes->size());
    if (key)
        std::memcpy(key, bytes->data(), std::min<size_t>(cbMax, bytes->size()));
    return bytes->size() > cbMax ? JET_wrnBufferTruncated : JET_errSuccess;
}

JET_ERR JetRetrieveColumn(JET_SESID, JET_TABLEID tableid, JET_COLUMNID columnid, void* data, uint32_t cbData,
                          uint32_t* cbActual, JET_GRBIT grbit, void*)
{
    TableCursor* cursor = cursor_of(tableid);
    if (!cursor)
        return JET_errInvalidTableId;
    if (!cursor->meta.column(columnid))
        return JET_errColumnNotFound;
    // Declared outside the block that opens the transaction, because source still points to it
    // after that transaction has ended.
    std::map<JET_COLUMNID, std::string> row;
    const std::map<JET_COLUMNID, std::string>* source = &row;
    // The copy is used only while an update is prepared; otherwise the flag has no effect and the
    // stored row is read.
    if ((grbit & JET_bitRetrieveCopy) && cursor->prepared >= 0) {
        source = &cursor->copy;
    } else if (cursor->temporary) {
        if (cursor->where != TableCursor::Where::On)
            return JET_errNoCurrentRecord;
        source = &cursor->rows[cursor->row];
    } else {
        CallTxn call(cursor->session, cursor->environment, false);
        if (call.error() < 0)
            return call.error();
        if (const JET_ERR err = current_record(cursor, call.txn(), row); err < 0)
            return err;
    }
    const auto value = source->find(columnid);
    // A NULL column has no entry in the row, whereas an empty value has an entry of no bytes and
    // goes on to the copy below with a length of 0.
    if (value == source->end()) {
        if (cbActual)
            *cbActual = 0;
        return kColumnNull;
    }
    const std::string& bytes = value->second;
    if (cbActual)
        *cbActual = static_cast<uint32_t>(bytes.size());
    if (data)
        std::memcpy(data, bytes.data(), std::min<size_t>(cbData, bytes.size()));
    return bytes.size() > cbData ? JET_wrnBufferTruncated : JET_errSuccess;
}

JET_ERR JetPrepareUpdate(JET_SESID, JET_TABLEID tableid, uint32_t prep)
{
    TableCursor* cursor = cursor_of(tableid);
    if (!cursor)
        return JET_errInvalidTableId;
    // Handled before the permission and already-prepared checks, since cancelling needs an update
    // in progress.
    if (prep == JET_prepCancel) {
        if (cursor->prepared < 0)
            return JET_errUpdateNotPrepared;
        cursor->prepared = -1;
        cursor->copy.clear();
        return JET_errSuccess;
    }
    if (cursor->readOnly || cursor->temporary)
        return JET_errPermissionDenied;
    if (cursor->prepared >= 0)
        return JET_errAlreadyPrepared;
    if (prep == JET_prepInsert) {
        cursor->copy.clear();
    } else if (prep == JET_prepReplace) {
        CallTxn call(cursor->session, cursor->environment, false);
        if (call.error() < 0)
            return call.error();
        // A replace starts from all the stored values, so columns that the caller does not set
        // keep theirs when the whole record is written back.
        if (const JET_ERR err = current_record(cursor, call.txn(), cursor->copy); err < 0)
            return err;
        // Pins the row to be replaced. The cursor may move before JetUpdate2, and the update still
        // goes to this row.
        cursor->replaceBookmark = cursor->bookmark;
    } else {
        return JET_errInvalidParameter;
    }
    cursor->prepared = static_cast<int>(prep);
    return JET_errSuccess;
}

// Changes the prepared copy and nothing in the file. JetUpdate2 writes it, and cancelling the
// update discards it.
JET_ERR JetSetColumn(JET_SESID, JET_TABLEID tableid, JET_COLUMNID columnid, const void* data, uint32_t cbData,
                     JET_GRBIT grbit, void*)
{
    TableCursor* cursor = cursor_of(tableid);
    if (!cursor)
        return JET_errInvalidTableId;
    if (cursor->prepared < 0)
        return JET_errUpdateNotPrepared;
    const ColumnMeta* column = cursor->meta.column(columnid);
    if (!column)
        return JET_errColumnNotFound;
    if (cbData == 0 || !data) {
        // No data sets NULL; with the zero-length option, a value of no bytes.
        if (grbit & JET_bitSetZeroLength)
            cursor->copy[columnid].clear();
        else
            cursor->copy.erase(columnid);
        return JET_errSuccess;
    }
    const uint32_t width = fixed_size(column->coltyp);
    if (width && cbData != width)
        return kInvalidBufferSize;
    cursor->copy[columnid].assign(static_cast<const char*>(data), cbData);
    return JET_errSuccess;
}

// Writes the index entries and the record in one call transaction. The prepared copy is cleared
// only after the commit succeeds, so after an error such as a duplicate key the caller can correct
// a column and try again, or cancel.
JET_ERR JetUpdate2(JET_SESID, JET_TABLEID tableid, void* bookmark, uint32_t cbBookmark, uint32_t* cbActual, JET_GRBIT)
{
    TableCursor* cursor = cursor_of(tableid);
    if (!cursor)
        return JET_errInvalidTableId;
    if (cursor->prepared < 0)
        return JET_errUpdateNotPrepared;
    // Checked before the write transaction opens, against the copy as a whole, so it also catches
    // columns that were never set.
    for (const ColumnMeta& column : cursor->meta.columns)
        if ((column.grbit & JET_bitColumnNotNULL) && !cursor->copy.count(column.id))
            return JET_errNullInvalid;
    CallTxn call(cursor->session, cursor->environment, true);
    if (call.error() < 0)
        return call.error();
    MDB_txn* txn = call.txn();
    std::vector<MDB_dbi> dbis;
    if (const JET_ERR err = index_dbis(cursor, txn, dbis); err < 0)
        return err;
    const bool replace = cursor->prepared == static_cast<int>(JET_prepReplace);
    uint64_t target = 0;
    std::map<JET_COLUMNID, std::string> old;
    if (replace) {
        target = cursor->replaceBookmark;
        const std::string key = encode_bookmark(target);
        MDB_val k{key.size(), const_cast<char*>(key.data())};
        MDB_val v{};
        int rc = mdb_get(txn, cursor->records, &k, &v);
        if (rc != 0)
            return rc == MDB_NOTFOUND ? JET_errNoCurrentRecord : from_mdb(rc);
        // The old values are needed to rebuild the index keys under which the row is filed now;
        // the new values would not find them.
        decode_record(v.mv_data, v.mv_size, old);
    } else {
        MDB_cursor* last = nullptr;
        if (const int rc = mdb_cursor_open(txn, cursor->records, &last); rc != 0)
            return from_mdb(rc);
        MDB_val k{}, v{};
        const int rc = mdb_cursor_get(last, &k, &v, MDB_LAST);
        // An insert takes the highest bookmark plus one: after 41 comes 42, and an empty table
        // starts at 1. MDB_LAST gives the highest because the encoded form sorts by number.
        target = rc == 0 ? decode_bookmark(k.mv_data) + 1 : 1;
        mdb_cursor_close(last);
    }
    // Unique keys are checked before anything is written, so a duplicate
    // leaves the file as it was.
    std::vector<std::string> keys;
    for (size_t i = 0; i < cursor->meta.indexes.size(); ++i) {
        const IndexMeta& index = cursor->meta.indexes[i];
        keys.push_back(index_key(cursor->meta, index, cursor->copy));
        if (!(index.grbit & JET_bitIndexUnique))
            continue;
        MDB_val k{keys.back().size(), keys.back().data()};
        MDB_val v{};
        const int rc = mdb_get(txn, dbis[i], &k, &v);
        // A replace may meet its own entry under an unchanged unique key, which is no conflict. An
        // insert's bookmark is new, so any entry found belongs to another row.
        if (rc == 0 && decode_bookmark(v.mv_data) != target)
            return JET_errKeyDuplicate;
        if (rc != 0 && rc != MDB_NOTFOUND)
            return from_mdb(rc);
    }
    const std::string bookmarkKey = encode_bookmark(target);
    for (size_t i = 0; i < cursor->meta.indexes.size(); ++i) {
        const IndexMeta& index = cursor->meta.indexes[i];
        const bool unique = (index.grbit & JET_bitIndexUnique) != 0;
        if (replace) {
            std::string oldKey = index_key(cursor->meta, index, old);
            // With an equal key and the same bookmark the entry is already right, and putting it
            // again would be refused as existing.
            if (oldKey == keys[i])
                continue;
            // The bookmark goes along with the key because, in a non-unique index, other rows can
            // share that key and must keep their entries.
            kv_del(cursor->session, txn, dbis[i], oldKey, &bookmarkKey, !unique);
        }
        // Both flags make LMDB refuse instead of overwrite: MDB_NOOVERWRITE when the key exists,
        // MDB_NODUPDATA when this pair of key and bookmark does.
        const int rc = kv_put(cursor->session, txn, dbis[i], keys[i], bookmarkKey, !unique,
                              unique ? MDB_NOOVERWRITE : MDB_NODUPDATA);
        if (rc == MDB_KEYEXIST)
            return JET_errKeyDuplicate;
        if (rc != 0)
            return from_mdb(rc);
    }
    const std::string record = encode_record(cursor->copy);
    if (const int rc = kv_put(cursor->session, txn, cursor->records, bookmarkKey, record, false, 0); rc != 0)
        return from_mdb(rc);
    if (const JET_ERR err = call.commit(); err < 0)
        return err;
    cursor->prepared = -1;
    cursor->copy.clear();
    if (cbActual)
        *cbActual = 8;
    if (bookmark && cbBookmark >= 8)
        std::memcpy(bookmark, &target, 8);
    return JET_errSuccess;
}

JET_ERR JetDelete(JET_SESID, JET_TABLEID tableid)
{
    TableCursor* cursor = cursor_of(tableid);
    if (!cursor)
        return JET_errInvalidTableId;
    if (cursor->readOnly || cursor->temporary)
        return JET_errPermissionDenied;
    CallTxn call(cursor->session, cursor->environment, true);
    if (call.error() < 0)
        return call.error();
    MDB_txn* txn = call.txn();
    std::map<JET_COLUMNID, std::string> row;
    // The row's values must be read before anything is removed, since the index keys to delete are
    // computed from them.
    if (const JET_ERR err = current_record(cursor, txn, row); err < 0)
        return err;
    std::vector<MDB_dbi> dbis;
    if (const JET_ERR err = index_dbis(cursor, txn, dbis); err < 0)
        return err;
    const std::string bookmarkKey = encode_bookmark(cursor->bookmark);
    for (size_t i = 0; i < cursor->meta.indexes.size(); ++i) {
        const IndexMeta& index = cursor->meta.indexes[i];
        const std::string key = index_key(cursor->meta, index, row);
        kv_del(cursor->session, txn, dbis[i], key, &bookmarkKey, !(index.grbit & JET_bitIndexUnique));
    }
    // The cursor's position is left as it was. Reading the row now gives JET_errNoCurrentRecord,
    // while JetMove finds the neighbours of the deleted entry through relocate, so a loop can
    // delete and move on.
    if (const int rc = kv_del(cursor->session, txn, cursor->records, bookmarkKey, nullptr, false); rc != 0)
        return from_mdb(rc);
    return call.commit();
}

}  // namespace qm::platform
