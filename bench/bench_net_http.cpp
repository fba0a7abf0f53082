// The HTTP client against libcurl in the same process, from one local server
// thread on 127.0.0.1 serving both alike:
//   a 50 MB chunked body (64 KiB chunks), read whole into memory;
//   1,000 small keep-alive requests on one connection.
// Each client keeps what it received in memory, as our response does.
//
//   bench_net_http [MB] [requests]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <curl/curl.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Ko/Ko.h"
#include "bench_best_of.h"
#include "bench_peak_memory.h"

namespace {

// Starts a small server inside the process, then lets each client fetch the same answers and
// compares the byte counts before printing times. The answers are complete before the server
// starts and are only read afterwards, so the connection threads share them without a lock. A big
// download opens a fresh session or curl handle on each run, while the small requests of a run
// share one. The exit code tells what failed: 2 the server, 3 our client, 4 libcurl, 5 the byte
// counts.
std::string g_chunked;  // the big answer, built once
// Content-Length must equal the body, 13 bytes with the newline; on a kept-alive connection it is
// how the client knows where the answer ends.
const std::string g_small = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 13\r\n\r\nhello, world\n";

// Writes each chunk as its size in hex, the data and a line end, and closes with a chunk of size
// zero. For 50,000,000 bytes that is 762 chunks marked 10000 and a last one of 61,568 bytes marked
// F080. Zero bytes gives just the closing chunk.
void BuildChunked(std::size_t bytes)
{
    g_chunked = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string chunk(65536, 'x');
    char size[32];
    for (std::size_t sent = 0; sent < bytes; sent += chunk.size()) {
        const std::size_t n = std::min(chunk.size(), bytes - sent);
        std::snprintf(size, sizeof size, "%zX\r\n", n);
        g_chunked += size;
        g_chunked.append(chunk.data(), n);
        g_chunked += "\r\n";
    }
    g_chunked += "0\r\n\r\n";
}

bool WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        // send may accept only part of the data, so the loop goes on from done. MSG_NOSIGNAL turns
        // a closed peer into an error return; otherwise SIGPIPE could end the whole benchmark.
        const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// One connection: every request head read gets its answer, until the peer closes.
void Serve(int fd)
{
    // Without TCP_NODELAY the kernel may hold back small segments while it waits for an
    // acknowledgement, which would distort the keep-alive figures.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::string pending;
    char buffer[16384];
    for (;;) {
        // A request head may arrive in several pieces, or together with the start of the next one.
        // pending keeps the bytes between reads, and only the answered head, with its blank line,
        // is erased.
        const std::size_t end = pending.find("\r\n\r\n");
        if (end == std::string::npos) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            pending.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        // The ninth character is the space after the path, so a longer path such as /bigger does
        // not match. Every other request gets the small answer.
        const bool big = pending.compare(0, 9, "GET /big ") == 0;
        pending.erase(0, end + 4);
        if (!WriteAll(fd, big ? g_chunked : g_small))
            break;
    }
    ::close(fd);
}

int StartServer()
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is left at zero, so the system picks a free one and getsockname reads it back. As
    // listen has succeeded before the function returns, a client can connect even if the accepting
    // thread has not run yet.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 64) != 0)
        std::exit(2);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::thread([listener] {
        for (;;) {
            const int fd = ::accept(listener, nullptr, nullptr);
            if (fd < 0)
                return;
            // Each connection has its own detached thread, so a connection one client leaves open
            // does not block the next.
            std::thread(Serve, fd).detach();
        }
    }).detach();
    return ntohs(address.sin_port);
}

struct KoText {
    explicit KoText(const std::string& text) { Ko_CreateString(text.c_str(), static_cast<UINT>(text.size()), &string); }
    ~KoText() { Ko_FreeString(string); }
    KoString* string = nullptr;
};

// Ours: one session, one request kept alive; returns the bytes received.
std::size_t OursBig(const std::string& base)
{
    // A new session for each call means every run pays for its own connection, as CurlBig does
    // with its new handle.
    Ko::Handle<Ko::Http::ISession> session;
    Ko_CreateHttpSession(nullptr, session.ReleaseAndGetAddressOf());
    Ko::Handle<Ko::Net::IUri> uri;
    // The URI names just the server root; the path to fetch is passed to Send as the target.
    KoText text(base + "/");
    Ko_CreateUri(text.string, uri.ReleaseAndGetAddressOf());
    Ko::Handle<Ko::Http::IRequest> request;
    session->CreateRequest(uri.Get(), request.ReleaseAndGetAddressOf());
    Ko::Handle<Ko::Http::IResponse> response;
    KoText get("GET"), target("/big");
    if (FAILED(request->Send(get.string, target.string, TRUE, response.ReleaseAndGetAddressOf())))
        std::exit(3);
    Ko::Handle<Ko::Http::IContent> part;
    response->GetContent(0, part.ReleaseAndGetAddressOf());
    const BYTE* data = nullptr;
    UINT size = 0;
    part->GetData(&data, &size);
    // Only the size is returned, because data points into content that the handles release on
    // return.
    return size;
}

std::size_t OursSmall(const std::string& base, int count)
{
    Ko::Handle<Ko::Http::ISession> session;
    Ko_CreateHttpSession(nullptr, session.ReleaseAndGetAddressOf());
    Ko::Handle<Ko::Net::IUri> uri;
    KoText text(base + "/");
    Ko_CreateUri(text.string, uri.ReleaseAndGetAddressOf());
    Ko::Handle<Ko::Http::IRequest> request;
    session->CreateRequest(uri.Get(), request.ReleaseAndGetAddressOf());
    KoText get("GET"), target("/small");
    std::size_t total = 0;
    // Session and request live outside the loop so the connection can be reused. The response and
    // its content live inside, so both are released before the next Send.
    for (int i = 0; i < count; ++i) {
        Ko::Handle<Ko::Http::IResponse> response;
        if (FAILED(request->Send(get.string, target.string, TRUE, response.ReleaseAndGetAddressOf())))
            std::exit(3);
        Ko::Handle<Ko::Http::IContent> part;
        response->GetContent(0, part.ReleaseAndGetAddressOf());
        const BYTE* data = nullptr;
        UINT size = 0;
        part->GetData(&data, &size);
        total += size;
    }
    return total;
}

std::size_t KeepBytes(char* data, std::size_t size, std::size_t count, void* sink)
{
    static_cast<std::string*>(sink)->append(data, size * count);
    // libcurl treats any other count than the one it passed in as a write error and stops the
    // transfer.
    return size * count;
}

std::size_t CurlGet(CURL* curl, const std::string& url)
{
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, KeepBytes);
    // body is new on every call, so its address has to be set again even when the handle is
    // reused.
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    if (curl_easy_perform(curl) != CURLE_OK)
        std::exit(4);
    return body.size();
}

std::size_t CurlBig(const std::string& base)
{
    CURL* curl = curl_easy_init();
    const std::size_t size = CurlGet(curl, base + "/big");
    curl_easy_cleanup(curl);
    return size;
}

std::size_t CurlSmall(const std::string& base, int count)
{
    // The handle keeps its connection open between transfers, so one handle for all requests gives
    // the keep-alive behaviour being measured.
    CURL* curl = curl_easy_init();
    std::size_t total = 0;
    for (int i = 0; i < count; ++i)
        total += CurlGet(curl, base + "/small");
    curl_easy_cleanup(curl);
    return total;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50;
    const int requests = argc > 2 ? std::atoi(argv[2]) : 1000;
    BuildChunked(megabytes * 1000 * 1000);
    const std::string base = "http://127.0.0.1:" + std::to_string(StartServer());
    curl_global_init(CURL_GLOBAL_DEFAULT);

    std::size_t ours = 0, theirs = 0;
    const double bigOurs = BestMs([] {}, [&] { ours = OursBig(base); });
    const double bigCurl = BestMs([] {}, [&] { theirs = CurlBig(base); });
    // Checks the counts of the last runs against each other and against the size asked for, in
    // decimal megabytes: 50 means 50,000,000 bytes. A short read would otherwise look like a fast
    // client.
    if (ours != theirs || ours != megabytes * 1000 * 1000)
        return 5;
    std::printf("%zu MB chunked body: ours %.1f ms, libcurl %.1f ms, ratio %.2f\n", megabytes, bigOurs, bigCurl,
                bigOurs / bigCurl);

    const double smallOurs = BestMs([] {}, [&] { ours = OursSmall(base, requests); });
    const double smallCurl = BestMs([] {}, [&] { theirs = CurlSmall(base, requests); });
    if (ours != theirs)
        return 5;
    std::printf("%d keep-alive requests: ours %.1f ms, libcurl %.1f ms, ratio %.2f\n", requests, smallOurs, smallCurl,
                smallOurs / smallCurl);
    PrintPeakMemory();
    curl_global_cleanup();
    return 0;
}
