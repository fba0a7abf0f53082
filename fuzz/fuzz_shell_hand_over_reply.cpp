// Arbitrary bytes as the running instance's reply to a second start: written
// to a socket and read by the second start's own reader, whose verdict must
// be the one the frames give (working frames, then the answer; anything
// else, or an end before the answer, is no answer).
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "utility_ui/instance_channel.h"

namespace {

// What the frames of the input say: whether an answer ends them, and its result.
bool ExpectedAnswer(const uint8_t* data, size_t size, int64_t* result)
{
    for (size_t at = 0; at + sizeof(_OSPInstanceReply) <= size; at += sizeof(_OSPInstanceReply)) {
        _OSPInstanceReply frame;
        std::memcpy(&frame, data + at, sizeof frame);
        if (frame.kind == _OSPInstanceReply::kAnswer) {
            *result = frame.result;
            return true;
        }
        if (frame.kind != _OSPInstanceReply::kWorking)
            return false;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // All of the input must fit the socket's buffer before it is read on
    // this one thread.
    if (size > 64 * 1024)
        return 0;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return 0;
    const int buffer = 256 * 1024;
    setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    setsockopt(ends[0], SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    // A reader that waited for more than the input holds would time out here
    // rather than hang the fuzzer.
    timeval limit{2, 0};
    setsockopt(ends[0], SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    bool sent = size == 0 || ::send(ends[1], data, size, MSG_NOSIGNAL | MSG_DONTWAIT) == static_cast<ssize_t>(size);
    ::shutdown(ends[1], SHUT_WR);
    if (sent) {
        int64_t expected = 0;
        const bool answered = ExpectedAnswer(data, size, &expected);
        int64_t result = 0;
        const BOOL read = COSPInstanceChannel::ReadReply(ends[0], &result);
        if ((read != FALSE) != answered || (answered && result != expected))
            std::abort();
    }
    ::close(ends[0]);
    ::close(ends[1]);
    return 0;
}
