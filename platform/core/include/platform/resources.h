// Resources compiled into a binary: string tables, dialog captions and byte
// resources (bitmaps, icons, ...), looked up by type and identifier.
// A binary gets its table from qm_add_resources() (cmake/QmResources.cmake),
// which generates the table below from a resource description file.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "platform/cstring.h"
#include "platform/win_types.h"

namespace qm::platform {

// Resource types; a description file may name further types of its own.
inline constexpr const char* kResourceTypeString = "STRING";
inline constexpr const char* kResourceTypeDialog = "DIALOG";  // the dialog's caption
inline constexpr const char* kResourceTypeBitmap = "BITMAP";
inline constexpr const char* kResourceTypeIcon = "ICON";
inline constexpr const char* kResourceTypeCursor = "CURSOR";

struct ResourceEntry {
    const char* type;
    UINT id;
    const unsigned char* data;  // texts carry a terminator behind size bytes
    size_t size;
    // Set for a resource known by name (upper case; id 0), null for one
    // known by number.
    const char* name = nullptr;
};

// One binary's resources, entries sorted by type and then identifier.
struct ResourceTable {
    const char* module;
    const ResourceEntry* entries;
    size_t count;
};

// Generated tables register themselves while the binary loads and leave
// when it unloads (a plug-in closed with dlclose).
void RegisterResourceTable(const ResourceTable* table);
void UnregisterResourceTable(const ResourceTable* table);

class ResourceTableRegistration {
public:
    explicit ResourceTableRegistration(const ResourceTable* table) : m_table(table) { RegisterResourceTable(table); }
    ~ResourceTableRegistration() { UnregisterResourceTable(m_table); }
    ResourceTableRegistration(const ResourceTableRegistration&) = delete;
    ResourceTableRegistration& operator=(const ResourceTableRegistration&) = delete;

private:
    const ResourceTable* m_table;
};

// The table compiled into the binary this code is linked into (a plug-in
// sees its own, not the host's); null when the binary has none.
const ResourceTable* ThisModuleResources();
// A registered table by module name (the CMake target name); null when none.
const ResourceTable* FindResourceModule(const char* module);

// The bytes of a resource of this binary, or of the named module.
std::optional<std::span<const unsigned char>> FindResource(const char* type, UINT id);
std::optional<std::span<const unsigned char>> FindResource(const char* module, const char* type, UINT id);
// A resource known by number in this binary's table, then in every
// registered table (a library finding its host program's resources).
std::optional<std::span<const unsigned char>> FindResourceInAnyModule(const char* type, UINT id);
// A resource known by name (compared without regard to case) in this
// binary's table, then in every registered table.
std::optional<std::span<const unsigned char>> FindNamedResource(const char* type, const char* name);

// A string-table entry of this binary; FALSE (text unchanged) when none.
BOOL LoadResourceString(UINT id, CString& text);
// The same, empty when there is none.
CString LoadResourceString(UINT id);
// The caption of a dialog of this binary; FALSE (text unchanged) when none.
BOOL LoadDialogCaption(UINT dialogId, CString& caption);

}  // namespace qm::platform
