#include "utility/memory_file.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "platform/resources.h"
#include "typed_file_transfer.h"
#include "utility/file_header.h"

static_assert(std::endian::native == std::endian::little, "typed files assume a little-endian host");

namespace {

int Clamp(int64_t value, unsigned int size)
{
    return static_cast<int>(std::clamp<int64_t>(value, 0, static_cast<int64_t>(size)));
}

}  // namespace

COSPMemoryFile::COSPMemoryFile()
    : m_position(0), m_buffer(nullptr), m_size(0), m_capacity(0), m_owned(FALSE), m_growStep(kDefaultGrowStep)
{
}

COSPMemoryFile::~COSPMemoryFile()
{
    if (m_owned)
        delete[] m_buffer;
}

void COSPMemoryFile::SetGrowStep(int bytes) { m_growStep = bytes > 0 ? bytes : kDefaultGrowStep; }
int COSPMemoryFile::GetGrowStep() const { return m_growStep; }
BOOL COSPMemoryFile::Reserve(unsigned int bytes) { return EnsureCapacity(bytes); }

BOOL COSPMemoryFile::EnsureCapacity(unsigned int bytes)
{
    if (bytes == 0 || (m_buffer && m_capacity >= bytes))
        return TRUE;
    const uint64_t grown = static_cast<uint64_t>(m_capacity) + static_cast<uint64_t>(m_growStep);
    const uint64_t wanted = std::max<uint64_t>(bytes, grown);
    if (wanted > INT_MAX)
        return FALSE;  // positions are int
    const unsigned int capacity = static_cast<unsigned int>(wanted);
    BYTE* fresh = new (std::nothrow) BYTE[capacity]();
    if (!fresh)
        return FALSE;
    if (m_buffer)
        std::memcpy(fresh, m_buffer, std::min(m_capacity, capacity));
    if (m_owned)
        delete[] m_buffer;
    m_buffer = fresh;
    m_capacity = capacity;
    m_owned = TRUE;
    return TRUE;
}

BOOL COSPMemoryFile::LoadFromResource(const char* name, const char* type)
{
    if (!name)
        return FALSE;
    const char* digits = name[0] == '#' ? name + 1 : name;
    char* end = nullptr;
    const unsigned long id = std::strtoul(digits, &end, 10);
    if (*digits == '\0' || *end != '\0' || id > UINT_MAX) {
        Free();
        return FALSE;  // the resource tables hold numbered resources only
    }
    return LoadFromResource(static_cast<UINT>(id), type);
}

BOOL COSPMemoryFile::LoadFromResource(UINT id, const char* type)
{
    Free();
    const auto resource = qm::platform::FindResource(type, id);
    if (!resource)
        return FALSE;
    if (resource->empty())
        return TRUE;
    if (resource->size() > INT_MAX)
        return FALSE;
    const unsigned int size = static_cast<unsigned int>(resource->size());
    BYTE* copy = new (std::nothrow) BYTE[size];
    if (!copy)
        return FALSE;
    std::memcpy(copy, resource->data(), size);
    Attach(copy, size, TRUE);
    return TRUE;
}

void COSPMemoryFile::Attach(BYTE* bytes, unsigned int size, BOOL owned)
{
    Free();
    m_buffer = bytes;
    m_size = bytes ? size : 0;
    m_capacity = m_size;
    m_owned = owned;
    m_position = 0;
}

void COSPMemoryFile::Reset() { Attach(nullptr, 0, TRUE); }

BYTE* COSPMemoryFile::CopyData(unsigned int& size) const
{
    size = 0;
    if (!m_buffer || m_size == 0)
        return nullptr;
    BYTE* copy = new (std::nothrow) BYTE[m_size];
    if (!copy)
        return nullptr;
    std::memcpy(copy, m_buffer, m_size);
    size = m_size;
    return copy;
}

BYTE* COSPMemoryFile::DetachData(unsigned int& size)
{
    size = 0;
    if (!m_buffer || m_size == 0)
        return nullptr;
    BYTE* bytes = m_buffer;
    size = m_size;
    m_buffer = nullptr;
    m_size = 0;
    return bytes;
}

BYTE* COSPMemoryFile::GetData(unsigned int* size) const
{
    if (size)
        *size = m_size;
    return m_buffer;
}

void COSPMemoryFile::Free()
{
    if (m_owned)
        delete[] m_buffer;
    m_position = 0;
    m_buffer = nullptr;
    m_size = 0;
    m_capacity = 0;
    m_owned = FALSE;
}

BOOL COSPMemoryFile::HasData() const { return m_buffer && m_size != 0; }

int COSPMemoryFile::Skip(int count)
{
    m_position = Clamp(static_cast<int64_t>(m_position) + count, m_size);
    return m_position;
}

int COSPMemoryFile::GetPosition() const { return m_position; }

BYTE* COSPMemoryFile::GetCurrentPointer() const
{
    if (!m_buffer || m_position < 0 || static_cast<unsigned int>(m_position) >= m_size)
        return nullptr;
    return m_buffer + m_position;
}

int COSPMemoryFile::Seek(int offset)
{
    m_position = Clamp(offset, m_size);
    return m_position;
}

int COSPMemoryFile::SeekFromEnd(int distance)
{
    if (distance < 0)
        m_position = static_cast<int>(m_size);
    else
        m_position = Clamp(static_cast<int64_t>(m_size) - distance, m_size);
    return m_position;
}

int COSPMemoryFile::SeekRelative(int delta)
{
    m_position = Clamp(static_cast<int64_t>(m_position) + delta, m_size);
    return m_position;
}

unsigned int COSPMemoryFile::GetRemaining() const
{
    if (!m_buffer || m_position < 0 || static_cast<unsigned int>(m_position) >= m_size)
        return 0;
    return m_size - static_cast<unsigned int>(m_position);
}

BOOL COSPMemoryFile::Read(POINT& value) { return OSPReadGeometry(*this, value); }
BOOL COSPMemoryFile::Read(SIZE& value) { return OSPReadGeometry(*this, value); }
BOOL COSPMemoryFile::Read(RECT& value) { return OSPReadGeometry(*this, value); }

BOOL COSPMemoryFile::Read(float& value) { return OSPReadRawValue(*this, value); }
BOOL COSPMemoryFile::Read(double& value) { return OSPReadRawValue(*this, value); }
BOOL COSPMemoryFile::Read(LONGLONG& value) { return OSPReadRawValue(*this, value); }
BOOL COSPMemoryFile::Read(ULONGLONG& value) { return OSPReadRawValue(*this, value); }
BOOL COSPMemoryFile::Read(int& value) { return OSPReadRawValue(*this, value); }
BOOL COSPMemoryFile::Read(unsigned int& value) { return OSPReadRawValue(*this, value); }
BOOL COSPMemoryFile::Read(short& value) { return OSPReadRawValue(*this, value); }
BOOL COSPMemoryFile::Read(unsigned short& value) { return OSPReadRawValue(*this, value); }
BOOL COSPMemoryFile::Read(char& value) { return OSPReadRawValue(*this, value); }
BOOL COSPMemoryFile::Read(unsigned char& value) { return OSPReadRawValue(*this, value); }
BOOL COSPMemoryFile::Read(CString& value) { return ReadString(value); }

int COSPMemoryFile::ReadBytes(void* buffer, unsigned int count)
{
    if (!m_buffer || m_size == 0)
        return -1;
    if (m_position < 0 || static_cast<unsigned int>(m_position) >= m_size)
        return 0;
    if (count == 0)
        return 0;
    if (!buffer)
        return -1;
    const unsigned int taken = std::min(count, m_size - static_cast<unsigned int>(m_position));
    std::memcpy(buffer, m_buffer + m_position, taken);
    m_position += static_cast<int>(taken);
    return static_cast<int>(taken);
}

BOOL COSPMemoryFile::Write(const POINT& value) { return OSPWriteGeometry(*this, value); }
BOOL COSPMemoryFile::Write(const SIZE& value) { return OSPWriteGeometry(*this, value); }
BOOL COSPMemoryFile::Write(const RECT& value) { return OSPWriteGeometry(*this, value); }

BOOL COSPMemoryFile::Write(float value) { return OSPWriteRawValue(*this, value); }
BOOL COSPMemoryFile::Write(double value) { return OSPWriteRawValue(*this, value); }
BOOL COSPMemoryFile::Write(LONGLONG value) { return OSPWriteRawValue(*this, value); }
BOOL COSPMemoryFile::Write(ULONGLONG value) { return OSPWriteRawValue(*this, value); }
BOOL COSPMemoryFile::Write(int value) { return OSPWriteRawValue(*this, value); }
BOOL COSPMemoryFile::Write(unsigned int value) { return OSPWriteRawValue(*this, value); }
BOOL COSPMemoryFile::Write(short value) { return OSPWriteRawValue(*this, value); }
BOOL COSPMemoryFile::Write(unsigned short value) { return OSPWriteRawValue(*this, value); }
BOOL COSPMemoryFile::Write(char value) { return OSPWriteRawValue(*this, value); }
BOOL COSPMemoryFile::Write(unsigned char value) { return OSPWriteRawValue(*this, value); }
BOOL COSPMemoryFile::Write(const char* value) { return WriteString(value); }

int COSPMemoryFile::WriteBytes(const void* bytes, unsigned int count)
{
    if (count == 0)
        return 0;
    if (!bytes || m_position < 0)
        return -1;
    const uint64_t end = static_cast<uint64_t>(m_position) + count;
    if (end > INT_MAX || !EnsureCapacity(static_cast<unsigned int>(end)))
        return -1;
    std::memmove(m_buffer + m_position, bytes, count);
    m_position = static_cast<int>(end);
    m_size = static_cast<unsigned int>(end);
    return static_cast<int>(count);
}

char COSPMemoryFile::ReadChar()
{
    if (!m_buffer || m_position < 0 || static_cast<unsigned int>(m_position) >= m_size)
        return 0;
    return static_cast<char>(m_buffer[m_position++]);
}

BYTE COSPMemoryFile::PeekByte(int offset) const
{
    const int64_t at = static_cast<int64_t>(m_position) + offset;
    if (!m_buffer || at < 0 || at >= static_cast<int64_t>(m_size))
        return 0;
    return m_buffer[at];
}

int COSPMemoryFile::Peek(void* buffer, unsigned int count, int offset) const
{
    if (!m_buffer || !buffer)
        return -1;
    const int64_t at = static_cast<int64_t>(m_position) + offset;
    if (at < 0 || at >= static_cast<int64_t>(m_size))
        return 0;
    const unsigned int taken = std::min<unsigned int>(count, m_size - static_cast<unsigned int>(at));
    std::memcpy(buffer, m_buffer + at, taken);
    return static_cast<int>(taken);
}

BOOL COSPMemoryFile::ReadString(CString& text)
{
    text.Empty();
    std::unique_ptr<char[]> bytes;
    if (!OSPReadCountedUnits(*this, bytes))
        return FALSE;
    if (bytes)
        text = bytes.get();  // stops at a zero byte inside the text
    return TRUE;
}

BOOL COSPMemoryFile::WriteString(const char* text) { return OSPWriteCountedUnits(*this, text); }

BOOL COSPMemoryFile::ReadZeroTerminated(CString& text)
{
    if (IsAtEnd())
        return FALSE;
    text.Empty();
    while (m_buffer && static_cast<unsigned int>(m_position) < m_size) {
        const char ch = static_cast<char>(m_buffer[m_position++]);
        if (ch == '\0')
            break;
        text.AppendChar(ch);
    }
    return TRUE;
}

BOOL COSPMemoryFile::CheckFileHeaderEx(DWORD expectedFirst, DWORD expectedSecond, LONG highestVersion,
                                       DWORD& firstFound, LONG& version)
{
    return OSPCheckFileHeaderExOf(*this, expectedFirst, expectedSecond, highestVersion, firstFound, version);
}

BOOL COSPMemoryFile::CheckFileHeader(DWORD expectedFirst, DWORD expectedSecond, LONG highestVersion,
                                     ULONGLONG& identifier, LONG& version)
{
    return OSPCheckFileHeaderOf(*this, expectedFirst, expectedSecond, highestVersion, identifier, version);
}

BOOL COSPMemoryFile::CheckFileHeader(DWORD expectedFirst, DWORD expectedSecond, LONG highestVersion, LONG& version)
{
    ULONGLONG identifier = 0;
    return CheckFileHeader(expectedFirst, expectedSecond, highestVersion, identifier, version);
}

BOOL COSPMemoryFile::ReadFileHeader(ULONGLONG& identifier, LONG& version)
{
    return OSPReadFileHeaderFrom(*this, identifier, version);
}

BOOL COSPMemoryFile::WriteFileHeader(DWORD first, DWORD second, LONG version)
{
    return OSPWriteFileHeaderTo(*this, first, second, version);
}

BOOL COSPMemoryFile::ReadSizedBlock(void* buffer, int size)
{
    LONG stored = 0;
    if (!Read(stored) || stored < 0 || size < 0 || (!buffer && size > 0))
        return FALSE;
    if (stored == size)
        return size == 0 || ReadBytes(buffer, static_cast<unsigned int>(size)) == size;
    if (stored > size) {
        const BOOL complete = size == 0 || ReadBytes(buffer, static_cast<unsigned int>(size)) == size;
        const int excess = stored - size;
        const int before = m_position;
        // Succeeds only when the whole excess lay inside the contents.
        return Skip(excess) - before == excess && complete;
    }
    std::memset(buffer, 0, static_cast<size_t>(size));
    return stored == 0 || ReadBytes(buffer, static_cast<unsigned int>(stored)) == stored;
}

BOOL COSPMemoryFile::WriteSizedBlock(const void* bytes, int size)
{
    return OSPWriteSizedBlockTo(*this, bytes, size);
}

BOOL COSPMemoryFile::IsAtEnd() const { return m_position < 0 || static_cast<unsigned int>(m_position) >= m_size; }
