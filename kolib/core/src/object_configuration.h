// The configuration step of Ko_CreateObject: an object that describes itself
// (Ko::IObjectInfo) and holds properties loads them from its class
// configuration file, which is created with the defaults when it cannot be
// loaded.
#pragma once

#include <string>

#include "Ko/Unknown.h"

namespace Vu {

// The file name: "<module>+" when the factory module's file name differs from
// its version data's original file name, then the class name; letters,
// digits and "+" kept, white space dropped, anything else "-"; ".config".
std::string ConfigurationFileName(const std::string& moduleName, bool renamedModule, const std::string& className);

// Loads or creates the object's configuration; failures leave the object as
// it was (they are recorded, never returned).
void ConfigureFromClassFile(IUnknown* object) noexcept;

}  // namespace Vu
