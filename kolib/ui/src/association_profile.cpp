#include "association_profile.h"

#include <cstdio>
#include <string>

#include "Ko/Error.h"

namespace Vu::Dialogs {
namespace {

constexpr char kImplicitLittle[] = "1.2.840.10008.1.2";
constexpr char kProfileExplicitLittle[] = "1.2.840.10008.1.2.1";
constexpr char kJpeg2000Lossless[] = "1.2.840.10008.1.2.4.90";
constexpr char kJpegLossless[] = "1.2.840.10008.1.2.4.70";
constexpr char kJpegBaseline[] = "1.2.840.10008.1.2.4.50";
constexpr uint32_t kImageStorageKind = Ko::Dicom::UidKindImage | Ko::Dicom::UidKindStorage | Ko::Dicom::UidKindSopClass;

Ko::Variant Int32Value(int32_t number)
{
    Ko::Variant value;
    Ko_InitVariantFromInt32(&value, number);
    return value;
}

Ko::Variant BoolValue(bool on)
{
    Ko::Variant value;
    Ko_InitVariantFromBool(&value, on ? TRUE : FALSE);
    return value;
}

Ko::Variant ProfilePropsValue(const Ko::PropertySet& set)
{
    Ko::Variant value;
    Ko_InitVariantFromProps(&value, set.Get());
    return value;
}

// A group item of type Props whose value is a new empty set; empty when the
// name is taken.
Ko::PropertySet AddGroup(const Ko::PropertySet& parent, const char* name)
{
    const Ko::Property item = parent.AddProperty(name, Ko::VariantTypeProps);
    if (!item)
        return Ko::PropertySet(nullptr);
    const Ko::PropertySet set;
    item.SetValue(ProfilePropsValue(set));
    return item.GetValue().GetPropertySet();
}

void AddEntry(const Ko::PropertySet& group, const char* uid, std::initializer_list<Ko::Variant> transfer)
{
    const Ko::PropertySet entry = AddGroup(group, uid);
    if (!entry)
        return;
    entry.AddProperty("Transfer", Ko::VariantTypeVector).SetValue(Ko::Variant(transfer));
}

void AddStorageEntries(const Ko::PropertySet& group, Ko::Dicom::IEnumUid* classes, bool vorir)
{
    if (!classes)
        return;
    classes->Reset();
    while (classes->MoveNext() == S_OK) {
        Ko::Dicom::UidInfo info{};
        if (FAILED(classes->GetCurrent(&info)) || !info.uid)
            continue;
        if (info.kind != kImageStorageKind)
            AddEntry(group, info.uid, {Ko::Variant(kProfileExplicitLittle)});
        else if (vorir)
            AddEntry(group, info.uid,
                     {Ko::Variant(kJpeg2000Lossless), Ko::Variant(kJpegBaseline), Ko::Variant(kProfileExplicitLittle)});
        else
            AddEntry(group, info.uid,
                     {Ko::Variant(kJpeg2000Lossless), Ko::Variant(kJpegLossless), Ko::Variant(kJpegBaseline),
                      Ko::Variant(kProfileExplicitLittle)});
    }
}

}  // namespace

void EnsureProfileGroup(const Ko::PropertySet& profile, const char* name, int32_t order)
{
    if (!profile) {
        Ko_SetError(E_POINTER, nullptr);
        return;
    }
    Ko::Property group = profile.GetProperty(name);
    if (!group || group.GetType() != Ko::VariantTypeProps) {
        profile.Remove(name);
        group = profile.AddProperty(name, Ko::VariantTypeProps);
        if (!group) {
            Ko_SetError(E_POINTER, nullptr);
            return;
        }
    }
    if (!group.HasValue())
        group.SetValue(ProfilePropsValue(Ko::PropertySet()));
    group.SetMetadata(Ko::MetadataDisplayOrder, Int32Value(order));
    const Ko::PropertySet entries = group.GetValue().GetPropertySet();
    if (!entries) {
        Ko_SetError(E_POINTER, nullptr);
        return;
    }
    const Ko::Variant noRecurse = BoolValue(false);
    for (UINT i = 0; i < entries.GetCount(); ++i)
        entries.GetAt(i).SetMetadata(MetadataRecurse, noRecurse);
}

void NormalizeProfileGroups(const Ko::PropertySet& profile)
{
    EnsureProfileGroup(profile, "Verify", 1);
    EnsureProfileGroup(profile, "Store", 2);
    EnsureProfileGroup(profile, "Query", 3);
    EnsureProfileGroup(profile, "Retrieve", 4);
}

Ko::PropertySet BuildBuiltInProfile(const char* key, Ko::Dicom::IEnumUid* storageClasses)
{
    Ko::PropertySet profile;
    const std::string name = key ? key : "";
    const bool vorir = name == "vorir";
    if (!vorir && name != "default")
        return profile;
    AddEntry(AddGroup(profile, "Verify"), "1.2.840.10008.1.1",
             {Ko::Variant(kImplicitLittle), Ko::Variant(kProfileExplicitLittle)});
    AddStorageEntries(AddGroup(profile, "Store"), storageClasses, vorir);

    const Ko::PropertySet query = AddGroup(profile, "Query");
    AddEntry(query, "1.2.840.10008.5.1.4.1.2.2.1", {Ko::Variant(kImplicitLittle), Ko::Variant(kProfileExplicitLittle)});
    if (vorir) {
        // The one exception to the entry layout: the referenced image
        // sequence asked for as a bare tag number rather than a tag set.
        const Ko::PropertySet entry = query.GetProperty("1.2.840.10008.5.1.4.1.2.2.1").GetValue().GetPropertySet();
        Ko::Variant tag;
        Ko_InitVariantFromUInt32(&tag, 0x0008114A);
        // Braces around one variant would copy it rather than make a vector.
        Ko::Variant tags;
        Ko_InitVariantFromVector(&tags, &tag, 1);
        entry.AddProperty("AddTags", Ko::VariantTypeVector).SetValue(tags);
    }

    const Ko::PropertySet retrieve = AddGroup(profile, "Retrieve");
    AddEntry(retrieve, "1.2.840.10008.5.1.4.1.2.2.3", {Ko::Variant(kImplicitLittle), Ko::Variant(kProfileExplicitLittle)});
    if (!vorir)
        AddEntry(retrieve, "1.2.840.10008.5.1.4.1.2.2.2",
                 {Ko::Variant(kImplicitLittle), Ko::Variant(kProfileExplicitLittle)});
    AddStorageEntries(retrieve, storageClasses, vorir);
    return profile;
}

Ko::Handle<Ko::Dicom::IEnumUid> OpenProfileStorageClasses()
{
    Ko::Handle<Ko::Dicom::IEnumUid> classes;
    // Flags 0 (current DICOM) or the DICOS/DICONDE families; retired records
    // carry bit 1 and never pass.
    Ko_EnumDicomUidEx(nullptr, Ko::Dicom::UidKindImage | Ko::Dicom::UidKindDocument,
                      Ko::Dicom::UidFlagDicos | Ko::Dicom::UidFlagDiconde, classes.ReleaseAndGetAddressOf());
    return classes;
}

Ko::Property AddTagEntry(const Ko::PropertySet& tags, uint32_t tag)
{
    if (!tags) {
        Ko_SetError(E_POINTER, nullptr);
        return Ko::Property();
    }
    Ko::Dicom::TagInfo info{};
    const bool known = Ko_LookupDicomTag(tag, nullptr, &info) == S_OK;
    const std::string keyword = known && info.keyword ? info.keyword : "";
    std::string shown = known && info.name && *info.name ? info.name : keyword;
    if (shown.empty()) {
        char number[16];
        std::snprintf(number, sizeof number, "(%04x,%04x)", tag >> 16, tag & 0xFFFFu);
        shown = number;
    }
    const Ko::Property entry = tags.AddProperty(keyword.c_str(), Ko::VariantTypeEmpty);
    if (!entry)
        return entry;
    entry.SetDisplayName(shown.c_str());
    Ko::Variant number;
    Ko_InitVariantFromUInt32(&number, tag);
    entry.SetMetadata(MetadataTag, number);
    return entry;
}

}  // namespace Vu::Dialogs
