// The enumerator objects of the tag and UID dictionaries.
#pragma once

#include <regex>
#include <span>
#include <string_view>

#include "Ko/DicomDictionary.h"
#include "dictionary_filter.h"
#include "kodicom/dictionary.h"
#include "kocore/object.h"

namespace Vu::Dicom {

class EnumTag final : public Ko::Object<EnumTag, Ko::Dicom::IEnumTag> {
public:
    // Throws std::regex_error for a keyword pattern that does not compile.
    explicit EnumTag(std::string_view filter);

    HRESULT MoveNext() override;
    HRESULT GetCurrent(Ko::Dicom::TagInfo* out) override;

private:
    bool Matches(size_t index) const;

    bool m_byTag = true;
    ko::dicom::tag_prefix m_prefix;
    std::regex m_pattern;
    long m_position = -1;
};

class EnumUid final : public Ko::Object<EnumUid, Ko::Dicom::IEnumUid> {
public:
    EnumUid(std::string_view filter, uint32_t kindMask, uint32_t flagsMask);

    HRESULT MoveNext() override;
    HRESULT GetCurrent(Ko::Dicom::UidInfo* out) override;
    void Reset() override;

private:
    bool Matches(size_t index) const;

    // The table of the organisation root in force when the enumerator was made.
    std::span<const ko::dicom::uid_entry> m_table;
    std::regex m_pattern;
    uint32_t m_kindMask;
    uint32_t m_flagsMask;
    long m_position = -1;
};

}  // namespace Vu::Dicom
