#include "capture/extension_list.h"

#include "utility/folders_scan.h"

namespace qm::capture {

CStringArray FindExtensionFiles(const char* folder, const char* extension)
{
    CString pattern;
    pattern.Format("*.%s", extension);
    CStringArray files;
    OSPFindFiles(folder, pattern, files, FALSE, TRUE);
    return files;
}

}  // namespace qm::capture
