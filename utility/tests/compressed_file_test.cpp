// The compressed container and its LZW code stream: exact codes for small
// inputs, width bumps and flushes, round trips through files, the plain parts
// around a section, damaged streams, and an independent coder and decoder
// (tests/data/container_lzw.py) that must agree with ours byte for byte.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/crt_file.h"
#include "testsupport/isolated_folders.h"
#include "utility/buffered_file.h"
#include "utility/compressed_file.h"
#include "utility/last_error.h"
#include "utility/lzw_codec.h"

#include "file_contents.h"

namespace fs = std::filesystem;

namespace compressed_file_test {

// The container over a plain buffered file, so that the code stream on disk
// can be inspected and handed to the independent decoder.
class PlainCompressedFile : public COSPCompressedFileBase {
public:
    // The constructor body runs after m_file is built, so the base receives the address of a
    // finished object.
    PlainCompressedFile() { SetUnderlyingFile(&m_file); }
    // Close has to run while m_file still exists, since it writes out what is pending. The pointer
    // is then cleared because the base destructor runs after m_file has been destroyed.
    ~PlainCompressedFile() override {
        Close();
        SetUnderlyingFile(nullptr);
    }
    // The reset comes first because one object may be opened several times, and codec state from
    // the previous file must not leak into the next. If the dictionary cannot be prepared, the
    // file is not opened.
    BOOL OpenRead(const char* path) {
        ResetCompressionState();
        return PrepareDictionary() && m_file.OpenRead(path, _SH_DENYNO);
    }
    BOOL OpenWrite(const char* path) {
        ResetCompressionState();
        return PrepareDictionary() && m_file.OpenWrite(path, _SH_DENYNO, TRUE);
    }
    COSPBufferedFile& Underlying() { return m_file; }

private:
    COSPBufferedFile m_file{51200};
};

class MemorySink : public COSPLzwByteSink {
public:
    BOOL PutByte(BYTE value) override {
        if (failAfter >= 0 && static_cast<int>(bytes.size()) >= failAfter)
            return FALSE;
        bytes.push_back(value);
        return TRUE;
    }
    Bytes bytes;
    // Number of bytes accepted before PutByte starts to refuse; a negative value means no limit.
    // With 10, the eleventh byte is refused and bytes stays at ten entries.
    int failAfter = -1;
};

// Running out of data is reported as FALSE with value left untouched, which is how the decoder
// meets a truncated stream. The source keeps a reference, so the stream passed in must outlive it.
class MemorySource : public COSPLzwByteSource {
public:
    explicit MemorySource(const Bytes& data) : m_data(data) {}
    BOOL GetByte(BYTE& value) override {
        if (m_next >= m_data.size())
            return FALSE;
        value = m_data[m_next++];
        return TRUE;
    }

private:
    const Bytes& m_data;
    size_t m_next = 0;
};

// Text-like runs mixed with noise: compresses, yet keeps adding dictionary
// entries so that widths grow and flushes happen.
Bytes MakeData(size_t size, uint32_t seed) {
    static const char* const kWords[] = {"tooth ", "molar ", "image ", "study ", "series ", "dicom ", "\r\n"};
    Bytes data;
    data.reserve(size);
    uint32_t state = seed;
    // The low bits of such a generator repeat after a short period, so they are shifted out before
    // the callers take remainders. The arithmetic is unsigned and wraps, so a seed gives the same
    // data on each run.
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    while (data.size() < size) {
        if (next() % 3 == 0) {
            // The 7 is the number of entries in kWords, so the two must change together.
            const char* word = kWords[next() % 7];
            // The size is tested inside the word as well, so the last word is cut and the result
            // has exactly the requested length.
            while (*word && data.size() < size)
                data.push_back(static_cast<BYTE>(*word++));
        } else {
            data.push_back(static_cast<BYTE>(next()));
        }
    }
    return data;
}

// Noise offers few repeats, so matches stay short and the dictionary fills after comparatively few
// bytes; the width and flush tests rely on that. The same size and seed give the same bytes, so a
// test may call it again instead of keeping a copy.
Bytes MakeNoise(size_t size, uint32_t seed) {
    Bytes data(size);
    uint32_t state = seed;
    for (auto& value : data) {
        state = state * 1103515245u + 12345u;
        value = static_cast<BYTE>(state >> 16);
    }
    return data;
}

// Builds a whole section with a fresh codec: the dictionary must be ready before Encode, and
// FinishSection sends the string still being matched, the end code and the padding. EXPECT is used
// because gtest's ASSERT macros need a function that returns void.
Bytes EncodeSection(const Bytes& data) {
    COSPLzwCodec codec;
    EXPECT_TRUE(codec.PrepareDictionary());
    MemorySink sink;
    EXPECT_EQ(codec.Encode(data.data(), static_cast<UINT>(data.size()), sink), data.size());
    EXPECT_TRUE(codec.FinishSection(sink));
    return sink.bytes;
}

// The state travels with the bytes because a damaged stream also delivers the bytes decoded before
// the damage.
struct DecodeResult {
    Bytes bytes;
    COSPLzwCodec::DecodeState state;
};

// Decode returning 0 ends the loop both at the end code and on damage, so the bytes alone do not
// tell which it was. The state is therefore fetched after the loop. The chunk size changes how the
// output is cut, not what it contains.
DecodeResult DecodeSection(const Bytes& stream, UINT chunk = 4096) {
    COSPLzwCodec codec;
    EXPECT_TRUE(codec.PrepareDictionary());
    MemorySource source(stream);
    DecodeResult result;
    Bytes buffer(chunk);
    for (;;) {
        const UINT got = codec.Decode(buffer.data(), chunk, source);
        if (got == 0)
            break;
        result.bytes.insert(result.bytes.end(), buffer.begin(), buffer.begin() + got);
    }
    result.state = codec.GetDecodeState();
    return result;
}

// Splits a code stream into its codes, widening on 257 and narrowing on 258
// as a reader must, until the end code or the last whole code.
std::vector<int> SplitCodes(const Bytes& stream, std::vector<int>* widths = nullptr) {
    std::vector<int> codes;
    size_t bit = 0;
    int width = 9;
    // Stops when fewer bits remain than one code needs. Padding is at most 7 bits and a code has
    // at least 9, so padding is not taken for a code.
    while (bit + width <= stream.size() * 8) {
        int code = 0;
        // Bits are read from the top of each byte down. For the bytes 80 00 the first nine bits
        // are 1 0000 0000, which is code 256.
        for (int k = 0; k < width; ++k, ++bit)
            code = (code << 1) | ((stream[bit / 8] >> (7 - bit % 8)) & 1);
        codes.push_back(code);
        // Recorded before the width changes below, so a bump or flush code is listed with the
        // width it was itself written in. The new width applies from the following code.
        if (widths)
            widths->push_back(width);
        if (code == COSPLzwCodec::kEndCode)
            break;
        if (code == COSPLzwCodec::kBumpCode)
            ++width;
        if (code == COSPLzwCodec::kFlushCode)
            width = 9;
    }
    return codes;
}

// Packs codes MSB first at the given widths, padding the last byte with zeros.
Bytes PackCodes(const std::vector<std::pair<int, int>>& codes) {
    Bytes out;
    uint32_t acc = 0;
    int bits = 0;
    for (auto [code, width] : codes) {
        // At most 7 bits are left over from the previous code, so with 15 more the accumulator
        // needs 22 of its 32 bits. The code is not masked, so it must fit its width or it would
        // spill into the bits before it.
        acc = (acc << width) | static_cast<uint32_t>(code);
        bits += width;
        // For code 65 at 9 bits the pattern is 0 0100 0001: the byte 0x20 goes out and a single 1
        // bit waits for the next code.
        while (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<BYTE>(acc >> bits));
        }
        // Drops the bits already sent, leaving just the waiting ones.
        acc &= (1u << bits) - 1;
    }
    if (bits > 0)
        out.push_back(static_cast<BYTE>(acc << (8 - bits)));
    return out;
}

// The system interpreter when there is one: version-manager shims cost
// seconds per start.
std::string Python() {
    return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

// The arguments reach the shell as they stand, so callers put quotes around paths and may append a
// redirection. The status from system packs more than the exit code, hence the macros; a tool that
// did not exit normally gives -1, which differs from the codes the tests expect.
int RunTool(const std::string& arguments) {
    const std::string command = Python() + " '" QM_TEST_DATA_DIR "/container_lzw.py' " + arguments;
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class CompressedFileTest : public ::testing::Test {
protected:
    std::string PathOf(const char* name) const { return (m_folder / name).string(); }

    // One section closed with the end code, through the container.
    void WriteCompressed(const std::string& path, const Bytes& data) {
        // FinishCompression is not called here: Close writes the end code of a section that is
        // still open. A failing ASSERT leaves this helper only, not the test that called it.
        PlainCompressedFile file;
        ASSERT_TRUE(file.OpenWrite(path.c_str()));
        ASSERT_TRUE(file.BeginCompression());
        // An empty vector may hand out a null pointer, so no write is made for it. The empty
        // section then comes from BeginCompression and Close alone.
        if (!data.empty()) {
            ASSERT_EQ(file.WriteBytes(data.data(), static_cast<unsigned int>(data.size())),
                      static_cast<int>(data.size()));
        }
        ASSERT_TRUE(file.Close());
    }

    Bytes ReadCompressed(const std::string& path, COSPLzwCodec::DecodeState* state = nullptr) {
        PlainCompressedFile file;
        EXPECT_TRUE(file.OpenRead(path.c_str()));
        EXPECT_TRUE(file.BeginCompression());
        Bytes result;
        BYTE buffer[1000];
        int got = 0;
        // Both 0 and -1 leave the loop. The check after it separates a normal end from a refused
        // read.
        while ((got = file.ReadBytes(buffer, sizeof buffer)) > 0)
            result.insert(result.end(), buffer, buffer + got);
        EXPECT_EQ(got, 0);
        if (state)
            *state = file.GetDecodeState();
        return result;
    }

    qm::test::TempFolder m_folder{"qm-container"};
};

// --- The code stream -------------------------------------------------------

TEST(LzwCodeStream, ThreeEqualBytesGiveLiteralPairCodeAndEnd) {
    const Bytes stream = EncodeSection({0x41, 0x41, 0x41});
    std::vector<int> widths;
    EXPECT_EQ(SplitCodes(stream, &widths), (std::vector<int>{65, 259, 256}));
    EXPECT_EQ(widths, (std::vector<int>{9, 9, 9}));
    EXPECT_EQ(stream, PackCodes({{65, 9}, {259, 9}, {256, 9}}));
}

// Code 256 in nine bits is 1 0000 0000; seven zero bits of padding fill the second byte.
TEST(LzwCodeStream, EmptySectionIsTheEndCodeAlone) {
    EXPECT_EQ(EncodeSection({}), (Bytes{0x80, 0x00}));
}

// New entries start at 259, and 259 + 253 = 512 is the first number that needs ten bits. The bump
// code itself still goes out in nine bits, and the codes after it use ten.
TEST(LzwCodeStream, WidthGrowsAfter253NewEntries) {
    const Bytes stream = EncodeSection(MakeNoise(3000, 7));
    std::vector<int> widths;
    const std::vector<int> codes = SplitCodes(stream, &widths);
    size_t firstBump = 0;
    while (firstBump < codes.size() && codes[firstBump] != COSPLzwCodec::kBumpCode)
        ++firstBump;
    ASSERT_LT(firstBump, codes.size());
    EXPECT_EQ(firstBump, 253u);  // one new entry per code before it: next code 512
    EXPECT_EQ(widths[firstBump], 9);
    EXPECT_EQ(widths[firstBump + 1], 10);
    EXPECT_EQ(DecodeSection(stream).bytes, MakeNoise(3000, 7));
}

// Codes of 15 bits end at 32767, so the dictionary is emptied once the next entry would be 32768.
// The flush code is still written in 15 bits, and the width then falls back to 9.
TEST(LzwCodeStream, DictionaryFlushesWhenNextCodePasses32767) {
    const Bytes data = MakeNoise(200000, 11);
    const Bytes stream = EncodeSection(data);
    std::vector<int> widths;
    const std::vector<int> codes = SplitCodes(stream, &widths);
    std::vector<size_t> flushes;
    size_t bumps = 0;
    for (size_t k = 0; k < codes.size(); ++k) {
        if (codes[k] == COSPLzwCodec::kFlushCode)
            flushes.push_back(k);
        // Bumps are counted up to the first flush, because the width climbs from 9 again in each
        // round after it.
        if (codes[k] == COSPLzwCodec::kBumpCode && flushes.empty())
            ++bumps;
    }
    ASSERT_GE(flushes.size(), 3u);
    EXPECT_EQ(bumps, 6u);  // 9 up to 15 bits
    // 32768 - 259 entries, one per data code, plus the six bumps.
    EXPECT_EQ(flushes[0], 32509u + 6u);
    EXPECT_EQ(widths[flushes[0]], 15);
    EXPECT_EQ(widths[flushes[0] + 1], 9);
    EXPECT_LT(codes[flushes[0] + 1], 256);  // a new section begins with a literal
    const DecodeResult decoded = DecodeSection(stream);
    EXPECT_EQ(decoded.state, COSPLzwCodec::DecodeState::EndReached);
    EXPECT_EQ(decoded.bytes, data);
}

TEST(LzwCodeStream, RoundTripsInAnyChunking) {
    const Bytes data = MakeData(120000, 3);
    // Fed in uneven pieces, the coder must produce the same stream.
    COSPLzwCodec codec;
    ASSERT_TRUE(codec.PrepareDictionary());
    MemorySink sink;
    size_t offset = 0;
    // The piece size runs 1, 4, 13, 40, 121, 364, 92 and so on. The remainder plus one keeps it
    // between 1 and 1001, so it cannot become 0 and stall the loop.
    for (UINT piece = 1; offset < data.size(); piece = piece * 3 % 1001 + 1) {
        const UINT count = static_cast<UINT>(std::min<size_t>(piece, data.size() - offset));
        ASSERT_EQ(codec.Encode(data.data() + offset, count, sink), count);
        offset += count;
    }
    ASSERT_TRUE(codec.FinishSection(sink));
    // Equal streams show that the coder carries a half-matched string from one call to the next.
    // Sending it at the end of a piece would produce other codes.
    EXPECT_EQ(sink.bytes, EncodeSection(data));
    // With a chunk of 1, a decoded string of several bytes has to be handed out over several
    // calls; 200000 is larger than the whole data.
    for (UINT chunk : {1u, 7u, 4096u, 200000u})
        EXPECT_EQ(DecodeSection(sink.bytes, chunk).bytes, data) << "chunk " << chunk;
}

TEST(LzwCodeStream, CountsFullCompressedBytes) {
    COSPLzwCodec codec;
    ASSERT_TRUE(codec.PrepareDictionary());
    MemorySink sink;
    const Bytes data = MakeData(5000, 5);
    codec.Encode(data.data(), static_cast<UINT>(data.size()), sink);
    // Compared before FinishSection, so the count covers bytes that have reached the sink and not
    // bits still waiting in the codec.
    EXPECT_EQ(codec.GetCompressedByteCount(), sink.bytes.size());
    codec.ResetCompressedByteCount();
    EXPECT_EQ(codec.GetCompressedByteCount(), 0u);
}

// The thousand noise bytes need far more than the ten output bytes the sink accepts, so Encode
// stops early and reports fewer bytes taken. The failure lasts: the next Encode takes nothing and
// the section cannot be finished.
TEST(LzwCodeStream, FailedByteWriteStopsTheCoder) {
    COSPLzwCodec codec;
    ASSERT_TRUE(codec.PrepareDictionary());
    MemorySink sink;
    sink.failAfter = 10;
    const Bytes data = MakeNoise(1000, 9);
    const UINT taken = codec.Encode(data.data(), static_cast<UINT>(data.size()), sink);
    EXPECT_LT(taken, data.size());
    EXPECT_EQ(codec.Encode(data.data(), 10, sink), 0u);
    EXPECT_FALSE(codec.FinishSection(sink));
}

// --- Damaged streams -------------------------------------------------------

struct DamagedCase {
    const char* name;
    std::vector<std::pair<int, int>> codes;  // code, width
    Bytes expectedPrefix;
};

// gtest finds this overload through the argument's namespace and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const DamagedCase& c, std::ostream* out) {
    *out << c.name;
}

class LzwDamagedStream : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(LzwDamagedStream, StopsWithWhatCameBeforeTheDamage) {
    const DamagedCase& c = GetParam();
    const DecodeResult result = DecodeSection(PackCodes(c.codes));
    EXPECT_EQ(result.state, COSPLzwCodec::DecodeState::Damaged);
    EXPECT_EQ(result.bytes, c.expectedPrefix);
}

// 0x141 is 321, whose low byte is 'A', so the empty prefix shows it is not read as that letter.
// After a single literal the highest code a decoder can accept is 259, which rules out 300 and,
// after a flush, 260. Six bumps lead from 9 to 15 bits and the seventh is the damage. The names
// become test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Codes, LzwDamagedStream,
    ::testing::Values(
        // A first code of 257 or more used to be taken as its low byte.
        DamagedCase{"FirstCodeNotLiteral", {{0x141, 9}, {256, 9}}, {}},
        DamagedCase{"FirstCodeIsBump", {{257, 9}, {65, 10}, {256, 10}}, {}},
        DamagedCase{"FirstCodeAfterFlushNotLiteral", {{65, 9}, {66, 9}, {258, 9}, {0x143, 9}, {256, 9}}, {'A', 'B'}},
        DamagedCase{"CodeBeyondNextCode", {{65, 9}, {300, 9}, {256, 9}}, {'A'}},
        DamagedCase{"UndefinedCodeAfterFlush", {{65, 9}, {66, 9}, {258, 9}, {67, 9}, {260, 9}}, {'A', 'B', 'C'}},
        DamagedCase{"WiderThan15Bits",
                    {{65, 9}, {257, 9}, {257, 10}, {257, 11}, {257, 12}, {257, 13}, {257, 14}, {257, 15}},
                    {'A'}},
        DamagedCase{"NoEndCode", {{65, 9}, {66, 9}}, {'A', 'B'}}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

// After a flush the decoder expects a literal, but the end code is valid there too: data may stop
// right where the dictionary was emptied. Other codes above 255 in that place are damage.
TEST(LzwCodeStream, EndCodeAsFirstCodeAfterFlushEndsTheStream) {
    const DecodeResult result = DecodeSection(PackCodes({{65, 9}, {258, 9}, {256, 9}}));
    EXPECT_EQ(result.state, COSPLzwCodec::DecodeState::EndReached);
    EXPECT_EQ(result.bytes, (Bytes{'A'}));
}

TEST(LzwCodeStream, TruncatedStreamsDeliverAPrefixAndReportDamage) {
    const Bytes data = MakeData(60000, 21);
    const Bytes stream = EncodeSection(data);
    // Losing just the last byte must already count as damage: padding is shorter than a byte, so
    // the last byte holds at least one bit of the end code. A cut at 0 differs from an empty
    // section, which has two bytes.
    for (size_t cut : {size_t{0}, size_t{1}, size_t{2}, stream.size() / 3, stream.size() - 2, stream.size() - 1}) {
        const Bytes shorter(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut));
        const DecodeResult result = DecodeSection(shorter);
        EXPECT_EQ(result.state, COSPLzwCodec::DecodeState::Damaged) << "cut at " << cut;
        // The comparison below reads as many bytes from data as were decoded, so a longer result
        // has to stop the test first.
        ASSERT_LE(result.bytes.size(), data.size());
        EXPECT_TRUE(std::equal(result.bytes.begin(), result.bytes.end(), data.begin())) << "cut at " << cut;
    }
}

TEST(LzwCodeStream, FlippedBitsEndInADefiniteState) {
    const Bytes data = MakeData(20000, 4);
    const Bytes stream = EncodeSection(data);
    // The step is larger than a 97th of the stream, so at most 97 positions are tried, and the
    // flipped bit varies with the position. The decoded bytes are not compared, since a flip may
    // turn one valid code into another.
    for (size_t at = 0; at < stream.size(); at += stream.size() / 97 + 1) {
        Bytes damaged = stream;
        damaged[at] ^= static_cast<BYTE>(1u << (at % 8));
        // Once reads return nothing the decoder has either met the end code
        // or given up; it never just stalls.
        EXPECT_NE(DecodeSection(damaged).state, COSPLzwCodec::DecodeState::Running) << "byte " << at;
    }
}

// --- The container over a file ---------------------------------------------

TEST_F(CompressedFileTest, RoundTripsEmptyOneByteAndLarge) {
    const std::vector<Bytes> inputs = {{}, {0x5A}, MakeData(1 << 20, 17), MakeNoise(300000, 23)};
    for (const Bytes& data : inputs) {
        const std::string path = PathOf("round.bin");
        WriteCompressed(path, data);
        COSPLzwCodec::DecodeState state{};
        EXPECT_EQ(ReadCompressed(path, &state), data) << "size " << data.size();
        // Equal bytes alone would not show why reading stopped. This makes sure the end code was
        // met and the file did not simply run out.
        EXPECT_EQ(state, COSPLzwCodec::DecodeState::EndReached);
    }
}

// The same two bytes as from the codec alone: the container puts no header or length of its own
// around a section.
TEST_F(CompressedFileTest, EmptySectionOnDiskIs8000) {
    const std::string path = PathOf("empty.bin");
    WriteCompressed(path, {});
    EXPECT_EQ(ReadFileBytes(path), (Bytes{0x80, 0x00}));
}

TEST_F(CompressedFileTest, IndependentDecoderReadsOurStream) {
    const std::string path = PathOf("ours.lzw");
    const std::string decoded = PathOf("decoded.bin");
    for (const Bytes& data : {Bytes{}, Bytes{1}, Bytes{0x41, 0x41, 0x41}, MakeData(250000, 31), MakeNoise(140000, 2)}) {
        WriteCompressed(path, data);
        // The exit code is checked first, because a file left from the previous round could
        // otherwise be compared in place of a new one.
        ASSERT_EQ(RunTool("decode '" + path + "' '" + decoded + "'"), 0) << "size " << data.size();
        EXPECT_EQ(ReadFileBytes(decoded), data) << "size " << data.size();
    }
}

TEST_F(CompressedFileTest, IndependentCoderWritesOurBytesAndWeReadThem) {
    const std::string plain = PathOf("plain.bin");
    const std::string theirs = PathOf("theirs.lzw");
    const std::string ours = PathOf("ours.lzw");
    for (const Bytes& data : {Bytes{}, Bytes{0xFF}, MakeData(180000, 41), MakeNoise(100000, 43)}) {
        WriteFileBytes(plain, data);
        ASSERT_EQ(RunTool("encode '" + plain + "' '" + theirs + "'"), 0);
        WriteCompressed(ours, data);
        // Equal files mean that both coders choose the same codes, change width and flush at the
        // same points and pad alike. Our reader then takes the other coder's file.
        EXPECT_EQ(ReadFileBytes(ours), ReadFileBytes(theirs)) << "size " << data.size();
        EXPECT_EQ(ReadCompressed(theirs), data) << "size " << data.size();
    }
}

// The same damage as in FirstCodeNotLiteral and NoEndCode above, so both decoders must agree on
// what is invalid. The tool reports it with exit code 3; the redirection hides its error output.
TEST_F(CompressedFileTest, IndependentDecoderRejectsDamagedStreams) {
    const std::string damaged = PathOf("damaged.lzw");
    const std::string out = PathOf("out.bin");
    WriteFileBytes(damaged, PackCodes({{0x141, 9}, {256, 9}}));
    EXPECT_EQ(RunTool("decode '" + damaged + "' '" + out + "' 2>/dev/null"), 3);
    WriteFileBytes(damaged, PackCodes({{65, 9}, {66, 9}}));
    EXPECT_EQ(RunTool("decode '" + damaged + "' '" + out + "' 2>/dev/null"), 3);
}

// Plain and compressed parts alternate in one file, and the reader must make the same calls in the
// same order as the writer. The first section has no end code, so its reader has to know how much
// to ask for; the second has one and can be read until nothing more comes.
TEST_F(CompressedFileTest, PlainHeaderThenSectionsThenPlainTrailer) {
    const std::string path = PathOf("mixed.dat");
    const Bytes first = MakeData(70000, 51);
    const Bytes second = MakeNoise(40000, 53);
    int sectionEnd = -1;
    {
        PlainCompressedFile file;
        ASSERT_TRUE(file.OpenWrite(path.c_str()));
        ASSERT_TRUE(file.WriteFileHeader(0x11223344, 0x55667788, 3));
        ASSERT_TRUE(file.Write(CString("plain before")));
        ASSERT_TRUE(file.BeginCompression());
        // Inside a section a value has no byte position of its own in the file, so asking for the
        // position and seeking both return -1 until EndCompression.
        EXPECT_EQ(file.GetPosition(), -1);
        EXPECT_EQ(file.Seek(0), -1);
        EXPECT_EQ(file.SeekFromEnd(0), -1);
        // The length goes in front of the data because nothing else tells the reader where this
        // block stops.
        ASSERT_TRUE(file.Write(static_cast<int>(first.size())));
        ASSERT_EQ(file.Write(first.data(), static_cast<unsigned int>(first.size())), static_cast<int>(first.size()));
        ASSERT_TRUE(file.Write("compressed text"));
        ASSERT_TRUE(file.EndCompression());  // no end code: the reader counts
        sectionEnd = file.GetPosition();
        // Back in plain mode the container reports the position of the file beneath it. The header
        // alone takes 12 bytes: 8 for the identifier and 4 for the version.
        EXPECT_EQ(sectionEnd, file.Underlying().GetPosition());
        EXPECT_GT(sectionEnd, 12);
        ASSERT_TRUE(file.Write(CString("between")));
        ASSERT_TRUE(file.BeginCompression());
        ASSERT_EQ(file.WriteBytes(second.data(), static_cast<unsigned int>(second.size())),
                  static_cast<int>(second.size()));
        const CRect rect(1, -2, 3, -4);
        ASSERT_TRUE(file.Write(rect));
        ASSERT_TRUE(file.Write(2.5));
        ASSERT_TRUE(file.Write(static_cast<ULONGLONG>(0x0102030405060708ull)));
        // Writes the end code, which lets the reader below get 0 instead of running on into the
        // plain bytes. EndCompression is still needed to return to plain writing.
        ASSERT_TRUE(file.FinishCompression());
        ASSERT_TRUE(file.EndCompression());
        ASSERT_TRUE(file.Write(static_cast<short>(-7)));
        ASSERT_TRUE(file.Close());
    }
    PlainCompressedFile file;
    ASSERT_TRUE(file.OpenRead(path.c_str()));
    ULONGLONG identifier = 0;
    LONG version = 0;
    ASSERT_TRUE(file.CheckFileHeader(0x11223344, 0x55667788, 3, identifier, version));
    // The second number forms the high half of the identifier and the first number the low half.
    EXPECT_EQ(identifier, 0x5566778811223344ull);
    EXPECT_EQ(version, 3);
    CString text;
    ASSERT_TRUE(file.Read(text));
    EXPECT_STREQ(text, "plain before");
    ASSERT_TRUE(file.BeginCompression());
    int count = 0;
    ASSERT_TRUE(file.Read(count));
    ASSERT_EQ(count, static_cast<int>(first.size()));
    Bytes back(first.size());
    ASSERT_EQ(file.Read(back.data(), static_cast<unsigned int>(back.size())), count);
    EXPECT_EQ(back, first);
    ASSERT_TRUE(file.ReadString(text));
    EXPECT_STREQ(text, "compressed text");
    EXPECT_EQ(file.GetPosition(), -1);
    // Must come right after the section's last value: it is what puts the reader back on plain
    // bytes.
    ASSERT_TRUE(file.EndCompression());
    // The reader took exactly the section's bytes, padding included.
    EXPECT_EQ(file.GetPosition(), sectionEnd);
    ASSERT_TRUE(file.Read(text));
    EXPECT_STREQ(text, "between");
    ASSERT_TRUE(file.BeginCompression());
    back.assign(second.size(), 0);
    ASSERT_EQ(file.ReadBytes(back.data(), static_cast<unsigned int>(back.size())), static_cast<int>(back.size()));
    EXPECT_EQ(back, second);
    RECT rect{};
    double real = 0;
    ULONGLONG wide = 0;
    ASSERT_TRUE(file.Read(rect));
    ASSERT_TRUE(file.Read(real));
    ASSERT_TRUE(file.Read(wide));
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.bottom, -4);
    EXPECT_EQ(real, 2.5);
    EXPECT_EQ(wide, 0x0102030405060708ull);
    BYTE extra = 0;
    EXPECT_EQ(file.ReadBytes(&extra, 1), 0);  // the end code: nothing more, for ever
    EXPECT_EQ(file.ReadBytes(&extra, 1), 0);
    EXPECT_EQ(file.GetDecodeState(), COSPLzwCodec::DecodeState::EndReached);
    ASSERT_TRUE(file.EndCompression());
    short last = 0;
    ASSERT_TRUE(file.Read(last));
    EXPECT_EQ(last, -7);
}

TEST_F(CompressedFileTest, ManySectionsAndFlushPointsRoundTrip) {
    const std::string path = PathOf("sections.dat");
    std::vector<Bytes> sections;
    // Sections 0, 3, 6 and 9 are noise of 45000 to 54000 bytes; the others hold 977 to 10747 bytes
    // of text-like data.
    for (uint32_t k = 0; k < 12; ++k)
        sections.push_back(k % 3 == 0 ? MakeNoise(45000 + k * 1000, k) : MakeData(k * 977, k));
    {
        PlainCompressedFile file;
        ASSERT_TRUE(file.OpenWrite(path.c_str()));
        for (size_t k = 0; k < sections.size(); ++k) {
            // This plain number sits between the sections. A reader that took a byte too many or
            // too few from a section would find a wrong number here.
            ASSERT_TRUE(file.Write(static_cast<int>(k)));
            ASSERT_TRUE(file.BeginCompression());
            ASSERT_EQ(file.WriteBytes(sections[k].data(), static_cast<unsigned int>(sections[k].size())),
                      static_cast<int>(sections[k].size()));
            // Needed because the reader asks for 100 bytes more than were stored and relies on the
            // end code to stop it.
            ASSERT_TRUE(file.FinishCompression());
            ASSERT_TRUE(file.EndCompression());
        }
        ASSERT_TRUE(file.Close());
    }
    PlainCompressedFile file;
    ASSERT_TRUE(file.OpenRead(path.c_str()));
    for (size_t k = 0; k < sections.size(); ++k) {
        int index = -1;
        ASSERT_TRUE(file.Read(index));
        ASSERT_EQ(index, static_cast<int>(k));
        ASSERT_TRUE(file.BeginCompression());
        // Ask for more than the section holds: the end code stops the read.
        Bytes back(sections[k].size() + 100);
        const int got = file.ReadBytes(back.data(), static_cast<unsigned int>(back.size()));
        ASSERT_EQ(got, static_cast<int>(sections[k].size()));
        back.resize(static_cast<size_t>(got));
        EXPECT_EQ(back, sections[k]) << "section " << k;
        ASSERT_TRUE(file.EndCompression());
    }
}

TEST_F(CompressedFileTest, SkipAndSizedBlocksInsideASection) {
    const std::string path = PathOf("blocks.dat");
    const Bytes block = MakeData(30, 61);
    {
        PlainCompressedFile file;
        ASSERT_TRUE(file.OpenWrite(path.c_str()));
        ASSERT_TRUE(file.BeginCompression());
        ASSERT_TRUE(file.WriteSizedBlock(block.data(), 30));
        ASSERT_TRUE(file.WriteSizedBlock(block.data(), 16));
        ASSERT_TRUE(file.Write(static_cast<unsigned char>(0xAB)));
        ASSERT_TRUE(file.Write("skipped"));
        ASSERT_TRUE(file.Write(static_cast<unsigned short>(0xBEEF)));
        ASSERT_TRUE(file.Close());
    }
    PlainCompressedFile file;
    ASSERT_TRUE(file.OpenRead(path.c_str()));
    ASSERT_TRUE(file.BeginCompression());
    BYTE buffer[24];
    ASSERT_TRUE(file.ReadSizedBlock(buffer, 24));  // 30 stored: 24 read, 6 skipped
    EXPECT_TRUE(std::equal(buffer, buffer + 24, block.begin()));
    ASSERT_TRUE(file.ReadSizedBlock(buffer, 24));  // 16 stored: zero-filled rest
    EXPECT_TRUE(std::equal(buffer, buffer + 16, block.begin()));
    // These eight bytes still held data from the first block, so finding zeros shows that the read
    // cleared them.
    EXPECT_EQ(std::count(buffer + 16, buffer + 24, 0), 8);
    unsigned char mark = 0;
    ASSERT_TRUE(file.Read(mark));
    EXPECT_EQ(mark, 0xAB);
    // A string is stored as a 4-byte length and its characters without a terminator, so this
    // passes over the whole text and lands on the next number.
    EXPECT_EQ(file.Skip(4 + 7), 11);
    unsigned short tail = 0;
    ASSERT_TRUE(file.Read(tail));
    EXPECT_EQ(tail, 0xBEEF);
    // Skip returns the number of bytes really passed over, which is 0 once the end code is
    // reached.
    EXPECT_EQ(file.Skip(10), 0);
}

TEST_F(CompressedFileTest, StringLimitsAsInBufferedFiles) {
    const std::string path = PathOf("strings.dat");
    {
        PlainCompressedFile file;
        ASSERT_TRUE(file.OpenWrite(path.c_str()));
        ASSERT_TRUE(file.BeginCompression());
        ASSERT_TRUE(file.WriteString(""));
        // These two numbers stand where a reader expects a string length, with no text behind
        // them. 65536 is one above the longest string allowed, and a negative length is refused as
        // well.
        ASSERT_TRUE(file.Write(65536));
        ASSERT_TRUE(file.Write(-1));
        ASSERT_TRUE(file.Close());
    }
    PlainCompressedFile file;
    ASSERT_TRUE(file.OpenRead(path.c_str()));
    ASSERT_TRUE(file.BeginCompression());
    // Starts non-empty, so the check below shows that reading an empty string clears the old text.
    CString text("x");
    ASSERT_TRUE(file.ReadString(text));
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_FALSE(file.ReadString(text));
    EXPECT_FALSE(file.ReadString(text));
}

TEST_F(CompressedFileTest, OverlongStringIsRefusedWhenWrittenAndTheRestReadsBack) {
    const std::string path = PathOf("long.dat");
    const std::string longest(65535, 'y');
    {
        PlainCompressedFile file;
        ASSERT_TRUE(file.OpenWrite(path.c_str()));
        ASSERT_TRUE(file.BeginCompression());
        // The refusal must leave nothing in the stream, not even the length; otherwise the next
        // ReadString would not return the 65535 characters written after it.
        EXPECT_FALSE(file.WriteString(std::string(65536, 'x').c_str()));
        ASSERT_TRUE(file.WriteString(longest.c_str()));
        ASSERT_TRUE(file.WriteString("after"));
        ASSERT_TRUE(file.Close());
    }
    PlainCompressedFile file;
    ASSERT_TRUE(file.OpenRead(path.c_str()));
    ASSERT_TRUE(file.BeginCompression());
    CString text;
    ASSERT_TRUE(file.ReadString(text));
    EXPECT_EQ(std::string(text.GetString()), longest);
    ASSERT_TRUE(file.ReadString(text));
    EXPECT_STREQ(text, "after");
}

// The second case swaps the two identifier halves, and the third accepts version 1 at most while
// the file says 2.
TEST_F(CompressedFileTest, HeaderMessagesAsInBufferedFiles) {
    const std::string path = PathOf("header.dat");
    {
        PlainCompressedFile file;
        ASSERT_TRUE(file.OpenWrite(path.c_str()));
        ASSERT_TRUE(file.WriteFileHeader(0xAAAA0001, 0xBBBB0002, 2));
        ASSERT_TRUE(file.Close());
    }
    struct Case {
        DWORD first, second;
        LONG highest;
        BOOL ok;
        const char* message;
    };
    const Case cases[] = {
        {0xAAAA0001, 0xBBBB0002, 2, TRUE, ""},
        {0xBBBB0002, 0xAAAA0001, 2, FALSE,
         "A invalid file type was specified (the file did not contain the proper file identifier)"},
        {0xAAAA0001, 0xBBBB0002, 1, FALSE,
         "An unsupported version (version = 00000002) was detected in the specified file"},
    };
    for (const Case& c : cases) {
        PlainCompressedFile file;
        ASSERT_TRUE(file.OpenRead(path.c_str()));
        // The message is global, so it is cleared before each call. A successful check has to
        // leave it empty.
        OSPLastError = "";
        DWORD found = 0;
        LONG version = 0;
        EXPECT_EQ(file.CheckFileHeaderEx(c.first, c.second, c.highest, found, version), c.ok);
        // The first identifier half is handed back even when the check fails, so a caller can see
        // what the file contained.
        EXPECT_EQ(found, 0xAAAA0001u);
        EXPECT_STREQ(OSPLastError, c.message);
    }
    // Read in full before the loop, which overwrites the same path with shortened copies.
    const Bytes whole = ReadFileBytes(path);
    // Five bytes end inside the 8-byte identifier; ten bytes hold the identifier but only half of
    // the 4-byte version.
    for (size_t size : {size_t{5}, size_t{10}}) {
        WriteFileBytes(path, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)));
        PlainCompressedFile file;
        ASSERT_TRUE(file.OpenRead(path.c_str()));
        ULONGLONG identifier = 0;
        LONG version = 0;
        EXPECT_FALSE(file.ReadFileHeader(identifier, version));
        EXPECT_STREQ(OSPLastError, size < 8 ? "Invalid file specified (unable to read file identifier)."
                                            : "Invalid file specified (unable to read file version).");
    }
}

// A transfer in the wrong mode returns -1, which differs from 0 for a transfer that moved nothing:
// writing zero bytes is allowed and gives 0.
TEST_F(CompressedFileTest, TransfersAgainstTheWrongModeAreRefused) {
    const std::string path = PathOf("mode.dat");
    PlainCompressedFile file;
    BYTE value = 1;
    EXPECT_EQ(file.ReadBytes(&value, 1), -1);  // nothing open
    EXPECT_EQ(file.WriteBytes(&value, 1), -1);
    ASSERT_TRUE(file.OpenWrite(path.c_str()));
    ASSERT_TRUE(file.BeginCompression());
    EXPECT_EQ(file.ReadBytes(&value, 1), -1);
    EXPECT_EQ(file.WriteBytes(&value, 0), 0);
    ASSERT_TRUE(file.Close());
    // The same object is opened again in the other mode, and the earlier write mode must not
    // survive that.
    ASSERT_TRUE(file.OpenRead(path.c_str()));
    EXPECT_EQ(file.WriteBytes(&value, 1), -1);
}

TEST_F(CompressedFileTest, WritesAfterTheEndCodeAreRefused) {
    const std::string path = PathOf("after-end.dat");
    PlainCompressedFile file;
    ASSERT_TRUE(file.OpenWrite(path.c_str()));
    ASSERT_TRUE(file.BeginCompression());
    ASSERT_EQ(file.WriteBytes("abc", 3), 3);
    ASSERT_TRUE(file.FinishCompression());
    ASSERT_TRUE(file.FinishCompression());  // a second finish adds nothing
    // A reader stops at the end code, so these bytes could never come back.
    EXPECT_EQ(file.WriteBytes("def", 3), 0);
    ASSERT_TRUE(file.Close());
    // The file equals a section holding abc alone, so the second finish, the refused write and
    // Close added nothing, not even another end code.
    EXPECT_EQ(ReadFileBytes(path), EncodeSection({'a', 'b', 'c'}));
}

// On Linux /dev/full opens normally but fails writes with a disk-full error. WriteBytes still
// reports success because the data is only buffered, so the loss first shows in the result of
// Close, which callers have to check.
TEST_F(CompressedFileTest, CloseReportsALostTail) {
    PlainCompressedFile file;
    ASSERT_TRUE(file.OpenWrite("/dev/full"));
    ASSERT_TRUE(file.BeginCompression());
    const Bytes data = MakeData(1000, 71);
    ASSERT_EQ(file.WriteBytes(data.data(), 1000), 1000);  // still in the buffer
    EXPECT_FALSE(file.Close());
}

}  // namespace compressed_file_test
