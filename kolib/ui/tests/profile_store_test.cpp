// Built-in profiles kept by a server definition in "Servers.config": saved,
// read back by the store and by python3's json, and turned into the
// presentation contexts the definition's associations propose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Ko/DicomServers.h"
#include "Ko/PropertySet.h"
#include "association_data.h"
#include "association_profile.h"
#include "server_store.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"
#include "testsupport/peer_process.h"

namespace profile_store_test {

namespace fs = std::filesystem;
using Ko::Dicom::Services::IServerStore;

constexpr char kCtImage[] = "1.2.840.10008.5.1.4.1.1.2";
constexpr char kJpegLossless[] = "1.2.840.10008.1.2.4.70";

class ProfileStoreTest : public ::testing::Test {
protected:
    // Points both data folders at the temporary root before a test opens a store. The saved
    // environment is a member, so it is constructed before this runs and sees the earlier values.
    void SetUp() override
    {
        setenv("QUILLMOSS_DATA_ROOT", m_root.path().c_str(), 1);
        setenv("XDG_DATA_HOME", m_root.path().c_str(), 1);
    }
    // Where the store is expected to write. The test uses this path for the outside reader, while
    // the store finds the file through the environment.
    fs::path ConfigFile() const { return m_root.path() / "Orvane" / "Servers.config"; }

    qm::test::SavedEnvironment m_saved{"QUILLMOSS_DATA_ROOT", "XDG_DATA_HOME"};
    qm::test::TempFolder m_root{"qm-profiles"};
};

Ko::Handle<IServerStore> OpenStore()
{
    Ko::Handle<IServerStore> store;
    // A failure is recorded but does not stop the test, so the handle can come back empty.
    EXPECT_EQ(Ko_OpenDicomServerStore(store.ReleaseAndGetAddressOf()), S_OK);
    return store;
}

// The contexts the definition named `name` proposes for one service group.
std::vector<std::pair<std::string, std::vector<std::string>>> Proposed(IServerStore* store, const char* name,
                                                                       const char* group)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> contexts;
    Ko::Handle<Ko::Dicom::Services::IServer> found;
    EXPECT_EQ(store->Find(Ko::String(name).Get(), found.ReleaseAndGetAddressOf()), S_OK);
    Ko::Handle<Vu::Dicom::Services::Server> server = Vu::Dicom::Services::Server::From(found.Get());
    // A definition that is not backed by a Server object yields an empty list, which the size
    // checks of the caller then report.
    if (!server.Get())
        return contexts;
    Vu::Dicom::AssociationDataPtr request = Vu::Dicom::Adopt(Vu::Dicom::AssociationData::Create(1));
    // Fills the contexts of an otherwise new request for the one group named, so the result holds
    // nothing from other groups.
    server->ApplyProfile(*request.Get(), group);
    for (const auto& context : request->contexts) {
        std::vector<std::string> transfer;
        // The UIDs are copied into strings because the request does not outlive this function.
        // Their order is kept.
        for (const auto& syntax : context->transferSyntaxes)
            transfer.emplace_back(syntax->uid);
        contexts.emplace_back(std::string(context->abstractSyntax), transfer);
    }
    return contexts;
}

TEST_F(ProfileStoreTest, BuiltInProfilesSurviveServersConfig)
{
    const Ko::Handle<Ko::Dicom::IEnumUid> classes = Vu::Dialogs::OpenProfileStorageClasses();
    const char* keys[] = {"default", "vorir"};
    // Filled in the order of keys, so index k below means the same profile in both.
    std::vector<size_t> storeCounts;
    {
        // The inner scope releases this store before the second one is opened, so the values
        // checked later come from the file.
        Ko::Handle<IServerStore> store = OpenStore();
        ASSERT_TRUE(store.Get());
        for (const char* key : keys) {
            const Ko::PropertySet profile = Vu::Dialogs::BuildBuiltInProfile(key, classes.Get());
            Vu::Dialogs::NormalizeProfileGroups(profile);
            // Counted after normalizing, the form in which the profile is stored.
            storeCounts.push_back(profile.GetValue("Store").GetPropertySet().GetCount());
            Ko::Dicom::Services::Server server;
            const std::string name = std::string("PACS-") + key;
            ASSERT_EQ(store->CreateServer(Ko::String(name.c_str()).Get(), server.ReleaseAndGetAddressOf()), S_OK);
            const Ko::PropertySet set = server.GetProperties();
            set.SetValue("Uri", Ko::Variant("dicom://127.0.0.1:104"));
            set.SetValue("Called", Ko::Variant("STORESCP"));
            Ko::Variant value;
            Ko_InitVariantFromProps(&value, profile.Get());
            // The property is added with the property set type first and then given its value; the
            // profile is nested in the definition and saved with it.
            set.AddProperty("Profile", Ko::VariantTypeProps).SetValue(value);
            ASSERT_EQ(store->Add(server.Get()), S_OK);
        }
        ASSERT_EQ(store->Save(), S_OK);
    }

    // A fresh store reads the profiles back and proposes from them.
    Ko::Handle<IServerStore> store = OpenStore();
    ASSERT_EQ(store->GetCount(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(keys[k]);
        const std::string name = std::string("PACS-") + keys[k];
        const auto stored = Proposed(store.Get(), name.c_str(), "Store");
        ASSERT_EQ(stored.size(), storeCounts[k]);
        // Guards the checks inside the loop, which would pass unnoticed if no context for CT
        // images were proposed.
        bool sawCt = false;
        for (const auto& [abstract, transfer] : stored) {
            const bool lossless = std::find(transfer.begin(), transfer.end(), kJpegLossless) != transfer.end();
            if (abstract == kCtImage) {
                sawCt = true;
                // Index 0 is "default", which offers JPEG Lossless among four transfer syntaxes
                // for CT. Index 1, "vorir", offers the other three.
                EXPECT_EQ(lossless, k == 0);
                EXPECT_EQ(transfer.size(), k == 0 ? 4u : 3u);
            }
            // For "vorir" the rule covers each storage class, not CT alone.
            if (k == 1) {
                EXPECT_FALSE(lossless) << abstract;
            }
        }
        EXPECT_TRUE(sawCt);
        const auto verify = Proposed(store.Get(), name.c_str(), "Verify");
        ASSERT_EQ(verify.size(), 1u);
        // The Verification class, offered with Implicit and Explicit VR Little Endian in that
        // order.
        EXPECT_EQ(verify[0].first, "1.2.840.10008.1.1");
        EXPECT_EQ(verify[0].second, (std::vector<std::string>{"1.2.840.10008.1.2", "1.2.840.10008.1.2.1"}));
        // Retrieve proposes more contexts than Store: two more for "default" and one more for
        // "vorir". This agrees with the script below, which finds the Study Root MOVE class in the
        // first profile and not in the second.
        EXPECT_EQ(Proposed(store.Get(), name.c_str(), "Retrieve").size(), storeCounts[k] + (k == 0 ? 2 : 1));
    }

    // An outside reader finds the same values in the file.
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    // Prints one line per definition. A missing key raises an exception, so the exit code is
    // checked before the text.
    const std::string script =
        "import json,sys\n"
        "d=json.load(open(sys.argv[1]))\n"
        "for k in ('PACS-default','PACS-vorir'):\n"
        "  s=d[k]\n"
        "  p=s['Profile']\n"
        "  print(k, s['Uri'], s['Called'], ' '.join(p['Store']['1.2.840.10008.5.1.4.1.1.2']['Transfer']),"
        " 'move' if '1.2.840.10008.5.1.4.1.2.2.2' in p['Retrieve'] else 'nomove')\n";
    const qm::test::CommandResult read =
        qm::test::RunCommand({"python3", "-c", script, ConfigFile().string()});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    // The transfer syntaxes are joined in the order of the file, so this also pins their order of
    // preference: JPEG 2000 Lossless first and Explicit VR Little Endian last.
    EXPECT_EQ(read.output,
              "PACS-default dicom://127.0.0.1:104 STORESCP 1.2.840.10008.1.2.4.90 1.2.840.10008.1.2.4.70 "
              "1.2.840.10008.1.2.4.50 1.2.840.10008.1.2.1 move\n"
              "PACS-vorir dicom://127.0.0.1:104 STORESCP 1.2.840.10008.1.2.4.90 1.2.840.10008.1.2.4.50 "
              "1.2.840.10008.1.2.1 nomove\n");
}

}  // namespace profile_store_test
