/*
 * Supplies the implementation class UID and version name that identify the writer of a file. A
 * program may install its own pair, kept in one mutex-guarded record that all four functions
 * share; without one, the UID is built from the organisation's root and the version from the
 * running program's version block. Values are returned as copies, so no caller holds on to the
 * record after the lock is released.
 */
#include "kodicom/implementation_identity.h"

#include <cstdio>
#include <mutex>
#include <optional>
#include <utility>

#include "module.h"
#include "uid.h"

namespace Vu::Dicom {

namespace {

// The version is non-empty only together with a UID; SetImplementationIdentity keeps it so.
struct Installed {
    std::mutex lock;
    std::string uid;
    std::string version;
};

Installed& InstalledIdentity()
{
    // Built on first use, so it is ready even for callers that run during static initialisation.
    static Installed identity;
    return identity;
}

}  // namespace

void SetImplementationIdentity(std::string uid, std::string version)
{
    Installed& installed = InstalledIdentity();
    std::lock_guard<std::mutex> hold(installed.lock);
    installed.uid = std::move(uid);
    // An empty UID clears the pair, dropping the version passed with it. The test reads
    // installed.uid because uid has been moved from.
    installed.version = installed.uid.empty() ? std::string() : std::move(version);
}

std::optional<std::pair<std::string, std::string>> InstalledImplementationIdentity()
{
    // Both strings are copied under one lock, so they belong to the same call of the setter.
    Installed& installed = InstalledIdentity();
    std::lock_guard<std::mutex> hold(installed.lock);
    if (installed.uid.empty())
        return std::nullopt;
    return std::pair{installed.uid, installed.version};
}

std::string LibraryImplementationUid()
{
    {
        Installed& installed = InstalledIdentity();
        std::lock_guard<std::mutex> hold(installed.lock);
        if (!installed.uid.empty())
            return installed.uid;
    }
    const std::optional<std::string> root = Vu::OrganisationUidRoot();
    // An unset and an empty root are treated alike.
    return (root && !root->empty() ? *root : std::string("1.2.826.0.1.3680043.10.1234")) + ".7876.3.100";
}

std::string LibraryImplementationVersion()
{
    {
        Installed& installed = InstalledIdentity();
        std::lock_guard<std::mutex> hold(installed.lock);
        // A UID installed without a version falls through to the program's version.
        if (!installed.version.empty())
            return installed.version.substr(0, 16);
    }
    // The program's own version block, read once: every file written asks
    // for it, and the running program's version does not change.
    static const std::string programVersion = [] {
        std::string product = "KoLib";
        Ko::System::VersionNumber version{};
        try {
            Ko::Handle<Vu::System::Module> program(Vu::System::Module::Attach(nullptr));
            if (program.Get()) {
                program->Release();  // Attach handed out the reference the handle now holds
                std::string name;
                if (program->VersionString("ProductName", name) && !name.empty())
                    product = name;
                program->GetFileVersion(&version);
            }
        } catch (...) {
        }
        char text[128];
        std::snprintf(text, sizeof text, "%s-%d.%d.%d.%d", product.c_str(), static_cast<int>(version.Major),
                      static_cast<int>(version.Minor), static_cast<int>(version.Build),
                      static_cast<int>(version.Revision));
        // An implementation version name holds at most 16 characters.
        return std::string(text).substr(0, 16);
    }();
    return programVersion;
}

}  // namespace Vu::Dicom
