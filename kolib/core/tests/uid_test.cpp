/*
 * Checks how UIDs are validated, built from a root, an adapter number and a time, or built from a
 * GUID under 2.25. The tests go from the pure formatting functions to the clock, then to the
 * functions that combine them, and last to the C export and several processes at once. Uniqueness
 * under a root rests on the clock, which keeps the last issued time in a guard file shared by the
 * processes. The fixture therefore gives each test a new data root and no organisation root, and
 * puts both settings back afterwards.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Ko/Error.h"
#include "Ko/Identifiers.h"
#include "identifiers.h"
#include "kocore/strings.h"
#include "runtime_utils.h"
#include "uid.h"

namespace uid_test {

namespace fs = std::filesystem;

// A fresh data root and no organisation root for each test.
class Uids : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "ko-uid-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        // The value is copied because setenv below may invalidate the pointer; the flag keeps an
        // unset variable apart from one set to empty text.
        const char* old = std::getenv("QUILLMOSS_DATA_ROOT");
        m_hadDataRoot = old != nullptr;
        if (old)
            m_oldDataRoot = old;
        setenv("QUILLMOSS_DATA_ROOT", (m_root / "data").c_str(), 1);
        m_oldOrganisation = Vu::OrganisationUidRoot();
        Vu::SetOrganisationUidRoot(std::nullopt);
    }
    void TearDown() override
    {
        Vu::SetOrganisationUidRoot(m_oldOrganisation);
        if (m_hadDataRoot)
            setenv("QUILLMOSS_DATA_ROOT", m_oldDataRoot.c_str(), 1);
        else
            unsetenv("QUILLMOSS_DATA_ROOT");
        fs::remove_all(m_root);
    }

    static std::string LastErrorMessage()
    {
        Ko::Error error;
        if (!error.Get())
            return {};
        Vu::StringHolder text;
        error->GetMessage(text.ReleaseAndGetAddressOf());
        return std::string(text.View());
    }

    fs::path m_root;
    bool m_hadDataRoot = false;
    std::string m_oldDataRoot;
    std::optional<std::string> m_oldOrganisation;
};

TEST_F(Uids, ValidityRules)
{
    for (const char* good : {"0", "1.2.3", "2.25.0", "1.2.840.10008.1.2.1", "10.0.1"})
        EXPECT_TRUE(Vu::IsValidDicomUid(good)) << good;
    // Zero may stand alone as a component or inside one, as in 10.0.1, but may not lead one, as in
    // 1.02.
    for (const char* bad : {"", "1.", ".1", "1..2", "1.02", "01", "1.a", "1 2", "1,2"})
        EXPECT_FALSE(Vu::IsValidDicomUid(bad)) << bad;
    EXPECT_TRUE(Vu::IsValidDicomUid(std::string(64, '1')));
    EXPECT_FALSE(Vu::IsValidDicomUid(std::string(65, '1')));
}

TEST_F(Uids, FieldsOfTheAdapterAndTimeForm)
{
    Vu::CalendarFields t;
    t.year = 2024;
    t.month = 3;
    t.day = 5;
    t.hour = 10;
    t.minute = 15;
    t.second = 30;
    t.millisecond = 250;
    // Fields are written without padding: March is 3 and no milliseconds is 0, since 03 or 000
    // would break the rule against leading zeros.
    EXPECT_EQ(Vu::AdapterTimeUid("1.2.3", 1, t), "1.2.3.1.2024.3.5.10.15.30.250");
    t.millisecond = 0;
    EXPECT_EQ(Vu::AdapterTimeUid("1.2.3", 0, t), "1.2.3.0.2024.3.5.10.15.30.0");
}

TEST_F(Uids, UuidFormIsTheGuidAsOneLittleEndianNumber)
{
    GUID guid{};
    EXPECT_EQ(Vu::UuidDicomUid(guid), "2.25.0");
    // Byte 0 is the lowest: 1 there gives 1, and a 1 in byte 1 as well adds 256, giving 257.
    reinterpret_cast<uint8_t*>(&guid)[0] = 1;
    EXPECT_EQ(Vu::UuidDicomUid(guid), "2.25.1");
    reinterpret_cast<uint8_t*>(&guid)[1] = 1;
    EXPECT_EQ(Vu::UuidDicomUid(guid), "2.25.257");
    std::memset(&guid, 0xFF, sizeof guid);
    // 2^128 - 1 has 39 digits; with the five characters of the prefix that makes 44, so this form
    // fits the limit of 64 for every GUID.
    const std::string largest = Vu::UuidDicomUid(guid);
    EXPECT_EQ(largest, "2.25.340282366920938463463374607431768211455");
    EXPECT_EQ(largest.size(), 44u);

    const std::string uid = Vu::MakeUuidDicomUid();
    EXPECT_EQ(uid.rfind("2.25.", 0), 0u);
    EXPECT_LE(uid.size(), 44u);
    EXPECT_TRUE(Vu::IsValidDicomUid(uid));
}

TEST_F(Uids, ClockNeverReissuesATime)
{
    // Times relative to whatever this process has issued already.
    const int64_t base = Vu::UidClock::Issue(0) + 1000;
    // The answer is the asked time if it is later than the last one issued, otherwise the last one
    // plus 1. Asking for base - 600 after base + 1 thus gives base + 2.
    EXPECT_EQ(Vu::UidClock::Issue(base), base);
    EXPECT_EQ(Vu::UidClock::Issue(base), base + 1);    // same millisecond
    EXPECT_EQ(Vu::UidClock::Issue(base - 600), base + 2);  // clock went back
    EXPECT_EQ(Vu::UidClock::Issue(base + 4000), base + 4000);
    // The last time lives in the guard file, little-endian, for other processes.
    const Vu::Bytes guard = Vu::ReadWholeFile(Vu::UidClock::GuardPath());
    ASSERT_EQ(guard.size(), 8u);
    uint64_t stored = 0;
    for (int i = 7; i >= 0; --i)
        stored = stored << 8 | guard[i];
    EXPECT_EQ(stored, static_cast<uint64_t>(base + 4000));

    // Another process (or a restarted one) continues after it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(Vu::UidClock::Issue(base + 3000) == base + 4001 ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The parent last issued base + 4000 itself, so only the guard file can tell it that the child
    // has used base + 4001.
    EXPECT_EQ(Vu::UidClock::Issue(base + 3999), base + 4002);
}

TEST_F(Uids, DamagedGuardIsNotTakenForAnIssuedTime)
{
    const int64_t base = Vu::UidClock::Issue(0) + 1000;
    // Read as a number this would be the largest 64-bit value, or -1 if signed. Issue must ignore
    // it and give the asked time, then count on from there.
    const uint8_t damaged[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    Vu::WriteWholeFile(Vu::UidClock::GuardPath(), damaged, sizeof damaged);
    EXPECT_EQ(Vu::UidClock::Issue(base), base);
    EXPECT_EQ(Vu::UidClock::Issue(base), base + 1);
}

TEST_F(Uids, UnderARoot)
{
    const std::string a = Vu::MakeDicomUid("1.2.3");
    const std::string b = Vu::MakeDicomUid("1.2.3");
    EXPECT_NE(a, b);
    for (const std::string& uid : {a, b}) {
        EXPECT_EQ(uid.rfind("1.2.3.", 0), 0u) << uid;
        EXPECT_TRUE(Vu::IsValidDicomUid(uid)) << uid;
        // root, address and seven time fields
        EXPECT_EQ(std::count(uid.begin(), uid.end(), '.'), 2 + 8) << uid;
    }
    const std::string address = std::to_string(Vu::AdapterAddressNumber(Vu::NetworkState::Get().Adapters()));
    // Position 6 follows "1.2.3.". The closing dot keeps an address such as 12 from matching the
    // start of 123.
    EXPECT_EQ(a.substr(6, address.size() + 1), address + ".");

    EXPECT_THROW(Vu::MakeDicomUid("1.02.3"), std::invalid_argument);
    EXPECT_THROW(Vu::MakeDicomUid("1.2.x"), std::invalid_argument);
}

TEST_F(Uids, OrganisationRootAndFallbacks)
{
    // No organisation root set: the UUID form, with the cause recorded.
    std::string uid = Vu::CreateDicomUid(std::nullopt);
    EXPECT_EQ(uid.rfind("2.25.", 0), 0u);
    EXPECT_NE(LastErrorMessage().find("organisation UID root"), std::string::npos);

    Vu::SetOrganisationUidRoot("1.2.826.0.1");
    uid = Vu::CreateDicomUid(std::nullopt);
    EXPECT_EQ(uid.rfind("1.2.826.0.1.", 0), 0u) << uid;
    // An empty root counts as none, while an explicit one, even 2.25, goes before the organisation
    // root.
    EXPECT_EQ(Vu::CreateDicomUid(std::string_view("")).rfind("1.2.826.0.1.", 0), 0u);
    EXPECT_EQ(Vu::CreateDicomUid(std::string_view("2.25")).rfind("2.25.", 0), 0u);

    // A root so long that the fields would pass 64 characters.
    const std::string longRoot = "1.2.826.0.1.3680043.9.7133.1.2.3.4.5.6.7.8.9.10.11";
    uid = Vu::CreateDicomUid(longRoot);
    EXPECT_EQ(uid.rfind("2.25.", 0), 0u) << uid;
    EXPECT_LE(uid.size(), 64u);
    EXPECT_NE(LastErrorMessage().find("64"), std::string::npos) << LastErrorMessage();
}

TEST_F(Uids, ExportsReturnLibraryStrings)
{
    Vu::StringHolder uid;
    Vu::StringHolder root(Vu::NewString(std::string_view("2.25")));
    ASSERT_EQ(Ko_CreateDicomUid(root.Get(), uid.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(uid.View().substr(0, 5), "2.25.");
    Vu::StringHolder plainRoot(Vu::NewString(std::string_view("1.2.3")));
    ASSERT_EQ(Ko_CreateDicomUid(plainRoot.Get(), uid.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(uid.View().substr(0, 6), "1.2.3.");
    EXPECT_EQ(Ko_CreateDicomUid(plainRoot.Get(), nullptr), E_INVALIDARG);
    Vu::StringHolder badRoot(Vu::NewString(std::string_view("1.2.03")));
    // The holder drops its old string before the call, so null afterwards shows that the failed
    // call handed out nothing.
    EXPECT_EQ(Ko_CreateDicomUid(badRoot.Get(), uid.ReleaseAndGetAddressOf()), E_INVALIDARG);
    EXPECT_EQ(uid.Get(), nullptr);
}

// Several processes making UIDs at once, under one root and under 2.25: no
// UID twice, and every one valid by pydicom's validator.
TEST_F(Uids, ConcurrentProcessesMakeNoDuplicate)
{
    constexpr int kProcesses = 4;
    constexpr int kEach = 300;
    const char* roots[kProcesses] = {"1.2.3", "1.2.3", "1.2.3", "2.25"};
    std::vector<pid_t> children;
    // All children start before the first wait, so their work can overlap; each has its own file,
    // so lines cannot mix.
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::ofstream out((m_root / ("uids-" + std::to_string(p) + ".txt")).string());
            for (int i = 0; i < kEach; ++i)
                out << Vu::CreateDicomUid(std::string_view(roots[p])) << '\n';
            // _exit runs no destructors, so the stream must be closed first to reach the file; its
            // state then also covers write errors.
            out.close();
            _exit(out ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    std::set<std::string> seen;
    std::ofstream all((m_root / "all.txt").string());
    for (int p = 0; p < kProcesses; ++p) {
        std::ifstream in((m_root / ("uids-" + std::to_string(p) + ".txt")).string());
        std::string uid;
        int count = 0;
        while (std::getline(in, uid)) {
            ++count;
            EXPECT_LE(uid.size(), 64u);
            EXPECT_TRUE(seen.insert(uid).second) << "duplicate " << uid;
            all << uid << '\n';
        }
        EXPECT_EQ(count, kEach);
    }
    all.close();

    const std::string command = std::string("/usr/bin/python3 ") + QM_SOURCE_DIR +
                                "/kolib/core/tests/data/uid_validate.py " + (m_root / "all.txt").string() + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string report;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe))
        report += buffer;
    EXPECT_EQ(pclose(pipe), 0) << report;
    // 1200 is kProcesses * kEach, so this text must change with either constant.
    EXPECT_NE(report.find("1200 UIDs checked, 0 failures"), std::string::npos) << report;
}

}  // namespace uid_test
