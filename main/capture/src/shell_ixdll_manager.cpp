/*
 * Wraps the extension manager and the progression dialog for callers that need flags, names and
 * paths instead of extension objects. Lookups go to the manager passed in at construction, and
 * results come back through reference parameters next to a success value.
 */
#include "capture/shell_ixdll_manager.h"

#include "capture/ixdll_manager.h"
#include "capture/select_progression_dlg.h"
#include "controls/tooth_progression.h"

namespace qm::capture {

BOOL CShellIXDLLManager::FindByFileName(const char* name)
{
    return name && *name && m_manager.FindByFileName(name) != nullptr;
}

// A null or empty GUID, or one without an extension, returns FALSE and leaves fileName as it was.
BOOL CShellIXDLLManager::FindByGUID(const char* guid, CString& fileName)
{
    CIXDLLObject* found = nullptr;
    if (!guid || !*guid || !m_manager.FindByGUID(guid, found) || !found)
        return FALSE;
    fileName = found->GetFileTitle();
    return TRUE;
}

BOOL CShellIXDLLManager::ProcessEmbeddedFiles(const char* fileName, Ko::Dicom::Dataset* dataset, BOOL& changed)
{
    // Reset before the lookup, so that the caller reads "not changed" when no extension has this
    // file name.
    changed = FALSE;
    CIXDLLObject* extension = m_manager.FindByFileName(fileName);
    return extension && extension->ProcessEmbeddedFiles(dataset, changed, TRUE);
}

INT_PTR CShellIXDLLManager::SelectProgression(CWnd* owner, CString& path)
{
    CSelectProgressionDlg dialog(owner);
    const INT_PTR answer = dialog.DoModal();
    path = dialog.m_chosenPath;
    // OK without a chosen path counts as a cancel. The path is assigned in both cases, so callers
    // should go by the return value.
    return answer == IDOK && !path.IsEmpty() ? IDOK : IDCANCEL;
}

BOOL CShellIXDLLManager::LoadProgression(const char* path, CString& name)
{
    COSPToothProgression progression;
    if (!path || !*path || !progression.Read(path))
        return FALSE;
    // Assigned only after a successful read; on failure the caller's name is untouched.
    name = progression.name;
    return TRUE;
}

CShellIXDLLManager& GetShellIXDLLManagerOverCapture()
{
    static CShellIXDLLManager manager(GetIXDLLManager());
    return manager;
}

}  // namespace qm::capture
