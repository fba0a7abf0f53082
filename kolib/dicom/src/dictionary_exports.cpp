// The dictionary exports.
#include "Ko/DicomDictionary.h"
#include "dictionary_enumerators.h"
#include "dictionary_records.h"
#include "kocore/error.h"
#include "kocore/strings.h"
#include "kodicom/dictionary.h"
#include "kodicom/transfer_syntax.h"

namespace {

// The Windows "element not found" error as a result.
constexpr HRESULT kNotFound = static_cast<HRESULT>(0x80070490u);

}  // namespace

// A keyword, when given, decides the lookup and the tag number is ignored. A miss is recorded as
// an error and leaves the output record as it was.
KO_API HRESULT Ko_LookupDicomTag(uint32_t tag, KoString* keyword, Ko::Dicom::TagInfo* out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] {
        const ko::dicom::tag_entry* entry =
            keyword ? ko::dicom::lookup_keyword(Vu::StringView(keyword)) : ko::dicom::lookup_tag(tag);
        if (!entry)
            return Vu::SetError(kNotFound);
        *out = Vu::Dicom::ToTagInfo(*entry);
        return S_OK;
    });
}

// Callers count up from 0 until S_FALSE; running off the end is not recorded as an error.
KO_API HRESULT Ko_EnumDicomTag(uint32_t index, Ko::Dicom::TagInfo* out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    const auto table = ko::dicom::tag_table();
    if (index >= table.size())
        return S_FALSE;
    *out = Vu::Dicom::ToTagInfo(table[index]);
    return S_OK;
}

KO_API HRESULT Ko_EnumDicomTagEx(KoString* filter, Ko::Dicom::IEnumTag** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = nullptr;
    // The constructor throws for a filter that does not compile as a pattern, so it has to run
    // inside the guard. The output was cleared before, so it stays null then.
    return Vu::Guarded([&] {
        *out = new Vu::Dicom::EnumTag(Vu::StringView(filter));  // null when out of memory, recorded
        return S_OK;
    });
}

KO_API HRESULT Ko_LookupDicomUid(KoString* uid, Ko::Dicom::UidInfo* out)
{
    if (!uid || !out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] {
        const ko::dicom::uid_entry* entry = ko::dicom::lookup_uid(Vu::StringView(uid));
        // An unknown UID is a plain S_FALSE here, with no error recorded, unlike a tag that is not
        // found.
        if (!entry)
            return S_FALSE;
        *out = Vu::Dicom::ToUidInfo(*entry);
        return S_OK;
    });
}

// The table is fetched anew on each call, whereas an enumerator keeps the one it was made with. An
// index therefore counts in the table in force at this call.
KO_API HRESULT Ko_EnumDicomUid(uint32_t index, Ko::Dicom::UidInfo* out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] {
        const auto table = ko::dicom::uid_table();
        if (index >= table.size())
            return S_FALSE;
        *out = Vu::Dicom::ToUidInfo(table[index]);
        return S_OK;
    });
}

// A row must pass the name or UID pattern and both masks.
KO_API HRESULT Ko_EnumDicomUidEx(KoString* filter, uint32_t kindMask, uint32_t flagsMask, Ko::Dicom::IEnumUid** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = nullptr;
    return Vu::Guarded([&] {
        *out = new Vu::Dicom::EnumUid(Vu::StringView(filter), kindMask, flagsMask);
        return S_OK;
    });
}

KO_API HRESULT Ko_LookupDicomTx(KoString* uid, Ko::Dicom::TxInfo* out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    const std::string_view text = Vu::StringView(uid);
    // A null UID and an unknown transfer syntax end in the same E_INVALIDARG, and the output is
    // written only after a match.
    const ko::dicom::transfer_syntax* found = uid ? ko::dicom::find_transfer_syntax(text) : nullptr;
    if (!found)
        return Vu::SetError(E_INVALIDARG);
    out->explicitVr = static_cast<int32_t>(found->explicitVr);
    out->compression = static_cast<int32_t>(found->compression);
    return S_OK;
}
