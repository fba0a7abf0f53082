// Parsing and writing agree with Python's json module on a table of
// documents, including the escaped forms Python itself writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "json_test_support.h"
#include "testsupport/isolated_folders.h"

namespace json_python_peer_test {

// Sends documents through our reader and writer and lets a Python script judge whether the results
// still load as the same values. Each document goes into a table file as one line of three hex
// fields: the original, the compact form and the indented form. The script gets the path of that
// table, and its printed count is compared with the number of lines written. The second test turns
// the direction round and starts from a file that Python wrote.
const char* const kDocuments[] = {
    R"({"a": [1, 2.5, -3e2, true, false, null], "b": {"c": "x\ny"}})",
    R"([0.1, 1e-7, 123456789012345, -0.0, 1.7976931348623157e308, 5e-324])",
    R"([3.141592653589793, 2.718281828459045, 1e21, 1e-300, 0.30000000000000004])",
    R"("\ud83d\ude00 \u00e9 \u20ac \u0000x")",
    R"({"\u00fcber": 1, "caf\u00e9": "\u65e5\u672c\u8a9e", "clef": "\ud834\udd1e"})",
    "{\"raw\": \"\xF0\x9F\x98\x80 \xC3\xA9\"}",
    R"({"escapes": "\" \\ \/ \b \f \n \r \t"})",
    " \n\t[ \"spaces\" ,\n\t\"tabs\" ] \r\n",
    R"({"": "", "k": [], "o": {}})",
    R"({"nested": {"deeper": {"deepest": [[[]], [{}]]}}})",
    R"([1.5e10, 2E-3, 0, -0, 100, -9007199254740993, 18446744073709551616])",
    R"(true)",
    R"(-12.5)",
    R"([{"id": 1, "tags": ["a", "b"]}, {"id": 2, "tags": []}])",
    R"({"Servers": {"Main": {"Port": 104, "Title": "ABC", "Tls": false}}})",
};

// Writes two lower-case digits for each byte, so a tab or line break inside a document cannot be
// mistaken for the table's own separators: "\n" becomes "0a".
std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // The bytes must be unsigned: 0xE9 gives the indexes 14 and 9, while a negative char would
    // index before the digits.
    for (unsigned char b : bytes) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

// Returns what the script printed, error output included, and puts its own failures into the same
// string. The caller's single comparison then shows the cause.
std::string RunScript(const std::string& table)
{
    const std::string command = "/usr/bin/python3 '" QM_TEST_DATA_DIR "/json_python_check.py' '" + table + "' 2>&1";
    FILE* script = popen(command.c_str(), "r");
    if (!script)
        return "<popen failed>";
    std::string output;
    char chunk[512];
    // A line longer than the chunk arrives in several pieces, which are simply joined.
    while (fgets(chunk, sizeof chunk, script))
        output += chunk;
    // A non-zero exit status adds a marker, so a script that printed the right count and then
    // failed does not pass.
    if (pclose(script) != 0)
        output += "<script failed>";
    return output;
}

TEST(JsonPythonPeer, ParsedAndWrittenTextsLoadAsTheDocuments)
{
    qm::test::TempFolder folder("kolib-json");
    const std::string table = (folder / "documents.txt").string();
    {
        // The enclosing block closes the stream before the script runs; otherwise the last lines
        // could still sit in its buffer.
        std::ofstream out(table);
        for (const char* document : kDocuments) {
            const std::string compact = jsontest::RoundTrip(document);
            const std::string indented = jsontest::RoundTrip(document, true);
            // The helper reports trouble as "<null>", "<error N>" or "<failed>", and no JSON text
            // starts with "<".
            ASSERT_NE(compact.front(), '<') << document << ": " << compact;
            out << Hex(document) << '\t' << Hex(compact) << '\t' << Hex(indented) << '\n';
        }
    }
    EXPECT_EQ(RunScript(table), "checked " + std::to_string(std::size(kDocuments)) + "\n");
}

// Python's own output (ASCII escapes, surrogate pairs, its number forms)
// read by our parser and written again still loads as the same value.
TEST(JsonPythonPeer, PythonsOwnOutputReadsBack)
{
    qm::test::TempFolder folder("kolib-json");
    const std::string source = (folder / "python.json").string();
    const std::string command =
        "/usr/bin/python3 -c 'import json,sys; json.dump({\"s\": \"\\U0001F600\\u00e9\\x07\", \"n\": [1e-9, 1e300, 7],"
        " \"l\": [None, True, {\"k\": \"v\"}]}, open(sys.argv[1], \"w\"), indent=2)' '" + source + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(source, std::ios::binary);
    const std::string document((std::istreambuf_iterator<char>(in)), {});
    // Makes sure the document really holds a surrogate pair; without one the rest would prove
    // little.
    ASSERT_NE(document.find("\\ud83d\\ude00"), std::string::npos) << document;
    const std::string compact = jsontest::RoundTrip(document);
    const std::string table = (folder / "documents.txt").string();
    // The unnamed stream is destroyed at the end of this statement, so the table is complete
    // before the script opens it.
    std::ofstream(table) << Hex(document) << '\t' << Hex(compact) << '\t' << Hex(jsontest::RoundTrip(document, true))
                         << '\n';
    EXPECT_EQ(RunScript(table), "checked 1\n");
}

}  // namespace json_python_peer_test
