// Reading and writing DICOM Part 10 files through Ko_ReadDicomFile and
// Ko_WriteDicomFile against DCMTK's library (DcmFileFormat::loadFile and
// saveFile) in the same process, on the same files: many 512 x 512 16-bit
// images and one large multi-frame file. Read alone, write alone and read +
// write are timed apart; writes once with durable output on both sides (our
// writer always replaces the file through a flushed temporary file, so DCMTK
// gets an fsync of each output) and once as each library writes by default.
// Every line prints the ratio ours / DCMTK (below 1 means ours is faster).
// The large file's read is also set against a memcpy of its bytes, and the
// peak memory of reading it (and touching every pixel) is printed for both.
// dcmconv, one process per file, is run last as a labelled extra.
//   bench_dicom_io [small files (default 200)] [frames of the large file (default 120)] [rounds (default 3)]
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/oflog/oflog.h>

#include "Ko/Ko.h"

namespace {

namespace fs = std::filesystem;

// Main sets this from the third argument and keeps it at 1 or more. With 0 rounds the timing loops
// would not run and their 1e300 starting value would be printed as a time.
int g_rounds = 3;
volatile uint64_t g_sink;  // keeps the touching loops from being optimised away

// Never returns, so callers use a result straight after the check without an error path of their
// own.
void Fail(const char* what)
{
    std::fprintf(stderr, "bench_dicom_io: %s\n", what);
    std::exit(1);
}

// The clock stops only after body has returned, so whatever body creates and drops, such as a
// dataset read and discarded, has its release counted too.
double Milliseconds(const std::function<void()>& body)
{
    const auto start = std::chrono::steady_clock::now();
    body();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

// The best of the rounds: the least disturbed by the rest of the machine.
double Best(const std::function<void()>& body)
{
    double best = 1e300;
    for (int i = 0; i < g_rounds; ++i)
        best = std::min(best, Milliseconds(body));
    return best;
}

// Two sides timed in alternation, the order swapped each round, so that
// neither always runs while the disk still writes back the other's files.
std::pair<double, double> BestOfBoth(const std::function<void()>& first, const std::function<void()>& second)
{
    double a = 1e300, b = 1e300;
    for (int i = 0; i < g_rounds; ++i) {
        // Even rounds run first then second, odd rounds the reverse. With the default 3 rounds,
        // first leads in rounds 0 and 2 and second leads in round 1. The results stay in argument
        // order whichever ran first.
        if (i & 1) {
            b = std::min(b, Milliseconds(second));
            a = std::min(a, Milliseconds(first));
        } else {
            a = std::min(a, Milliseconds(first));
            b = std::min(b, Milliseconds(second));
        }
    }
    return {a, b};
}

// The VR is packed with its first letter in the low byte, the order in which the two letters stand
// in a file: "UI" is 0x55 and 0x49 and becomes 0x4955. Tags hold the group in the upper 16 bits
// and the element in the lower, so 0x00100010 is (0010,0010).
void Text(Ko::Dicom::IDataset* dataset, uint32_t tag, const char* vr, const std::string& text)
{
    Ko::Handle<Ko::Dicom::IElement> element;
    dataset->GetOrCreate(tag, static_cast<uint16_t>(vr[0] | vr[1] << 8), element.ReleaseAndGetAddressOf());
    // The string belongs to this function: it is made here, handed to the element and freed once
    // SetString has returned.
    KoString* made = nullptr;
    Ko_CreateString(text.data(), static_cast<UINT>(text.size()), &made);
    element->SetString(0, made);
    Ko_FreeString(made);
}

// Packs the VR as Text does and sets the first value through the 64-bit setter. The callers here
// pass "US", which holds 16 bits, so rows and columns must not exceed 65535.
void Number(Ko::Dicom::IDataset* dataset, uint32_t tag, const char* vr, uint64_t value)
{
    Ko::Handle<Ko::Dicom::IElement> element;
    dataset->GetOrCreate(tag, static_cast<uint16_t>(vr[0] | vr[1] << 8), element.ReleaseAndGetAddressOf());
    element->SetUInt64(0, value);
}

// A 16-bit greyscale image of `frames` frames with the usual attributes.
void WriteImage(const fs::path& file, int rows, int columns, int frames, int serial)
{
    Ko::Handle<Ko::Dicom::IDataset> dataset;
    if (Ko_CreateDicomDataset(dataset.ReleaseAndGetAddressOf()) != S_OK || !dataset.Get())
        Fail("cannot create a dataset");
    Ko::Handle<Ko::Dicom::IElement> version;
    dataset->GetOrCreate(0x00020001, 'O' | 'B' << 8, version.ReleaseAndGetAddressOf());
    const uint8_t versionBytes[2] = {0, 1};
    version->SetBytes(versionBytes, 2);
    // The UID goes into both the file meta group (0002,0003) and the dataset (0008,0018), which
    // must name the same instance. The serial keeps the small images' UIDs apart.
    const std::string uid = "1.2.826.0.1.3680043.2.1143.99." + std::to_string(serial);
    Text(dataset.Get(), 0x00020002, "UI", "1.2.840.10008.5.1.4.1.1.7");
    Text(dataset.Get(), 0x00020003, "UI", uid);
    // This is Explicit VR Little Endian, the same syntax that DcmtkWrite asks for, so DCMTK saves
    // without converting to another syntax.
    Text(dataset.Get(), 0x00020010, "UI", "1.2.840.10008.1.2.1");
    Text(dataset.Get(), 0x00080016, "UI", "1.2.840.10008.5.1.4.1.1.7");
    Text(dataset.Get(), 0x00080018, "UI", uid);
    Text(dataset.Get(), 0x00080060, "CS", "OT");
    Text(dataset.Get(), 0x00100010, "PN", "Bench^Patient");
    Text(dataset.Get(), 0x00100020, "LO", "BENCH-" + std::to_string(serial));
    Text(dataset.Get(), 0x00200013, "IS", std::to_string(serial));
    Text(dataset.Get(), 0x00280004, "CS", "MONOCHROME2");
    Text(dataset.Get(), 0x00280008, "IS", std::to_string(frames));
    Number(dataset.Get(), 0x00280002, "US", 1);
    Number(dataset.Get(), 0x00280010, "US", static_cast<uint64_t>(rows));
    Number(dataset.Get(), 0x00280011, "US", static_cast<uint64_t>(columns));
    Number(dataset.Get(), 0x00280100, "US", 16);
    // 12 of the 16 allocated bits are used, with the highest at bit 11 (stored bits minus one).
    // The pixel loop below must keep every sample within 0 to 4095 to match.
    Number(dataset.Get(), 0x00280101, "US", 12);
    Number(dataset.Get(), 0x00280102, "US", 11);
    Number(dataset.Get(), 0x00280103, "US", 0);
    // The cast comes first so that the whole product is computed in size_t. The default large file
    // gives 512 x 512 x 120 x 2 = 62,914,560 bytes. SetFragment takes the length as a UINT, so the
    // total has to fit in one.
    std::vector<uint8_t> pixels(static_cast<size_t>(rows) * columns * frames * 2);
    // Samples are little endian, so odd bytes are the high ones, and masking them with 0x0F clears
    // the top four bits. With serial 0, bytes 0 and 1 are 0x00 and 0x07, making the sample 0x0700
    // = 1792; bytes 2 and 3 are 0x0E and 0x05, making 0x050E = 1294.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>((i * 7 + serial) & (i & 1 ? 0x0F : 0xFF));
    Ko::Handle<Ko::Dicom::IElement> element;
    dataset->GetOrCreate(0x7FE00010, 'O' | 'W' << 8, element.ReleaseAndGetAddressOf());
    element->SetFragment(0, pixels.data(), static_cast<UINT>(pixels.size()));
    Ko::Path path(file.string().c_str());
    if (Ko_WriteDicomFile(dataset.Get(), path.Get()) != S_OK)
        Fail("cannot write a test image");
}

// ---- KoLib

Ko::Handle<Ko::Dicom::IDataset> KoRead(const fs::path& in)
{
    // A caller that ignores the returned handle drops the dataset at the end of that statement, so
    // the read loops hold one dataset at a time.
    Ko::Path source(in.string().c_str());
    Ko::Handle<Ko::Dicom::IDataset> dataset;
    if (Ko_ReadDicomFile(source.Get(), dataset.ReleaseAndGetAddressOf()) != S_OK)
        Fail("Ko_ReadDicomFile failed");
    return dataset;
}

void KoWrite(Ko::Dicom::IDataset* dataset, const fs::path& out)
{
    Ko::Path target(out.string().c_str());
    if (Ko_WriteDicomFile(dataset, target.Get()) != S_OK)
        Fail("Ko_WriteDicomFile failed");
}

// Reads one byte in every 64, which reaches every memory page of the pixels at little cost. Only
// fragment 0 is looked at, which is where WriteImage puts all the pixels.
uint64_t KoTouchPixels(Ko::Dicom::IDataset* dataset)
{
    Ko::Handle<Ko::Dicom::IElement> pixels;
    if (dataset->Find(0x7FE00010, pixels.ReleaseAndGetAddressOf()) != S_OK)
        Fail("no pixel data");
    const uint8_t* data = nullptr;
    UINT length = 0;
    pixels->GetFragment(0, &data, &length);
    uint64_t sum = 0;
    for (UINT i = 0; i < length; i += 64)
        sum += data[i];
    g_sink = sum;
    return sum;
}

// ---- DCMTK

std::unique_ptr<DcmFileFormat> DcmtkRead(const fs::path& in)
{
    auto file = std::make_unique<DcmFileFormat>();
    // By default loadFile leaves long values such as pixel data in the file and fetches them on
    // first use. A read timed through this function alone therefore does not include loading the
    // pixels.
    if (file->loadFile(in.c_str()).bad())
        Fail("DcmFileFormat::loadFile failed");
    return file;
}

void Fsync(const fs::path& out)
{
    // A new descriptor is enough here, because fsync flushes the file's cached data whichever
    // descriptor wrote it.
    const int fd = open(out.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 || fsync(fd) != 0)
        Fail("fsync of a DCMTK output failed");
    close(fd);
}

void DcmtkWrite(DcmFileFormat& file, const fs::path& out, bool durable)
{
    if (file.saveFile(out.c_str(), EXS_LittleEndianExplicit).bad())
        Fail("DcmFileFormat::saveFile failed");
    if (durable)
        Fsync(out);
}

uint64_t DcmtkTouchPixels(DcmFileFormat& file)
{
    const Uint16* data = nullptr;
    unsigned long count = 0;
    // Asking for the array makes DCMTK load a pixel value that loadFile left on disk, so the peak
    // measured around this call includes it.
    if (file.getDataset()->findAndGetUint16Array(DCM_PixelData, data, &count).bad() || !data)
        Fail("DCMTK: no pixel data");
    uint64_t sum = 0;
    // 32 samples of two bytes are 64 bytes, the same stride as in KoTouchPixels. The two sums
    // differ, since one adds bytes and the other 16-bit samples; they serve only to keep the loops
    // alive.
    for (unsigned long i = 0; i < count; i += 32)
        sum += data[i];
    g_sink = sum;
    return sum;
}

// ---- memory

long StatusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0)
            return std::atol(line.c_str() + length + 1);
    return -1;
}

// Peak resident memory above the start while body runs (kB); the kernel's
// high-water mark is reset first.
long PeakKilobytes(const std::function<void()>& body)
{
    {
        // The inner block closes the stream, which pushes the buffered "5" to the kernel before
        // anything is measured. Without it the reset could come after body had run.
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
    }
    // The baseline is resident memory, not the old peak, so the result is what body added: 10,000
    // kB before and a high-water mark of 75,000 kB give 65,000 kB.
    const long before = StatusKilobytes("VmRSS:");
    body();
    return StatusKilobytes("VmHWM:") - before;
}

// ---- comparison lines

void Line(const char* what, double ours, double peer, const char* peerName = "DCMTK")
{
    std::printf("%-52s KoLib %9.1f ms   %s %9.1f ms   ratio %.3f\n", what, ours, peerName, peer, ours / peer);
}

void CompareSet(const char* label, const std::vector<fs::path>& files, const fs::path& outOurs, const fs::path& outPeer)
{
    char what[160];
    // Both sides keep the input's file name in separate folders, so each round after the first
    // replaces files that already exist.
    auto out = [](const fs::path& folder, const fs::path& file) { return folder / file.filename(); };

    const auto [readOurs, readPeer] = BestOfBoth(
        [&] {
            for (const fs::path& file : files)
                KoRead(file);
        },
        [&] {
            for (const fs::path& file : files)
                DcmtkRead(file);
        });
    std::snprintf(what, sizeof what, "%s: read", label);
    Line(what, readOurs, readPeer);

    // Write alone: the datasets read once beforehand, everything loaded.
    std::vector<Ko::Handle<Ko::Dicom::IDataset>> ours;
    std::vector<std::unique_ptr<DcmFileFormat>> theirs;
    for (const fs::path& file : files) {
        ours.push_back(KoRead(file));
        theirs.push_back(DcmtkRead(file));
        // Without this the pixels would still be in the input file, and DCMTK's timed write would
        // include reading them.
        theirs.back()->loadAllDataIntoMemory();
    }
    auto writeOursBody = [&] {
        for (size_t i = 0; i < files.size(); ++i)
            KoWrite(ours[i].Get(), out(outOurs, files[i]));
    };
    const auto [writeOurs, writeDurable] = BestOfBoth(writeOursBody, [&] {
        for (size_t i = 0; i < files.size(); ++i)
            DcmtkWrite(*theirs[i], out(outPeer, files[i]), true);
    });
    // Timed after the alternating rounds, not within them. Our side is not run again: writeOurs
    // serves both printed lines.
    const double writeDefault = Best([&] {
        for (size_t i = 0; i < files.size(); ++i)
            DcmtkWrite(*theirs[i], out(outPeer, files[i]), false);
    });
    // Lets go of every dataset before the combined runs; with 200 images the pixels alone are 100
    // MiB on each side.
    ours.clear();
    theirs.clear();
    std::snprintf(what, sizeof what, "%s: write, both durable", label);
    Line(what, writeOurs, writeDurable, "DCMTK+fsync");
    std::snprintf(what, sizeof what, "%s: write, each by default", label);
    Line(what, writeOurs, writeDefault);

    const auto [bothOurs, bothDurable] = BestOfBoth(
        [&] {
            // The temporary handle lives until the whole statement ends, so the raw pointer from
            // Get() stays valid throughout KoWrite.
            for (const fs::path& file : files)
                KoWrite(KoRead(file).Get(), out(outOurs, file));
        },
        [&] {
            // Pixels that loadFile left on disk are fetched while saving, so here DCMTK's time
            // does cover reading them.
            for (const fs::path& file : files)
                DcmtkWrite(*DcmtkRead(file), out(outPeer, file), true);
        });
    const double bothDefault = Best([&] {
        for (const fs::path& file : files)
            DcmtkWrite(*DcmtkRead(file), out(outPeer, file), false);
    });
    std::snprintf(what, sizeof what, "%s: read + write, both durable", label);
    Line(what, bothOurs, bothDurable, "DCMTK+fsync");
    std::snprintf(what, sizeof what, "%s: read + write, each by default", label);
    Line(what, bothOurs, bothDefault);
}

void LargeFileExtras(const fs::path& large)
{
    const auto size = static_cast<size_t>(fs::file_size(large));
    // memcpy of the same bytes into fresh memory, as a read into memory costs.
    std::vector<uint8_t> source(size, 1);
    const double copy = Best([&] {
        // Plain new leaves the memory unwritten, so the copy itself pays for the first touch of
        // each page. std::make_unique would zero the block first and add a second pass over it.
        std::unique_ptr<uint8_t[]> target(new uint8_t[size]);
        std::memcpy(target.get(), source.data(), size);
        // Uses the copied data so that the copy cannot be optimised away; the source is filled
        // with 1, so the middle byte must be 1.
        if (target[size / 2] != 1)
            Fail("memcpy");
    });
    const double read = Best([&] { KoRead(large); });
    const double readTouched = Best([&] { KoTouchPixels(KoRead(large).Get()); });
    std::printf("%-52s KoLib %9.1f ms   memcpy %8.1f ms   ratio %.3f\n", "large file: read, against memcpy of its bytes",
                read, copy, read / copy);
    std::printf("%-52s KoLib %9.1f ms   memcpy %8.1f ms   ratio %.3f\n", "large file: read + touch every pixel page",
                readTouched, copy, readTouched / copy);
    // clear alone keeps the capacity; shrink_to_fit asks for the file-sized block to be given back
    // before memory is measured.
    source.clear();
    source.shrink_to_fit();

    const double megabytes = static_cast<double>(size) / (1024.0 * 1024.0);
    // Each body drops its dataset before it returns, so the next measurement does not start from a
    // baseline raised by this one.
    const long oursRead = PeakKilobytes([&] { KoRead(large); });
    const long oursTouched = PeakKilobytes([&] { KoTouchPixels(KoRead(large).Get()); });
    const long peerRead = PeakKilobytes([&] { DcmtkRead(large); });
    const long peerTouched = PeakKilobytes([&] { DcmtkTouchPixels(*DcmtkRead(large)); });
    auto show = [&](const char* what, long kilobytes) {
        const double mb = static_cast<double>(kilobytes) / 1024.0;
        std::printf("peak memory, %-40s %8.1f MB = %.2f x the file (%.1f MB)\n", what, mb, mb / megabytes, megabytes);
    };
    show("KoLib read", oursRead);
    show("KoLib read + touch every pixel", oursTouched);
    show("DCMTK read", peerRead);
    show("DCMTK read + every pixel loaded", peerTouched);
}

void Dcmconv(const std::vector<fs::path>& files, const fs::path& outOurs, const fs::path& outPeer, const char* label)
{
    if (std::system("command -v dcmconv >/dev/null 2>&1") != 0) {
        std::printf("extra: dcmconv is missing, its line is left out\n");
        return;
    }
    // One pass per side, through Milliseconds and not Best, so this line is less steady than the
    // others.
    const double ours = Milliseconds([&] {
        for (const fs::path& file : files)
            KoWrite(KoRead(file).Get(), outOurs / file.filename());
    });
    const double peer = Milliseconds([&] {
        for (const fs::path& file : files) {
            // The single quotes make each path one shell word. The paths are built from main's
            // folder pattern and fixed names with digits, so they contain no quote themselves.
            const std::string command = "dcmconv '" + file.string() + "' '" + (outPeer / file.filename()).string() + "'";
            if (std::system(command.c_str()) != 0)
                Fail("dcmconv failed");
        }
    });
    char what[160];
    std::snprintf(what, sizeof what, "extra, one dcmconv process per file: %s", label);
    Line(what, ours, peer, "dcmconv");
}

}  // namespace

int main(int argc, char** argv)
{
    const int smallCount = argc > 1 ? std::atoi(argv[1]) : 200;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 120;
    g_rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    OFLog::configure(OFLogger::ERROR_LOG_LEVEL);
    // Large blocks always come from and go back to the system, so that the
    // peak memory of a read is not hidden in memory freed earlier.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // Setting these thresholds also stops glibc from adjusting them as blocks are freed. One small
    // image's pixels take 512 KiB, above the 256 KiB limit, so even those blocks are mapped
    // separately.
    mallopt(M_TRIM_THRESHOLD, 256 * 1024);

    // mkdtemp writes the chosen name over the X characters, so this must be a writable array, and
    // root may only be built from it afterwards.
    char pattern[] = "/tmp/bench-dicom-XXXXXX";
    if (!mkdtemp(pattern))
        Fail("cannot make a temporary folder");
    const fs::path root = pattern;
    for (const char* folder : {"in", "ours", "peer"})
        fs::create_directories(root / folder);

    std::vector<fs::path> small;
    for (int i = 0; i < smallCount; ++i) {
        small.push_back(root / "in" / ("image" + std::to_string(i) + ".dcm"));
        WriteImage(small.back(), 512, 512, 1, i);
    }
    // A vector of one, so that CompareSet can treat the large file like the set of small ones.
    const std::vector<fs::path> large{root / "in" / "multiframe.dcm"};
    WriteImage(large[0], 512, 512, frames, 0);
    std::printf("best of %d rounds; files in %s (page cache warm for both)\n", g_rounds, root.c_str());

    char label[64];
    std::snprintf(label, sizeof label, "%d images 512x512x16", smallCount);
    CompareSet(label, small, root / "ours", root / "peer");
    std::snprintf(label, sizeof label, "one %d-frame 512x512x16 file", frames);
    CompareSet(label, large, root / "ours", root / "peer");
    LargeFileExtras(large[0]);
    // The buffer was reused for the large file's label, so the small set's label has to be built
    // again.
    std::snprintf(label, sizeof label, "%d images 512x512x16", smallCount);
    Dcmconv(small, root / "ours", root / "peer", label);
    fs::remove_all(root);
    return 0;
}
