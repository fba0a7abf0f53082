// The soundness checks every record of a scan passes: a text field may hold
// printable bytes, tabs and line breaks, a UID field only printable ASCII,
// each up to its first NUL or the whole width; wherever the byte lies in
// the field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "databases/record_text.h"

namespace record_text_test {

struct RecordField {
    char bytes[64];
};

// The text at the start of a 64-byte field, the rest NULs (or, with fill,
// that byte up to the end, where no NUL ends it).
RecordField FieldOf(const std::string& text, char fill = 0)
{
    RecordField field;
    std::memset(field.bytes, fill, sizeof(field.bytes));
    std::memcpy(field.bytes, text.data(), std::min(text.size(), sizeof(field.bytes)));
    return field;
}

TEST(RecordText, SoundnessOfTextAndUidFields)
{
    const std::string uid = "1.2.826.0.1.3680043.2.1143.79.2.12345.1.67";
    const struct {
        const char* what;
        std::string text;
        char fill;
        bool soundText, soundUid, plainUid;
    } cases[] = {
        {"a UID", uid, 0, true, true, true},
        {"a name", "SMITH^JOHN", 0, true, true, false},
        {"empty", "", 0, true, true, false},
        {"a tab and line breaks", "A\tB\r\nC", 0, true, false, false},
        {"a control byte in the first eight", std::string("1.2\x01") + "3.4.5.6.7.8.9", 0, false, false, false},
        {"a control byte in the second eight", std::string("1.2.3.4.5.6") + "\x1f" + "7.8.9", 0, false, false, false},
        {"a control byte in the last bytes", uid + "\x02", 0, false, false, false},
        {"DEL", uid.substr(0, 9) + "\x7f", 0, true, false, false},
        {"a high byte", uid.substr(0, 17) + "\xc3\xa9", 0, true, false, false},
        {"a bad byte after the NUL", uid + std::string(1, '\0') + "\x01\x7f", 0, true, true, true},
        {"the NUL at a word's start, bad bytes after it", std::string("1.2.3.4.5.6.7.89") + '\0' + "\x01\x80", 0, true, true, true},
        {"a tab in the third word", "SMITH^JOHN PAUL\tJR", 0, true, false, false},
        {"DEL first", "\x7f" + uid, 0, true, false, false},
        {"the whole width without NUL", "", 'A', true, true, false},
        {"the whole width, a control byte last", std::string(63, '7') + "\x05", 0, false, false, false},
        {"the whole width, DEL last", std::string(63, '7') + "\x7f", 0, true, false, false},
        {"digits to the whole width", std::string(64, '7'), 0, true, true, true},
        {"a dot alone", ".", 0, true, true, true},
        {"a slash in the second word", "1.2.3.4.5/6.7.8.9.10", 0, true, true, false},
        {"a colon in the first word", "1.2:3.4.5.6.7.8.9", 0, true, true, false},
        {"a dash in the fifth word", uid.substr(0, 35) + "-1234567", 0, true, true, false},
        {"a space in the first word", "1.2.3 4.5.6.7.8.9", 0, true, true, false},
        {"a space before the NUL", uid + " ", 0, true, true, false},
        {"a letter in the fourth word", "1.2.3.4.5.6.7.8.9.10.11.12.13.1a", 0, true, true, false},
    };
    for (const auto& c : cases) {
        const RecordField field = FieldOf(c.text, c.fill);
        EXPECT_EQ(KRMFieldIsSoundText(field.bytes) != FALSE, c.soundText) << c.what;
        EXPECT_EQ(KRMFieldIsSoundUid(field.bytes, FALSE) != FALSE, c.soundUid) << c.what;
        EXPECT_EQ(KRMFieldIsPlainUid(field.bytes) != FALSE, c.plainUid) << c.what;
    }
    const RecordField empty = FieldOf("");
    EXPECT_FALSE(KRMFieldIsSoundUid(empty.bytes, TRUE));
    EXPECT_TRUE(KRMFieldIsSoundUid(FieldOf(uid).bytes, TRUE));
}

}  // namespace record_text_test
