// The tag dictionary. The table is generated from the PS3.6 data dictionary
// (tools/generate_dicom_dictionary.py); lookups by tag and by keyword go
// through hash indexes built with the table.
#include <iterator>

#include "dictionary_index.h"
#include "kodicom/dictionary.h"
#include "kodicom/vr.h"

namespace ko::dicom {
namespace {

#define KO_VR(first, second) vr_code(first, second)
constexpr tag_entry kTags[] = {
#include "generated/tag_entries.inc"
};
#undef KO_VR

static_assert(std::size(kTags) < 65535, "index slots hold 16-bit positions");

constexpr bool TagsAscending()
{
    for (size_t i = 1; i < std::size(kTags); ++i)
        if (kTags[i - 1].tag > kTags[i].tag)
            return false;
    return true;
}
static_assert(TagsAscending(), "callers rely on tag order; a family precedes its single attribute");

// 16384 slots: the index stays under a third full.
using TagIndex = hash_index<14>;
static_assert(std::size(kTags) * 3 < TagIndex::kSlots);

constexpr uint32_t TagOf(size_t i) { return kTags[i].tag; }
constexpr std::string_view KeywordOf(size_t i) { return kTags[i].keyword; }

// Of the two records of (0028,0400) to (0028,0403) the first, the family, wins.
constexpr TagIndex kByTag = TagIndex::build(std::size(kTags), TagOf, tag_hash);
constexpr TagIndex kByKeyword = TagIndex::build(std::size(kTags), KeywordOf, fnv1a);

}  // namespace

std::span<const tag_entry> tag_table() noexcept { return kTags; }

const tag_entry* lookup_tag(uint32_t tag) noexcept
{
    const ptrdiff_t found = kByTag.find(tag, tag_hash(tag), TagOf);
    return found < 0 ? nullptr : &kTags[found];
}

const tag_entry* lookup_keyword(std::string_view keyword) noexcept
{
    const ptrdiff_t found = kByKeyword.find(keyword, fnv1a(keyword), KeywordOf);
    return found < 0 ? nullptr : &kTags[found];
}

uint16_t dictionary_vr(uint32_t tag) noexcept
{
    const tag_entry* entry = lookup_tag(tag);
    return entry ? entry->vr : vr::UN;
}

}  // namespace ko::dicom
