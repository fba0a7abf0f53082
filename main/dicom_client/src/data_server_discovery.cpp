#include "dicom_client/data_server_discovery.h"

#include <utility>

namespace {

DataServerDiscovery& InstalledDiscovery() {
    static DataServerDiscovery installed;
    return installed;
}

}  // namespace

void InstallDataServerDiscovery(DataServerDiscovery discovery) { InstalledDiscovery() = std::move(discovery); }

BOOL IsDataServerDiscoveryInstalled() { return InstalledDiscovery() ? TRUE : FALSE; }

std::vector<DiscoveredDataServer> DiscoverDataServers(HWND owner) {
    const DataServerDiscovery& discovery = InstalledDiscovery();
    if (!discovery) return {};
    return discovery(owner);
}
