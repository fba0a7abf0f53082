// Who this library is to its DICOM peers and in the files it writes: the
// Implementation Class UID and Implementation Version Name.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace Vu::Dicom {

// The program's own identity when it has installed one
// (SetImplementationIdentity); otherwise below the organisation's UID root
// when one is set, else below the library's own root.
std::string LibraryImplementationUid();
// The installed version name; otherwise the program's product name and file
// version. At most 16 characters.
std::string LibraryImplementationVersion();

// Installs the identity that every later file and default association names
// (process-wide, any thread). An empty UID returns to the library's own
// identity; an empty version name keeps the library's own name.
void SetImplementationIdentity(std::string uid, std::string version);
// The installed identity (UID, version name), when the program set one.
std::optional<std::pair<std::string, std::string>> InstalledImplementationIdentity();

}  // namespace Vu::Dicom
