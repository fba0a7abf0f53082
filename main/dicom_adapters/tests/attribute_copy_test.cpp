/*
 * Checks copying attributes between datasets, and the identifiers, references and small
 * corrections applied to derived or incomplete instances. The tests build datasets in memory, call
 * the functions and read the values back, and one also writes a file for pydicom to read. Several
 * steps build on earlier ones: a second merge works on the result of the first, and a second
 * derivation has to refer to the UID the first one made.
 */
#include "dicom_adapters/attribute_copy.h"

#include <gtest/gtest.h>

#include "dicom_adapters/derived_instances.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_type.h"
#include "dicom_adapters/patient_codes.h"
#include "dicom_adapters/uid_generation.h"
#include "dicom_test_support.h"

namespace {

using Ko::Dicom::Dataset;

TEST(AttributeCopy, SwitchesAndGroups)
{
    Dataset source;
    SetDicomString(source, 0x00100010, "Doe^Jane", TRUE);
    struct Case {
        const char* name;
        const char* targetName;  // null: absent
        // When set, a value already in the target wins: "Roe^R" stays. When clear, the source's
        // "Doe^Jane" replaces it.
        BOOL onlyIfEmpty;
        const char* after;
    };
    for (const Case& c : {Case{"empty target", "", TRUE, "Doe^Jane"}, Case{"named target", "Roe^R", TRUE, "Roe^R"},
                          Case{"replace", "Roe^R", FALSE, "Doe^Jane"}, Case{"absent", nullptr, TRUE, "Doe^Jane"}}) {
        Dataset target;
        if (c.targetName)
            SetDicomString(target, 0x00100010, c.targetName, TRUE);
        CopyElement(source, target, 0x00100010, c.onlyIfEmpty, FALSE);
        EXPECT_STREQ(GetDicomString(target, 0x00100010), c.after) << c.name;
    }
    Dataset target;
    SetDicomString(target, 0x00100040, "F", TRUE);
    // The source has no such element. The last argument decides what this means for the target:
    // FALSE leaves its "F" alone, TRUE removes the element.
    CopyElement(source, target, 0x00100040, FALSE, FALSE);
    EXPECT_TRUE(target.Contains(0x00100040));
    CopyElement(source, target, 0x00100040, FALSE, TRUE);
    EXPECT_FALSE(target.Contains(0x00100040));
    EXPECT_EQ(PatientAttributeTags().size(), 22u);
    // A null dataset is not reported as missing the element.
    EXPECT_FALSE(IsElementMissingOrEmpty(Dataset(nullptr), 0x00100010, TRUE));
}

TEST(AttributeCopy, PatientAndStudyTransferAsPydicomSeesIt)
{
    Dataset source;
    SetDicomString(source, 0x00100010, "Doe^Jane", TRUE);
    SetDicomString(source, 0x00100020, "PAT-1", TRUE);
    SetDicomString(source, 0x00080090, "Dr^Who", TRUE);
    SetDicomString(source, 0x0020000D, "1.2.826.0.1.3680043.2.1143.70", TRUE);
    SetDicomString(source, 0x00104000, "Anxious", TRUE);
    SetDicomString(source, 0x00081030, "Check-up", TRUE);
    SetPatientSpecies(source, "L-80700");
    Dataset target;
    SetDicomString(target, 0x00080090, "Dr^Kept", TRUE);
    SetDicomString(target, 0x00081030, "Earlier", TRUE);
    // An outdated breed that must not survive next to the species copied from the source.
    SetDicomString(target, 0x00102292, "Old breed", TRUE);
    CopyPatientAndStudyData(source, target, TRUE, FALSE);
    CopyPatientAndStudyData(source, target, TRUE, FALSE);  // a second merge doubles the texts
    EXPECT_STREQ(GetDicomString(target, 0x00080090), "Dr^Kept");
    // Texts are joined with "; " rather than replaced: the first merge puts "Anxious" into the
    // empty target, the second adds it again.
    EXPECT_STREQ(GetDicomString(target, 0x00104000), "Anxious; Anxious");
    EXPECT_STREQ(GetDicomString(target, 0x00081030), "Earlier; Check-up; Check-up");
    EXPECT_STREQ(GetPatientSpeciesCode(target), "L-80700");
    EXPECT_FALSE(target.Contains(0x00102292));  // the source has no breed

    QM_REQUIRE_PEER(qm::test::HavePydicom(), "python3-pydicom");
    qm::test::TempFolder folder;
    // A DICOM file names its class and instance in its header, so the target gets both before it
    // is written.
    SetDicomString(target, 0x00080016, "1.2.840.10008.5.1.4.1.1.1", TRUE);
    SetDicomString(target, 0x00080018, "1.2.826.0.1.3680043.2.1143.71", TRUE);
    const std::string path = (folder / "copied.dcm").string();
    ASSERT_TRUE(qm::test::WriteDataset(target, path));
    const std::string script = "import pydicom,sys; d=pydicom.dcmread(sys.argv[1]); "
                               "print(d.PatientName, d.PatientID, d.StudyInstanceUID, d.PatientSpeciesDescription)";
    // The last word pair checks the description that came with the species code, as only the code
    // was given above.
    EXPECT_EQ(qm::test::Capture(qm::test::Python() + " -c \"" + script + "\" " + path),
              "Doe^Jane PAT-1 1.2.826.0.1.3680043.2.1143.70 Canine species\n");
}

TEST(DerivedInstances, ReferencesIdentifiersAndFixUps)
{
    // Applies to the whole process, so it also stays in force for tests that run later.
    SetOrganisationUidRoot("1.2.826.0.1.3680043.9.7433");
    Dataset d;
    SetDicomString(d, 0x00080016, "1.2.840.10008.5.1.4.1.1.1", TRUE);
    SetDicomString(d, 0x00080018, "1.2.3.4", TRUE);
    SetDicomStringList(d, 0x00080008, "ORIGINAL\\PRIMARY", TRUE, ";");
    const auto sequence = d.GetOrCreate(0x00082112);
    // Two empty items, so that the count of 1 below shows that old entries do not pile up next to
    // the new reference.
    sequence.SetItem(0, Dataset());
    sequence.SetItem(1, Dataset());
    ASSERT_TRUE(MakeDerivedInstance(d, FALSE, ""));
    const CString first = GetDicomString(d, 0x00080018);
    ASSERT_TRUE(MakeDerivedInstance(d, TRUE, ""));
    const CString second = GetDicomString(d, 0x00080018);
    EXPECT_NE(first, second);
    EXPECT_NE(first, CString("1.2.3.4"));
    ASSERT_EQ(d.GetElement(0x00082112).GetCount(), 1u);
    CString referenced;
    EXPECT_TRUE(GetReferencedImageUid(d, &referenced));
    EXPECT_STREQ(referenced, first);
    EXPECT_TRUE(IsImageDerived(d));
    EXPECT_FALSE(GetDicomString(d, 0x00081010).IsEmpty());

    Dataset original;
    SetDicomStringList(original, 0x00080008, "ORIGINAL\\PRIMARY", TRUE, ";");
    Dataset item;
    SetDicomString(item, 0x00081155, "9.8.7", TRUE);
    original.GetOrCreate(0x00081140).SetItem(0, item);
    // The return value tells whether the image is derived, not whether a UID was found: here it is
    // FALSE, yet "9.8.7" is delivered.
    EXPECT_FALSE(GetReferencedImageUid(original, &referenced));
    EXPECT_STREQ(referenced, "9.8.7");

    Dataset bare;
    SetDicomString(bare, 0x00080030, "101010", TRUE);
    d.GetOrCreate(0x00080020);
    CompleteMissingIdentifiers(bare, "");
    // One generated text of 12 characters fills the accession number and also the study ID, series
    // number and instance number. The time already present is kept.
    const CString accession = GetDicomString(bare, 0x00080050);
    EXPECT_EQ(accession.GetLength(), 12);
    for (uint32_t tag : {0x00200010u, 0x00200011u, 0x00200013u})
        EXPECT_STREQ(GetDicomString(bare, tag), accession) << std::hex << tag;
    EXPECT_STREQ(GetDicomString(bare, 0x00080030), "101010");
    EXPECT_FALSE(GetDicomString(bare, 0x00080020).IsEmpty());
    EXPECT_FALSE(GetDicomString(bare, 0x0020000E).IsEmpty());

    EXPECT_FALSE(SetAcquisitionDateTimeIfNoDate(bare));  // it has a study date now
    Dataset undated;
    EXPECT_TRUE(SetAcquisitionDateTimeIfNoDate(undated));
    EXPECT_TRUE(undated.Contains(0x00080022));

    Dataset query;
    // In lower case, to show that the level is compared without regard to case.
    SetDicomString(query, 0x00080052, "series", TRUE);
    EXPECT_TRUE(IsSeriesLevel(query));
    EXPECT_FALSE(IsStudyLevel(query));
    EXPECT_TRUE(HasQueryRetrieveLevel(query));

    Dataset named;
    SetDicomString(named, 0x00100010, "Doe^Jane", TRUE);
    // FALSE when the character does not occur, TRUE when something was removed.
    EXPECT_FALSE(RemoveCharacterFromElement(named, 0x00100010, TRUE, '*'));
    EXPECT_TRUE(RemoveCharacterFromElement(named, 0x00100010, TRUE, '^'));
    EXPECT_STREQ(GetDicomString(named, 0x00100010), "DoeJane");

    Dataset study, instance;
    SetDicomString(instance, 0x00080060, "DX", TRUE);
    SetDicomString(study, 0x00080061, "IO", TRUE);
    EXPECT_TRUE(AddInstanceModalityToStudy(study, instance, TRUE, TRUE));
    // The modality of the instance joins the one already listed, and DX comes out before IO.
    EXPECT_STREQ(GetDicomString(study, 0x00080061, TRUE, "|"), "DX|IO");
    Dataset comments;
    // 70 characters, 6 more than the 64 a description may have, so the text has to be cut.
    SetDicomString(comments, 0x00081030, std::string(70, 'x').c_str(), TRUE);
    EXPECT_TRUE(CleanStudySeriesDescriptions(comments));
    EXPECT_EQ(GetDicomString(comments, 0x00081030).GetLength(), 64);
}

}  // namespace
