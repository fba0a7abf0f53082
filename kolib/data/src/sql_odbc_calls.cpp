/*
 * Holds the pointer to the ODBC function table in use, which starts at the driver manager's own
 * and can be swapped atomically.
 */
#include "sql_odbc_calls.h"

#include <atomic>

namespace ko::sql {
namespace {

// The initializer is positional, so the order must match the members of odbc_calls.
const odbc_calls DriverManager = {
    SQLAllocHandle, SQLFreeHandle, SQLSetEnvAttr,  SQLSetConnectAttrW, SQLDriverConnectW, SQLDisconnect,
    SQLEndTran,     SQLBindParameter, SQLExecDirectA, SQLParamData,    SQLPutData,        SQLNumResultCols,
    SQLDescribeColA, SQLFetch,     SQLGetData,     SQLGetDiagRecA,
};

// Not owned: a table put here must outlive its use.
std::atomic<const odbc_calls*> InUse{&DriverManager};

}  // namespace

const odbc_calls& driver_manager_calls() noexcept
{
    return DriverManager;
}

const odbc_calls& current_odbc_calls() noexcept
{
    return *InUse.load(std::memory_order_acquire);
}

void use_odbc_calls(const odbc_calls* calls) noexcept
{
    InUse.store(calls ? calls : &DriverManager, std::memory_order_release);
}

}  // namespace ko::sql
