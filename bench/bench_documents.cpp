// KoLib's document formats against their usual peers, equal work in one run:
//  - JSON: parsing and writing a 10 MB text, against Python's json module
//    timed inside its own process (json.loads / json.dumps, start-up not
//    counted);
//  - ZIP: archiving a folder of files and extracting it, against zip -6 -r
//    and unzip (one process for the whole folder, so start-up is a small
//    share; neither side flushes to the disk).
// Prints each time, the ratio (ours / peer, below 1 is faster) and the peak
// memory of this process and of the peer processes.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Ko/Ko.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Elapsed time in fractional milliseconds; the steady clock keeps a change of the system time out
// of the result.
double Since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Linux gives ru_maxrss in kilobytes. For RUSAGE_CHILDREN it is the largest single descendant
// already waited for, not a sum, so the peers must have ended before this is read.
long PeakKilobytes(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

// Collects standard output only. A command that cannot start yields an empty string and the exit
// status is dropped, so the caller has to judge the text itself.
std::string Capture(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

void Report(const char* work, double ours, double peer, const char* peerName)
{
    std::printf("%-34s KoLib %9.1f ms   %-14s %9.1f ms   ratio %.2f\n", work, ours, peerName, peer, ours / peer);
}

// A JSON text of about the size: records of a study list with strings,
// numbers, booleans, nulls and nested arrays.
std::string MakeJson(size_t size)
{
    // The fixed seed makes the text the same from run to run.
    std::mt19937 random(17);
    std::string text = "{\"studies\":[";
    // The size is tested before each record, so the text ends up to one record past the requested
    // size, plus the closing brackets.
    for (int i = 0; text.size() < size; ++i) {
        if (i)
            text += ',';
        text += "{\"id\":" + std::to_string(i) + ",\"uid\":\"1.2.826.0.1.3680043." + std::to_string(random()) +
                "\",\"patient\":\"Doe^Jane \\u00e4\",\"size\":" + std::to_string(random() % 100000) +
                ".5,\"archived\":" + (i % 2 ? "true" : "false") + ",\"note\":null,\"series\":[" +
                std::to_string(random() % 9) + "," + std::to_string(random() % 99) + ",{\"modality\":\"IO\"}]}";
    }
    return text + "]}";
}

void BenchJson(const fs::path& folder)
{
    const std::string text = MakeJson(10u << 20);
    const fs::path file = folder / "studies.json";
    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // Python opens it.
    std::ofstream(file, std::ios::binary) << text;
    constexpr int rounds = 3;
    // Starting far above a real time lets the first round replace both values.
    double parse = 1e300, write = 1e300;
    for (int round = 0; round < rounds; ++round) {
        // Made before the clock starts, so converting the text is not counted as parsing.
        Ko::String string(text);
        Ko::Json::Value value;
        auto start = Clock::now();
        if (Ko_ReadJsonValue(string.Get(), value.ReleaseAndGetAddressOf()) != S_OK || !value) {
            std::fprintf(stderr, "Ko_ReadJsonValue failed\n");
            std::exit(1);
        }
        parse = std::min(parse, Since(start));
        start = Clock::now();
        Ko::Buffer written = value.Write(false);
        write = std::min(write, Since(start));
        // A rough check against truncated output: for the 10 MB text, a result under about 5 MB
        // fails.
        if (!written || written.GetSize() < text.size() / 2) {
            std::fprintf(stderr, "Ko_WriteJsonValue failed\n");
            std::exit(1);
        }
    }
    // The script stands in double quotes for the shell, so its own strings use single quotes. The
    // compact separators match our write, and seconds are turned into milliseconds when printed.
    const std::string peer = Capture(
        "python3 -c \"import json,sys,time\n"
        "t=open(sys.argv[1]).read(); p=w=1e300\n"
        "for _ in range(3):\n"
        "  s=time.perf_counter(); v=json.loads(t); p=min(p,time.perf_counter()-s)\n"
        "  s=time.perf_counter(); json.dumps(v,separators=(',',':')); w=min(w,time.perf_counter()-s)\n"
        "print(p*1000, w*1000)\" '" +
        file.string() + "'");
    double peerParse = 0, peerWrite = 0;
    // Also catches a failed start: empty output makes sscanf return EOF, not 2.
    if (std::sscanf(peer.c_str(), "%lf %lf", &peerParse, &peerWrite) != 2) {
        std::fprintf(stderr, "python3's json did not run: %s\n", peer.c_str());
        std::exit(1);
    }
    std::printf("JSON text of %.1f MB, best of %d\n", text.size() / 1048576.0, rounds);
    Report("parse", parse, peerParse, "python json");
    Report("write (compact)", write, peerWrite, "python json");
}

// Zero only when the command succeeded; otherwise the raw wait status or -1, so callers compare
// with zero only.
int Shell(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str());
}

Ko::Handle<Ko::IPath> PathOf(const fs::path& path)
{
    Ko::Handle<Ko::IPath> made;
    Ko_CreatePath(path.c_str(), made.ReleaseAndGetAddressOf());
    return made;
}

void BenchZip(const fs::path& folder, int files, size_t fileSize)
{
    // Files half text-like (compressible), half noise, one folder deep.
    const fs::path tree = folder / "tree";
    fs::create_directories(tree / "series");
    std::mt19937 random(5);
    std::vector<std::pair<std::string, std::string>> contents;
    for (int i = 0; i < files; ++i) {
        std::string bytes(fileSize, '\0');
        // Odd files are noise; even ones repeat a 31-character line, the modulus leaving out its
        // terminating zero.
        for (size_t b = 0; b < fileSize; ++b)
            bytes[b] = i % 2 ? static_cast<char>(random()) : "PatientName=Doe^Jane;Study=17;\n"[b % 31];
        // Multiples of 4 go to the top folder, the rest to series: image0.dcm, series/image1.dcm.
        // With 200 files that is 50 and 150.
        const std::string name = (i % 4 ? "series/image" : "image") + std::to_string(i) + ".dcm";
        std::ofstream(tree / name, std::ios::binary) << bytes;
        contents.emplace_back(name, std::move(bytes));
    }
    const double megabytes = static_cast<double>(files) * fileSize / 1048576.0;

    // Ours: the same folder, read from the disk and written as entries.
    const fs::path ourZip = folder / "ours.zip";
    // The time covers reading the files, Close and the archive's destruction at the end of the
    // block, as zip's covers its whole process.
    auto start = Clock::now();
    {
        Ko::Zip::Archive archive = Ko::Zip::Archive::Create(PathOf(ourZip).Get());
        for (const auto& item : fs::recursive_directory_iterator(tree)) {
            // Directories get no entry of their own, which matches -D on zip's side.
            if (!item.is_regular_file())
                continue;
            std::ifstream in(item.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), {});
            // Names relative to the tree, such as series/image1.dcm, as zip stores them when run
            // from inside it.
            Ko::Zip::File entry = archive.CreateFile(fs::relative(item.path(), tree).c_str());
            if (!entry.Write(bytes.data(), bytes.size())) {
                std::fprintf(stderr, "writing an entry failed\n");
                std::exit(1);
            }
        }
        if (!archive.Close()) {
            std::fprintf(stderr, "closing the archive failed\n");
            std::exit(1);
        }
    }
    const double ourWrite = Since(start);
    start = Clock::now();
    // The archive goes beside the tree, not into it, so zip does not meet its own output while
    // recursing.
    if (Shell("cd '" + tree.string() + "' && zip -6 -r -D -q ../peer.zip .") != 0) {
        std::fprintf(stderr, "zip did not run\n");
        std::exit(1);
    }
    const double peerWrite = Since(start);

    start = Clock::now();
    // Both sides extract zip's archive, so the input is identical; opening it counts in our time.
    Ko::Zip::Archive archive = Ko::Zip::Archive::Open(PathOf(folder / "peer.zip").Get());
    if (!archive.ExtractAll(PathOf(folder / "ours-out").Get())) {
        std::fprintf(stderr, "extraction failed\n");
        std::exit(1);
    }
    const double ourExtract = Since(start);
    start = Clock::now();
    if (Shell("unzip -q '" + (folder / "peer.zip").string() + "' -d '" + (folder / "peer-out").string() + "'") != 0) {
        std::fprintf(stderr, "unzip did not run\n");
        std::exit(1);
    }
    const double peerExtract = Since(start);
    std::printf("ZIP of %d files, %.1f MB (%s and %s archive sizes: %.1f and %.1f MB)\n", files, megabytes, "our",
                "zip's", fs::file_size(ourZip) / 1048576.0, fs::file_size(folder / "peer.zip") / 1048576.0);
    Report("archive a folder", ourWrite, peerWrite, "zip -6 -r");
    Report("extract it", ourExtract, peerExtract, "unzip");
}

}  // namespace

int main()
{
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/bench_documents_XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const fs::path folder = pattern;
    BenchJson(folder);
    // 200 files of 256 KiB, 50 MB in all.
    BenchZip(folder, 200, 256u << 10);
    // Read last, once both benchmarks have run. Our figure is the high-water mark of the whole
    // process, so it includes building the test data.
    std::printf("peak memory: this process %.1f MB, peer processes %.1f MB\n", PeakKilobytes(RUSAGE_SELF) / 1024.0,
                PeakKilobytes(RUSAGE_CHILDREN) / 1024.0);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
