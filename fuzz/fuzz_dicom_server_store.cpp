// Arbitrary bytes as "Servers.config": the store opens (keeping an unreadable
// file aside), every definition is enumerated, named, classified, its
// profiles applied to a request, and the store is saved again.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "Ko/Ko.h"
#include "association_data.h"
#include "fuzz_scratch_file.h"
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
