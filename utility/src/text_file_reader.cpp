/*
 * Reads a text file line by line and hands out an overlong line in pieces of at most kMaxPiece
 * bytes. ReadPiece fetches one piece, and ReadLine uses m_inLongLine to tell the continuation of a
 * line from a new one.
 */
#include "utility/text_file_reader.h"

#include <cstring>

#include "utility/last_error.h"
#include "utility/string_functions_replace.h"
#include "utility/translator.h"

COSPTextFileReader::~COSPTextFileReader()
{
    Close();
}

BOOL COSPTextFileReader::Open(const char* path)
{
    Close();
    // An empty path leaves the file null and ends in the same error as a failed open.
    if (path != nullptr && *path != '\0')
        m_file = std::fopen(path, "r");
    if (m_file == nullptr) {
        OSPLastError = OSPTranslate("Unable to open the target file.");
        return FALSE;
    }
    return TRUE;
}

void COSPTextFileReader::Close()
{
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_inLongLine = false;
}

BOOL COSPTextFileReader::ReadPiece(CString& piece, bool& endedLine)
{
    char buffer[kMaxPiece + 1];
    if (std::fgets(buffer, sizeof(buffer), m_file) == nullptr)
        return FALSE;
    const int length = static_cast<int>(std::strlen(buffer));
    // The line end has to be looked for here, because the next call strips it from the buffer.
    endedLine = length > 0 && buffer[length - 1] == '\n';
    OSPRemoveCharactersFromBuffer(buffer, length, "\r\n");
    piece = buffer;
    return TRUE;
}

BOOL COSPTextFileReader::ReadLine(CString& line, bool keepEmptyLines)
{
    if (m_file == nullptr)
        return FALSE;
    for (;;) {
        CString piece;
        bool endedLine = false;
        if (!ReadPiece(piece, endedLine))
            return FALSE;
        const bool continuation = m_inLongLine;
        // A last line without a line end has reached the end of the file, so it is not marked as
        // continuing.
        m_inLongLine = !endedLine && !std::feof(m_file);
        // A line that exactly filled the last piece leaves only its line end
        // behind; that is not an empty line of its own.
        if (piece.IsEmpty() && continuation)
            continue;
        if (piece.IsEmpty() && !keepEmptyLines)
            continue;
        line = piece;
        return TRUE;
    }
}
