// A windowed 3000 x 3000 12-bit CR frame (Bits Allocated 16, rescale and
// window in the dataset) made ready for display: ours binds the image, makes
// its presentation state, decodes the frame through every transform
// (GetFrame flags 31) and converts it to Gray8; DCMTK's DicomImage is made
// over the same dataset, set to the dataset's first window and asked for its
// 8-bit output. Both start from the file already read into memory. Prints the
// ratio ours / DCMTK (below 1 is faster) and the peak memory of each side,
// ours measured before DCMTK runs, against the frame's Gray32Float image.
//   bench_dicom_image [size (default 3000)]
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/oflog/oflog.h>

#include "Ko/Ko.h"
#include "bench_best_of.h"
#include "bench_peak_memory.h"

namespace {

namespace fs = std::filesystem;

volatile uint64_t g_sink;

// The resident high-water mark starts again from what is resident now.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The resident high-water mark, in KiB (VmHWM).
long HighWaterKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// Resident now, in KiB (VmRSS).
long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

void Fail(const char* what)
{
    std::fprintf(stderr, "bench_dicom_image: %s\n", what);
    std::exit(1);
}

void Text(const Ko::Dicom::Dataset& dataset, uint32_t tag, const char* value, uint16_t vr = 0)
{
    dataset.GetOrCreate(tag, vr).SetString(0, value);
}

void Number(const Ko::Dicom::Dataset& dataset, uint32_t tag, uint64_t value)
{
    dataset.GetOrCreate(tag, 0x5355).SetUInt64(0, value);
}

// The Part 10 bytes of the CR image.
std::vector<uint8_t> MakeFile(uint32_t size)
{
    Ko::Dicom::Dataset dataset;
    Text(dataset, 0x00020002, "1.2.840.10008.5.1.4.1.1.1", 0x4955);
    Text(dataset, 0x00020003, "1.2.826.0.1.3680043.10.1234.99", 0x4955);
    Text(dataset, 0x00020010, "1.2.840.10008.1.2.1", 0x4955);
    Text(dataset, 0x00080016, "1.2.840.10008.5.1.4.1.1.1");
    Text(dataset, 0x00080018, "1.2.826.0.1.3680043.10.1234.99");
    Number(dataset, 0x00280010, size);
    Number(dataset, 0x00280011, size);
    Number(dataset, 0x00280002, 1);
    Text(dataset, 0x00280004, "MONOCHROME2");
    Number(dataset, 0x00280100, 16);
    Number(dataset, 0x00280101, 12);
    Number(dataset, 0x00280102, 11);
    Number(dataset, 0x00280103, 0);
    Text(dataset, 0x00281050, "1800");
    Text(dataset, 0x00281051, "2600");
    Text(dataset, 0x00281052, "-100");
    Text(dataset, 0x00281053, "1.5");
    std::vector<uint16_t> pixels(size_t{size} * size);
    uint32_t state = 12345;
    for (size_t i = 0; i < pixels.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        pixels[i] = static_cast<uint16_t>(((i % size) * 4095 / size + (state >> 28)) & 0x0FFF);
    }
    const Ko::Dicom::Element element = dataset.GetOrCreate(0x7FE00010, 0x574F /*OW*/);
    element.SetFragment(0, pixels.data(), static_cast<UINT>(pixels.size() * 2));
    Ko::Handle<Ko::IBuffer> buffer;
    if (FAILED(Ko_WriteDicomDataset(dataset.Get(), buffer.ReleaseAndGetAddressOf())) || !buffer.Get())
        Fail("the file could not be written");
    const auto* bytes = static_cast<const uint8_t*>(buffer->GetData());
    return std::vector<uint8_t>(bytes, bytes + buffer->GetSize());
}

}  // namespace

int main(int argc, char** argv)
{
    const uint32_t size = argc > 1 ? static_cast<uint32_t>(std::atoi(argv[1])) : 3000;
    dcmtk::log4cplus::Logger::getRoot().setLogLevel(dcmtk::log4cplus::OFF_LOG_LEVEL);
    Ko::Handle<IUnknown> token;
    Ko_Initialize(0, token.ReleaseAndGetAddressOf());

    const fs::path path = fs::temp_directory_path() / ("bench_dicom_image_" + std::to_string(getpid()) + ".dcm");
    {
        const std::vector<uint8_t> file = MakeFile(size);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                    static_cast<std::streamsize>(file.size()));
    }
    malloc_trim(0);
    const double floatImageMiB = static_cast<double>(size) * size * 4 / (1024.0 * 1024.0);
    std::printf("frame: %u x %u, 12 of 16 bits, rescale and window; float image %.1f MiB\n", size, size,
                floatImageMiB);

    // Ours: the file read once (its pixel data stay in the mapped file);
    // each run binds, decodes and converts.
    const Ko::Dicom::Dataset dataset{Ko::Path(path.string())};
    if (!dataset.Get())
        Fail("our reader refused the file");
    malloc_trim(0);
    ResetPeak();
    const long before = ResidentKb();
    const double ours = BestMs([] {}, [&] {
        const Ko::Dicom::Image image(dataset);
        const Ko::Bitmap frame = image.GetFrame(0, image.CreatePresentationState(), 31);
        const Ko::Bitmap grey = frame.Convert(Ko::Gray8);
        if (!grey.Get())
            Fail("our frame could not be made");
        g_sink = g_sink + grey.GetPixels()[size * 7 + 3];
    });
    const long oursPeak = HighWaterKb();

    DcmFileFormat format;
    if (format.loadFile(path.c_str()).bad())
        Fail("DCMTK refused the file");
    format.loadAllDataIntoMemory();
    ResetPeak();
    const long dcmtkBefore = ResidentKb();
    const double dcmtk = BestMs([] {}, [&] {
        DicomImage image(&format, format.getDataset()->getOriginalXfer());
        if (image.getStatus() != EIS_Normal || !image.setWindow(0))
            Fail("DCMTK could not make the image");
        const auto* out = static_cast<const uint8_t*>(image.getOutputData(8));
        if (!out)
            Fail("DCMTK gave no output");
        g_sink = g_sink + out[size * 7 + 3];
    });
    const long dcmtkPeak = HighWaterKb();
    fs::remove(path);

    std::printf("windowed frame to Gray8: ours %.1f ms, DCMTK DicomImage %.1f ms, ratio %.2f\n", ours, dcmtk,
                ours / dcmtk);
    const double oursMiB = static_cast<double>(oursPeak - before) / 1024.0;
    std::printf("peak memory above the read dataset: ours %.1f MiB (%.2f x the float image), DCMTK %.1f MiB\n",
                oursMiB, oursMiB / floatImageMiB, static_cast<double>(dcmtkPeak - dcmtkBefore) / 1024.0);
    PrintPeakMemory();
    return 0;
}
