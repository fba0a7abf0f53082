#include "utility/compressed_file.h"

#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "typed_file_transfer.h"
#include "utility/file_header.h"

static_assert(std::endian::native == std::endian::little, "values are stored as their raw little-endian bytes");

class COSPCompressedFileBase::UnderlyingSink : public COSPLzwByteSink {
public:
    explicit UnderlyingSink(COSPBufferedFile& file) : m_file(file) {}
    BOOL PutByte(BYTE value) override { return m_file.WriteBytes(&value, 1) == 1; }

private:
    COSPBufferedFile& m_file;
};

class COSPCompressedFileBase::UnderlyingSource : public COSPLzwByteSource {
public:
    explicit UnderlyingSource(COSPBufferedFile& file) : m_file(file) {}
    BOOL GetByte(BYTE& value) override { return m_file.ReadBytes(&value, 1) == 1; }

private:
    COSPBufferedFile& m_file;
};

COSPCompressedFileBase::COSPCompressedFileBase() = default;

COSPCompressedFileBase::~COSPCompressedFileBase() {
    COSPCompressedFileBase::Close();
}

BOOL COSPCompressedFileBase::IsWritingUnderlying() const {
    return m_file != nullptr && m_file->IsOpenForWriting();
}

BOOL COSPCompressedFileBase::IsReadingUnderlying() const {
    return m_file != nullptr && m_file->IsOpenForReading();
}

BOOL COSPCompressedFileBase::PrepareDictionary() {
    return m_codec.PrepareDictionary();
}

BOOL COSPCompressedFileBase::BeginCompression() {
    if (m_compressionActive)
        return TRUE;
    if (!PrepareDictionary())
        return FALSE;
    m_compressionActive = TRUE;
    return TRUE;
}

BOOL COSPCompressedFileBase::EndCompression() {
    if (!m_compressionActive)
        return TRUE;
    if (IsWritingUnderlying()) {
        UnderlyingSink sink(*m_file);
        if (!m_codec.EndSection(sink))
            return FALSE;
    } else {
        m_codec.CloseSection();
    }
    m_compressionActive = FALSE;
    return TRUE;
}

void COSPCompressedFileBase::InitializeDictionary() {
    m_codec.InitializeDictionary();
}

BOOL COSPCompressedFileBase::FinishCompression() {
    if (!m_compressionActive)
        return TRUE;
    if (IsWritingUnderlying()) {
        UnderlyingSink sink(*m_file);
        return m_codec.FinishSection(sink);
    }
    m_codec.CloseSection();
    return TRUE;
}

void COSPCompressedFileBase::ResetCompressedByteCount() {
    m_codec.ResetCompressedByteCount();
}

ULONGLONG COSPCompressedFileBase::GetCompressedByteCount() const {
    return m_codec.GetCompressedByteCount();
}

int COSPCompressedFileBase::Skip(unsigned int count) {
    unsigned int dropped = 0;
    BYTE value = 0;
    while (dropped < count && ReadBytes(&value, 1) == 1)
        ++dropped;
    return static_cast<int>(dropped);
}

BOOL COSPCompressedFileBase::Read(POINT& value) { return OSPReadRawValue(*this, value); }
BOOL COSPCompressedFileBase::Read(SIZE& value) { return OSPReadRawValue(*this, value); }
BOOL COSPCompressedFileBase::Read(RECT& value) { return OSPReadRawValue(*this, value); }
BOOL COSPCompressedFileBase::Read(float& value) { return OSPReadRawValue(*this, value); }
BOOL COSPCompressedFileBase::Read(double& value) { return OSPReadRawValue(*this, value); }
BOOL COSPCompressedFileBase::Read(LONGLONG& value) { return OSPReadRawValue(*this, value); }
BOOL COSPCompressedFileBase::Read(ULONGLONG& value) { return OSPReadRawValue(*this, value); }
BOOL COSPCompressedFileBase::Read(int& value) { return OSPReadRawValue(*this, value); }
BOOL COSPCompressedFileBase::Read(unsigned int& value) { return OSPReadRawValue(*this, value); }
BOOL COSPCompressedFileBase::Read(short& value) { return OSPReadRawValue(*this, value); }
BOOL COSPCompressedFileBase::Read(unsigned short& value) { return OSPReadRawValue(*this, value); }
BOOL COSPCompressedFileBase::Read(char& value) { return OSPReadRawValue(*this, value); }
BOOL COSPCompressedFileBase::Read(unsigned char& value) { return OSPReadRawValue(*this, value); }
BOOL COSPCompressedFileBase::Read(CString& value) { return ReadString(value); }

int COSPCompressedFileBase::Read(void* buffer, unsigned int count) {
    return ReadBytes(buffer, count);
}

int COSPCompressedFileBase::ReadBytes(void* buffer, unsigned int count) {
    if (!IsReadingUnderlying())
        return -1;
    if (!m_compressionActive)
        return m_file->ReadBytes(buffer, count);
    if (buffer == nullptr || count == 0)
        return 0;
    UnderlyingSource source(*m_file);
    return static_cast<int>(m_codec.Decode(static_cast<BYTE*>(buffer), count, source));
}

BOOL COSPCompressedFileBase::Write(const POINT& value) { return OSPWriteRawValue(*this, value); }
BOOL COSPCompressedFileBase::Write(const SIZE& value) { return OSPWriteRawValue(*this, value); }
BOOL COSPCompressedFileBase::Write(const RECT& value) { return OSPWriteRawValue(*this, value); }
BOOL COSPCompressedFileBase::Write(float value) { return OSPWriteRawValue(*this, value); }
BOOL COSPCompressedFileBase::Write(double value) { return OSPWriteRawValue(*this, value); }
BOOL COSPCompressedFileBase::Write(LONGLONG value) { return OSPWriteRawValue(*this, value); }
BOOL COSPCompressedFileBase::Write(ULONGLONG value) { return OSPWriteRawValue(*this, value); }
BOOL COSPCompressedFileBase::Write(int value) { return OSPWriteRawValue(*this, value); }
BOOL COSPCompressedFileBase::Write(unsigned int value) { return OSPWriteRawValue(*this, value); }
BOOL COSPCompressedFileBase::Write(short value) { return OSPWriteRawValue(*this, value); }
BOOL COSPCompressedFileBase::Write(unsigned short value) { return OSPWriteRawValue(*this, value); }
BOOL COSPCompressedFileBase::Write(char value) { return OSPWriteRawValue(*this, value); }
BOOL COSPCompressedFileBase::Write(unsigned char value) { return OSPWriteRawValue(*this, value); }
BOOL COSPCompressedFileBase::Write(const char* value) { return WriteString(value); }

int COSPCompressedFileBase::Write(const void* bytes, unsigned int count) {
    return WriteBytes(bytes, count);
}

int COSPCompressedFileBase::WriteBytes(const void* bytes, unsigned int count) {
    if (!IsWritingUnderlying())
        return -1;
    if (!m_compressionActive)
        return m_file->WriteBytes(bytes, count);
    if (bytes == nullptr || count == 0)
        return 0;
    UnderlyingSink sink(*m_file);
    return static_cast<int>(m_codec.Encode(static_cast<const BYTE*>(bytes), count, sink));
}

BOOL COSPCompressedFileBase::Close() {
    const BOOL finished = FinishCompression();
    m_compressionActive = FALSE;
    if (m_file == nullptr)
        return finished;
    const BOOL closed = m_file->Close();
    return finished && closed;
}

BOOL COSPCompressedFileBase::ReadString(CString& text) {
    text.Empty();
    std::unique_ptr<char[]> bytes;
    if (!OSPReadCountedUnits(*this, bytes))
        return FALSE;
    if (bytes)
        text = bytes.get();  // stops at a zero byte inside the text
    return TRUE;
}

// A text longer than ReadString takes is refused here, as the other typed
// files do, rather than written and lost at the next load.
BOOL COSPCompressedFileBase::WriteString(const char* text) { return OSPWriteCountedUnits(*this, text); }

BOOL COSPCompressedFileBase::ReadFileHeader(ULONGLONG& identifier, LONG& version) {
    return OSPReadFileHeaderFrom(*this, identifier, version);
}

BOOL COSPCompressedFileBase::CheckFileHeader(DWORD expectedFirst, DWORD expectedSecond, LONG highestVersion,
                                             ULONGLONG& identifier, LONG& version) {
    return OSPCheckFileHeaderOf(*this, expectedFirst, expectedSecond, highestVersion, identifier, version);
}

BOOL COSPCompressedFileBase::CheckFileHeaderEx(DWORD expectedFirst, DWORD expectedSecond, LONG highestVersion,
                                               DWORD& firstFound, LONG& version) {
    return OSPCheckFileHeaderExOf(*this, expectedFirst, expectedSecond, highestVersion, firstFound, version);
}

BOOL COSPCompressedFileBase::WriteFileHeader(DWORD first, DWORD second, LONG version) {
    return OSPWriteFileHeaderTo(*this, first, second, version);
}

BOOL COSPCompressedFileBase::ReadSizedBlock(void* buffer, int size) {
    int stored = 0;
    if (!Read(stored) || stored < 0 || size < 0 || (buffer == nullptr && size > 0))
        return FALSE;
    if (stored >= size) {
        if (size > 0 && ReadBytes(buffer, static_cast<unsigned int>(size)) != size)
            return FALSE;
        const unsigned int excess = static_cast<unsigned int>(stored - size);
        return excess == 0 || Skip(excess) == static_cast<int>(excess);
    }
    std::memset(buffer, 0, static_cast<size_t>(size));
    return stored == 0 || ReadBytes(buffer, static_cast<unsigned int>(stored)) == stored;
}

BOOL COSPCompressedFileBase::WriteSizedBlock(const void* bytes, int size) {
    return OSPWriteSizedBlockTo(*this, bytes, size);
}

int COSPCompressedFileBase::GetPosition() const {
    if (m_compressionActive || m_file == nullptr)
        return -1;
    return m_file->GetPosition();
}

int COSPCompressedFileBase::Seek(int offset) {
    if (m_compressionActive || m_file == nullptr)
        return -1;
    return m_file->Seek(offset);
}

int COSPCompressedFileBase::SeekFromEnd(int offset) {
    if (m_compressionActive || m_file == nullptr)
        return -1;
    return m_file->SeekFromEnd(offset);
}

COSPEncryptedCompressedFile::COSPEncryptedCompressedFile() {
    SetUnderlyingFile(&m_encryptedFile);
}

COSPEncryptedCompressedFile::~COSPEncryptedCompressedFile() {
    COSPEncryptedCompressedFile::Close();
    SetUnderlyingFile(nullptr);
}

BOOL COSPEncryptedCompressedFile::OpenRead(const char* path, int share) {
    if (IsOpen())
        Close();
    ResetCompressionState();
    if (!PrepareDictionary())
        return FALSE;
    return m_encryptedFile.OpenRead(path, share);
}

BOOL COSPEncryptedCompressedFile::OpenWrite(const char* path, int share, BOOL truncate) {
    if (IsOpen())
        Close();
    ResetCompressionState();
    if (!PrepareDictionary())
        return FALSE;
    return m_encryptedFile.OpenWrite(path, share, truncate);
}

BOOL COSPEncryptedCompressedFile::IsOpen() const {
    return m_encryptedFile.IsOpen();
}

BOOL COSPEncryptedCompressedFile::IsOpenForReading() const {
    return m_encryptedFile.IsOpenForReading();
}

BOOL COSPEncryptedCompressedFile::IsOpenForWriting() const {
    return m_encryptedFile.IsOpenForWriting();
}

BOOL COSPEncryptedCompressedFile::Close() {
    const BOOL result = COSPCompressedFileBase::Close();
    m_encryptedFile.SetKey(nullptr, 0);
    return result;
}

BOOL COSPEncryptedCompressedFile::SetKey(const BYTE* key, UINT length) {
    return m_encryptedFile.SetKey(key, length);
}
