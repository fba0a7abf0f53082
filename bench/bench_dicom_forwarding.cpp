// The forwarding pass of the background worker against storescu, in two
// runs: N small images (default 500, 64 x 64 pixels of 8 bits) and M large
// ones (default 20, 2048 x 2048 pixels of 16 bits, 8 MiB each). Each run's
// images are stored in a database of their own and queued for one storage
// server, then forwarded by ForwardPendingImages in mode 3 (one association
// per transfer entry, as the worker forwards) to storescp writing to tmpfs;
// storescu then sends the same database files to the same storescp over one
// association. Each side is a process of its own (best of three), so its
// peak memory is its own; prints both times, the ratio (ours / storescu;
// below 1 means ours is faster) and both peaks. Every stored file is checked
// to hold its pixels, and every round that all images arrived and the queue
// emptied.
//   bench_dicom_forwarding [small images (500)] [large images (20)]
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_child_run.h"
#include "configuration/program_configuration.h"
#include "databases/failed_store_queue.h"
#include "databases/image_database.h"
#include "databases/to_store_queue.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_client/forwarding.h"
#include "dicom_client/server_list.h"
#include "testsupport/peer_process.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ImageShape {
    const char* label;
    int side;  // rows and columns
    int bits;  // 8 or 16
    size_t PixelBytes() const { return size_t(side) * side * (bits / 8); }
};

Ko::Dicom::Dataset MakeImage(const std::string& sop, const ImageShape& shape)
{
    Ko::Dicom::Dataset dataset;
    SetDicomString(dataset, 0x00080016, "1.2.840.10008.5.1.4.1.1.7", TRUE);
    SetDicomString(dataset, 0x00080018, sop.c_str(), TRUE);
    SetDicomString(dataset, 0x00080060, "OT", TRUE);
    SetDicomString(dataset, 0x0020000D, "1.2.826.0.1.3680043.9.7.90", TRUE);
    SetDicomString(dataset, 0x0020000E, "1.2.826.0.1.3680043.9.7.90.1", TRUE);
    SetDicomString(dataset, 0x00100010, "Bench^Forwarding", TRUE);
    SetDicomString(dataset, 0x00100020, "B-1", TRUE);
    SetDicomInt64(dataset, 0x00280002, 1, TRUE);
    SetDicomString(dataset, 0x00280004, "MONOCHROME2", TRUE);
    SetDicomInt64(dataset, 0x00280010, shape.side, TRUE);
    SetDicomInt64(dataset, 0x00280011, shape.side, TRUE);
    SetDicomInt64(dataset, 0x00280100, shape.bits, TRUE);
    SetDicomInt64(dataset, 0x00280101, shape.bits == 8 ? 8 : 12, TRUE);
    SetDicomInt64(dataset, 0x00280102, shape.bits == 8 ? 7 : 11, TRUE);
    SetDicomInt64(dataset, 0x00280103, 0, TRUE);
    std::vector<unsigned char> pixels(shape.PixelBytes());
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>(i * 7);
    // Pixel data is held as one frame each (as the adapters store frames):
    // SetBytes refuses it, which left the images without pixels.
    const Ko::Dicom::Element element = dataset.GetOrCreate(0x7FE00010, qm::dicom::VrCode(shape.bits == 8 ? "OB" : "OW"));
    if (!element || !element.SetFragment(0, pixels.data(), static_cast<UINT>(pixels.size()))) {
        std::fprintf(stderr, "the pixel data could not be set\n");
        std::exit(1);
    }
    return dataset;
}

bool OpenQueues(const fs::path& database)
{
    return theToStoreDatabase.OpenPath((database / CKRMDatabaseToStore::kFileName).c_str()) &&
           theFailedStoresDatabase.OpenPath((database / CKRMDatabaseFailedStores::kFileName).c_str());
}

bool Ours(const fs::path& database, int port)
{
    if (!OpenQueues(database))
        return false;
    CKoDicomServerEntry server;
    server.m_name = "A";
    server.m_host = "127.0.0.1";
    server.m_port = static_cast<uint32_t>(port);
    server.m_serverAeTitle = "SCP";
    server.m_clientAeTitle = "QMBENCH";
    server.m_serverType = CKoDicomServerEntry::DataStorage;
    theDicomServers().Add(server, FALSE, FALSE);
    const ForwardingResult result = ForwardPendingImages(3, nullptr);
    const bool ok = theToStoreDatabase.GetRecordCount() == 0 && result.failed == 0;
    if (!ok)
        std::fprintf(stderr, "ours: %u attempted, %u succeeded, %u failed, %d left\n", result.attempted,
                     result.succeeded, result.failed, static_cast<int>(theToStoreDatabase.GetRecordCount()));
    return ok;
}

// storescu itself is the measured process: its time and its own peak.
ChildRun Storescu(int port, const std::vector<std::string>& files)
{
    std::vector<std::string> arguments{"storescu", "-q", "-aet", "DCMBENCH", "-aec", "SCP", "127.0.0.1",
                                       std::to_string(port)};
    arguments.insert(arguments.end(), files.begin(), files.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawnp(&child, "storescu", nullptr, nullptr, argv.data(), environ) != 0)
        return {-1, 0};
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {-1, 0};
    return {took, usage.ru_maxrss / 1024.0};
}

// What storescp received since the last call, which empties its folder.
int TakeArrivals(const fs::path& received)
{
    int count = 0;
    for (const auto& entry : fs::directory_iterator(received)) {
        ++count;
        fs::remove(entry.path());
    }
    return count;
}

// One run: the images stored in a database of their own under root, then
// forwarded and sent by storescu three times each. FALSE on any failure.
bool Run(const fs::path& root, const ImageShape& shape, int images)
{
    const fs::path database = root / shape.label / "db";
    const fs::path received = root / shape.label / "received";
    fs::create_directories(database);
    fs::create_directories(received);
    if (!theImageDatabase.Mount(database.c_str())) {
        std::fprintf(stderr, "the image database could not be mounted\n");
        return false;
    }
    std::vector<std::string> uids;
    std::vector<std::string> files;
    for (int i = 1; i <= images; ++i) {
        uids.push_back("1.2.826.0.1.3680043.9.7.90." + std::to_string(shape.side) + "." + std::to_string(i));
        CString path;
        if (!theImageDatabase.AddImage(MakeImage(uids.back(), shape), &path)) {
            std::fprintf(stderr, "image %d could not be added\n", i);
            return false;
        }
        files.emplace_back(path.GetString());
        std::error_code error;
        const auto size = fs::file_size(files.back(), error);
        if (error || size < shape.PixelBytes()) {
            std::fprintf(stderr, "%s holds %ju bytes, fewer than its %zu bytes of pixels\n", files.back().c_str(),
                         static_cast<uintmax_t>(error ? 0 : size), shape.PixelBytes());
            return false;
        }
    }
    const int port = qm::test::FreeLoopbackPort();
    qm::test::PeerProcess peer({"storescp", "-od", received.string(), std::to_string(port)});
    if (!peer.WaitForPort(port)) {
        std::fprintf(stderr, "storescp did not start\n");
        return false;
    }
    ChildRun ours{1e300, 0};
    ChildRun storescu{1e300, 0};
    for (int round = 0; round < 3; ++round) {
        // The queue is filled here, outside the timed side.
        if (!OpenQueues(database))
            return false;
        for (const std::string& uid : uids)
            if (!theToStoreDatabase.QueueImageBySopUid(uid.c_str(), "A", nullptr, 0))
                return false;
        theToStoreDatabase.Close();
        theFailedStoresDatabase.Close();
        const ChildRun run = RunInChild([&] { return Ours(database, port); });
        if (TakeArrivals(received) != images) {
            std::fprintf(stderr, "ours: not every image arrived\n");
            return false;
        }
        if (run.milliseconds < ours.milliseconds)
            ours = run;
        const ChildRun peerRun = Storescu(port, files);
        if (peerRun.milliseconds < 0 || TakeArrivals(received) != images) {
            std::fprintf(stderr, "storescu failed\n");
            return false;
        }
        if (peerRun.milliseconds < storescu.milliseconds)
            storescu = peerRun;
    }
    std::printf("forwarding %d %s images (%d x %d, %d bits) to storescp on tmpfs: ours %.1f ms (one association "
                "per image), storescu %.1f ms (one association), ratio %.2f; peak memory ours %.1f MiB, storescu "
                "%.1f MiB\n",
                images, shape.label, shape.side, shape.side, shape.bits, ours.milliseconds, storescu.milliseconds,
                ours.milliseconds / storescu.milliseconds, ours.peakMiB, storescu.peakMiB);
    peer.Stop();
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const int small = argc > 1 ? std::atoi(argv[1]) : 500;
    const int large = argc > 2 ? std::atoi(argv[2]) : 20;
    const fs::path tmpfs = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path root = tmpfs / ("qm-bench-forwarding-" + std::to_string(::getpid()));
    fs::create_directories(root / "Configs");
    setenv("QUILLMOSS_DATA_ROOT", root.c_str(), 1);
    theConfiguration.m_databaseAccessScheme = 0;
    theConfiguration.m_databaseEngines = 1;
    theConfiguration.m_autoAddToStore = 0;
    theConfiguration.m_resubmitFailedStores = 0;
    // Debian's DCMTK leaves Nagle's algorithm on unless told otherwise, which
    // puts a delayed-acknowledgement wait into every exchange of storescp and
    // storescu; both are run with it off, as our sockets are.
    setenv("TCP_NODELAY", "1", 1);
    bool ok = true;
    if (small > 0)
        ok = Run(root, {"small", 64, 8}, small);
    if (ok && large > 0)
        ok = Run(root, {"large", 2048, 16}, large);
    fs::remove_all(root);
    return ok ? 0 : 1;
}
