// The program's well-known folders and the names of the user, the computer
// and a remote client, each computed once and kept for the process (an item
// that came out empty is computed again at the next call). Folder texts never
// end with a separator and hold no "/./". See platform/known_folders.h for
// where each Windows folder lies on this system.
#pragma once

#include <cstdint>

#include "platform/afx.h"

// Folder and file name of the program file (argument 0 of the command line;
// the running executable when the program was found through PATH). Without
// an argument "/" and "~EXE~".
CString OSPGetApplicationFolder();
CString OSPGetApplicationFileName();
// Full path of the binary this code is linked into (a plug-in's own file
// inside a plug-in); empty when unknown.
CString OSPGetModuleFileName();
CString OSPGetModuleFolder();

CString OSPGetTempFolder();
CString OSPGetWindowsFolder();
CString OSPGetSystemFolder();
// The program-data known folder, created when missing.
CString OSPGetProgramDataFolder();
// The folder, then "/" and the name when the name is not empty.
CString OSPGetProgramDataSubfolder(const char* name);
// The maker's folder "Orvane" in the program-data folder.
CString OSPGetMakerDataFolder();
CString OSPGetMakerDataSubfolder(const char* name);
// Shell folders; "." when the shell has none.
CString OSPGetUserAppDataFolder();
CString OSPGetCommonAppDataFolder();
CString OSPGetCommonDocumentsFolder();
CString OSPGetCommonFavoritesFolder();
// $CommonProgramFiles, else the common program files known folder; "." when
// that is not an existing folder.
CString OSPGetCommonFilesFolder();

CString OSPGetUserName();
// The remote client of this session: $CLIENTNAME, else the session's remote
// client (ssh and the like); "Console" counts as none. Looked up once.
CString OSPGetClientName();
// With preferClient and a remote client, the client's name; otherwise the
// computer's name.
CString OSPGetComputerName(BOOL preferClient);
CString OSPGetDefaultComputerName();

// The first IPv4 address of the host name, in network byte order; 0 when the
// name does not resolve (nothing is kept then).
uint32_t OSPGetLocalIPAddress();
// Its dotted form.
CString OSPGetLocalIPAddressText();

// Forgets every kept folder and name, for a process whose environment (data
// root, temporary folder, session) changed after their first use.
void OSPClearFolderCache();
