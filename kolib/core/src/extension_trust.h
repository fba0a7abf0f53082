// Whether code may be loaded from a folder or file: nobody but its owner
// (root or the user running the program) may be able to change it, nor any
// folder above it, or another user could plant or replace a library.
#pragma once

#include <optional>
#include <string>

namespace Vu {

// The reason the folder cannot be trusted, or none. The folder itself must be
// owned by root or the current user and writable by neither group nor
// others; folders above it may be shared only with the sticky bit (/tmp).
std::optional<std::string> WhyFolderIsUntrusted(const std::string& folder);

// The same for a file to be loaded: the file (a link followed) must be a
// regular file owned by root or the current user, writable by neither group
// nor others, and lie in a trusted folder.
std::optional<std::string> WhyFileIsUntrusted(const std::string& file);

}  // namespace Vu

#include <system_error>

#include "kocore/error.h"

namespace Vu {

// Raised when a folder or file is refused for loading; recorded with its
// reason and returned as E_ACCESSDENIED.
class UntrustedModuleError : public std::system_error {
public:
    explicit UntrustedModuleError(const std::string& reason)
        : std::system_error(std::error_code(E_ACCESSDENIED, ko::win32_category()),
                            "refusing to load extension modules: " + reason)
    {
    }
};

}  // namespace Vu
