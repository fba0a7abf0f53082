#include "utility/buffered_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <new>

#include "typed_file_transfer.h"
#include "utility/file_header.h"

// Typed values are transferred as their in-memory bytes, which are the file's
// little-endian bytes only on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "typed files assume a little-endian host");

namespace {

template <class T>
T* AllocateArray(size_t count)
{
    return new (std::nothrow) T[count];
}

// An int count followed by that many items, each through the file's own
// typed Read; the array is emptied first and a negative count is refused.
template <class Item, class Array>
BOOL ReadCountedItems(COSPBufferedFile& file, Array& array)
{
    array.RemoveAll();
    int count = 0;
    if (!file.Read(count))
        return FALSE;
    if (count < 0)
        return FALSE;
    for (int i = 0; i < count; ++i) {
        Item item{};
        if (!file.Read(item))
            return FALSE;
        array.Add(item);
    }
    return TRUE;
}

// The counterpart; stored is what the typed Write takes for one element.
template <class Array, class Stored>
BOOL WriteCountedItems(COSPBufferedFile& file, const Array& array, Stored stored)
{
    const INT_PTR count = array.GetSize();
    if (count > INT_MAX || !file.Write(static_cast<int>(count)))
        return FALSE;
    for (INT_PTR i = 0; i < count; ++i) {
        if (!file.Write(stored(array.GetAt(i))))
            return FALSE;
    }
    return TRUE;
}

}  // namespace

COSPBufferedFile::COSPBufferedFile(int bufferSize)
    : m_handle(-1),
      m_writeMode(FALSE),
      m_buffer(nullptr),
      m_bufferSize(0),
      m_bufferIndex(-1),
      m_bytesInBuffer(0),
      m_position(0),
      m_textMode(FALSE),
      m_appendMode(FALSE),
      m_existedBefore(FALSE),
      m_savedPosition(0),
      m_endOfFile(FALSE)
{
    COSPBufferedFile::Init(bufferSize);
}

COSPBufferedFile::~COSPBufferedFile()
{
    COSPBufferedFile::Close();
    delete[] m_buffer;
}

void COSPBufferedFile::Init(int bufferSize)
{
    // A handle must not be lost when the object is reset while open.
    if (m_handle != -1)
        Close();
    delete[] m_buffer;
    m_buffer = nullptr;
    m_handle = -1;
    m_writeMode = FALSE;
    m_bufferSize = bufferSize > 0 ? bufferSize : 0;
    m_bufferIndex = -1;
    m_bytesInBuffer = 0;
    m_position = 0;
    m_textMode = FALSE;
    m_appendMode = FALSE;
    m_existedBefore = FALSE;
    m_path.Empty();
    m_savedPosition = 0;
    m_endOfFile = FALSE;
    if (m_bufferSize > 0) {
        m_buffer = AllocateArray<BYTE>(static_cast<size_t>(m_bufferSize));
        if (!m_buffer)
            m_bufferSize = 0;  // without memory the file still works, one call per byte
    }
}

BOOL COSPBufferedFile::FlushBuffer()
{
    if (m_bufferIndex < 1)
        return TRUE;
    if (m_handle == -1 || !m_buffer)
        return FALSE;
    const int pending = m_bufferIndex;
    const int written = _write(m_handle, m_buffer, static_cast<unsigned int>(pending));
    if (written == pending) {
        m_bufferIndex = -1;
        m_bytesInBuffer = 0;
        return TRUE;
    }
    // Keep only what did not reach the file, so a later flush does not write
    // the already written prefix a second time.
    if (written > 0) {
        std::memmove(m_buffer, m_buffer + written, static_cast<size_t>(pending - written));
        m_bufferIndex = pending - written;
        m_bytesInBuffer = m_bufferIndex;
    }
    return FALSE;
}

int COSPBufferedFile::FillBuffer()
{
    m_bufferIndex = -1;
    m_bytesInBuffer = 0;
    if (m_handle == -1 || !m_buffer)
        return 0;
    int count = _read(m_handle, m_buffer, static_cast<unsigned int>(m_bufferSize));
    if (count < 0)
        count = 0;
    m_bytesInBuffer = count;
    m_bufferIndex = 0;
    m_endOfFile = count == 0 || _eof(m_handle) == 1;
    return count;
}

BOOL COSPBufferedFile::ReadByte(BYTE& byte)
{
    // Reading in write mode would overwrite the pending bytes.
    if (m_handle == -1 || m_writeMode)
        return FALSE;
    if (!m_buffer) {
        if (_read(m_handle, &byte, 1) != 1) {
            m_endOfFile = TRUE;
            byte = 0;
            return FALSE;
        }
        ++m_position;
        return TRUE;
    }
    if (m_bufferIndex == -1 || m_bytesInBuffer == 0 || m_bufferIndex >= m_bytesInBuffer)
        FillBuffer();
    if (m_bufferIndex < 0 || m_bufferIndex >= m_bytesInBuffer) {
        byte = 0;
        return FALSE;
    }
    byte = m_buffer[m_bufferIndex++];
    ++m_position;
    return TRUE;
}

BOOL COSPBufferedFile::WriteByte(BYTE byte)
{
    if (m_handle == -1 || !m_writeMode)
        return FALSE;
    if (!m_buffer) {
        if (_write(m_handle, &byte, 1) != 1)
            return FALSE;
        ++m_position;
        return TRUE;
    }
    if (m_bufferIndex == -1)
        m_bufferIndex = 0;
    // A buffer still full after a failed flush takes no more bytes.
    if (m_bufferIndex >= m_bufferSize) {
        if (!FlushBuffer())
            return FALSE;
        if (m_bufferIndex == -1)
            m_bufferIndex = 0;
    }
    m_buffer[m_bufferIndex++] = byte;
    m_bytesInBuffer = m_bufferIndex;
    ++m_position;
    if (m_bufferIndex >= m_bufferSize)
        return FlushBuffer();
    return TRUE;
}

BOOL COSPBufferedFile::OpenWithFlags(const char* path, int share, int openFlags, BOOL writeMode, BOOL textMode,
                                     BOOL appendMode)
{
    Close();
    m_bufferIndex = -1;
    m_bytesInBuffer = 0;
    m_position = 0;
    m_savedPosition = 0;
    m_endOfFile = FALSE;
    m_writeMode = writeMode;
    m_textMode = textMode;
    m_appendMode = appendMode;
    m_existedBefore = appendMode ? OSPStatFileExists(path) : FALSE;
    m_path = path;
    m_handle = _sopen(path, openFlags, share, _S_IREAD | _S_IWRITE);
    return m_handle != -1;
}

BOOL COSPBufferedFile::OpenRead(const char* path, int share)
{
    return OpenWithFlags(path, share, _O_BINARY | _O_RDONLY, FALSE, FALSE, FALSE);
}

BOOL COSPBufferedFile::OpenWrite(const char* path, int share, BOOL truncate)
{
    return OpenWithFlags(path, share, _O_BINARY | _O_WRONLY | _O_CREAT | (truncate ? _O_TRUNC : 0), TRUE, FALSE,
                         FALSE);
}

BOOL COSPBufferedFile::OpenAppend(const char* path, int share)
{
    return OpenWithFlags(path, share, _O_BINARY | _O_WRONLY | _O_CREAT | _O_APPEND, TRUE, FALSE, TRUE);
}

BOOL COSPBufferedFile::OpenReadText(const char* path, int share)
{
    return OpenWithFlags(path, share, _O_TEXT | _O_RDONLY, FALSE, TRUE, FALSE);
}

BOOL COSPBufferedFile::OpenWriteText(const char* path, int share, BOOL truncate)
{
    return OpenWithFlags(path, share, _O_TEXT | _O_WRONLY | _O_CREAT | (truncate ? _O_TRUNC : 0), TRUE, TRUE, FALSE);
}

BOOL COSPBufferedFile::OpenAppendText(const char* path, int share)
{
    return OpenWithFlags(path, share, _O_TEXT | _O_WRONLY | _O_CREAT | _O_APPEND, TRUE, TRUE, TRUE);
}

BOOL COSPBufferedFile::IsOpen() const { return m_handle != -1; }
BOOL COSPBufferedFile::IsOpenForReading() const { return m_handle != -1 && !m_writeMode; }
BOOL COSPBufferedFile::IsOpenForWriting() const { return m_handle != -1 && m_writeMode; }
BOOL COSPBufferedFile::IsOpenForAppending() const { return m_handle != -1 && m_writeMode && m_appendMode; }
BOOL COSPBufferedFile::ExistedBeforeOpen() const { return m_existedBefore; }

BOOL COSPBufferedFile::Close()
{
    if (m_handle == -1)
        return TRUE;
    BOOL result = Flush();
    // A close error can mean lost data as well.
    if (_close(m_handle) != 0)
        result = FALSE;
    m_handle = -1;
    m_bufferIndex = -1;
    m_bytesInBuffer = 0;
    return result;
}

BOOL COSPBufferedFile::Flush()
{
    if (m_writeMode && m_bufferIndex > 0)
        return FlushBuffer();
    return TRUE;
}

void COSPBufferedFile::DiscardBuffer()
{
    m_bufferIndex = -1;
    m_bytesInBuffer = 0;
}

int COSPBufferedFile::Skip(unsigned int count)
{
    if (m_handle == -1)
        return -1;
    if (count == 0)
        return 0;
    if (m_writeMode)
        return -1;
    if (count > INT_MAX)
        count = INT_MAX;
    unsigned int dropped = 0;
    BYTE byte;
    while (dropped < count && ReadByte(byte))
        ++dropped;
    return static_cast<int>(dropped);
}

BOOL COSPBufferedFile::Read(bool& value)
{
    int stored = 0;
    if (!Read(stored))
        return FALSE;
    value = stored != 0;
    return TRUE;
}

BOOL COSPBufferedFile::Read(POINT& value) { return OSPReadGeometry(*this, value); }
BOOL COSPBufferedFile::Read(SIZE& value) { return OSPReadGeometry(*this, value); }
BOOL COSPBufferedFile::Read(RECT& value) { return OSPReadGeometry(*this, value); }

BOOL COSPBufferedFile::Read(float& value) { return OSPReadRawValue(*this, value); }
BOOL COSPBufferedFile::Read(double& value) { return OSPReadRawValue(*this, value); }
BOOL COSPBufferedFile::Read(LONGLONG& value) { return OSPReadRawValue(*this, value); }
BOOL COSPBufferedFile::Read(ULONGLONG& value) { return OSPReadRawValue(*this, value); }
BOOL COSPBufferedFile::Read(int& value) { return OSPReadRawValue(*this, value); }
BOOL COSPBufferedFile::Read(unsigned int& value) { return OSPReadRawValue(*this, value); }
BOOL COSPBufferedFile::Read(short& value) { return OSPReadRawValue(*this, value); }
BOOL COSPBufferedFile::Read(unsigned short& value) { return OSPReadRawValue(*this, value); }
BOOL COSPBufferedFile::Read(char& value) { return OSPReadRawValue(*this, value); }
BOOL COSPBufferedFile::Read(unsigned char& value) { return OSPReadRawValue(*this, value); }
BOOL COSPBufferedFile::Read(std::u16string& value) { return ReadWideString(value); }
BOOL COSPBufferedFile::Read(CString& value) { return ReadString(value); }

int COSPBufferedFile::ReadBytes(void* buffer, unsigned int count)
{
    if (m_handle == -1)
        return -1;
    if (count == 0)
        return 0;
    if (!buffer || m_writeMode)
        return -1;
    if (count > INT_MAX)
        count = INT_MAX;
    // A byte that did not come leaves the caller's buffer untouched.
    BYTE* out = static_cast<BYTE*>(buffer);
    unsigned int done = 0;
    if (!m_buffer) {
        BYTE byte = 0;
        while (done < count && ReadByte(byte))
            out[done++] = byte;
        return static_cast<int>(done);
    }
    // Whole runs of the read-ahead at a time, as ReadByte would take them.
    while (done < count) {
        if (m_bufferIndex == -1 || m_bytesInBuffer == 0 || m_bufferIndex >= m_bytesInBuffer)
            FillBuffer();
        if (m_bufferIndex < 0 || m_bufferIndex >= m_bytesInBuffer)
            break;
        const unsigned int run = std::min(count - done, static_cast<unsigned int>(m_bytesInBuffer - m_bufferIndex));
        std::memcpy(out + done, m_buffer + m_bufferIndex, run);
        m_bufferIndex += static_cast<int>(run);
        m_position += static_cast<int>(run);
        done += run;
    }
    return static_cast<int>(done);
}

BOOL COSPBufferedFile::Write(bool value) { return Write(static_cast<int>(value ? 1 : 0)); }
BOOL COSPBufferedFile::Write(const POINT& value) { return OSPWriteGeometry(*this, value); }
BOOL COSPBufferedFile::Write(const SIZE& value) { return OSPWriteGeometry(*this, value); }
BOOL COSPBufferedFile::Write(const RECT& value) { return OSPWriteGeometry(*this, value); }

BOOL COSPBufferedFile::Write(float value) { return OSPWriteRawValue(*this, value); }
BOOL COSPBufferedFile::Write(double value) { return OSPWriteRawValue(*this, value); }
BOOL COSPBufferedFile::Write(LONGLONG value) { return OSPWriteRawValue(*this, value); }
BOOL COSPBufferedFile::Write(ULONGLONG value) { return OSPWriteRawValue(*this, value); }
BOOL COSPBufferedFile::Write(int value) { return OSPWriteRawValue(*this, value); }
BOOL COSPBufferedFile::Write(unsigned int value) { return OSPWriteRawValue(*this, value); }
BOOL COSPBufferedFile::Write(short value) { return OSPWriteRawValue(*this, value); }
BOOL COSPBufferedFile::Write(unsigned short value) { return OSPWriteRawValue(*this, value); }
BOOL COSPBufferedFile::Write(char value) { return OSPWriteRawValue(*this, value); }
BOOL COSPBufferedFile::Write(unsigned char value) { return OSPWriteRawValue(*this, value); }
BOOL COSPBufferedFile::Write(const std::u16string& value) { return WriteWideString(value); }
BOOL COSPBufferedFile::Write(const WCHAR* value) { return WriteWideString(value); }
BOOL COSPBufferedFile::Write(const char* value) { return WriteString(value); }

int COSPBufferedFile::WriteBytes(const void* bytes, unsigned int count)
{
    if (m_handle == -1)
        return -1;
    if (count == 0)
        return 0;
    if (!bytes || !m_writeMode)
        return -1;
    if (count > INT_MAX)
        count = INT_MAX;
    const BYTE* in = static_cast<const BYTE*>(bytes);
    unsigned int done = 0;
    if (!m_buffer) {
        while (done < count && WriteByte(in[done]))
            ++done;
        return static_cast<int>(done);
    }
    // Whole runs into the buffer, with WriteByte's accounting: the byte that
    // fills the buffer counts only when the flush after it succeeds.
    while (done < count) {
        if (m_bufferIndex == -1)
            m_bufferIndex = 0;
        if (m_bufferIndex >= m_bufferSize) {
            if (!FlushBuffer())
                break;
            if (m_bufferIndex == -1)
                m_bufferIndex = 0;
        }
        const unsigned int run = std::min(count - done, static_cast<unsigned int>(m_bufferSize - m_bufferIndex));
        std::memcpy(m_buffer + m_bufferIndex, in + done, run);
        m_bufferIndex += static_cast<int>(run);
        m_bytesInBuffer = m_bufferIndex;
        m_position += static_cast<int>(run);
        done += run;
        if (m_bufferIndex >= m_bufferSize && !FlushBuffer())
            return static_cast<int>(done - 1);
    }
    return static_cast<int>(done);
}

int COSPBufferedFile::ReadDirect(void* buffer, unsigned int count)
{
    if (m_handle == -1 || m_writeMode)
        return -1;
    const int start = m_position;
    if (Seek(start) != start)
        return -1;
    if (count == 0)
        return 0;
    if (!buffer)
        return -1;
    const int got = _read(m_handle, buffer, count);
    if (got <= 0) {
        m_endOfFile = TRUE;
        return 0;
    }
    m_endOfFile = _eof(m_handle) == 1;
    Seek(start + got);
    return got;
}

int COSPBufferedFile::WriteDirect(const void* bytes, unsigned int count)
{
    if (m_handle == -1 || !m_writeMode)
        return -1;
    const int start = m_position;
    // Pending bytes come first in the file; writing past them would reorder the data.
    if (!Flush())
        return -1;
    const int written = _write(m_handle, bytes, count);
    if (written > 0)
        Seek(start + written);
    return written;
}

int COSPBufferedFile::GetPosition() const { return m_handle == -1 ? -1 : m_position; }

int COSPBufferedFile::SeekTo(int64_t offset, int origin)
{
    if (m_handle == -1)
        return -1;
    // Dropping pending bytes that could not be written would lose them unseen.
    if (!Flush())
        return -1;
    DiscardBuffer();
    const int64_t result = _lseeki64(m_handle, offset, origin);
    if (result < 0 || result > INT_MAX) {
        // A failed seek leaves the file where the caller was.
        const int64_t back = _lseeki64(m_handle, m_position, SEEK_SET);
        if (back != m_position)
            m_position = -1;
        m_endOfFile = _eof(m_handle) == 1;
        return -1;
    }
    m_position = static_cast<int>(result);
    m_endOfFile = _eof(m_handle) == 1;
    return m_position;
}

int COSPBufferedFile::Seek(int offset) { return SeekTo(offset, SEEK_SET); }
int COSPBufferedFile::SeekFromEnd(int offset) { return SeekTo(offset, SEEK_END); }

int COSPBufferedFile::SeekRelative(int delta)
{
    return SeekTo(static_cast<int64_t>(m_position) + delta, SEEK_SET);
}

int COSPBufferedFile::SavePosition()
{
    m_savedPosition = GetPosition();
    return m_savedPosition;
}

int COSPBufferedFile::RestorePosition()
{
    if (m_savedPosition < 0)
        return -1;
    return Seek(m_savedPosition);
}

CString COSPBufferedFile::GetFileName() const { return m_path; }

BYTE* COSPBufferedFile::GetBufferedData(int& count)
{
    count = 0;
    if (m_handle == -1 || m_writeMode || !m_buffer || m_bufferIndex == -1 || m_bufferIndex >= m_bytesInBuffer)
        return nullptr;
    count = m_bytesInBuffer - m_bufferIndex;
    return m_buffer + m_bufferIndex;
}

char* COSPBufferedFile::ReadStringAlloc()
{
    std::unique_ptr<char[]> text;
    if (!OSPReadCountedUnits(*this, text))
        return nullptr;
    return text.release();  // nullptr for an empty text too
}

BOOL COSPBufferedFile::ReadString(CString& text)
{
    text.Empty();
    std::unique_ptr<char[]> bytes;
    if (!OSPReadCountedUnits(*this, bytes))
        return FALSE;
    if (bytes)
        text = bytes.get();  // stops at a zero byte inside the text
    return TRUE;
}

BOOL COSPBufferedFile::WriteString(const char* text) { return OSPWriteCountedUnits(*this, text); }

WCHAR* COSPBufferedFile::ReadWideStringAlloc()
{
    std::unique_ptr<WCHAR[]> text;
    if (!OSPReadCountedUnits(*this, text))
        return nullptr;
    return text.release();  // nullptr for an empty text too
}

BOOL COSPBufferedFile::ReadWideString(std::u16string& text)
{
    text.clear();
    std::unique_ptr<WCHAR[]> units;
    if (!OSPReadCountedUnits(*this, units))
        return FALSE;
    if (units)
        text = units.get();  // up to the first zero unit
    return TRUE;
}

BOOL COSPBufferedFile::WriteWideString(const std::u16string& text)
{
    // Through the pointer form, so a zero unit inside ends the text as it does there.
    return WriteWideString(text.c_str());
}

BOOL COSPBufferedFile::WriteWideString(const WCHAR* text) { return OSPWriteCountedUnits(*this, text); }

BOOL COSPBufferedFile::ReadStringArray(CStringArray& array) { return ReadCountedItems<CString>(*this, array); }

BOOL COSPBufferedFile::WriteStringArray(const CStringArray& array)
{
    return WriteCountedItems(*this, array, [](const CString& text) { return text.GetString(); });
}

BOOL COSPBufferedFile::ReadPointArray(CArray<CPoint, const CPoint&>& array)
{
    return ReadCountedItems<POINT>(*this, array);
}

BOOL COSPBufferedFile::WritePointArray(const CArray<CPoint, const CPoint&>& array)
{
    return WriteCountedItems(*this, array, [](const CPoint& point) -> const POINT& { return point; });
}

BOOL COSPBufferedFile::WriteText(const char* text)
{
    const size_t length = text ? std::strlen(text) : 0;
    if (length == 0)
        return TRUE;
    if (length > INT_MAX)
        return FALSE;
    return WriteBytes(text, static_cast<unsigned int>(length)) == static_cast<int>(length);
}

BOOL COSPBufferedFile::WriteQuotedText(const char* text)
{
    CString quoted;
    quoted.Format("\"%s\"", text ? text : "");
    return WriteText(quoted);
}

BOOL COSPBufferedFile::WriteZeros(int count)
{
    for (int i = 0; i < count; ++i) {
        if (!Write(static_cast<unsigned char>(0)))
            return FALSE;
    }
    return TRUE;
}

BOOL COSPBufferedFile::ReadSizedBlock(void* buffer, int size)
{
    LONG stored = 0;
    if (!Read(stored) || stored < 0 || size < 0 || (!buffer && size > 0))
        return FALSE;
    if (stored == size)
        return ReadBytes(buffer, static_cast<unsigned int>(size)) == size;
    if (stored > size) {
        const BOOL complete = ReadBytes(buffer, static_cast<unsigned int>(size)) == size;
        const int excess = stored - size;
        return Skip(static_cast<unsigned int>(excess)) == excess && complete;
    }
    std::memset(buffer, 0, static_cast<size_t>(size));
    return ReadBytes(buffer, static_cast<unsigned int>(stored)) == stored;
}

BOOL COSPBufferedFile::WriteSizedBlock(const void* bytes, int size)
{
    return OSPWriteSizedBlockTo(*this, bytes, size);
}

BYTE* COSPBufferedFile::ReadAlloc(int count)
{
    if (count <= 0)
        return nullptr;
    // A count beyond the rest of the file cannot be satisfied: refuse it before allocating.
    if (m_handle != -1 && !m_writeMode) {
        struct stat info {};
        if (fstat(m_handle, &info) == 0 && S_ISREG(info.st_mode) && !m_textMode &&
            static_cast<int64_t>(count) > static_cast<int64_t>(info.st_size) - m_position)
            return nullptr;
    }
    BYTE* bytes = AllocateArray<BYTE>(static_cast<size_t>(count));
    if (!bytes)
        return nullptr;
    if (ReadBytes(bytes, static_cast<unsigned int>(count)) != count) {
        delete[] bytes;
        return nullptr;
    }
    return bytes;
}

BOOL COSPBufferedFile::VerifyBytes(const void* bytes, int count)
{
    if (count <= 0)
        return TRUE;
    std::unique_ptr<BYTE[]> read(ReadAlloc(count));
    if (!read)
        return FALSE;
    return bytes && std::memcmp(read.get(), bytes, static_cast<size_t>(count)) == 0;
}

BYTE* COSPBufferedFile::ReadBlob(DWORD& size)
{
    size = 0;
    DWORD count = 0;
    if (ReadBytes(&count, sizeof(count)) != sizeof(count))
        return nullptr;
    if (count == 0 || count > INT_MAX)
        return nullptr;
    BYTE* bytes = ReadAlloc(static_cast<int>(count));
    if (bytes)
        size = count;
    return bytes;
}

BOOL COSPBufferedFile::WriteBlob(const void* bytes, DWORD size)
{
    if (size != 0 && bytes) {
        if (size > INT_MAX || !Write(static_cast<unsigned int>(size)))
            return FALSE;
        return WriteBytes(bytes, size) == static_cast<int>(size);
    }
    return Write(static_cast<unsigned int>(0));
}

BOOL COSPBufferedFile::CheckFileHeaderEx(DWORD expectedFirst, DWORD expectedSecond, LONG highestVersion,
                                         DWORD& firstFound, LONG& version)
{
    return OSPCheckFileHeaderExOf(*this, expectedFirst, expectedSecond, highestVersion, firstFound, version);
}

BOOL COSPBufferedFile::CheckFileHeader(DWORD expectedFirst, DWORD expectedSecond, LONG highestVersion,
                                       ULONGLONG& identifier, LONG& version)
{
    return OSPCheckFileHeaderOf(*this, expectedFirst, expectedSecond, highestVersion, identifier, version);
}

BOOL COSPBufferedFile::CheckFileHeader(DWORD expectedFirst, DWORD expectedSecond, LONG highestVersion,
                                       LONG& version)
{
    ULONGLONG identifier = 0;
    return CheckFileHeader(expectedFirst, expectedSecond, highestVersion, identifier, version);
}

BOOL COSPBufferedFile::ReadFileHeader(ULONGLONG& identifier, LONG& version)
{
    return OSPReadFileHeaderFrom(*this, identifier, version);
}

BOOL COSPBufferedFile::WriteFileHeader(DWORD first, DWORD second, LONG version)
{
    return OSPWriteFileHeaderTo(*this, first, second, version);
}

BOOL COSPBufferedFile::WriteFormatted(const char* format, ...)
{
    CString text;
    va_list args;
    va_start(args, format);
    text.FormatV(format ? format : "", args);
    va_end(args);
    if (m_textMode)
        return WriteText(text);
    return WriteString(text);
}

BOOL COSPBufferedFile::IsEOF() const
{
    if (m_handle == -1 || m_writeMode || !m_endOfFile)
        return FALSE;
    return m_bytesInBuffer == 0 || m_bufferIndex >= m_bytesInBuffer;
}

DWORD OSPStatFileSize(const char* path)
{
    struct stat info {};
    if (!path || stat(path, &info) != 0)
        return 0;
    return static_cast<DWORD>(info.st_size);
}

BOOL OSPStatFileExists(const char* path)
{
    struct stat info {};
    return path && stat(path, &info) == 0;
}
