// The storage servers chosen for this workstation: the name list
// "StorageServers.CFG" in the data root's "Configs" (one file for every
// workstation while the shared selection is on, else prefixed with the
// configuration name). Start-up loads it; a changed configuration empties it
// (it may now name another file), and its next use loads it again.
//
// Used on the user-interface thread.
#pragma once

#include "dicom_client/server_name_list.h"

class StorageServerList : public CServerNameList {
public:
    static CString GetFilePath() { return GetStorageServersPath(); }
    // Always TRUE: a missing or damaged file is an empty list.
    BOOL Load() { return LoadStorageServers(); }
    // Loads again when emptied since, or when the file changed on disk.
    BOOL ReloadIfChanged();
};

// The workstation's one list.
StorageServerList& theStorageServerList();
