// The second start's reading of the running instance's reply: the bytes the
// running instance sent, on a socket, as the second start reads them.
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "utility_ui/instance_channel.h"

namespace instance_reply_frames_test {

// Builds one frame as the raw bytes of the reply structure, so the tests can join frames, cut them
// short or append other bytes as plain strings.
std::string Frame(uint32_t kind, int64_t result, uint32_t reserved = 0)
{
    _OSPInstanceReply reply{};
    reply.kind = kind;
    reply.reserved = reserved;
    reply.result = result;
    return std::string(reinterpret_cast<const char*>(&reply), sizeof reply);
}

// One byte stream and its outcome; result counts only when answered is true.
struct Case {
    const char* what;
    std::string bytes;
    bool answered;
    int64_t result;
};

TEST(InstanceReplyFrames, TheAnswerFollowsAnyWorkingFramesAndAnythingElseIsNoAnswer)
{
    const std::string working = Frame(_OSPInstanceReply::kWorking, 0);
    // Working frames may come in any number before the answer, and their own result is ignored: 99
    // followed by an answer of 5 gives 5. An end of the stream inside or between frames, or a
    // frame of another kind, means no answer, even if a valid answer follows that frame.
    const std::vector<Case> cases = {
        {"an answer alone", Frame(_OSPInstanceReply::kAnswer, 42), true, 42},
        {"working frames, then the answer", working + working + working + Frame(_OSPInstanceReply::kAnswer, -7), true,
         -7},
        {"a working frame's result is not the answer", Frame(_OSPInstanceReply::kWorking, 99) +
                                                           Frame(_OSPInstanceReply::kAnswer, 5),
         true, 5},
        {"the reserved word is not read", Frame(_OSPInstanceReply::kAnswer, 3, 0xffffffffu), true, 3},
        {"what follows the answer is not read", Frame(_OSPInstanceReply::kAnswer, 1) + "trailing", true, 1},
        {"nothing before the end", "", false, 0},
        {"working frames, then the end", working + working, false, 0},
        {"an answer cut short", Frame(_OSPInstanceReply::kAnswer, 42).substr(0, 10), false, 0},
        {"a working frame cut short, then the end", working + working.substr(0, 4), false, 0},
        {"a frame of no kind", Frame(0, 0) + Frame(_OSPInstanceReply::kAnswer, 1), false, 0},
        {"a frame of an unknown kind before the answer", working + Frame(3, 8) + Frame(_OSPInstanceReply::kAnswer, 8),
         false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int ends[2];
        // A stream socket keeps no message boundaries, so the reader has to divide the bytes into
        // frames by size.
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        // The few bytes fit into the socket buffer, so one thread can send everything first and
        // read afterwards. Closing the sending side next lets the reader meet the end of the
        // stream instead of waiting for more.
        ASSERT_EQ(::send(ends[1], c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.bytes.size()));
        ::shutdown(ends[1], SHUT_WR);
        // No case expects this value, so finding it afterwards shows that a failed read leaves the
        // result untouched.
        int64_t result = -12345;
        EXPECT_EQ(COSPInstanceChannel::ReadReply(ends[0], &result), c.answered ? TRUE : FALSE);
        EXPECT_EQ(result, c.answered ? c.result : -12345);
        ::close(ends[0]);
        ::close(ends[1]);
    }
}

}  // namespace instance_reply_frames_test
