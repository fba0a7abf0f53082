// COSPEncryptedFile: a buffered file whose bytes pass through the keyed
// stream cipher (stream_cipher.h) on their way to and from the disk. The
// keystream runs in step with the bytes transferred since the last SetKey, so
// the key is set after the open and after any plain bytes that come first.
// Without a key, bytes pass unchanged.
#pragma once

#include "platform/win_types.h"
#include "utility/buffered_file.h"
#include "utility/stream_cipher.h"

class COSPEncryptedFile : public COSPBufferedFile {
public:
    static constexpr int kBufferSize = 51200;

    COSPEncryptedFile();
    ~COSPEncryptedFile() override;

    BOOL OpenRead(const char* path, int share) override;
    BOOL OpenWrite(const char* path, int share, BOOL truncate) override;
    // Only plain binary reads and writes make sense for a keystream.
    BOOL OpenAppend(const char* path, int share) override;
    BOOL OpenReadText(const char* path, int share) override;
    BOOL OpenWriteText(const char* path, int share, BOOL truncate) override;
    BOOL OpenAppendText(const char* path, int share) override;

    int ReadBytes(void* buffer, unsigned int count) override;
    int WriteBytes(const void* bytes, unsigned int count) override;
    // Skipped bytes are deciphered too, so the keystream stays in step.
    int Skip(unsigned int count) override;

    // A keystream cannot be repositioned: these return 0 and leave the file where it is.
    int GetPosition() const override;
    int Seek(int offset) override;
    int SeekFromEnd(int offset) override;
    int SeekRelative(int delta) override;
    // They would bypass the cipher: -1, -1 and none.
    int ReadDirect(void* buffer, unsigned int count) override;
    int WriteDirect(const void* bytes, unsigned int count) override;
    BYTE* GetBufferedData(int& count) override;

    // Replaces the key (the old copy is wiped); no key or length 0 drops it.
    // FALSE, and no key, when the copy cannot be allocated.
    BOOL SetKey(const BYTE* key, UINT length);
    BOOL HasKey() const { return m_cipher.HasKey(); }

private:
    COSPStreamCipher m_cipher;
};
