#include "utility/encrypted_import.h"

#include <array>
#include <cstring>

#include "platform/crt_file.h"
#include "utility/buffered_file.h"
#include "utility/compressed_file.h"
#include "utility/last_error.h"
#include "utility/stream_cipher.h"
#include "utility/translator.h"

namespace {
constexpr int kFileBufferSize = 51200;
constexpr unsigned int kCopyChunk = 4096;

constexpr std::array<BYTE, kOSPEncryptionCheckSize> MakeCheckPattern() {
    std::array<BYTE, kOSPEncryptionCheckSize> pattern{};
    for (int k = 0; k < kOSPEncryptionCheckSize; ++k)
        pattern[k] = static_cast<BYTE>(k);
    return pattern;
}
constexpr std::array<BYTE, kOSPEncryptionCheckSize> kCheckPattern = MakeCheckPattern();

BOOL IsEncryptedIdentifier(ULONGLONG identifier) {
    return static_cast<DWORD>(identifier) == kOSPEncryptedFileIdFirst &&
           static_cast<DWORD>(identifier >> 32) == kOSPEncryptedFileIdSecond;
}

// Both files closed before a failure is reported, so that the caller may
// delete the destination at once.
BOOL FailDecrypt(COSPEncryptedCompressedFile& source, COSPBufferedFile& destination, const char* message) {
    source.Close();
    destination.Close();
    OSPLastError = OSPTranslate(message);
    return FALSE;
}
}  // namespace

const BYTE* OSPGetEncryptionCheckPattern() {
    return kCheckPattern.data();
}

BOOL OSPIsEncryptedFile(const char* path) {
    COSPBufferedFile file(kFileBufferSize);
    if (!file.OpenRead(path, _SH_DENYNO))
        return FALSE;
    ULONGLONG identifier = 0;
    const BOOL read = file.Read(identifier);
    file.Close();
    return read && IsEncryptedIdentifier(identifier);
}

BOOL OSPIsValidEncryptionKey(const char* path, const BYTE* key, UINT length) {
    COSPBufferedFile file(kFileBufferSize);
    if (!file.OpenRead(path, _SH_DENYNO))
        return FALSE;
    ULONGLONG identifier = 0;
    std::array<BYTE, kOSPEncryptionCheckSize> block{};
    const BOOL read = file.Read(identifier) && file.ReadBytes(block.data(), kOSPEncryptionCheckSize) ==
                                                   kOSPEncryptionCheckSize;
    file.Close();
    if (!read || !IsEncryptedIdentifier(identifier))
        return FALSE;

    COSPStreamCipher rc4(COSPStreamCipher::kRc4StateSize);
    if (!rc4.SetKey(key, length) || !rc4.HasKey())
        return FALSE;
    rc4.Apply(block.data(), block.size());
    const BOOL matches = std::memcmp(block.data(), kCheckPattern.data(), block.size()) == 0;
    OSPWipeMemory(block.data(), block.size());
    return matches;
}

BOOL OSPDecryptFile(const char* source, const char* destination, const BYTE* key, UINT length) {
    if (key == nullptr || length == 0)
        return FALSE;
    if (!OSPIsEncryptedFile(source)) {
        OSPLastError = OSPTranslate("The specified file was not encrypted");
        return FALSE;
    }
    if (!OSPIsValidEncryptionKey(source, key, length)) {
        OSPLastError = OSPTranslate("An invalid key was specified");
        return FALSE;
    }

    COSPEncryptedCompressedFile input;
    if (!input.OpenRead(source, _SH_DENYWR)) {
        OSPSetLastErrorFormatted("The source file could not be opened: '%s'", source);
        return FALSE;
    }
    COSPBufferedFile output(kFileBufferSize);
    if (!output.OpenWrite(destination, _SH_DENYRW, TRUE)) {
        input.Close();
        OSPSetLastErrorFormatted("The destination file could not be opened: '%s'", destination);
        return FALSE;
    }

    ULONGLONG identifier = 0;
    BYTE checkBlock[kOSPEncryptionCheckSize];
    if (!input.Read(identifier) || input.ReadBytes(checkBlock, sizeof checkBlock) != kOSPEncryptionCheckSize)
        return FailDecrypt(input, output, "Data could not be written to the destination file");

    if (!input.SetKey(key, length) || !input.BeginCompression())
        return FailDecrypt(input, output, "Data could not be written to the destination file");

    BYTE chunk[kCopyChunk];
    for (;;) {
        const int got = input.ReadBytes(chunk, kCopyChunk);
        if (got <= 0)
            break;
        if (output.WriteBytes(chunk, static_cast<unsigned int>(got)) != got) {
            OSPWipeMemory(chunk, sizeof chunk);
            return FailDecrypt(input, output, "Data could not be written to the destination file");
        }
    }
    OSPWipeMemory(chunk, sizeof chunk);

    // A stream that stops without its end code was cut short or damaged:
    // what reached the destination is not the whole contents.
    if (input.GetDecodeState() != COSPLzwCodec::DecodeState::EndReached)
        return FailDecrypt(input, output, "The encrypted file is damaged or incomplete");

    input.Close();
    if (!output.Close()) {
        OSPLastError = OSPTranslate("Data could not be written to the destination file");
        return FALSE;
    }
    return TRUE;
}
