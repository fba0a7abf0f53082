// The two seams this library offers the layers above: the data-server
// discovery and the image retrievals. Each must say plainly that nothing is
// installed until something is, and reach what is installed afterwards.
#include <gtest/gtest.h>

#include "dicom_client/data_server_discovery.h"
#include "dicom_client/server_entry.h"
#include "import_export_interface/image_retrieval.h"
#include "utility/last_error.h"

namespace {

// Exercises two installable hooks through the free functions that callers use: a callable that
// finds data servers, and a pointer to an IImageRetrieval. An installed hook outlasts the call
// that set it, so each test first puts the hook it needs into a known state, and tests that
// install something take it out again. With nothing installed, discovery gives an empty list,
// while a retrieval call returns FALSE and leaves its reason in OSPLastError.
TEST(DataServerDiscovery, NothingInstalledFindsNothing)
{
    InstallDataServerDiscovery({});
    EXPECT_FALSE(IsDataServerDiscoveryInstalled());
    EXPECT_TRUE(DiscoverDataServers(nullptr).empty());
}

TEST(DataServerDiscovery, InstalledDiscoveryIsAskedWithTheOwner)
{
    HWND seenOwner = nullptr;
    // The callable holds a reference to the local seenOwner, so it must be taken out before this
    // test returns.
    InstallDataServerDiscovery([&seenOwner](HWND owner) {
        seenOwner = owner;
        DiscoveredDataServer answer;
        answer.serverType = 3;
        answer.port = 104;
        answer.serverAeTitle = "KRMDATA";
        answer.clientAeTitle = "WS1";
        answer.host = "192.168.1.20";
        return std::vector<DiscoveredDataServer>{answer};
    });
    EXPECT_TRUE(IsDataServerDiscoveryInstalled());
    // The value is only compared, not used as a window; being non-null, it differs from
    // seenOwner's starting value, so a call that dropped the owner would fail.
    HWND owner = reinterpret_cast<HWND>(0x1234);
    std::vector<DiscoveredDataServer> found = DiscoverDataServers(owner);
    // Taken out ahead of the checks because a failing ASSERT_EQ returns at once and would leave
    // the callable installed with a dangling reference.
    InstallDataServerDiscovery({});
    EXPECT_EQ(seenOwner, owner);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_STREQ(found[0].host, "192.168.1.20");
    EXPECT_EQ(found[0].port, 104u);
    EXPECT_FALSE(IsDataServerDiscoveryInstalled());
}

TEST(ImageRetrieval, NothingInstalledFailsEveryCallWithItsReason)
{
    InstallImageRetrieval(nullptr);
    CKoDicomServerEntry server;
    CKoDicomImageWrapperList images;
    CStringArray paths;
    // One entry beforehand lets the final size of 1 show that the failed list calls neither
    // cleared nor extended the array.
    paths.Add("kept");
    using Call = std::function<BOOL()>;
    const Call calls[] = {
        [&] { return RetrieveFromDICOMServer("1.2", "", "", "", images, server, FALSE, TRUE, FALSE, TRUE); },
        [&] { return RetrieveThroughProxyServer("1.2", "1.2.3", "", images, server, FALSE); },
        [&] { return RetrieveFromLocalDatabase("1.2", "", "", images, FALSE); },
        [&] { return RetrieveFromAdditionalDatabases("/mnt/other", "1.2", "", "", images, FALSE); },
        [&] { return ListImageFilesFromLocalDatabase("1.2", "", "", paths); },
        [&] { return ListImageFilesFromAdditionalDatabase("/mnt/other", "1.2", "", "", paths); },
    };
    for (const Call& call : calls) {
        // Cleared before each call so that the reason found afterwards cannot be left over from
        // the previous one.
        OSPLastError = "";
        EXPECT_FALSE(call());
        EXPECT_STREQ(OSPLastError, kNoImageRetrievalInstalled);
    }
    EXPECT_EQ(images.GetCount(), 0);
    EXPECT_EQ(paths.GetSize(), 1);
}

class CountingRetrieval : public IImageRetrieval {
public:
    BOOL RetrieveFromDICOMServer(const char* study, const char*, const char*, const char*,
                                 CKoDicomImageWrapperList&, const CKoDicomServerEntry& server, BOOL, BOOL modal,
                                 BOOL stays, BOOL) override {
        lastStudy = study;
        lastServer = server.m_name;
        lastModal = modal;
        lastStays = stays;
        return TRUE;
    }
    BOOL RetrieveThroughProxyServer(const char*, const char*, const char*, CKoDicomImageWrapperList&,
                                    const CKoDicomServerEntry&, BOOL) override { return TRUE; }
    BOOL RetrieveFromLocalDatabase(const char*, const char*, const char*, CKoDicomImageWrapperList&,
                                   BOOL) override { return TRUE; }
    BOOL RetrieveFromAdditionalDatabases(const char*, const char*, const char*, const char*,
                                         CKoDicomImageWrapperList&, BOOL) override { return TRUE; }
    BOOL ListImageFilesFromLocalDatabase(const char*, const char*, const char*, CStringArray& paths) override {
        paths.Add("/images/a.dcm");
        return TRUE;
    }
    BOOL ListImageFilesFromAdditionalDatabase(const char*, const char*, const char*, const char*,
                                              CStringArray&) override { return TRUE; }
    // CString members keep their own text, so the arguments stay readable after the recorded call
    // has returned.
    CString lastStudy, lastServer;
    BOOL lastModal = FALSE, lastStays = FALSE;
};

TEST(ImageRetrieval, InstalledRetrievalReceivesTheCallsUntilTakenOut)
{
    CountingRetrieval retrieval;
    // The hook points at a local object, which must stay alive until the null install below.
    InstallImageRetrieval(&retrieval);
    CKoDicomServerEntry server;
    server.m_name = "PACS";
    CKoDicomImageWrapperList images;
    CStringArray paths;
    // The flags alternate, so modal arrives TRUE and stays FALSE; a shift by one position would
    // reverse both.
    EXPECT_TRUE(RetrieveFromDICOMServer("1.2.3", "", "", "", images, server, FALSE, TRUE, FALSE, TRUE));
    EXPECT_TRUE(ListImageFilesFromLocalDatabase("1.2.3", "", "", paths));
    InstallImageRetrieval(nullptr);
    EXPECT_STREQ(retrieval.lastStudy, "1.2.3");
    EXPECT_STREQ(retrieval.lastServer, "PACS");
    EXPECT_TRUE(retrieval.lastModal);
    EXPECT_FALSE(retrieval.lastStays);
    EXPECT_EQ(paths.GetSize(), 1);
    // The fake would answer TRUE here, so FALSE shows that calls no longer reach it.
    EXPECT_FALSE(RetrieveFromLocalDatabase("1.2.3", "", "", images, FALSE));
}

}  // namespace
