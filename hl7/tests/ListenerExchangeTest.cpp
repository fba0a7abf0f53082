// End-to-end: the dlopen test host serves python3-hl7 peers.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "HostHarness.h"

namespace hl7test {
namespace ListenerExchangeTest {

class ListenerExchangeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(host.Command("startup", "startup"), "startup rc=0"); }

    // One exchange on a fresh connection, returning the peer's view and the
    // callback events of that connection.
    Fields ExchangeOne(const std::string& caseJson, std::vector<std::string>* events, const std::string& name = "L") {
        const size_t mark = host.LineCount();
        const size_t disconnects = host.CountEvents("disconnect");
        const std::vector<Fields> results = Exchange("[" + caseJson + "]");
        EXPECT_EQ(results.size(), 1u);
        EXPECT_TRUE(host.WaitForEvents("disconnect", disconnects + 1));
        if (events != nullptr) *events = host.EventsSince(mark, name);
        return results.empty() ? Fields{} : results.front();
    }

    HostProcess host;
};

TEST_F(ListenerExchangeTest, AdtA01IsAcknowledgedWithItsControlIdAndCallbacksInOrder) {
    const uint16_t port = host.StartListener("L", "app=GATEAPP fac=GATEFAC");
    std::vector<std::string> events;
    Fields reply = ExchangeOne(MessageCase(port, AdtMessage("ADT^A01^ADT_A01", "CTRL-0001")), &events);

    EXPECT_EQ(reply["reply"], "framed");
    EXPECT_EQ(reply["raw"].substr(0, 2), "0b");
    EXPECT_EQ(reply["raw"].substr(reply["raw"].size() - 4), "1c0d");
    EXPECT_EQ(reply["segments"], "MSH,MSA");
    EXPECT_EQ(reply["MSA.1"], "AA");
    EXPECT_EQ(reply["MSA.2"], "CTRL-0001");
    EXPECT_EQ(reply["MSH.9"], "ACK^A01^ACK");
    EXPECT_EQ(reply["MSH.3"], "RECVAPP");  // the sender's receiving application answers
    EXPECT_EQ(reply["MSH.4"], "RECVFAC");
    EXPECT_EQ(reply["MSH.5"], "SENDAPP");
    EXPECT_EQ(reply["MSH.6"], "SENDFAC");
    EXPECT_EQ(reply["MSH.7"], "20240101120000");
    EXPECT_EQ(reply["MSH.12"], "2.5");
    EXPECT_EQ(reply["MSH.count"], "22");  // 21 fields of version 2.5 plus the name
    EXPECT_EQ(reply["MSA.count"], "7");
    EXPECT_EQ(events, (std::vector<std::string>{"connect", "received", "adt_a01", "replied", "disconnect"}));

    const std::vector<Fields> messages = host.MessageCallbacks("L");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].at("control"), "CTRL-0001");
    EXPECT_EQ(messages[0].at("version"), "250");
    EXPECT_EQ(messages[0].at("pid3"), "PAT-CTRL-0001");
    EXPECT_EQ(messages[0].at("pv1_2"), "I");
    EXPECT_EQ(messages[0].at("pv2_fields"), "0");
    EXPECT_EQ(messages[0].at("ack_type"), "ACK^A01^ACK");
}

TEST_F(ListenerExchangeTest, AcknowledgementFollowsMsh15AndMsh16AgainstTheHostCode) {
    struct Row {
        const char* msh15;
        const char* msh16;
        bool replyAA, replyAE, replyAR;
    };
    const Row rows[] = {
        {"", "", true, true, true},      {"", "AL", true, true, true},    {"", "NE", false, false, false},
        {"", "ne", false, false, false}, {"", "ER", false, true, true},   {"", "SU", true, false, false},
        {"", "XX", true, true, true},    {"SU", "", true, false, false},  {"NE", "", false, false, false},
        {"ER", "", false, true, true},   {"al", "", true, true, true},    {"NE", "AL", true, true, true},
        {"AL", "NE", false, false, false}, {"al", "er", false, true, true}, {"ER", "su", true, false, false},
    };
    const char* codes[] = {"AA", "AE", "AR"};
    uint16_t ports[3];
    for (int i = 0; i < 3; ++i) ports[i] = host.StartListener(codes[i], std::string("ack=") + codes[i]);

    std::string cases = "[";
    std::vector<std::pair<const Row*, int>> order;
    int serial = 0;
    for (const Row& row : rows)
        for (int code = 0; code < 3; ++code) {
            if (!order.empty()) cases += ",";
            cases += MessageCase(ports[code], AdtMessage("ADT^A01^ADT_A01", "T" + std::to_string(serial++), row.msh15,
                                                         row.msh16));
            order.emplace_back(&row, code);
        }
    const std::vector<Fields> results = Exchange(cases + "]");
    ASSERT_EQ(results.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        const Row& row = *order[i].first;
        const int code = order[i].second;
        const bool due = code == 0 ? row.replyAA : code == 1 ? row.replyAE : row.replyAR;
        Fields result = results[i];
        SCOPED_TRACE(std::string("MSH-15=") + row.msh15 + " MSH-16=" + row.msh16 + " host=" + codes[code]);
        EXPECT_EQ(result["error"], "");
        EXPECT_EQ(result["reply"], due ? "framed" : "none");
        if (due) {
            EXPECT_EQ(result["MSA.1"], codes[code]);
            EXPECT_EQ(result["MSA.2"], "T" + std::to_string(i));
            EXPECT_EQ(result["MSA.3"], code == 0 ? "" : "rejected by host");
        }
    }
}

TEST_F(ListenerExchangeTest, TwoHundredConcurrentClientsEachGetTheirOwnControlId) {
    const uint16_t port = host.StartListener("L", "log=off");
    const CommandResult result = RunCommand(PythonPeer() + " concurrent " + std::to_string(port) + " 200");
    ASSERT_EQ(result.status, 0) << result.output;
    const size_t start = result.output.rfind("ok=");
    ASSERT_NE(start, std::string::npos) << result.output;
    Fields summary = ParseWords(result.output.substr(start, result.output.find('\n', start) - start), '\t');
    EXPECT_EQ(summary["ok"], "200") << result.output;
    EXPECT_EQ(summary["bad"], "0") << result.output;
    // The last disconnect callbacks may still be running when the peer has its replies.
    std::string counts;
    for (int attempt = 0; attempt < 600; ++attempt) {
        counts = host.Command("counts L", "counts L");
        if (counts == "counts L messages=200 replies=200 disconnects=200") break;
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(counts, "counts L messages=200 replies=200 disconnects=200");
}

TEST_F(ListenerExchangeTest, MllpSendCommandReceivesTheAcknowledgement) {
    const uint16_t port = host.StartListener("L");
    TempDir dir;
    const std::string file = dir.Write("message.hl7", "\x0b" + AdtMessage("ADT^A08^ADT_A01", "SEND-7") + "\x1c\r");
    const CommandResult result =
        RunCommand("/usr/bin/mllp_send -p " + std::to_string(port) + " --file " + file + " 127.0.0.1");
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("MSH|^~\\&|RECVAPP|RECVFAC|SENDAPP|SENDFAC|"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("|ACK^A08^ACK|SEND-7|"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("\rMSA|AA|SEND-7|"), std::string::npos) << result.output;
}

TEST_F(ListenerExchangeTest, MessageTypesReachTheirCallbacksWithTheDerivedAckType) {
    struct Row {
        const char* type;
        const char* callback;
        const char* ackType;
    };
    const Row rows[] = {
        {"ADT^A01^ADT_A01", "adt_a01", "ACK^A01^ACK"}, {"adt^a08", "adt_a08", "ACK^a08"},
        {"ADT^A04^ADT_A01", "other", "ACK^A04^ACK"},   {"ORU^R01^ORU_R01^X", "other", "ACK^R01^ACK"},
        {"ACK", "other", "ACK"},                       {"AB^C", "other", "ACKC"},
    };
    const uint16_t port = host.StartListener("L");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        const size_t before = host.MessageCallbacks("L").size();
        Fields reply = ExchangeOne(MessageCase(port, AdtMessage(row.type, "M1")), nullptr);
        EXPECT_EQ(reply["MSH.9"], row.ackType);
        const std::vector<Fields> messages = host.MessageCallbacks("L");
        ASSERT_EQ(messages.size(), before + 1);
        EXPECT_EQ(messages.back().at("kind"), row.callback);
        EXPECT_EQ(messages.back().at("ack_type"), row.ackType);
        if (std::string(row.callback) != "other") {
            EXPECT_EQ(messages.back().at("pid3"), "PAT-M1");
        }
    }
}

TEST_F(ListenerExchangeTest, RepliesFallBackToTheConfiguredNamesWhenReceivingFieldsAreEmpty) {
    const std::string message = "MSH|^~\\&|SENDAPP|SENDFAC|||20240101||ADT^A01|N1|P|2.4\rPID|1||P1\r";
    const uint16_t named = host.StartListener("named", "app=GATEAPP fac=GATEFAC");
    const uint16_t unnamed = host.StartListener("unnamed", "app=null fac=null");
    const std::vector<Fields> results = Exchange("[" + MessageCase(named, message) + "," + MessageCase(unnamed, message) + "]");
    ASSERT_EQ(results.size(), 2u);
    Fields first = results[0];
    Fields second = results[1];
    EXPECT_EQ(first["MSH.3"], "GATEAPP");
    EXPECT_EQ(first["MSH.4"], "GATEFAC");
    EXPECT_EQ(first["MSH.count"], "22");  // 2.4 defines 21 MSH fields
    EXPECT_EQ(second["reply"], "framed");
    EXPECT_EQ(second["MSH.3"], "");
    EXPECT_EQ(second["MSH.4"], "");
}

TEST_F(ListenerExchangeTest, HostReplyTextReplacesTheGeneratedAcknowledgement) {
    const uint16_t port = host.StartListener("L", "reply=custom ack=AE");
    const std::vector<Fields> results = Exchange("[" + MessageCase(port, AdtMessage("ADT^A01", "R1")) + "," +
                                                 MessageCase(port, AdtMessage("ADT^A01", "R2", "", "NE")) + "]");
    ASSERT_EQ(results.size(), 2u);
    Fields sent = results[0];
    Fields suppressed = results[1];
    EXPECT_EQ(sent["reply"], "framed");
    EXPECT_EQ(sent["MSA.1"], "AE");
    EXPECT_EQ(sent["MSA.2"], "R1");
    EXPECT_EQ(sent["MSA.3"], "custom reply");
    EXPECT_EQ(suppressed["reply"], "none");
    EXPECT_TRUE(host.WaitForEvents("disconnect", 2));
    EXPECT_EQ(host.CountEvents("replied"), 1u);
}

TEST_F(ListenerExchangeTest, OnlyTheFirstMessageOfAConnectionIsRead) {
    const uint16_t port = host.StartListener("L");
    std::string frames;
    for (const char* control : {"FIRST", "SECOND"}) frames += "\x0b" + AdtMessage("ADT^A01", control) + "\x1c\r";
    std::string hex;
    for (unsigned char c : frames) {
        char pair[3];
        std::snprintf(pair, sizeof(pair), "%02x", c);
        hex += pair;
    }
    std::vector<std::string> events;
    Fields reply = ExchangeOne("{\"port\": " + std::to_string(port) + ", \"mode\": \"raw\", \"hex\": \"" + hex + "\"}",
                               &events);
    EXPECT_EQ(reply["MSA.2"], "FIRST");
    EXPECT_EQ(reply["raw"].find("5345434f4e44"), std::string::npos);  // no second acknowledgement
    EXPECT_EQ(events, (std::vector<std::string>{"connect", "received", "adt_a01", "replied", "disconnect"}));
}

TEST_F(ListenerExchangeTest, Ipv6ListenerOnLoopbackServes) {
    const Fields started = ParseWords(host.Command("start V6 ip=6 bind=::1", "start V6"), ' ');
    ASSERT_EQ(started.at("rc"), "0");
    const std::string port = started.at("port");
    EXPECT_EQ(ParseWords(host.Command("info V6", "info V6"), ' ')["bind"], "[::1]:" + port);
    const std::vector<Fields> results = Exchange("[{\"host\": \"::1\", \"port\": " + port +
                                                 ", \"message\": " + JsonString(AdtMessage("ADT^A01", "SIX")) + "}]");
    ASSERT_EQ(results.size(), 1u);
    Fields reply = results[0];
    EXPECT_EQ(reply["MSA.2"], "SIX");
}

}  // namespace ListenerExchangeTest
}  // namespace hl7test
