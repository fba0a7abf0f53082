// Values between the dialect, variants and the engine's column records.
#pragma once

#include "Ko/Variant.h"
#include "ese_jet.h"

namespace ko::ese {

// A literal's text (number or string literal) on the column, by its type;
// "Type mismatch" for a literal that the column type does not take.
void set_from_literal(jet::column& column, const char* text, bool isString);
// "null": the column is set and null.
void set_null(jet::column& column);
// A bound parameter on the column; an empty variant sets it null.
void set_from_parameter(jet::column& column, const Ko::Variant& parameter);
// The column's value as a variant; E_NOTIMPL for currency, date-time and GUID.
HRESULT variant_of(const jet::column& column, Ko::Variant& out) noexcept;

}  // namespace ko::ese
