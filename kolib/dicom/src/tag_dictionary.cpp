// The tag dictionary. The table and its keyword order are generated from the
// PS3.6 data dictionary (tools/generate_dicom_dictionary.py).
#include <algorithm>
#include <cstring>

#include "kodicom/dictionary.h"
#include "kodicom/vr.h"

namespace ko::dicom {
namespace {

#define KO_VR(first, second) vr_code(first, second)
constexpr tag_entry kTags[] = {
#include "generated/tag_entries.inc"
};
#undef KO_VR

constexpr uint16_t kKeywordOrder[] = {
#include "generated/tag_keyword_order.inc"
};

static_assert(std::size(kKeywordOrder) == std::size(kTags));
static_assert(std::size(kTags) < 65536, "keyword order holds 16-bit positions");

constexpr bool TagsAscending()
{
    for (size_t i = 1; i < std::size(kTags); ++i)
        if (kTags[i - 1].tag > kTags[i].tag)
            return false;
    return true;
}
static_assert(TagsAscending(), "the tag lookup searches the table by tag");

}  // namespace

std::span<const tag_entry> tag_table() noexcept { return kTags; }

const tag_entry* lookup_tag(uint32_t tag) noexcept
{
    const tag_entry* found = std::lower_bound(std::begin(kTags), std::end(kTags), tag,
                                              [](const tag_entry& entry, uint32_t key) { return entry.tag < key; });
    return found != std::end(kTags) && found->tag == tag ? found : nullptr;
}

const tag_entry* lookup_keyword(std::string_view keyword) noexcept
{
    const uint16_t* found = std::lower_bound(
        std::begin(kKeywordOrder), std::end(kKeywordOrder), keyword,
        [](uint16_t index, std::string_view key) { return std::string_view(kTags[index].keyword) < key; });
    if (found == std::end(kKeywordOrder) || std::string_view(kTags[*found].keyword) != keyword)
        return nullptr;
    return &kTags[*found];
}

uint16_t dictionary_vr(uint32_t tag) noexcept
{
    const tag_entry* entry = lookup_tag(tag);
    return entry ? entry->vr : vr::UN;
}

}  // namespace ko::dicom
