// How the server list finds the site's data servers on the network. The
// discovery itself (a UDP ping and its dialog) belongs to the application
// shell above this library, which installs it at start-up; until then
// nothing is installed, the server list's "Auto Discover" stays disabled and
// a discovery finds nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/afx.h"
#include "platform/win_messages.h"

// One answer as the discovery received it; the host is the sender's address
// text, which may be empty when the answer carried none.
struct DiscoveredDataServer {
    uint32_t serverType = 0;  // the bits of CKoDicomServerEntry::ServerType
    uint32_t port = 0;
    CString serverAeTitle;
    CString clientAeTitle;
    CString host;
};

// Runs the discovery interactively over the owner window and returns the
// answers in arrival order; an empty list when the operator cancelled or no
// server answered. Called on the user-interface thread.
using DataServerDiscovery = std::function<std::vector<DiscoveredDataServer>(HWND owner)>;

// An empty function takes the installation back out.
void InstallDataServerDiscovery(DataServerDiscovery discovery);
BOOL IsDataServerDiscoveryInstalled();
// The installed discovery's answers; none when nothing is installed.
std::vector<DiscoveredDataServer> DiscoverDataServers(HWND owner);
