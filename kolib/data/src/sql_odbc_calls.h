// The driver-manager functions the ODBC back end calls, gathered in one table
// so that tests can play replies a real driver never gives.
#pragma once

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

namespace ko::sql {

struct odbc_calls {
    SQLRETURN (*AllocHandle)(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE* output);
    SQLRETURN (*FreeHandle)(SQLSMALLINT type, SQLHANDLE handle);
    SQLRETURN (*SetEnvAttr)(SQLHENV env, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length);
    SQLRETURN (*SetConnectAttrW)(SQLHDBC dbc, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length);
    SQLRETURN (*DriverConnectW)(SQLHDBC dbc, SQLHWND window, SQLWCHAR* in, SQLSMALLINT inLength, SQLWCHAR* out,
                                SQLSMALLINT outCapacity, SQLSMALLINT* outLength, SQLUSMALLINT completion);
    SQLRETURN (*Disconnect)(SQLHDBC dbc);
    SQLRETURN (*EndTran)(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT completion);
    SQLRETURN (*BindParameter)(SQLHSTMT stmt, SQLUSMALLINT number, SQLSMALLINT direction, SQLSMALLINT cType,
                               SQLSMALLINT sqlType, SQLULEN columnSize, SQLSMALLINT digits, SQLPOINTER value,
                               SQLLEN bufferLength, SQLLEN* indicator);
    SQLRETURN (*ExecDirectA)(SQLHSTMT stmt, SQLCHAR* text, SQLINTEGER length);
    SQLRETURN (*ParamData)(SQLHSTMT stmt, SQLPOINTER* token);
    SQLRETURN (*PutData)(SQLHSTMT stmt, SQLPOINTER data, SQLLEN length);
    SQLRETURN (*NumResultCols)(SQLHSTMT stmt, SQLSMALLINT* count);
    SQLRETURN (*DescribeColA)(SQLHSTMT stmt, SQLUSMALLINT column, SQLCHAR* name, SQLSMALLINT capacity,
                              SQLSMALLINT* nameLength, SQLSMALLINT* type, SQLULEN* size, SQLSMALLINT* digits,
                              SQLSMALLINT* nullable);
    SQLRETURN (*Fetch)(SQLHSTMT stmt);
    SQLRETURN (*GetData)(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER buffer,
                         SQLLEN capacity, SQLLEN* indicator);
    SQLRETURN (*GetDiagRecA)(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, SQLCHAR* state,
                             SQLINTEGER* native, SQLCHAR* message, SQLSMALLINT capacity, SQLSMALLINT* length);
};

// The driver manager's own functions.
const odbc_calls& driver_manager_calls() noexcept;

// The table in use; tests put their own in place (null restores the driver
// manager's) and must restore it before they end.
const odbc_calls& current_odbc_calls() noexcept;
void use_odbc_calls(const odbc_calls* calls) noexcept;

}  // namespace ko::sql
