// Digests, keyed digests, ciphers and data protection against OpenSSL's
// command line and the published test vectors.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "Ko/Crypto.h"
#include "net_test_helpers.h"
#include "testsupport/isolated_folders.h"

namespace crypto_tests {

using namespace ko_net_test;

// Runs the exported hash, HMAC, cipher and data protection objects and compares their output with
// openssl, sha256sum or fixed vectors. Digest, Cipher and Protection::Run each make a new object
// per call, feed it and return plain bytes, so nothing carries over between calls inside an
// object. Algorithms are chosen by number, and the tables in the tests tie each number to an
// openssl option. The protection tests also depend on key files, which the fixture redirects to a
// temporary folder.
Bytes Digest(UINT algorithm, const std::string& data)
{
    Ko::Crypto::Hash hash;
    EXPECT_EQ(Ko_CreateHash(algorithm, hash.ReleaseAndGetAddressOf()), S_OK);
    if (!hash)
        return {};
    EXPECT_EQ(hash->Update(reinterpret_cast<const BYTE*>(data.data()), static_cast<UINT>(data.size())), S_OK);
    Ko::Buffer digest;
    EXPECT_EQ(hash->Finish(digest.ReleaseAndGetAddressOf()), S_OK);
    return BytesOf(digest.Get());
}

// The hex digest openssl prints for `dgst -<name>` of the data.
std::string OpensslDigest(const std::vector<std::string>& options, const std::string& data)
{
    // The -r option makes openssl print the digest first and then a space and the input's name, so
    // the text up to the first space is the digest alone. The data goes in on standard input.
    std::vector<std::string> args{"dgst"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("-r");
    const std::string out = Openssl(args, data);
    return out.substr(0, out.find(' '));
}

TEST(Digests, MatchOpensslForEveryNumberedAlgorithm)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("openssl"), "openssl");
    const std::string data = "The quick brown fox jumps over the lazy dog, many times over. 0123456789";
    // Options are lists because MD4 needs more than a name: it sits in OpenSSL's legacy provider,
    // and once a provider is named the default one is no longer loaded by itself and has to be
    // named as well.
    const struct {
        UINT id;
        std::vector<std::string> options;
    } cases[] = {
        {2, {"-provider", "legacy", "-provider", "default", "-md4"}},
        {3, {"-md5"}},
        {4, {"-sha1"}},
        {5, {"-sha256"}},
        {6, {"-sha384"}},
        {7, {"-sha256"}},  // 7 is SHA-256 again
    };
    for (const auto& c : cases) {
        // Adds the algorithm number to a failure message, since the assertion is the same for
        // every row.
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Hex(Digest(c.id, data)), OpensslDigest(c.options, data));
    }
}

TEST(Digests, Sha256OfAFileEqualsSha256sum)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("sha256sum"), "sha256sum");
    // 300000 bytes go through a single Update, far more than one hash block. The pattern starts 3,
    // 10, 17 and repeats every 256 bytes.
    std::string data(300000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 + 3);
    const qm::test::CommandResult peer = qm::test::RunCommand({"sha256sum"}, data);
    ASSERT_EQ(peer.exitCode, 0);
    // sha256sum prints 64 hex digits followed by a file name, which is cut off.
    EXPECT_EQ(Hex(Digest(5, data)), peer.output.substr(0, 64));
}

// The expected values are written out, so this test needs no outside program. With MD2's 16-byte
// blocks the messages cover an empty input, partial blocks and, with 80 characters, exactly five
// full blocks.
TEST(Digests, Md2MatchesTheRfc1319Vectors)
{
    const std::map<std::string, std::string> vectors = {
        {"", "8350e5a3e24c153df2275c9f80692773"},
        {"a", "32ec01ec4a6dac72c0ab96fb34c0b5d1"},
        {"abc", "da853b0d3f88d99b30283a69e6ded6bb"},
        {"message digest", "ab4f496bfb2a530b219ff33031fe06b0"},
        {"abcdefghijklmnopqrstuvwxyz", "4e8ddff3650292ab5a4108c3aa47940b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "da33def2a42df13975352846c30338cd"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "d5976f79d83d3a0dc9806c3c66f3efd8"},
    };
    for (const auto& [message, digest] : vectors)
        EXPECT_EQ(Hex(Digest(1, message)), digest) << '"' << message << '"';
}

TEST(Digests, EmptyUpdatesChangeNothingAndAFinishedHashRefusesMore)
{
    Ko::Crypto::Hash hash;
    ASSERT_EQ(Ko_CreateHash(5, hash.ReleaseAndGetAddressOf()), S_OK);
    // A null pointer is accepted when the size is zero. The digest that follows is the well-known
    // SHA-256 of an empty message.
    EXPECT_EQ(hash->Update(nullptr, 0), S_OK);
    Ko::Buffer digest;
    ASSERT_EQ(hash->Finish(digest.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(Hex(BytesOf(digest.Get())), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // Finish ends the object's life as a hash: a further Update or Finish must fail, and the
    // failed Finish must leave its buffer empty.
    EXPECT_LT(hash->Update(reinterpret_cast<const BYTE*>("x"), 1), 0);
    Ko::Buffer again;
    EXPECT_LT(hash->Finish(again.ReleaseAndGetAddressOf()), 0);
    EXPECT_FALSE(again.Get());
}

TEST(Digests, UnknownNumbersAreRefused)
{
    Ko::Crypto::Hash hash;
    EXPECT_EQ(Ko_CreateHash(8, hash.ReleaseAndGetAddressOf()), E_INVALIDARG);
    // Read straight after the failing call, before the calls below can record a message of their
    // own.
    EXPECT_EQ(RecordedMessage(), "invalid algorithm");
    // Number 0 is accepted by Ko_CreateHash, where it makes the random source, but there is no
    // keyed form of it.
    EXPECT_EQ(Ko_CreateHmac(0, nullptr, 0, hash.ReleaseAndGetAddressOf()), E_INVALIDARG);
    EXPECT_EQ(Ko_CreateHmac(9, nullptr, 0, hash.ReleaseAndGetAddressOf()), E_INVALIDARG);
    EXPECT_FALSE(hash.Get());
}

// Runs numbers 3 to 6, each with the same key. The key is a printable word because openssl
// receives it as a command line argument.
TEST(Hmacs, MatchOpensslDgstHmac)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("openssl"), "openssl");
    const std::string data = "what do ya want for nothing?";
    const std::string key = "Jefe";
    const struct {
        UINT id;
        const char* option;
    } cases[] = {{3, "-md5"}, {4, "-sha1"}, {5, "-sha256"}, {6, "-sha384"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Ko::Crypto::Hash hmac;
        ASSERT_EQ(Ko_CreateHmac(c.id, reinterpret_cast<const BYTE*>(key.data()), static_cast<UINT>(key.size()),
                                hmac.ReleaseAndGetAddressOf()),
                  S_OK);
        ASSERT_EQ(hmac->Update(reinterpret_cast<const BYTE*>(data.data()), static_cast<UINT>(data.size())), S_OK);
        Ko::Buffer mac;
        ASSERT_EQ(hmac->Finish(mac.ReleaseAndGetAddressOf()), S_OK);
        EXPECT_EQ(Hex(BytesOf(mac.Get())), OpensslDigest({c.option, "-hmac", key}, data));
    }
}

TEST(Hmacs, NullKeyCountsAsEmpty)
{
    Ko::Crypto::Hash hmac;
    ASSERT_EQ(Ko_CreateHmac(5, nullptr, 0, hmac.ReleaseAndGetAddressOf()), S_OK);
    Ko::Buffer mac;
    // Finish comes without any Update, so the message is empty as well as the key.
    ASSERT_EQ(hmac->Finish(mac.ReleaseAndGetAddressOf()), S_OK);
    // RFC 4231 has no empty-key vector; this is HMAC-SHA256("", "").
    EXPECT_EQ(Hex(BytesOf(mac.Get())), "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
}

// The hash interface doubles as a random generator: Update's size sets how many bytes Finish
// returns, and its data may be null. Before the first Update the count is zero. Unlike a real
// hash, it can be finished again and keeps its count.
TEST(RandomSource, MakesAsManyFreshBytesAsAsked)
{
    Ko::Crypto::Hash random;
    ASSERT_EQ(Ko_CreateHash(0, random.ReleaseAndGetAddressOf()), S_OK);
    Ko::Buffer bytes;
    ASSERT_EQ(random->Finish(bytes.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(bytes.GetSize(), 0u);
    ASSERT_EQ(random->Update(nullptr, 16), S_OK);
    Ko::Buffer first;
    Ko::Buffer second;
    ASSERT_EQ(random->Finish(first.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(random->Finish(second.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(first.GetSize(), 16u);
    EXPECT_EQ(second.GetSize(), 16u);
    // Two draws of 16 random bytes are equal by chance once in 2^128 runs, so equality means the
    // source repeated itself.
    EXPECT_NE(BytesOf(first.Get()), BytesOf(second.Get()));
}

// Enciphers or deciphers in one call. The optional result receives the creation status and, if a
// key object was made, the status of the operation instead, so a test cannot tell from it which of
// the two failed. A refused key returns no bytes.
Bytes Cipher(UINT algorithm, const Bytes& key, bool encrypt, const Bytes& data, HRESULT* result = nullptr)
{
    Ko::Crypto::EncryptionKey cipher;
    const HRESULT made = Ko_CreateSymmetricKey(algorithm, key.data(), static_cast<UINT>(key.size()), cipher.ReleaseAndGetAddressOf());
    if (result)
        *result = made;
    if (FAILED(made) || !cipher)
        return {};
    Ko::Buffer out;
    // Zeros are passed for the third and fourth arguments; the output then equals what openssl
    // produces with an IV of zeros.
    const HRESULT done = encrypt ? cipher->Encrypt(data.data(), static_cast<UINT>(data.size()), 0, 0, out.ReleaseAndGetAddressOf())
                                 : cipher->Decrypt(data.data(), static_cast<UINT>(data.size()), 0, 0, out.ReleaseAndGetAddressOf());
    if (result)
        *result = done;
    return BytesOf(out.Get());
}

TEST(Ciphers, MatchOpensslEncWithAZeroIv)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("openssl"), "openssl");
    // 41 bytes is no multiple of 8 or 16, so the block ciphers have to pad, to 48 bytes in both
    // cases, while RC4 keeps the length at 41.
    const std::string plain = "Forty-one bytes of plain text to encipher";
    // Number 6 appears three times: the key's length, 16, 24 or 32 bytes, selects AES-128, AES-192
    // or AES-256.
    const struct {
        UINT id;
        std::string key;
        std::vector<std::string> options;
    } cases[] = {
        {0, "0123456789abcdef", {"-provider", "legacy", "-provider", "default", "-des-cbc"}},
        {2, "00112233445566778899aabbccddeeff0011223344556677", {"-des-ede3-cbc"}},
        {3, "00112233445566778899aabbccddeeff", {"-des-ede-cbc"}},
        {5, "00112233445566778899aabbccddeeff", {"-provider", "legacy", "-provider", "default", "-rc4"}},
        {6, "000102030405060708090a0b0c0d0e0f", {"-aes-128-cbc"}},
        {6, "000102030405060708090a0b0c0d0e0f1011121314151617", {"-aes-192-cbc"}},
        {6, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", {"-aes-256-cbc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.back());
        Bytes key;
        // Two hex digits make one key byte, so "0011" becomes 0x00, 0x11. The same hex text goes
        // to openssl below.
        for (std::size_t i = 0; i < c.key.size(); i += 2)
            key.push_back(static_cast<unsigned char>(std::stoi(c.key.substr(i, 2), nullptr, 16)));
        std::vector<std::string> args{"enc"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // -K passes the raw key, so openssl derives nothing from a password and both sides use
        // identical key bytes.
        args.insert(args.end(), {"-K", c.key, "-nosalt"});
        // The IV is as long as a block and given in hex: 32 zeros for the 16 bytes of AES, 16 for
        // the 8 bytes of the DES family. RC4 is a stream cipher and takes none.
        if (c.id != 5)
            args.insert(args.end(), {"-iv", std::string(c.id == 6 ? 32 : 16, '0')});
        const std::string expected = Openssl(args, plain);
        const Bytes enciphered = Cipher(c.id, key, true, BytesOf(plain));
        EXPECT_EQ(Hex(enciphered), Hex(BytesOf(expected)));
        // Deciphering uses a new object, so RC4's key stream starts again from the beginning.
        EXPECT_EQ(Cipher(c.id, key, false, enciphered), BytesOf(plain));
    }
}

TEST(Ciphers, AesPadsAWholeBlockAndKeySizesAreChecked)
{
    const Bytes key(16, 0x11);
    const Bytes data(16, 0x22);
    const Bytes enciphered = Cipher(6, key, true, data);
    // The padding must always be removable, so a message that already fills its block gets another
    // whole one: 16 bytes become 32.
    EXPECT_EQ(enciphered.size(), 32u);
    EXPECT_EQ(Cipher(6, key, false, enciphered), data);

    HRESULT result = S_OK;
    // AES keys are 16, 24 or 32 bytes long, so 15 must be refused.
    Cipher(6, Bytes(15, 1), true, data, &result);
    EXPECT_LT(result, 0);
    Cipher(11, key, true, data, &result);
    EXPECT_EQ(result, E_INVALIDARG);
    // The recorded message belongs to the call just above; the next call may replace it.
    EXPECT_EQ(RecordedMessage(), "id");
    Cipher(7, key, true, data, &result);  // AES-CMAC is no cipher
    EXPECT_LT(result, 0);
}

// Points both data locations into a fresh folder, so each test starts without protection keys and
// never touches those of the real user.
class Protection : public ::testing::Test {
protected:
    // m_saved is constructed before the body runs, so it exists before the variables are changed.
    Protection()
        : m_saved({"QUILLMOSS_DATA_ROOT", "XDG_DATA_HOME"})
    {
        setenv("QUILLMOSS_DATA_ROOT", m_root.path().string().c_str(), 1);
        setenv("XDG_DATA_HOME", (m_root.path().string() + "/home").c_str(), 1);
    }

    // Protects or opens data in one scope. The "key" given to algorithm 10 is just the four bytes
    // of the scope number, and creating it must succeed. Every call makes a new object, so opening
    // a blob relies on key material kept outside it. A caller that expects failure has to pass
    // result, otherwise anything but S_OK fails the test.
    static Bytes Run(UINT scope, bool protect, const Bytes& data, HRESULT* result = nullptr)
    {
        Ko::Crypto::EncryptionKey key;
        EXPECT_EQ(Ko_CreateSymmetricKey(10, reinterpret_cast<const BYTE*>(&scope), 4, key.ReleaseAndGetAddressOf()), S_OK);
        Ko::Buffer out;
        const HRESULT done = protect ? key->Encrypt(data.data(), static_cast<UINT>(data.size()), 0, 0, out.ReleaseAndGetAddressOf())
                                     : key->Decrypt(data.data(), static_cast<UINT>(data.size()), 0, 0, out.ReleaseAndGetAddressOf());
        if (result)
            *result = done;
        else
            EXPECT_EQ(done, S_OK);
        return BytesOf(out.Get());
    }

    qm::test::TempFolder m_root{"qm-protect"};
    qm::test::SavedEnvironment m_saved;
};

TEST_F(Protection, UserBlobsOpenInAnotherProcessAndAChangedByteFails)
{
    const Bytes data = BytesOf(std::string("ten bytes!"));
    const Bytes blob = Run(1, true, data);
    EXPECT_GT(blob.size(), data.size());

    // Another process of the same user opens it.
    int toChild[2];
    // Two pipes are needed, one in each direction: the blob goes to the child and the opened data
    // comes back.
    int fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    // The child starts as a copy of this process, but the blob still reaches it through the pipe
    // and it opens it with a key object of its own.
    const pid_t child = fork();
    if (child == 0) {
        close(toChild[1]);
        close(fromChild[0]);
        Bytes received(blob.size());
        // The exit code tells the parent where the child stopped: 2 for reading, 3 for opening, 4
        // for writing. _exit skips destructors and exit handlers, which would otherwise run a
        // second time in the child and could remove the shared temporary folder.
        if (read(toChild[0], received.data(), received.size()) != static_cast<ssize_t>(received.size()))
            _exit(2);
        HRESULT result = S_OK;
        const Bytes opened = Run(1, false, received, &result);
        if (result != S_OK)
            _exit(3);
        _exit(write(fromChild[1], opened.data(), opened.size()) == static_cast<ssize_t>(opened.size()) ? 0 : 4);
    }
    // The parent drops the ends it does not use. If it kept fromChild[1] open, the read below
    // would wait for ever when the child ends without writing.
    close(toChild[0]);
    close(fromChild[1]);
    ASSERT_EQ(write(toChild[1], blob.data(), blob.size()), static_cast<ssize_t>(blob.size()));
    Bytes opened(64);
    const ssize_t got = read(fromChild[0], opened.data(), opened.size());
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // A read that failed or hit the end at once counts as zero bytes, so the comparison fails with
    // an empty result and no negative size is used.
    opened.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    EXPECT_EQ(opened, data);

    // Flips one bit at the start, at two places near the front and in the last byte; each change
    // must make opening fail and give no data.
    for (std::size_t i : {std::size_t{0}, std::size_t{5}, std::size_t{12}, blob.size() - 1}) {
        Bytes changed = blob;
        changed[i] ^= 0x01;
        HRESULT result = S_OK;
        EXPECT_TRUE(Run(1, false, changed, &result).empty());
        EXPECT_LT(result, 0) << "byte " << i;
    }

    struct stat info {};
    // The first protect call created this file under XDG_DATA_HOME. Only the owner may read or
    // write it.
    ASSERT_EQ(stat((m_root.path().string() + "/home/Orvane/QM/Protect/user.key").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(Protection, MachineBlobsRoundTrip)
{
    const Bytes data = BytesOf(std::string("machine-wide secret"));
    // The inner call protects and the outer one opens; both expect S_OK because no result is
    // passed.
    EXPECT_EQ(Run(0, false, Run(0, true, data)), data);
}

TEST_F(Protection, AUserKeyOthersCanReadIsRefused)
{
    // This first call creates the key file whose mode is then loosened.
    Run(1, true, Bytes(4, 1));
    const std::string keyFile = m_root.path().string() + "/home/Orvane/QM/Protect/user.key";
    ASSERT_EQ(chmod(keyFile.c_str(), 0644), 0);
    HRESULT result = S_OK;
    // The data and scope are the same as before, so the refusal can only come from the file's new
    // mode. A key that others may have read is not used, not even to protect new data.
    Run(1, true, Bytes(4, 1), &result);
    EXPECT_LT(result, 0);
}

// Unlike a user blob, which is longer than its data, these scopes return exactly as many bytes as
// they get. There is no room for padding, so 10 bytes are refused while 32 are accepted.
TEST_F(Protection, MemoryScopesKeepLengthsAndRefusePartialBlocks)
{
    const Bytes data(32, 0x5A);
    for (UINT scope : {2u, 3u, 4u}) {
        SCOPED_TRACE(scope);
        const Bytes hidden = Run(scope, true, data);
        EXPECT_EQ(hidden.size(), 32u);
        EXPECT_NE(hidden, data);
        EXPECT_EQ(Run(scope, false, hidden), data);
        HRESULT result = S_OK;
        Run(scope, true, Bytes(10, 1), &result);
        EXPECT_EQ(result, E_INVALIDARG);
    }
}

// The key data must be one 4-byte scope number, so both 3 and 8 bytes are refused when the object
// is made.
TEST_F(Protection, ScopeAndKeySizeAreChecked)
{
    Ko::Crypto::EncryptionKey key;
    const BYTE three[3] = {};
    EXPECT_EQ(Ko_CreateSymmetricKey(10, three, 3, key.ReleaseAndGetAddressOf()), E_INVALIDARG);
    const BYTE eight[8] = {};
    EXPECT_EQ(Ko_CreateSymmetricKey(10, eight, 8, key.ReleaseAndGetAddressOf()), E_INVALIDARG);
    HRESULT result = S_OK;
    // An unknown scope number passes creation, which Run checks, and is refused only when data is
    // to be protected.
    Run(5, true, Bytes(16, 1), &result);
    EXPECT_EQ(result, E_INVALIDARG);
    EXPECT_EQ(RecordedMessage(), "protection");
}

}  // namespace crypto_tests
