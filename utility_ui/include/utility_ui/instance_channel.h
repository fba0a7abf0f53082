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

// One frame of the running instance's reply. While a request runs (a window
// message may open a dialog that waits for the operator) the running instance
// sends kWorking frames from its event loop, so the caller can tell a busy
// instance from a hung one; kAnswer carries the result and ends the reply.
struct _OSPInstanceReply {
    enum Kind : uint32_t { kWorking = 1, kAnswer = 2 };
    uint32_t kind;
    uint32_t reserved;
    int64_t result;
};
static_assert(sizeof(_OSPInstanceReply) == 16, "instance reply layout");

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
    // and waits for its answer, for as long as the running instance shows
    // that it is still working on it. FALSE when it cannot be reached, or
    // when it stays silent for longer than the silence limit (a hung UI
    // thread, or an instance that ended without answering).
    static BOOL Call(const char* name, const _OSPInstanceRequest& request, int64_t* result);
    // The caller's reading of the reply on a connected socket: kWorking
    // frames until the kAnswer frame, whose result it gives. FALSE when the
    // socket ends or stays silent for its receive limit before the answer,
    // or when a frame is of no kind this program sends (the reply is then
    // not trusted, whatever follows).
    static BOOL ReadReply(int fd, int64_t* result);

    // How long a caller waits without a frame (30 s unless set).
    static void SetSilenceLimit(int milliseconds);
    static int SilenceLimit();
    // How often the running instance says it is still working.
    static constexpr int kWorkingIntervalMs = 250;

private:
    struct Listener;
    std::unique_ptr<Listener> m_listener;
};
