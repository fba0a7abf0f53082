// The capture extensions and the progression choice as the command line
// reaches them. The capture layer sits above the shell and installs its
// extension manager here at start-up (InstallShellIXDLLManager); with none
// installed no extension is found, so PROCESSCT answers that no extension
// could process the image, and BRIDGEDCAPTURE with PROGRESSION answers that
// the progression selection is not available.
//
// An extension is named by its file name ("Sensor.IXDLL"), which is unique
// in the program folder. Calls come from the user-interface thread.
#pragma once

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

class CWnd;

class IShellIXDLLManager {
public:
    virtual ~IShellIXDLLManager() = default;

    // The loaded extension whose file name equals name, ignoring case.
    virtual BOOL FindByFileName(const char* name) = 0;
    // The extension whose identifier equals guid, ignoring case; its file
    // name in fileName.
    virtual BOOL FindByGUID(const char* guid, CString& fileName) = 0;
    // Hands the dataset's embedded files to the extension; changed tells
    // whether it altered the dataset. FALSE when the extension cannot take
    // embedded files or the dataset holds none of its own.
    virtual BOOL ProcessEmbeddedFiles(const char* fileName, Ko::Dicom::Dataset* dataset, BOOL& changed) = 0;

    // The modal progression selection over owner: IDOK with the chosen
    // file's path, IDCANCEL when the operator cancelled.
    virtual INT_PTR SelectProgression(CWnd* owner, CString& path) = 0;
    // Loads a progression file; its name in name, FALSE when it cannot be
    // loaded.
    virtual BOOL LoadProgression(const char* path, CString& name) = 0;
};

// The installed manager (not owned), or null.
IShellIXDLLManager* GetShellIXDLLManager();
// Null removes it; the manager must outlive its installation.
void InstallShellIXDLLManager(IShellIXDLLManager* manager);
