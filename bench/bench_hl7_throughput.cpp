// Acknowledged HL7 messages per second from many concurrent MLLP clients:
// libHl7Gate.so (loaded with dlopen, as a host would) against python3-hl7's
// asyncio MLLP server, both answering one message per connection.
//
//   bench_hl7_throughput [clients] [messages]
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "hl7gate/Hl7Gate.h"

namespace {

// For a positive message count, acknowledged and failed add up to it, because Drive counts each
// serial once, in one of the two.
struct Result {
    long acknowledged = 0;
    long failed = 0;
    double seconds = 0;
    // Failed exchanges add nothing to the rate, but their time still counts: 9000 acknowledged and
    // 1000 failed in 3 s give 3000 msg/s.
    double Rate() const { return seconds > 0 ? acknowledged / seconds : 0; }
};

// Builds an ADT^A01 in MLLP framing: 0x0B opens the block, 0x1C and a carriage return close it.
// The control ID in MSH-10 differs for each serial (serial 7 gives B7), so Exchange can tie the
// answer to its message.
std::string Frame(long serial) {
    const std::string control = "B" + std::to_string(serial);
    return "\x0bMSH|^~\\&|BENCH|BF|GATE|GF|20240101120000||ADT^A01^ADT_A01|" + control +
           "|P|2.5\rEVN|A01|20240101120000\rPID|1||" + control + "||Doe^John||19700101|M\rPV1|1|I|W^1^2\r\x1c\r";
}

// One connection: send one framed message, read to the end, check MSA-2.
bool Exchange(uint16_t port, long serial) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    // The limit holds for each recv, not for the whole exchange. A silent server makes recv return
    // -1 after 10 s, and the message counts as failed instead of blocking its thread forever.
    timeval timeout{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
        const std::string frame = Frame(serial);
        // MSG_NOSIGNAL turns a connection closed by the server into an error return; a SIGPIPE
        // would end the whole benchmark.
        if (::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size())) {
            std::string reply;
            char buffer[4096];
            ssize_t got;
            // TCP may deliver the reply in pieces, so the end block is looked for in the collected
            // text. Stopping there avoids waiting out the timeout when the server keeps the
            // connection open.
            while ((got = ::recv(fd, buffer, sizeof(buffer), 0)) > 0) {
                reply.append(buffer, static_cast<size_t>(got));
                if (reply.size() >= 2 && reply.compare(reply.size() - 2, 2, "\x1c\r") == 0) break;
            }
            // Only an AA acknowledgement counts; an error or reject code, or no reply, is a
            // failure.
            ok = reply.find("MSA|AA|B" + std::to_string(serial)) != std::string::npos;
        }
    }
    ::close(fd);
    return ok;
}

Result Drive(uint16_t port, int clients, long messages) {
    std::atomic<long> next{0}, acknowledged{0}, failed{0};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&] {
            // The atomic increment hands each serial to one thread. The conditional picks one of
            // the two counters, and the ++ outside the parentheses applies to that one.
            for (long serial; (serial = next++) < messages;) (Exchange(port, serial) ? acknowledged : failed)++;
        });
    // The threads hold references to the locals above, so they must end before the counters are
    // read and the function returns.
    for (std::thread& thread : threads) thread.join();
    Result result;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.acknowledged = acknowledged;
    result.failed = failed;
    return result;
}

// Binding with port 0 lets the kernel choose a port, which getsockname reads back. The socket is
// closed before returning, so the port is not reserved for the caller; 0 means failure.
uint16_t FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

bool MeasureOurs(int clients, long messages, Result& result) {
    void* library = ::dlopen(HL7GATE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "dlopen: %s\n", ::dlerror());
        return false;
    }
    // decltype takes only the function types from the header, so nothing here links against the
    // library.
    auto startup = reinterpret_cast<decltype(&Hl7Gate_NetStartup)>(::dlsym(library, "Hl7Gate_NetStartup"));
    auto start = reinterpret_cast<decltype(&Hl7Gate_Start)>(::dlsym(library, "Hl7Gate_Start"));
    auto stop = reinterpret_cast<decltype(&Hl7Gate_Stop)>(::dlsym(library, "Hl7Gate_Stop"));
    if (startup == nullptr || start == nullptr || stop == nullptr || startup() != 0) return false;
    Hl7GateConfig config{};
    config.version = 1;
    config.ipVersion = 4;
    config.bindAddress = "127.0.0.1";
    config.onAdtA01 = [](Hl7GateMessageRecord*, void*) {};
    Hl7GateHandle handle = nullptr;
    // Starting with the code that the loop retries on lets the first attempt run. Any other
    // result, success included, ends the loop; a retry takes a new port, as another process may
    // have claimed the last one.
    uint32_t rc = 10048;
    for (int attempt = 0; attempt < 20 && rc == 10048; ++attempt) {
        config.port = FreePort();
        rc = start(&config, &handle);
    }
    if (rc != 0) {
        std::fprintf(stderr, "Hl7Gate_Start: %u\n", rc);
        return false;
    }
    result = Drive(config.port, clients, messages);
    stop(handle);
    return true;  // the library stays loaded: its workers live until exit
}

bool MeasurePython(int clients, long messages, Result& result) {
    int toServer[2];
    int fromServer[2];
    if (::pipe(toServer) != 0 || ::pipe(fromServer) != 0) return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(toServer[0], 0);
        ::dup2(fromServer[1], 1);
        ::close(toServer[1]);
        ::close(fromServer[0]);
        ::execl("/usr/bin/python3", "python3", BENCH_PYTHON_SERVER, static_cast<char*>(nullptr));
        // _Exit skips the exit handlers and stdio flushing inherited from the parent, whose
        // buffered output could otherwise appear twice.
        std::_Exit(127);
    }
    ::close(toServer[0]);
    ::close(fromServer[1]);
    char line[64] = {};
    // Reading single bytes stops exactly at the newline, and the bound keeps a final zero byte for
    // sscanf.
    size_t used = 0;
    while (used + 1 < sizeof(line) && ::read(fromServer[0], line + used, 1) == 1 && line[used] != '\n') ++used;
    unsigned port = 0;
    // If the server could not start, its end of the pipe closes, the line stays empty and nothing
    // is driven.
    const bool listening = std::sscanf(line, "PORT %u", &port) == 1;
    if (listening) result = Drive(static_cast<uint16_t>(port), clients, messages);
    ::close(toServer[1]);  // the server ends when its input closes
    ::close(fromServer[0]);
    // Waiting has to follow the closes: with its input still open the server would keep running
    // and this call would block.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return listening;
}

void Print(const char* name, const Result& result) {
    std::printf("%-26s %8ld acknowledged %6ld failed %8.2f s %10.0f msg/s\n", name, result.acknowledged,
                result.failed, result.seconds, result.Rate());
}

}  // namespace

int main(int argc, char** argv) {
    const int clients = argc > 1 ? std::atoi(argv[1]) : 64;
    const long messages = argc > 2 ? std::atol(argv[2]) : 10000;
    std::printf("hl7 throughput: %d concurrent clients, %ld messages, one message per connection\n", clients,
                messages);
    Result ours, python;
    if (!MeasureOurs(clients, messages, ours)) return 1;
    if (!MeasurePython(clients, messages, python)) return 1;
    Print("Hl7Gate", ours);
    Print("python3-hl7 asyncio MLLP", python);
    if (python.Rate() > 0) std::printf("ratio Hl7Gate / python3-hl7: %.2f\n", ours.Rate() / python.Rate());
    // The exit status is 0 only if neither side failed a message, whatever the ratio.
    return ours.failed == 0 && python.failed == 0 ? 0 : 1;
}
