// XML documents of datasets, against xmllint and dcm2xml's view of the same
// file: tags, VRs and values at the same places, sequences nested, binary
// elements absent, an ISO 2022 name still well-formed.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/xml_export.h"
#include "dicom_test_support.h"

namespace {

using qm::test::Capture;

// Binary mode keeps the bytes as written. A file that cannot be opened reads as empty text, so
// searches for expected content then fail.
std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Python makes the DICOM file, dcm2xml and the exporter each turn it into XML, and the same script
// compares the two documents. Direct text searches cover what belongs to this exporter's own
// format.
TEST(XmlExport, MatchesDcm2xmlAndIsWellFormed)
{
    QM_REQUIRE_PEER(qm::test::HavePydicom() && qm::test::HaveCommand("dcm2xml") && qm::test::HaveCommand("xmllint"),
                    "python3-pydicom, dcmtk and libxml2-utils");
    qm::test::TempFolder folder;
    const std::string dir = folder.path().string();
    const std::string script = qm::test::Python() + " " + qm::test::DataFile("xml_export.py");
    int status = 0;
    Capture(script + " make " + dir + "/x.dcm", &status);
    ASSERT_EQ(status, 0);
    // The ISO 2022 name contains escape characters, which XML 1.0 does not allow even as a
    // character reference; removing them lets a parser read dcm2xml's document.
    Capture("dcm2xml " + dir + "/x.dcm | sed 's/&#27;//g' > " + dir + "/theirs.xml", &status);
    ASSERT_EQ(status, 0);
    const Ko::Dicom::Dataset dataset{Ko::Path((dir + "/x.dcm").c_str())};
    ASSERT_TRUE(ExportDicomToXml(dataset, (dir + "/ours.xml").c_str(), 0x7));
    const std::string lint = Capture("xmllint --noout " + dir + "/ours.xml", &status);
    EXPECT_EQ(status, 0) << lint;
    // Read before sed edits the file in place further down, so the searches see the exporter's own
    // output, as xmllint did.
    const std::string ours = ReadText(dir + "/ours.xml");
    // Position 0 matters: an XML declaration is only valid at the very start of a document.
    EXPECT_EQ(ours.find("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"), 0u) << ours;
    EXPECT_NE(ours.find("<!--Generated with Orvane DICOM to XML converter-->"), std::string::npos);
    EXPECT_NE(ours.find("<?DICOMToXMLFormat 2.0?>"), std::string::npos);
    EXPECT_NE(ours.find("Tag=\"00100010\" VR=\"PN\" Keyword=\"PatientName\""), std::string::npos) << ours;
    // Several values of one element share one text, joined by "; ".
    EXPECT_NE(ours.find(">Smith^John; Doe^Jane<"), std::string::npos);
    EXPECT_EQ(ours.find("7FE00010"), std::string::npos) << "pixel data exported";
    EXPECT_EQ(ours.find("00420011"), std::string::npos) << "a binary element exported";
    // Our control-character stand-in is not dcm2xml's: compare without either.
    Capture("sed -i 's/\\xEF\\xBF\\xBD//g; s/&#x1[bB];//g; s/&#27;//g' " + dir + "/ours.xml");
    // The script prints "same" when the documents agree; the exported text is added to the failure
    // message for comparison.
    const std::string compared = Capture(script + " check " + dir + "/ours.xml " + dir + "/theirs.xml", &status);
    EXPECT_EQ(compared, "same\n") << ours;
}

// Bit 0x1 writes the Tag attribute and 0x2 the Keyword. With 0 the element carries no attributes
// at all, and 0x8 adds none to the Tag. The searches include the closing bracket, so an extra
// attribute would make them fail.
TEST(XmlExport, FlagsAndEmptyDatasets)
{
    qm::test::TempFolder folder;
    const std::string path = (folder.path() / "a.xml").string();
    Ko::Dicom::Dataset dataset;
    SetDicomString(dataset, 0x00100020, "ID-1", TRUE);
    ASSERT_TRUE(ExportDicomToXml(dataset, path.c_str(), 0));
    EXPECT_NE(ReadText(path).find("<Attribute>ID-1</Attribute>"), std::string::npos) << ReadText(path);
    ASSERT_TRUE(ExportDicomToXml(dataset, path.c_str(), 0x1 | 0x8));
    EXPECT_NE(ReadText(path).find("<Attribute Tag=\"00100020\">ID-1</Attribute>"), std::string::npos);
    ASSERT_TRUE(ExportDicomToXml(dataset, path.c_str(), 0x2));
    EXPECT_NE(ReadText(path).find("<Attribute Keyword=\"PatientID\">"), std::string::npos);
    // A null dataset is refused, while an empty one counts as success with nothing to write, even
    // when the second argument is null.
    EXPECT_FALSE(ExportDicomToXml(Ko::Dicom::Dataset(nullptr), path.c_str(), 7));
    EXPECT_FALSE(WriteDicomElementsToXml(Ko::Dicom::Dataset(nullptr), nullptr, 7));
    EXPECT_TRUE(WriteDicomElementsToXml(Ko::Dicom::Dataset(), nullptr, 7));
}

}  // namespace
