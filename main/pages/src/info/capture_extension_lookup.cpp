/*
 * Keeps one replaceable lookup that turns an identifier into a descriptive name; without a lookup
 * or an identifier, the search returns false and an emptied name.
 */
#include "pages/capture_extension_lookup.h"

namespace qm::pages {

namespace {
CaptureExtensionLookup& Installed()
{
    static CaptureExtensionLookup lookup;
    return lookup;
}
}  // namespace

void InstallCaptureExtensionLookup(CaptureExtensionLookup lookup) { Installed() = std::move(lookup); }

bool FindCaptureExtensionName(const char* identifier, CString& descriptiveName)
{
    descriptiveName.Empty();
    return identifier && Installed() && Installed()(identifier, descriptiveName);
}

}  // namespace qm::pages
