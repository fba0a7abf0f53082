// The program's data root and the shell's known folders on a freedesktop
// system: every Windows folder the program asks for maps to an XDG folder or
// to a folder under the data root.
//
//   data root              QUILLMOSS_DATA_ROOT, else $XDG_DATA_HOME/QuillmossKRM
//                          (a command-line option may override both)
//   Windows folder         the data root (bare settings-file names resolve there)
//   system folder          <data root>/Bin (the program's shared binaries)
//   temporary folder       $TMPDIR, else /tmp
//   program files          $XDG_DATA_HOME (the default data root lies in it)
//   program data           $XDG_DATA_HOME
//   application data       roaming: $XDG_CONFIG_HOME; local: $XDG_DATA_HOME
//   documents              XDG_DOCUMENTS_DIR of user-dirs.dirs, else $HOME/Documents
//   public documents       XDG_PUBLICSHARE_DIR, else $HOME/Public
//   desktop                XDG_DESKTOP_DIR, else $HOME/Desktop
//   start menu             $XDG_DATA_HOME/applications
//   start-up               $XDG_CONFIG_HOME/autostart
// Folders without an equivalent here (favourites, for example) are refused.
// Paths never end with a separator, except GetTempPath's as on Windows.
#pragma once

#include <string>

#include "platform/win_types.h"

namespace qm::platform {

// Program folders under the data root, with the names used on disk.
inline constexpr const char* kBinFolderName = "Bin";
inline constexpr const char* kConfigsFolderName = "Configs";
inline constexpr const char* kLogsFolderName = "Logs";
inline constexpr const char* kDatabasesFolderName = "Databases";
inline constexpr const char* kDataRootVariable = "QUILLMOSS_DATA_ROOT";
inline constexpr const char* kProductFolderName = "QuillmossKRM";

// The data root (see above); an override set by a command-line option wins.
std::string DataRoot();
// An empty path removes the override.
void SetDataRootOverride(const std::string& path);
// <data root>/<name>, e.g. ProgramFolder(kLogsFolderName).
std::string ProgramFolder(const char* name);

// The user's home folder: $HOME, else the password database's entry.
std::string HomeFolder();
// XDG base folders; a variable that is unset, empty or not absolute falls back
// to the XDG default under the home folder.
std::string XdgDataHome();    // ~/.local/share
std::string XdgConfigHome();  // ~/.config
std::string XdgCacheHome();   // ~/.cache
// A folder of $XDG_CONFIG_HOME/user-dirs.dirs ("DOCUMENTS", "DESKTOP", ...),
// "$HOME/<fallback>" when the file does not name it.
std::string XdgUserFolder(const char* name, const char* fallback);

// The temporary folder without a trailing separator.
std::string TempFolder();

// Creates the folder and its missing parents; true when it exists afterwards.
bool CreateFolderPath(const std::string& path);

}  // namespace qm::platform

// Windows-shaped access. Buffer sizes count bytes including the terminator;
// on success the length without terminator is returned, when the buffer is too
// small the size needed (with terminator) and nothing is written.
DWORD GetTempPath(DWORD bufferSize, char* buffer);  // with a trailing '/'
UINT GetWindowsDirectory(char* buffer, UINT bufferSize);
UINT GetSystemDirectory(char* buffer, UINT bufferSize);

// Known folder identifiers.
extern const GUID FOLDERID_ProgramFiles;
extern const GUID FOLDERID_ProgramFilesX64;
extern const GUID FOLDERID_ProgramFilesX86;
extern const GUID FOLDERID_ProgramFilesCommon;
extern const GUID FOLDERID_ProgramData;
extern const GUID FOLDERID_RoamingAppData;
extern const GUID FOLDERID_LocalAppData;
extern const GUID FOLDERID_Documents;
extern const GUID FOLDERID_PublicDocuments;
extern const GUID FOLDERID_Desktop;
extern const GUID FOLDERID_PublicDesktop;
extern const GUID FOLDERID_StartMenu;
extern const GUID FOLDERID_CommonStartMenu;
extern const GUID FOLDERID_Startup;
extern const GUID FOLDERID_Favorites;

constexpr DWORD KF_FLAG_CREATE = 0x00008000;
constexpr DWORD KF_FLAG_DONT_VERIFY = 0x00004000;

// The known folder's path. S_OK; E_INVALIDARG for an unknown identifier or a
// null path; HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when the folder does not
// exist and KF_FLAG_CREATE is not given (KF_FLAG_DONT_VERIFY skips the check);
// with KF_FLAG_CREATE a missing folder is created.
HRESULT SHGetKnownFolderPath(const GUID& folderId, DWORD flags, HANDLE token, std::string* path);

// The older special-folder numbers.
constexpr int CSIDL_DESKTOP = 0x0000;
constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_MYDOCUMENTS = 0x0005;
constexpr int CSIDL_FAVORITES = 0x0006;
constexpr int CSIDL_STARTUP = 0x0007;
constexpr int CSIDL_STARTMENU = 0x000B;
constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
constexpr int CSIDL_COMMON_STARTMENU = 0x0016;
constexpr int CSIDL_COMMON_STARTUP = 0x0018;
constexpr int CSIDL_COMMON_DESKTOPDIRECTORY = 0x0019;
constexpr int CSIDL_APPDATA = 0x001A;
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
constexpr int CSIDL_COMMON_FAVORITES = 0x001F;
constexpr int CSIDL_WINDOWS = 0x0024;
constexpr int CSIDL_COMMON_APPDATA = 0x0023;
constexpr int CSIDL_SYSTEM = 0x0025;
constexpr int CSIDL_PROGRAM_FILES = 0x0026;
constexpr int CSIDL_PROGRAM_FILES_COMMON = 0x002B;
constexpr int CSIDL_COMMON_DOCUMENTS = 0x002E;
constexpr int CSIDL_FLAG_CREATE = 0x8000;

// The special folder's path into a buffer of MAX_PATH bytes; TRUE when found
// (and, with create set, created when missing).
BOOL SHGetSpecialFolderPath(void* window, char* path, int csidl, BOOL create);
// The same with the HRESULT of SHGetFolderPath: S_OK, E_INVALIDARG for an
// unknown number, S_FALSE when the folder does not exist (path still filled).
// CSIDL_FLAG_CREATE in csidl creates it.
HRESULT SHGetFolderPath(void* window, int csidl, HANDLE token, DWORD flags, char* path);
