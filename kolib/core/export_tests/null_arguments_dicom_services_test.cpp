// The association export called with its out pointer missing or with
// credentials that are not TLS credentials: each returns its code, records
// it as the thread's error, leaves the caller's out slot alone and lets no
// exception out. The association's own operations refuse null out-arguments.
#include <gtest/gtest.h>

#include "Ko/Ko.h"
#include "null_case.h"

namespace null_arguments_dicom_services_test {

using namespace ko_null_arguments;

struct Peers {
    Ko::ICredentials* network = nullptr;
};

using NullCase = NullCaseOf<Peers>;

const NullCase Cases[] = {
    {"Ko_CreateDicomAssociation out",
     [](const Peers&, void**) -> LONG { return Ko_CreateDicomAssociation(nullptr, nullptr, nullptr); }, E_INVALIDARG},
    {"Ko_CreateDicomAssociation network credentials",
     [](const Peers& p, void** out) -> LONG {
         return Ko_CreateDicomAssociation(nullptr, p.network, As<Ko::Dicom::IAssociation>(out));
     },
     E_INVALIDARG},
};

class NullArgumentsDicomServices : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(Ko_CreateNetworkCredentials(nullptr, nullptr, nullptr, &m_peers.network), S_OK);
    }
    void TearDown() override
    {
        if (m_peers.network)
            m_peers.network->Release();
    }
    Peers m_peers;
};

TEST_F(NullArgumentsDicomServices, EveryRequiredPointerAndBadArgumentIsCheckedAndRecorded)
{
    for (const NullCase& c : Cases)
        ExpectCheckedAndRecorded(m_peers, c);
}

TEST_F(NullArgumentsDicomServices, OptionalPointersAreAcceptedAndOperationsCheckTheirs)
{
    Ko::Dicom::Association association;
    ASSERT_EQ(Ko_CreateDicomAssociation(nullptr, nullptr, association.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(association->GetRequest(nullptr), E_INVALIDARG);
    EXPECT_EQ(association->GetResponse(nullptr), E_INVALIDARG);
    EXPECT_EQ(association->Receive(nullptr), E_INVALIDARG);
    EXPECT_EQ(association->Send(nullptr), E_INVALIDARG);
    // No endpoint was given: there is nothing to request.
    EXPECT_EQ(association->Request(), E_INVALIDARG);
    Ko::ICredentials* tls = nullptr;
    ASSERT_EQ(Ko_CreateSslCredentials(nullptr, nullptr, &tls), S_OK);
    Ko::Dicom::Association secured;
    EXPECT_EQ(Ko_CreateDicomAssociation(nullptr, tls, secured.ReleaseAndGetAddressOf()), S_OK);
    tls->Release();
}

}  // namespace null_arguments_dicom_services_test
