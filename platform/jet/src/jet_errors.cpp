// Error texts in the engine's "name, description" form (system parameter 70).
#include <cstdio>
#include <cstring>

#include "jet_state.h"

namespace qm::platform {
namespace {

struct ErrorText {
    JET_ERR code;
    const char* text;
};

const ErrorText ErrorTexts[] = {
    {JET_errSuccess, "JET_errSuccess, Successful Operation"},
    {JET_wrnBufferTruncated, "JET_wrnBufferTruncated, Buffer too small for data"},
    {1004, "JET_wrnColumnNull, Column is NULL-valued"},
    {JET_errInvalidName, "JET_errInvalidName, Invalid name"},
    {JET_errInvalidParameter, "JET_errInvalidParameter, Invalid API parameter"},
    {JET_errInvalidDatabaseId, "JET_errInvalidDatabaseId, Invalid database id"},
    {JET_errOutOfMemory, "JET_errOutOfMemory, Out of Memory"},
    {JET_errDiskIO, "JET_errDiskIO, Disk IO error"},
    {JET_errNotInitialized, "JET_errNotInitialized, JetInit not yet called"},
    {JET_errAlreadyInitialized, "JET_errAlreadyInitialized, JetInit already called"},
    {JET_errFileAccessDenied, "JET_errFileAccessDenied, Cannot access file, the file is locked or in use"},
    {JET_errBufferTooSmall, "JET_errBufferTooSmall, Buffer is too small"},
    {-1047, "JET_errInvalidBufferSize, Data buffer doesn't match column size"},
    {JET_errNotInTransaction, "JET_errNotInTransaction, Operation must be within a transaction"},
    {JET_errWriteConflict, "JET_errWriteConflict, Write lock failed due to outstanding write lock"},
    {JET_errInvalidSesid, "JET_errInvalidSesid, Invalid session handle"},
    {JET_errDatabaseDuplicate, "JET_errDatabaseDuplicate, Database already exists"},
    {JET_errDatabaseInUse, "JET_errDatabaseInUse, Database in use"},
    {JET_errDatabaseNotFound, "JET_errDatabaseNotFound, No such database"},
    {JET_errDatabaseCorrupted, "JET_errDatabaseCorrupted, Non database file or corrupted db"},
    {JET_errTableDuplicate, "JET_errTableDuplicate, Table already exists"},
    {JET_errObjectNotFound, "JET_errObjectNotFound, No such table or object"},
    {JET_errInvalidTableId, "JET_errInvalidTableId, Invalid table id"},
    {JET_errIndexDuplicate, "JET_errIndexDuplicate, Index is already defined"},
    {JET_errIndexNotFound, "JET_errIndexNotFound, No such index"},
    {JET_errIndexInvalidDef, "JET_errIndexInvalidDef, Illegal index definition"},
    {JET_errNullInvalid, "JET_errNullInvalid, Null not valid"},
    {JET_errColumnNotFound, "JET_errColumnNotFound, No such column"},
    {JET_errColumnDuplicate, "JET_errColumnDuplicate, Field is already defined"},
    {JET_errInvalidColumnType, "JET_errInvalidColumnType, Invalid column data type"},
    {JET_errRecordNotFound, "JET_errRecordNotFound, The key was not found"},
    {JET_errNoCurrentRecord, "JET_errNoCurrentRecord, Currency not on a record"},
    {JET_errKeyDuplicate, "JET_errKeyDuplicate, Illegal duplicate key"},
    {JET_errAlreadyPrepared, "JET_errAlreadyPrepared, Attempted to update record when record update was already in progress"},
    {JET_errKeyNotMade, "JET_errKeyNotMade, No call to JetMakeKey"},
    {JET_errUpdateNotPrepared, "JET_errUpdateNotPrepared, No call to JetPrepareUpdate"},
    {JET_errPermissionDenied, "JET_errPermissionDenied, Permission denied"},
    {JET_errFileNotFound, "JET_errFileNotFound, File not found"},
};

}  // namespace

JET_ERR JetGetSystemParameterA(JET_INSTANCE, JET_SESID, uint32_t paramid, JET_API_PTR* lParam, char* text,
                               uint32_t cbMax)
{
    if (paramid != JET_paramErrorToString || !lParam)
        return JET_errInvalidParameter;
    const auto code = static_cast<JET_ERR>(*lParam);
    char unknown[64];
    const char* found = nullptr;
    for (const ErrorText& e : ErrorTexts)
        if (e.code == code)
            found = e.text;
    if (!found) {
        std::snprintf(unknown, sizeof unknown, "JET_err%d, Unknown error", static_cast<int>(code));
        found = unknown;
    }
    const size_t needed = std::strlen(found) + 1;
    if (!text || cbMax < needed)
        return JET_errBufferTooSmall;
    std::memcpy(text, found, needed);
    return JET_errSuccess;
}

}  // namespace qm::platform
