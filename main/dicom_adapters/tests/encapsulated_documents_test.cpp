// Encapsulated documents made by pdf2dcm and stl2dcm extract byte-equal to
// their sources; titles from outside become plain file names.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/encapsulated_documents.h"
#include "dicom_test_support.h"
#include "utility/last_error.h"

namespace {

using qm::test::Capture;

constexpr const char* kPdfClass = "1.2.840.10008.5.1.4.1.1.104.1";
constexpr const char* kStlClass = "1.2.840.10008.5.1.4.1.1.104.3";

TEST(EncapsulatedDocuments, TitlesBecomePlainFileNames)
{
    const struct {
        const char* sopClass;
        const char* title;
        const char* name;
    } cases[] = {
        {kPdfClass, "report.pdf", "report.pdf"},
        {kPdfClass, "report", "PDFDocument.PDF"},
        {kPdfClass, nullptr, "PDFDocument.PDF"},
        {kPdfClass, "../../etc/passwd.pdf", "passwd.pdf"},
        {kPdfClass, "C:\\Users\\x\\Desktop\\scan.PDF", "scan.PDF"},
        {kPdfClass, "..", "PDFDocument.PDF"},
        {kPdfClass, "a/", "PDFDocument.PDF"},
        {kPdfClass, ".pdf", "PDFDocument.PDF"},
        {kPdfClass, "bad\x01\x1f name?*.pdf", "bad name.pdf"},
        {kPdfClass, "\"<>|.pdf", "PDFDocument.PDF"},
        {kStlClass, "jaw.stl", "jaw.stl"},
        {kStlClass, "jaw.pdf", "STLImage.STL"},
        {"1.2.840.10008.5.1.4.1.1.7", "x.pdf", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title ? c.title : "(none)");
        Ko::Dicom::Dataset dataset;
        SetDicomString(dataset, 0x00080016, c.sopClass, TRUE);
        if (c.title)
            SetDicomString(dataset, 0x00420010, c.title, TRUE);
        EXPECT_EQ(GetEncapsulatedDocumentFileName(dataset), CString(c.name));
    }
    EXPECT_EQ(GetEncapsulatedDocumentFileName(Ko::Dicom::Dataset(nullptr)), CString());
}

TEST(EncapsulatedDocuments, PdfAndStlExtractByteEqualToTheirSources)
{
    QM_REQUIRE_PEER(qm::test::HaveCommand("pdf2dcm") && qm::test::HaveCommand("stl2dcm"), "dcmtk");
    qm::test::TempFolder folder;
    const std::string dir = folder.path().string();
    // An odd length, so the element's value carries a pad byte the file must not.
    {
        std::ofstream pdf(dir + "/doc.pdf", std::ios::binary);
        pdf << "%PDF-1.1\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n";
    }
    {
        std::ofstream stl(dir + "/jaw.stl", std::ios::binary);
        std::string header(80, 'h');
        stl.write(header.data(), 80);
        const uint32_t triangles = 2;
        stl.write(reinterpret_cast<const char*>(&triangles), 4);
        for (uint32_t t = 0; t < triangles; ++t) {
            float values[12] = {0, 0, 1, 0, 0, 0, 1, static_cast<float>(t), 0, 0, 1, 0};
            stl.write(reinterpret_cast<const char*>(values), sizeof(values));
            const uint16_t attributes = 0;
            stl.write(reinterpret_cast<const char*>(&attributes), 2);
        }
    }
    int status = 0;
    Capture("pdf2dcm +t 'Monthly/report.pdf' " + dir + "/doc.pdf " + dir + "/pdf.dcm", &status);
    ASSERT_EQ(status, 0);
    Capture("stl2dcm " + dir + "/jaw.stl " + dir + "/stl.dcm", &status);
    ASSERT_EQ(status, 0);
    const Ko::Dicom::Dataset pdf{Ko::Path((dir + "/pdf.dcm").c_str())};
    const Ko::Dicom::Dataset stl{Ko::Path((dir + "/stl.dcm").c_str())};
    EXPECT_EQ(GetEncapsulatedDocumentFileName(pdf), CString("report.pdf"));
    EXPECT_EQ(GetEncapsulatedDocumentFileName(stl), CString("STLImage.STL"));

    ASSERT_TRUE(ExtractEncapsulatedPdf(pdf, (dir + "/out.pdf").c_str()));
    Capture("cmp " + dir + "/doc.pdf " + dir + "/out.pdf", &status);
    EXPECT_EQ(status, 0) << "the PDF differs from its source";
    ASSERT_TRUE(ExtractEncapsulatedStl(stl, (dir + "/out.stl").c_str()));
    Capture("cmp " + dir + "/jaw.stl " + dir + "/out.stl", &status);
    EXPECT_EQ(status, 0) << "the STL differs from its source";

    OSPLastError.Empty();
    EXPECT_FALSE(ExtractEncapsulatedPdf(stl, (dir + "/wrong.pdf").c_str()));
    EXPECT_STREQ(OSPLastError, "The specified dataset was not an encapsulated PDF");
    EXPECT_FALSE(ExtractEncapsulatedStl(pdf, (dir + "/wrong.stl").c_str()));
    EXPECT_STREQ(OSPLastError, "The specified dataset was not an encapsulated STL");
    // No document: no message and no file.
    Ko::Dicom::Dataset empty;
    SetDicomString(empty, 0x00080016, kPdfClass, TRUE);
    OSPLastError.Empty();
    EXPECT_FALSE(ExtractEncapsulatedPdf(empty, (dir + "/none.pdf").c_str()));
    EXPECT_TRUE(OSPLastError.IsEmpty());
    EXPECT_FALSE(std::filesystem::exists(dir + "/none.pdf"));
    EXPECT_FALSE(ExtractEncapsulatedPdf(pdf, ""));
}

}  // namespace
