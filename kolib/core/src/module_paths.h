// Where loaded modules live: the program's own file and the file of the
// shared object that holds an address.
#pragma once

#include <string>

namespace Vu::System {

// The full path of the process's executable (raises the system error when
// it cannot be read).
std::string ExecutablePath();

// The file of the loaded module that contains the address (the executable
// included); empty when the address belongs to no module.
std::string ModuleFileOfAddress(const void* address);

}  // namespace Vu::System
