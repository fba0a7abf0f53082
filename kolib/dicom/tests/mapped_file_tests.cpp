// Files read through a mapping: long pixel values refer to it instead of
// being copied, the dataset holds no open file, and a file that another
// program truncates or rewrites after the read never brings the process
// down; what was lost is refused on write instead of written as zeros.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Ko/DicomFile.h"
#include "Ko/DicomImage.h"
#include "kodicom/dataset.h"
#include "part10_support.h"
#include "testsupport/isolated_folders.h"

namespace mapped_file_tests {

using namespace part10_test;
namespace fs = std::filesystem;

constexpr size_t kPixels = 256 * 1024;

std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An explicit-VR file with native pixel data of `size` bytes, byte i = i * 7.
std::string ImageBytes(size_t size)
{
    std::string pixels(size, '\0');
    for (size_t i = 0; i < size; ++i)
        pixels[i] = static_cast<char>(i * 7);
    Bytes body;
    body.Ex(0x00100010, "PN", "Doe^J ").Ex(0x7FE00010, "OW", pixels);
    return Part10("1.2.840.10008.1.2.1", body.data);
}

void Store(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

Ko::Handle<Ko::Dicom::IDataset> ReadFile(const fs::path& path)
{
    Ko::Path from(path.string().c_str());
    Ko::Handle<Ko::Dicom::IDataset> dataset;
    EXPECT_EQ(Ko_ReadDicomFile(from.Get(), dataset.ReleaseAndGetAddressOf()), S_OK);
    return dataset;
}

const ko::dicom::fragment& PixelsOf(Ko::Dicom::IDataset* dataset)
{
    Ko::Handle<Vu::Dicom::Dataset> own;
    EXPECT_EQ(Vu::Dicom::Dataset::From(dataset, own), S_OK);
    return own->FindElement(0x7FE00010)->Value().fragment_at(0);
}

size_t OpenDescriptors()
{
    return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), {}));
}

TEST(MappedFiles, LongPixelValuesReferToTheFileAndNoFileStaysOpen)
{
    qm::test::TempFolder folder;
    Store(folder / "large.dcm", ImageBytes(kPixels));
    Store(folder / "small.dcm", ImageBytes(64));
    const size_t before = OpenDescriptors();
    std::vector<Ko::Handle<Ko::Dicom::IDataset>> kept;
    for (int i = 0; i < 50; ++i)
        kept.push_back(ReadFile(folder / "large.dcm"));
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_NE(PixelsOf(kept[0].Get()).source(), nullptr);
    EXPECT_EQ(PixelsOf(kept[0].Get()).size(), kPixels);
    EXPECT_EQ(PixelsOf(ReadFile(folder / "small.dcm").Get()).source(), nullptr);
    // Bytes handed in by the caller are always copied: the caller's memory
    // may go away.
    const std::string bytes = ImageBytes(kPixels);
    Ko::Handle<Ko::Dicom::IDataset> fromMemory;
    ASSERT_EQ(Ko_ReadDicomDataset(bytes.data(), static_cast<UINT>(bytes.size()), fromMemory.ReleaseAndGetAddressOf()),
              S_OK);
    EXPECT_EQ(PixelsOf(fromMemory.Get()).source(), nullptr);
}

TEST(MappedFiles, WritingOverTheFileItCameFromKeepsItsValues)
{
    qm::test::TempFolder folder;
    const fs::path file = folder / "image.dcm";
    const std::string original = ImageBytes(kPixels);
    Store(file, original);
    auto dataset = ReadFile(file);
    Ko::Path path(file.string().c_str());
    // The replacement is renamed over the file; the mapping keeps the old one.
    ASSERT_EQ(Ko_WriteDicomFile(dataset.Get(), path.Get()), S_OK);
    const std::string first = Slurp(file);
    ASSERT_EQ(Ko_WriteDicomFile(dataset.Get(), path.Get()), S_OK);
    EXPECT_TRUE(Slurp(file) == first);
    EXPECT_TRUE(first.substr(first.size() - kPixels) == original.substr(original.size() - kPixels));
    const ko::dicom::fragment& pixels = PixelsOf(dataset.Get());
    EXPECT_EQ(pixels[12345], static_cast<uint8_t>(12345 * 7));
}

TEST(MappedFiles, ATruncatedSourceReadsAsZerosAndIsRefusedOnWrite)
{
    qm::test::TempFolder folder;
    const fs::path file = folder / "image.dcm";
    Store(file, ImageBytes(kPixels));
    auto dataset = ReadFile(file);
    auto untouched = ReadFile(file);
    const fs::path target = folder / "copy.dcm";
    Store(target, "kept");

    // Another program cuts the file short behind our back.
    ASSERT_EQ(truncate(file.c_str(), 300), 0);
    const uint8_t* data = nullptr;
    UINT length = 0;
    Ko::Handle<Ko::Dicom::IElement> pixels;
    ASSERT_EQ(dataset->Find(0x7FE00010, pixels.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(pixels->GetFragment(0, &data, &length), S_OK);
    ASSERT_EQ(length, kPixels);
    uint64_t sum = 0;
    for (UINT i = 8192; i < length; ++i)
        sum += data[i];
    EXPECT_EQ(sum, 0u);  // the lost pages read as zeros

    Ko::Path to(target.string().c_str());
    EXPECT_NE(Ko_WriteDicomFile(dataset.Get(), to.Get()), S_OK);
    EXPECT_EQ(Slurp(target), "kept");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), {}), 2);  // no temporary file left
    Ko::Handle<Ko::IBuffer> buffer;
    EXPECT_NE(Ko_WriteDicomDataset(dataset.Get(), buffer.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(buffer.Get(), nullptr);
    // A dataset whose values were never touched fails its write too, and
    // nothing crashes on the way.
    EXPECT_NE(Ko_WriteDicomFile(untouched.Get(), to.Get()), S_OK);
    EXPECT_EQ(Slurp(target), "kept");
}

TEST(MappedFiles, ASourceRewrittenInPlaceNeverFaults)
{
    qm::test::TempFolder folder;
    const fs::path file = folder / "image.dcm";
    Store(file, ImageBytes(kPixels));
    auto dataset = ReadFile(file);
    {
        // Truncated and written again at the same size, as a program that
        // rewrites files in place does.
        std::ofstream rewrite(file, std::ios::binary | std::ios::trunc);
        rewrite << std::string(ImageBytes(kPixels).size(), 'z');
    }
    const ko::dicom::fragment& pixels = PixelsOf(dataset.Get());
    uint64_t sum = 0;
    for (const uint8_t byte : pixels)
        sum += byte;
    EXPECT_GT(sum, 0u);
    const fs::path target = folder / "copy.dcm";
    Ko::Path to(target.string().c_str());
    Ko_WriteDicomFile(dataset.Get(), to.Get());  // may fail; must not crash
}

// KiB of the process's mapping at `address` that are resident (the Rss
// of its line in /proc/self/smaps), or -1 when no mapping holds it.
long ResidentKibOfMappingAt(const void* address)
{
    const auto at = reinterpret_cast<uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        // A mapping's first line starts with its range; the lines after it
        // start with a field name and a colon.
        const std::string first = line.substr(0, line.find(' '));
        unsigned long from = 0, to = 0;
        if (!first.empty() && first.back() != ':' && std::sscanf(first.c_str(), "%lx-%lx", &from, &to) == 2) {
            inside = at >= from && at < to;
            continue;
        }
        if (inside && line.rfind("Rss:", 0) == 0)
            return std::strtol(line.c_str() + 4, nullptr, 10);
    }
    return -1;
}

// Many images kept in memory (a page's list, a merge's series) refer to
// their files' pixels: reading, writing and comparing them leaves none of
// those pages resident for the process, and the bytes stay what the file
// holds.
TEST(MappedFiles, HeldDatasetsKeepNoPagesOfTheirFilesResidentAfterReadWriteAndCompare)
{
    qm::test::TempFolder folder;
    const size_t pixels = 1024 * 1024;
    const std::string original = ImageBytes(pixels);
    const fs::path file = folder / "image.dcm";
    Store(file, original);
    // Read, and its pages warm in the file cache as after a copy.
    (void)Slurp(file);
    auto dataset = ReadFile(file);
    const uint8_t* data = PixelsOf(dataset.Get()).data();
    EXPECT_LE(ResidentKibOfMappingAt(data), 8);

    // Written out twice: to another file, and over the file it came from.
    const fs::path copy = folder / "copy.dcm";
    Ko::Path to(copy.string().c_str());
    ASSERT_EQ(Ko_WriteDicomFile(dataset.Get(), to.Get()), S_OK);
    EXPECT_LE(ResidentKibOfMappingAt(data), 8);
    Ko::Path back(file.string().c_str());
    ASSERT_EQ(Ko_WriteDicomFile(dataset.Get(), back.Get()), S_OK);
    EXPECT_LE(ResidentKibOfMappingAt(data), 8);
    EXPECT_TRUE(Slurp(copy) == Slurp(file));
    EXPECT_TRUE(Slurp(copy).substr(Slurp(copy).size() - pixels) == original.substr(original.size() - pixels));
    // Encoded into memory (as for sending).
    Ko::Handle<Ko::IBuffer> buffer;
    ASSERT_EQ(Ko_WriteDicomDataset(dataset.Get(), buffer.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_LE(ResidentKibOfMappingAt(data), 8);
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(buffer->GetData()), buffer->GetSize()) == Slurp(copy));

    // Compared with another reading of the copy (the same file, the same
    // place): equal without reading the pixels.
    auto again = ReadFile(copy);
    auto other = ReadFile(copy);
    const uint8_t* otherData = PixelsOf(other.Get()).data();
    Ko::Handle<Vu::Dicom::Dataset> a, b;
    ASSERT_EQ(Vu::Dicom::Dataset::From(again.Get(), a), S_OK);
    ASSERT_EQ(Vu::Dicom::Dataset::From(other.Get(), b), S_OK);
    EXPECT_TRUE(Vu::Dicom::Dataset::Equals(*a.Get(), *b.Get()));
    EXPECT_LE(ResidentKibOfMappingAt(otherData), 8);
    // The released pages read back as the file's bytes.
    const ko::dicom::fragment& values = PixelsOf(dataset.Get());
    for (size_t i : {size_t{0}, size_t{12345}, pixels / 2, pixels - 1})
        EXPECT_EQ(values[i], static_cast<uint8_t>(i * 7)) << i;
    EXPECT_TRUE(PixelsOf(dataset.Get()) == PixelsOf(again.Get()));  // other files: by their bytes
}

std::string Le16(uint16_t value)
{
    return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// A 12-bit grey image of side x side native samples with a window.
std::string GreyImageBytes(uint16_t side)
{
    std::string pixels(size_t{side} * side * 2, '\0');
    for (size_t i = 0; i < pixels.size() / 2; ++i) {
        pixels[i * 2] = static_cast<char>(i * 7);
        pixels[i * 2 + 1] = static_cast<char>((i >> 8) & 0x0F);
    }
    Bytes body;
    body.Ex(0x00280002, "US", Le16(1))
        .Ex(0x00280004, "CS", "MONOCHROME2 ")
        .Ex(0x00280010, "US", Le16(side))
        .Ex(0x00280011, "US", Le16(side))
        .Ex(0x00280100, "US", Le16(16))
        .Ex(0x00280101, "US", Le16(12))
        .Ex(0x00280102, "US", Le16(11))
        .Ex(0x00280103, "US", Le16(0))
        .Ex(0x00281050, "DS", "2048")
        .Ex(0x00281051, "DS", "4096")
        .Ex(0x7FE00010, "OW", pixels);
    return Part10("1.2.840.10008.1.2.1", body.data);
}

// The first `count` bytes of the dataset's first frame, as the image gives
// it bare or through its presentation state.
std::string FrameStart(Ko::Dicom::IDataset* dataset, bool presented, size_t count)
{
    Ko::Handle<Ko::Dicom::IImage> image;
    EXPECT_EQ(dataset->GetImage(image.ReleaseAndGetAddressOf()), S_OK);
    if (!image)
        return {};
    Ko::Handle<Ko::Dicom::IPresentationState> state;
    if (presented) {
        EXPECT_EQ(image->CreatePresentationState(state.ReleaseAndGetAddressOf()), S_OK);
    }
    const UINT flags = presented ? UINT{Ko::Dicom::PresentationAll} : UINT{0};
    Ko::Handle<Ko::IBitmap> frame;
    EXPECT_EQ(image->GetFrame(0, state.Get(), flags, frame.ReleaseAndGetAddressOf()), S_OK);
    if (!frame || !frame->GetPixels())
        return {};
    return std::string(reinterpret_cast<const char*>(frame->GetPixels()), count);
}

// An image shown keeps the frame decoded from its file, not the file's
// pages: decoding the frame, bare or through the display transforms,
// leaves none of them resident, and gives what the same bytes read into
// memory give.
TEST(MappedFiles, DecodingAHeldImagesFrameKeepsNoPagesOfItsFileResident)
{
    qm::test::TempFolder folder;
    const uint16_t side = 512;
    const std::string bytes = GreyImageBytes(side);
    const fs::path file = folder / "grey.dcm";
    Store(file, bytes);
    (void)Slurp(file);
    Ko::Handle<Ko::Dicom::IDataset> inMemory;
    ASSERT_EQ(Ko_ReadDicomDataset(bytes.data(), static_cast<UINT>(bytes.size()), inMemory.ReleaseAndGetAddressOf()),
              S_OK);
    for (const bool presented : {false, true}) {
        auto dataset = ReadFile(file);
        const uint8_t* data = PixelsOf(dataset.Get()).data();
        ASSERT_NE(PixelsOf(dataset.Get()).source(), nullptr);
        const std::string shown = FrameStart(dataset.Get(), presented, side);
        EXPECT_LE(ResidentKibOfMappingAt(data), 8) << presented;
        ASSERT_EQ(shown.size(), side);
        EXPECT_TRUE(shown == FrameStart(inMemory.Get(), presented, side)) << presented;
    }
}

// The shortcut for one place of one file never passes off other bytes as
// equal: another file of the same bytes is equal by its bytes, one of other
// bytes (at the same place) is not, and the same place of a file rewritten
// in place shows the new bytes through both views.
TEST(MappedFiles, PixelValuesOfTheSameFileCompareByTheirBytesWhenTheyDiffer)
{
    qm::test::TempFolder folder;
    const std::string original = ImageBytes(kPixels);
    Store(folder / "a.dcm", original);
    Store(folder / "same.dcm", original);
    std::string changed = original;
    changed[changed.size() - 100] ^= 0x55;
    Store(folder / "changed.dcm", changed);
    auto a = ReadFile(folder / "a.dcm");
    auto a2 = ReadFile(folder / "a.dcm");
    EXPECT_TRUE(PixelsOf(a.Get()) == PixelsOf(a2.Get()));
    EXPECT_TRUE(PixelsOf(a.Get()) == PixelsOf(ReadFile(folder / "same.dcm").Get()));
    EXPECT_FALSE(PixelsOf(a.Get()) == PixelsOf(ReadFile(folder / "changed.dcm").Get()));
    {
        std::fstream rewrite(folder / "a.dcm", std::ios::binary | std::ios::in | std::ios::out);
        rewrite.seekp(static_cast<std::streamoff>(original.size() - 100));
        rewrite.put(static_cast<char>(original[original.size() - 100] ^ 0x55));
    }
    // Both views show the rewritten byte: still equal to each other, and
    // now equal to the changed file's pixels.
    EXPECT_TRUE(PixelsOf(a.Get()) == PixelsOf(a2.Get()));
    EXPECT_TRUE(PixelsOf(a.Get()) == PixelsOf(ReadFile(folder / "changed.dcm").Get()));
}

std::string NameIn(Ko::Dicom::IDataset* dataset)
{
    const Ko::Dicom::Element name = Ko::Dicom::Dataset(dataset).GetElement(0x00100010);
    return name.Get() && name.GetCount() > 0 ? name.GetString(0).ToStdString() : std::string();
}

// A file read again beside a dataset read from it earlier: parsed from that
// dataset's view while the file is the one the view shows, read anew once
// it was replaced or written, and always what the file holds, not what the
// earlier dataset was changed to.
TEST(MappedFiles, AFileReadBesidesADatasetOfItIsWhatTheFileHoldsNow)
{
    struct Case {
        const char* name;
        // What happens to the file after the earlier read; "Doe^J" stays.
        void (*change)(const fs::path& file);
        const char* nameRead;
        // Whether the earlier dataset's view is parsed again; a rewrite in
        // place of the same length within the clock's tick may keep it (it
        // shows the new bytes all the same), so that case says nothing.
        int sameView;
    };
    const Case cases[] = {
        {"unchanged", [](const fs::path&) {}, "Doe^J", 1},
        {"replaced by a rename",
         [](const fs::path& file) {
             Store(file.string() + ".new", ImageBytes(kPixels / 2));
             fs::rename(file.string() + ".new", file);
         },
         "Doe^J", 0},
        {"rewritten in place, shorter", [](const fs::path& file) { Store(file, ImageBytes(kPixels / 2)); }, "Doe^J",
         0},
        {"rewritten in place, as long",
         [](const fs::path& file) {
             std::string bytes = ImageBytes(kPixels);
             bytes.replace(bytes.find("Doe^J "), 6, "Roe^J ");
             Store(file, bytes);
         },
         "Roe^J", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qm::test::TempFolder folder;
        const fs::path file = folder / "image.dcm";
        Store(file, ImageBytes(kPixels));
        auto earlier = ReadFile(file);
        // The earlier dataset changed in memory: the file still holds the old name.
        ASSERT_TRUE(Ko::Dicom::Dataset(earlier.Get()).GetElement(0x00100010).SetString(0, "Other^X"));
        c.change(file);
        Ko::Path path(file.string().c_str());
        Ko::Handle<Ko::Dicom::IDataset> again;
        ASSERT_EQ(Ko_ReadDicomFileBesides(path.Get(), earlier.Get(), again.ReleaseAndGetAddressOf()), S_OK);
        EXPECT_EQ(NameIn(again.Get()), c.nameRead);
        EXPECT_EQ(NameIn(earlier.Get()), "Other^X");
        const size_t pixels = fs::file_size(file) - (ImageBytes(kPixels).size() - kPixels);
        EXPECT_EQ(PixelsOf(again.Get()).size(), pixels);
        if (c.sameView >= 0) {
            EXPECT_EQ(PixelsOf(again.Get()).source() == PixelsOf(earlier.Get()).source(), c.sameView == 1);
        }
        EXPECT_EQ(PixelsOf(again.Get())[1001], static_cast<uint8_t>(1001 * 7));
    }
    // Without an earlier dataset, or one whose values are all in memory,
    // the file is read.
    qm::test::TempFolder folder;
    Store(folder / "image.dcm", ImageBytes(kPixels));
    Store(folder / "small.dcm", ImageBytes(64));
    Ko::Path path((folder / "image.dcm").string().c_str());
    const auto small = ReadFile(folder / "small.dcm");
    for (Ko::Dicom::IDataset* sibling : {static_cast<Ko::Dicom::IDataset*>(nullptr), small.Get()}) {
        Ko::Handle<Ko::Dicom::IDataset> read;
        ASSERT_EQ(Ko_ReadDicomFileBesides(path.Get(), sibling, read.ReleaseAndGetAddressOf()), S_OK);
        EXPECT_EQ(NameIn(read.Get()), "Doe^J");
        EXPECT_EQ(PixelsOf(read.Get()).size(), kPixels);
    }
    Ko::Handle<Ko::Dicom::IDataset> none;
    Ko::Path missing((folder / "missing.dcm").string().c_str());
    const auto image = ReadFile(folder / "image.dcm");
    EXPECT_TRUE(FAILED(Ko_ReadDicomFileBesides(missing.Get(), image.Get(), none.ReleaseAndGetAddressOf())));
    EXPECT_EQ(none.Get(), nullptr);
}

using MappedFilesDeathTest = ::testing::Test;

TEST_F(MappedFilesDeathTest, FaultsOutsideTheLibrarysViewsStillEndTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    qm::test::TempFolder folder;
    const fs::path file = folder / "image.dcm";
    Store(file, ImageBytes(kPixels));
    auto dataset = ReadFile(file);  // the guard is installed
    EXPECT_EXIT(raise(SIGBUS), ::testing::KilledBySignal(SIGBUS), "");
    EXPECT_EXIT(
        {
            const int fd = open(file.c_str(), O_RDONLY);
            auto* view = static_cast<volatile const uint8_t*>(mmap(nullptr, kPixels, PROT_READ, MAP_SHARED, fd, 0));
            if (ftruncate(open(file.c_str(), O_RDWR), 0) == 0)
                std::exit(view[kPixels - 1] + 3);
            std::exit(2);
        },
        ::testing::KilledBySignal(SIGBUS), "");
}

}  // namespace mapped_file_tests
