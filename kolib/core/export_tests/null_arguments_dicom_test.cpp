// The DICOM class and directory exports called with one required pointer
// missing: each returns its code, records it, leaves the out slot alone and
// lets no exception out.
#include <gtest/gtest.h>

#include "Ko/Ko.h"
#include "null_case.h"

namespace null_arguments_dicom_test {

using namespace ko_null_arguments;

// Owned by the fixture: SetUp creates all three objects and TearDown gives them back, the string
// through Ko_FreeString and the others through Release.
struct Peers {
    KoString* uid = nullptr;
    Ko::IPath* file = nullptr;
    Ko::Dicom::IDirectory* directory = nullptr;
};

using NullCase = NullCaseOf<Peers>;

// There is no row for a null UID in Ko_LookupDicomClass, because that is not an error; it has its
// own test below.
const NullCase RequiredPointerCases[] = {
    {"Ko_LookupDicomClass out",
     [](const Peers& p, void**) -> LONG { return Ko_LookupDicomClass(p.uid, nullptr); }, E_INVALIDARG},
    {"Ko_CreateDicomDirectory out",
     [](const Peers&, void**) -> LONG { return Ko_CreateDicomDirectory(nullptr, nullptr); }, E_INVALIDARG},
    {"Ko_ReadDicomDirectory path",
     [](const Peers&, void** out) -> LONG { return Ko_ReadDicomDirectory(nullptr, As<Ko::Dicom::IDirectory>(out)); },
     E_INVALIDARG},
    {"Ko_ReadDicomDirectory out",
     [](const Peers& p, void**) -> LONG { return Ko_ReadDicomDirectory(p.file, nullptr); }, E_INVALIDARG},
    {"Ko_WriteDicomDirectory directory",
     [](const Peers&, void** out) -> LONG { return Ko_WriteDicomDirectory(nullptr, As<Ko::IBuffer>(out)); },
     E_INVALIDARG},
    {"Ko_WriteDicomDirectory out",
     [](const Peers& p, void**) -> LONG { return Ko_WriteDicomDirectory(p.directory, nullptr); }, E_INVALIDARG},
};

class DicomNullArguments : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char text[] = "1.2.840.10008.5.1.4.1.1.1";
        // The length leaves out the terminating zero: sizeof text is 26, so 25 characters are
        // passed.
        ASSERT_EQ(Ko_CreateString(text, sizeof text - 1, &m_peers.uid), S_OK);
        // Serves as a non-null path for the row with the missing out pointer, which has to be
        // refused whether or not such a file exists.
        ASSERT_EQ(Ko_CreatePath("/DICOMDIR", &m_peers.file), S_OK);
        ASSERT_EQ(Ko_CreateDicomDirectory(nullptr, &m_peers.directory), S_OK);
    }
    void TearDown() override
    {
        Ko_FreeString(m_peers.uid);
        m_peers.file->Release();
        m_peers.directory->Release();
    }

    Peers m_peers;
};

TEST_F(DicomNullArguments, EveryRequiredPointerIsCheckedAndRecorded)
{
    for (const NullCase& c : RequiredPointerCases)
        ExpectCheckedAndRecorded(m_peers, c);
}

// Kept out of the table because ExpectCheckedAndRecorded looks for a recorded failure, while this
// call must return S_FALSE and leave the record as it was.
TEST_F(DicomNullArguments, ANullClassUidIsAMissNotAnError)
{
    // Plants a known code first; without it, an unchanged record could not be told from a newly
    // written one.
    Ko_SetError(RecordBefore, nullptr);
    void* slot = UntouchedSlot;
    // The slot holds a marker and not an object, so it may be compared but never dereferenced or
    // released.
    EXPECT_EQ(Ko_LookupDicomClass(nullptr, reinterpret_cast<Ko::Dicom::IClass**>(&slot)), S_FALSE);
    EXPECT_EQ(slot, UntouchedSlot);
    EXPECT_EQ(RecordedCode(), RecordBefore) << "a miss records nothing";
}

}  // namespace null_arguments_dicom_test
