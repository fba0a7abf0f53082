/*
 * Presents the installed image storage and transfer extensions in a list and adds a check box
 * below it for compressing exported DICOM images. The base page runs the list and gets its data
 * through the overrides at the end, which forward to the shared extension manager. The check box
 * is filled from the program configuration when the dialog opens and goes back there in
 * SaveOptions.
 */
#include "preferences/pages/pref_page_other_extension.h"

#include <algorithm>

#include "capture/istdll_manager.h"
#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"

using qm::capture::CISTDLLObject;
using qm::capture::GetISTDLLManager;

namespace {
// The cast is unchecked, so the pointer has to be one that GetExtension handed out.
CISTDLLObject* Storage(void* extension) { return static_cast<CISTDLLObject*>(extension); }
}  // namespace

CPrefPageOtherExtension::CPrefPageOtherExtension()
    : CPreferenceExtensionListPage(IDD, "CPrefPageOtherExtension", "Image Storage And Transfer Extensions",
                                   IDC_EXTENSIONS, "<No Image Storage And Transfer Extensions Installed>")
{
}

void CPrefPageOtherExtension::CreateControls()
{
    // The base has to build the list first, because the box is placed 4 units below ListBottom().
    CPreferenceExtensionListPage::CreateControls();
    m_compressExported.Create("Compress exported DICOM images", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                              Units(7, ListBottom() + 4, 316, 12), this, IDC_COMPRESS_EXPORTED);
}

BOOL CPrefPageOtherExtension::OnInitDialog()
{
    CPreferenceExtensionListPage::OnInitDialog();
    StyleCheckBoxNoBackground(&m_compressExported);
    MarkRequiredCheckBox(&m_compressExported);
    m_compressExported.SetCheck(theConfiguration.m_compressExportedDicom ? 1 : 0);
    return TRUE;
}

void CPrefPageOtherExtension::OnSize(UINT type, int cx, int cy)
{
    CPreferenceExtensionListPage::OnSize(type, cx, cy);
    // A size message can arrive before CreateControls has made the box.
    if (!m_compressExported.GetSafeHwnd())
        return;
    CRect client, rect;
    GetClientRect(&client);
    m_compressExported.GetWindowRect(&rect);
    ScreenToClient(&rect);
    // Keeps 5 pixels free on the right without letting the width go negative: with left 10, a
    // client width of 200 gives right 195, and a width of 8 gives right 10, an empty box.
    rect.right = std::max(rect.left, client.right - 5);
    m_compressExported.MoveWindow(rect, FALSE);
}

BOOL CPrefPageOtherExtension::SaveOptions()
{
    // Without a window there is no check state to read, so the stored setting stays as it is.
    if (!GetSafeHwnd())
        return TRUE;
    const int32_t compress = m_compressExported.GetCheck() ? 1 : 0;
    theConfiguration.Change([&](CProgramConfigurationFields& fields) { fields.m_compressExportedDicom = compress; });
    return TRUE;
}

void CPrefPageOtherExtension::LoadExtensions() { GetISTDLLManager().LoadExtensions(); }
int CPrefPageOtherExtension::GetExtensionCount() { return GetISTDLLManager().GetCount(); }
void* CPrefPageOtherExtension::GetExtension(int index) { return GetISTDLLManager().GetAt(index); }
void CPrefPageOtherExtension::BuildImageList(COSPImageList* list) { GetISTDLLManager().BuildImageList(list); }
CString CPrefPageOtherExtension::GetName(void* extension) { return Storage(extension)->GetDescriptiveName(); }
CString CPrefPageOtherExtension::GetDescription(void* extension) { return Storage(extension)->GetDescription(); }
CString CPrefPageOtherExtension::GetVersionText(void* extension) { return Storage(extension)->GetVersionText(); }
void CPrefPageOtherExtension::DisplayOptions(void* extension) { Storage(extension)->DisplayOptions(); }
