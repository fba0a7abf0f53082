// An outside host of libHl7Gate.so for the tests and the benchmark: loads the
// library with dlopen, runs commands read from standard input, one a line,
// and logs each result and each callback as one line on standard output.
//
//   startup | shutdown
//   start NAME [port=N|auto] [ip=4|6] [bind=TEXT|-|null] [ack=AA|AE|AR]
//              [reply=generated|custom] [app=TEXT|null] [fac=TEXT|null]
//              [context=yes|no] [log=on|off]
//   stop NAME | info NAME [version=N] | counts NAME | quit
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

#include "hl7gate/Hl7Gate.h"

namespace {

struct Library {
    decltype(&Hl7Gate_NetStartup) netStartup;
    decltype(&Hl7Gate_NetShutdown) netShutdown;
    decltype(&Hl7Gate_Start) start;
    decltype(&Hl7Gate_Stop) stop;
    decltype(&Hl7Gate_GetInfo) getInfo;
    decltype(&Hl7_MakeMessage) makeMessage;
    decltype(&Hl7_FreeMessage) freeMessage;
} gate;

struct Listener {
    std::string name;
    std::string ack = "AA";
    bool customReply = false;
    bool log = true;
    std::string app, fac;
    bool appNull = false, facNull = false;
    Hl7GateHandle handle = nullptr;
    Hl7GateConfig config{};
    std::atomic<long> messages{0}, replies{0}, disconnects{0};
};

std::mutex outputMutex;
std::map<std::string, std::unique_ptr<Listener>> listeners;
thread_local void* currentConnection = nullptr;

void Say(const char* format, ...) {
    std::lock_guard lock(outputMutex);
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

const char* Text(const char* value) { return value != nullptr ? value : "(null)"; }

Listener* Of(void* context) { return static_cast<Listener*>(context); }
const char* NameOf(void* context) { return context != nullptr ? Of(context)->name.c_str() : "-"; }
bool Logs(void* context) { return context == nullptr || Of(context)->log; }

void OnConnect(void* context, void* connection) {
    if (Logs(context)) Say("cb %s connect %p", NameOf(context), connection);
}

void OnMessageReceived(void* context, void* connection) {
    currentConnection = connection;
    if (Logs(context)) Say("cb %s received %p", NameOf(context), connection);
}

void OnReplySent(void* context, void* connection) {
    if (context != nullptr) ++Of(context)->replies;
    if (Logs(context)) Say("cb %s replied %p", NameOf(context), connection);
}

void OnDisconnect(void* context, void* connection) {
    if (context != nullptr) ++Of(context)->disconnects;
    if (Logs(context)) Say("cb %s disconnect %p", NameOf(context), connection);
}

void OnAcceptError(void* context) { Say("cb %s accept_error", NameOf(context)); }

void HandleMessage(const char* kind, Hl7GateMessageRecord* record, void* context) {
    Listener* listener = Of(context);
    if (listener != nullptr) ++listener->messages;
    const bool adt = std::strcmp(kind, "other") != 0;
    if (Logs(context)) {
        int pv2Fields = 0;
        if (adt)
            for (int i = 1; i < HL7GATE_PV2_ELEMENTS; ++i) pv2Fields += record->pv2[i] != nullptr;
        int mshFields = 0;
        for (int i = 1; i < HL7GATE_MSH_ELEMENTS; ++i) mshFields += record->msh[i] != nullptr;
        Say("cb %s %s %p type=%s control=%s version=%u msh_fields=%d reply_app=%s reply_fac=%s ack_type=%s "
            "pid3=%s pid39=%s pv1_2=%s pv2_fields=%d raw_length=%zu",
            NameOf(context), kind, currentConnection, Text(record->msh[7]), Text(record->msh[8]), record->hl7Version,
            mshFields, Text(record->replyMsh[1]), Text(record->replyMsh[2]), Text(record->replyMsh[7]),
            adt ? Text(record->pid[3]) : "-", adt ? Text(record->pid[39]) : "-", adt ? Text(record->pv1[2]) : "-",
            pv2Fields, std::strlen(record->rawMessage));
    }
    if (listener == nullptr) return;
    if (listener->ack != "AA") {
        record->msa[1] = listener->ack.c_str();
        record->msa[3] = "rejected by host";
    }
    if (listener->customReply) {
        const char* msh[HL7GATE_MSH_ELEMENTS];
        const char* msa[HL7GATE_MSA_ELEMENTS];
        for (int i = 0; i < HL7GATE_MSH_ELEMENTS; ++i) msh[i] = record->replyMsh[i];
        for (int i = 0; i < HL7GATE_MSA_ELEMENTS; ++i) msa[i] = record->msa[i];
        msa[3] = "custom reply";
        record->replyText = gate.makeMessage(msh, 1, msa);
    }
}

void OnAdtA01(Hl7GateMessageRecord* record, void* context) { HandleMessage("adt_a01", record, context); }
void OnAdtA08(Hl7GateMessageRecord* record, void* context) { HandleMessage("adt_a08", record, context); }
void OnOther(Hl7GateMessageRecord* record, void* context) { HandleMessage("other", record, context); }

uint16_t FreePort(int ipVersion) {
    const int fd = ::socket(ipVersion == 6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_storage address{};
    socklen_t length;
    if (ipVersion == 6) {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
        v6->sin6_family = AF_INET6;
        v6->sin6_addr = in6addr_loopback;
        length = sizeof(*v6);
    } else {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
        v4->sin_family = AF_INET;
        v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof(*v4);
    }
    uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(ipVersion == 6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                    : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    ::close(fd);
    return port;
}

std::map<std::string, std::string> Options(std::istringstream& words) {
    std::map<std::string, std::string> options;
    std::string word;
    while (words >> word) {
        const size_t equals = word.find('=');
        if (equals == std::string::npos) options[word] = "";
        else options[word.substr(0, equals)] = word.substr(equals + 1);
    }
    return options;
}

std::string Option(const std::map<std::string, std::string>& options, const char* key, const char* fallback) {
    const auto found = options.find(key);
    return found != options.end() ? found->second : fallback;
}

void Start(const std::string& name, const std::map<std::string, std::string>& options) {
    auto listener = std::make_unique<Listener>();
    listener->name = name;
    listener->ack = Option(options, "ack", "AA");
    listener->customReply = Option(options, "reply", "generated") == "custom";
    listener->log = Option(options, "log", "on") == "on";
    listener->app = Option(options, "app", "");
    listener->fac = Option(options, "fac", "");
    listener->appNull = listener->app == "null";
    listener->facNull = listener->fac == "null";
    const std::string bind = Option(options, "bind", "127.0.0.1");
    const std::string portText = Option(options, "port", "auto");
    const int ipVersion = std::stoi(Option(options, "ip", "4"));

    Hl7GateConfig& config = listener->config;
    config.version = static_cast<uint16_t>(std::stoi(Option(options, "version", "1")));
    config.applicationName = listener->appNull ? nullptr : listener->app.c_str();
    config.facilityName = listener->facNull ? nullptr : listener->fac.c_str();
    config.ipVersion = static_cast<uint16_t>(ipVersion);
    config.bindAddress = bind == "null" ? nullptr : bind == "-" ? "" : bind.c_str();
    config.onConnect = OnConnect;
    config.onMessageReceived = OnMessageReceived;
    config.onReplySent = OnReplySent;
    config.onDisconnect = OnDisconnect;
    config.onAdtA01 = OnAdtA01;
    config.onAdtA08 = OnAdtA08;
    config.onOtherMessage = OnOther;
    config.onAcceptError = OnAcceptError;
    config.context = Option(options, "context", "yes") == "yes" ? listener.get() : nullptr;

    uint32_t rc = 0;
    for (int attempt = 0; attempt < 20; ++attempt) {
        config.port = portText == "auto" ? FreePort(ipVersion == 6 ? 6 : 4) : static_cast<uint16_t>(std::stoi(portText));
        rc = gate.start(&config, &listener->handle);
        if (rc != 10048 || portText != "auto") break;
    }
    Say("start %s rc=%u port=%u", name.c_str(), rc, config.port);
    if (rc == 0) listeners[name] = std::move(listener);
}

void Info(const std::string& name, const std::map<std::string, std::string>& options) {
    const auto found = listeners.find(name);
    Hl7GateConfig info;
    std::memset(&info, 0x5A, sizeof(info));
    info.version = static_cast<uint16_t>(std::stoi(Option(options, "version", "1")));
    const uint32_t rc = gate.getInfo(found != listeners.end() ? found->second->handle : nullptr, &info);
    if (rc != 0) {
        Say("info %s rc=%u untouched=%s", name.c_str(), rc, info.port == 0x5A5A ? "yes" : "no");
        return;
    }
    const Hl7GateConfig& given = found->second->config;
    const bool sameCallbacks = info.onConnect == given.onConnect && info.onMessageReceived == given.onMessageReceived &&
                               info.onReplySent == given.onReplySent && info.onDisconnect == given.onDisconnect &&
                               info.onAdtA01 == given.onAdtA01 && info.onAdtA08 == given.onAdtA08 &&
                               info.onOtherMessage == given.onOtherMessage && info.onAcceptError == given.onAcceptError;
    Say("info %s rc=0 bind=%s port=%u ip=%u app=%s fac=%s names_same=%s context=%s callbacks=%s", name.c_str(),
        Text(info.bindAddress), info.port, info.ipVersion, Text(info.applicationName), Text(info.facilityName),
        info.applicationName == given.applicationName && info.facilityName == given.facilityName ? "yes" : "no",
        info.context == nullptr ? "null" : "set", sameCallbacks ? "same" : "different");
}

template <typename T>
bool Bind(void* library, const char* name, T& slot) {
    slot = reinterpret_cast<T>(::dlsym(library, name));
    return slot != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s path/to/libHl7Gate.so\n", argv[0]);
        return 2;
    }
    void* library = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "dlopen: %s\n", ::dlerror());
        return 1;
    }
    if (!Bind(library, "Hl7Gate_NetStartup", gate.netStartup) || !Bind(library, "Hl7Gate_NetShutdown", gate.netShutdown) ||
        !Bind(library, "Hl7Gate_Start", gate.start) || !Bind(library, "Hl7Gate_Stop", gate.stop) ||
        !Bind(library, "Hl7Gate_GetInfo", gate.getInfo) || !Bind(library, "Hl7_MakeMessage", gate.makeMessage) ||
        !Bind(library, "Hl7_FreeMessage", gate.freeMessage)) {
        std::fprintf(stderr, "dlsym: missing export\n");
        return 1;
    }
    Say("ready");

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command, name;
        words >> command;
        if (command == "startup") {
            Say("startup rc=%u", gate.netStartup());
        } else if (command == "shutdown") {
            Say("shutdown rc=%u", gate.netShutdown());
        } else if (command == "start") {
            words >> name;
            Start(name, Options(words));
        } else if (command == "stop") {
            words >> name;
            const auto found = listeners.find(name);
            const uint32_t rc = gate.stop(found != listeners.end() ? found->second->handle : nullptr);
            Say("stop %s rc=%u", name.c_str(), rc);
            // The record stays: connections still open may call back (with a null context).
            if (found != listeners.end()) found->second->handle = nullptr;
        } else if (command == "info") {
            words >> name;
            Info(name, Options(words));
        } else if (command == "counts") {
            words >> name;
            const auto found = listeners.find(name);
            if (found == listeners.end()) Say("counts %s unknown", name.c_str());
            else
                Say("counts %s messages=%ld replies=%ld disconnects=%ld", name.c_str(), found->second->messages.load(),
                    found->second->replies.load(), found->second->disconnects.load());
        } else if (command == "quit") {
            break;
        } else if (!command.empty()) {
            Say("unknown %s", command.c_str());
        }
    }
    Say("bye");
    std::fflush(stdout);
    // Leave without unloading: connections may still be calling back into us.
    std::_Exit(0);
}
