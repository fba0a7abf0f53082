// The capture study context: set-ups from a patient, a study or a series,
// the completed template and what an acquired image receives.
#include <gtest/gtest.h>

#include "dicom_adapters/current_study_context.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/uid_generation.h"

namespace {

// Builds an image of one fixed patient, study and series. The two numbers come in as text, so that
// a test can pass empty or non-numeric values as files may hold them.
Ko::Dicom::Dataset Image(const char* seriesNumber, const char* instanceNumber)
{
    Ko::Dicom::Dataset image;
    SetDicomString(image, 0x00100010, "Doe^Jane", TRUE);
    SetDicomString(image, 0x00100020, "PID-3", TRUE);
    SetDicomString(image, 0x0020000D, "1.2.826.0.1.3680043.2.1143.60", TRUE);
    SetDicomString(image, 0x0020000E, "1.2.826.0.1.3680043.2.1143.60.4", TRUE);
    SetDicomString(image, 0x00080020, "20230405", TRUE);
    SetDicomString(image, 0x00080030, "101112", TRUE);
    SetDicomString(image, 0x00200011, seriesNumber, TRUE);
    SetDicomString(image, 0x00200013, instanceNumber, TRUE);
    return image;
}

class StudyContext : public ::testing::Test {
protected:
    // The root has to be set before a test makes new UIDs; the new study UID is checked against
    // this prefix further down.
    void SetUp() override { SetOrganisationUidRoot("1.2.826.0.1.3680043.2.1143"); }
    // A new fixture object is made for each test, so numbers carry over between the calls within a
    // test but not from one test to the next.
    CCurrentStudyContext m_context;
};

TEST_F(StudyContext, ContinuingASeriesTakesItsNumbers)
{
    // A series number that is empty or not a number becomes 1. The next instance number is the
    // image's own plus one, with an empty one or "0" giving 2: "12"/"40" leads to 12 and 41,
    // "3"/"" to 3 and 2.
    const struct {
        const char* seriesNumber;
        const char* instanceNumber;
        int32_t series, next;
    } cases[] = {{"", "7", 1, 8}, {"3", "", 3, 2}, {"x", "0", 1, 2}, {"12", "40", 12, 41}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.seriesNumber) + "/" + c.instanceNumber);
        // The same context serves all rows, so each call must replace what the row before left
        // behind: "x" after "3" has to give 1, not 3.
        m_context.ContinueSeriesOfImage(Image(c.seriesNumber, c.instanceNumber));
        EXPECT_EQ(m_context.GetSeriesNumber(), c.series);
        EXPECT_EQ(m_context.GetNextInstanceNumber(), c.next);
        EXPECT_EQ(m_context.GetSeriesInstanceUid(), CString("1.2.826.0.1.3680043.2.1143.60.4"));
        EXPECT_EQ(m_context.GetStudyInstanceUid(), CString("1.2.826.0.1.3680043.2.1143.60"));
        EXPECT_EQ(GetDicomString(m_context, 0x00100010), CString("Doe^Jane"));
    }
}

TEST_F(StudyContext, NewSeriesAndStudiesGetNewUids)
{
    m_context.SetSeriesNumber(4);
    const Ko::Dicom::Dataset image = Image("4", "2");
    m_context.StartNewSeriesInStudy(image);
    const CString first = m_context.GetSeriesInstanceUid();
    m_context.StartNewSeriesInStudy(image);
    // Each new series adds one to the context's own number: 4, 5, 6. Counting from the image's
    // number 4 would give 5 both times.
    EXPECT_EQ(m_context.GetSeriesNumber(), 6);
    EXPECT_EQ(m_context.GetStudyInstanceUid(), CString("1.2.826.0.1.3680043.2.1143.60"));
    EXPECT_NE(m_context.GetSeriesInstanceUid(), first);
    EXPECT_EQ(m_context.GetNextInstanceNumber(), 1);

    // A new study starts its series at 1 again. Its new UID is held by the context and is not yet
    // in the template, which is why the getter returns one while the element is empty.
    m_context.StartNewStudyForPatient(image);
    EXPECT_EQ(m_context.GetSeriesNumber(), 1);
    EXPECT_NE(m_context.GetStudyInstanceUid(), CString("1.2.826.0.1.3680043.2.1143.60"));
    EXPECT_EQ(m_context.GetStudyInstanceUid().Find("1.2.826.0.1.3680043.2.1143."), 0);
    EXPECT_TRUE(GetDicomString(m_context, 0x0020000D).IsEmpty()) << "a new study copies only the patient";
    EXPECT_EQ(GetDicomString(m_context, 0x00100020), CString("PID-3"));

    // A null dataset leaves the context without a template, and completing it then reports failure
    // instead of making one up.
    m_context.StartNewStudyForPatient(Ko::Dicom::Dataset(nullptr));
    EXPECT_FALSE(m_context.HasTemplate());
    EXPECT_FALSE(m_context.CompleteTemplate());
    m_context.StartFromDataset(image);
    EXPECT_EQ(m_context.GetStudyInstanceUid(), CString("1.2.826.0.1.3680043.2.1143.60"));
    EXPECT_NE(m_context.Get(), image.Get()) << "a copy, not the caller's dataset";
}

TEST_F(StudyContext, TheCompletedTemplateKeepsWhatItHas)
{
    Ko::Dicom::Dataset patient = Image("", "");
    SetDicomString(patient, 0x00080050, "ACC-1", TRUE);
    // With the series UID gone, completion has to write the one the context holds.
    patient.Remove(0x0020000E);
    m_context.StartFromDataset(patient);
    ASSERT_TRUE(m_context.CompleteTemplate());
    EXPECT_EQ(GetDicomString(m_context, 0x00080050), CString("ACC-1"));
    // Four digits for the year and two each for month, day, hour and minute make 12. Only the
    // length is checked because the value depends on the clock.
    EXPECT_EQ(GetDicomString(m_context, 0x00200010).GetLength(), 12);  // "%Y%m%d%H%M"
    EXPECT_EQ(GetDicomString(m_context, 0x0020000E), m_context.GetSeriesInstanceUid());
    EXPECT_EQ(GetDicomString(m_context, 0x00080020), CString("20230405"));
}

TEST_F(StudyContext, AnImageKeepsItsDatesUnlessForced)
{
    m_context.ContinueSeriesOfImage(Image("5", "9"));
    Ko::Dicom::Dataset acquired;
    SetDicomString(acquired, 0x00080020, "20240101", TRUE);
    SetDicomString(acquired, 0x00100010, "Kept^Name", TRUE);
    // With both switches off, only elements the image lacks are filled in: its date and name stay,
    // while the patient ID, the series number and the UIDs are added.
    m_context.ApplyToImage(acquired, FALSE, FALSE);
    EXPECT_EQ(GetDicomString(acquired, 0x00080020), CString("20240101"));
    EXPECT_EQ(GetDicomString(acquired, 0x00100010), CString("Kept^Name"));
    EXPECT_EQ(GetDicomString(acquired, 0x00100020), CString("PID-3"));
    EXPECT_EQ(GetDicomString(acquired, 0x00200011), CString("5"));
    EXPECT_EQ(GetDicomString(acquired, 0x0020000D), CString("1.2.826.0.1.3680043.2.1143.60"));
    EXPECT_FALSE(GetDicomString(acquired, 0x00080018).IsEmpty()) << "missing identifiers completed";
    // With both switches on, the study date of the template replaces the image's own.
    m_context.ApplyToImage(acquired, TRUE, TRUE);
    EXPECT_EQ(GetDicomString(acquired, 0x00080020), CString("20230405"));
    m_context.AdvanceInstanceNumber(1);
    // Instance number 9 made the next one 10, and advancing by one gives 11. The two ApplyToImage
    // calls in between did not move it.
    EXPECT_EQ(m_context.GetNextInstanceNumber(), 11);
    // No expectation follows: a null image must simply be ignored.
    m_context.ApplyToImage(Ko::Dicom::Dataset(nullptr), TRUE, TRUE);
    m_context.Reset();
    EXPECT_FALSE(m_context.HasTemplate());
    EXPECT_EQ(m_context.GetSeriesNumber(), 5) << "numbers survive a reset";
}

}  // namespace
