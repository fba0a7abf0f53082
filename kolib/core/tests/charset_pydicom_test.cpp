// DICOM character-set decoding checked against an independent decoder:
// pydicom's character-set handling, run by a python3 script over a table of
// values in every plain set and in ISO 2022 Japanese, Korean, Greek and Latin.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "code_page.h"
#include "platform/codepage.h"
#include "temp_folder.h"

namespace charset_pydicom_test {

// One encoded value with two descriptions of its character set. They differ where the dataset's
// first term is empty: "\\ISO 2022 IR 87" is an empty first term and a second one, and the
// converter is then looked up as "ISO 2022 IR 6".
struct Sample {
    const char* record;  // the converter's defined term
    const char* terms;   // the dataset's Specific Character Set, as pydicom reads it
    std::string bytes;
};

// Some literals are split, as in "\xea" "a", because a hex escape takes in every hex digit that
// follows; unsplit, the letter would become part of the escape.
const Sample kSamples[] = {
    {"ISO_IR 6", "ISO_IR 6", "Smith^John=Q"},
    {"ISO_IR 100", "ISO_IR 100", "Buc^J\xe9r\xf4me"},
    {"ISO_IR 101", "ISO_IR 101", "Wa\xea\xb3\xea" "a"},
    {"ISO_IR 109", "ISO_IR 109", "\xa1\xc5\xe6"},
    {"ISO_IR 110", "ISO_IR 110", "\xa1\xbd\xe0"},
    {"ISO_IR 144", "ISO_IR 144", "\xbb\xee\xda" "ce\xdc\xd1yp\xd3"},
    {"ISO_IR 127", "ISO_IR 127", "\xe2\xc8\xc7\xe6\xea^\xe4\xe6\xd2\xc7\xd1"},
    {"ISO_IR 126", "ISO_IR 126", "\xc4\xe9\xef\xed\xf5\xf3\xe9\xef\xf2"},
    {"ISO_IR 138", "ISO_IR 138", "\xf9\xf8\xe5\xef^\xe3\xe1\xe5\xf8\xe4"},
    {"ISO_IR 148", "ISO_IR 148", "\xc7\xfd\xf0\xfe^\xdd"},
    {"ISO_IR 166", "ISO_IR 166", "\xb9\xd2\xc2\xca\xd8\xc3\xc2\xec"},
    {"ISO_IR 13", "ISO_IR 13", "\xd4\xcf\xc0\xde^\xc0\xdb\xb3"},
    {"ISO_IR 192", "ISO_IR 192", "Wang^XiaoDong=\xe7\x8e\x8b^\xe5\xb0\x8f\xe6\x9d\xb1="},
    {"GB18030", "GB18030", "Wang^XiaoDong=\xcd\xf5^\xd0\xa1\xb6\xab="},
    {"GBK", "GBK", "Wang^XiaoDong=\xcd\xf5^\xd0\xa1\xb6\xab="},
    // ISO 2022: Japanese kanji and hiragana, katakana in G1, JIS X 0212.
    {"ISO 2022 IR 6", "\\ISO 2022 IR 87",
     "Yamada^Tarou=\x1b$B;3ED\x1b(B^\x1b$BB@O:\x1b(B=\x1b$B$d$^$@\x1b(B^\x1b$B$?$m$&\x1b(B"},
    {"ISO 2022 IR 13", "ISO 2022 IR 13\\ISO 2022 IR 87",
     "\xd4\xcf\xc0\xde^\xc0\xdb\xb3=\x1b$B;3ED\x1b(J^\x1b$BB@O:\x1b(J=\x1b$B$d$^$@\x1b(J^\x1b$B$?$m$&\x1b(J"},
    {"ISO 2022 IR 13", "ISO 2022 IR 13\\ISO 2022 IR 87", "\x1b)I\xd4\xcf\xc0\xde^\x1b$B;3ED\x1b(B"},
    {"ISO 2022 IR 6", "\\ISO 2022 IR 159", "Kanji=\x1b$(D\x30\x21\x1b(B."},
    // Korean: hanja and hangul in G1.
    {"ISO 2022 IR 6", "\\ISO 2022 IR 149",
     "Hong^Gildong=\x1b$)C\xfb\xf3^\x1b$)C\xd1\xce\xd4\xd7=\x1b$)C\xc8\xab^\x1b$)C\xb1\xe6\xb5\xbf"},
    {"ISO 2022 IR 149", "ISO 2022 IR 149", "\x1b$)C\xb1\xe8\xc8\xf1\xc1\xdf"},
    // Single-byte sets switched inside one value.
    {"ISO 2022 IR 100", "ISO 2022 IR 100", "\x1b-ABuc^J\xe9r\xf4me"},
    {"ISO 2022 IR 6", "\\ISO 2022 IR 126", "Dionysios=\x1b-F\xc4\xe9\xef\xed\xf5\xf3\xe9\xef\xf2"},
    {"ISO 2022 IR 6", "\\ISO 2022 IR 144\\ISO 2022 IR 100", "x\x1b-L\xbb\xee\x1b-A\xe9"},
};

// Hex keeps escape bytes and non-ASCII text from disturbing the tab- and newline-separated table.
// The loop variable is unsigned because a negative char would give a negative index; 0xe9 gives
// digits 14 and 9, "e9".
std::string Hex(const std::string& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char b : bytes) {
        hex.push_back(kDigits[b >> 4]);
        hex.push_back(kDigits[b & 15]);
    }
    return hex;
}

class CharsetPydicom : public kotest::TempFolderTest {};

// Each sample is decoded by the library and written as a row of terms, source bytes and the UTF-8
// result; the script then checks the whole table in one run.
TEST_F(CharsetPydicom, DecodingAgreesWithPydicomOnEverySample)
{
    const std::string table = Path("samples.txt");
    {
        // The stream lives in its own scope so that it is flushed and closed before the script
        // opens the file.
        std::ofstream out(table);
        for (const Sample& sample : kSamples) {
            const Vu::CodePageConverter* record = Vu::CodePageConverter::FindByDefinedTerm(sample.record);
            ASSERT_NE(record, nullptr) << sample.record;
            const std::u16string wide = record->ToWide(sample.bytes.data(), sample.bytes.size());
            // Stops at a value that decoded to nothing, naming the sample's terms, before the
            // script is started.
            ASSERT_FALSE(wide.empty()) << sample.terms;
            out << sample.terms << '\t' << Hex(sample.bytes) << '\t' << Hex(qm::platform::Utf16ToUtf8(wide)) << '\n';
        }
    }
    // Standard error is merged into the pipe, so a Python traceback ends up in the failure message
    // below.
    const std::string command =
        "/usr/bin/python3 '" QM_TEST_DATA_DIR "/charset_pydicom_check.py' '" + table + "' 2>&1";
    FILE* script = popen(command.c_str(), "r");
    ASSERT_NE(script, nullptr);
    std::string output;
    char chunk[512];
    // A line longer than the chunk arrives in pieces, which appending joins again.
    while (fgets(chunk, sizeof chunk, script))
        output += chunk;
    ASSERT_EQ(pclose(script), 0) << output;
    // The count has to match as well: a script that exits with 0 after reading only part of the
    // table, or none of it, still fails the test.
    EXPECT_EQ(output, "checked " + std::to_string(std::size(kSamples)) + "\n");
}

}  // namespace charset_pydicom_test
