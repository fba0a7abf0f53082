// The keys behind data protection: a machine key and a per-user key, each made
// at random on first use and kept in a file (the user's readable by the user
// alone), and the memory-scope keys derived from them per process, per boot
// or per logon.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ko::protection {

using key = std::array<std::uint8_t, 32>;

// Where the key files live: below the product's common data folder and the
// user's data folder.
std::string machine_key_path();
std::string user_key_path();

const key& machine_key();
const key& user_key();
const key& process_key();
// Until the machine restarts: from the machine key (any process) or the user
// key (this user's processes).
key boot_key(bool perUser);

}  // namespace ko::protection
