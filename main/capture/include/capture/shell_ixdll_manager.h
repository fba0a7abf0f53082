// The capture extension manager and the progression selection dialog as the
// shell's command line reaches them (shell/ixdll_manager.h). InstallCapture
// installs it; tests that drive the command line over real extensions
// install it themselves.
#pragma once

#include "shell/ixdll_manager.h"

namespace qm::capture {

class CIXDLLManager;

class CShellIXDLLManager : public IShellIXDLLManager {
public:
    explicit CShellIXDLLManager(CIXDLLManager& manager) : m_manager(manager) {}

    BOOL FindByFileName(const char* name) override;
    BOOL FindByGUID(const char* guid, CString& fileName) override;
    // The extension gets the dataset even when none of its embedded files is
    // named by its identifier: it was chosen for this image by name.
    BOOL ProcessEmbeddedFiles(const char* fileName, Ko::Dicom::Dataset* dataset, BOOL& changed) override;
    INT_PTR SelectProgression(CWnd* owner, CString& path) override;
    BOOL LoadProgression(const char* path, CString& name) override;

private:
    CIXDLLManager& m_manager;
};

// The program's one, over GetIXDLLManager().
CShellIXDLLManager& GetShellIXDLLManagerOverCapture();

}  // namespace qm::capture
