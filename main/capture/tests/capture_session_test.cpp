/*
 * Checks how a capture session starts, with fakes in place of the program's services. The fixture
 * hooks a fake service object and a main-window lookup into the globals, and Begin() then pulls
 * its state through them: a server UID, the open patient's extra record, the database information
 * and the window's two lists. The fakes write what they are asked into one shared event list, so
 * the tests can check the order of calls as well as the result. TearDown unhooks both, since they
 * point into the fixture.
 */
#include "capture/capture_session.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Stand-ins for the DICOM layer, the databases and the configuration. A
// dataset is any address; its elements live in a table here.
struct FakeDataset {
    std::map<DWORD, std::vector<std::string>> values;
    // The address is only a token. The fakes cast it back to FakeDataset, and it must not be used
    // as a real dataset.
    Ko::Dicom::IDataset* handle() { return reinterpret_cast<Ko::Dicom::IDataset*>(this); }
};

// Writes into the services' event list through a borrowed pointer, so its clear and read can be
// ordered against the lookup. The services therefore have to outlive the session that holds this
// object.
struct FakeDatabaseInfo : ICaptureDatabaseInfo {
    std::vector<std::string>* log;
    CString name;
    explicit FakeDatabaseInfo(std::vector<std::string>* events) : log(events) {}
    void Clear() override
    {
        name.Empty();
        log->push_back("clear");
    }
    BOOL Read(const char* folder) override
    {
        log->push_back(std::string("read ") + folder);
        name = "Read from " + CString(folder);
        return TRUE;
    }
};

// The public fields are what a test sets before Begin() and reads after it; events and lastRoot
// record what the session asked for.
struct FakeServices : ICaptureSessionServices {
    BOOL uidServerUsed = FALSE;
    BOOL serverReached = TRUE;
    int uidCount = 0;
    FakeDataset* patient = nullptr;
    struct ExtraRecord {
        std::string id, name, sex;
        double birth;
        uint32_t slot;
        BYTE firstByte;
    };
    std::vector<ExtraRecord> extraInfo;
    std::vector<std::string> events;
    std::string lastRoot;

    BOOL IsUidServerUsed() override { return uidServerUsed; }
    CString GetUidRoot() override { return "1.2.826.0.1.3680043.10.999"; }
    // The two answers differ, so a test can tell whether the session asked for the expanded
    // folder.
    CString GetDatabaseFolder(BOOL expand) override { return expand ? "/data/Databases" : "%DATA%/Databases"; }
    // Counts up: the first UID is the root plus ".1", the next ".2". Tests that compare UIDs set
    // uidCount back to 0 first.
    CString GenerateUidWithRoot(const char* root) override
    {
        lastRoot = root;
        return CString(root) + "." + CString(std::to_string(++uidCount).c_str());
    }
    BOOL WasUidServerReached() override { return serverReached; }
    // A null patient field stands for no open patient.
    Ko::Dicom::IDataset* GetOpenPatientDataset() override { return patient ? patient->handle() : nullptr; }
    CString GetDicomString(Ko::Dicom::IDataset* dataset, DWORD tag, BOOL join, const char* separator) override
    {
        auto& values = reinterpret_cast<FakeDataset*>(dataset)->values;
        auto it = values.find(tag);
        if (it == values.end() || it->second.empty())
            return CString();
        std::string text = it->second[0];
        // Without join only the first value is returned: {"IO", "DX"} gives "IO", and with join
        // and "/" it gives "IO/DX".
        for (size_t i = 1; join && i < it->second.size(); ++i)
            text += separator + it->second[i];
        return text.c_str();
    }
    double GetDicomDate(Ko::Dicom::IDataset* dataset, DWORD tag) override
    {
        const CString text = GetDicomString(dataset, tag, FALSE, "");
        // Dates are kept in the table as plain numbers, so "29000" becomes 29000.0 and a missing
        // element 0.
        return text.IsEmpty() ? 0.0 : std::stod(text.GetString());
    }
    // All four values have to match for a hit, which returns the slot and marks the record's first
    // byte. A miss returns -1.
    int FindPatientExtraInfo(const char* id, const char* name, double birthDate, const char* sex,
                             _KRMPatientExtraInfoSlot& found) override
    {
        events.push_back(std::string("find ") + id + "|" + name + "|" + std::to_string(int(birthDate)) + "|" + sex);
        for (const ExtraRecord& record : extraInfo) {
            if (record.id == id && record.name == name && record.sex == sex && record.birth == birthDate) {
                found.slot = record.slot;
                std::memset(found.record, 0, sizeof(found.record));
                found.record[0] = record.firstByte;
                return static_cast<int>(record.slot);
            }
        }
        found.record[5] = 0xEE;  // a failed lookup may leave traces in the out record
        return -1;
    }
    std::unique_ptr<ICaptureDatabaseInfo> CreateDatabaseInfo() override
    {
        return std::make_unique<FakeDatabaseInfo>(&events);
    }
};

struct FakeMainWindow : ICaptureMainWindow {
    CStringArray texts;
    // The window's own address serves as the list pointer. It is compared but never followed, so
    // no real list is needed.
    CKoDicomImageWrapperList* series = reinterpret_cast<CKoDicomImageWrapperList*>(this);
    CKoDicomImageWrapperList* GetOpenSeries() override { return series; }
    CStringArray* GetCaptureTextList() override { return &texts; }
};

FakeMainWindow* g_mainWindow = nullptr;
ICaptureMainWindow* LookUpMainWindow()
{
    return g_mainWindow;
}

// Looks at the raw bytes of the whole slot, so a leftover in any field shows, not just in those
// the tests name.
bool AllZero(const _KRMPatientExtraInfoSlot& slot)
{
    const auto* bytes = reinterpret_cast<const BYTE*>(&slot);
    for (size_t i = 0; i < sizeof(slot); ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}

class CaptureSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        patient.values = {{kTagPatientName, {"Doe^Jane"}},
                          {kTagPatientID, {"P-17"}},
                          {kTagPatientBirthDate, {"29000"}},
                          {kTagPatientSex, {"F"}}};
        services.patient = &patient;
        OSPSetCaptureSessionServices(&services);
        OSPSetCaptureMainWindowLookup(&LookUpMainWindow);
        g_mainWindow = nullptr;
    }
    void TearDown() override
    {
        OSPSetCaptureSessionServices(nullptr);
        OSPSetCaptureMainWindowLookup(nullptr);
        g_mainWindow = nullptr;
    }
    // The fields a session shows, for comparing two states.
    static std::string State(const CCaptureSession& s)
    {
        // Pointers become words, because a state compared between two sessions should say whether
        // a list is there and not where. After one Begin() with patient slot 3 and first byte 0x11
        // the record part reads "3,17".
        std::string text = std::to_string(s.GetImageNumber()) + "|" + s.GetServerUid().GetString() + "|" +
                           std::to_string(s.GetSeriesFlagA()) + std::to_string(s.GetSeriesFlagB()) + "|" +
                           std::to_string(s.GetFirstEntry()) + "|" + std::to_string(s.IsPatientFound()) + "|" +
                           std::to_string(s.GetPatientRecord().slot) + "," +
                           std::to_string(s.GetPatientRecord().record[0]) + "|" +
                           std::to_string(s.GetImagesInCapture()) + "|" + (s.GetOpenSeries() ? "series" : "-") +
                           (s.GetCaptureTextList() ? "texts" : "-");
        return text;
    }
    FakeDataset patient;
    FakeServices services;
};

TEST_F(CaptureSession, ANewSessionIsClearedAndOwnsNoDatabaseInfoYet)
{
    CCaptureSession session;
    // Image numbers start at 1, before Begin() as well as after it.
    EXPECT_EQ(session.GetImageNumber(), 1u);
    EXPECT_TRUE(session.GetServerUid().IsEmpty());
    EXPECT_EQ(session.GetOpenSeries(), nullptr);
    EXPECT_EQ(session.GetCaptureTextList(), nullptr);
    EXPECT_FALSE(session.IsPatientFound());
    EXPECT_TRUE(AllZero(session.GetPatientRecord()));
    EXPECT_EQ(session.GetFirstEntry(), 0u);
    EXPECT_EQ(session.GetImagesInCapture(), 0u);
}

TEST_F(CaptureSession, BeginResetsWhatAnEarlierCaptureLeft)
{
    CCaptureSession session;
    // The two flags get different values, so getters that mix them up would be noticed.
    session.SetDateOverwriteFlags(1, 2);
    session.SetFirstEntry(77);
    session.SetImageNumber(9);
    session.SetImagesInCapture(4);
    EXPECT_EQ(session.GetSeriesFlagA(), 1);
    EXPECT_EQ(session.GetSeriesFlagB(), 2);
    session.Begin();
    EXPECT_EQ(session.GetSeriesFlagA(), 0);
    EXPECT_EQ(session.GetSeriesFlagB(), 0);
    EXPECT_EQ(session.GetFirstEntry(), 0u);
    EXPECT_EQ(session.GetImageNumber(), 1u);
    EXPECT_EQ(session.GetImagesInCapture(), 0u);
}

TEST_F(CaptureSession, TheServerUidIsKeptOnlyWhenTheServerIssuedIt)
{
    struct Case {
        BOOL used, reached;
        const char* uid;
    };
    // In the last row the fake still hands out a UID, but the server was not reached, so the
    // session has to drop it and stay empty.
    const Case cases[] = {
        {FALSE, TRUE, ""},
        {TRUE, TRUE, "1.2.826.0.1.3680043.10.999.1"},
        {TRUE, FALSE, ""},
    };
    for (const Case& c : cases) {
        services.uidServerUsed = c.used;
        services.serverReached = c.reached;
        // Brings the count back, so that the row with a server ends in ".1" wherever it stands in
        // the table.
        services.uidCount = 0;
        CCaptureSession session;
        session.Begin();
        EXPECT_STREQ(session.GetServerUid(), c.uid) << c.used << c.reached;
    }
    EXPECT_EQ(services.lastRoot, "1.2.826.0.1.3680043.10.999");
}

TEST_F(CaptureSession, TheOpenPatientIsLookedUpInTheExtraInformation)
{
    services.extraInfo = {{"P-17", "Doe^Jane", "F", 29000, 42, 0x5A}};
    CCaptureSession session;
    session.Begin();
    EXPECT_TRUE(session.IsPatientFound());
    EXPECT_EQ(session.GetPatientRecord().slot, 42u);
    EXPECT_EQ(session.GetPatientRecord().record[0], 0x5A);
    // The events of one Begin() are clear, find and read, so the lookup is at index 1. Its text
    // shows that all four patient values were passed on.
    EXPECT_EQ(services.events[1], "find P-17|Doe^Jane|29000|F");
}

TEST_F(CaptureSession, APatientNotFoundLeavesTheRecordZeroFilled)
{
    // Only the ID differs, P-18 against P-17. The fake then misses and leaves 0xEE in the record,
    // which the session has to wipe.
    services.extraInfo = {{"P-18", "Doe^Jane", "F", 29000, 42, 0x5A}};
    CCaptureSession session;
    session.Begin();
    EXPECT_FALSE(session.IsPatientFound());
    EXPECT_TRUE(AllZero(session.GetPatientRecord()));
    // Without an open patient nothing is looked up.
    services.patient = nullptr;
    // Drops the first round's lookup, which would otherwise fail the loop below.
    services.events.clear();
    session.Begin();
    EXPECT_FALSE(session.IsPatientFound());
    for (const std::string& event : services.events)
        EXPECT_NE(event.rfind("find", 0), 0u) << event;
}

TEST_F(CaptureSession, TheDatabaseInfoIsClearedAndReadFromTheExpandedFolder)
{
    CCaptureSession session;
    session.Begin();
    ASSERT_NE(session.GetDatabaseInfo(), nullptr);
    // The cast holds because CreateDatabaseInfo() makes nothing but FakeDatabaseInfo.
    EXPECT_STREQ(static_cast<FakeDatabaseInfo*>(session.GetDatabaseInfo())->name, "Read from /data/Databases");
    services.events.clear();
    // A second Begin() has to clear and read again rather than keep what the first one found.
    session.Begin();
    EXPECT_EQ(services.events.front(), "clear");
    EXPECT_EQ(services.events.back(), "read /data/Databases");
}

TEST_F(CaptureSession, TheMainWindowsListsAreTakenWhenThereIsOne)
{
    CCaptureSession session;
    session.Begin();
    EXPECT_EQ(session.GetOpenSeries(), nullptr);
    EXPECT_EQ(session.GetCaptureTextList(), nullptr);
    FakeMainWindow window;
    g_mainWindow = &window;
    session.Begin();
    EXPECT_EQ(session.GetOpenSeries(), window.series);
    EXPECT_EQ(session.GetCaptureTextList(), &window.texts);
    // Once the window is gone, the next Begin() has to let go of its list instead of keeping the
    // old pointer.
    g_mainWindow = nullptr;
    session.Begin();
    EXPECT_EQ(session.GetOpenSeries(), nullptr);
}

TEST_F(CaptureSession, BeginTwiceLeavesTheSameStateAsOnce)
{
    services.uidServerUsed = TRUE;
    services.extraInfo = {{"P-17", "Doe^Jane", "F", 29000, 3, 0x11}};
    FakeMainWindow window;
    g_mainWindow = &window;
    CCaptureSession once;
    once.Begin();
    CCaptureSession twice;
    // Without setting the count back, the second session would get other UIDs than the first and
    // the states would differ for that reason alone.
    services.uidCount = 0;
    twice.Begin();
    services.uidCount = 0;
    twice.Begin();
    EXPECT_EQ(State(twice), State(once));
}

TEST_F(CaptureSession, TheGlobalSessionIsOneObject)
{
    EXPECT_EQ(&OSPGetCaptureSession(), &OSPGetCaptureSession());
}

TEST_F(CaptureSession, DatasetReadersTakeTheFirstValueOrNothing)
{
    FakeDataset image;
    // Modality has two values and the reader has to return the first, "IO".
    image.values = {{kTagSOPInstanceUID, {"1.2.3.4"}}, {kTagModality, {"IO", "DX"}}};
    EXPECT_STREQ(GetDicomSOPInstanceUID(image.handle()), "1.2.3.4");
    EXPECT_STREQ(GetDicomModality(image.handle()), "IO");
    FakeDataset empty;
    EXPECT_TRUE(GetDicomSOPInstanceUID(empty.handle()).IsEmpty());
    EXPECT_TRUE(GetDicomModality(empty.handle()).IsEmpty());
    // A null dataset and, further down, missing services both give an empty text; the image that
    // answered "IO" above gives nothing once the services are unhooked.
    EXPECT_TRUE(GetDicomModality(nullptr).IsEmpty());
    OSPSetCaptureSessionServices(nullptr);
    EXPECT_TRUE(GetDicomModality(image.handle()).IsEmpty());
}

}  // namespace
