// The data source list and its file, against records python's struct writes.
#include <gtest/gtest.h>

#include "configuration/data_sources.h"
#include "configuration/program_configuration.h"
#include "configuration_test_root.h"
#include "test_server_list.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

using qm::test::ConfigurationRoot;
using qm::test::MemoryServerList;
using ServerListInstall = qm::test::Installed<IDicomServerList, InstallDicomServerList>;

// count, then "kind:name" records of 260 bytes; extra bytes as hex after them.
std::string PythonFile(const std::string& path, int count, const std::vector<std::string>& records,
                       const std::string& tail = "")
{
    std::string list = "[";
    for (const std::string& record : records)
        list += "'" + record + "',";
    list += "]";
    const std::string script = "import struct, sys\n"
                               "out = struct.pack('<i', " + std::to_string(count) + ")\n"
                               "for r in " + list + ":\n"
                               "    kind, name = r.split(':', 1)\n"
                               "    out += struct.pack('<i256s', int(kind), name.encode())\n"
                               "out += bytes.fromhex('" + tail + "')\n"
                               "open(sys.argv[1], 'wb').write(out)\n";
    const auto result = qm::test::RunCommand({"python3", "-c", script, path});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return qm::test::ReadWhole(path);
}

class DataSources : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.servers = {MemoryServerList::Server("PACS", 3), MemoryServerList::Server("Store only", 1),
                        MemoryServerList::Server("Off", 2, FALSE), MemoryServerList::Server("Archive", 2)};
        std::filesystem::create_directories(root.Configs());
        theConfiguration.m_sharedDataSourceList = 1;
    }
    void TearDown() override
    {
        theConfiguration.m_sharedDataSourceList = 1;
        theDataSources.Clear();
    }
    std::string SharedPath() const { return (root.Configs() / "DataSources.CFG").string(); }

    ConfigurationRoot root;
    MemoryServerList list;
    ServerListInstall installed{&list};
};

TEST_F(DataSources, SavedBytesEqualPythons)
{
    const std::string python = PythonFile(SharedPath(), 2, {"1:PACS", "0:<Local Database>"});
    CDataSources sources;
    ASSERT_TRUE(sources.Load());
    ASSERT_EQ(sources.GetEntries().size(), 2u);
    std::filesystem::remove(SharedPath());
    ASSERT_TRUE(sources.Save());
    EXPECT_EQ(qm::test::ReadWhole(SharedPath()), python);
    for (const auto& entry : std::filesystem::directory_iterator(root.Configs()))
        EXPECT_EQ(entry.path().filename(), "DataSources.CFG");
}

struct ListCase {
    const char* name;
    int count;
    std::vector<std::string> records;
    const char* tail;
    std::vector<std::string> expected;
};

TEST_F(DataSources, LoadedLists)
{
    const std::vector<std::string> defaults = {"PACS", "Archive", "<Local Database>"};
    const ListCase cases[] = {
        {"no file", -1, {}, "", defaults},
        {"count 0", 0, {}, "", defaults},
        {"three said, two there", 3, {"1:Archive", "1:Off"}, "0102", {"Archive", "Off"}},
        {"count beyond the file", 0x7FFFFFFF, {"1:PACS"}, "", {"PACS"}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(SharedPath());
        if (c.count >= 0)
            PythonFile(SharedPath(), c.count, c.records, c.tail);
        CDataSources sources;
        EXPECT_TRUE(sources.Load());
        std::vector<std::string> names;
        for (const _DataSourceEntry& entry : sources.GetEntries())
            names.push_back(entry.name);
        EXPECT_EQ(names, c.expected);
    }
}

TEST_F(DataSources, NamesMatchWithoutCaseAndOnlyQueryableServersAreUsed)
{
    PythonFile(SharedPath(), 4, {"1:pacs", "1:Off", "1:Store only", "0:<Local Database>"});
    CDataSources sources;
    ASSERT_TRUE(sources.Load());
    EXPECT_EQ(sources.Find("PACS"), 0);
    EXPECT_EQ(sources.Find("<local database>"), 3);
    EXPECT_EQ(sources.Find("Archive"), -1);
    std::vector<CDicomServerDefinition> servers;
    sources.GetServers(servers);
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_STREQ(servers[0].name.GetString(), "PACS");

    sources.AddServer("PACS");  // there already, in another case
    sources.RemoveLocalDatabase();
    sources.AddServer("Archive");
    sources.Remove("off");
    std::vector<std::string> names;
    for (const _DataSourceEntry& entry : sources.GetEntries())
        names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"pacs", "Store only", "Archive"}));
}

TEST_F(DataSources, SharedOrPerNameFileAndReloadOnChange)
{
    const std::string perName =
        (root.Configs() / (theConfiguration.GetConfigurationName() + "_DataSources.CFG").GetString()).string();
    theConfiguration.m_sharedDataSourceList = 0;
    CDataSources sources;
    EXPECT_EQ(std::string(sources.GetFilePath().GetString()), perName);
    PythonFile(perName, 1, {"1:Archive"});
    ASSERT_TRUE(sources.ReloadIfChanged());
    ASSERT_EQ(sources.GetEntries().size(), 1u);
    theConfiguration.m_sharedDataSourceList = 1;
    EXPECT_EQ(std::string(sources.GetFilePath().GetString()), SharedPath());

    theConfiguration.m_sharedDataSourceList = 0;
    sources.AddLocalDatabase();
    EXPECT_TRUE(sources.ReloadIfChanged());  // unchanged file: the edit stays
    EXPECT_EQ(sources.GetEntries().size(), 2u);
    PythonFile(perName, 2, {"1:PACS", "1:Archive"});
    EXPECT_TRUE(sources.ReloadIfChanged());
    EXPECT_EQ(sources.Find("PACS"), 0);
    sources.Clear();
    EXPECT_EQ(sources.GetRecordedTime(), 0);
    EXPECT_TRUE(sources.ReloadIfChanged());
    EXPECT_EQ(sources.GetEntries().size(), 2u);
}

TEST_F(DataSources, AFailedSaveKeepsTheFileAndTheEdit)
{
    const std::string python = PythonFile(SharedPath(), 1, {"1:PACS"});
    CDataSources sources;
    ASSERT_TRUE(sources.Load());
    sources.AddServer("Archive");
    chmod(root.Configs().c_str(), 0555);
    std::filesystem::create_directories(root.Root() / "blocked");
    const bool root_user = geteuid() == 0;
    if (root_user) {  // permissions do not stop root: the list's file becomes a folder's child
        chmod(root.Configs().c_str(), 0755);
        std::filesystem::remove(SharedPath());
        std::filesystem::create_directories(std::filesystem::path(SharedPath()) / "blocker");
    }
    EXPECT_FALSE(sources.Save());
    chmod(root.Configs().c_str(), 0755);
    EXPECT_EQ(sources.GetEntries().size(), 2u);
    if (!root_user) {
        EXPECT_EQ(qm::test::ReadWhole(SharedPath()), python);
    }
}

}  // namespace
