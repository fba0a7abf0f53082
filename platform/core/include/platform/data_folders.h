// The folders that hold a clinic's data (the data root, every database
// folder the program opens) and the rules for the files in them. A folder
// itself may be reached through links, as it was configured; below it the
// program never goes through a symbolic link, never opens anything but a
// regular file, and uses no file that someone outside the program's user
// may write (outside its group too with QUILLMOSS_SHARE_WITH_GROUP, where
// the group's members share the folder and own files in it). A file of its
// own with more bits than data_file_mode.h allows is tightened to them.
//
// The run-time opens (_sopen), the whole-file replacement, CopyFile,
// MoveFileEx and the registry's hives apply these rules to every path below
// a registered folder;
// paths elsewhere (an import's source, an export's target) are left as the
// caller named them. A path is below a folder by its text: the folder as it
// was registered, then "/" and the rest.
//
// A refused file fails with ELOOP (a link on the way or at the name),
// EISDIR or EACCES (not a regular file, someone else may write it); its
// text, naming the file, is reported once per file and kept for the thread
// (LastDataFileRefusal) so that a caller can give it as its own failure.
#pragma once

#include <sys/types.h>

#include <string>

namespace qm::platform {

// Registers a folder of a clinic's data; registering it again does nothing.
void AddDataFolder(const std::string& folder);
// Forgets every registered folder (tests start clean with it).
void ForgetDataFolders();
// True when the path lies below a registered folder.
bool IsInDataFolder(const char* path);

// Why the entry at the path may not be used as a data file, or an empty
// text when it may (also when nothing is there yet, or the path is not
// below a registered folder). Tightens a file of the program's own user.
// With a refusal errno is its number; otherwise errno is kept.
std::string DataFileRefusal(const char* path);

// open(2) for a path below a registered folder: no link followed on the way
// from the folder or at the name, and what was opened is a regular file that
// no one else may write (a file of our own is tightened). Paths elsewhere
// are opened as open(2) would. -1 with errno on failure.
int OpenDataFile(const char* path, int flags, mode_t mode);

// The text of the last refusal on this thread; empty when none.
std::string LastDataFileRefusal();

// Where refusals are told, once per file: stderr unless a reporter is set.
// Called without locks held, on the thread that was refused.
using DataFileRefusalReporter = void (*)(const char* text);
void SetDataFileRefusalReporter(DataFileRefusalReporter reporter);

}  // namespace qm::platform
