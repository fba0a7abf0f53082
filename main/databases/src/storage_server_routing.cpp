#include "databases/storage_server_routing.h"

#include <atomic>

namespace {

class NoRouting final : public IStorageServerRouting {
public:
    BOOL AcceptsImage(const CDicomServerDefinition&, const Ko::Dicom::Dataset&) const override { return FALSE; }
    BOOL HasForwardingStorageServer() const override { return FALSE; }
};

NoRouting& Default()
{
    static NoRouting routing;
    return routing;
}

std::atomic<IStorageServerRouting*> installed{nullptr};

}  // namespace

IStorageServerRouting& GetStorageServerRouting()
{
    IStorageServerRouting* routing = installed.load();
    return routing ? *routing : Default();
}

void InstallStorageServerRouting(IStorageServerRouting* routing)
{
    installed.store(routing);
}
