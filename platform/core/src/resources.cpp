/*
 * Looks up resources, such as strings and dialog captions, in tables compiled into the program's
 * binaries. Each binary reaches its own table through a weak hidden symbol, and a process-wide
 * registry under a mutex lists the tables that were registered. Lookups by number use a binary
 * search and lookups by name a linear scan; the "any module" forms try the binary's own table
 * before the registered ones. Results are spans into the table's data, not copies, so they hold
 * only as long as the table stays loaded.
 */
#include "platform/resources.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <mutex>
#include <vector>

// Defined by the generated resource table of a binary that has one. Hidden,
// so each shared object resolves it to its own table.
extern "C" const qm::platform::ResourceTable qm_module_resources __attribute__((weak, visibility("hidden")));

namespace qm::platform {
namespace {

// The pointers are not owned. Their order is that of registration, and searches stop at the first
// match, so an earlier table wins over a later one.
struct Registry {
    std::mutex lock;
    std::vector<const ResourceTable*> tables;
};

Registry& TheRegistry()
{
    // Never destroyed: tables may unregister during exit after this unit's
    // statics are gone.
    static Registry* registry = new Registry;
    return *registry;
}

// The sort order tables must follow: type by strcmp, then number. The binary search in FindEntry
// relies on it.
bool EntryBefore(const ResourceEntry& entry, const char* type, UINT id)
{
    const int order = std::strcmp(entry.type, type);
    return order < 0 || (order == 0 && entry.id < id);
}

const ResourceEntry* FindEntry(const ResourceTable* table, const char* type, UINT id)
{
    if (table == nullptr || type == nullptr)
        return nullptr;
    const ResourceEntry* end = table->entries + table->count;
    // The 0 is only a placeholder for the value lower_bound requires; the lambda compares with
    // type and id instead.
    const ResourceEntry* entry =
        std::lower_bound(table->entries, end, 0, [&](const ResourceEntry& e, int) { return EntryBefore(e, type, id); });
    // Named entries carry the number 0 and follow a numbered entry 0.
    if (entry != end && entry->name != nullptr)
        entry = end;
    // The search yields the first entry not before the key, which need not match: with numbers 3
    // and 7 under a type, asking for 5 lands on 7 and is rejected here.
    if (entry == end || entry->id != id || std::strcmp(entry->type, type) != 0)
        return nullptr;
    return entry;
}

const ResourceEntry* FindNamedEntry(const ResourceTable* table, const char* type, const char* name)
{
    if (table == nullptr || type == nullptr || name == nullptr)
        return nullptr;
    // The table is not searched by name order, so each entry is checked in turn. Names match
    // regardless of case, types exactly.
    for (size_t i = 0; i < table->count; ++i) {
        const ResourceEntry& entry = table->entries[i];
        if (entry.name != nullptr && strcasecmp(entry.name, name) == 0 && std::strcmp(entry.type, type) == 0)
            return &entry;
    }
    return nullptr;
}

std::optional<std::span<const unsigned char>> EntryBytes(const ResourceEntry* entry)
{
    if (entry == nullptr)
        return std::nullopt;
    // An entry of size 0 gives an empty span, which differs from the nullopt of a missing entry.
    return std::span<const unsigned char>(entry->data, entry->size);
}

BOOL LoadText(const char* type, UINT id, CString& text)
{
    const ResourceEntry* entry = FindEntry(ThisModuleResources(), type, id);
    if (entry == nullptr)
        return FALSE;
    // The length is passed explicitly, so the data needs no terminating zero. On a miss the
    // caller's text is left unchanged.
    text = CString(reinterpret_cast<const char*>(entry->data), static_cast<int>(entry->size));
    return TRUE;
}

}  // namespace

void RegisterResourceTable(const ResourceTable* table)
{
    if (table == nullptr)
        return;
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.lock);
    // Only the pointer is kept, so the table must outlive its registration.
    registry.tables.push_back(table);
}

void UnregisterResourceTable(const ResourceTable* table)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.lock);
    // Removes every occurrence of the pointer, and does nothing if it was not registered.
    std::erase(registry.tables, table);
}

const ResourceTable* ThisModuleResources()
{
    // The address is null in a binary without a table, as the symbol is weak; FindEntry and
    // FindNamedEntry then report a miss.
    return &qm_module_resources;
}

const ResourceTable* FindResourceModule(const char* module)
{
    if (module == nullptr)
        return nullptr;
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.lock);
    for (const ResourceTable* table : registry.tables) {
        if (std::strcmp(table->module, module) == 0)
            return table;
    }
    return nullptr;
}

std::optional<std::span<const unsigned char>> FindResource(const char* type, UINT id)
{
    return EntryBytes(FindEntry(ThisModuleResources(), type, id));
}

std::optional<std::span<const unsigned char>> FindResource(const char* module, const char* type, UINT id)
{
    return EntryBytes(FindEntry(FindResourceModule(module), type, id));
}

std::optional<std::span<const unsigned char>> FindResourceInAnyModule(const char* type, UINT id)
{
    // The own table needs no lock, being found without the registry, and it is searched even if it
    // was never registered.
    if (const ResourceEntry* own = FindEntry(ThisModuleResources(), type, id))
        return EntryBytes(own);
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.lock);
    for (const ResourceTable* table : registry.tables) {
        if (const ResourceEntry* entry = FindEntry(table, type, id))
            return EntryBytes(entry);
    }
    return std::nullopt;
}

std::optional<std::span<const unsigned char>> FindNamedResource(const char* type, const char* name)
{
    if (const ResourceEntry* own = FindNamedEntry(ThisModuleResources(), type, name))
        return EntryBytes(own);
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.lock);
    for (const ResourceTable* table : registry.tables) {
        if (const ResourceEntry* entry = FindNamedEntry(table, type, name))
            return EntryBytes(entry);
    }
    return std::nullopt;
}

BOOL LoadResourceString(UINT id, CString& text)
{
    return LoadText(kResourceTypeString, id, text);
}

CString LoadResourceString(UINT id)
{
    CString text;
    // The result is ignored: a missing string comes back empty, just like one that is stored
    // empty. Callers who must tell them apart use the BOOL form.
    LoadResourceString(id, text);
    return text;
}

BOOL LoadDialogCaption(UINT dialogId, CString& caption)
{
    return LoadText(kResourceTypeDialog, dialogId, caption);
}

}  // namespace qm::platform

BOOL CString::LoadString(UINT id)
{
    // Searches only the table of the binary this code is linked into, not the registered ones.
    return qm::platform::LoadResourceString(id, *this);
}
