#include "Hl7Message.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace Orvane::Hl7 {
namespace {

const std::string kMsh = "MSH|^~\\&|A|B|C|D|E||ADT^A01|F|G|2.5";

std::string FieldText(const Message& message, size_t segment, size_t field) {
    const Message::Field& f = message.FieldAt(message.Segments().at(segment), field);
    return f.start != nullptr ? f.start : "(absent)";
}

std::string ErrorOf(const char* text) {
    try {
        Message message(text);
    } catch (const Message::invalid_encoding& error) {
        return error.what();
    }
    return "";
}

TEST(Hl7MessageTest, ParsesOneSegmentWithDefaultEncoding) {
    Message message(kMsh.c_str());
    ASSERT_EQ(message.Segments().size(), 1u);
    EXPECT_EQ(message.Segments()[0].fields.size(), 12u);
    EXPECT_EQ(message.Version(), 250u);
    EXPECT_STREQ(message.MessageType(), "ADT^A01");
    EXPECT_EQ(FieldText(message, 0, 0), "MSH");
    EXPECT_EQ(FieldText(message, 0, 1), "^~\\&");
    EXPECT_EQ(FieldText(message, 0, 7), "");
    EXPECT_EQ(FieldText(message, 0, 11), "2.5");
    EXPECT_STREQ(message.Encoding(), "|^~\\&");
    EXPECT_EQ(*message.Segments()[0].fields[2].encoding, '^');
}

TEST(Hl7MessageTest, RefusesMalformedTextsWithTheirMessages) {
    struct Row {
        const char* text;
        const char* error;
    };
    const std::string elevenFields = kMsh.substr(0, kMsh.rfind('|'));
    const Row rows[] = {
        {nullptr, "Empty message"},
        {"", "Empty message"},
        {"msh|^~\\&|A|B|C|D|E||ADT^A01|F|G|2.5", "Excpected MSH"},
        {"PID|1", "Excpected MSH"},
        {elevenFields.c_str(), "Invalid MSH"},
        {"MSH|^~\\&#|A|B|C|D|E||ADT^A01|F|G|2.5", "Invalid Encoding Characters field"},
        {"MSH|", "Invalid Encoding Characters field"},
        {"MSH|^~\\&", "Invalid Encoding Characters field"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text != nullptr ? row.text : "(null)");
        EXPECT_EQ(ErrorOf(row.text), row.error);
    }
}

TEST(Hl7MessageTest, UsesTheDeclaredSeparatorAndKeepsMissingEncodingDefaults) {
    Message hash("MSH#^~\\&#A#B#C#D#E##ADT^A08#F#G#2.3.1");
    EXPECT_STREQ(hash.MessageType(), "ADT^A08");
    EXPECT_EQ(hash.Version(), 231u);

    Message shortEncoding("MSH|^~|A|B|C|D|E||ADT^A01|F|G|2.5");
    EXPECT_STREQ(shortEncoding.Encoding(), "|^~\\&");
    EXPECT_EQ(FieldText(shortEncoding, 0, 1), "^~");

    Message custom("MSH|*@!%|A|B|C|D|E||ADT^A01|F|G|2.5");
    EXPECT_STREQ(custom.Encoding(), "|*@!%");
}

TEST(Hl7MessageTest, SegmentTerminatorsAndBlankLines) {
    Message crOnly((kMsh + "\rPID|1\rPV1|1").c_str());
    Message crLf((kMsh + "\r\nPID|1\r\n\r\nPV1|1\r\n").c_str());
    ASSERT_EQ(crOnly.Segments().size(), 3u);
    ASSERT_EQ(crLf.Segments().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(FieldText(crOnly, i, 0), FieldText(crLf, i, 0));
        EXPECT_EQ(crOnly.Segments()[i].fields.size(), crLf.Segments()[i].fields.size());
    }
    EXPECT_EQ(FieldText(crLf, 2, 0), "PV1");
}

TEST(Hl7MessageTest, TrailingSeparatorsAndLeadingWhiteSpaceOfFields) {
    struct Row {
        const char* pid;
        size_t fields;
        const char* field1;
    };
    const Row rows[] = {
        {"PID|1|", 3, "1"},
        {"PID|1|   ", 2, "1"},
        {"PID| 7", 2, "7"},
        {"PID|1|\t2", 3, "1"},
        {"PID", 1, "(absent)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pid);
        Message message((kMsh + "\r" + row.pid).c_str());
        ASSERT_EQ(message.Segments().size(), 2u);
        EXPECT_EQ(message.Segments()[1].fields.size(), row.fields);
        EXPECT_EQ(FieldText(message, 1, 1), row.field1);
    }
    Message trailing((kMsh + "\rPID|1|").c_str());
    EXPECT_EQ(FieldText(trailing, 1, 2), "");
}

TEST(Hl7MessageTest, VersionNumbers) {
    struct Row {
        const char* version;
        uint32_t number;
    };
    const Row rows[] = {{"2.1", 210}, {"2.2", 220}, {"2.3", 230}, {"2.3.1", 231}, {"2.4", 240},
                        {"2.5", 250}, {"2.5.1", 251}, {"2.6", 260}, {"2.7", 0}, {"2.5^ISO", 250},
                        {"", 0},     {"3", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version);
        Message message(("MSH|^~\\&|A|B|C|D|E||ADT^A01|F|G|" + std::string(row.version)).c_str());
        EXPECT_EQ(message.Version(), row.number);
    }
}

// Found by fuzzing: a sender's version text of huge numbers overflowed the
// arithmetic. Such a text names no version, for the parser and the writer.
TEST(Hl7MessageTest, VersionTextsWithHugeNumbersNameNoVersion) {
    const struct {
        const char* text;
        uint32_t number;
    } rows[] = {{"20240118101500", 0}, {"2.99999999999", 0}, {"99999999999999999999999.1", 0},
                {"-99999999999.5", 0}, {"21474836.4.8", 0},  {"2.5.1", 251},
                {"-2.5", static_cast<uint32_t>(-150)}, {"21474836.4.7", 2147483647}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(VersionNumberOf(row.text), row.number);
    }
}

TEST(Hl7MessageTest, ANulCharacterEndsTheText) {
    const std::string text = kMsh + "\rPID|1" + std::string(1, '\0') + "\rPV1|1";
    Message message(text.c_str());
    EXPECT_EQ(message.Segments().size(), 2u);
}

TEST(Hl7MessageTest, FieldPastTheEndIsTheAbsentField) {
    Message message(kMsh.c_str());
    const Message::Field& absent = message.FieldAt(message.Segments()[0], 40);
    EXPECT_EQ(absent.start, nullptr);
    EXPECT_EQ(&absent, &Message::AbsentField());
}

TEST(Hl7MessageTest, CallerTextIsNotModified) {
    std::string text = kMsh + "\rPID|1";
    const std::string copy = text;
    Message message(text.c_str());
    EXPECT_EQ(text, copy);
}

}  // namespace
}  // namespace Orvane::Hl7

namespace Orvane::Hl7 {
namespace {

// Arbitrary bytes after "MSH" either parse or raise the parser's error; the
// field pointers of a parsed message always stay inside its text.
TEST(Hl7MessageTest, ArbitraryTextsParseOrRaiseCleanly) {
    uint32_t state = 12345;
    auto next = [&] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7FFF;
    };
    const char alphabet[] = "|^~\\&\r\n #ABC123.\t";
    for (int round = 0; round < 3000; ++round) {
        std::string text = "MSH";
        const int length = static_cast<int>(next() % 120);
        for (int i = 0; i < length; ++i)
            text += next() % 8 == 0 ? static_cast<char>(1 + next() % 255) : alphabet[next() % (sizeof(alphabet) - 1)];
        try {
            Message message(text.c_str());
            ASSERT_GE(message.Segments().front().fields.size(), 12u);
            for (const Message::Segment& segment : message.Segments())
                for (const Message::Field& field : segment.fields) {
                    ASSERT_LE(field.start, field.end);
                    ASSERT_EQ(std::strlen(field.start), static_cast<size_t>(field.end - field.start));
                }
        } catch (const Message::invalid_encoding&) {
        }
    }
}

}  // namespace
}  // namespace Orvane::Hl7
