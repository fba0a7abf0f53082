// Both configuration files damaged on the disk after the program wrote them,
// one table row each way they get damaged, read the way start-up reads them
// (the language preview of the per-computer file, then the load of both):
// the damage is reported once, with the file's name and what is wrong, the
// file is kept beside as it was found (one copy), and none of its values is
// taken. Field ends come from the independent reader of the layouts
// (tests/data/configuration_files.py).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "configuration/program_configuration.h"
#include "configuration_test_root.h"

namespace {

using qm::test::ConfigurationRoot;

// Where each field of the file ends, and where its seal begins (key 0).
std::map<int, size_t> FieldEnds(ConfigurationRoot& root, const char* kind, const std::string& path)
{
    const auto result = root.Python("ends", kind, path, "{}");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::map<int, size_t> ends;
    std::istringstream lines(result.output);
    std::string field;
    size_t offset = 0;
    while (lines >> field >> offset)
        ends[field == "seal" ? 0 : std::stoi(field)] = offset;
    return ends;
}

struct Damage {
    const char* name;
    // The damaged bytes, from the file as written and its field ends.
    std::function<std::string(const std::string& bytes, const std::map<int, size_t>& ends)> make;
    // The reason the report gives.
    const char* reason;
};

std::string Flipped(std::string bytes, size_t from, size_t count)
{
    for (size_t i = from; i < from + count && i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0xFF);
    return bytes;
}

const Damage kDamages[] = {
    {"cut where a field ends", [](const std::string& b, const std::map<int, size_t>& e) { return b.substr(0, e.at(40)); },
     "it is cut short: it holds only the first"},
    {"cut inside a field", [](const std::string& b, const std::map<int, size_t>& e) { return b.substr(0, e.at(40) + 2); },
     "it ends inside a field"},
    {"12 bytes flipped among the fields",
     [](const std::string& b, const std::map<int, size_t>& e) { return Flipped(b, e.at(20), 12); },
     "its seal does not match its contents"},
    {"12 bytes flipped at the end", [](const std::string& b, const std::map<int, size_t>&) {
         return Flipped(b, b.size() - 12, 12);
     },
     "its seal is damaged"},
    {"emptied", [](const std::string&, const std::map<int, size_t>&) { return std::string(); }, "it is empty"},
};

struct Kind {
    const char* name;
    BOOL computer;
    std::function<void(CProgramConfiguration&, int)> set;
    std::function<int(const CProgramConfiguration&)> get;
};

const Kind kKinds[] = {
    {"computer", TRUE, [](CProgramConfiguration& c, int v) { c.m_initialSetupDone = v; },
     [](const CProgramConfiguration& c) { return c.m_initialSetupDone; }},
    {"shared", FALSE, [](CProgramConfiguration& c, int v) { c.m_requireLogin = v; },
     [](const CProgramConfiguration& c) { return c.m_requireLogin; }},
};

std::vector<std::filesystem::path> KeptCopies(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> kept;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().find("DAMAGED") != std::string::npos)
            kept.push_back(entry.path());
    return kept;
}

TEST(DamagedConfigurationFiles, EachDamageIsReportedOnceAndNoValueOfTheFileIsTaken)
{
    for (const Kind& kind : kKinds) {
        for (const Damage& damage : kDamages) {
            SCOPED_TRACE(std::string(kind.name) + ": " + damage.name);
            ConfigurationRoot root;
            ASSERT_TRUE(CProgramConfiguration().Load());
            const std::string path = kind.computer ? root.ComputerFile() : root.SharedFile();
            {
                CProgramConfiguration store;
                ASSERT_TRUE(store.Load());
                kind.set(store, 1);
                ASSERT_TRUE(kind.computer ? store.WriteComputerConfiguration() : store.WriteSharedConfiguration());
            }
            const std::string written = qm::test::ReadWhole(path);
            const std::map<int, size_t> ends = FieldEnds(root, kind.name, path);
            ASSERT_TRUE(ends.count(0) && ends.count(40) && ends.count(41));
            ASSERT_GT(ends.at(41), ends.at(40) + 2) << "field 41 is too short to cut inside";
            const std::string damaged = damage.make(written, ends);
            qm::test::WriteWhole(path, damaged);
            root.boxes.clear();

            // As start-up reads them.
            PreloadLanguage();
            CProgramConfiguration store;
            ASSERT_TRUE(store.Load());

            EXPECT_EQ(kind.get(store), 0) << "a value of the damaged file was taken";
            EXPECT_EQ(qm::test::ReadWhole(path), damaged) << "the damaged file was changed";
            if (root.boxes.size() != 1u) {
                ADD_FAILURE() << root.boxes.size() << " warnings, not one";
                continue;
            }
            EXPECT_EQ(root.boxes[0].caption, "Damaged Configuration File");
            const std::string& text = root.boxes[0].text;
            EXPECT_EQ(text.rfind("The configuration file '" + path + "' is damaged: " + damage.reason, 0), 0u) << text;
            const std::vector<std::filesystem::path> kept = KeptCopies(root.Configs());
            if (kept.size() != 1u) {
                ADD_FAILURE() << kept.size() << " copies kept of one damage";
                continue;
            }
            EXPECT_NE(text.find("kept as '" + kept[0].string() + "'"), std::string::npos) << text;
            EXPECT_EQ(qm::test::ReadWhole(kept[0]), damaged);
        }
    }
}

// A file an earlier release wrote over this program's (shorter, unsealed,
// with values of its own) is that release's file, not a damaged one.
TEST(DamagedConfigurationFiles, AnEarlierReleasesShorterFileIsStillRead)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        ConfigurationRoot root;
        ASSERT_TRUE(CProgramConfiguration().Load());
        const std::string path = kind.computer ? root.ComputerFile() : root.SharedFile();
        {
            CProgramConfiguration store;
            ASSERT_TRUE(store.Load());
            ASSERT_TRUE(kind.computer ? store.WriteComputerConfiguration() : store.WriteSharedConfiguration());
        }
        const std::string field = kind.computer ? "48" : "93";
        ASSERT_EQ(root.Python("make", kind.name, path, "{\"values\": {\"" + field + "\": 1}, \"cut_after\": 200}").exitCode,
                  0);
        root.boxes.clear();
        CProgramConfiguration store;
        ASSERT_TRUE(store.Load());
        EXPECT_TRUE(root.boxes.empty()) << root.boxes[0].text;
        EXPECT_EQ(kind.get(store), 1);
        EXPECT_TRUE(KeptCopies(root.Configs()).empty());
    }
}

}  // namespace
