// The keyed stream cipher (RC4 checked against OpenSSL, the container form
// against tests/data/cipher_import.py), the enciphered file, the key wipe,
// and the enciphered import files end to end, including files written by the
// independent writer and damaged or truncated ones.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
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
#include "utility/encrypted_file.h"
#include "utility/encrypted_import.h"
#include "utility/file_header.h"
#include "utility/last_error.h"
#include "utility/stream_cipher.h"

#include "file_contents.h"

namespace fs = std::filesystem;

namespace encrypted_file_test {

// The characters are copied without the terminating zero, so ToBytes("pw") is two bytes and its
// size can be passed straight on as a key length.
Bytes ToBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Two lowercase digits per byte, high half first: 0x3A becomes "3a". Keys travel to the shell in
// this form, so spaces or zero bytes in them need no quoting.
std::string Hex(const Bytes& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (BYTE value : bytes) {
        text += kDigits[value >> 4];
        text += kDigits[value & 15];
    }
    return text;
}

// Gives the exit code, or -1 when the command did not exit normally, for instance when a signal
// ended it. Callers compare with 0, so both kinds of failure are caught.
int RunCommand(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The system interpreter when there is one: version-manager shims cost
// seconds per start.
std::string Python() {
    return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

// The arguments reach the shell as they stand, so callers put their own quotes around paths.
// QM_TEST_DATA_DIR has to be a string literal, because it is joined to its neighbours at compile
// time.
int RunTool(const std::string& arguments) {
    const std::string command = Python() + " '" QM_TEST_DATA_DIR "/cipher_import.py' " + arguments;
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each call builds a new cipher, so the bytes returned start at the beginning of the keystream for
// that key and state size.
Bytes Keystream(UINT stateSize, const Bytes& key, size_t count) {
    COSPStreamCipher cipher(stateSize);
    EXPECT_TRUE(cipher.SetKey(key.data(), static_cast<UINT>(key.size())));
    Bytes stream(count);
    for (auto& value : stream)
        value = cipher.NextKeystreamByte();
    return stream;
}

// Equal size and seed give equal bytes on every run, so a failure can be repeated. No random
// source is involved.
Bytes MakeData(size_t size, uint32_t seed) {
    Bytes data(size);
    uint32_t state = seed;
    for (size_t k = 0; k < size; ++k) {
        // Unsigned 32-bit arithmetic wraps by definition, which keeps the sequence the same on
        // every platform. The top three bits then choose the kind of byte: values 0 to 2 of 0 to 7
        // take a letter, the rest take noise from higher bits of the state. The letter depends on
        // the position modulo 11, the length of the text, so the words stay aligned even after
        // noise has interrupted them.
        state = state * 1664525u + 1013904223u;
        // Runs of repeated text between noise, so the coder both matches and grows.
        data[k] = (state >> 29) < 3 ? static_cast<BYTE>("radiograph "[k % 11]) : static_cast<BYTE>(state >> 20);
    }
    return data;
}

// Base of the fixtures that need files. GoogleTest constructs a new fixture object for each test,
// so every test gets its own m_folder and cannot meet files of another one.
class TempFolderTest : public ::testing::Test {
protected:
    // Only composes the path; nothing is created, so tests can also use it to name files that must
    // not exist.
    std::string PathOf(const char* name) const { return (m_folder / name).string(); }

    qm::test::TempFolder m_folder{"qm-cipher"};
};

// --- The cipher -------------------------------------------------------------

TEST(StreamCipher, WithAState256IsRc4AsInRfc6229) {
    // A known answer: the five-byte key and the first sixteen keystream bytes, counted from offset
    // 0. It ties the cipher to the published RC4 without needing any outside program.
    const Bytes key = {0x01, 0x02, 0x03, 0x04, 0x05};
    EXPECT_EQ(Hex(Keystream(COSPStreamCipher::kRc4StateSize, key, 16)), "b2396305f03dc027ccc3524a0a1118a8");
}

class StreamCipherOpenSsl : public TempFolderTest {};

TEST_F(StreamCipherOpenSsl, Rc4KeystreamEqualsOpenSsl) {
    const std::string zeros = PathOf("zeros.bin");
    const std::string out = PathOf("openssl.bin");
    // Enciphering is an XOR with the keystream, and zero XOR k is k. The output for a file of
    // zeros is therefore the keystream itself and can be compared directly.
    WriteFileBytes(zeros, Bytes(1000, 0));
    struct Case {
        const char* cipher;
        Bytes key;
    };
    // The key length must suit the OpenSSL cipher name: five bytes (40 bits) for rc4-40 and
    // sixteen (128 bits) for rc4. Two of the keys contain a zero byte, so a key treated as
    // zero-terminated text would show up here.
    const Case cases[] = {
        {"rc4-40", {0x3A, 0x11, 0xF0, 0x00, 0x7C}},
        {"rc4", ToBytes("QuillmossPasswd!")},
        {"rc4", {0xFF, 0xFE, 0xFD, 0xFC, 0x00, 0x01, 0x02, 0x03, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80}},
    };
    for (const Case& c : cases) {
        // OpenSSL 3 keeps RC4 in its legacy provider, and naming one provider stops the default
        // one from loading by itself, so both are named. The error output is discarded; the
        // assertion prints the command instead so that it can be run by hand.
        const std::string command = std::string("openssl enc -provider legacy -provider default -") + c.cipher +
                                    " -K " + Hex(c.key) + " -in '" + zeros + "' -out '" + out + "' 2>/dev/null";
        ASSERT_EQ(RunCommand(command), 0) << command;
        EXPECT_EQ(ReadFileBytes(out), Keystream(COSPStreamCipher::kRc4StateSize, c.key, 1000)) << Hex(c.key);
    }
}

class StreamCipherIndependent : public TempFolderTest {};

TEST_F(StreamCipherIndependent, ContainerKeystreamEqualsIndependentOne) {
    const std::string out = PathOf("keystream.bin");
    // Bytes run 3, 10, 17 and so on, reduced modulo 256: index 36 gives 255 and index 37 gives 262
    // - 256 = 6.
    Bytes longKey(700);
    for (size_t k = 0; k < longKey.size(); ++k)
        longKey[k] = static_cast<BYTE>(k * 7 + 3);
    // One byte fills the whole schedule; 700 bytes exceed the state.
    for (const Bytes& key : {Bytes{0x42}, ToBytes("secret"), Bytes(300, 0xA5), longKey}) {
        // Every key is tried with both state sizes. The 300-byte key is already longer than the
        // RC4 state of 256, so the handling of keys longer than the state is reached there too.
        for (UINT size : {COSPStreamCipher::kRc4StateSize, COSPStreamCipher::kContainerStateSize}) {
            ASSERT_EQ(RunTool("keystream " + std::to_string(size) + " " + Hex(key) + " 3000 '" + out + "'"), 0);
            EXPECT_EQ(ReadFileBytes(out), Keystream(size, key, 3000)) << "state " << size << " key " << key.size();
        }
    }
}

// Guards against a state size that is accepted but ignored: the other comparisons in this group
// check each size by itself, this one checks that the size changes the result.
TEST(StreamCipher, ContainerKeystreamDiffersFromRc4) {
    const Bytes key = ToBytes("password");
    EXPECT_NE(Keystream(COSPStreamCipher::kContainerStateSize, key, 256),
              Keystream(COSPStreamCipher::kRc4StateSize, key, 256));
}

TEST(StreamCipher, NewKeyRestartsTheKeystream) {
    COSPStreamCipher cipher(COSPStreamCipher::kContainerStateSize);
    const Bytes key = ToBytes("abc");
    ASSERT_TRUE(cipher.SetKey(key.data(), 3));
    Bytes first(64), again(64);
    for (auto& value : first)
        value = cipher.NextKeystreamByte();
    // Setting the same key again must rebuild the state from scratch. If it were skipped as
    // unchanged, the second 64 bytes would continue the stream instead of repeating it.
    ASSERT_TRUE(cipher.SetKey(key.data(), 3));
    for (auto& value : again)
        value = cipher.NextKeystreamByte();
    EXPECT_EQ(first, again);
    // A null key of length zero is a request to drop the key and counts as success, not as a bad
    // argument.
    EXPECT_TRUE(cipher.SetKey(nullptr, 0));
    EXPECT_FALSE(cipher.HasKey());
}

// --- Key copies are wiped before they are freed -----------------------------

std::vector<Bytes> g_releasedKeys;

// Copies the contents during the callback, because the memory is about to be freed and a stored
// pointer would dangle. The observer is a plain function without a context argument, which is why
// the record is a global.
void RecordRelease(const BYTE* bytes, size_t length) {
    g_releasedKeys.emplace_back(bytes, bytes + length);
}

class KeyWipe : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        // The record is shared by the tests of one process, so it is emptied before the observer
        // is installed; otherwise the counts would include keys released by an earlier test.
        g_releasedKeys.clear();
        OSPSetKeyReleaseObserver(&RecordRelease);
    }
    void TearDown() override {
        // Objects local to a test body are already destroyed when this runs, so their releases are
        // still recorded.
        OSPSetKeyReleaseObserver(nullptr);
        TempFolderTest::TearDown();
    }
    // The count is the total since SetUp, not since the last call. The length is checked as well
    // because all_of is true for an empty range, so a release reported with length 0 would
    // otherwise pass as wiped. A failed ASSERT leaves this helper, not the calling test.
    static void ExpectAllReleasedZero(size_t count, size_t length) {
        ASSERT_EQ(g_releasedKeys.size(), count);
        for (const Bytes& released : g_releasedKeys) {
            EXPECT_EQ(released.size(), length);
            EXPECT_TRUE(std::all_of(released.begin(), released.end(), [](BYTE b) { return b == 0; }));
        }
    }
};

TEST_F(KeyWipe, ReplacedDroppedAndDestroyedKeysAreZeroed) {
    const Bytes key = ToBytes("hunter2");
    {
        // The inner scope makes the destructor run before the last check. Releases add up as 1
        // after the replacement, 2 after the key is dropped and 3 after destruction; the first
        // SetKey releases nothing.
        COSPEncryptedFile file;
        ASSERT_TRUE(file.SetKey(key.data(), 7));
        ASSERT_TRUE(file.SetKey(key.data(), 7));  // replacing frees the first copy
        ExpectAllReleasedZero(1, 7);
        ASSERT_TRUE(file.SetKey(nullptr, 0));
        ExpectAllReleasedZero(2, 7);
        ASSERT_TRUE(file.SetKey(key.data(), 7));
    }
    ExpectAllReleasedZero(3, 7);
}

TEST_F(KeyWipe, ContainerCloseDropsAndWipesTheKey) {
    const Bytes key = ToBytes("open sesame");
    COSPEncryptedCompressedFile file;
    ASSERT_TRUE(file.OpenWrite(PathOf("k.bin").c_str(), _SH_DENYNO, TRUE));
    ASSERT_TRUE(file.SetKey(key.data(), static_cast<UINT>(key.size())));
    ASSERT_TRUE(file.Close());
    // The file object is still alive here, so the single release comes from Close and not from the
    // destructor.
    ExpectAllReleasedZero(1, key.size());
}

TEST_F(KeyWipe, DecryptWipesItsKeyCopies) {
    const std::string plain = PathOf("plain.bin");
    const std::string source = PathOf("import.enc");
    WriteFileBytes(plain, ToBytes("contents"));
    ASSERT_EQ(RunTool("make-import " + Hex(ToBytes("pw")) + " '" + plain + "' '" + source + "'"), 0);
    // The temporary from ToBytes lives until the end of the full expression, so its pointer stays
    // valid for the whole call. The same pattern is used in the tests below.
    ASSERT_TRUE(OSPDecryptFile(source.c_str(), PathOf("out.bin").c_str(), ToBytes("pw").data(), 2));
    // Passing the recorded size as the count leaves the number of copies open, so this line checks
    // just length and zeroing. The lower limit on the next line keeps an empty record from
    // passing.
    ExpectAllReleasedZero(g_releasedKeys.size(), 2);
    EXPECT_GE(g_releasedKeys.size(), 2u);  // the key check and the container
}

// --- The enciphered file ------------------------------------------------------

class EncryptedFileTest : public TempFolderTest {};

// Checks the file on disk against the other implementation first and reads it back afterwards. A
// round trip alone would also succeed with a wrong cipher, since writer and reader would be wrong
// in the same way.
TEST_F(EncryptedFileTest, RoundTripsAndMatchesTheIndependentKeystream) {
    const std::string path = PathOf("enc.bin");
    const Bytes key = ToBytes("key!");
    const Bytes data = MakeData(70000, 5);
    {
        COSPEncryptedFile file;
        ASSERT_TRUE(file.OpenWrite(path.c_str(), _SH_DENYNO, TRUE));
        ASSERT_TRUE(file.Write(0x12345678u));  // plain, before the key
        ASSERT_TRUE(file.SetKey(key.data(), 4));
        ASSERT_EQ(file.WriteBytes(data.data(), static_cast<unsigned int>(data.size())), static_cast<int>(data.size()));
        ASSERT_TRUE(file.WriteString("typed values pass the cipher too"));
        ASSERT_TRUE(file.Close());
    }
    const Bytes disk = ReadFileBytes(path);
    // 4 bytes of plain integer, 70000 of data, and 4 + 32 for the string, whose text has 32
    // characters: 70040 in all. The cipher itself adds no header and no padding.
    ASSERT_EQ(disk.size(), 4 + data.size() + 4 + 32);
    // The integer is stored low byte first and is readable, since it was written before a key was
    // set.
    EXPECT_EQ(Bytes(disk.begin(), disk.begin() + 4), (Bytes{0x78, 0x56, 0x34, 0x12}));
    const std::string ks = PathOf("ks.bin");
    ASSERT_EQ(RunTool("keystream 512 " + Hex(key) + " " + std::to_string(data.size()) + " '" + ks + "'"), 0);
    const Bytes stream = ReadFileBytes(ks);
    // Data byte k lies at offset 4 + k but uses keystream byte k: bytes written before SetKey
    // consume no keystream. ASSERT stops at the first mismatch instead of reporting thousands.
    for (size_t k = 0; k < data.size(); ++k)
        ASSERT_EQ(disk[4 + k], data[k] ^ stream[k]) << "byte " << k;

    COSPEncryptedFile file;
    ASSERT_TRUE(file.OpenRead(path.c_str(), _SH_DENYNO));
    unsigned int plain = 0;
    // Reading has to follow the order of writing. With the key set before this read, the integer
    // would be garbled and the data after it would be four keystream bytes out of step.
    ASSERT_TRUE(file.Read(plain));
    EXPECT_EQ(plain, 0x12345678u);
    ASSERT_TRUE(file.SetKey(key.data(), 4));
    Bytes back(data.size());
    ASSERT_EQ(file.ReadBytes(back.data(), static_cast<unsigned int>(back.size())), static_cast<int>(back.size()));
    EXPECT_EQ(back, data);
    CString text;
    ASSERT_TRUE(file.ReadString(text));
    EXPECT_STREQ(text, "typed values pass the cipher too");
}

// The keystream runs on from one write to the next and does not restart per call, so equal blocks
// come out different.
TEST_F(EncryptedFileTest, SameBytesTwiceGiveDifferentCiphertext) {
    const std::string path = PathOf("twice.bin");
    const Bytes key = ToBytes("k");
    const Bytes block = ToBytes("the same sixteen");
    {
        COSPEncryptedFile file;
        ASSERT_TRUE(file.OpenWrite(path.c_str(), _SH_DENYNO, TRUE));
        ASSERT_TRUE(file.SetKey(key.data(), 1));
        ASSERT_EQ(file.WriteBytes(block.data(), 16), 16);
        ASSERT_EQ(file.WriteBytes(block.data(), 16), 16);
        ASSERT_TRUE(file.Close());
    }
    const Bytes disk = ReadFileBytes(path);
    ASSERT_EQ(disk.size(), 32u);
    EXPECT_NE(Bytes(disk.begin(), disk.begin() + 16), Bytes(disk.begin() + 16, disk.end()));
    EXPECT_NE(Bytes(disk.begin(), disk.begin() + 16), block);
}

// Without a key the class behaves as an ordinary file, which is what lets a plain header precede
// enciphered contents in one file.
TEST_F(EncryptedFileTest, WithoutKeyBytesPassUnchanged) {
    const std::string path = PathOf("plain.bin");
    {
        COSPEncryptedFile file;
        ASSERT_TRUE(file.OpenWrite(path.c_str(), _SH_DENYNO, TRUE));
        ASSERT_EQ(file.WriteBytes("plain", 5), 5);
        ASSERT_TRUE(file.Close());
    }
    EXPECT_EQ(ReadFileBytes(path), ToBytes("plain"));
}

TEST_F(EncryptedFileTest, SeekIsRefusedAndReadingContinues) {
    const std::string path = PathOf("seek.bin");
    const Bytes key = ToBytes("seek");
    const Bytes data = MakeData(300, 9);
    {
        COSPEncryptedFile file;
        ASSERT_TRUE(file.OpenWrite(path.c_str(), _SH_DENYNO, TRUE));
        ASSERT_TRUE(file.SetKey(key.data(), 4));
        ASSERT_EQ(file.WriteBytes(data.data(), 300), 300);
        // With a key set, the direct calls return -1 for writing here and for reading further
        // down.
        EXPECT_EQ(file.WriteDirect(data.data(), 1), -1);
        ASSERT_TRUE(file.Close());
    }
    COSPEncryptedFile file;
    ASSERT_TRUE(file.OpenRead(path.c_str(), _SH_DENYNO));
    ASSERT_TRUE(file.SetKey(key.data(), 4));
    Bytes first(50), rest(250);
    ASSERT_EQ(file.ReadBytes(first.data(), 50), 50);
    // The refused calls must change nothing: neither the file position nor the keystream may move.
    // The proof is the read of 250 bytes below, which deciphers correctly only if both still stand
    // at 50.
    EXPECT_EQ(file.Seek(100), 0);
    EXPECT_EQ(file.SeekFromEnd(0), 0);
    EXPECT_EQ(file.SeekRelative(-10), 0);
    EXPECT_EQ(file.GetPosition(), 0);
    // Starts at -1 so that the check for 0 shows the call really stored a value.
    int count = -1;
    EXPECT_EQ(file.GetBufferedData(count), nullptr);
    EXPECT_EQ(count, 0);
    BYTE direct = 0;
    EXPECT_EQ(file.ReadDirect(&direct, 1), -1);
    ASSERT_EQ(file.ReadBytes(rest.data(), 250), 250);
    first.insert(first.end(), rest.begin(), rest.end());
    EXPECT_EQ(first, data);
}

TEST_F(EncryptedFileTest, SkipKeepsTheKeystreamInStep) {
    const std::string path = PathOf("skip.bin");
    const Bytes key = ToBytes("skip");
    const Bytes data = MakeData(100, 13);
    {
        COSPEncryptedFile file;
        ASSERT_TRUE(file.OpenWrite(path.c_str(), _SH_DENYNO, TRUE));
        ASSERT_TRUE(file.SetKey(key.data(), 4));
        ASSERT_EQ(file.WriteBytes(data.data(), 100), 100);
        ASSERT_TRUE(file.WriteSizedBlock(data.data(), 30));
        ASSERT_TRUE(file.Write(0x0BADF00Du));
        ASSERT_TRUE(file.Close());
    }
    COSPEncryptedFile file;
    ASSERT_TRUE(file.OpenRead(path.c_str(), _SH_DENYNO));
    ASSERT_TRUE(file.SetKey(key.data(), 4));
    // The 60 skipped bytes must still use up 60 keystream bytes. Otherwise the next 40 would be
    // deciphered with the start of the stream and would not match the data from offset 60.
    EXPECT_EQ(file.Skip(60), 60);
    Bytes tail(40);
    ASSERT_EQ(file.ReadBytes(tail.data(), 40), 40);
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), data.begin() + 60));
    BYTE block[20];
    ASSERT_TRUE(file.ReadSizedBlock(block, 20));  // skips the other 10 bytes through the cipher
    EXPECT_TRUE(std::equal(block, block + 20, data.begin()));
    unsigned int last = 0;
    // This integer follows the ten bytes of the block that did not fit the buffer, so it comes out
    // right only if those were passed over in both the file and the keystream.
    ASSERT_TRUE(file.Read(last));
    EXPECT_EQ(last, 0x0BADF00Du);
}

TEST_F(EncryptedFileTest, TextAndAppendOpensAreRefused) {
    const std::string path = PathOf("text.txt");
    COSPEncryptedFile file;
    EXPECT_FALSE(file.OpenWriteText(path.c_str(), _SH_DENYNO, TRUE));
    EXPECT_FALSE(file.OpenReadText(path.c_str(), _SH_DENYNO));
    EXPECT_FALSE(file.OpenAppend(path.c_str(), _SH_DENYNO));
    EXPECT_FALSE(file.OpenAppendText(path.c_str(), _SH_DENYNO));
    EXPECT_FALSE(file.IsOpen());
    // The refusal has to come before the file system is touched: the text open for writing must
    // not leave an empty file behind.
    EXPECT_FALSE(fs::exists(path));
}

// --- Enciphered import files -------------------------------------------------

class EncryptedImportTest : public TempFolderTest {
protected:
    // The independent writer's import file for plain under password.
    std::string MakeImport(const Bytes& plain, const std::string& password, const char* name = "import.enc") {
        const std::string plainPath = PathOf("plain.src");
        const std::string target = PathOf(name);
        WriteFileBytes(plainPath, plain);
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions work only in functions
        // returning void.
        EXPECT_EQ(RunTool("make-import " + Hex(ToBytes(password)) + " '" + plainPath + "' '" + target + "'"), 0);
        return target;
    }

    // Our own writer, as a supplying tool would write one.
    std::string WriteImport(const Bytes& plain, const std::string& password, const char* name) {
        const std::string target = PathOf(name);
        const Bytes key = ToBytes(password);
        COSPEncryptedCompressedFile file;
        EXPECT_TRUE(file.OpenWrite(target.c_str(), _SH_DENYRW, TRUE));
        EXPECT_TRUE(file.Write(OSPMakeFileIdentifier(kOSPEncryptedFileIdFirst, kOSPEncryptedFileIdSecond)));
        // A copy, because Apply works in place and the shared pattern must stay as it is.
        Bytes check(OSPGetEncryptionCheckPattern(), OSPGetEncryptionCheckPattern() + kOSPEncryptionCheckSize);
        // The check block is enciphered by a separate cipher with the RC4 state size. It uses up
        // nothing of the container's keystream, which starts fresh with the contents.
        COSPStreamCipher rc4(COSPStreamCipher::kRc4StateSize);
        EXPECT_TRUE(rc4.SetKey(key.data(), static_cast<UINT>(key.size())));
        rc4.Apply(check.data(), check.size());
        EXPECT_EQ(file.WriteBytes(check.data(), kOSPEncryptionCheckSize), kOSPEncryptionCheckSize);
        // From this point on everything written is enciphered, so the compressed stream has to
        // begin after it.
        EXPECT_TRUE(file.SetKey(key.data(), static_cast<UINT>(key.size())));
        EXPECT_TRUE(file.BeginCompression());
        // Empty contents skip the write, yet the stream is still begun and finished, so an empty
        // import is a complete file too.
        if (!plain.empty()) {
            EXPECT_EQ(file.WriteBytes(plain.data(), static_cast<unsigned int>(plain.size())),
                      static_cast<int>(plain.size()));
        }
        // Must precede Close, which drops the key: whatever the coder still has to write goes
        // through the cipher here.
        EXPECT_TRUE(file.FinishCompression());
        EXPECT_TRUE(file.Close());
        return target;
    }

    // The destination is closed again: a deny-all open succeeds.
    static void ExpectClosed(const std::string& path) {
        // The file is opened for reading, so it must exist; the check also fails if no destination
        // was created.
        COSPBufferedFile probe(0);
        EXPECT_TRUE(probe.OpenRead(path.c_str(), _SH_DENYRW)) << path;
    }
};

TEST_F(EncryptedImportTest, IndependentlyWrittenFilesDecrypt) {
    const std::string destination = PathOf("out.bin");
    // From no contents at all, through a single zero byte and a short repeat, to 150000 mixed
    // bytes. The 13 passed below is the length of the password.
    for (const Bytes& plain : {Bytes{}, Bytes{0x00}, ToBytes("AAA"), MakeData(150000, 77)}) {
        const std::string source = MakeImport(plain, "correct horse");
        EXPECT_TRUE(OSPIsEncryptedFile(source.c_str()));
        EXPECT_TRUE(OSPIsValidEncryptionKey(source.c_str(), ToBytes("correct horse").data(), 13));
        // Cleared so that a message printed on failure belongs to this call.
        OSPLastError = "";
        ASSERT_TRUE(OSPDecryptFile(source.c_str(), destination.c_str(), ToBytes("correct horse").data(), 13))
            << OSPLastError.GetString();
        EXPECT_EQ(ReadFileBytes(destination), plain) << "size " << plain.size();
    }
}

TEST_F(EncryptedImportTest, OurWriterMatchesTheIndependentOne) {
    for (const Bytes& plain : {Bytes{}, ToBytes("x"), MakeData(120000, 78)}) {
        const std::string ours = WriteImport(plain, "pw", "ours.enc");
        const std::string theirs = MakeImport(plain, "pw", "theirs.enc");
        // Whole files are compared, so the two coders must make the same choices as well as
        // understand each other. It also shows that the format holds nothing random: equal
        // contents and password give equal files.
        EXPECT_EQ(ReadFileBytes(ours), ReadFileBytes(theirs)) << "size " << plain.size();
        const std::string destination = PathOf("out.bin");
        ASSERT_TRUE(OSPDecryptFile(ours.c_str(), destination.c_str(), ToBytes("pw").data(), 2));
        EXPECT_EQ(ReadFileBytes(destination), plain);
    }
}

TEST_F(EncryptedImportTest, RecognisesTheIdentifierOnly) {
    const std::string path = PathOf("id.bin");
    struct Case {
        Bytes bytes;
        BOOL encrypted;
    };
    // The first entry is the identifier and nothing more, so recognition needs no contents behind
    // it. The third is the same bytes less the last one.
    const Case cases[] = {
        {{0xD5, 0x64, 0x73, 0x89, 0xB5, 0x64, 0x97, 0x8E}, TRUE},
        {{0xB5, 0x64, 0x97, 0x8E, 0xD5, 0x64, 0x73, 0x89}, FALSE},  // halves swapped
        {{0xD5, 0x64, 0x73, 0x89, 0xB5, 0x64, 0x97}, FALSE},        // too short
        {{}, FALSE},
    };
    for (const Case& c : cases) {
        WriteFileBytes(path, c.bytes);
        EXPECT_EQ(OSPIsEncryptedFile(path.c_str()), c.encrypted) << c.bytes.size();
    }
    // A missing file gives FALSE like any other file that does not qualify; callers cannot tell
    // the two apart by the result.
    EXPECT_FALSE(OSPIsEncryptedFile(PathOf("missing").c_str()));
    EXPECT_FALSE(OSPIsValidEncryptionKey(PathOf("missing").c_str(), ToBytes("a").data(), 1));
}

TEST_F(EncryptedImportTest, KeyCheckTellsRightFromWrong) {
    const std::string source = MakeImport(ToBytes("data"), "Password1");
    EXPECT_TRUE(OSPIsValidEncryptionKey(source.c_str(), ToBytes("Password1").data(), 9));
    // The near misses differ in the case of one letter, then in the missing last character, and
    // then comes no key at all.
    EXPECT_FALSE(OSPIsValidEncryptionKey(source.c_str(), ToBytes("password1").data(), 9));
    EXPECT_FALSE(OSPIsValidEncryptionKey(source.c_str(), ToBytes("Password").data(), 8));
    EXPECT_FALSE(OSPIsValidEncryptionKey(source.c_str(), nullptr, 0));
    // The right block behind a foreign identifier is refused.
    Bytes bytes = ReadFileBytes(source);
    // Flips one bit of the identifier and leaves the check block intact, so the refusal below can
    // only come from the identifier.
    bytes[0] ^= 1;
    WriteFileBytes(source, bytes);
    EXPECT_FALSE(OSPIsValidEncryptionKey(source.c_str(), ToBytes("Password1").data(), 9));
}

TEST_F(EncryptedImportTest, RefusalsCarryTheirMessages) {
    const std::string source = MakeImport(ToBytes("data"), "right");
    const std::string destination = PathOf("out.bin");

    OSPLastError = "untouched";
    // Length zero with a valid pointer, and a null pointer with a length, are both refused without
    // a message. A caller that shows OSPLastError after such a refusal shows an older text.
    EXPECT_FALSE(OSPDecryptFile(source.c_str(), destination.c_str(), ToBytes("right").data(), 0));
    EXPECT_FALSE(OSPDecryptFile(source.c_str(), destination.c_str(), nullptr, 5));
    EXPECT_STREQ(OSPLastError, "untouched");

    const std::string plainFile = PathOf("plain.txt");
    WriteFileBytes(plainFile, ToBytes("not enciphered at all"));
    EXPECT_FALSE(OSPDecryptFile(plainFile.c_str(), destination.c_str(), ToBytes("right").data(), 5));
    EXPECT_STREQ(OSPLastError, "The specified file was not encrypted");

    // The wrong key has the same length as the right one, so the refusal rests on its contents.
    // The destination must not have been created by any step up to here, or the exists check would
    // fail.
    EXPECT_FALSE(OSPDecryptFile(source.c_str(), destination.c_str(), ToBytes("wrong").data(), 5));
    EXPECT_STREQ(OSPLastError, "An invalid key was specified");
    EXPECT_FALSE(fs::exists(destination));  // caught before anything was written

    const std::string badDestination = PathOf("no-such-folder/out.bin");
    EXPECT_FALSE(OSPDecryptFile(source.c_str(), badDestination.c_str(), ToBytes("right").data(), 5));
    EXPECT_EQ(std::string(OSPLastError), "The destination file could not be opened: '" + badDestination + "'");

    // A writer holding the source stops the deny-write open.
    const int writer = _sopen(source.c_str(), _O_WRONLY | _O_BINARY, _SH_DENYNO);
    ASSERT_NE(writer, -1);
    EXPECT_FALSE(OSPDecryptFile(source.c_str(), destination.c_str(), ToBytes("right").data(), 5));
    EXPECT_EQ(std::string(OSPLastError), "The source file could not be opened: '" + source + "'");
    // Releases the source again, since a plain descriptor has no destructor to do it.
    _close(writer);
}

TEST_F(EncryptedImportTest, TruncatedContentsFailAndLeaveTheDestinationClosed) {
    const Bytes plain = MakeData(50000, 79);
    const Bytes whole = ReadFileBytes(MakeImport(plain, "pw"));
    const std::string source = PathOf("cut.enc");
    const std::string destination = PathOf("out.bin");
    // The cuts leave no contents, one byte of them, half the file, and all but the last byte.
    // Identifier and check block are whole each time, so the key is accepted and the failure
    // arises in the contents.
    for (size_t keep : {size_t{kOSPEncryptedContentOffset}, size_t{kOSPEncryptedContentOffset + 1},
                        whole.size() / 2, whole.size() - 1}) {
        WriteFileBytes(source, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep)));
        OSPLastError = "";
        EXPECT_FALSE(OSPDecryptFile(source.c_str(), destination.c_str(), ToBytes("pw").data(), 2)) << keep;
        EXPECT_STREQ(OSPLastError, "The encrypted file is damaged or incomplete");
        ExpectClosed(destination);
        // Remove returns true only for an existing file: a failure this late leaves a destination
        // behind, and the caller has to deal with it. Removing it also gives the next cut a fresh
        // start.
        EXPECT_TRUE(fs::remove(destination));
    }
}

TEST_F(EncryptedImportTest, ANonLiteralFirstCodeFails) {
    // Enciphered code stream 0x141 then the end code: formerly read as "A".
    const Bytes key = ToBytes("pw");
    // Codes here are nine bits wide: 0x141 and 0x100 take 18 bits, and six zero bits fill the
    // third byte. 0x141 is above 255 and so cannot be a literal; keeping just its low eight bits
    // would give 0x41, the letter A.
    Bytes stream = {0xA0, 0xC0, 0x00};  // 101000001 100000000, padded
    // A fresh cipher with the container state size, because the contents start at the first
    // keystream byte.
    COSPStreamCipher cipher(COSPStreamCipher::kContainerStateSize);
    ASSERT_TRUE(cipher.SetKey(key.data(), 2));
    cipher.Apply(stream.data(), stream.size());
    Bytes file = ReadFileBytes(MakeImport({}, "pw"));
    // Keeps the identifier and the check block of a valid empty import and cuts off its contents.
    // The check block was made with the same password, so the key is accepted and the hand-made
    // stream is what gets judged.
    file.resize(kOSPEncryptedContentOffset);
    file.insert(file.end(), stream.begin(), stream.end());
    const std::string source = PathOf("first-code.enc");
    WriteFileBytes(source, file);
    const std::string destination = PathOf("out.bin");
    EXPECT_FALSE(OSPDecryptFile(source.c_str(), destination.c_str(), key.data(), 2));
    EXPECT_STREQ(OSPLastError, "The encrypted file is damaged or incomplete");
    EXPECT_TRUE(ReadFileBytes(destination).empty());
}

TEST_F(EncryptedImportTest, AFailedDestinationCloseIsReported) {
    // /dev/full takes the open but refuses every write; the small contents
    // sit in the buffer until the close.
    const std::string source = MakeImport(ToBytes("short contents"), "pw");
    OSPLastError = "";
    // All reads succeed here and the failure shows up last, so success may be returned only after
    // the close has been checked.
    EXPECT_FALSE(OSPDecryptFile(source.c_str(), "/dev/full", ToBytes("pw").data(), 2));
    EXPECT_STREQ(OSPLastError, "Data could not be written to the destination file");
}

// The same message must appear for large contents, where the device can refuse during the writing
// and not just at the close.
TEST_F(EncryptedImportTest, AFailedDestinationWriteIsReported) {
    const std::string source = MakeImport(MakeData(110000, 80), "pw");
    OSPLastError = "";
    EXPECT_FALSE(OSPDecryptFile(source.c_str(), "/dev/full", ToBytes("pw").data(), 2));
    EXPECT_STREQ(OSPLastError, "Data could not be written to the destination file");
}

}  // namespace encrypted_file_test
