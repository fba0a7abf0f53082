// What the program does before anything else reads a folder: its own
// temporary folder, the data root with its program folders, and the shipped
// files copied into a data root that lacks them.
#pragma once

#include <string>
#include <vector>

namespace qm::shell {

// True when the path is a real folder (no link) owned by this user that no
// one else may enter.
bool IsPrivateFolder(const std::string& path);

// Points TMPDIR at "<temporary folder>/QuillmossKRM-<uid>", made with mode
// 0700; a folder of that name that is a link, another user's, or open to
// others (and cannot be closed) is not used, and a new private folder with a
// random suffix is made instead. Returns the folder; empty (TMPDIR left as it
// was) when no private folder could be made.
std::string MakePrivateTempFolder();

// The shipped tree beside the executable: "<program file's folder>/Shipped".
std::string GetShippedFolder();

// Makes the data root and its "Bin", "Configs", "Logs" and "Databases"
// folders, then copies every file of the shipped tree that the data root
// lacks (none overwritten; links in the shipped tree are not followed).
// The paths copied go to `copied`; false when a folder cannot be made.
bool PrepareDataRoot(const std::string& shippedFolder, std::vector<std::string>* copied = nullptr);

}  // namespace qm::shell
