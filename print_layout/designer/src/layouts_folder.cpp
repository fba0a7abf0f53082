/*
 * Resolves the layouts folder under the program folder anew on each call, and creates that path on
 * request.
 */
#include "plotwright/layouts_folder.h"

#include "platform/known_folders.h"
#include "utility/folders.h"

namespace plotwright {

CString GetLayoutsFolder() { return CString(qm::platform::ProgramFolder(qm::platform::kBinFolderName).c_str()); }

BOOL EnsureLayoutsFolder() { return OSPCreateFolderPath(GetLayoutsFolder()); }

}  // namespace plotwright
