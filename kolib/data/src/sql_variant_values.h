// The two tables between variants and the SQL layer's value records: what a
// bound variant becomes, and what a column value reads as.
#pragma once

#include "Ko/Variant.h"
#include "database_value.h"

namespace ko::sql {

// The value record a variant binds as; false when the variant binds nothing
// (a null Blob, a type without a value form). Raises std::bad_alloc.
bool value_from_variant(const Ko::Variant& variant, value& out);

// The variant of a column value, written over `out` without releasing it.
// E_FAIL (recorded) for time and GUID values, which have no variant form.
HRESULT variant_from_value(const value& v, Ko::Variant& out) noexcept;

}  // namespace ko::sql
