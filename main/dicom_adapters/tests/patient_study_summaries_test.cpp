// Patient and study summaries: merges as tables, what is written back, and
// the patient list's merging of images of one patient.
#include <gtest/gtest.h>

#include <ctime>
#include <vector>

#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/patient_study_summaries.h"

namespace {

// Empty arguments are written too, so such a dataset has the element with an empty value.
Ko::Dicom::Dataset Patient(const char* id, const char* name, const char* address = "")
{
    Ko::Dicom::Dataset d;
    SetDicomString(d, 0x00100020, id, TRUE);
    SetDicomString(d, 0x00100010, name, TRUE);
    SetDicomString(d, 0x00101040, address, TRUE);
    return d;
}

TEST(PatientSummaries, TheListMergesImagesOfOnePatient)
{
    // Images without ID and name share nothing to match on and stay apart. In the last case the
    // first image opens a summary for "A", the second finds no ID and no equal name and opens
    // another, and the third joins the first by its ID. That merge fills the missing name, so the
    // first summary ends up as "Smith^J".
    const struct {
        std::vector<std::pair<const char*, const char*>> images;
        size_t summaries;
        const char* firstName;
    } cases[] = {
        {{{"A", "Smith^J"}, {"A", "Jones^K"}}, 1, "Smith^J"},
        {{{"", "Smith^J"}, {"", "SMITH^j"}}, 1, "Smith^J"},
        {{{"", ""}, {"", ""}}, 2, ""},
        // An ID that matches no summary still lets the name match.
        {{{"A", "Smith^J"}, {"B", "Smith^J"}}, 1, "Smith^J"},
        {{{"A", ""}, {"", "Smith^J"}, {"A", "Smith^J"}}, 2, "Smith^J"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        CKoDicomInfoPatientList list;
        for (const auto& [id, name] : cases[i].images)
            list.AddFromDataset(Patient(id, name));
        EXPECT_EQ(static_cast<size_t>(list.GetCount()), cases[i].summaries);
        // The summary keeps the name it got first: "Jones^K" under the same ID does not replace
        // "Smith^J".
        EXPECT_EQ(list.GetAt(0)->name, CString(cases[i].firstName));
    }
}

// A merge fills empty fields whatever the flag says. The flag matters only when both sides have a
// value, and an empty incoming value never clears a stored one.
TEST(PatientSummaries, MergesKeepOrReplaceByTheFlag)
{
    const struct {
        const char* field;
        const char* value;
        BOOL overwrite;
        const char* result;
    } cases[] = {
        {"Old", "New", FALSE, "Old"}, {"Old", "New", TRUE, "New"}, {"", "New", FALSE, "New"},
        {"Old", "", TRUE, "Old"},     {"", "", TRUE, ""},
    };
    for (const auto& c : cases) {
        CKoDicomInfoPatient summary;
        summary.address = c.field;
        // The date follows the same cases as the address, with 0 standing for no date.
        summary.birthDateTime = *c.field ? 100 : 0;
        CKoDicomInfoPatient other;
        other.address = c.value;
        other.birthDateTime = *c.value ? 200 : 0;
        summary.MergeFrom(other, c.overwrite);
        EXPECT_EQ(summary.address, CString(c.result)) << c.field << "/" << c.value;
        // Turns the expected text into the expected date: "New" means 200, "Old" means 100 and an
        // empty result means 0.
        EXPECT_EQ(summary.birthDateTime, *c.result ? (CString(c.result) == "New" ? 200.0 : 100.0) : 0.0);
    }
    CKoDicomImageWrapperList wrappers;
    wrappers.AddDataset(Patient("A", "Wrapped^Name", ""));
    wrappers.AddDataset(Patient("A", "Other^Name", "1 Main Street"));
    CKoDicomInfoPatient kept;
    kept.name = "Kept^Name";
    // The name already set is kept. The first wrapper has no address, so the one from the second
    // is taken.
    kept.FillFromWrappers(&wrappers, FALSE);
    EXPECT_EQ(kept.name, CString("Kept^Name"));
    EXPECT_EQ(kept.address, CString("1 Main Street"));
    EXPECT_EQ(kept.id, CString("A"));
}

TEST(PatientSummaries, WrittenBackValuesAndComments)
{
    CKoDicomInfoPatient summary;
    summary.otherIds = "A; B";
    summary.comments = "";
    summary.birthDateTime = static_cast<DATE>(COleDateTime(1990, 12, 31, 0, 0, 0));
    Ko::Dicom::Dataset dataset;
    SetDicomString(dataset, 0x00104000, "Existing comment", TRUE);
    // With FALSE an empty summary field leaves the dataset's value alone; the later call with TRUE
    // writes the emptiness and so clears the comment.
    summary.ApplyToDataset(dataset, FALSE);
    EXPECT_EQ(GetDicomString(dataset, 0x00104000), CString("Existing comment"));
    CStringArray values;
    GetDicomStrings(dataset, 0x00101000, values);
    // "A; B" is stored as two separate values, without the blank after the semicolon.
    ASSERT_EQ(values.GetSize(), 2);
    EXPECT_EQ(values[0], CString("A"));
    EXPECT_EQ(values[1], CString("B"));
    EXPECT_EQ(GetDicomString(dataset, 0x00100030), CString("19901231"));
    summary.ApplyToDataset(dataset, TRUE);
    EXPECT_TRUE(GetDicomString(dataset, 0x00104000).IsEmpty());

    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The age is the difference of the years, with no regard to the birthday: a patient born on 31
    // December 1990 counts as 34 throughout 2024. tm_year counts from 1900, hence the addition.
    EXPECT_EQ(summary.GetAgeInYears(), local.tm_year + 1900 - 1990) << "calendar years";
    summary.Clear();
    // Clear also resets the birth date, and without one the age is 0.
    EXPECT_EQ(summary.GetAgeInYears(), 0);

    CKoDicomImageWrapperList wrappers;
    Ko::Dicom::Dataset study;
    SetDicomString(study, 0x00080050, "ACC-9", TRUE);
    SetDicomString(study, 0x00080020, "20240102", TRUE);
    wrappers.AddDataset(study);
    CKoDicomInfoStudy info;
    // Accession number and study date make a full round trip, from a wrapped dataset into the
    // summary and from there into an empty dataset.
    info.FillFromWrappers(&wrappers, TRUE);
    EXPECT_EQ(info.accession, CString("ACC-9"));
    Ko::Dicom::Dataset target;
    info.ApplyToDataset(target, FALSE);
    EXPECT_EQ(GetDicomString(target, 0x00080050), CString("ACC-9"));
    EXPECT_EQ(GetDicomString(target, 0x00080020), CString("20240102"));
}

}  // namespace
