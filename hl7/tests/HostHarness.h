// Test harness: the dlopen test host as a child process driven over pipes,
// and the python3-hl7 peer run as a command.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hl7test {

using namespace std::chrono_literals;
constexpr auto kWait = 60s;  // generous: only a hang runs into it

using Fields = std::map<std::string, std::string>;
using Environment = std::map<std::string, std::string>;

// "key=value" words of a host line, or tab-separated pairs of a peer line.
Fields ParseWords(const std::string& line, char separator);

class HostProcess {
public:
    explicit HostProcess(const Environment& environment = {});
    ~HostProcess();
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    // Sends one command and returns the first new line that starts with `reply`.
    std::string Command(const std::string& command, const std::string& reply);
    // Starts a listener (after "startup"), returns its port; fails the test on error.
    uint16_t StartListener(const std::string& name, const std::string& options = "");

    std::vector<std::string> Lines();
    // Waits until `predicate` holds for the lines seen so far.
    bool WaitFor(const std::function<bool(const std::vector<std::string>&)>& predicate,
                 std::chrono::seconds timeout = kWait);
    // Lines "cb NAME EVENT ..." counted by event word (connect, disconnect, ...).
    size_t CountEvents(const std::string& event, const std::string& name = "");
    bool WaitForEvents(const std::string& event, size_t count, const std::string& name = "");
    // Events per connection, in order: {connection -> [connect, received, ...]}.
    std::map<std::string, std::vector<std::string>> EventsByConnection(const std::string& name = "");
    // Callback events ("connect", "received", ...) logged after line `mark`.
    std::vector<std::string> EventsSince(size_t mark, const std::string& name = "");
    size_t LineCount();
    // The message callback line (adt_a01, adt_a08, other) as key=value fields.
    std::vector<Fields> MessageCallbacks(const std::string& name = "");

private:
    void ReadLoop();

    pid_t pid_ = -1;
    int toHost_ = -1;
    int fromHost_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    bool ended_ = false;
};

struct CommandResult {
    int status = -1;
    std::string output;
};

// Runs a shell command with standard input from `input` (may be empty).
CommandResult RunCommand(const std::string& command, const std::string& input = "");

// Runs the python3-hl7 peer with "exchange" and returns one field set per case.
std::vector<Fields> Exchange(const std::string& casesJson);
std::string JsonString(const std::string& text);
// A case that sends `message` with MLLPClient.send_message.
std::string MessageCase(uint16_t port, const std::string& message);

// An HL7 v2 message; segments end with a carriage return.
std::string AdtMessage(const std::string& type, const std::string& control, const std::string& msh15 = "",
                       const std::string& msh16 = "", const std::string& version = "2.5");

std::string PythonPeer();  // "/usr/bin/python3 .../hl7_peer.py"

class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return path_; }
    std::string Write(const std::string& name, const std::string& content) const;

private:
    std::string path_;
};

}  // namespace hl7test
