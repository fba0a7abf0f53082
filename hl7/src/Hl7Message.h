// One received HL7 v2 message split into segments and fields, in place.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace Orvane::Hl7 {

class Message {
public:
    class invalid_encoding : public std::exception {
    public:
        explicit invalid_encoding(const char* text) : text_(text) {}
        const char* what() const noexcept override { return text_; }

    private:
        const char* text_;
    };

    struct Field {
        const char* start;  // NUL-terminated text of the field; null for the absent field
        const char* end;
        const char* encoding;  // encoding characters one level down (component separator)
    };

    struct Segment {
        const char* start;
        const char* end;
        const char* encoding;  // at the field separator
        std::vector<Field> fields;
    };

    explicit Message(const char* text);
    ~Message();
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;

    const std::vector<Segment>& Segments() const { return segments_; }
    const Field& FieldAt(const Segment& segment, size_t index) const;
    const char* MessageType() const { return messageType_; }
    uint32_t Version() const { return version_; }
    const char* Encoding() const { return encoding_; }

    static const Field& AbsentField();

private:
    void Parse();
    void SplitFields(Segment& segment);

    char* text_ = nullptr;
    char* end_ = nullptr;
    std::vector<Segment> segments_;
    char encoding_[6] = {'|', '^', '~', '\\', '&', '\0'};
    uint32_t version_ = 0;
    const char* messageType_ = nullptr;
};

// major*100 + minor*10 + patch from an MSH-12 text (null counts as 0).
uint32_t VersionNumberOf(const char* versionText);
// The number when it is one of the supported HL7 versions, else 0.
uint32_t SupportedVersion(uint32_t number);

}  // namespace Orvane::Hl7
