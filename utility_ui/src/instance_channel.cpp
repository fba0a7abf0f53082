#include "utility_ui/instance_channel.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/ui/ui_application.h"
#include "utility/instance_lock.h"
#include "utility_ui/single_instance.h"

namespace {

bool MakeAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    return true;
}

void SendReply(int fd, _OSPInstanceReply::Kind kind, int64_t result)
{
    _OSPInstanceReply reply{};
    reply.kind = kind;
    reply.result = result;
    ::send(fd, &reply, sizeof reply, MSG_NOSIGNAL);
}

bool SameUser(int fd)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == geteuid();
}

}  // namespace

// The listening socket and the connections being read, all on the UI thread.
struct COSPInstanceChannel::Listener {
    struct Connection {
        int fd = -1;
        size_t filled = 0;
        _OSPInstanceRequest request{};
        QSocketNotifier* notifier = nullptr;
    };

    int fd = -1;
    std::string path;
    std::string className;
    HWND window = nullptr;
    QSocketNotifier* notifier = nullptr;
    std::vector<Connection*> connections;

    ~Listener()
    {
        for (Connection* c : std::vector<Connection*>(connections))
            Drop(c);
        delete notifier;
        if (fd >= 0) {
            ::close(fd);
            ::unlink(path.c_str());
        }
    }

    void Accept()
    {
        int client = accept4(fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0)
            return;
        if (!SameUser(client)) {
            ::close(client);
            return;
        }
        auto* c = new Connection;
        c->fd = client;
        c->notifier = new QSocketNotifier(client, QSocketNotifier::Read);
        QObject::connect(c->notifier, &QSocketNotifier::activated, [this, c] { Read(c); });
        connections.push_back(c);
    }

    void Drop(Connection* c)
    {
        c->notifier->setEnabled(false);
        c->notifier->disconnect();
        c->notifier->deleteLater();
        ::close(c->fd);
        connections.erase(std::find(connections.begin(), connections.end(), c));
        delete c;
    }

    void Read(Connection* c)
    {
        char* into = reinterpret_cast<char*>(&c->request) + c->filled;
        ssize_t n = ::recv(c->fd, into, sizeof c->request - c->filled, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (n <= 0) {
            Drop(c);
            return;
        }
        c->filled += static_cast<size_t>(n);
        if (c->filled < sizeof c->request)
            return;
        c->notifier->setEnabled(false);
        // A handed-over command may wait in a dialog for the operator for
        // longer than the caller's silence limit: as long as this event loop
        // runs, the caller hears that the request is being worked on.
        QTimer working;
        working.setInterval(COSPInstanceChannel::kWorkingIntervalMs);
        const int fd = c->fd;
        QObject::connect(&working, &QTimer::timeout, [fd] { SendReply(fd, _OSPInstanceReply::kWorking, 0); });
        working.start();
        int64_t result = Answer(c->request);
        working.stop();
        SendReply(c->fd, _OSPInstanceReply::kAnswer, result);
        Drop(c);
    }

    int64_t Answer(_OSPInstanceRequest& request)
    {
        request.className[sizeof request.className - 1] = 0;
        request.title[sizeof request.title - 1] = 0;
        CWnd* target = ::IsWindow(window) ? CWnd::FromHandle(window) : nullptr;
        if (!target)
            return 0;
        switch (request.kind) {
        case _OSPInstanceRequest::kFind: {
            if (request.className[0] && className == request.className)
                return 1;
            CString text;
            target->GetWindowText(text);
            return request.title[0] && text == request.title ? 1 : 0;
        }
        case _OSPInstanceRequest::kSend:
            return static_cast<int64_t>(target->SendMessage(request.message, static_cast<WPARAM>(request.wParam),
                                                            static_cast<LPARAM>(request.lParam)));
        case _OSPInstanceRequest::kActivate:
            OSPActivateInstanceWindow(window);
            return 1;
        default:
            return 0;
        }
    }
};

namespace {
int g_silenceLimitMs = 30000;
}  // namespace

COSPInstanceChannel::COSPInstanceChannel() = default;

void COSPInstanceChannel::SetSilenceLimit(int milliseconds)
{
    g_silenceLimitMs = std::max(milliseconds, 1);
}

int COSPInstanceChannel::SilenceLimit()
{
    return g_silenceLimitMs;
}

COSPInstanceChannel::~COSPInstanceChannel()
{
    Close();
}

std::string COSPInstanceChannel::ChannelPath(const char* name)
{
    std::string path = COSPInstanceLock::LockPath(name);
    const std::string suffix = ".instance";
    if (path.size() < suffix.size())
        return std::string();
    return path.substr(0, path.size() - suffix.size()) + ".channel";
}

BOOL COSPInstanceChannel::Open(const char* name)
{
    Close();
    qm::platform::ui::EnsureApplication();
    auto listener = std::make_unique<Listener>();
    listener->path = ChannelPath(name);
    listener->className = name ? name : "";
    sockaddr_un address;
    if (!MakeAddress(listener->path, address))
        return FALSE;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return FALSE;
    // Whoever holds the name's lock owns its channel: a socket left by an
    // instance that was killed goes.
    ::unlink(listener->path.c_str());
    mode_t old = umask(077);
    int bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    umask(old);
    if (bound != 0 || listen(fd, 8) != 0) {
        ::close(fd);
        return FALSE;
    }
    listener->fd = fd;
    Listener* raw = listener.get();
    listener->notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    QObject::connect(listener->notifier, &QSocketNotifier::activated, [raw] { raw->Accept(); });
    m_listener = std::move(listener);
    return TRUE;
}

void COSPInstanceChannel::Close()
{
    m_listener.reset();
}

BOOL COSPInstanceChannel::IsOpen() const
{
    return m_listener != nullptr;
}

void COSPInstanceChannel::SetWindow(CWnd* window)
{
    if (m_listener)
        m_listener->window = window ? window->GetSafeHwnd() : nullptr;
}

BOOL COSPInstanceChannel::Call(const char* name, const _OSPInstanceRequest& request, int64_t* result)
{
    sockaddr_un address;
    if (!MakeAddress(ChannelPath(name), address))
        return FALSE;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return FALSE;
    // The running instance answers from its UI thread; a hung one must not
    // hang this one for ever.
    timeval limit{SilenceLimit() / 1000, (SilenceLimit() % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && SameUser(fd) &&
              ::send(fd, &request, sizeof request, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof request);
    ok = ok && ReadReply(fd, result);
    ::close(fd);
    return ok ? TRUE : FALSE;
}

BOOL COSPInstanceChannel::ReadReply(int fd, int64_t* result)
{
    // The limit counts silence, not the whole wait: each "working" frame
    // starts it again, and an instance that ends closes the socket.
    _OSPInstanceReply reply{};
    for (;;) {
        if (::recv(fd, &reply, sizeof reply, MSG_WAITALL) != static_cast<ssize_t>(sizeof reply))
            return FALSE;
        if (reply.kind == _OSPInstanceReply::kAnswer)
            break;
        if (reply.kind != _OSPInstanceReply::kWorking)
            return FALSE;
    }
    if (result)
        *result = reply.result;
    return TRUE;
}
