// Start, stop, start-up order, configuration read-back and side-by-side listeners.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "HostHarness.h"

namespace hl7test {
namespace ListenerLifecycleTest {

std::string StartResult(HostProcess& host, const std::string& name, const std::string& options) {
    return ParseWords(host.Command("start " + name + " " + options, "start " + name + " "), ' ')["rc"];
}

bool Answers(uint16_t port, const std::string& control) {
    const std::vector<Fields> results = Exchange("[" + MessageCase(port, AdtMessage("ADT^A01", control)) + "]");
    if (results.size() != 1) return false;
    Fields reply = results[0];
    return reply["MSA.2"] == control;
}

TEST(ListenerLifecycleTest, StartBeforeStartupAndAfterShutdownReports10093) {
    HostProcess host;
    EXPECT_EQ(StartResult(host, "L", ""), "10093");
    EXPECT_EQ(host.Command("startup", "startup"), "startup rc=0");
    EXPECT_EQ(host.Command("startup", "startup"), "startup rc=0");  // a second start-up is harmless
    EXPECT_EQ(StartResult(host, "L", ""), "0");
    EXPECT_EQ(host.Command("shutdown", "shutdown"), "shutdown rc=0");
    EXPECT_EQ(StartResult(host, "M", ""), "10093");
    EXPECT_EQ(host.Command("startup", "startup"), "startup rc=0");
    EXPECT_EQ(StartResult(host, "M", ""), "0");
}

TEST(ListenerLifecycleTest, PortInUseReports10048AndGivesNoHandle) {
    HostProcess host;
    host.Command("startup", "startup");
    const uint16_t port = host.StartListener("L");
    EXPECT_EQ(StartResult(host, "M", "port=" + std::to_string(port)), "10048");
    EXPECT_EQ(ParseWords(host.Command("info M", "info M"), ' ')["rc"], "87");
    EXPECT_TRUE(Answers(port, "STILL"));
}

TEST(ListenerLifecycleTest, RefusedArgumentsReport87) {
    HostProcess host;
    host.Command("startup", "startup");
    for (const char* options : {"ip=5", "port=0", "version=0", "version=2", "bind=null"}) {
        SCOPED_TRACE(options);
        EXPECT_EQ(StartResult(host, "L", options), "87");
    }
    EXPECT_EQ(host.Command("stop none", "stop none"), "stop none rc=87");
}

TEST(ListenerLifecycleTest, UnresolvableBindAddressFailsTheStart) {
    HostProcess host;
    host.Command("startup", "startup");
    EXPECT_EQ(StartResult(host, "L", "bind=no-such-host.invalid"), "10014");
}

TEST(ListenerLifecycleTest, GetInfoReportsTheListenerAsStarted) {
    HostProcess host;
    host.Command("startup", "startup");
    const uint16_t any = host.StartListener("any", "bind=- app=APP fac=FAC");
    const uint16_t loop = host.StartListener("loop", "app=null");

    Fields info = ParseWords(host.Command("info any", "info any"), ' ');
    EXPECT_EQ(info["rc"], "0");
    EXPECT_EQ(info["bind"], "0.0.0.0:" + std::to_string(any));
    EXPECT_EQ(info["port"], std::to_string(any));
    EXPECT_EQ(info["ip"], "4");
    EXPECT_EQ(info["app"], "APP");
    EXPECT_EQ(info["fac"], "FAC");
    EXPECT_EQ(info["names_same"], "yes");  // the host's own pointers come back
    EXPECT_EQ(info["context"], "null");
    EXPECT_EQ(info["callbacks"], "same");

    info = ParseWords(host.Command("info loop", "info loop"), ' ');
    EXPECT_EQ(info["bind"], "127.0.0.1:" + std::to_string(loop));
    EXPECT_EQ(info["app"], "(null)");

    EXPECT_EQ(host.Command("info any version=0", "info any"), "info any rc=87 untouched=yes");

    const uint16_t any6 = host.StartListener("any6", "bind=- ip=6");
    info = ParseWords(host.Command("info any6", "info any6"), ' ');
    EXPECT_EQ(info["bind"], "[::]:" + std::to_string(any6));
    EXPECT_EQ(info["ip"], "6");
    EXPECT_TRUE(Answers(any, "ANY"));
}

TEST(ListenerLifecycleTest, RestartOnTheSamePortAfterStop) {
    HostProcess host;
    host.Command("startup", "startup");
    const uint16_t port = host.StartListener("L");
    ASSERT_TRUE(Answers(port, "BEFORE"));
    EXPECT_EQ(host.Command("stop L", "stop L"), "stop L rc=0");
    EXPECT_FALSE(Answers(port, "STOPPED"));
    EXPECT_EQ(StartResult(host, "L2", "port=" + std::to_string(port)), "0");
    EXPECT_TRUE(Answers(port, "AFTER"));
}

TEST(ListenerLifecycleTest, TwoListenersSideBySideAndStoppingOneLeavesTheOther) {
    HostProcess host;
    host.Command("startup", "startup");
    const uint16_t first = host.StartListener("A");
    const uint16_t second = host.StartListener("B");
    EXPECT_TRUE(Answers(first, "A1"));
    EXPECT_TRUE(Answers(second, "B1"));
    EXPECT_EQ(host.Command("stop A", "stop A"), "stop A rc=0");
    EXPECT_TRUE(Answers(second, "B2"));
    EXPECT_FALSE(Answers(first, "A2"));
    ASSERT_EQ(host.MessageCallbacks("A").size(), 1u);
    ASSERT_EQ(host.MessageCallbacks("B").size(), 2u);
}

TEST(ListenerLifecycleTest, StopDoesNotWaitForAnIdleClientWhoseLaterCallbacksHaveNoContext) {
    HostProcess host(Environment{{"HL7GATE_IDLE_TIMEOUT_MS", "2000"}});
    host.Command("startup", "startup");
    const uint16_t port = host.StartListener("L");
    std::vector<Fields> idle;
    std::thread client([&] { idle = Exchange("[{\"port\": " + std::to_string(port) + ", \"mode\": \"idle\"}]"); });
    ASSERT_TRUE(host.WaitForEvents("connect", 1, "L"));
    EXPECT_EQ(host.Command("stop L", "stop L"), "stop L rc=0");
    client.join();
    ASSERT_EQ(idle.size(), 1u);
    EXPECT_EQ(idle[0]["reply"], "none");
    // The idle connection is finished by the inactivity limit after the stop.
    EXPECT_TRUE(host.WaitForEvents("disconnect", 1, "-"));
    EXPECT_EQ(host.CountEvents("disconnect", "L"), 0u);
}

}  // namespace ListenerLifecycleTest
}  // namespace hl7test

namespace hl7test {
namespace ListenerLifecycleTest {

TEST(ListenerAcceptErrorTest, ListenerThatCannotPrepareTheNextAcceptReportsItAndStops) {
    HostProcess host;
    host.Command("startup", "startup");
    const uint16_t port = host.StartListener("L");
    // Without the sockets layer the next accept cannot be prepared.
    EXPECT_EQ(host.Command("shutdown", "shutdown"), "shutdown rc=0");
    const std::vector<Fields> results = Exchange("[" + MessageCase(port, AdtMessage("ADT^A01", "LOST")) + "]");
    ASSERT_EQ(results.size(), 1u);
    Fields result = results[0];
    EXPECT_EQ(result["reply"], "none");
    ASSERT_TRUE(host.WaitForEvents("accept_error", 1, "L"));
    EXPECT_EQ(host.CountEvents("connect"), 0u);  // that connection was closed without callbacks
    // No accept is pending any more, so the stop waits out its limit and then returns.
    EXPECT_EQ(host.Command("stop L", "stop L"), "stop L rc=0");
}

}  // namespace ListenerLifecycleTest
}  // namespace hl7test
