/*
 * Splits one HL7 v2 text into segments at carriage returns and into fields at the separator the
 * text itself declares. The constructor copies the text and does all the parsing, cutting the copy
 * by writing NULs over the separators, so fields are plain pointers into that one buffer and live
 * as long as the Message. A text that breaks the rules raises invalid_encoding, so a constructed
 * Message has a leading MSH segment with at least twelve fields, from which the type and version
 * are taken.
 */
#include "Hl7Message.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace Orvane::Hl7 {

namespace {

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

namespace {

// The integer at the start of the text as atoi reads it, in 64 bits so that
// the sum below cannot overflow whatever the sender wrote.
int64_t LeadingNumber(const char* text) {
    errno = 0;
    const long long value = std::strtoll(text, nullptr, 10);
    return errno == ERANGE ? INT64_C(1) << 40 : value;
}

}  // namespace

uint32_t VersionNumberOf(const char* versionText) {
    if (versionText == nullptr) return 0;
    const int64_t limit = INT64_C(1) << 40;  // far beyond any version; keeps the sum in range
    auto clamp = [&](int64_t value) { return value > limit ? limit : value < -limit ? -limit : value; };
    const int64_t major = clamp(LeadingNumber(versionText));
    int64_t minor = 0;
    int64_t patch = 0;
    if (const char* dot = std::strchr(versionText, '.')) {
        minor = clamp(LeadingNumber(dot + 1));
        if (const char* second = std::strchr(dot + 1, '.')) patch = clamp(LeadingNumber(second + 1));
    }
    // "2.5.1" gives 200 + 50 + 1 = 251 and "2.3" gives 230. "2.10" gives 300, which
    // SupportedVersion turns into 0.
    const int64_t number = major * 100 + minor * 10 + patch;
    // A number no 32-bit integer holds names no version.
    if (number > INT32_MAX || number < INT32_MIN) return 0;
    return static_cast<uint32_t>(static_cast<int32_t>(number));
}

uint32_t SupportedVersion(uint32_t number) {
    switch (number) {
    case 210: case 220: case 230: case 231: case 240: case 250: case 251: case 260:
        return number;
    default:
        return 0;
    }
}

const Message::Field& Message::AbsentField() {
    static const Field absent{nullptr, nullptr, nullptr};
    return absent;
}

Message::Message(const char* text) {
    if (text == nullptr || *text == '\0') throw invalid_encoding("Empty message");
    text_ = ::strdup(text);
    if (text_ == nullptr) throw std::bad_alloc();
    end_ = text_ + std::strlen(text_);
    try {
        Parse();
    } catch (...) {
        // The destructor does not run when the constructor throws, so the copy is freed here.
        std::free(text_);
        throw;
    }
}

Message::~Message() { std::free(text_); }

// An index past the end yields the absent field, whose start is null; a field that is present but
// empty has a start that points at "".
const Message::Field& Message::FieldAt(const Segment& segment, size_t index) const {
    return index < segment.fields.size() ? segment.fields[index] : AbsentField();
}

void Message::Parse() {
    if (std::strncmp(text_, "MSH", 3) != 0) throw invalid_encoding("Excpected MSH");
    const char fieldSeparator = text_[3];
    encoding_[0] = fieldSeparator;

    // MSH-2: up to four encoding characters; missing ones keep their defaults.
    const char* p = text_ + 4;
    if (fieldSeparator != '\0') {
        // After the usual four characters p stands on the ninth character of the text, which must
        // be the separator again, so a fifth encoding character is refused.
        for (int i = 1; i <= 4; ++i, ++p) {
            if (*p == '\0' || *p == fieldSeparator) break;
            encoding_[i] = *p;
        }
    }
    if (fieldSeparator == '\0' || *p != fieldSeparator)
        throw invalid_encoding("Invalid Encoding Characters field");

    char* cursor = text_;
    while (*cursor != '\0') {
        char* terminator = std::strchr(cursor, '\r');
        const bool atEnd = terminator == nullptr;
        char* segmentEnd = atEnd ? end_ : terminator;
        if (!atEnd) *terminator = '\0';

        Segment segment{cursor, segmentEnd, &encoding_[0], {}};
        SplitFields(segment);
        segments_.push_back(std::move(segment));
        if (atEnd) break;

        // Skipping whitespace from here also swallows the line feed of a CR LF pair and blank
        // lines, so they make no segments.
        cursor = segmentEnd + 1;
        while (*cursor != '\0' && IsSpace(*cursor)) ++cursor;
    }

    if (segments_.empty()) throw invalid_encoding("Empty message");
    const Segment& msh = segments_.front();
    if (msh.fields.size() < 12) throw invalid_encoding("Invalid MSH");
    // MSH-1 is the separator itself, hence index 8 is MSH-9 and index 11 is MSH-12. In other
    // segments index i is field i.
    messageType_ = msh.fields[8].start;
    version_ = SupportedVersion(VersionNumberOf(msh.fields[11].start));
}

void Message::SplitFields(Segment& segment) {
    char* const segmentEnd = const_cast<char*>(segment.end);
    char* cursor = const_cast<char*>(segment.start);
    if (cursor == segmentEnd) return;
    const char separator = encoding_[0];
    for (;;) {
        char* found = static_cast<char*>(std::memchr(cursor, separator, static_cast<size_t>(segmentEnd - cursor)));
        const bool atEnd = found == nullptr;
        char* fieldEnd = atEnd ? segmentEnd : found;
        if (!atEnd) *found = '\0';
        segment.fields.push_back(Field{cursor, fieldEnd, &encoding_[1]});
        if (atEnd) return;

        cursor = fieldEnd + 1;
        // A separator at the very end still opens an empty field: "MSA|AA|" gives three fields,
        // the last one "".
        if (cursor == segmentEnd) {
            segment.fields.push_back(Field{cursor, cursor, &encoding_[1]});
            return;
        }
        while (cursor != segmentEnd && IsSpace(*cursor)) ++cursor;
        if (cursor == segmentEnd) return;
    }
}

}  // namespace Orvane::Hl7
