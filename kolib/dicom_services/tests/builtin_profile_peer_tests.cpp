// The built-in association profiles at work: a definition holding "default"
// or "vorir" verifies and stores against storescp -d, whose log lists what
// was proposed; JPEG lossless is offered under "default" only.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "Ko/Ko.h"
#include "association_profile.h"
#include "association_test_support.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"
#include "testsupport/peer_process.h"

namespace builtin_profile_peer_tests {

// Takes over the reference that a create function or `new` gives its caller. The handle adds its
// own and the first is released, so exactly one remains; without the Release the object would
// never be freed. Null yields an empty handle.
template <class I>
Ko::Handle<I> Adopted(I* pointer)
{
    Ko::Handle<I> held(pointer);
    if (pointer)
        pointer->Release();
    return held;
}

Ko::Handle<Ko::Dicom::Services::IService> NewService(IUnknown* over, const GUID& kind)
{
    // `over` is what the service runs on: a server definition here, an association elsewhere.
    // `kind` is the interface ID of the wanted service. A failure marks the test and returns an
    // empty handle, so callers assert on it.
    Ko::Dicom::Services::IService* service = nullptr;
    EXPECT_EQ(Ko_CreateDicomService(over, &kind, &service), S_OK);
    return Adopted(service);
}

// A CT image with the identifiers storescp needs to keep it.
Ko::Handle<Ko::Dicom::IDataset> CtImage()
{
    Ko::Dicom::Dataset dataset;
    const std::pair<uint32_t, const char*> values[] = {
        {0x00080016, "1.2.840.10008.5.1.4.1.1.2"},  {0x00080018, "1.2.826.0.1.3680043.10.1234.70.1"},
        {0x00080060, "CT"},                          {0x00100010, "Profile^Test"},
        {0x0020000D, "1.2.826.0.1.3680043.10.1234.70"}, {0x0020000E, "1.2.826.0.1.3680043.10.1234.70.2"},
    };
    for (const auto& [tag, text] : values) {
        Ko::Handle<Ko::Dicom::IElement> element;
        // The dataset is new and each tag occurs once in the table, so all of these elements are
        // created by this call; 1 is the result expected for that, not S_OK.
        EXPECT_EQ(dataset->GetOrCreate(tag, 0, element.ReleaseAndGetAddressOf()), 1);
        Ko::detail::TextArgument value(text);
        EXPECT_EQ(element->SetString(0, value.string), S_OK);
    }
    return Ko::Handle<Ko::Dicom::IDataset>(dataset.Get());
}

TEST(BuiltInProfilePeer, StorescpSeesTheProfilesContexts)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("storescp"), "DCMTK's storescp");
    const Ko::Handle<Ko::Dicom::IEnumUid> classes = Vu::Dialogs::OpenProfileStorageClasses();
    for (const char* key : {"default", "vorir"}) {
        SCOPED_TRACE(key);
        const bool lossless = std::string(key) == "default";
        // A new folder for each profile, so that the count of exactly one file below is not upset
        // by the image of the round before.
        qm::test::TempFolder stored{"qm-profile-store"};
        int port = 0;
        // The checks at the end read what storescp prints about the proposed contexts, and it
        // prints them only with -d. -od sends the received image to the folder that is counted.
        auto storescp = assoc_test::StartStorescp(port, {"-d", "-od", stored.path().string()});
        ASSERT_TRUE(storescp);

        const Ko::PropertySet profile = Vu::Dialogs::BuildBuiltInProfile(key, classes.Get());
        Vu::Dialogs::NormalizeProfileGroups(profile);
        Ko::PropertySet definition("PACS");
        // The port is known only once storescp is running, so the definition has to be built after
        // the peer was started.
        definition.SetValue("Uri", Ko::Variant(("dicom://127.0.0.1:" + std::to_string(port)).c_str()));
        definition.SetValue("Called", Ko::Variant("SCP"));
        definition.SetValue("Calling", Ko::Variant("KOTEST"));
        Ko::Variant value;
        Ko_InitVariantFromProps(&value, profile.Get());
        definition.AddProperty("Profile", Ko::VariantTypeProps).SetValue(value);
        Ko::Handle<Ko::Dicom::Services::IServer> server;
        ASSERT_EQ(Ko_CreateDicomServer(definition.Get(), server.ReleaseAndGetAddressOf()), S_OK);

        Ko::Handle<Ko::Dicom::Services::IService> verify = NewService(server.Get(), Ko::Dicom::Services::IVerify::IID);
        ASSERT_TRUE(verify.Get());
        Ko::Handle<Ko::Dicom::Services::IDataWriter> responses;
        ASSERT_EQ(Ko_CreateDicomDataWriter(nullptr, responses.ReleaseAndGetAddressOf()), S_OK);
        verify->SetWriter(responses.Get());
        EXPECT_EQ(verify->Run(), S_OK) << storescp->Output();

        Ko::Handle<Ko::Dicom::Services::IService> store = NewService(server.Get(), Ko::Dicom::Services::IStore::IID);
        ASSERT_TRUE(store.Get());
        Ko::Handle<Ko::Dicom::Services::IDataReader> reader;
        ASSERT_EQ(Ko_CreateDicomDataReader(nullptr, reader.ReleaseAndGetAddressOf()), S_OK);
        Ko::Handle<Ko::Dicom::IDataset> image = CtImage();
        // The reader is created empty and filled through its writer face: both are the same
        // object, and what is written comes out again on reading.
        assoc_test::As<Ko::Dicom::Services::IDataWriter>(reader.Get())->Write(image.Get());
        store->SetReader(reader.Get());
        EXPECT_EQ(store->Run(), S_OK) << storescp->Output();
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(stored.path()),
                                std::filesystem::directory_iterator()),
                  1);

        // The log of both associations: verification, then every storage
        // class of the profile with its syntaxes.
        auto releases = [](const std::string& text) {
            // Counts the occurrences in the text. Each search starts one character after the last
            // hit, so the same one is not found twice.
            size_t count = 0;
            for (size_t at = text.find("Association Release"); at != std::string::npos;
                 at = text.find("Association Release", at + 1))
                ++count;
            return count;
        };
        std::string log;
        // storescp is a separate process, and its output can arrive after Run() has returned. This
        // polls up to 100 times at 50 ms, about five seconds, and stops as soon as both releases
        // are there.
        for (int i = 0; i < 100 && releases(log) < 2; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            log = storescp->Output();
        }
        // Two releases because the verification and the store each open and close an association
        // of their own. With fewer the log would be incomplete, and the searches below could miss
        // contexts.
        ASSERT_EQ(releases(log), 2u) << log;
        EXPECT_NE(log.find("=VerificationSOPClass"), std::string::npos);
        EXPECT_NE(log.find("=CTImageStorage"), std::string::npos);
        EXPECT_NE(log.find("=EncapsulatedPDFStorage"), std::string::npos);
        EXPECT_NE(log.find("=JPEG2000LosslessOnly"), std::string::npos);
        // One check for both rounds: the syntax has to be listed for "default" and has to be
        // absent for "vorir", since the search result is compared with `lossless`.
        EXPECT_EQ(log.find("=JPEGLossless:Non-hierarchical-1stOrderPrediction") != std::string::npos, lossless)
            << log;
    }
}

}  // namespace builtin_profile_peer_tests
