// What a C-MOVE asked for, as its identifier names it: the SOP Instance
// UIDs of an image-level move, else its series and study keys (a patient
// move its Patient ID). The sub-operation listener takes an instance only
// when it is one of these: whoever knows our title and port and calls from
// the server's address could otherwise slip an image of its own into the
// retrieve, or replace one the clinic already has.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kodicom/dataset.h"

namespace Vu::Dicom::Services {

class RequestedInstances {
public:
    // Nothing asked: no instance is taken.
    RequestedInstances() = default;
    // The keys of a retrieve identifier; its level (0008,0052) decides
    // whether the SOP Instance UIDs are the keys.
    explicit RequestedInstances(const Vu::Dicom::Dataset& identifier);

    // True when the instance's values match every key the identifier gave.
    bool Includes(const Vu::Dicom::Dataset& instance) const;

private:
    struct Key {
        std::uint32_t tag;
        std::vector<std::string> values;  // any one of them matches
    };
    std::vector<Key> m_keys;
    bool m_asked = false;
};

}  // namespace Vu::Dicom::Services
