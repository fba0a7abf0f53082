// The channel between instances of the program: the running instance of a
// name listens on a Unix-domain socket next to its lock file (in the user's
// private runtime folder); a later instance asks it whether it has a window
// of a class or title, hands it window messages and asks it to come to the
// front. Only processes of the same user are answered.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/wnd.h"

// One request on the wire (both ends are this program on this machine).
struct _OSPInstanceRequest {
    enum Kind : uint32_t { kFind = 1, kSend = 2, kActivate = 3 };
    uint32_t kind;
    uint32_t message;
    uint64_t wParam;
    int64_t lParam;
    char className[128];
    char title[256];
};
static_assert(sizeof(_OSPInstanceRequest) == 408, "instance request layout");

// The running instance's side: answers requests for its window on the UI
// thread while it lives.
class COSPInstanceChannel {
public:
    COSPInstanceChannel();
    ~COSPInstanceChannel();
    COSPInstanceChannel(const COSPInstanceChannel&) = delete;
    COSPInstanceChannel& operator=(const COSPInstanceChannel&) = delete;

    // The socket path of a name, in the lock files' folder; empty when there
    // is no private folder.
    static std::string ChannelPath(const char* name);

    // Starts listening for the name with the class name the window answers to.
    BOOL Open(const char* name);
    void Close();
    BOOL IsOpen() const;
    // The window requests are for (null: none yet).
    void SetWindow(CWnd* window);

    // The other side: sends one request to the running instance of the name
    // and waits for its answer. FALSE when it cannot be reached.
    static BOOL Call(const char* name, const _OSPInstanceRequest& request, int64_t* result);

private:
    struct Listener;
    std::unique_ptr<Listener> m_listener;
};
