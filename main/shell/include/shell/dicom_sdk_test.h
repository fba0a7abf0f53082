// The shared-library self-test, started only by the command
// TESTDICOMSDK: dataset creation, one element of every value representation
// (standard and private), several values, a date range, a coded anatomic
// region and teeth, save and read back, copy, clone, then (on Yes) the
// re-encoding of the three test images of the program folder to five
// transfer syntaxes and (on Yes) seven image operations on them. Every step
// goes to an overview and a details log in the temporary folder; a message
// box gives the error count. Each of the two image tests asks for a printer
// first and prints its results as pages of four pictures (none when the
// choice is cancelled or no printing is installed).
#pragma once

#include "dicom_adapters/dicom_logging.h"
#include "platform/afx.h"
#include "platform/ole_date_time.h"
#include "shell/print_dlg.h"
#include "utility/logging.h"
#include "utility/teeth_selection.h"

#include "Ko/DicomDataset.h"

#include <cstdint>

class CDicomSdkTest {
public:
    CDicomSdkTest();
    ~CDicomSdkTest();
    CDicomSdkTest(const CDicomSdkTest&) = delete;
    CDicomSdkTest& operator=(const CDicomSdkTest&) = delete;

    void Run();

    DWORD GetErrorCount() const { return m_errors; }

    void LogLibraryFile();
    void PrepareTestValues();
    void TestDatasetCreation();
    void TestTagValues();
    void TestDatasetClone();
    void TestCompression();
    void TestImageOperations();

    void PrepareCompressionReport();
    void PrepareImageOpsReport();
    void AddCompressionReportEntry(const Ko::Dicom::Dataset& dataset);
    void AddImageOpsReportEntry(const Ko::Dicom::Dataset& dataset, const char* caption);
    // The end of each image test: its report on the printer chosen.
    void PrintCompressionReport();
    void PrintImageOpsReport();

    void TestCompressionOnFile(const char* path);
    void TestImageOperationsOnFile(const char* path);
    void TestEncoding(const char* path, const Ko::Dicom::Dataset& dataset, const char* transferSyntax,
                      const char* label);
    void TestImageOperation(const char* path, const Ko::Dicom::Dataset& dataset, int operation, const char* pass);

    void VerifyDataset(const char* title, const Ko::Dicom::Dataset& dataset);
    void CheckString(const Ko::Dicom::Dataset& dataset, uint32_t tag, const char* text);
    void CheckInteger(const Ko::Dicom::Dataset& dataset, uint32_t tag, int64_t value);
    void CheckDecimal(const Ko::Dicom::Dataset& dataset, uint32_t tag, double value);
    void CheckDate(const Ko::Dicom::Dataset& dataset, uint32_t tag, DATE date);
    void CheckTime(const Ko::Dicom::Dataset& dataset, uint32_t tag, DATE time);
    void CheckDateTime(const Ko::Dicom::Dataset& dataset, uint32_t tag, DATE dateTime);
    void CheckDateRange(const Ko::Dicom::Dataset& dataset, uint32_t tag, DATE start, DATE end);

private:
    void Both(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Detail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The warning of a missing or unreadable test image: shown, logged, counted.
    void Warn(const CString& text);
    Ko::Dicom::Dataset ReadTestImage(const char* path);
    void CheckBytes(const Ko::Dicom::Dataset& dataset, uint32_t tag);
    // Stores the value of one row of the value table; false when it failed.
    bool StoreRow(const Ko::Dicom::Element& element, int row);

    COSPLogging m_overview;
    CKoDicomLogging m_details;
    DWORD m_errors = 0;
    tagOSPTeethSelection m_teeth{};
    BYTE m_bytes[128] = {};
    DATE m_reference = 0;
    bool m_referenceValid = false;
    DATE m_end = 0;
    bool m_endValid = false;
    CStringArray m_mismatches;

    // A report with its printer; no printer: nothing is added or printed.
    struct Report {
        CString printer;
        CShellImageReport pages;
    };
    void PrepareReport(Report& report, const char* heading);
    static void AddReportEntry(Report& report, const Ko::Dicom::Dataset& dataset, const char* caption);
    static void PrintReport(Report& report, const char* documentName);
    Report m_compressionReport;
    Report m_imageOpsReport;
};
