// COSPBufferedFile: the block-buffered file through which every binary file of
// the system is written and read, with typed little-endian values, strings,
// blocks and the common 12-byte file header (see file_header.h).
//
// Widths on disk are fixed: int and unsigned int (LONG, DWORD) take 4 bytes,
// the 64-bit integers (LONGLONG, ULONGLONG; long is 64 bits on this platform)
// take 8, bool takes 4. Wide strings are UTF-16 code units.
#pragma once

#include <string>

#include "platform/collections.h"
#include "platform/crt_file.h"
#include "platform/cstring.h"
#include "platform/geometry.h"
#include "platform/win_types.h"

class COSPBufferedFile {
public:
    // bufferSize 0 works unbuffered (one run-time call per byte); callers pass 51200.
    explicit COSPBufferedFile(int bufferSize);
    COSPBufferedFile(const COSPBufferedFile&) = delete;
    COSPBufferedFile& operator=(const COSPBufferedFile&) = delete;

    // Resets every field as for a closed file (closing an open one first) and
    // allocates the buffer when the size is not 0.
    virtual void Init(int bufferSize);
    // Writes the pending bytes; after a short write only the unwritten tail stays pending.
    virtual BOOL FlushBuffer();
    // Reads ahead one buffer-full at the handle's position; returns the bytes read.
    virtual int FillBuffer();
    virtual BOOL ReadByte(BYTE& byte);
    virtual BOOL WriteByte(BYTE byte);

    virtual ~COSPBufferedFile();

    // The opens take a share mode (_SH_DENYNO, _SH_DENYWR, _SH_DENYRW, ...).
    virtual BOOL OpenRead(const char* path, int share);
    virtual BOOL OpenWrite(const char* path, int share, BOOL truncate);
    virtual BOOL OpenAppend(const char* path, int share);
    virtual BOOL OpenReadText(const char* path, int share);
    virtual BOOL OpenWriteText(const char* path, int share, BOOL truncate);
    virtual BOOL OpenAppendText(const char* path, int share);

    virtual BOOL IsOpen() const;
    virtual BOOL IsOpenForReading() const;
    virtual BOOL IsOpenForWriting() const;
    virtual BOOL IsOpenForAppending() const;
    virtual BOOL ExistedBeforeOpen() const;
    // Flushes and closes; TRUE when nothing was open, else the flush result.
    virtual BOOL Close();
    virtual BOOL Flush();
    virtual void DiscardBuffer();
    // Reads and drops count bytes; the number dropped, -1 when closed or writing.
    virtual int Skip(unsigned int count);

    // Typed reads: TRUE only when the full width was read.
    virtual BOOL Read(bool& value);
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
    virtual BOOL Read(std::u16string& value);
    virtual BOOL Read(CString& value);
    // Up to count bytes; the number read, -1 when closed, writing or buffer is null.
    virtual int ReadBytes(void* buffer, unsigned int count);

    // Typed writes: TRUE when the full width was written.
    virtual BOOL Write(bool value);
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
    virtual BOOL Write(const std::u16string& value);
    virtual BOOL Write(const WCHAR* value);
    virtual BOOL Write(const char* value);
    // count bytes; the number written, -1 when closed, reading or bytes is null.
    virtual int WriteBytes(const void* bytes, unsigned int count);

    // Unbuffered transfers at the logical position.
    virtual int ReadDirect(void* buffer, unsigned int count);
    virtual int WriteDirect(const void* bytes, unsigned int count);

    // Logical position (what the caller has read or written); -1 when closed.
    virtual int GetPosition() const;
    virtual int Seek(int offset);
    // 0 is the end, negative offsets lie before it.
    virtual int SeekFromEnd(int offset);
    virtual int SeekRelative(int delta);
    virtual int SavePosition();
    virtual int RestorePosition();
    virtual CString GetFileName() const;
    // The unread bytes of the read-ahead and their number; nullptr when none.
    virtual BYTE* GetBufferedData(int& count);

    // Arrays returned by the *Alloc, ReadAlloc and ReadBlob operations are
    // allocated with new[] and freed by the caller with delete[].
    virtual char* ReadStringAlloc();
    virtual BOOL ReadString(CString& text);
    virtual BOOL WriteString(const char* text);
    virtual WCHAR* ReadWideStringAlloc();
    virtual BOOL ReadWideString(std::u16string& text);
    virtual BOOL WriteWideString(const std::u16string& text);
    virtual BOOL WriteWideString(const WCHAR* text);
    virtual BOOL ReadStringArray(CStringArray& array);
    virtual BOOL WriteStringArray(const CStringArray& array);
    virtual BOOL ReadPointArray(CArray<CPoint, const CPoint&>& array);
    virtual BOOL WritePointArray(const CArray<CPoint, const CPoint&>& array);
    virtual BOOL WriteText(const char* text);
    virtual BOOL WriteQuotedText(const char* text);
    virtual BOOL WriteZeros(int count);
    // A stored count larger than size skips the excess; a smaller one zero-fills the rest.
    virtual BOOL ReadSizedBlock(void* buffer, int size);
    virtual BOOL WriteSizedBlock(const void* bytes, int size);
    virtual BYTE* ReadAlloc(int count);
    virtual BOOL VerifyBytes(const void* bytes, int count);
    virtual BYTE* ReadBlob(DWORD& size);
    virtual BOOL WriteBlob(const void* bytes, DWORD size);

    // The common file header. Failures leave a translated message in OSPLastError.
    virtual BOOL CheckFileHeaderEx(DWORD expectedFirst, DWORD expectedSecond, LONG highestVersion,
                                   DWORD& firstFound, LONG& version);
    virtual BOOL CheckFileHeader(DWORD expectedFirst, DWORD expectedSecond, LONG highestVersion,
                                 ULONGLONG& identifier, LONG& version);
    virtual BOOL ReadFileHeader(ULONGLONG& identifier, LONG& version);
    virtual BOOL WriteFileHeader(DWORD first, DWORD second, LONG version);

    // printf-style text: characters only in text mode, a counted string in binary mode.
    virtual BOOL WriteFormatted(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Read mode, the end of the file was met and every buffered byte was taken.
    virtual BOOL IsEOF() const;

    // Convenience form of the header check for callers that only need the version.
    BOOL CheckFileHeader(DWORD expectedFirst, DWORD expectedSecond, LONG highestVersion, LONG& version);

protected:
    int m_handle;
    BOOL m_writeMode;
    BYTE* m_buffer;
    int m_bufferSize;
    int m_bufferIndex;
    int m_bytesInBuffer;
    int m_position;
    BOOL m_textMode;
    BOOL m_appendMode;
    BOOL m_existedBefore;
    CString m_path;
    int m_savedPosition;
    BOOL m_endOfFile;

private:
    BOOL OpenWithFlags(const char* path, int share, int openFlags, BOOL writeMode, BOOL textMode,
                       BOOL appendMode);
    int SeekTo(int64_t offset, int origin);
};

// Size of the file at path as a 32-bit value; 0 when it cannot be examined.
DWORD OSPStatFileSize(const char* path);
// TRUE when the path (file or folder) can be examined.
BOOL OSPStatFileExists(const char* path);
