// Escaping for the XML codex: content as character references, names made
// valid, and the literal text of comments and CDATA sections made safe.
// Text is UTF-8; a byte that is not part of a valid UTF-8 character is read
// as the Windows-1252 character of that byte, so legacy 8-bit text keeps its
// meaning and every output is well-formed.
#pragma once

#include <string_view>

#include "platform/afx.h"

// A copy in which `"` `&` `'` `<` `>` become &quot; &amp; &apos; &lt; &gt;,
// the characters U+00A1 to U+00FF (but the soft hyphen U+00AD) and the bytes
// outside valid UTF-8 become numeric character references, a carriage return
// becomes &#13;, control characters XML cannot hold become &#65533;, and
// spaces become &#32; when encodeSpaces is set. A null text gives "".
CString EncodeEntities(const char* text, BOOL encodeSpaces);

namespace qm::utility::xml {

// EncodeEntities over a text that may hold NUL bytes; inAttribute also
// writes tab and line feed as references, which attribute values would
// otherwise turn into spaces.
CString EncodeContent(std::string_view text, bool inAttribute);

// Text that can stand literally in a comment, a CDATA section or a quoted
// identifier: valid UTF-8 without the control characters XML cannot hold.
CString MakeLiteralText(std::string_view text);

// The element name rules: trimmed; empty becomes "_" and the current time as
// 8 upper-case hexadecimal digits; a first character other than ':', '_' or
// a letter gets "_" in front; characters other than '-', '.', ':', '_',
// letters and digits become '_'.
CString MakeName(const char* text);

}  // namespace qm::utility::xml
