// Trimming, quoting, title case and truncation.
#pragma once

#include "platform/cstring.h"
#include "platform/win_types.h"

// Removes leading and trailing white space; returns `text`.
CString& OSPTrim(CString& text);

// Trims the NUL-terminated text in `buffer` (of `bufferSize` bytes) and
// writes it back, cut to bufferSize - 1 characters. Nothing past the size is
// read: without a NUL in it, the buffer's bytes are the text.
void OSPTrimBuffer(char* buffer, int bufferSize);

// Removes one double quote at the start and one at the end, where present.
void OSPStripQuotes(CString& text);

// Removes every leading and every trailing `character`.
void OSPStripChar(CString& text, char character);

// Trims; a text of two or more characters becomes lower case with its first
// character and every character after a space in upper case.
void OSPToTitleCase(CString& text);

// The text itself when it has at most `maxLength` bytes; otherwise its first
// `maxLength` bytes (backed off so no UTF-8 character is cut in two),
// followed by "..." when `addEllipsis` is set.
CString OSPTruncateText(const char* text, int maxLength, BOOL addEllipsis);

// The first `maxWords` words of `text`, split at any of `separators`, with the
// single separators that stood between them; " ..." follows when
// `addEllipsis` is set and words were left off.
CString OSPTruncateWords(const char* text, int maxWords, const char* separators, BOOL addEllipsis);

// The text when it holds no line feed; otherwise its first line (without a
// carriage return) followed by " ...".
CString OSPFirstLineWithEllipsis(const char* text);
