/*
 * Creates the default service provider for a loopback endpoint and checks that it hands back that
 * same endpoint, which interfaces it answers to, and how it reports missing arguments.
 */
#include "dicom_client/default_service_provider.h"

#include <gtest/gtest.h>

#include "Ko/ClientString.h"
#include "Ko/Error.h"

namespace {

Ko::Net::Endpoint Endpoint(int port)
{
    Ko::Net::Endpoint endpoint;
    EXPECT_EQ(Ko_ResolveAddress(Ko::String("127.0.0.1").Get(), port, endpoint.ReleaseAndGetAddressOf()), S_OK);
    return endpoint;
}

TEST(DefaultServiceProvider, InterfacesEndpointAndCredentials)
{
    const Ko::Net::Endpoint endpoint = Endpoint(11112);
    // No credentials are supplied; asking for them must still succeed and give a null handle.
    Ko::Handle<Ko::Dicom::Services::IServiceProvider> provider =
        Ko::Dicom::CreateDefaultServiceProvider(endpoint.Get(), nullptr);
    ASSERT_TRUE(!!provider);
    Ko::Net::Endpoint got;
    EXPECT_EQ(provider->GetEndpoint(got.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(got.Get(), endpoint.Get());
    Ko::Handle<Ko::ICredentials> credentials;
    EXPECT_EQ(provider->GetCredentials(credentials.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_FALSE(!!credentials);

    struct Case {
        GUID iid;
        HRESULT result;
    } const cases[] = {
        {Ko::Dicom::Services::IServiceProvider::IID, S_OK},
        {IUnknown::IID, S_OK},
        {Ko::IWeakReference::IID, S_OK},
        {Ko::Dicom::Services::IRetrieve::IID, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        void* out = nullptr;
        EXPECT_EQ(provider->QueryInterface(c.iid, &out), c.result);
        if (c.result == S_OK) {
            ASSERT_NE(out, nullptr);
            // A successful query adds a reference for the caller, which is released here.
            static_cast<IUnknown*>(out)->Release();
        } else {
            // A refused interface must clear the output pointer and also record the error, which
            // the default-constructed object below picks up.
            EXPECT_EQ(out, nullptr);
            Ko::Error recorded;
            ASSERT_TRUE(!!recorded);
            EXPECT_EQ(recorded->GetCode(), E_NOINTERFACE);
        }
    }
    // A missing output pointer is an invalid argument here, whereas a missing association below
    // gives E_POINTER.
    EXPECT_EQ(provider->QueryInterface(IUnknown::IID, nullptr), E_INVALIDARG);
    void* identity = nullptr;
    EXPECT_EQ(provider->QueryInterface(Ko::ObjectIdentityId, &identity), S_OK);
    EXPECT_NE(identity, nullptr);
    EXPECT_EQ(provider->AcceptAssociation(nullptr), E_POINTER);
}

}  // namespace
