// The JPEG 2000 coding-style reader over codestreams that OpenJPEG's
// opj_compress writes: reversible or not, in one tile or several, cut
// short, or wrapped in the JP2 file format rather than bare.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dicom_adapters/jpeg2000_coding.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"
#include "testsupport/peer_process.h"

namespace {

namespace fs = std::filesystem;

TEST(Jpeg2000Coding, TheCodingStyleSaysWhetherTheWaveletIsReversible)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("opj_compress"), "OpenJPEG's opj_compress");
    qm::test::TempFolder folder{"qm-j2k-coding"};
    const fs::path grey = folder.path() / "grey.pgm";
    {
        // The inner block closes the stream, and so flushes it, before opj_compress opens the
        // file.
        std::ofstream out(grey, std::ios::binary);
        out << "P5\n16 16\n255\n";
        // 16 x 16 pixels need 256 bytes. The products are taken modulo 251, so the values vary and
        // stay within the maximum of 255.
        for (int i = 0; i < 256; ++i)
            out << static_cast<char>((i * 37) % 251);
    }
    struct Case {
        const char* name;
        std::vector<std::string> options;
        const char* extension;
        size_t keep;  // bytes kept (0: all)
        bool reversible;
    };
    // The extension picks the output format. Tiles of 8 x 8 cut the 16 x 16 image into four. In
    // the cut case, SOC takes 2 bytes and SIZ 43 for one component, so 50 bytes end 5 bytes into
    // the COD segment, before its wavelet field.
    const Case cases[] = {
        {"reversible", {"-n", "2"}, "j2k", 0, true},
        {"reversible in four tiles", {"-n", "2", "-t", "8,8"}, "j2k", 0, true},
        {"irreversible", {"-n", "2", "-I", "-r", "20"}, "j2k", 0, false},
        {"irreversible in four tiles", {"-n", "2", "-I", "-t", "8,8"}, "j2k", 0, false},
        {"reversible cut inside its main header", {"-n", "2"}, "j2k", 50, false},
        {"a JP2 file, not a bare codestream", {"-n", "2"}, "jp2", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path coded = folder.path() / (std::string("coded.") + c.extension);
        std::vector<std::string> command = {"opj_compress", "-i", grey.string(), "-o", coded.string()};
        command.insert(command.end(), c.options.begin(), c.options.end());
        const auto ran = qm::test::RunCommand(command);
        ASSERT_EQ(ran.exitCode, 0) << ran.output;
        std::ifstream in(coded, std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        if (c.keep != 0)
            bytes.resize(c.keep);
        // False covers more than an irreversible wavelet: it is also the answer when the coding
        // style cannot be read, so only true may be relied on.
        EXPECT_EQ(IsReversibleJpeg2000Codestream(bytes.data(), bytes.size()), c.reversible);
    }
    // Empty input with a null pointer counts as not reversible.
    EXPECT_FALSE(IsReversibleJpeg2000Codestream(nullptr, 0));
}

}  // namespace
