/*
 * Feeds the shared extension list page with the external patient list extensions. The base page
 * drives loading, counting and display, and the overrides here forward to the one manager, so this
 * class keeps no list of its own.
 */
#include "preferences/pages/pref_page_other_extension_eple.h"

#include "capture/epldll_manager.h"

using qm::capture::CEPLDLLObject;
using qm::capture::GetEPLDLLManager;

namespace {
// Undoes the conversion to void* made in GetExtension. Nothing checks the type, so a pointer from
// another manager's page must not be passed in, and null would be dereferenced by the callers
// below.
CEPLDLLObject* Extension(void* extension) { return static_cast<CEPLDLLObject*>(extension); }
}  // namespace

CPrefPageOtherExtension_EPLE::CPrefPageOtherExtension_EPLE()
    : CPreferenceExtensionListPage(IDD, "CPrefPageOtherExtension_EPLE", "External Patient List Extensions", IDC_EXTENSIONS,
                                   "<No External Patient List Extensions Installed>")
{
}

void CPrefPageOtherExtension_EPLE::LoadExtensions() { GetEPLDLLManager().LoadExtensions(); }
int CPrefPageOtherExtension_EPLE::GetExtensionCount() { return GetEPLDLLManager().GetCount(); }
void* CPrefPageOtherExtension_EPLE::GetExtension(int index) { return GetEPLDLLManager().GetAt(index); }
void CPrefPageOtherExtension_EPLE::BuildImageList(COSPImageList* list) { GetEPLDLLManager().BuildImageList(list); }
CString CPrefPageOtherExtension_EPLE::GetName(void* extension) { return Extension(extension)->GetDescriptiveName(); }
CString CPrefPageOtherExtension_EPLE::GetDescription(void* extension) { return Extension(extension)->GetDescription(); }
CString CPrefPageOtherExtension_EPLE::GetVersionText(void* extension) { return Extension(extension)->GetVersionText(); }
void CPrefPageOtherExtension_EPLE::DisplayOptions(void* extension) { Extension(extension)->DisplayOptions(); }
