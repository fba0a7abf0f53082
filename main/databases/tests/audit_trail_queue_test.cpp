// Audit packets and the send queue's cache, read back with Python's struct
// from their layouts alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "database_test_support.h"
#include "databases/audit_trail_packet.h"
#include "databases/audit_trail_send_queue.h"
#include "platform/ui/message_box.h"

namespace {

// The process id in the name keeps test programs running side by side from overwriting each
// other's script. The temporary stream closes at the end of its statement, so the script is
// complete on disk before python3 starts. Error output is merged in, so a Python exception shows
// up in the compared text.
std::string Python(const std::string& script)
{
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("qm-audit-test-" + std::to_string(getpid()) + ".py")).string();
    std::ofstream(file) << script;
    return qm::test::RunCommand("python3 " + file + " 2>&1");
}

tagAuditTrailIdentity Identity()
{
    tagAuditTrailIdentity who;
    who.computerName = "WS-07";
    who.windowsUser = "jdoe";
    who.programUser = "tech";
    who.ipAddress = "192.0.2.7";
    // At 200 characters this is longer than its 128-byte field, so packets built from this
    // identity also exercise the cut to 127 characters and a terminator.
    who.auditTrailId = CString(std::string(200, 'I').c_str());
    return who;
}

// The stream is a temporary and closes before the function returns, so Python can read the whole
// file straight afterwards.
void Save(const std::vector<BYTE>& bytes, const std::string& path)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The fixture pairs a queue on its own cache file with a Python reader that knows just the byte
// layout. A mistake shared by the C++ writer and the C++ reader would thus still show.
class AuditTrail : public ::testing::Test {
protected:
    void SetUp() override
    {
        QM_REQUIRE_PEER(qm::test::HavePython(), "python3");
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption);
            return IDOK;
        });
        cache = folder.File("WS-07_AuditTrailCache.DAT");
        queue.SetCachePath(cache.c_str());
    }
    // The hook captures this fixture, so it has to go before the fixture is destroyed.
    void TearDown() override { qm::platform::ui::SetMessageBoxHook(nullptr); }
    // Everything but type and text is fixed, so the size depends on the text alone: 812 bytes
    // before it and 5 zero bytes after it, 817 plus its length.
    std::vector<BYTE> Packet(DWORD type, const std::string& text)
    {
        return BuildAuditTrailPacket(Identity(), type, "Doe^Jane", "P-1", "A; B", "F", 20000.0, text.c_str(), 46000.5);
    }
    // The cache as Python reads it: one line per entry, "<length> <type> <text>".
    std::string ReadCacheWithPython()
    {
        // The file starts with 12 bytes, two unsigned words and a version. Then come entries of a
        // 4-byte little-endian length and that many packet bytes. Within a packet the type sits at
        // 808 and the text at 812. The loop trusts the lengths, so it suits undamaged caches only.
        return Python("import struct\n"
                      "d = open('" + cache + "', 'rb').read()\n"
                      "a, b, v = struct.unpack_from('<IIi', d)\n"
                      "print(f'{a:08x} {b:08x} {v}')\n"
                      "p = 12\n"
                      "while p < len(d):\n"
                      "    n, = struct.unpack_from('<i', d, p); p += 4\n"
                      "    e = d[p:p + n]; p += n\n"
                      "    t, = struct.unpack_from('<I', e, 808)\n"
                      "    print(n, t, e[812:].split(b'\\0')[0].decode())\n");
    }
    qm::test::DatabaseFolder folder;
    std::string cache;
    CAuditTrailSendQueue queue;
    std::vector<std::string> boxes;
};

TEST_F(AuditTrail, PacketsHaveTheirLayoutAndCutTheirTexts)
{
    // The 300 characters must survive whole: unlike the fixed fields, the text has no width to be
    // cut to.
    for (const std::string& text : {std::string(), std::string("User logged in"), std::string(300, 'x')}) {
        SCOPED_TRACE(text.size());
        const std::vector<BYTE> packet = Packet(0, text);
        ASSERT_EQ(packet.size(), 817 + text.size());
        ASSERT_STREQ(AuditTrailPacketText(packet.data(), static_cast<DWORD>(packet.size())), text.c_str());
        // For the empty text these are bytes 812 to 816, so even then a reader finds a terminator
        // inside the packet.
        for (size_t i = packet.size() - 5; i < packet.size(); ++i)
            EXPECT_EQ(packet[i], 0) << i;
    }
    // Three values are too long for their fields. The name and the audit trail id shrink from 200
    // characters to 127, and the sex, in 16 bytes, to the 15 of FEMALE-AND-MORE. The total is 817
    // + 14 = 831.
    std::vector<BYTE> packet = BuildAuditTrailPacket(Identity(), 19, std::string(200, 'N').c_str(), "P-1", "A; B",
                                                     "FEMALE-AND-MORE-THAN-16", 20000.0, "Print image(s)", 46000.5);
    Save(packet, folder.File("packet.bin"));
    EXPECT_EQ(Python("import struct\n"
                     "d = open('" + folder.File("packet.bin") + "', 'rb').read()\n"
                     "t = lambda o, w: d[o:o + w].split(b'\\0')[0].decode()\n"
                     "v, z, when = struct.unpack_from('<IId', d)\n"
                     "born, kind = struct.unpack_from('<dI', d, 800)\n"
                     "print(len(d), v, z, when, t(16, 64), t(80, 64), t(144, 64), t(208, 64), len(t(272, 128)),\n"
                     "      len(t(400, 128)), t(528, 128), t(656, 128), t(784, 16), born, kind, t(812, 100))\n"),
              "831 1 0 46000.5 WS-07 jdoe tech 192.0.2.7 127 127 P-1 A; B FEMALE-AND-MORE 20000.0 19 Print image(s)\n");
    // Bytes that are not a whole packet have no text.
    EXPECT_EQ(AuditTrailPacketText(packet.data(), 816), nullptr);
    // With the five closing zeros overwritten, the text has no end within the given size. The
    // answer must be nullptr, not a pointer that a caller would read past the buffer.
    packet.back() = 'x';
    packet[packet.size() - 2] = 'x';
    packet[packet.size() - 3] = 'x';
    packet[packet.size() - 4] = 'x';
    packet[packet.size() - 5] = 'x';
    EXPECT_EQ(AuditTrailPacketText(packet.data(), static_cast<DWORD>(packet.size())), nullptr);
}

TEST_F(AuditTrail, EventTypesHaveTheirNames)
{
    // The known numbers have gaps, so the cases include values inside them (3 and 9) and the step
    // from 28, which has a name, to 29, which has none. Unknown types keep their number in the
    // name.
    const std::pair<DWORD, const char*> names[] = {
        {0, "General Message"}, {2, "Edit Image Information"}, {3, "Unknown Message Type (3)"},
        {9, "Unknown Message Type (9)"}, {19, "Print Image"}, {28, "Image Purge"}, {29, "Unknown Message Type (29)"},
    };
    for (const auto& [type, name] : names)
        EXPECT_EQ(GetAuditTrailEventTypeName(type), CString(name)) << type;
}

TEST_F(AuditTrail, TheCacheFollowsTheQueueAcrossRestarts)
{
    // A missing cache file is the normal state of a first run: it counts as success and raises no
    // warning.
    EXPECT_TRUE(queue.ReadCache());  // no file yet
    EXPECT_EQ(queue.GetCount(), 0);
    for (const char* text : {"first", "second", "third"}) {
        const std::vector<BYTE> packet = Packet(5, text);
        ASSERT_TRUE(queue.Add(packet.data(), static_cast<DWORD>(packet.size())));
    }
    // The file is read after plain Add calls, with no separate save step. Lengths are 817 plus the
    // text: 822 for the 5 letters of first, 823 for the 6 of second.
    EXPECT_EQ(ReadCacheWithPython(), "d4e6123a 46f89123 1\n822 5 first\n823 5 second\n822 5 third\n");
    struct stat status;
    ASSERT_EQ(stat(cache.c_str(), &status), 0);
    // Owner read and write only, because the entries carry patient names and identifiers.
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // The first was written to the server: it leaves the cache too.
    ASSERT_TRUE(queue.RemoveFirst());
    EXPECT_EQ(ReadCacheWithPython(), "d4e6123a 46f89123 1\n823 5 second\n822 5 third\n");

    // A restart: the rest load once, in order.
    CAuditTrailSendQueue restarted;
    restarted.SetCachePath(cache.c_str());
    ASSERT_TRUE(restarted.ReadCache());
    ASSERT_EQ(restarted.GetCount(), 2);
    std::vector<BYTE> first;
    // PeekFirst copies the packet out and leaves it queued. Taking it off is a separate
    // RemoveFirst, so a packet can stay queued until its sending is done.
    ASSERT_TRUE(restarted.PeekFirst(first));
    EXPECT_STREQ(AuditTrailPacketText(first.data(), static_cast<DWORD>(first.size())), "second");
    EXPECT_TRUE(boxes.empty());
}

struct DamageCase {
    const char* what;
    std::string tail;  // appended after two good entries
    int loaded;
};

TEST_F(AuditTrail, DamagedEntriesEndTheReadingAndKeepWhatCameBefore)
{
    for (const char* text : {"one", "two"}) {
        const std::vector<BYTE> packet = Packet(1, text);
        queue.Add(packet.data(), static_cast<DWORD>(packet.size()));
    }
    std::ifstream in(cache, std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Copies the integer's bytes as they lie in memory, which matches the file's little-endian
    // lengths on a little-endian machine.
    auto length = [](int32_t n) { return std::string(reinterpret_cast<const char*>(&n), 4); };
    // The smallest packet is 817 bytes, so 816 is refused although its bytes are present, while
    // 817 zero bytes pass as a packet with an empty text. The entry cut short promises 900 bytes
    // and has 100.
    const DamageCase cases[] = {
        {"nothing more", "", 2},
        {"a cut length", "\x01\x02", 2},
        {"an entry cut short", length(900) + std::string(100, 'x'), 2},
        {"a length below a packet", length(816) + std::string(816, 'x'), 2},
        {"a negative length", length(-5), 2},
        {"a length past the largest packet", length(0x7FFFFFFF), 2},
        {"one more good entry", length(817) + std::string(817, '\0'), 3},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Truncating and rewriting the good part makes each case independent of what the previous
        // one appended. The stream closes here, before the reader opens the file.
        std::ofstream(cache, std::ios::binary | std::ios::trunc) << good << c.tail;
        CAuditTrailSendQueue reader;
        reader.SetCachePath(cache.c_str());
        // Damage at the end still counts as a successful read, since the entries before it were
        // loaded.
        EXPECT_TRUE(reader.ReadCache());
        EXPECT_EQ(reader.GetCount(), c.loaded);
        // The next event must not land behind the damage, where it would be lost.
        const std::vector<BYTE> next = Packet(8, "after");
        ASSERT_TRUE(reader.Add(next.data(), static_cast<DWORD>(next.size())));
        // A fresh queue shows what is really in the file. Had the new entry been appended behind a
        // cut length, reading would stop at the damage again and give 2 instead of 3.
        CAuditTrailSendQueue later;
        later.SetCachePath(cache.c_str());
        EXPECT_TRUE(later.ReadCache());
        EXPECT_EQ(later.GetCount(), c.loaded + 1);
    }
    // A file of another kind: refused with a warning, nothing loaded.
    std::ofstream(cache, std::ios::binary | std::ios::trunc) << "not a cache at all";
    CAuditTrailSendQueue reader;
    reader.SetCachePath(cache.c_str());
    EXPECT_FALSE(reader.ReadCache());
    EXPECT_EQ(reader.GetCount(), 0);
    // The list covers the whole test, so this also shows that the damaged tails above raised no
    // warning.
    EXPECT_EQ(boxes, (std::vector<std::string>{"Unable To Read Audit Trail Cache"}));
}

}  // namespace
