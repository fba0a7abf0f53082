// Association profiles as the profile and abstract syntax editors keep them:
// a property set of the four service groups ("Verify", "Store", "Query",
// "Retrieve"), each a set of abstract syntax entries named by their UID
// whose "Transfer" vector lists the proposed transfer syntaxes. The server
// definition saves the profile as its "Profile" setting; the associations
// read only the entry names and "Transfer".
#pragma once

#include <cstdint>

#include "Ko/DicomDictionary.h"
#include "Ko/PropertySet.h"

namespace Vu::Dialogs {

// Metadata names the profile items carry besides the library's common ones.
inline constexpr char MetadataRecurse[] = "UI-Recurse";
inline constexpr char MetadataTag[] = "Tag";

// Makes sure the group `name` is a Props item with a set, ordered `order`,
// whose entries show as single rows. A missing profile records E_POINTER.
void EnsureProfileGroup(const Ko::PropertySet& profile, const char* name, int32_t order);
// The four groups in their order; run at every load of a profile.
void NormalizeProfileGroups(const Ko::PropertySet& profile);

// The built-in profile "default" or "vorir" (exact case) over the storage
// classes the enumerator yields, in its order; any other key gives an empty
// set. The enumerator is reset before each pass; without one the storage
// lists are empty.
Ko::PropertySet BuildBuiltInProfile(const char* key, Ko::Dicom::IEnumUid* storageClasses);
// The enumerator the profile editor builds from: current (not retired)
// image storage and encapsulated document classes.
Ko::Handle<Ko::Dicom::IEnumUid> OpenProfileStorageClasses();

// Adds the tag entry of `tag` to an "AddTags"/"DelTags" set: named with the
// dictionary keyword (empty without one), shown with the dictionary name,
// else the keyword, else "(gggg,eeee)". Empty when the set already holds an
// entry of that name.
Ko::Property AddTagEntry(const Ko::PropertySet& tags, uint32_t tag);

}  // namespace Vu::Dialogs
