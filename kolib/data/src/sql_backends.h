// The environments of the SQL layer's back ends, made without their driver
// headers (the ODBC headers declare Windows names of their own, which must
// not meet the library's).
#pragma once

#include <memory>

#include "sql_layer.h"

namespace ko::sql {

std::shared_ptr<basic_environment> make_odbc_environment();
std::shared_ptr<basic_environment> make_sqlite_environment();

}  // namespace ko::sql
