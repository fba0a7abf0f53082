// The seven exports of libHl7Gate.so.
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "Hl7Writer.h"
#include "IoService.h"
#include "Server.h"
#include "WinSockErrors.h"
#include "hl7gate/Hl7Gate.h"

using namespace Orvane;

extern "C" {

// The started flag is raised after Create returns, so a start-up that throws leaves it down and
// the next call tries again. Create hands back the existing service if there is one, so a start
// after a shutdown reuses the same workers.
HL7GATE_API uint32_t Hl7Gate_NetStartup(void) {
    if (Net::IoService::SocketsStarted()) return 0;
    try {
        Net::IoService::Create();
    } catch (const std::system_error& error) {
        return static_cast<uint32_t>(Net::WinSockErrorFrom(error.code()));
    } catch (...) {
        return Net::kErrorNotEnoughMemory;
    }
    Net::IoService::SetSocketsStarted(true);
    return 0;
}

HL7GATE_API uint32_t Hl7Gate_NetShutdown(void) {
    // The I/O service stays and serves a later start-up.
    Net::IoService::SetSocketsStarted(false);
    return 0;
}

HL7GATE_API uint32_t Hl7Gate_Start(const Hl7GateConfig* config, Hl7GateHandle* handle) {
    // The null tests come first because the later ones read through config.
    if (config == nullptr || handle == nullptr || config->version != HL7GATE_RECORD_VERSION ||
        (config->ipVersion != 4 && config->ipVersion != 6) || config->bindAddress == nullptr || config->port == 0)
        return Net::kErrorInvalidParameter;
    try {
        return Hl7::Server::Start(*config, handle);
    } catch (...) {
        // No exception may leave an extern "C" function, since the caller may be C code.
        return Net::kErrorNotEnoughMemory;
    }
}

HL7GATE_API uint32_t Hl7Gate_Stop(Hl7GateHandle handle) {
    if (handle == nullptr) return Net::kErrorInvalidParameter;
    Hl7::Server::Stop(handle);
    return 0;
}

HL7GATE_API uint32_t Hl7Gate_GetInfo(Hl7GateHandle handle, Hl7GateConfig* info) {
    // info is read before it is written: the caller has to set its version first.
    if (info == nullptr || info->version != HL7GATE_RECORD_VERSION || handle == nullptr)
        return Net::kErrorInvalidParameter;
    Hl7::Server* server = Hl7::Server::FromHandle(handle);
    Hl7GateConfig copy = *server->config;
    // This pointer leads into the server's own string, so it is valid no longer than that string.
    copy.bindAddress = server->listeningAddress.c_str();
    copy.context = nullptr;
    std::memcpy(info, &copy, sizeof(copy));
    return 0;
}

HL7GATE_API char* Hl7_MakeMessage(const char** msh, unsigned count, ...) {
    if (msh == nullptr) return nullptr;
    try {
        std::vector<Hl7::SegmentArray> further;
        va_list arguments;
        va_start(arguments, count);
        // count must not exceed the number of arrays passed, as va_arg cannot detect the end of
        // the list.
        for (unsigned i = 0; i < count; ++i) {
            const char** segment = va_arg(arguments, const char**);
            if (segment != nullptr) further.push_back(segment);  // a missing array contributes nothing
        }
        va_end(arguments);
        const std::string text = Hl7::WriteMessage(msh, further);
        // strdup allocates with malloc, which matches the free in Hl7_FreeMessage.
        return ::strdup(text.c_str());
    } catch (...) {
        return nullptr;
    }
}

HL7GATE_API void Hl7_FreeMessage(char* text) { std::free(text); }

}  // extern "C"
