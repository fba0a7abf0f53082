// The progression list over files made by the progression tests' own Python
// writer in a fresh data root: the order found, the recently used first, the
// sorted copy, the sensor orientation map, damaged files and repeated loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "capture/progression_manager.h"
#include "capture_test_support.h"
#include "configuration/program_configuration.h"
#include "testsupport/peer_process.h"
#include "utility/folders_scan.h"

namespace progression_manager_test {
namespace {

using qm::capture::CProgressionManager;

// Gives each test its own data root in m_root. The recently used names live in theConfiguration,
// which outlasts a test, so they are emptied on both sides of it: a name left over would move an
// entry to the front and change the order the next test expects.
class Progressions : public ::testing::Test {
protected:
    void SetUp() override { theConfiguration.m_toothProgressions.RemoveAll(); }
    void TearDown() override { theConfiguration.m_toothProgressions.RemoveAll(); }

    // Each "<file>=<name>" becomes a progression file in the program folder.
    void Write(const std::vector<std::string>& specs)
    {
        // The writer takes the target folder after --named and then the specs. The name "!damaged"
        // asks it for a file that the manager must not be able to read.
        std::vector<std::string> argv{"python3", std::string(QM_SOURCE_DIR) + "/controls/tests/data/write_progressions.py",
                                      "--named", m_root.Bin().string()};
        argv.insert(argv.end(), specs.begin(), specs.end());
        const auto result = qm::test::RunCommand(argv);
        // A failed ASSERT leaves only this helper, not the test that called it, so the writer's
        // output is put into the message to explain the failures that follow.
        ASSERT_EQ(result.exitCode, 0) << result.output;
    }
    // The readable files' progression names in the order the folder scan lists them.
    std::vector<std::string> FolderOrder(const std::vector<std::pair<std::string, std::string>>& names)
    {
        // A folder listing has no promised order, so the expected order is taken from a scan and
        // not written out by hand. Files that are not in names, such as Other.txt, add nothing.
        CStringArray files;
        OSPFindFiles(m_root.Bin().c_str(), "*", files, FALSE, TRUE);
        std::vector<std::string> order;
        for (INT_PTR i = 0; i < files.GetSize(); ++i)
            for (const auto& [file, name] : names)
                if (std::filesystem::path(files[i].GetString()).filename() == file)
                    order.push_back(name);
        return order;
    }
    static std::vector<std::string> Names(const CProgressionManager& manager)
    {
        std::vector<std::string> names;
        for (int i = 0; i < manager.GetCount(); ++i)
            names.emplace_back(manager.GetAt(i)->name.GetString());
        return names;
    }

    qm::test::CaptureRoot m_root;
};

TEST_F(Progressions, FoundOrderSortedCopyAndDamagedFilesLeftOutSilently)
{
    Write({"A.Progression=Zeta", "B.Progression=Alpha", "C.Progression=mid", "Broken.Progression=!damaged",
           "Other.txt=Ignored"});
    CProgressionManager manager;
    manager.Reload();
    EXPECT_EQ(Names(manager), FolderOrder({{"A.Progression", "Zeta"}, {"B.Progression", "Alpha"},
                                          {"C.Progression", "mid"}}));
    // The damaged file and the text file are passed over without a message box.
    EXPECT_TRUE(m_root.boxes.empty());

    std::vector<COSPToothProgression*> sorted{nullptr};  // appended to, not replaced
    manager.GetSortedCopy(sorted);
    ASSERT_EQ(sorted.size(), 4u);
    EXPECT_EQ(sorted[0], nullptr);
    // "mid" between "Alpha" and "Zeta" shows that the sort ignores letter case: by byte values "Z"
    // (0x5A) would come before "m" (0x6D).
    EXPECT_STREQ(sorted[1]->name, "Alpha");
    EXPECT_STREQ(sorted[2]->name, "mid");
    EXPECT_STREQ(sorted[3]->name, "Zeta");
    // The manager's own order is untouched by the copy.
    EXPECT_EQ(Names(manager), FolderOrder({{"A.Progression", "Zeta"}, {"B.Progression", "Alpha"},
                                          {"C.Progression", "mid"}}));
    // Both lookups ignore letter case and lead to the same index, that of B.Progression, whose
    // name is Alpha.
    EXPECT_EQ(manager.IndexOfName("ALPHA"), manager.IndexOfFileName("b.progression"));
    EXPECT_EQ(manager.IndexOfName("Broken"), -1);
    EXPECT_EQ(manager.FindByFileName("Broken.Progression"), nullptr);
}

TEST_F(Progressions, RecentlyUsedComeFirstNewestFirst)
{
    Write({"A.Progression=Zeta", "B.Progression=Alpha", "C.Progression=Mid", "D.Progression=Last"});
    // Newest first: Mid, then a name without a file, then Zeta.
    theConfiguration.m_toothProgressions.Add("Zeta");
    theConfiguration.m_toothProgressions.Add("No such progression");
    // Written in lower case on purpose: it still has to match the file's "Mid", and the list goes
    // on showing the file's own spelling.
    theConfiguration.m_toothProgressions.Add("mid");
    CProgressionManager manager;
    manager.Reload();
    std::vector<std::string> rest;
    // The two progressions that were not used lately keep the scan's order behind the recent ones.
    for (const std::string& name : FolderOrder({{"B.Progression", "Alpha"}, {"D.Progression", "Last"}}))
        rest.push_back(name);
    // The name without a file leaves no gap: the recent names Mid, "No such progression", Zeta
    // give just Mid, Zeta.
    std::vector<std::string> expected{"Mid", "Zeta"};
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(Names(manager), expected);

    // A name chosen since takes effect on the next ordering.
    theConfiguration.m_toothProgressions.Add("Last");
    // No file is read again here. The recent names now start Last, mid, so Last overtakes Mid.
    manager.ApplyRecentOrder();
    EXPECT_EQ(Names(manager)[0], "Last");
    EXPECT_EQ(Names(manager)[1], "Mid");
}

TEST_F(Progressions, LoadAddsOnlyNewFilesAndReloadStartsOver)
{
    Write({"A.Progression=Zeta"});
    CProgressionManager manager;
    manager.Load();
    ASSERT_EQ(manager.GetCount(), 1);
    COSPToothProgression* first = manager.GetAt(0);
    // Set so that the next Load can be seen to clear the choice, although it keeps the object that
    // was chosen.
    manager.SetChosenProgression(first);
    manager.Load();
    EXPECT_EQ(manager.GetCount(), 1);
    EXPECT_EQ(manager.GetAt(0), first);  // the same object, not read again
    EXPECT_EQ(manager.GetChosenProgression(), nullptr);

    Write({"B.Progression=Alpha"});
    // The new file's progression is also the most recent one, so Load must both add it and put it
    // in front of Zeta, which was loaded earlier.
    theConfiguration.m_toothProgressions.Add("Alpha");
    manager.Load();
    EXPECT_EQ(Names(manager), (std::vector<std::string>{"Alpha", "Zeta"}));

    // Removed files go only with a reload; a missing folder leaves it empty.
    std::filesystem::remove_all(m_root.Bin());
    manager.Load();
    EXPECT_EQ(manager.GetCount(), 2);
    // Reload empties the list before it looks at the folder, so the two entries that Load kept are
    // gone now.
    manager.Reload();
    EXPECT_EQ(manager.GetCount(), 0);
}

TEST_F(Progressions, FileNameLookupsAndTheSensorOrientationMap)
{
    Write({"FMX_18.Progression=Full mouth", "sensor_orientation_MAP.Progression=Map"});
    CProgressionManager manager;
    manager.Reload();
    COSPToothProgression* fmx = manager.FindByFileName("fmx_18.progression");
    ASSERT_NE(fmx, nullptr);
    EXPECT_STREQ(fmx->name, "Full mouth");
    // ContainsPath is given the path stored in the entry itself, while FindByFileName above takes
    // the bare file name.
    EXPECT_TRUE(manager.ContainsPath(fmx->fileName));
    EXPECT_FALSE(CProgressionManager::IsSensorOrientationMap(fmx));
    const int map = manager.IndexOfName("Map");
    ASSERT_GE(map, 0);
    EXPECT_TRUE(CProgressionManager::IsSensorOrientationMap(manager.GetAt(map)));
    EXPECT_FALSE(CProgressionManager::IsSensorOrientationMap(nullptr));

    // Only the last part of the path counts, and it must match as a whole, letter case aside. Both
    // "/" and "\" separate parts. A folder of that name, a further ending such as ".bak" or a
    // prefix such as "My_" makes the answer false.
    const struct {
        const char* path;
        bool map;
    } cases[] = {
        {"Sensor_Orientation_Map.Progression", true},
        {"SENSOR_ORIENTATION_MAP.PROGRESSION", true},
        {"C:\\QM\\Bin\\sensor_orientation_map.progression", true},
        {"/data/Bin/Sensor_Orientation_Map.Progression", true},
        {"/data/Sensor_Orientation_Map.Progression/FMX.Progression", false},
        {"Sensor_Orientation_Map.Progression.bak", false},
        {"My_Sensor_Orientation_Map.Progression", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bool(CProgressionManager::IsSensorOrientationMapPath(c.path)), c.map) << c.path;
    // A null path is allowed and is simply not the map, just like the null progression above.
    EXPECT_FALSE(CProgressionManager::IsSensorOrientationMapPath(nullptr));
}

}  // namespace
}  // namespace progression_manager_test
