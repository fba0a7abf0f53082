#include "kodicom/implementation_identity.h"

#include <cstdio>
#include <optional>

#include "module.h"
#include "uid.h"

namespace Vu::Dicom {

std::string LibraryImplementationUid()
{
    const std::optional<std::string> root = Vu::OrganisationUidRoot();
    return (root && !root->empty() ? *root : std::string("1.2.826.0.1.3680043.10.1234")) + ".7876.3.100";
}

std::string LibraryImplementationVersion()
{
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
                  static_cast<int>(version.Minor), static_cast<int>(version.Build), static_cast<int>(version.Revision));
    // An implementation version name holds at most 16 characters.
    return std::string(text).substr(0, 16);
}

}  // namespace Vu::Dicom
