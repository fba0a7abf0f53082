/*
 * Steps forward through the static tag and UID tables and hands out the rows that pass a filter. A
 * position starts at -1, before the first row, so MoveNext must succeed before GetCurrent has a
 * row to give. Past the end the position rests at the row count, where MoveNext keeps answering
 * S_FALSE and GetCurrent answers E_BOUNDS.
 */
#include "dictionary_enumerators.h"

#include "dictionary_records.h"
#include "kodicom/dictionary.h"

namespace Vu::Dicom {

EnumTag::EnumTag(std::string_view filter)
{
    // Text of hexadecimal digits alone is taken as a tag prefix, even if it could also begin a
    // keyword; "Patient" fails at its first letter and becomes a pattern. An empty filter counts
    // as a prefix that matches every tag.
    m_byTag = ko::dicom::parse_tag_prefix(filter, m_prefix);
    if (!m_byTag)
        m_pattern = ko::dicom::wildcard_pattern(filter);
}

bool EnumTag::Matches(size_t index) const
{
    const ko::dicom::tag_entry& entry = ko::dicom::tag_table()[index];
    return m_byTag ? m_prefix.matches(entry.tag) : std::regex_match(entry.keyword, m_pattern);
}

HRESULT EnumTag::MoveNext()
{
    const auto count = static_cast<long>(ko::dicom::tag_table().size());
    while (m_position < count) {
        ++m_position;
        if (m_position < count && Matches(static_cast<size_t>(m_position)))
            return S_OK;
    }
    return S_FALSE;
}

HRESULT EnumTag::GetCurrent(Ko::Dicom::TagInfo* out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    const auto table = ko::dicom::tag_table();
    if (m_position < 0 || m_position >= static_cast<long>(table.size()))
        return Vu::SetError(E_BOUNDS);
    *out = ToTagInfo(table[static_cast<size_t>(m_position)]);
    return S_OK;
}

EnumUid::EnumUid(std::string_view filter, uint32_t kindMask, uint32_t flagsMask)
    : m_table(ko::dicom::uid_table()), m_pattern(ko::dicom::wildcard_pattern(filter)), m_kindMask(kindMask), m_flagsMask(flagsMask)
{
}

bool EnumUid::Matches(size_t index) const
{
    const ko::dicom::uid_entry& entry = m_table[index];
    if (m_kindMask != 0 && (entry.kind & m_kindMask) == 0)
        return false;
    // The two masks treat zero differently: a kind mask of 0 accepts every kind, while a flags
    // mask of 0 accepts only rows without flags. A row with flags 2 needs that bit in the mask.
    if (entry.flags != 0 && (entry.flags & m_flagsMask) == 0)
        return false;
    return std::regex_match(entry.name, m_pattern) || std::regex_match(entry.uid, m_pattern);
}

HRESULT EnumUid::MoveNext()
{
    const auto count = static_cast<long>(m_table.size());
    while (m_position < count) {
        ++m_position;
        if (m_position < count && Matches(static_cast<size_t>(m_position)))
            return S_OK;
    }
    return S_FALSE;
}

HRESULT EnumUid::GetCurrent(Ko::Dicom::UidInfo* out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    if (m_position < 0 || m_position >= static_cast<long>(m_table.size()))
        return Vu::SetError(E_BOUNDS);
    *out = ToUidInfo(m_table[static_cast<size_t>(m_position)]);
    return S_OK;
}

void EnumUid::Reset() { m_position = -1; }

}  // namespace Vu::Dicom
