/*
 * Checks the UID generator against a frozen clock, serial number and adapter value, so that whole
 * UIDs can be written down as expected text. The fixture puts the generator's shared state
 * (sources, server settings, organisation root, counter) into a known condition before each test,
 * and Inject then replaces the three sources where a test needs fixed digits. DicomValid is a
 * second, independent judge of the results, and pydicom a third for the bulk run. For the server
 * test, AskServer starts a Python peer, points the generator at its port and returns the UID
 * together with what both sides reported.
 */
#include "dicom_adapters/uid_generation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dicom_test_support.h"

namespace {

constexpr const char* kRoot = "1.2.826.0.1.3680043";

// DICOM's own rule, under which a component "0" is valid (the generator's
// validation refuses it, except in the root).
bool DicomValid(const CString& uid)
{
    // The emptiness test has to come first, because the final-dot test below indexes the last
    // character.
    if (uid.IsEmpty() || uid.GetLength() > kMaxUidLength)
        return false;
    CStringArray parts;
    SplitUidComponents(uid, parts);
    // The splitter returns no empty part for a final dot ("1..2." gives three parts, not four), so
    // the loop below would miss it.
    if (uid[uid.GetLength() - 1] == '.')
        return false;
    for (INT_PTR i = 0; i < parts.GetSize(); ++i) {
        const CString& p = parts[i];
        // SpanIncluding returns the leading run of digits, which differs from the part as soon as
        // one other character occurs. A lone "0" passes, "05" does not. IsEmpty guards p[0].
        if (p.IsEmpty() || (p[0] == '0' && p.GetLength() > 1) || p.SpanIncluding("0123456789") != p)
            return false;
    }
    return true;
}

std::time_t UtcTime(int y, int mo, int d, int h, int mi, int s)
{
    // tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2. timegm
    // reads the fields as UTC whatever TZ says.
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return timegm(&t);
}

class UidGenerationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With TZ at UTC, a conversion to local time gives the same digits that were passed to
        // UtcTime; tzset makes the C library take up the change.
        setenv("TZ", "UTC", 1);
        tzset();
        ResetUidGenerator();
        SetUidServerSettings(FALSE, "", 0, "");
        SetOrganisationUidRoot(kRoot);
    }
    void TearDown() override
    {
        // The generator's state outlives the fixture object, so the injected sources and server
        // settings are dropped here rather than left for the next test.
        SetUidGeneratorSources({});
        SetUidServerSettings(FALSE, "", 0, "");
        ResetUidGenerator();
    }
    void Inject(std::time_t now, const char* serial, uint64_t adapter)
    {
        // The serial is copied into a string that the lambda owns, since the sources are called
        // long after this function has returned. The clock stands still too, so successive UIDs
        // differ only in their last component.
        const std::string serialText = serial;
        SetUidGeneratorSources({[now] { return now; }, [serialText] { return CString(serialText.c_str()); },
                                [adapter] { return adapter; }});
    }
    // As a member it is constructed before SetUp changes TZ and destroyed after TearDown.
    qm::test::SavedEnvironment m_saved{"TZ"};
};

TEST_F(UidGenerationTest, LocalUidsFollowTheLetterSerialAndTimeRules)
{
    struct Case {
        const char* name;
        std::time_t now;
        const char* serial;
        const char* expected;
    };
    const Case cases[] = {
        {"morning", UtcTime(2024, 3, 1, 9, 5, 7), "1A2B3C4D", "1.2.826.0.1.3680043.11223344.74565.20240301.90507.1"},
        {"evening", UtcTime(2024, 3, 1, 19, 5, 7), "1A2B3C4D", "1.2.826.0.1.3680043.11223344.74565.20240301.190507.2"},
        {"after midnight", UtcTime(2024, 3, 1, 0, 5, 7), "1A2B3C4D", "1.2.826.0.1.3680043.11223344.74565.20240301.507.3"},
        {"serial zero", UtcTime(2024, 3, 1, 9, 5, 7), "0", "1.2.826.0.1.3680043.1.74565.20240301.90507.4"},
        {"letters past I", UtcTime(2024, 3, 1, 9, 5, 7), "IJ Z", "1.2.826.0.1.3680043.918.74565.20240301.90507.5"},
    };
    for (const Case& c : cases) {
        Inject(c.now, c.serial, 0x12345);
        EXPECT_STREQ(GenerateUid(), c.expected) << c.name;
    }
    // 0x12345 is 74565; both shifts give zero for so small a value, so folding leaves it
    // unchanged.
    EXPECT_EQ(GetUidStationNumber(), 74565u);
    // The adapter value folds to 20 bits: (v >> 24) ^ (v >> 48) ^ v.
    ResetUidGenerator();
    // Here each term of the fold contributes: in the low 20 bits 0x23344 ^ 0x00011 ^ 0x50000 is
    // 0x73355.
    Inject(UtcTime(2024, 3, 1, 9, 5, 7), "1", 0x0011223344550000ULL);
    EXPECT_EQ(GetUidStationNumber(), ((0x0011223344550000ULL >> 24) ^ (0x0011223344550000ULL >> 48) ^
                                      0x0011223344550000ULL) & 0xFFFFF);
}

TEST_F(UidGenerationTest, LongRootsAndMissingRootsTakeTheTwoFiveForm)
{
    Inject(UtcTime(2024, 3, 1, 9, 5, 7), "1A2B3C4D", 0x12345);
    EXPECT_TRUE(WasUidServerReached());
    // This root has 46 characters, and the local tail for the injected values
    // (".11223344.74565.20240301.90507." and a counter digit) adds at least 32, which makes 78 and
    // exceeds 64. The flag reads TRUE after the reset in SetUp and turns FALSE once a UID has been
    // made without a server.
    const CString longRoot = "1.2.840.113619.2.55.3.604688119.868.1234567890";
    const CString fromLong = GenerateUidWithRoot(longRoot);
    EXPECT_FALSE(WasUidServerReached());
    EXPECT_EQ(fromLong.Find("2.25."), 0) << fromLong.GetString();
    EXPECT_LE(fromLong.GetLength(), kMaxUidLength);
    SetOrganisationUidRoot("");
    const CString withoutRoot = GenerateUid();
    EXPECT_EQ(withoutRoot.Find("2.25."), 0);
    EXPECT_TRUE(ValidateUid(withoutRoot));
    SetOrganisationUidRoot(kRoot);
    // An empty or null root argument means the organisation's root, not the 2.25 form. Find
    // returning 0 means the UID starts with it.
    EXPECT_EQ(GenerateUidWithRoot("").Find(kRoot), 0);
    EXPECT_EQ(GenerateUidWithRoot(nullptr).Find(kRoot), 0);
}

TEST_F(UidGenerationTest, ValidationAndRepair)
{
    struct Case {
        const char* uid;
        const char* root;
        bool valid;
        const char* repaired;
    };
    const std::string long65 = "1." + std::string(63, '2');
    // Repair works by component: non-digits and leading zeros go ("x05" becomes 5), and a
    // component left empty or zero becomes 1. Passing the root exempts its own "0", which the
    // "1.0.2" row shows would otherwise become 1. Length is not repaired: the 65-character UID
    // comes back unchanged and still invalid.
    const Case cases[] = {
        {"1.2.x05.3", nullptr, false, "1.2.5.3"},
        {"1..2", nullptr, false, "1.1.2"},
        {"1.0.2", nullptr, false, "1.1.2"},
        {"1.2.3.", nullptr, false, "1.2.3"},  // a final dot is refused too
        {".1", nullptr, false, "1.1"},
        {"", nullptr, false, ""},
        {"1.2.3", nullptr, true, "1.2.3"},
        {"1.2.826.0.1.05.a", "1.2.826.0.1", false, "1.2.826.0.1.5.1"},  // the root stays
        {long65.c_str(), nullptr, false, long65.c_str()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValidateUid(c.uid) != FALSE, c.valid) << c.uid;
        EXPECT_STREQ(RepairUid(c.uid, c.root), c.repaired) << c.uid;
    }
    CStringArray parts;
    SplitUidComponents("1..2.", parts);
    ASSERT_EQ(parts.GetSize(), 3);
    EXPECT_STREQ(parts[1], "");
}

TEST_F(UidGenerationTest, AppendTimeToUidStaysWithin64Characters)
{
    Inject(UtcTime(2024, 3, 1, 9, 5, 7), "1A2B3C4D", 0x12345);
    EXPECT_STREQ(AppendTimeToUid("1.2.3"), "1.2.3.90507");
    // 62 characters plus ".90507" would be 68, so the time cannot be appended and a new UID is
    // returned instead. An empty UID is treated the same way.
    const std::string long62 = "1.2." + std::string(58, '3');
    const CString replaced = AppendTimeToUid(long62.c_str());
    EXPECT_EQ(replaced.Find(kRoot), 0) << replaced.GetString();  // a new UID under the root
    EXPECT_TRUE(DicomValid(replaced));
    EXPECT_EQ(AppendTimeToUid("").Find(kRoot), 0);
}

TEST_F(UidGenerationTest, AppendTimeToUidAtHourZeroGivesANewValidUid)
{
    // "1.2.3.00507" would have a component with a leading zero.
    Inject(UtcTime(2024, 3, 1, 0, 5, 7), "1A2B3C4D", 0x12345);
    const CString uid = AppendTimeToUid("1.2.3");
    EXPECT_TRUE(DicomValid(uid)) << uid.GetString();
    EXPECT_EQ(uid.Find(kRoot), 0) << uid.GetString();
}

TEST_F(UidGenerationTest, ManyUidsFromOneAndFourThreadsAreUniqueAndValid)
{
    SetOrganisationUidRoot("1.2.826.0.1.3680043.9.7433");
    std::vector<CString> single;
    for (int i = 0; i < 10000; ++i)
        single.push_back(GenerateUid());
    // The four lists exist before any thread starts and each thread fills only its own, so the
    // lists need no lock and the references stay valid. What is shared is the generator.
    std::vector<std::vector<CString>> perThread(4);
    std::vector<std::thread> threads;
    for (auto& list : perThread) {
        threads.emplace_back([&list] {
            for (int i = 0; i < 2500; ++i)
                list.push_back(GenerateUid());
        });
    }
    for (std::thread& t : threads)
        t.join();
    std::set<std::string> seen;
    qm::test::TempFolder folder;
    const std::string listPath = (folder / "uids.txt").string();
    std::ofstream list(listPath);
    // The set spans both runs, so a UID repeated between the single-threaded and the threaded part
    // is caught as well: 10000 + 4 * 2500 gives the 20000 expected below.
    auto add = [&](const CString& uid) {
        EXPECT_LE(uid.GetLength(), kMaxUidLength);
        EXPECT_TRUE(DicomValid(uid)) << uid.GetString();
        EXPECT_TRUE(seen.insert(uid.GetString()).second) << uid.GetString();
        list << uid.GetString() << "\n";
    };
    for (const CString& uid : single)
        add(uid);
    for (const auto& l : perThread)
        for (const CString& uid : l)
            add(uid);
    // Closing flushes the list to disk before Python opens it.
    list.close();
    EXPECT_EQ(seen.size(), 20000u);

    QM_REQUIRE_PEER(qm::test::HavePydicom(), "python3-pydicom");
    // The script is passed to the shell inside double quotes and therefore uses single quotes
    // only. It prints the number of refused UIDs and up to three of them, so success reads "0 []".
    const std::string script =
        "import sys; from pydicom.uid import UID; "
        "bad=[u for u in open(sys.argv[1]).read().split() if not UID(u).is_valid]; print(len(bad), bad[:3])";
    EXPECT_EQ(qm::test::Capture(qm::test::Python() + " -c \"" + script + "\" " + listPath), "0 []\n");
}

// One exchange with the Python server in the given mode.
struct Exchange {
    CString uid;
    BOOL reached;
    std::string serverSaid;
};

Exchange AskServer(const char* mode)
{
    const std::string command = "python3 " + qm::test::DataFile("uid_server.py") + " " + mode + " " + kRoot;
    FILE* server = popen(command.c_str(), "r");
    Exchange result{"", FALSE, ""};
    if (!server)
        return result;
    char line[256] = {};
    // The server's first line is its port number; blocking on it keeps the request from being sent
    // before the port is known. If nothing comes, the empty result fails the caller's check of
    // serverSaid.
    if (!fgets(line, sizeof(line), server)) {
        pclose(server);
        return result;
    }
    SetUidServerSettings(TRUE, "127.0.0.1", static_cast<uint32_t>(std::atoi(line)), "");
    result.uid = GenerateUid();
    // The flag describes the latest generation, so it is read before another UID is made.
    result.reached = WasUidServerReached();
    if (fgets(line, sizeof(line), server))
        result.serverSaid = line;
    pclose(server);
    return result;
}

TEST_F(UidGenerationTest, ServerRepliesAreCheckedAndFallBackToLocalUids)
{
    QM_REQUIRE_PEER(std::system("python3 -c 'import socket' >/dev/null 2>&1") == 0, "python3");
    Inject(UtcTime(2024, 3, 1, 9, 5, 7), "1A2B3C4D", 0x12345);
    struct Case {
        const char* mode;
        BOOL reached;
        const char* uid;  // null: a local UID under the root
    };
    // A refused or missing reply must still yield a UID. The local one is compared only up to the
    // time, because its counter depends on how many were made before.
    const Case cases[] = {
        {"good", TRUE, "1.2.826.0.1.3680043.77.1"},
        {"otherport", TRUE, "1.2.826.0.1.3680043.77.1"},  // the stranger's datagram is ignored
        {"broken", TRUE, "1.2.5.3"},                      // repaired
        {"long", FALSE, nullptr},                         // too long even after repair
        {"zero", FALSE, nullptr},
        {"short", FALSE, nullptr},
        {"long257", FALSE, nullptr},
        {"silent", FALSE, nullptr},
    };
    for (const Case& c : cases) {
        const Exchange e = AskServer(c.mode);
        EXPECT_EQ(e.serverSaid, "request ok\n") << c.mode;
        EXPECT_EQ(e.reached, c.reached) << c.mode;
        if (c.uid)
            EXPECT_STREQ(e.uid, c.uid) << c.mode;
        else
            EXPECT_EQ(e.uid.Find("1.2.826.0.1.3680043.11223344.74565.20240301.90507."), 0) << c.mode << " " << e.uid.GetString();
    }
    // The settings can be saved around a trial and restored.
    SetUidServerSettings(TRUE, "127.0.0.1", 1, "");
    SaveUidServerSettings();
    SetUidServerSettings(FALSE, "", 0, "");
    RestoreUidServerSettings();
    SetUidServerSettings(FALSE, "", 0, "");
}

}  // namespace
