// Arbitrary bytes as "Servers.config": the store opens (keeping an unreadable
// file aside), every definition is enumerated, named, classified, its
// profiles applied to a request; each "Profile" is normalised as the profile
// editor loads it and every entry's role selection / extended negotiation
// options are built, filled and stored back as the abstract syntax editor
// does; then the store is saved again.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "Ko/Ko.h"
#include "association_data.h"
#include "association_profile.h"
#include "fuzz_scratch_file.h"
#include "negotiation_options.h"
#include "server_store.h"

namespace {

const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder = [] {
        std::string pattern = "/tmp/fuzz-servers-XXXXXX";
        qm::fuzz::Require(mkdtemp(pattern.data()) != nullptr);
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// What the profile and abstract syntax editors do to a loaded profile,
// without their windows.
void EditProfile(const Ko::PropertySet& definition)
{
    const Ko::Property profileItem = definition.GetProperty("Profile");
    if (!profileItem.Get())
        return;
    const Ko::PropertySet profile = profileItem.GetValue().GetPropertySet();
    if (!profile.Get())
        return;
    Vu::Dialogs::NormalizeProfileGroups(profile);
    for (const char* name : {"Verify", "Store", "Query", "Retrieve"}) {
        const Ko::PropertySet group = profile.GetValue(name).GetPropertySet();
        qm::fuzz::Require(group.Get() != nullptr);
        for (UINT e = 0; e < group.GetCount() && e < 64; ++e) {
            const Ko::Property item = group.GetAt(e);
            const Ko::PropertySet entry = item.GetValue().GetPropertySet();
            if (!entry.Get())
                continue;
            const uint32_t kind = Vu::Dialogs::AbstractSyntaxKind(item.GetName().c_str());
            const Ko::PropertySet options = Vu::Dialogs::BuildOptionSet(entry, kind);
            for (UINT g = 0; g < options.GetCount(); ++g)
                Vu::Dialogs::StoreOptionGroup(entry, options.GetAt(g), (e + g) % 2 == 0);
            Vu::Dialogs::AddTagEntry(entry.GetValue("AddTags").GetPropertySet(), 0x00100010u + e);
        }
    }
    // A second pass finds nothing to change.
    const UINT before = profile.GetCount();
    Vu::Dialogs::NormalizeProfileGroups(profile);
    qm::fuzz::Require(profile.GetCount() == before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    const std::filesystem::path file = Folder() / "Servers.config";
    {
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        qm::fuzz::Require(fd >= 0);
        qm::fuzz::Require(size == 0 || write(fd, data, size) == static_cast<ssize_t>(size));
        close(fd);
    }
    Ko::Path path(file.string());
    qm::fuzz::Require(path.Get() != nullptr);
    try {
        Ko::Handle<Vu::Dicom::Services::ServerStore> store = Vu::Dicom::Services::ServerStore::OpenFile(path.Get());
        const UINT count = store->GetCount();
        for (UINT i = 0; i < count && i < 64; ++i) {
            Ko::Handle<Ko::Dicom::Services::IServer> server;
            qm::fuzz::Require(store->GetAt(i, server.ReleaseAndGetAddressOf()) == S_OK);
            KoString* name = nullptr;
            server->GetName(&name);
            Ko_FreeString(name);
            Ko::Handle<Vu::Dicom::Services::Server> ours = Vu::Dicom::Services::Server::From(server.Get());
            qm::fuzz::Require(ours.Get() != nullptr);
            (void)ours->GetEndpointKind();
            Vu::Dicom::AssociationDataPtr request = Vu::Dicom::Adopt(Vu::Dicom::AssociationData::Create(1));
            for (const char* profile : {"Verify", "Store", "Query", "Retrieve", "Print"})
                ours->ApplyProfile(*request.Get(), profile);
            EditProfile(Ko::PropertySet(ours->Properties()));
        }
        store->Save();
    } catch (const std::bad_alloc&) {
    }
    // Files kept aside would pile up over a run.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(Folder(), ignored))
        if (entry.path().filename() != "Servers.config")
            std::filesystem::remove(entry.path(), ignored);
    return 0;
}
