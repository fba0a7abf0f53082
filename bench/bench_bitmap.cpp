// Pixel work of the bitmap layer against the peers' own libraries in this
// process: conversions and resizes of a 6000 x 4000 image against OpenCV
// (one thread, as ours is one pass) and the RLE decoding of one 2048 x 2048
// 16-bit frame against DCMTK's RLE decoder. Each side does equal work; the
// best of five runs is compared. Prints each ratio (ours / peer, below 1 is
// faster) and the peak memory a conversion adds to its source.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmdata/dcrleerg.h>

#include "bench_peak_memory.h"
#include "kobitmap/convert.h"
#include "kobitmap/raw_decoder.h"
#include "kobitmap/resize.h"

namespace {

// Width and height of every source image, 24 million pixels. The OpenCV matrices below are laid
// over these buffers without a row step, so OpenCV takes the rows as packed. At 6000 pixels a row
// is 6000, 12000 or 18000 bytes, all multiples of four, so rounding rows up to four bytes adds no
// padding; another width could break that.
constexpr uint32_t kWidth = 6000, kHeight = 4000;

// Calls the work once per run with no warm-up. A slow first run drops out because only the
// smallest of the five times is kept.
double BestMs(const std::function<void()>& work)
{
    double best = 1e300;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

void Report(const char* what, double ours, double peer, const char* peerName)
{
    std::printf("%-34s ours %8.2f ms  %-22s %8.2f ms  ratio %.2f\n", what, ours, peerName, peer, ours / peer);
}

// The seed is fixed, so a given format gets the same pixels on every run of the program and
// timings stay comparable. The buffer is filled in 32-bit words; a length that is not a multiple
// of four would leave its last bytes unfilled.
ko::pixel_buffer Random(uint32_t format)
{
    ko::pixel_buffer b;
    b.Allocate(kWidth, kHeight, format);
    std::mt19937 random(3);
    auto* words = reinterpret_cast<uint32_t*>(b.pixels);
    for (std::size_t i = 0; i < b.GetByteLength() / 4; ++i)
        words[i] = random();
    return b;
}

void Conversions()
{
    cv::setNumThreads(1);
    // Peak memory first, while the process is small: a conversion needs its
    // source and its result and nothing more.
    {
        // The high-water mark cannot fall, so the starting figure is read before the source exists
        // and the growth covers source and result together. For packed rows that is 48,000,000 +
        // 96,000,000 bytes, or about 137.3 MB, which is what the growth should be held against.
        const long before = PeakKb();
        const ko::pixel_buffer source = Random(Ko::Gray16);
        const long withSource = PeakKb();
        const ko::pixel_buffer result = ko::codec::convert_pixels(Ko::Gray32Float, source);
        const long after = PeakKb();
        std::printf("peak memory of Gray16 -> Gray32Float: source %.1f MB, result %.1f MB, growth while converting "
                    "%.1f MB (source + result %.1f MB)\n",
                    source.GetByteLength() / 1048576.0, result.GetByteLength() / 1048576.0,
                    (after - before) / 1024.0, (source.GetByteLength() + result.GetByteLength()) / 1048576.0);
        (void)withSource;
    }
    struct Pair {
        // cvFrom must describe the same channels and depth as the format in from, because the
        // matrix reads the very bytes our side converts.
        const char* name;
        uint32_t from, to;
        int cvFrom, cvCode;  // cvCode -1: convertTo to 32-bit float scaled to 0..1
    };
    const Pair pairs[] = {
        {"Gray16 -> Gray32Float", Ko::Gray16, Ko::Gray32Float, CV_16UC1, -1},
        {"Bgr24 -> Rgb24", Ko::Bgr24, Ko::Rgb24, CV_8UC3, cv::COLOR_BGR2RGB},
        {"Rgb24 -> Gray8", Ko::Rgb24, Ko::Gray8, CV_8UC3, cv::COLOR_RGB2GRAY},
    };
    for (const Pair& p : pairs) {
        const ko::pixel_buffer source = Random(p.from);
        // Only a header over the source's pixels, with no copy, so the source has to outlive both
        // timings.
        const cv::Mat mat(static_cast<int>(kHeight), static_cast<int>(kWidth), p.cvFrom, source.pixels);
        const double ours = BestMs([&] { ko::codec::convert_pixels(p.to, source); });
        const double peer = BestMs([&] {
            // Declared inside the timed work so that OpenCV allocates its result on each run, just
            // as convert_pixels returns a new buffer each time.
            cv::Mat out;
            if (p.cvCode < 0)
                mat.convertTo(out, CV_32F, 1.0 / 65535.0);
            else
                cv::cvtColor(mat, out, p.cvCode);
        });
        Report(p.name, ours, peer, p.cvCode < 0 ? "OpenCV convertTo" : "OpenCV cvtColor");
    }
    struct Size {
        const char* name;
        uint32_t format;
        int cvType;
        uint32_t w, h;
    };
    // 1500 x 1000 is an exact 4:1 reduction, 16 source pixels to one. 2000 x 1333 is 3:1 across
    // but 4000 / 1333, slightly over 3, down, so it also exercises source rows shared between two
    // result rows.
    const Size sizes[] = {
        {"resize Gray16 to 1500 x 1000", Ko::Gray16, CV_16UC1, 1500, 1000},
        {"resize Rgb24 to 1500 x 1000", Ko::Rgb24, CV_8UC3, 1500, 1000},
        {"resize Gray8 to 2000 x 1333", Ko::Gray8, CV_8UC1, 2000, 1333},
    };
    for (const Size& s : sizes) {
        const ko::pixel_buffer source = Random(s.format);
        const cv::Mat mat(static_cast<int>(kHeight), static_cast<int>(kWidth), s.cvType, source.pixels);
        const double ours = BestMs([&] { ko::codec::resize_pixels(source, s.w, s.h); });
        const double peer = BestMs([&] {
            cv::Mat out;
            cv::resize(mat, out, cv::Size(static_cast<int>(s.w), static_cast<int>(s.h)), 0, 0, cv::INTER_AREA);
        });
        Report(s.name, ours, peer, "OpenCV INTER_AREA");
    }
}

void Rle()
{
    constexpr Uint16 side = 2048;
    // chooseRepresentation finds its codecs in DCMTK's global registry: the encoder is needed to
    // make the test frame, the decoder for the timed part.
    DcmRLEEncoderRegistration::registerCodecs();
    DcmRLEDecoderRegistration::registerCodecs();
    // The encoder reads the frame's size and sample layout from these attributes, so they must be
    // in place before the compression.
    DcmDataset native;
    native.putAndInsertUint16(DCM_Rows, side);
    native.putAndInsertUint16(DCM_Columns, side);
    native.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    native.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    native.putAndInsertUint16(DCM_BitsAllocated, 16);
    native.putAndInsertUint16(DCM_BitsStored, 16);
    native.putAndInsertUint16(DCM_HighBit, 15);
    native.putAndInsertUint16(DCM_PixelRepresentation, 0);
    // A radiograph-like frame: smooth bands with noise in the low bits.
    std::vector<Uint16> pixels(std::size_t{side} * side);
    std::mt19937 random(5);
    // Column and row add multiples of 8, so the noise of 0..3 stays in the low two bits and never
    // carries. The high byte changes only every 16 columns, which gives the run-length coder runs
    // to find. The largest value is 2047 * 16 + 2047 * 8 + 3 = 49131, so nothing wraps.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<Uint16>((i % side) * 16 + (i / side) * 8 + (random() & 3));
    native.putAndInsertUint16Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size()));
    if (native.chooseRepresentation(EXS_RLELossless, nullptr).bad()) {
        std::printf("RLE: DCMTK could not compress the frame\n");
        return;
    }
    // Drops the uncompressed pixels. If they stayed, the timed chooseRepresentation could switch
    // back to them without decoding anything.
    native.removeAllButCurrentRepresentations();
    DcmElement* element = nullptr;
    native.findAndGetElement(DCM_PixelData, element);
    auto* pixelData = static_cast<DcmPixelData*>(element);
    DcmPixelSequence* sequence = nullptr;
    pixelData->getEncapsulatedRepresentation(EXS_RLELossless, nullptr, sequence);
    DcmPixelItem* item = nullptr;
    // Item 0 of an encapsulated sequence is the offset table. RLE stores each frame in exactly one
    // fragment, so item 1 is the whole compressed frame.
    sequence->getItem(item, 1);
    Uint8* frame = nullptr;
    item->getUint8Array(frame);
    const std::vector<uint8_t> rle(frame, frame + item->getLength());

    ko::codec::raw_decoder decoder;
    decoder.SetOption(ko::codec::OptionId::PixelFormat, static_cast<int32_t>(Ko::Gray16));
    decoder.SetOption(ko::codec::OptionId::Width, side);
    decoder.SetOption(ko::codec::OptionId::Height, side);
    decoder.SetOption(ko::codec::OptionId::Mode, 2);
    decoder.Open(rle.data(), rle.size());
    // Decoded once before the timing and compared with the original pixels, so that a fast but
    // wrong decoder shows up in the output. A difference is reported but does not stop the run.
    const ko::pixel_buffer check = decoder.DecodeFrame(0);
    if (std::memcmp(check.pixels, pixels.data(), check.GetByteLength()) != 0)
        std::printf("RLE: our decoding differs from the frame\n");
    const double ours = BestMs([&] { decoder.DecodeFrame(0); });
    // DCMTK decodes a copy of the compressed dataset each time; the copy is
    // made outside the timed part.
    double peer = 1e300;
    // BestMs above has no untimed preparation, so the loop is written out here. A fresh copy is
    // needed each round because a dataset keeps its decoded pixels, and a second request on the
    // same one would have nothing left to decode.
    for (int i = 0; i < 5; ++i) {
        DcmDataset copy(native);
        const auto start = std::chrono::steady_clock::now();
        copy.chooseRepresentation(EXS_LittleEndianExplicit, nullptr);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        peer = std::min(peer, took.count());
    }
    Report("RLE decode 2048 x 2048 Gray16", ours, peer, "DCMTK RLE decoder");
}

}  // namespace

int main()
{
    // Has to come before Rle: its memory figure is the growth of the process's peak, and a peak
    // already raised by other work would hide part of it.
    Conversions();
    Rle();
    std::printf("peak memory of the run: %.1f MB\n", PeakKb() / 1024.0);
    return 0;
}
