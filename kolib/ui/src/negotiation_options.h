// The role selection and extended negotiation options of one abstract
// syntax entry, as the abstract syntax editor's "Extended Negotiation" page
// edits them: an option set of the group "RoleSelect" and, for storage
// classes, query models and retrieve models, the group "ExtNeg", each option
// with its display name, choices and default, filled from the entry.
#pragma once

#include <cstdint>

#include "Ko/PropertySet.h"

namespace Vu::Dialogs {

// The option set for an entry whose abstract syntax has the dictionary kind
// `kind` (0 for a UID the dictionary does not hold).
Ko::PropertySet BuildOptionSet(const Ko::PropertySet& entry, uint32_t kind);
// The kind of an abstract syntax UID in the dictionary; 0 when unknown.
uint32_t AbstractSyntaxKind(const char* uid);
// Appends to `target` a new property per item of `source`, same name and
// type, with the item's value (or its default) unless it is a set.
void CopyPropertySetItems(const Ko::PropertySet& target, const Ko::PropertySet& source);
// Writes one option group into the entry as the page stores it: removed
// first; when `keep`, added again whole, every option with its value.
void StoreOptionGroup(const Ko::PropertySet& entry, const Ko::Property& group, bool keep);

}  // namespace Vu::Dialogs
