// The compressed container: a typed file over an underlying buffered file in
// which LZW compression can be switched on and off in mid-stream. While it is
// off, transfers go straight to the underlying file (plain headers); while it
// is on, bytes pass through the LZW coder (see lzw_codec.h).
//
// A writer ends a section with FinishCompression (end code written; readers
// stop by themselves) or EndCompression (no end code; the reader must read
// exactly the bytes that were written and then call EndCompression itself).
#pragma once

#include "platform/cstring.h"
#include "platform/win_types.h"
#include "utility/buffered_file.h"
#include "utility/encrypted_file.h"
#include "utility/lzw_codec.h"

class COSPCompressedFileBase {
public:
    COSPCompressedFileBase(const COSPCompressedFileBase&) = delete;
    COSPCompressedFileBase& operator=(const COSPCompressedFileBase&) = delete;
    virtual ~COSPCompressedFileBase();

    // TRUE at once when already on; FALSE when the dictionary cannot be allocated.
    virtual BOOL BeginCompression();
    // Ends the section without end code and switches compression off; FALSE
    // (still on) when the last bytes could not be written.
    virtual BOOL EndCompression();
    virtual void InitializeDictionary();
    // Ends the section with the end code; compression stays on until Close or
    // EndCompression.
    virtual BOOL FinishCompression();
    virtual void ResetCompressedByteCount();
    virtual ULONGLONG GetCompressedByteCount() const;
    // Reads and drops up to count bytes; the number dropped.
    virtual int Skip(unsigned int count);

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
    virtual int Read(void* buffer, unsigned int count);
    // Up to count bytes; -1 without an underlying file open for reading.
    // A damaged code stream delivers what it could and then 0.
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
    virtual int Write(const void* bytes, unsigned int count);
    // The number of input bytes taken; -1 without an underlying file open for writing.
    virtual int WriteBytes(const void* bytes, unsigned int count);

    // Ends a section with the end code, switches compression off and closes
    // the underlying file; FALSE when any of the last bytes were lost.
    virtual BOOL Close();

    virtual BOOL ReadString(CString& text);
    virtual BOOL WriteString(const char* text);
    virtual BOOL CheckFileHeaderEx(DWORD expectedFirst, DWORD expectedSecond, LONG highestVersion,
                                   DWORD& firstFound, LONG& version);
    virtual BOOL CheckFileHeader(DWORD expectedFirst, DWORD expectedSecond, LONG highestVersion,
                                 ULONGLONG& identifier, LONG& version);
    virtual BOOL ReadFileHeader(ULONGLONG& identifier, LONG& version);
    virtual BOOL WriteFileHeader(DWORD first, DWORD second, LONG version);
    virtual BOOL ReadSizedBlock(void* buffer, int size);
    virtual BOOL WriteSizedBlock(const void* bytes, int size);

    // Refused (-1) while compression is on.
    virtual int GetPosition() const;
    virtual int Seek(int offset);
    virtual int SeekFromEnd(int offset);

    BOOL IsCompressionActive() const { return m_compressionActive; }
    // Where the decoder stands: tells a stream that ended with its end code
    // from one that was cut short or damaged.
    COSPLzwCodec::DecodeState GetDecodeState() const { return m_codec.GetDecodeState(); }

protected:
    COSPCompressedFileBase();
    void SetUnderlyingFile(COSPBufferedFile* file) { m_file = file; }
    COSPBufferedFile* GetUnderlyingFile() const { return m_file; }
    // New section state and bit buffer; allocates the dictionary once.
    BOOL PrepareDictionary();
    // Drops the compression state without writing (before a new open).
    void ResetCompressionState() { m_compressionActive = FALSE; }

private:
    class UnderlyingSink;
    class UnderlyingSource;

    BOOL IsWritingUnderlying() const;
    BOOL IsReadingUnderlying() const;

    COSPBufferedFile* m_file = nullptr;
    BOOL m_compressionActive = FALSE;
    COSPLzwCodec m_codec;
};

// The container of the enciphered import files: the code stream is enciphered
// by an embedded COSPEncryptedFile before it reaches the disk.
class COSPEncryptedCompressedFile : public COSPCompressedFileBase {
public:
    COSPEncryptedCompressedFile();
    ~COSPEncryptedCompressedFile() override;

    virtual BOOL OpenRead(const char* path, int share);
    virtual BOOL OpenWrite(const char* path, int share, BOOL truncate);
    virtual BOOL IsOpen() const;
    virtual BOOL IsOpenForReading() const;
    virtual BOOL IsOpenForWriting() const;
    // Also drops the key.
    BOOL Close() override;

    // Keys the cipher of the embedded file from the next byte on.
    BOOL SetKey(const BYTE* key, UINT length);

private:
    COSPEncryptedFile m_encryptedFile;
};
