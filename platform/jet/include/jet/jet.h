// The extensible storage engine's calls, as the data back end makes them,
// over LMDB: one environment per database file, a catalogue of tables,
// columns and indexes, one record database per table keyed by a 64-bit
// bookmark and one sorted database per index. A session has at most one
// write transaction per file; its nested transactions are LMDB's nested ones.
// Structures keep the engine's field order, not its 32-bit sizes.
#pragma once

#include <cstdint>

namespace qm::platform {

using JET_ERR = int32_t;
using JET_API_PTR = uintptr_t;
using JET_INSTANCE = uintptr_t;
using JET_SESID = uintptr_t;
using JET_TABLEID = uintptr_t;
using JET_DBID = uint32_t;
using JET_COLUMNID = uint32_t;
using JET_GRBIT = uint32_t;
using JET_COLTYP = uint32_t;

// All bits are set, so a handle that was merely zeroed does not compare equal to the nil value.
inline constexpr JET_TABLEID JET_tableidNil = ~JET_TABLEID{0};
inline constexpr JET_DBID JET_dbidNil = ~JET_DBID{0};

// Errors (negative) and warnings (positive).
inline constexpr JET_ERR JET_errSuccess = 0;
// Being positive, this passes a test of err < 0. JetRetrieveKey and JetRetrieveColumn return it
// after copying the bytes that fit, with *cbActual holding the full length, so a caller that needs
// the whole value must look for it by name.
inline constexpr JET_ERR JET_wrnBufferTruncated = 1006;
inline constexpr JET_ERR JET_errInvalidName = -1002;
inline constexpr JET_ERR JET_errInvalidParameter = -1003;
inline constexpr JET_ERR JET_errInvalidDatabaseId = -1010;
inline constexpr JET_ERR JET_errOutOfMemory = -1011;
inline constexpr JET_ERR JET_errDiskIO = -1022;
inline constexpr JET_ERR JET_errNotInitialized = -1029;
inline constexpr JET_ERR JET_errAlreadyInitialized = -1030;
inline constexpr JET_ERR JET_errBufferTooSmall = -1038;
inline constexpr JET_ERR JET_errNotInTransaction = -1054;
inline constexpr JET_ERR JET_errWriteConflict = -1102;
inline constexpr JET_ERR JET_errInvalidSesid = -1104;
inline constexpr JET_ERR JET_errDatabaseDuplicate = -1201;
inline constexpr JET_ERR JET_errDatabaseInUse = -1202;
inline constexpr JET_ERR JET_errDatabaseNotFound = -1203;
inline constexpr JET_ERR JET_errDatabaseCorrupted = -1206;
inline constexpr JET_ERR JET_errTableDuplicate = -1303;
inline constexpr JET_ERR JET_errObjectNotFound = -1305;
inline constexpr JET_ERR JET_errInvalidTableId = -1310;
inline constexpr JET_ERR JET_errIndexDuplicate = -1403;
inline constexpr JET_ERR JET_errIndexNotFound = -1404;
inline constexpr JET_ERR JET_errIndexInvalidDef = -1406;
// JetUpdate2 reports this for a NOT NULL column that has no value in the prepared copy.
// JetSetColumn lets such a column be cleared, so the error appears at the update and not at the
// assignment.
inline constexpr JET_ERR JET_errNullInvalid = -1504;
inline constexpr JET_ERR JET_errColumnNotFound = -1507;
inline constexpr JET_ERR JET_errColumnDuplicate = -1508;
inline constexpr JET_ERR JET_errInvalidColumnType = -1511;
inline constexpr JET_ERR JET_errRecordNotFound = -1601;
// Besides a cursor off either end, this covers a cursor whose row has been deleted: it keeps its
// position, but its bookmark no longer finds a record.
inline constexpr JET_ERR JET_errNoCurrentRecord = -1603;
inline constexpr JET_ERR JET_errKeyDuplicate = -1605;
inline constexpr JET_ERR JET_errAlreadyPrepared = -1607;
// Meets a caller that seeks, extends a key or reads the made key back before any JetMakeKey call
// with JET_bitNewKey.
inline constexpr JET_ERR JET_errKeyNotMade = -1608;
inline constexpr JET_ERR JET_errUpdateNotPrepared = -1609;
inline constexpr JET_ERR JET_errPermissionDenied = -1809;
inline constexpr JET_ERR JET_errFileNotFound = -1811;
inline constexpr JET_ERR JET_errFileAccessDenied = -1032;

// Column types.
inline constexpr JET_COLTYP JET_coltypBit = 1;
inline constexpr JET_COLTYP JET_coltypUnsignedByte = 2;
inline constexpr JET_COLTYP JET_coltypShort = 3;
inline constexpr JET_COLTYP JET_coltypLong = 4;
inline constexpr JET_COLTYP JET_coltypCurrency = 5;
inline constexpr JET_COLTYP JET_coltypIEEESingle = 6;
inline constexpr JET_COLTYP JET_coltypIEEEDouble = 7;
inline constexpr JET_COLTYP JET_coltypDateTime = 8;
inline constexpr JET_COLTYP JET_coltypBinary = 9;
inline constexpr JET_COLTYP JET_coltypText = 10;
inline constexpr JET_COLTYP JET_coltypLongBinary = 11;
inline constexpr JET_COLTYP JET_coltypLongText = 12;
inline constexpr JET_COLTYP JET_coltypUnsignedLong = 14;
inline constexpr JET_COLTYP JET_coltypLongLong = 15;
inline constexpr JET_COLTYP JET_coltypGUID = 16;
inline constexpr JET_COLTYP JET_coltypUnsignedShort = 17;

// System parameters.
inline constexpr uint32_t JET_paramSystemPath = 0;
inline constexpr uint32_t JET_paramTempPath = 1;
inline constexpr uint32_t JET_paramLogFilePath = 2;
inline constexpr uint32_t JET_paramCircularLog = 17;
inline constexpr uint32_t JET_paramErrorToString = 70;
inline constexpr uint32_t JET_paramConfiguration = 129;

// Options.
inline constexpr JET_GRBIT JET_bitTermComplete = 1;
// A bit has meaning only together with the call it is passed to, since the values overlap: 1 is
// also JET_bitIndexUnique, JET_bitNewKey, JET_bitRetrieveCopy and JET_bitSeekEQ, and 4 is
// JET_bitTableReadOnly, JET_bitColumnNotNULL and JET_bitSeekLE.
inline constexpr JET_GRBIT JET_bitDbReadOnly = 1;
inline constexpr JET_GRBIT JET_bitDbExclusive = 2;
inline constexpr JET_GRBIT JET_bitTableReadOnly = 4;
inline constexpr JET_GRBIT JET_bitTableUpdatable = 8;
inline constexpr JET_GRBIT JET_bitColumnNotNULL = 4;
inline constexpr JET_GRBIT JET_bitColumnAutoincrement = 0x10;
inline constexpr JET_GRBIT JET_bitIndexUnique = 1;
inline constexpr JET_GRBIT JET_bitNewKey = 1;
inline constexpr JET_GRBIT JET_bitRetrieveCopy = 1;
// Tells an empty value from NULL in JetSetColumn: with no data and this bit the column holds zero
// bytes, without it the column loses its value.
inline constexpr JET_GRBIT JET_bitSetZeroLength = 32;
// JetSeek tests the seek bits one after another, equality first, so a combination acts as the
// first one it recognises.
inline constexpr JET_GRBIT JET_bitSeekEQ = 1;
inline constexpr JET_GRBIT JET_bitSeekLT = 2;
inline constexpr JET_GRBIT JET_bitSeekLE = 4;
inline constexpr JET_GRBIT JET_bitSeekGE = 8;
inline constexpr JET_GRBIT JET_bitSeekGT = 16;
// The two extremes of the row count are commands, not distances. JetMove handles them before it
// negates a backward count, which matters because INT32_MIN has no positive counterpart.
inline constexpr int32_t JET_MoveFirst = INT32_MIN;
inline constexpr int32_t JET_MovePrevious = -1;
inline constexpr int32_t JET_MoveNext = 1;
inline constexpr int32_t JET_MoveLast = INT32_MAX;
// Zero is a real kind of update, so a cursor marks "nothing prepared" with a negative number and
// tests for >= 0.
inline constexpr uint32_t JET_prepInsert = 0;
inline constexpr uint32_t JET_prepReplace = 2;
inline constexpr uint32_t JET_prepCancel = 3;
inline constexpr uint32_t JET_objtypTable = 1;
inline constexpr uint32_t JET_ColInfo = 0;
inline constexpr uint32_t JET_ObjInfoList = 2;

struct JET_COLUMNDEF {
    uint32_t cbStruct;
    JET_COLUMNID columnid;
    JET_COLTYP coltyp;
    uint16_t wCountry;
    uint16_t langid;
    uint16_t cp;
    uint16_t wCollate;
    uint32_t cbMax;
    JET_GRBIT grbit;
};
// Three 4-byte fields, four 2-byte fields and two more 4-byte fields make 12 + 8 + 8 = 28, with no
// padding between them.
static_assert(sizeof(JET_COLUMNDEF) == 28, "the column definition keeps its 28 bytes");

// With 8-byte pointers the alignment adds padding and the structure takes 56 bytes, so its size
// must come from sizeof, not from a sum of the fields.
struct JET_COLUMNCREATE_A {
    uint32_t cbStruct;
    const char* szColumnName;
    JET_COLTYP coltyp;
    uint32_t cbMax;
    JET_GRBIT grbit;
    const void* pvDefault;
    uint32_t cbDefault;
    uint32_t cp;
    JET_COLUMNID columnid;
    JET_ERR err;
};

struct JET_INDEXCREATE_A {
    uint32_t cbStruct;
    const char* szIndexName;
    // Each column name carries its direction in front, + for ascending or - for descending, and
    // ends in a null; one more null ends the list. For columns a and b, "+a\0-b\0\0" is 7 bytes
    // long.
    const char* szKey;  // "+column\0...\0\0"
    uint32_t cbKey;
    JET_GRBIT grbit;
    uint32_t ulDensity;
    JET_ERR err;
};

struct JET_TABLECREATE_A {
    uint32_t cbStruct;
    const char* szTableName;
    const char* szTemplateTableName;
    uint32_t ulPages;
    uint32_t ulDensity;
    // The array is not const: each element has room for a column id and an error of its own beside
    // the definition.
    JET_COLUMNCREATE_A* rgcolumncreate;
    uint32_t cColumns;
    JET_INDEXCREATE_A* rgindexcreate;
    uint32_t cIndexes;
    JET_GRBIT grbit;
    JET_TABLEID tableid;
    uint32_t cCreated;
};

// Describes a list of objects held as a table: tableid is the cursor to walk with JetMove, and the
// columnid fields are the ids to pass to JetRetrieveColumn for each row.
struct JET_OBJECTLIST {
    uint32_t cbStruct;
    JET_TABLEID tableid;
    uint32_t cRecord;
    JET_COLUMNID columnidcontainername;
    JET_COLUMNID columnidobjectname;
    JET_COLUMNID columnidobjtyp;
    JET_COLUMNID columnidgrbit;
    JET_COLUMNID columnidflags;
};

JET_ERR JetCreateInstance2A(JET_INSTANCE* instance, const char* name, const char* displayName, JET_GRBIT grbit);
JET_ERR JetSetSystemParameterA(JET_INSTANCE* instance, JET_SESID sesid, uint32_t paramid, JET_API_PTR lParam,
                               const char* text);
// Parameter 70: *lParam holds the error number; text receives "name, description".
JET_ERR JetGetSystemParameterA(JET_INSTANCE instance, JET_SESID sesid, uint32_t paramid, JET_API_PTR* lParam,
                               char* text, uint32_t cbMax);
// Comes after the instance is created and its parameters are set, and before the first session
// begins.
JET_ERR JetInit2(JET_INSTANCE* instance, JET_GRBIT grbit);
JET_ERR JetTerm2(JET_INSTANCE instance, JET_GRBIT grbit);

JET_ERR JetBeginSessionW(JET_INSTANCE instance, JET_SESID* sesid, const char16_t* user, const char16_t* password);
JET_ERR JetEndSession(JET_SESID sesid, JET_GRBIT grbit);

JET_ERR JetCreateDatabase2W(JET_SESID sesid, const char16_t* file, uint32_t cpgMax, JET_DBID* dbid, JET_GRBIT grbit);
JET_ERR JetAttachDatabase2W(JET_SESID sesid, const char16_t* file, uint32_t cpgMax, JET_GRBIT grbit);
JET_ERR JetOpenDatabaseW(JET_SESID sesid, const char16_t* file, const char16_t* connect, JET_DBID* dbid,
                         JET_GRBIT grbit);
JET_ERR JetCloseDatabase(JET_SESID sesid, JET_DBID dbid, JET_GRBIT grbit);
JET_ERR JetDetachDatabase2W(JET_SESID sesid, const char16_t* file, JET_GRBIT grbit);

JET_ERR JetBeginTransaction2(JET_SESID sesid, JET_GRBIT grbit);
JET_ERR JetCommitTransaction(JET_SESID sesid, JET_GRBIT grbit);
JET_ERR JetRollback(JET_SESID sesid, JET_GRBIT grbit);

JET_ERR JetCreateTableColumnIndexA(JET_SESID sesid, JET_DBID dbid, JET_TABLECREATE_A* create);
JET_ERR JetGetObjectInfoA(JET_SESID sesid, JET_DBID dbid, uint32_t objtyp, const char* container, const char* object,
                          void* result, uint32_t cbMax, uint32_t infoLevel);
JET_ERR JetOpenTableA(JET_SESID sesid, JET_DBID dbid, const char* name, const void* parameters, uint32_t cbParameters,
                      JET_GRBIT grbit, JET_TABLEID* tableid);
JET_ERR JetCloseTable(JET_SESID sesid, JET_TABLEID tableid);
JET_ERR JetGetColumnInfoA(JET_SESID sesid, JET_DBID dbid, const char* table, const char* column, void* result,
                          uint32_t cbMax, uint32_t infoLevel);
// The current index decides what the key calls mean. With one, JetMakeKey takes a value per index
// column and JetMove follows the index order; with none, the key is a bookmark and rows come in
// bookmark order.
JET_ERR JetSetCurrentIndexA(JET_SESID sesid, JET_TABLEID tableid, const char* index);

// Call it once per index column, in index order, with JET_bitNewKey on the first call. Leaving off
// trailing columns makes a prefix that JetSeek can still use.
JET_ERR JetMakeKey(JET_SESID sesid, JET_TABLEID tableid, const void* data, uint32_t cbData, JET_GRBIT grbit);
JET_ERR JetSeek(JET_SESID sesid, JET_TABLEID tableid, JET_GRBIT grbit);
// Going past either end returns JET_errNoCurrentRecord and leaves the cursor beyond that end, from
// where a move the other way comes back onto a row.
JET_ERR JetMove(JET_SESID sesid, JET_TABLEID tableid, int32_t rows, JET_GRBIT grbit);
// The normalised key of the current index entry, or with JET_bitRetrieveCopy
// the key being made; keys order as their bytes do.
JET_ERR JetRetrieveKey(JET_SESID sesid, JET_TABLEID tableid, void* key, uint32_t cbMax, uint32_t* cbActual,
                       JET_GRBIT grbit);
// A null data pointer with cbData 0 asks for the length: *cbActual receives it, and a value that
// isn't empty gives the truncation warning.
JET_ERR JetRetrieveColumn(JET_SESID sesid, JET_TABLEID tableid, JET_COLUMNID columnid, void* data, uint32_t cbData,
                          uint32_t* cbActual, JET_GRBIT grbit, void* retinfo);

// Opens the update that JetSetColumn fills and JetUpdate2 writes. One can be open per cursor;
// JET_prepCancel drops it.
JET_ERR JetPrepareUpdate(JET_SESID sesid, JET_TABLEID tableid, uint32_t prep);
JET_ERR JetSetColumn(JET_SESID sesid, JET_TABLEID tableid, JET_COLUMNID columnid, const void* data, uint32_t cbData,
                     JET_GRBIT grbit, void* setinfo);
// The bookmark is written when the buffer has at least 8 bytes. The cursor does not move to the
// row, so after an insert the bookmark is the way to reach it.
JET_ERR JetUpdate2(JET_SESID sesid, JET_TABLEID tableid, void* bookmark, uint32_t cbBookmark, uint32_t* cbActual,
                   JET_GRBIT grbit);
JET_ERR JetDelete(JET_SESID sesid, JET_TABLEID tableid);

}  // namespace qm::platform
