// Progressions written back and checked by the independent Python reader
// (write_progressions.py --read), the editing operations and the one-line
// descriptions of steps.
#include "controls/tooth_progression.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"
#include "utility/translator.h"

namespace tooth_progression_write_test {

namespace fs = std::filesystem;

// Reads in binary mode up to the end of the file. A file that cannot be opened gives an empty
// string.
std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Two lower-case digits per byte, high half first, so 0xA0 becomes "a0" and byte n starts at
// character 2n of the result.
std::string Hex(const void* bytes, size_t count)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < count; ++i) {
        const unsigned char ch = static_cast<const unsigned char*>(bytes)[i];
        hex += digits[ch >> 4];
        hex += digits[ch & 15];
    }
    return hex;
}

// The same script plays both parts: without an option it writes the sample files, with --read it
// prints the fields of one file. What Write produces is thus judged by a reader that shares no
// code with it.
class ProgressionWriting : public ::testing::Test {
protected:
    void SetUp() override
    {
        QM_REQUIRE_PEER(std::system(("python3 " + Script() + " '" + m_folder.path().string() + "' 2>/dev/null").c_str()) == 0,
                        "python3");
    }
    static std::string Script() { return std::string(QM_TEST_DATA_DIR) + "/write_progressions.py"; }
    std::string Path(const std::string& name) const { return (m_folder / name).string(); }
    // The Python reader's fields of the file.
    std::map<std::string, std::string> ReadBack(const std::string& path) const
    {
        // The script prints one key=value pair per line. If the pipe cannot be opened the map
        // stays empty, and a lookup with [] then gives an empty string that does not match the
        // expected magic number.
        std::map<std::string, std::string> fields;
        FILE* pipe = popen(("python3 " + Script() + " --read '" + path + "'").c_str(), "r");
        if (pipe == nullptr)
            return fields;
        // A line longer than the buffer would arrive in pieces and lose its tail. A step takes 2 x
        // 104 = 208 digits, far below the 65536 bytes.
        char line[1 << 16];
        while (std::fgets(line, sizeof line, pipe)) {
            std::string text(line);
            if (!text.empty() && text.back() == '\n')
                text.pop_back();
            // Splits at the first equals sign, so a value may contain further ones. Lines without
            // any are passed over.
            const size_t equals = text.find('=');
            if (equals != std::string::npos)
                fields[text.substr(0, equals)] = text.substr(equals + 1);
        }
        pclose(pipe);
        return fields;
    }
    qm::test::TempFolder m_folder{"qm-progression-writing"};
};

TEST_F(ProgressionWriting, EveryVersionIsWrittenBackAsVersion2WithItsStepsByteForByte)
{
    // Pairs are printed as key:text. 1099511627781 is 2 to the power of 40, plus 5, the key that
    // does not fit in 32 bits.
    const struct {
        const char* file;
        const char* pairs;
        const char* pair0;
        const char* pair1;
    } cases[] = {
        {"v0.Progression", "0", "", ""},
        {"v1.Progression", "0", "", ""},
        // The pair with an empty text was skipped on reading.
        {"v2_pairs.Progression", "2", "1:first", "1099511627781:third"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        COSPToothProgression progression;
        ASSERT_TRUE(progression.Read(Path(c.file).c_str()));
        // The copy gets its own name, so the source stays as the script wrote it; the check after
        // the loop uses copy_v1.Progression again.
        const std::string copy = Path(std::string("copy_") + c.file);
        ASSERT_TRUE(progression.Write(copy.c_str())) << OSPLastError.GetString();
        // A successful Write also makes the new path the object's file name, which a later Save
        // would use.
        EXPECT_EQ(progression.fileName, copy.c_str());
        auto fields = ReadBack(copy);
        EXPECT_EQ(fields["magic"], "29859BBD");
        EXPECT_EQ(fields["version"], "2");
        EXPECT_EQ(fields["name"], progression.name.GetString());
        // Compared in hex because a description may hold line breaks, as "Two\r\nlines" does, and
        // these would split the reader's line.
        EXPECT_EQ(fields["description"], Hex(progression.description.GetString(), progression.description.GetLength()));
        ASSERT_EQ(fields["count"], std::to_string(progression.entries.size()));
        // Dumps the step straight from memory, which works because the structure has the same
        // 104-byte layout as the record in the file.
        for (size_t i = 0; i < progression.entries.size(); ++i)
            EXPECT_EQ(fields["step_" + std::to_string(i)], Hex(&progression.entries[i], 104)) << i;
        EXPECT_EQ(fields["pairs"], c.pairs);
        EXPECT_EQ(fields["pair_0"], c.pair0);
        EXPECT_EQ(fields["pair_1"], c.pair1);
        EXPECT_EQ(fields["trailing"], "0");
    }
    // Reserved bytes 0, 12 and 60-103 of a step from a file reach the copy.
    const auto fields = ReadBack(Path("copy_v1.Progression"));
    // Two digits per byte: byte 12 starts at character 24 and byte 60 at character 120, where the
    // values 7, 8, 9 and 10 read "0708090a".
    const std::string step = fields.at("step_0");
    EXPECT_EQ(step.substr(0, 8), "a0a0a0a0");
    EXPECT_EQ(step.substr(24, 8), "0c0c0c0c");
    EXPECT_EQ(step.substr(120, 8), "0708090a");
}

TEST_F(ProgressionWriting, SaveNeedsAFileNameAndAFailedWriteKeepsThePreviousFile)
{
    COSPToothProgression progression;
    progression.name = "Bite wings";
    progression.entries.push_back(_OSPToothProgressionEntry{});
    // The number of files in the folder is compared after the failures below, so a partly written
    // helper file left behind would be noticed.
    const auto before = std::distance(fs::directory_iterator(m_folder.path()), fs::directory_iterator());
    EXPECT_FALSE(progression.Save());
    EXPECT_EQ(OSPLastError, "There was no progression filename specified.");
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder.path()), fs::directory_iterator()), before);

    const std::string path = Path("v2_pairs.Progression");
    // Keeps the old contents, so that a failed save can be shown to leave the same bytes in place.
    const std::string old = Bytes(path);
    progression.fileName = path;
    // A name no reader takes.
    progression.name = CString(std::string(65536, 'n').c_str());
    // 65536 characters is one more than Read accepts. Save refuses such a name instead of
    // replacing a good file with one that could not be read again.
    EXPECT_FALSE(progression.Save());
    EXPECT_EQ(OSPLastError, ("Unable to write to the tooth progression file: '" + path + "'").c_str());
    EXPECT_EQ(Bytes(path), old);
    // A full disk while the new file is written: the old one stays whole.
    progression.name = "Bite wings";
    // 2000 steps of 104 bytes make 208000 bytes, well over the limit of 65536 set below, so the
    // write fails partway through.
    progression.entries.resize(2000);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Writing past the file size limit raises SIGXFSZ, which ends the process by default. When it
    // is ignored, the write call returns an error that Save can handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Lowers just the soft limit. The hard limit stays as it was, so an ordinary process may raise
    // the soft one again afterwards.
    limited.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &limited);
    // The result is held in a variable and checked after the limit and the handler are restored,
    // because both apply to the whole process, including any file the test output goes to.
    const BOOL written = progression.Save();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(Bytes(path), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder.path()), fs::directory_iterator()), before);
    // The same save with room succeeds and is read back.
    ASSERT_TRUE(progression.Save());
    EXPECT_EQ(ReadBack(path)["count"], "2000");
    EXPECT_EQ(ReadBack(path)["name"], "Bite wings");
}

TEST_F(ProgressionWriting, CopiesAreDeepAndNamesAreReadWithoutTouchingOutputsOnFailure)
{
    COSPToothProgression original;
    ASSERT_TRUE(original.Read(Path("v2_pairs.Progression").c_str()));
    COSPToothProgression copy(original);
    // Changes a step, the pairs and the name of the copy; a part still shared with the original
    // would show in the checks that follow.
    copy.entries[0].flags = 0x55;
    copy.textAssociations.RemoveAll();
    copy.name = "changed";
    EXPECT_EQ(original.entries[0].flags, 1u);
    EXPECT_EQ(original.textAssociations.GetCount(), 2);
    EXPECT_EQ(original.name, "Pairs");
    COSPToothProgression assigned;
    assigned = original;
    ASSERT_EQ(assigned.textAssociations.GetCount(), 2);
    EXPECT_STREQ(assigned.textAssociations.GetAt(1).text, "third");
    // The texts are equal, so the inequality is about their addresses: assignment gives the new
    // object its own copy of the characters.
    EXPECT_NE(assigned.textAssociations.GetAt(1).text, original.textAssociations.GetAt(1).text);
    EXPECT_EQ(assigned.fileName, original.fileName);

    // The outputs start with known words, and the failing call comes first, since a successful one
    // would overwrite them.
    CString name = "kept", description = "kept too";
    EXPECT_FALSE(ReadProgressionNames(Path("v3.Progression").c_str(), name, description));
    EXPECT_EQ(name, "kept");
    EXPECT_EQ(description, "kept too");
    ASSERT_TRUE(ReadProgressionNames(Path("v1.Progression").c_str(), name, description));
    EXPECT_EQ(name, "Version one");
    EXPECT_EQ(description, "Two\r\nlines");
}

// Builds a step with everything else zero, so no teeth are selected. The marker goes into
// reserved0, where it identifies the step after it has been moved.
_OSPToothProgressionEntry Shot(uint32_t action, uint32_t flags = 0, uint32_t marker = 0)
{
    _OSPToothProgressionEntry shot{};
    shot.action = action;
    shot.flags = flags;
    shot.reserved0 = marker;
    return shot;
}

TEST(ProgressionShots, DescriptionsOfEveryType)
{
    // The value 2 in flags adds the "; Always Prompt" ending: flags of 1 give none, while 2 and 3
    // do. An action outside the known range, such as 9, is still described.
    const struct {
        uint32_t action;
        uint32_t flags;
        const char* text;
    } cases[] = {
        {0, 0, "Capture for teeth: <No Associations>"},
        {0, 2, "Capture for teeth: <No Associations>; Always Prompt"},
        {1, 0, "Prompt user for teeth"},
        {2, 1, "Continuous capture with no prompts"},
        {3, 0, "Continuous capture prompting before image acqusition"},
        {4, 3, "Prompt user for shots to be taken; Always Prompt"},
        {5, 0, "Continuous capture prompting after image acqusition"},
        {9, 2, "<Unknown>; Always Prompt"},
    };
    for (const auto& c : cases) {
        const _OSPToothProgressionEntry shot = Shot(c.action, c.flags);
        EXPECT_EQ(COSPToothProgression::DescribeShot(&shot), c.text) << c.action << "/" << c.flags;
    }
    EXPECT_EQ(COSPToothProgression::DescribeShot(nullptr), "");
    // One selected tooth replaces the <No Associations> part. The prefix is 19 characters long,
    // and the tooth text after it is just required to be there.
    _OSPToothProgressionEntry teeth = Shot(0);
    teeth.teethSelection.adultTeeth = 1;
    const CString text = COSPToothProgression::DescribeShot(&teeth);
    EXPECT_EQ(text.Left(19), "Capture for teeth: ");
    EXPECT_GT(text.GetLength(), 19);
    EXPECT_EQ(text.Find("<No Associations>"), -1);
}

TEST(ProgressionShots, MovesCountsAndFlags)
{
    // The result is the step's new index, or the given index when nothing moves. Moving index 2 of
    // ABC up swaps C with B, giving ACB and 1; index 3 up and index -1 down lie outside the steps
    // and come back unchanged.
    const struct {
        int shots;
        bool up;
        int index;
        int result;
        const char* order;  // the markers afterwards
    } cases[] = {
        {3, true, 2, 1, "ACB"},  {3, true, 1, 0, "BAC"},   {3, true, 0, 0, "ABC"},  {3, true, 3, 3, "ABC"},
        {3, false, 0, 1, "BAC"}, {3, false, 1, 2, "ACB"},  {3, false, 2, 2, "ABC"}, {3, false, -1, -1, "ABC"},
        {1, true, 0, 0, "A"},    {1, false, 0, 0, "A"},    {0, false, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.shots) + (c.up ? " up " : " down ") + std::to_string(c.index));
        COSPToothProgression progression;
        for (int i = 0; i < c.shots; ++i)
            progression.entries.push_back(Shot(static_cast<uint32_t>(i), 0, static_cast<uint32_t>('A' + i)));
        const int result = c.up ? progression.MoveShotUp(c.index) : progression.MoveShotDown(c.index);
        EXPECT_EQ(result, c.result);
        std::string order;
        for (const auto& shot : progression.entries)
            order += static_cast<char>(shot.reserved0);
        EXPECT_EQ(order, c.order);
    }
    COSPToothProgression progression;
    // All four steps start with flags 3. Clearing 1 everywhere leaves 2, 2, 2, 2; setting 1 on
    // step 2 makes that one 3; removing 2 from step 0 leaves 0. The two calls with an index
    // outside the steps change nothing, which gives 0, 2, 3, 2.
    for (uint32_t action : {0u, 4u, 0u, 9u})
        progression.entries.push_back(Shot(action, 3));
    EXPECT_EQ(progression.CountShotsOfType(0), 2u);
    EXPECT_EQ(progression.CountShotsOfType(4), 1u);
    EXPECT_EQ(progression.CountShotsOfType(1), 0u);
    progression.ClearShotFlags(1);
    progression.SetShotFlags(2, 1, TRUE);
    progression.SetShotFlags(0, 2, FALSE);
    progression.SetShotFlags(4, 1, TRUE);  // beyond the steps: ignored
    progression.SetShotFlags(-1, 1, TRUE);
    const uint32_t flags[] = {0, 2, 3, 2};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(progression.entries[i].flags, flags[i]) << i;
}

}  // namespace tooth_progression_write_test
