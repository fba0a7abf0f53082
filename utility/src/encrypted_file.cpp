#include "utility/encrypted_file.h"

COSPEncryptedFile::COSPEncryptedFile()
    : COSPBufferedFile(kBufferSize), m_cipher(COSPStreamCipher::kContainerStateSize) {}

COSPEncryptedFile::~COSPEncryptedFile() {
    m_cipher.SetKey(nullptr, 0);
}

BOOL COSPEncryptedFile::OpenRead(const char* path, int share) {
    return COSPBufferedFile::OpenRead(path, share);
}

BOOL COSPEncryptedFile::OpenWrite(const char* path, int share, BOOL truncate) {
    return COSPBufferedFile::OpenWrite(path, share, truncate);
}

BOOL COSPEncryptedFile::OpenAppend(const char*, int) {
    return FALSE;
}

BOOL COSPEncryptedFile::OpenReadText(const char*, int) {
    return FALSE;
}

BOOL COSPEncryptedFile::OpenWriteText(const char*, int, BOOL) {
    return FALSE;
}

BOOL COSPEncryptedFile::OpenAppendText(const char*, int) {
    return FALSE;
}

int COSPEncryptedFile::ReadBytes(void* buffer, unsigned int count) {
    if (!m_cipher.HasKey() || buffer == nullptr || count == 0 || !IsOpenForReading())
        return COSPBufferedFile::ReadBytes(buffer, count);
    BYTE* out = static_cast<BYTE*>(buffer);
    unsigned int done = 0;
    for (; done < count; ++done) {
        BYTE value = 0;
        if (COSPBufferedFile::ReadBytes(&value, 1) != 1)
            break;
        out[done] = value ^ m_cipher.NextKeystreamByte();
    }
    return static_cast<int>(done);
}

int COSPEncryptedFile::WriteBytes(const void* bytes, unsigned int count) {
    if (!m_cipher.HasKey() || bytes == nullptr || count == 0 || !IsOpenForWriting())
        return COSPBufferedFile::WriteBytes(bytes, count);
    const BYTE* in = static_cast<const BYTE*>(bytes);
    unsigned int done = 0;
    for (; done < count; ++done) {
        // A byte that does not go has still used its keystream byte.
        const BYTE value = in[done] ^ m_cipher.NextKeystreamByte();
        if (COSPBufferedFile::WriteBytes(&value, 1) != 1)
            break;
    }
    return static_cast<int>(done);
}

int COSPEncryptedFile::Skip(unsigned int count) {
    if (!m_cipher.HasKey() || count == 0 || !IsOpenForReading())
        return COSPBufferedFile::Skip(count);
    unsigned int done = 0;
    BYTE value = 0;
    while (done < count && ReadBytes(&value, 1) == 1)
        ++done;
    return static_cast<int>(done);
}

int COSPEncryptedFile::GetPosition() const {
    return 0;
}

int COSPEncryptedFile::Seek(int) {
    return 0;
}

int COSPEncryptedFile::SeekFromEnd(int) {
    return 0;
}

int COSPEncryptedFile::SeekRelative(int) {
    return 0;
}

int COSPEncryptedFile::ReadDirect(void*, unsigned int) {
    return -1;
}

int COSPEncryptedFile::WriteDirect(const void*, unsigned int) {
    return -1;
}

BYTE* COSPEncryptedFile::GetBufferedData(int& count) {
    count = 0;
    return nullptr;
}

BOOL COSPEncryptedFile::SetKey(const BYTE* key, UINT length) {
    return m_cipher.SetKey(key, length);
}
