// Blur, Sharpen and MedianBlur against OpenCV on float planes (GaussianBlur
// with sigma = K / (2 pi) and replicated borders, filter2D with the sharpen
// kernel, medianBlur in the interior), and the flips and quarter turns
// against numpy's flip and rot90 in all fifteen formats, bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "koeffects/kernels.h"
#include "koeffects/operations.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"

namespace opencv_peer_test {

namespace fs = std::filesystem;
namespace fx = ko::effects;

// Runs our effects and a Python script on the same raw bytes and compares what the two sides
// produce. The fixture checks that Python can import cv2 and numpy, then makes a temporary folder
// that serves as the exchange place. A test writes its input there as a file without a header, so
// the shape and sample type have to be spelled out in the script. It then waits for the script to
// end and only after that reads the result files. Blur and sharpen are compared within a
// tolerance, while medians, flips and turns must be equal.
bool HaveOpenCv() { return std::system("/usr/bin/python3 -c 'import cv2, numpy' >/dev/null 2>&1") == 0; }

// The stream is a temporary, so it is flushed and closed at the end of the statement. The file is
// therefore complete before a later call to Python opens it.
void Write(const fs::path& path, const void* data, std::size_t size)
{
    std::ofstream(path, std::ios::binary).write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A file that can't be opened gives an empty vector, not an error, so a missing result shows up as
// a difference in size.
std::vector<uint8_t> Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The shell changes into the folder first, so the script can use bare file names. The status is 0
// only if both the cd and the script succeed; an uncaught Python exception makes it nonzero.
int Python(const std::string& script, const fs::path& folder)
{
    const fs::path file = folder / "peer.py";
    std::ofstream(file) << script;
    return std::system(("cd '" + folder.string() + "' && /usr/bin/python3 peer.py").c_str());
}

// GoogleTest builds a new fixture object for each test, so the tests don't see each other's files.
// The folder is held by pointer because it is made in SetUp, after the check for Python.
class OpenCvPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        QM_REQUIRE_PEER(HaveOpenCv(), "python3-opencv");
        m_folder = std::make_unique<qm::test::TempFolder>("qm-effects-cv");
    }
    fs::path Path(const char* name) const { return m_folder->path() / name; }
    std::unique_ptr<qm::test::TempFolder> m_folder;
};

TEST_F(OpenCvPeer, NeighbourhoodKernelsMatchOpenCv)
{
    // Width and height differ, so that a mix-up of rows and columns can't pass unnoticed. numpy
    // takes the rows first, hence H before W in the script.
    constexpr uint32_t W = 61, H = 47;
    std::mt19937 random(9);
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    std::vector<float> samples(W * H);
    for (float& v : samples)
        v = uniform(random);
    Write(Path("in.f32"), samples.data(), samples.size() * 4);
    // The sharpen kernel as our routine builds it, so that both sides use
    // the same numbers; filter2D correlates, so it gets the kernel flipped.
    const ko::imaging::float_array kernel = ko::imaging::sharpen_kernel(3, 25.0f);
    Write(Path("sharpen.f32"), kernel.data, 9 * 4);
    // The first raw literal ends just after "reshape(" and the next begins with ")", so the
    // spliced text reads reshape(47,61). Sigma follows the window: K = 3 gives about 0.477 and K =
    // 9 about 1.432. The medians stop at 5 because OpenCV's medianBlur takes float images only for
    // windows of 3 and 5.
    const std::string script = R"(
import cv2, numpy as np
cv2.setNumThreads(1)
a = np.fromfile('in.f32', dtype='<f4').reshape()" + std::to_string(H) + "," + std::to_string(W) + R"()
for k in (3, 5, 9):
    s = k / (2 * np.pi)
    cv2.GaussianBlur(a, (k, k), s, sigmaY=s, borderType=cv2.BORDER_REPLICATE).astype('<f4').tofile('blur%d.f32' % k)
kern = np.fromfile('sharpen.f32', dtype='<f4').reshape(3, 3)
cv2.filter2D(a, -1, cv2.flip(kern, -1), borderType=cv2.BORDER_REPLICATE).astype('<f4').tofile('sharpen.out')
for k in (3, 5):
    cv2.medianBlur(a, k).astype('<f4').tofile('median%d.f32' % k)
)";
    ASSERT_EQ(Python(script, m_folder->path()), 0);
    // The effects overwrite their buffer, so each call starts from a new one filled with the
    // original samples. The single memcpy each way relies on rows that lie packed, W * 4 bytes
    // apart.
    auto ours = [&](const std::function<void(const ko::pixel_buffer&)>& apply) {
        ko::pixel_buffer b;
        b.Allocate(W, H, Ko::Gray32Float);
        std::memcpy(b.pixels, samples.data(), samples.size() * 4);
        apply(b);
        std::vector<float> out(samples.size());
        std::memcpy(out.data(), b.pixels, out.size() * 4);
        return out;
    };
    auto theirs = [&](const char* name) {
        const auto bytes = Read(Path(name));
        std::vector<float> out(bytes.size() / 4);
        std::memcpy(out.data(), bytes.data(), bytes.size());
        return out;
    };
    for (uint32_t k : {3u, 5u, 9u}) {
        SCOPED_TRACE("blur " + std::to_string(k));
        const auto a = ours([k](auto& b) { fx::Blur(b, k); });
        const auto b = theirs(("blur" + std::to_string(k) + ".f32").c_str());
        ASSERT_EQ(a.size(), b.size());
        // Both sides repeat the edge samples, so the borders are compared too.
        for (std::size_t i = 0; i < a.size(); ++i)
            ASSERT_NEAR(a[i], b[i], 1e-5f) << i;
    }
    {
        // Rows reflect and columns repeat in our square convolution; OpenCV
        // repeats both, so only rows away from the top and bottom compare.
        const auto a = ours([](auto& b) { fx::Sharpen(b, 3, 25.0f); });
        const auto b = theirs("sharpen.out");
        // A window of 3 reaches one row up and down, so rows 1 to 45 of the 47 never touch the
        // reflected border.
        for (uint32_t r = 1; r + 1 < H; ++r)
            for (uint32_t c = 0; c < W; ++c)
                ASSERT_NEAR(a[r * W + c], b[r * W + c], 1e-4f) << r << "," << c;
    }
    for (uint32_t k : {3u, 5u}) {
        SCOPED_TRACE("median " + std::to_string(k));
        const auto a = ours([k](auto& b) { fx::MedianBlur(b, k); });
        const auto b = theirs(("median" + std::to_string(k) + ".f32").c_str());
        // Near an edge the two sides fill the window differently, so only whole windows count: for
        // K = 5 that is rows 2 to 44 and columns 2 to 58. Equality is exact because a median over
        // an odd count is one of the input samples.
        const uint32_t half = k / 2;
        for (uint32_t r = half; r + half < H; ++r)
            for (uint32_t c = half; c + half < W; ++c)
                ASSERT_EQ(a[r * W + c], b[r * W + c]) << r << "," << c;
    }
}

TEST_F(OpenCvPeer, FlipsAndTurnsMatchNumpyInEveryFormat)
{
    struct Format {
        uint32_t code;
        const char* dtype;
        int channels;
    };
    // The dtype describes one channel, not one pixel. Gray formats get a last axis of length 1, so
    // one script serves all the rows of the table.
    const Format formats[] = {
        {Ko::Gray8, "u1", 1},      {Ko::Gray16, "<u2", 1},      {Ko::Gray32Float, "<f4", 1},
        {Ko::Gray64Float, "<f8", 1}, {Ko::Bgr24, "u1", 3},       {Ko::Rgb24, "u1", 3},
        {Ko::Bgr48, "<u2", 3},     {Ko::Rgb48, "<u2", 3},       {Ko::Bgra32, "u1", 4},
        {Ko::Rgba32, "u1", 4},     {Ko::Bgra64, "<u2", 4},      {Ko::Rgba64, "<u2", 4},
        {Ko::Rgb96Float, "<f4", 3}, {Ko::Rgb192Float, "<f8", 3}, {Ko::Rgba128Float, "<f4", 4},
    };
    // With unequal sides a quarter turn must also swap width and height. The odd width has a
    // middle column that stays in place in a horizontal flip; the even height has no middle row.
    constexpr uint32_t W = 7, H = 4;
    std::mt19937 random(4);
    for (const Format& f : formats) {
        SCOPED_TRACE(f.code);
        ko::pixel_buffer source;
        source.Allocate(W, H, f.code);
        // Random bytes may form NaNs in the float formats. That does no harm here, since the
        // results are compared as bytes and not as numbers.
        for (uint32_t i = 0; i < source.GetByteLength(); ++i)
            source.pixels[i] = static_cast<uint8_t>(random());
        Write(Path("px.raw"), source.pixels, source.GetByteLength());
        // A positive count in rot90 turns counterclockwise, so our clockwise 90 is -1 there and
        // our 270 is 1.
        const std::string script = std::string("import numpy as np\n") + "a = np.fromfile('px.raw', dtype='" + f.dtype +
                                   "').reshape(" + std::to_string(H) + "," + std::to_string(W) + "," +
                                   std::to_string(f.channels) + ")\n" +
                                   "np.flip(a, 1).tofile('h.raw'); np.flip(a, 0).tofile('v.raw')\n"
                                   "np.rot90(a, -1).copy().tofile('r90.raw'); np.rot90(a, 2).copy().tofile('r180.raw')\n"
                                   "np.rot90(a, 1).copy().tofile('r270.raw')\n";
        ASSERT_EQ(Python(script, m_folder->path()), 0);
        auto bytes = [](const ko::pixel_buffer& b) {
            return std::vector<uint8_t>(b.pixels, b.pixels + b.GetByteLength());
        };
        EXPECT_EQ(bytes(fx::FlipH(source)), Read(Path("h.raw")));
        EXPECT_EQ(bytes(fx::FlipV(source)), Read(Path("v.raw")));
        EXPECT_EQ(bytes(fx::Rotate(source, 90)), Read(Path("r90.raw")));
        EXPECT_EQ(bytes(fx::Rotate(source, 180)), Read(Path("r180.raw")));
        EXPECT_EQ(bytes(fx::Rotate(source, 270)), Read(Path("r270.raw")));
        // Four quarter turns must restore the picture, including its 7 by 4 shape. Comparing with
        // the source also relies on the earlier calls having left it unchanged.
        const ko::pixel_buffer round = fx::Rotate(fx::Rotate(fx::Rotate(fx::Rotate(source, 90), 90), 90), 90);
        EXPECT_EQ(bytes(round), bytes(source));
    }
}

}  // namespace opencv_peer_test
