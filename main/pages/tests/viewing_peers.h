// The real peers of the viewing windows' tests: the audit trail server
// written in Python from the packet layout (on 127.0.0.1 at a port of the
// system's choosing), and a user database with one user who may export and
// copy images and one who may not, logins required.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "configuration/program_configuration.h"
#include "databases/audit_trail_interface.h"
#include "databases/audit_trail_send_queue.h"
#include "databases/permissions.h"
#include "databases/users.h"
#include "testsupport/event_loop.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"
#include "testsupport/peer_process.h"

namespace qm::test {

// One decoded packet's field, from the listener's JSON line.
inline std::string PacketField(const std::string& json, const std::string& key)
{
    const std::regex text("\"" + key + "\": \"([^\"]*)\"");
    const std::regex other("\"" + key + "\": ([^,}]*)");
    std::smatch match;
    if (std::regex_search(json, match, text) || std::regex_search(json, match, other))
        return match[1].str();
    return "<missing " + key + ">";
}

// The audit trail in server mode against the listener while it lives.
class AuditPeer {
public:
    explicit AuditPeer(const std::string& cacheFolder)
        : m_peer({"python3", QM_AUDIT_LISTENER, "read"})
    {
        if (const auto port = m_peer.Expect("PORT (\\d+)"))
            m_port = std::stoi(*port);
        theAuditTrail.Stop();
        theAuditTrailSendQueue.SetCachePath((cacheFolder + "/WS_AuditTrailCache.DAT").c_str());
        theAuditTrailSendQueue.Clear();
        theConfiguration.m_enableAuditTrails = 1;
        theConfiguration.m_auditTrailMode = 0;
        theConfiguration.m_auditTrailAddress = "127.0.0.1";
        theConfiguration.m_auditTrailPort = m_port;
    }
    ~AuditPeer()
    {
        theAuditTrail.Stop();
        theAuditTrailSendQueue.Clear();
        theConfiguration.m_enableAuditTrails = 0;
        theConfiguration.m_auditTrailAddress.Empty();
    }
    int Port() const { return m_port; }
    bool Connect()
    {
        return theAuditTrail.Start() && RunUntil([] { return theAuditTrail.IsActive() != FALSE; }, 20000);
    }
    // The JSON of every packet received so far.
    std::vector<std::string> Packets()
    {
        std::vector<std::string> packets;
        const std::string output = m_peer.Output();
        const std::regex line("PACKET \\d+ (\\{[^\\n]*\\})");
        for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
            packets.push_back((*it)[1].str());
        return packets;
    }
    bool WaitPackets(size_t count)
    {
        return RunUntil([&] { return Packets().size() >= count; }, 30000);
    }
    // Packets of the type, after everything queued so far was sent.
    std::vector<std::string> PacketsOfType(int type)
    {
        std::vector<std::string> found;
        for (const std::string& json : Packets())
            if (PacketField(json, "type") == std::to_string(type))
                found.push_back(json);
        return found;
    }
    std::string Output() { return m_peer.Output(); }

private:
    PeerProcess m_peer;
    int m_port = 0;
};

// "tech" may export and copy images, "clerk" may not; logins required.
class CopyPermissionUsers {
public:
    CopyPermissionUsers()
    {
        theConfiguration.m_databaseAccessScheme = 0;
        theConfiguration.m_requireLogin = 1;
        theConfiguration.m_activeDirectory = 0;
        theConfiguration.m_imageExportNeedsPermission = 1;
        opened = theUsers.Open((m_folder.path() / "KRMDatabaseUsers.KRMDB").c_str(), "Admin#1", FALSE, 0);
        const uint64_t may[4] = {KRM_PERM_EXPORT_IMAGES, 0, 0, 0};
        const uint64_t none[4] = {0, 0, 0, 0};
        opened = opened && theUsers.AddUser("tech", "Tech", "Tech#1", FALSE, FALSE, may) &&
                 theUsers.AddUser("clerk", "Clerk", "Clerk#1", FALSE, FALSE, none);
    }
    ~CopyPermissionUsers()
    {
        theUsers.Reset();
        theConfiguration.m_requireLogin = 0;
        theConfiguration.m_imageExportNeedsPermission = 0;
        theConfiguration.m_databaseAccessScheme = 1;
    }
    bool LogIn(const char* user, const char* password) { return theUsers.Login(user, password) != FALSE; }

    bool opened = false;

private:
    TempFolder m_folder{"qm-viewing-users"};
};

}  // namespace qm::test
