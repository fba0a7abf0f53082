#include "platform/resources.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace resources_test {

namespace fs = std::filesystem;
using qm::platform::FindResource;
using qm::platform::LoadResourceString;

std::vector<unsigned char> ReadDataFile(const char* name)
{
    std::ifstream in(fs::path(QM_TEST_DATA_DIR) / "resources" / name, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<unsigned char> Bytes(std::span<const unsigned char> span)
{
    return std::vector<unsigned char>(span.begin(), span.end());
}

TEST(Resources, StringTableEntries)
{
    struct Case {
        UINT id;
        const char* text;
    };
    const Case cases[] = {
        {101, "Open"},
        {102, "Open the selected file\nOpen"},
        {103, "Tab\there, backslash \\ and \"quotes\""},
        {104, "Gr\xC3\xB6\xC3\x9F" "e \xC3\xA4ndern"},
        {105, ""},
    };
    for (const Case& c : cases) {
        CString text = "unchanged";
        EXPECT_TRUE(LoadResourceString(c.id, text)) << c.id;
        EXPECT_STREQ(text, c.text) << c.id;
        EXPECT_STREQ(LoadResourceString(c.id), c.text) << c.id;
    }
}

TEST(Resources, MissingStringLeavesTextUnchanged)
{
    CString text = "unchanged";
    EXPECT_FALSE(LoadResourceString(999, text));
    EXPECT_STREQ(text, "unchanged");
    EXPECT_TRUE(LoadResourceString(999).IsEmpty());
    EXPECT_FALSE(LoadResourceString(130, text));  // a dialog, not a string
}

TEST(Resources, CStringLoadString)
{
    CString text = "before";
    EXPECT_TRUE(text.LoadString(101));
    EXPECT_STREQ(text, "Open");
    EXPECT_FALSE(text.LoadString(998));
    EXPECT_STREQ(text, "Open");
}

TEST(Resources, DialogCaption)
{
    CString caption;
    EXPECT_TRUE(qm::platform::LoadDialogCaption(130, caption));
    EXPECT_STREQ(caption, "About QuillmossKRM");
    EXPECT_FALSE(qm::platform::LoadDialogCaption(101, caption));
}

TEST(Resources, BinaryResourcesHoldTheFilesBytes)
{
    struct Case {
        const char* type;
        UINT id;
        const char* file;
    };
    const Case cases[] = {
        {qm::platform::kResourceTypeBitmap, 200, "tiny.bmp"},
        {qm::platform::kResourceTypeIcon, 200, "all_bytes.bin"},
        {"DATA_FILE", 7, "empty.bin"},
    };
    for (const Case& c : cases) {
        const auto bytes = FindResource(c.type, c.id);
        ASSERT_TRUE(bytes.has_value()) << c.file;
        EXPECT_EQ(Bytes(*bytes), ReadDataFile(c.file)) << c.file;
    }
    const auto bitmap = FindResource(qm::platform::kResourceTypeBitmap, 200);
    ASSERT_GE(bitmap->size(), 2u);
    EXPECT_EQ((*bitmap)[0], 'B');
    EXPECT_EQ((*bitmap)[1], 'M');
}

// Named resources sit beside numbered ones of their type without hiding them;
// names are compared without regard to case, as Windows compares them.
TEST(Resources, NamedResources)
{
    const auto first = qm::platform::FindNamedResource("DATA_FILE", "first_file");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(Bytes(*first), ReadDataFile("tiny.bmp"));
    const auto second = qm::platform::FindNamedResource("DATA_FILE", "SECOND_FILE");
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(second->empty());
    const auto numbered = FindResource("DATA_FILE", 0);
    ASSERT_TRUE(numbered.has_value());
    EXPECT_EQ(Bytes(*numbered), ReadDataFile("all_bytes.bin"));
    EXPECT_TRUE(FindResource("DATA_FILE", 7).has_value());
    EXPECT_FALSE(qm::platform::FindNamedResource("DATA_FILE", "THIRD_FILE").has_value());
    EXPECT_FALSE(qm::platform::FindNamedResource("BITMAP", "FIRST_FILE").has_value());
    EXPECT_FALSE(qm::platform::FindNamedResource(nullptr, "FIRST_FILE").has_value());
    EXPECT_FALSE(qm::platform::FindNamedResource("DATA_FILE", nullptr).has_value());

    // A named entry is never the answer to a lookup by number 0.
    static const unsigned char bytes[] = "named";
    static const qm::platform::ResourceEntry entries[] = {{"CURSOR", 0, bytes, 5, "ONLY_NAMED"}};
    static const qm::platform::ResourceTable table = {"named_plugin", entries, 1};
    qm::platform::ResourceTableRegistration registration(&table);
    EXPECT_FALSE(FindResource("named_plugin", "CURSOR", 0).has_value());
    const auto fromPlugin = qm::platform::FindNamedResource("CURSOR", "only_named");
    ASSERT_TRUE(fromPlugin.has_value());
    EXPECT_EQ(fromPlugin->size(), 5u);
}

TEST(Resources, UnknownTypeOrIdIsNotFound)
{
    EXPECT_FALSE(FindResource(qm::platform::kResourceTypeBitmap, 201).has_value());
    EXPECT_FALSE(FindResource("CURSOR", 200).has_value());
    EXPECT_FALSE(FindResource(nullptr, 200).has_value());
}

TEST(Resources, LookupByModule)
{
    ASSERT_NE(qm::platform::ThisModuleResources(), nullptr);
    EXPECT_STREQ(qm::platform::ThisModuleResources()->module, "platform_core_tests");
    EXPECT_EQ(qm::platform::FindResourceModule("platform_core_tests"), qm::platform::ThisModuleResources());
    const auto bytes = FindResource("platform_core_tests", qm::platform::kResourceTypeString, 101);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "Open");
    EXPECT_FALSE(FindResource("some_plugin", qm::platform::kResourceTypeString, 101).has_value());
    EXPECT_EQ(qm::platform::FindResourceModule(nullptr), nullptr);
}

TEST(Resources, TablesLeaveTheRegistryWhenTheirBinaryUnloads)
{
    static const unsigned char text[] = "Plug-in text";
    static const qm::platform::ResourceEntry entries[] = {{"STRING", 5, text, sizeof text - 1}};
    static const qm::platform::ResourceTable table = {"test_plugin", entries, 1};
    {
        qm::platform::ResourceTableRegistration registration(&table);
        const auto bytes = FindResource("test_plugin", "STRING", 5);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(bytes->size(), sizeof text - 1);
        CString own;  // this binary's own table is unaffected
        EXPECT_FALSE(LoadResourceString(5, own));
    }
    EXPECT_EQ(qm::platform::FindResourceModule("test_plugin"), nullptr);
}

// The generator refuses descriptions it cannot represent, naming the line.
// All cases run in one interpreter: starting python3 dominates the time.
class ResourceGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "qm-resources-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { fs::remove_all(m_folder); }

    struct Outcome {
        int status = -1;
        std::string message;
        std::string code;
    };

    // Runs the generator's main() on each description; its exit status, what
    // it printed on standard error and the code it wrote.
    std::vector<Outcome> Generate(const std::vector<std::string>& descriptions)
    {
        const fs::path driver = m_folder / "driver.py";
        std::ofstream(driver) << "import contextlib, io, sys\n"
                                 "sys.dont_write_bytecode = True  # keep the source tree clean\n"
                                 "sys.path.insert(0, sys.argv[1])\n"
                                 "import qm_resources\n"
                                 "with open(sys.argv[2], 'w') as report:\n"
                                 "    for path in sys.argv[3:]:\n"
                                 "        sys.argv = ['qm_resources', '--module', 'm', '--input', path, '--output', path + '.cpp']\n"
                                 "        err = io.StringIO()\n"
                                 "        with contextlib.redirect_stderr(err):\n"
                                 "            status = qm_resources.main()\n"
                                 "        report.write(f'{status}\\t{err.getvalue().strip()}\\n')\n";
        std::string command = "python3 '" + driver.string() + "' '" + std::string(QM_SOURCE_DIR) + "/tools' '" +
                              (m_folder / "report.txt").string() + "'";
        std::vector<fs::path> inputs;
        for (size_t i = 0; i < descriptions.size(); ++i) {
            inputs.push_back(m_folder / ("res" + std::to_string(i) + ".txt"));
            std::ofstream(inputs.back(), std::ios::binary) << descriptions[i];
            command += " '" + inputs.back().string() + "'";
        }
        std::vector<Outcome> outcomes(descriptions.size());
        if (std::system(command.c_str()) != 0)
            return outcomes;
        std::ifstream report(m_folder / "report.txt");
        std::string line;
        for (size_t i = 0; i < outcomes.size() && std::getline(report, line); ++i) {
            const size_t tab = line.find('\t');
            outcomes[i].status = std::atoi(line.substr(0, tab).c_str());
            outcomes[i].message = line.substr(tab + 1);
            std::ifstream code(inputs[i].string() + ".cpp");
            outcomes[i].code.assign(std::istreambuf_iterator<char>(code), std::istreambuf_iterator<char>());
        }
        return outcomes;
    }

    fs::path m_folder;
};

TEST_F(ResourceGeneratorTest, RejectsMalformedDescriptions)
{
    struct Case {
        const char* description;
        const char* message;
    };
    const Case cases[] = {
        {"STRING 1 \"a\"\nSTRING 1 \"b\"\n", ":2: STRING 1 is defined twice"},
        {"STRING 1 \"a\\q\"\n", ":1: unknown escape"},
        {"STRING 1 \"a\" \"b\"\n", ":1: a double quote inside a text"},
        {"STRING x1 \"a\"\n", ":1: bad identifier 'x1'"},
        {"STRING 4294967296 \"a\"\n", ":1: identifier 4294967296 out of range"},
        {"STRING 1 unquoted\n", ":1: text must be one double-quoted string"},
        {"# fine\nMENU 1 \"a\"\n", ":2: unknown keyword 'MENU'"},
        {"BINARY BITMAP 1 missing.bmp\n", ":1: cannot read"},
        {"BINARY bitmap 1 res0.txt\n", ":1: bad resource type 'bitmap'"},
        {"BINARY STRING 1 res0.txt\n", ":1: bad resource type 'STRING'"},
        {"BINARY BITMAP 1\n", ":1: BINARY needs a type, an identifier and a path"},
        {"STRING 1 \"\xFF\"\n", ":1: line is not UTF-8"},
        {"STRING NAME \"a\"\n", ":1: bad identifier 'NAME'"},
        {"BINARY CURSOR 9NAME res0.txt\n", ":1: bad identifier '9NAME'"},
        {"BINARY CURSOR A res0.txt\nBINARY CURSOR A res0.txt\n", ":2: CURSOR A is defined twice"},
        {"INCLUDE missing.txt\n", ":1: cannot read"},
        {"INCLUDE res16.txt\n", "includes itself"},
        {"INCLUDE\n", ":1: INCLUDE needs one path"},
    };
    std::vector<std::string> descriptions;
    for (const Case& c : cases)
        descriptions.emplace_back(c.description);
    const std::vector<Outcome> outcomes = Generate(descriptions);
    for (size_t i = 0; i < outcomes.size(); ++i) {
        EXPECT_EQ(outcomes[i].status, 1) << cases[i].description;
        EXPECT_NE(outcomes[i].message.find(cases[i].message), std::string::npos)
            << cases[i].description << " -> " << outcomes[i].message;
    }
}

TEST_F(ResourceGeneratorTest, AcceptsAWellFormedDescription)
{
    const std::vector<Outcome> outcomes =
        Generate({"; comment\n\n  # indented comment\nSTRING 0x10 \"a\"\nBINARY ICON 16 res0.txt\n", "",
                  "BINARY CURSOR ZETA res0.txt\nINCLUDE res3.txt\nBINARY CURSOR 0 res0.txt\n",
                  "BINARY CURSOR ALPHA res1.txt\n"});
    ASSERT_EQ(outcomes[0].status, 0) << outcomes[0].message;
    // Sorted by type, then identifier: ICON before STRING.
    EXPECT_LT(outcomes[0].code.find("{\"ICON\", 16u"), outcomes[0].code.find("{\"STRING\", 16u"));
    // An empty description still gives a table.
    ASSERT_EQ(outcomes[1].status, 0) << outcomes[1].message;
    EXPECT_NE(outcomes[1].code.find("qm_module_resources = {\"m\", nullptr, 0u}"), std::string::npos);
    // Names follow the numbered entry 0 of their type, in order; included
    // descriptions add their resources.
    ASSERT_EQ(outcomes[2].status, 0) << outcomes[2].message;
    const std::string& code = outcomes[2].code;
    const size_t numbered = code.find("{\"CURSOR\", 0u, kData0, ");
    const size_t alpha = code.find("\"ALPHA\"}");
    const size_t zeta = code.find("\"ZETA\"}");
    ASSERT_NE(numbered, std::string::npos) << code;
    ASSERT_NE(alpha, std::string::npos) << code;
    ASSERT_NE(zeta, std::string::npos) << code;
    EXPECT_LT(numbered, alpha);
    EXPECT_LT(alpha, zeta);
}

}  // namespace resources_test
