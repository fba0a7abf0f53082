// Reads a text file line by line, without line ends (command files, UID
// lists, text files the user chooses).
#pragma once

#include <cstdio>

#include "platform/afx.h"

class COSPTextFileReader {
public:
    // Longest piece one ReadLine returns; a longer line comes in pieces.
    static constexpr int kMaxPiece = 4095;

    COSPTextFileReader() = default;
    ~COSPTextFileReader();
    COSPTextFileReader(const COSPTextFileReader&) = delete;
    COSPTextFileReader& operator=(const COSPTextFileReader&) = delete;

    // Closes a previous file and opens the path; FALSE with the translated
    // "Unable to open the target file." in OSPLastError.
    BOOL Open(const char* path);
    // The next line with every CR and LF removed; lines that are then empty
    // are skipped unless keepEmptyLines. FALSE at the end or with no file.
    BOOL ReadLine(CString& line, bool keepEmptyLines);
    void Close();
    BOOL IsOpen() const { return m_file != nullptr; }

private:
    BOOL ReadPiece(CString& piece, bool& endedLine);

    FILE* m_file = nullptr;
    bool m_inLongLine = false;  // the last piece filled the buffer without reaching a line end
};
