#include "requested_instances.h"

#include <algorithm>
#include <string_view>

namespace Vu::Dicom::Services {

namespace {

constexpr std::uint32_t kRequestedLevel = 0x00080052;
constexpr std::uint32_t kRequestedSopInstanceUid = 0x00080018;
constexpr std::uint32_t kRequestedSeriesInstanceUid = 0x0020000E;
constexpr std::uint32_t kRequestedStudyInstanceUid = 0x0020000D;
constexpr std::uint32_t kRequestedPatientId = 0x00100020;

std::string_view UnpaddedKey(std::string_view text)
{
    while (!text.empty() && (text.back() == '\0' || text.back() == ' '))
        text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    return text;
}

// Every non-empty value of a text element (a UID list matches any of its
// UIDs).
std::vector<std::string> KeyValues(const Vu::Dicom::Dataset& dataset, std::uint32_t tag)
{
    std::vector<std::string> values;
    const Vu::Dicom::Element* element = dataset.FindElement(tag);
    if (!element || element->Value().type() != ko::dicom::value_type::text)
        return values;
    for (const std::string& value : element->Value().span<std::string>())
        if (const std::string_view text = UnpaddedKey(value); !text.empty())
            values.emplace_back(text);
    return values;
}

}  // namespace

RequestedInstances::RequestedInstances(const Vu::Dicom::Dataset& identifier) : m_asked(true)
{
    const std::vector<std::string> level = KeyValues(identifier, kRequestedLevel);
    const bool image = !level.empty() && level.front() == "IMAGE";
    // An image-level move names its instances; the higher keys it carries
    // are checked too, so an instance of another series with a reused UID
    // does not pass. A patient move has only the patient to go by.
    std::vector<std::uint32_t> tags{kRequestedStudyInstanceUid, kRequestedSeriesInstanceUid};
    if (image)
        tags.push_back(kRequestedSopInstanceUid);
    for (const std::uint32_t tag : tags)
        if (std::vector<std::string> values = KeyValues(identifier, tag); !values.empty())
            m_keys.push_back({tag, std::move(values)});
    if (m_keys.empty())
        if (std::vector<std::string> values = KeyValues(identifier, kRequestedPatientId); !values.empty())
            m_keys.push_back({kRequestedPatientId, std::move(values)});
}

bool RequestedInstances::Includes(const Vu::Dicom::Dataset& instance) const
{
    if (!m_asked)
        return false;
    return std::all_of(m_keys.begin(), m_keys.end(), [&](const Key& key) {
        const std::vector<std::string> values = KeyValues(instance, key.tag);
        return values.size() == 1 && std::find(key.values.begin(), key.values.end(), values.front()) != key.values.end();
    });
}

}  // namespace Vu::Dicom::Services
