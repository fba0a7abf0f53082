// The audit trail server written in Python from the packet layout
// (main/databases/tests/data/audit_listener.py) on 127.0.0.1 at a port of the
// system's choosing, and the events it received.
#pragma once

#include <regex>
#include <string>
#include <vector>

#include "testsupport/peer_process.h"

namespace qm::test {

struct Packet {
    std::string type, text;
};

class AuditListener {
public:
    explicit AuditListener(const char* mode)
        : m_peer({"/usr/bin/python3", QM_SOURCE_DIR "/main/databases/tests/data/audit_listener.py", mode})
    {
        if (const auto port = m_peer.Expect("PORT (\\d+)"))
            m_port = std::stoi(*port);
    }
    int Port() const { return m_port; }
    std::vector<Packet> Packets()
    {
        std::vector<Packet> packets;
        const std::string output = m_peer.Output();
        const std::regex line("PACKET \\d+ \\{[^\\n]*\"type\": (\\d+), \"text\": \"([^\"]*)\"");
        for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
            packets.push_back({(*it)[1].str(), (*it)[2].str()});
        return packets;
    }
    std::string Output() { return m_peer.Output(); }

private:
    PeerProcess m_peer;
    int m_port = 0;
};

}  // namespace qm::test
