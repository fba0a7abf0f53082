// Peers that misbehave: each connection ends in connect and disconnect
// callbacks without a reply, and the listener goes on serving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostHarness.h"

namespace hl7test {
namespace ListenerBadPeerTest {

std::string Hex(const std::string& bytes) {
    std::string hex;
    for (unsigned char c : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof(pair), "%02x", c);
        hex += pair;
    }
    return hex;
}

std::string Framed(const std::string& message) { return "\x0b" + message + "\x1c\r"; }

std::string ChunksCase(uint16_t port, const std::vector<std::string>& chunks) {
    std::string json = "{\"port\": " + std::to_string(port) + ", \"mode\": \"chunks\", \"pause\": 0.3, \"chunks\": [";
    for (size_t i = 0; i < chunks.size(); ++i) json += (i ? ",\"" : "\"") + Hex(chunks[i]) + "\"";
    return json + "]}";
}

struct BadPeer {
    const char* name;
    std::string (*makeCase)(uint16_t port);
    std::vector<std::string> events;
    bool needsIdleLimit;  // only the inactivity limit ends this peer
};

const std::vector<std::string> kConnectDisconnect = {"connect", "disconnect"};

const BadPeer kBadPeers[] = {
    {"wrong first byte",
     [](uint16_t port) {
         return "{\"port\": " + std::to_string(port) + ", \"mode\": \"raw\", \"hex\": \"" +
                Hex("\n" + Framed(AdtMessage("ADT^A01", "B1"))) + "\"}";
     },
     kConnectDisconnect, false},
    {"frame split into pieces and abandoned",
     [](uint16_t port) {
         const std::string frame = Framed(AdtMessage("ADT^A01", "B2"));
         return ChunksCase(port, {frame.substr(0, 5), frame.substr(5, 30)});
     },
     kConnectDisconnect, true},
    {"connects and closes", [](uint16_t port) { return "{\"port\": " + std::to_string(port) + ", \"mode\": \"connect_close\"}"; },
     kConnectDisconnect, false},
    {"oversized frame",
     [](uint16_t port) {
         return "{\"port\": " + std::to_string(port) + ", \"mode\": \"oversized\", \"size\": " +
                std::to_string(17 * 1024 * 1024) + "}";
     },
     kConnectDisconnect, false},
    {"idle peer", [](uint16_t port) { return "{\"port\": " + std::to_string(port) + ", \"mode\": \"idle\"}"; },
     kConnectDisconnect, true},
    {"NUL byte before the end marker",
     [](uint16_t port) { return ChunksCase(port, {std::string("\x0bMSH|^~\\&|A\0B\x1c\r", 15)}); },
     kConnectDisconnect, true},
    {"message that does not parse",
     [](uint16_t port) { return ChunksCase(port, {Framed("MSH|^~\\&|too|short\r")}); },
     {"connect", "received", "disconnect"}, false},
    {"message that is not HL7",
     [](uint16_t port) { return ChunksCase(port, {Framed("GET / HTTP/1.0\r\n\r\n")}); },
     {"connect", "received", "disconnect"}, false},
};

class ListenerBadPeerTest : public ::testing::TestWithParam<BadPeer> {};

TEST_P(ListenerBadPeerTest, EndsWithoutReplyAndTheListenerKeepsServing) {
    const BadPeer& peer = GetParam();
    // Peers that only the inactivity limit ends get a short one; the others
    // keep the default, so that nothing but the fault under test ends them.
    HostProcess host(peer.needsIdleLimit ? Environment{{"HL7GATE_IDLE_TIMEOUT_MS", "1500"}} : Environment{});
    ASSERT_EQ(host.Command("startup", "startup"), "startup rc=0");
    const uint16_t port = host.StartListener("L");

    const size_t mark = host.LineCount();
    const std::vector<Fields> results = Exchange("[" + peer.makeCase(port) + "]");
    ASSERT_EQ(results.size(), 1u);
    Fields result = results[0];
    EXPECT_EQ(result["reply"], "none") << result["error"];
    if (result.count("closed_by")) {
        EXPECT_EQ(result["closed_by"], "listener");
    }
    ASSERT_TRUE(host.WaitForEvents("disconnect", 1));
    EXPECT_EQ(host.EventsSince(mark, "L"), peer.events);

    const std::vector<Fields> after = Exchange("[" + MessageCase(port, AdtMessage("ADT^A01", "AFTER")) + "]");
    ASSERT_EQ(after.size(), 1u);
    Fields reply = after[0];
    EXPECT_EQ(reply["MSA.2"], "AFTER");
}

INSTANTIATE_TEST_SUITE_P(Peers, ListenerBadPeerTest, ::testing::ValuesIn(kBadPeers),
                         [](const ::testing::TestParamInfo<BadPeer>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

TEST(ListenerSlowPeerTest, FrameSplitIntoPiecesWithPausesIsAnswered) {
    HostProcess host;
    ASSERT_EQ(host.Command("startup", "startup"), "startup rc=0");
    const uint16_t port = host.StartListener("L");
    const std::string frame = Framed(AdtMessage("ADT^A01", "SLOW"));
    const size_t mark = host.LineCount();
    const std::vector<Fields> results =
        Exchange("[" + ChunksCase(port, {frame.substr(0, 1), frame.substr(1, 40), frame.substr(41, frame.size() - 42),
                                         frame.substr(frame.size() - 1)}) + "]");
    ASSERT_EQ(results.size(), 1u);
    Fields reply = results[0];
    EXPECT_EQ(reply["MSA.2"], "SLOW");
    ASSERT_TRUE(host.WaitForEvents("disconnect", 1));
    EXPECT_EQ(host.EventsSince(mark, "L"),
              (std::vector<std::string>{"connect", "received", "adt_a01", "replied", "disconnect"}));
}

}  // namespace ListenerBadPeerTest
}  // namespace hl7test
