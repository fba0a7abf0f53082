// The records handed to callers, made from the dictionary rows.
#pragma once

#include "Ko/DicomDictionary.h"
#include "kodicom/dictionary.h"

namespace Vu::Dicom {

inline Ko::Dicom::TagInfo ToTagInfo(const ko::dicom::tag_entry& entry) noexcept
{
    return {entry.tag, entry.mask, entry.vr, entry.name, entry.keyword};
}

inline Ko::Dicom::UidInfo ToUidInfo(const ko::dicom::uid_entry& entry) noexcept
{
    return {entry.uid, entry.name, entry.kind, entry.flags};
}

}  // namespace Vu::Dicom
