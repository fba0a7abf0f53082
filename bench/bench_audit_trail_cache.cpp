// Recording audit events while the server is down: each event goes into the
// send queue and its cache file (appended while the file matches the
// queue). The peer is sqlite3 in the
// same process appending the same packets as rows, one transaction each.
// Durability is equal: neither flushes to the disk (our write without
// fsync, SQLite with synchronous=OFF and its rollback journal).
// Prints each time, the ratio (ours / SQLite; below 1 is faster) and the
// peak memory of each side.
//   bench_audit_trail_cache [folder (default /dev/shm, else /tmp)] [events (default 1000)]
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "databases/audit_trail_packet.h"
#include "databases/audit_trail_send_queue.h"
#include "bench_peak_memory.h"

namespace {

void Fail(const char* what, const char* detail = "")
{
    std::fprintf(stderr, "bench_audit_trail_cache: %s %s\n", what, detail);
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string base = argc > 1 ? argv[1] : (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    const int events = argc > 2 ? std::atoi(argv[2]) : 1000;
    std::string folder = base + "/qm-bench-audit-XXXXXX";
    if (!mkdtemp(folder.data()))
        Fail("cannot make", folder.c_str());

    tagAuditTrailIdentity who;
    who.computerName = "WS-07";
    who.windowsUser = "jdoe";
    who.programUser = "tech";
    who.ipAddress = "192.0.2.7";
    std::vector<std::vector<BYTE>> packets;
    for (int i = 0; i < events; ++i)
        packets.push_back(BuildAuditTrailPacket(who, 1, "Doe^Jane", ("P-" + std::to_string(i)).c_str(), "", "F", 0,
                                                "1.2.826.0.1.3680043.2.1125.1.4711; Images viewed", 46000.5));

    ResetPeakMemory();
    const long before = PeakKibSinceReset();
    CAuditTrailSendQueue queue;
    queue.SetCachePath((folder + "/WS-07_AuditTrailCache.DAT").c_str());
    const auto start = std::chrono::steady_clock::now();
    for (const auto& packet : packets)
        if (!queue.Add(packet.data(), static_cast<DWORD>(packet.size())))
            Fail("add");
    const double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long oursPeak = PeakKibSinceReset() - before;

    ResetPeakMemory();
    const long beforePeer = PeakKibSinceReset();
    sqlite3* db = nullptr;
    if (sqlite3_open((folder + "/audit.sqlite").c_str(), &db) != SQLITE_OK)
        Fail("sqlite open");
    sqlite3_exec(db, "PRAGMA synchronous=OFF; CREATE TABLE queue (id INTEGER PRIMARY KEY, packet BLOB);", nullptr,
                 nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO queue (packet) VALUES (?)", -1, &insert, nullptr);
    const auto peerStart = std::chrono::steady_clock::now();
    for (const auto& packet : packets) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_bind_blob(insert, 1, packet.data(), static_cast<int>(packet.size()), SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE)
            Fail("sqlite insert", sqlite3_errmsg(db));
        sqlite3_reset(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    const double peer = std::chrono::duration<double>(std::chrono::steady_clock::now() - peerStart).count();
    sqlite3_finalize(insert);
    sqlite3_close(db);
    const long peerPeak = PeakKibSinceReset() - beforePeer;

    std::printf("%d events recorded with the server down: ours %.3f s, sqlite3 %.3f s, ratio %.2f\n", events, ours,
                peer, peer > 0 ? ours / peer : 0.0);
    std::printf("peak memory growth: ours %.1f MiB, sqlite3 %.1f MiB\n", oursPeak / 1024.0, peerPeak / 1024.0);
    PrintPeakMemory();
    std::filesystem::remove_all(folder);
    return 0;
}
