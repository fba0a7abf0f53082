// COSPMemoryFile: the typed values and the common file header of the buffered
// file (same byte layouts) over a block of memory, for records that travel
// inside other containers or come from the binary's resources.
#pragma once

#include "platform/cstring.h"
#include "platform/win_types.h"

class COSPMemoryFile {
public:
    static constexpr int kDefaultGrowStep = 10240;

    COSPMemoryFile();
    COSPMemoryFile(const COSPMemoryFile&) = delete;
    COSPMemoryFile& operator=(const COSPMemoryFile&) = delete;

    virtual ~COSPMemoryFile();

    // 0 restores the default.
    virtual void SetGrowStep(int bytes);
    virtual int GetGrowStep() const;
    virtual BOOL Reserve(unsigned int bytes);
    // A resource of this binary (name "#123" or "123" for a numeric identifier),
    // copied into a buffer the file owns.
    virtual BOOL LoadFromResource(const char* name, const char* type);
    virtual BOOL LoadFromResource(UINT id, const char* type);
    // Takes the block as contents; owned blocks must come from new BYTE[] and
    // are freed by the file. A borrowed block must outlive the file.
    virtual void Attach(BYTE* bytes, unsigned int size, BOOL owned);
    virtual void Reset();
    // Arrays handed out are freed by the caller with delete[].
    virtual BYTE* CopyData(unsigned int& size) const;
    virtual BYTE* DetachData(unsigned int& size);
    virtual BYTE* GetData(unsigned int* size = nullptr) const;
    virtual void Free();
    virtual BOOL HasData() const;
    virtual int Skip(int count);
    virtual int GetPosition() const;
    virtual BYTE* GetCurrentPointer() const;
    virtual int Seek(int offset);
    virtual int SeekFromEnd(int distance);
    virtual int SeekRelative(int delta);
    virtual unsigned int GetRemaining() const;

    // Typed reads: TRUE only when the full width was read.
    virtual BOOL Read(POINT& value);
    virtual BOOL Read(SIZE& value);
    virtual BOOL Read(RECT& value);
    virtual BOOL Read(float& value);
    virtual BOOL Read(double& value);
    virtual BOOL Read(LONGLONG& value);
    virtual BOOL Read(ULONGLONG& value);
    virtual BOOL Read(int& value);
    virtual BOOL Read(unsigned int& value);
    virtual BOOL Read(short& value);
    virtual BOOL Read(unsigned short& value);
    virtual BOOL Read(char& value);
    virtual BOOL Read(unsigned char& value);
    virtual BOOL Read(CString& value);
    // Up to count bytes from the position; -1 without contents, 0 at the end.
    virtual int ReadBytes(void* buffer, unsigned int count);

    virtual BOOL Write(const POINT& value);
    virtual BOOL Write(const SIZE& value);
    virtual BOOL Write(const RECT& value);
    virtual BOOL Write(float value);
    virtual BOOL Write(double value);
    virtual BOOL Write(LONGLONG value);
    virtual BOOL Write(ULONGLONG value);
    virtual BOOL Write(int value);
    virtual BOOL Write(unsigned int value);
    virtual BOOL Write(short value);
    virtual BOOL Write(unsigned short value);
    virtual BOOL Write(char value);
    virtual BOOL Write(unsigned char value);
    virtual BOOL Write(const char* value);
    // Writes at the position and makes it the end of the contents; -1 when memory runs out.
    virtual int WriteBytes(const void* bytes, unsigned int count);

    virtual char ReadChar();
    virtual BYTE PeekByte(int offset) const;
    virtual int Peek(void* buffer, unsigned int count, int offset) const;
    virtual BOOL ReadString(CString& text);
    virtual BOOL WriteString(const char* text);
    virtual BOOL ReadZeroTerminated(CString& text);

    // The common file header, with the buffered file's messages in OSPLastError.
    virtual BOOL CheckFileHeaderEx(DWORD expectedFirst, DWORD expectedSecond, LONG highestVersion,
                                   DWORD& firstFound, LONG& version);
    virtual BOOL CheckFileHeader(DWORD expectedFirst, DWORD expectedSecond, LONG highestVersion,
                                 ULONGLONG& identifier, LONG& version);
    virtual BOOL ReadFileHeader(ULONGLONG& identifier, LONG& version);
    virtual BOOL WriteFileHeader(DWORD first, DWORD second, LONG version);
    virtual BOOL ReadSizedBlock(void* buffer, int size);
    virtual BOOL WriteSizedBlock(const void* bytes, int size);
    virtual BOOL IsAtEnd() const;

    BOOL CheckFileHeader(DWORD expectedFirst, DWORD expectedSecond, LONG highestVersion, LONG& version);

    unsigned int GetSize() const { return m_size; }
    unsigned int GetCapacity() const { return m_capacity; }

protected:
    BOOL EnsureCapacity(unsigned int bytes);

    int m_position;
    BYTE* m_buffer;
    unsigned int m_size;
    unsigned int m_capacity;
    BOOL m_owned;
    int m_growStep;
};
