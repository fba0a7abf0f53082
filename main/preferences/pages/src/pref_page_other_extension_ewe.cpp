/*
 * Feeds the shared extension list page with the external worklist extensions. The constructor
 * supplies the texts and the list's control id, and the overrides pass the base page's requests on
 * to the worklist extension manager, which holds the objects.
 */
#include "preferences/pages/pref_page_other_extension_ewe.h"

#include "capture/wkldll_manager.h"

using qm::capture::CWKLDLLObject;
using qm::capture::GetWKLDLLManager;

namespace {
// The base page handles extensions as void*, so the type is restored here before a member is
// called. This holds for pointers that came from this page's GetExtension; the cast itself tests
// neither type nor null.
CWKLDLLObject* OtherExtensionEweExtension(void* extension) { return static_cast<CWKLDLLObject*>(extension); }
}  // namespace

CPrefPageOtherExtension_EWE::CPrefPageOtherExtension_EWE()
    : CPreferenceExtensionListPage(IDD, "CPrefPageOtherExtension_EWE", "External Worklist Extensions", IDC_EXTENSIONS,
                                   "<No External Worklist Extensions Installed>")
{
}

void CPrefPageOtherExtension_EWE::LoadExtensions() { GetWKLDLLManager().LoadExtensions(); }
int CPrefPageOtherExtension_EWE::GetExtensionCount() { return GetWKLDLLManager().GetCount(); }
void* CPrefPageOtherExtension_EWE::GetExtension(int index) { return GetWKLDLLManager().GetAt(index); }
void CPrefPageOtherExtension_EWE::BuildImageList(COSPImageList* list) { GetWKLDLLManager().BuildImageList(list); }
CString CPrefPageOtherExtension_EWE::GetName(void* extension) { return OtherExtensionEweExtension(extension)->GetDescriptiveName(); }
CString CPrefPageOtherExtension_EWE::GetDescription(void* extension) { return OtherExtensionEweExtension(extension)->GetDescription(); }
CString CPrefPageOtherExtension_EWE::GetVersionText(void* extension) { return OtherExtensionEweExtension(extension)->GetVersionText(); }
void CPrefPageOtherExtension_EWE::DisplayOptions(void* extension) { OtherExtensionEweExtension(extension)->DisplayOptions(); }
