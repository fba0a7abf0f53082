// The audit trail cache file with arbitrary contents: read, every entry's
// text looked at, entries removed (each removal rewrites the file) and the
// rewritten file read again to the same count. Never a crash, never an
// entry outside 817..OCP_MAX_PACKET_LENGTH bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "databases/audit_trail_packet.h"
#include "databases/audit_trail_send_queue.h"
#include "fuzz_scratch_file.h"
#include "utility_ui/packet_assembly.h"

namespace {

using qm::fuzz::Require;

const std::string& Path()
{
    static std::string path = [] {
        std::string pattern = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/qm-fuzz-audit-XXXXXX");
        Require(mkdtemp(pattern.data()) != nullptr);
        return pattern + "/AuditTrailCache.DAT";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = Path();
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
    CAuditTrailSendQueue queue;
    queue.SetCachePath(path.c_str());
    if (!queue.ReadCache(TRUE))
        return 0;
    const int count = queue.GetCount();
    std::vector<BYTE> packet;
    for (int i = 0; i < count && i < 16 && queue.PeekFirst(packet); ++i) {
        Require(packet.size() >= kAuditTrailPacketMinimumSize && packet.size() <= OCP_MAX_PACKET_LENGTH);
        AuditTrailPacketText(packet.data(), static_cast<DWORD>(packet.size()));
        Require(queue.RemoveFirst());
    }
    CAuditTrailSendQueue again;
    again.SetCachePath(path.c_str());
    Require(again.ReadCache(TRUE));
    Require(again.GetCount() == queue.GetCount());
    return 0;
}
