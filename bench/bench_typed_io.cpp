// Typed file I/O through COSPBufferedFile (51200-byte buffer) against the
// plain stdio peer: fwrite/fread of the same values in the same order.
// Prints each side's best time over several rounds and the ratio
// (buffered file time / stdio time; below 1 means the buffered file is faster).
//   bench_typed_io [records (default 200000)] [rounds (default 5)]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "utility/buffered_file.h"

namespace {

namespace fs = std::filesystem;

// One record of the kinds the system's files hold most.
struct Record {
    int id;
    double value;
    short flags;
    ULONGLONG stamp;
    const char* name;
};

// Derives each field from the index, so both writers get equal records without storing them. For i
// = 5 it gives 5, 2.5, 5, 5000015 and "Molar" (5 & 3 is 1). The mask keeps flags within 0 to
// 32767, so i = 32768 gives 0.
Record MakeRecord(int i)
{
    static const char* const kNames[] = {"Ivory", "Molar", "Canine", "Incisor"};
    return Record{i, i * 0.5, static_cast<short>(i & 0x7FFF), static_cast<ULONGLONG>(i) * 1000003u, kNames[i & 3]};
}

// Keeps the shortest round, the one least disturbed by other activity. main passes at least one
// round; with none the start value 1e300 would come back.
double BestMilliseconds(int rounds, const std::function<void()>& body)
{
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        body();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

void Fail(const char* what)
{
    std::fprintf(stderr, "bench_typed_io: %s\n", what);
    std::exit(1);
}

void WriteBuffered(const std::string& path, int records)
{
    COSPBufferedFile file(51200);
    if (!file.OpenWrite(path.c_str(), _SH_DENYRW, TRUE))
        Fail("cannot open for writing");
    for (int i = 0; i < records; ++i) {
        const Record r = MakeRecord(i);
        // Stops at the first write that fails. ReadBuffered must read the same types in the same
        // order, so a change here needs the same change there and in the stdio pair.
        if (!(file.Write(r.id) && file.Write(r.value) && file.Write(r.flags) && file.Write(r.stamp) &&
              file.Write(r.name)))
            Fail("write failed");
    }
    // Data still in the buffer may fail to reach the file as late as here, so the result of Close
    // is checked like that of a write.
    if (!file.Close())
        Fail("close failed");
}

void ReadBuffered(const std::string& path, int records)
{
    COSPBufferedFile file(51200);
    if (!file.OpenRead(path.c_str(), _SH_DENYWR))
        Fail("cannot open for reading");
    // The sum uses the id and the name length of every record, so the values read have a use.
    // Neither is ever negative here, so the test for -1 does not succeed.
    long long check = 0;
    CString name;
    for (int i = 0; i < records; ++i) {
        Record r{};
        if (!(file.Read(r.id) && file.Read(r.value) && file.Read(r.flags) && file.Read(r.stamp) && file.Read(name)))
            Fail("read failed");
        check += r.id + name.GetLength();
    }
    if (check == -1)
        Fail("impossible");
}

// Writes field by field, which leaves out the struct's padding, and puts a 4-byte length before
// the characters without a terminator. A record named "Ivory" takes 4 + 8 + 2 + 8 + 4 + 5 = 31
// bytes.
void WriteStdio(const std::string& path, int records)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        Fail("cannot open for writing");
    for (int i = 0; i < records; ++i) {
        const Record r = MakeRecord(i);
        const int length = static_cast<int>(std::strlen(r.name));
        if (std::fwrite(&r.id, 4, 1, f) != 1 || std::fwrite(&r.value, 8, 1, f) != 1 ||
            std::fwrite(&r.flags, 2, 1, f) != 1 || std::fwrite(&r.stamp, 8, 1, f) != 1 ||
            std::fwrite(&length, 4, 1, f) != 1 || std::fwrite(r.name, 1, static_cast<size_t>(length), f) != static_cast<size_t>(length))
            Fail("fwrite failed");
    }
    if (std::fclose(f) != 0)
        Fail("fclose failed");
}

void ReadStdio(const std::string& path, int records)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        Fail("cannot open for reading");
    long long check = 0;
    // Holds the longest accepted name, 65535 bytes, and the terminator added after it.
    char name[65536];
    for (int i = 0; i < records; ++i) {
        Record r{};
        int length = 0;
        // The tests run from left to right, so the length is checked before it is used as a size;
        // a negative one would turn into a huge size_t.
        if (std::fread(&r.id, 4, 1, f) != 1 || std::fread(&r.value, 8, 1, f) != 1 ||
            std::fread(&r.flags, 2, 1, f) != 1 || std::fread(&r.stamp, 8, 1, f) != 1 ||
            std::fread(&length, 4, 1, f) != 1 || length < 0 || length > 65535 ||
            std::fread(name, 1, static_cast<size_t>(length), f) != static_cast<size_t>(length))
            Fail("fread failed");
        name[length] = '\0';
        check += r.id + length;
    }
    std::fclose(f);
    if (check == -1)
        Fail("impossible");
}

}  // namespace

int main(int argc, char** argv)
{
    // Zero, a negative number or text that is no number becomes 1, so there is at least one record
    // and one round to time.
    const int records = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::string folder = (fs::temp_directory_path() / "qm-bench-typed-XXXXXX").string();
    if (!mkdtemp(folder.data()))
        Fail("no temporary folder");
    const std::string ours = folder + "/buffered.bin";
    const std::string peer = folder + "/stdio.bin";

    const double writeOurs = BestMilliseconds(rounds, [&] { WriteBuffered(ours, records); });
    const double writePeer = BestMilliseconds(rounds, [&] { WriteStdio(peer, records); });
    // Equal sizes show that both sides wrote the same amount of data, which the comparison rests
    // on. The writes come first because the reads below use these files.
    if (fs::file_size(ours) != fs::file_size(peer))
        Fail("the two files differ in size");
    const double readOurs = BestMilliseconds(rounds, [&] { ReadBuffered(ours, records); });
    const double readPeer = BestMilliseconds(rounds, [&] { ReadStdio(peer, records); });
    fs::remove_all(folder);

    std::printf("typed I/O of %d records (%d values each), best of %d rounds\n", records, 5, rounds);
    std::printf("  write: COSPBufferedFile %8.2f ms   stdio fwrite %8.2f ms   ratio %.2f\n", writeOurs, writePeer,
                writeOurs / writePeer);
    std::printf("  read:  COSPBufferedFile %8.2f ms   stdio fread  %8.2f ms   ratio %.2f\n", readOurs, readPeer,
                readOurs / readPeer);
    return 0;
}
