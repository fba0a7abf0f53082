// The DICOM services' reader, writer and server store exports called with
// one required pointer missing: each returns its code, records it, leaves
// the out slot alone and lets no exception out.
#include <gtest/gtest.h>

#include "Ko/Ko.h"
#include "null_case.h"

namespace null_arguments_dicom_data_test {

using namespace ko_null_arguments;

struct Peers {
    Ko::IPropertySet* set = nullptr;
};

using NullCase = NullCaseOf<Peers>;

const NullCase RequiredPointerCases[] = {
    {"Ko_CreateDicomDataReader out",
     [](const Peers&, void**) -> LONG { return Ko_CreateDicomDataReader(nullptr, nullptr); }, E_INVALIDARG},
    {"Ko_CreateDicomDataWriter out",
     [](const Peers&, void**) -> LONG { return Ko_CreateDicomDataWriter(nullptr, nullptr); }, E_INVALIDARG},
    {"Ko_OpenDicomServerStore out", [](const Peers&, void**) -> LONG { return Ko_OpenDicomServerStore(nullptr); },
     E_INVALIDARG},
    {"Ko_CreateDicomServer properties",
     [](const Peers&, void** out) -> LONG {
         return Ko_CreateDicomServer(nullptr, As<Ko::Dicom::Services::IServer>(out));
     },
     E_INVALIDARG},
    {"Ko_CreateDicomServer out", [](const Peers& p, void**) -> LONG { return Ko_CreateDicomServer(p.set, nullptr); },
     E_INVALIDARG},
};

class DicomDataNullArguments : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Ko_CreatePropertySet(nullptr, &m_peers.set), S_OK); }
    void TearDown() override { m_peers.set->Release(); }

    Peers m_peers;
};

TEST_F(DicomDataNullArguments, EveryRequiredPointerIsCheckedAndRecorded)
{
    for (const NullCase& c : RequiredPointerCases)
        ExpectCheckedAndRecorded(m_peers, c);
}

}  // namespace null_arguments_dicom_data_test
