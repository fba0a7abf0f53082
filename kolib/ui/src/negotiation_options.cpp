/*
 * Turns static option tables into the property sets that the extended negotiation page edits, and
 * writes edited groups back into an entry. AbstractSyntaxKind supplies the kind bits by which
 * BuildOptionSet picks the tables; AddOptionGroup then makes one nested set per group and lays the
 * entry's stored values over it. On the way back StoreOptionGroup replaces a group in the entry by
 * way of CopyPropertySetItems. Group and option names are the keys in both directions, so a
 * renamed row no longer finds values stored under its old name.
 */
#include "negotiation_options.h"

#include <initializer_list>
#include <string>

#include "Ko/DicomDictionary.h"
#include "Ko/Error.h"

namespace Vu::Dialogs {
namespace {

struct OptionRow {
    const char* name;
    Ko::VariantType type;
    const char* shown;
    std::initializer_list<const char*> choices;  // empty: no "UI-Option"
    int32_t fallback;                            // below 0: no "Default"
};

const OptionRow kRoleOptions[] = {
    {"Scu", Ko::VariantTypeBool, "SCU Support", {}, 1},
    {"Scp", Ko::VariantTypeBool, "SCP Support", {}, 0},
};
const OptionRow kStorageOptions[] = {
    {"Support", Ko::VariantTypeInt32, "Support Level", {"Level 0", "Level 1", "Level 2", "SCU only"}, 3},
    {"Signature", Ko::VariantTypeInt32, "Signature Level", {"Unspecified", "Level 1", "Level 2", "Level 3"}, 0},
    {"Coerce", Ko::VariantTypeInt32, "Element Coercion", {"No coercion", "May coerce", "SCU Only"}, 2},
};
// With a negative fallback AddOptionGroup sets no default, so an option the entry does not store
// is added with neither default nor value.
const OptionRow kQueryOptions[] = {
    {"Relational", Ko::VariantTypeBool, "Relational Queries", {}, -1},
    {"DtMatch", Ko::VariantTypeBool, "Date-Time Matching", {}, -1},
    {"FuzzyName", Ko::VariantTypeBool, "Fuzzy Name Matching", {}, -1},
    {"TzAdj", Ko::VariantTypeBool, "Time Zone Adjustment", {}, -1},
    {"MFConv", Ko::VariantTypeBool, "Multi-frame Conversion", {}, -1},
};
const OptionRow kRetrieveOptions[] = {
    {"Relational", Ko::VariantTypeBool, "Relational Queries", {}, -1},
    {"MFConv", Ko::VariantTypeBool, "Multi-frame Conversion", {}, -1},
};

Ko::Variant DefaultOf(const OptionRow& row)
{
    Ko::Variant value;
    if (row.type == Ko::VariantTypeBool)
        Ko_InitVariantFromBool(&value, row.fallback != 0 ? TRUE : FALSE);
    else
        Ko_InitVariantFromInt32(&value, row.fallback);
    return value;
}

// Holds at most four choices, the size of `elements`; a table row with more needs a larger array.
Ko::Variant ChoicesOf(const OptionRow& row)
{
    Ko::Variant elements[4];
    UINT count = 0;
    for (const char* text : row.choices)
        elements[count++] = Ko::Variant(text);
    Ko::Variant value;
    Ko_InitVariantFromVector(&value, elements, count);
    return value;
}

// The entry's current group `name` as a set; empty when absent or no set.
Ko::PropertySet CurrentGroup(const Ko::PropertySet& entry, const char* name)
{
    Ko::Variant value;
    // Starts as no set at all, where the default constructor would make a new empty one;
    // AddOptionGroup tests Get() to tell the two apart.
    Ko::PropertySet set(nullptr);
    if (entry.Get() && entry.TryGetValue(name, value))
        value.TryGetPropertySet(set);
    return set;
}

template <size_t N>
void AddOptionGroup(const Ko::PropertySet& options, const Ko::PropertySet& entry, const char* name,
                    const char* shown, const OptionRow (&rows)[N])
{
    const Ko::Property group = options.AddProperty(name, Ko::VariantTypeProps);
    if (!group) {
        Ko_SetError(E_POINTER, nullptr);
        return;
    }
    group.SetDisplayName(shown);
    const Ko::PropertySet current = CurrentGroup(entry, name);
    const Ko::PropertySet values;
    for (const OptionRow& row : rows) {
        const Ko::Property option = values.AddProperty(row.name, row.type);
        if (!option)
            continue;
        option.SetDisplayName(row.shown);
        if (row.choices.size() != 0)
            option.SetOption(ChoicesOf(row));
        if (row.fallback >= 0)
            option.SetDefault(DefaultOf(row));
        // Only options stored with a value are overlaid. If the entry's RoleSelect holds just Scp
        // as true, Scp gets that value, while Scu keeps only its default, true from the fallback
        // 1.
        if (current.Get()) {
            const Ko::Property stored = current.GetProperty(row.name);
            if (stored.Get() && stored.HasValue())
                option.SetValue(stored.GetValue());
        }
    }
    Ko::Variant value;
    Ko_InitVariantFromProps(&value, values.Get());
    group.SetValue(value);
}

}  // namespace

uint32_t AbstractSyntaxKind(const char* uid)
{
    if (!uid)
        return 0;
    Ko::detail::TextArgument text(uid);
    Ko::Dicom::UidInfo info{};
    // Only S_OK counts; any other result gives 0, for which BuildOptionSet offers role selection
    // alone.
    return Ko_LookupDicomUid(text.string, &info) == S_OK ? info.kind : 0;
}

Ko::PropertySet BuildOptionSet(const Ko::PropertySet& entry, uint32_t kind)
{
    const Ko::PropertySet options;
    // This group has to be added first, because ShowOptionsPage takes the grid's first row for it.
    AddOptionGroup(options, entry, "RoleSelect", "Role Selection", kRoleOptions);
    // The first matching bit wins: a kind with both the storage and the find bit gets the storage
    // options.
    if (kind & Ko::Dicom::UidKindStorage)
        AddOptionGroup(options, entry, "ExtNeg", "Extended Negotiation", kStorageOptions);
    else if (kind & Ko::Dicom::UidKindFind)
        AddOptionGroup(options, entry, "ExtNeg", "Extended Negotiation", kQueryOptions);
    else if (kind & (Ko::Dicom::UidKindGet | Ko::Dicom::UidKindMove))
        AddOptionGroup(options, entry, "ExtNeg", "Extended Negotiation", kRetrieveOptions);
    return options;
}

void CopyPropertySetItems(const Ko::PropertySet& target, const Ko::PropertySet& source)
{
    if (!target || !source) {
        Ko_SetError(E_POINTER, nullptr);
        return;
    }
    for (UINT i = 0; i < source.GetCount(); ++i) {
        const Ko::Property item = source.GetAt(i);
        if (!item)
            continue;
        const Ko::VariantType type = item.GetType();
        const Ko::Property copy = target.AddProperty(item.GetName().c_str(), type);
        if (!copy || type == Ko::VariantTypeProps)
            continue;
        const Ko::Variant value = item.GetValue();
        if (value.GetType() != Ko::VariantTypeEmpty)
            copy.SetValue(value);
    }
}

void StoreOptionGroup(const Ko::PropertySet& entry, const Ko::Property& group, bool keep)
{
    if (!entry || !group) {
        Ko_SetError(E_POINTER, nullptr);
        return;
    }
    const std::string name = group.GetName();
    // Removing first serves both outcomes: a group not kept ends up absent, and a kept one is
    // replaced rather than merged, so no option of the old group lingers.
    entry.Remove(name.c_str());
    if (!keep || group.GetType() != Ko::VariantTypeProps)
        return;
    const Ko::PropertySet options = group.GetValue().GetPropertySet();
    const Ko::Property stored = entry.AddProperty(name.c_str(), Ko::VariantTypeProps);
    if (!options || !stored) {
        Ko_SetError(E_POINTER, nullptr);
        return;
    }
    // The entry gets a new set with names, types and values only; display names, choices and
    // defaults stay behind with the page's options.
    const Ko::PropertySet values;
    CopyPropertySetItems(values, options);
    Ko::Variant value;
    Ko_InitVariantFromProps(&value, values.Get());
    stored.SetValue(value);
}

}  // namespace Vu::Dialogs
