// The UID dictionary: the standard UIDs (generated from the PS3.6 registry by
// tools/generate_dicom_dictionary.py, found through a hash index built with
// the table), followed by the organisation's own classes under the
// organisation UID root.
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Ko/DicomDictionary.h"
#include "dictionary_index.h"
#include "kodicom/dictionary.h"
#include "uid.h"

namespace ko::dicom {
namespace {

constexpr uid_entry kStandardUids[] = {
#include "generated/uid_entries.inc"
};

// 2048 slots: the index stays under a third full.
using UidIndex = hash_index<11>;
static_assert(std::size(kStandardUids) * 3 < UidIndex::kSlots);

constexpr std::string_view UidOf(size_t i) { return kStandardUids[i].uid; }
constexpr UidIndex kByUid = UidIndex::build(std::size(kStandardUids), UidOf, fnv1a);

struct OwnClass {
    const char* suffix;
    const char* name;
};

constexpr OwnClass kOwnClasses[] = {
    {"", "KRM Application Class"},
    {".7876.1", "KRM Echo Client"},
    {".7876.1.1", "KRM File Writer"},
    {".7876.1.2", "KRM Store Server"},
    {".7876.1.100", "KRM Store Client"},
    {".7876.2.1", "KRM Store Client 2"},
};

// The whole table for one organisation root. Tables of earlier roots are
// kept: callers hold pointers into them for the life of the library.
struct UidTable {
    std::optional<std::string> root;
    std::vector<std::string> ownUids;
    std::vector<uid_entry> rows;
};

std::mutex g_tablesLock;

std::vector<std::unique_ptr<UidTable>>& Tables()
{
    static std::vector<std::unique_ptr<UidTable>> tables;
    return tables;
}

std::unique_ptr<UidTable> MakeTable(const std::optional<std::string>& root)
{
    auto table = std::make_unique<UidTable>();
    table->root = root;
    table->rows.assign(std::begin(kStandardUids), std::end(kStandardUids));
    if (root && !root->empty()) {
        table->ownUids.reserve(std::size(kOwnClasses));
        for (const OwnClass& own : kOwnClasses)
            table->ownUids.push_back(*root + own.suffix);
        for (size_t i = 0; i < std::size(kOwnClasses); ++i)
            table->rows.push_back({table->ownUids[i].c_str(), kOwnClasses[i].name, Ko::Dicom::UidKindOrganisation, 0, 0});
    }
    return table;
}

const UidTable& CurrentTable()
{
    const std::optional<std::string> root = Vu::OrganisationUidRoot();
    std::lock_guard<std::mutex> hold(g_tablesLock);
    auto& tables = Tables();
    if (!tables.empty() && tables.back()->root == root)
        return *tables.back();
    // A root used before gets its table back rather than a new copy.
    for (auto& table : tables) {
        if (table->root == root) {
            std::swap(table, tables.back());
            return *tables.back();
        }
    }
    tables.push_back(MakeTable(root));
    return *tables.back();
}

}  // namespace

std::span<const uid_entry> uid_table() { return CurrentTable().rows; }

const uid_entry* lookup_uid(std::string_view uid)
{
    const ptrdiff_t found = kByUid.find(uid, fnv1a(uid), UidOf);
    if (found >= 0)
        return &kStandardUids[found];
    const UidTable& table = CurrentTable();
    for (size_t i = std::size(kStandardUids); i < table.rows.size(); ++i)
        if (table.rows[i].uid == uid)
            return &table.rows[i];
    return nullptr;
}

const uid_entry* lookup_uid(const char* uid) { return uid ? lookup_uid(std::string_view(uid)) : nullptr; }

}  // namespace ko::dicom
