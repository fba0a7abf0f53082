// Who this library is to its DICOM peers and in the files it writes: the
// Implementation Class UID and Implementation Version Name.
#pragma once

#include <string>

namespace Vu::Dicom {

// Below the organisation's UID root when one is set, else below the
// library's own root.
std::string LibraryImplementationUid();
// The program's product name and file version, at most 16 characters.
std::string LibraryImplementationVersion();

}  // namespace Vu::Dicom
