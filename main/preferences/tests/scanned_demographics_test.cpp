// Scanned data typed into the query list's patient ID field, decoded by a
// real barcode plug-in ("ID:<primary>/<other>/<last>/<first>", born
// 18 February 1982, sex "F"): every field the record fills reaches the
// patient demographics page, and "Only use ID numbers from scanned data"
// keeps the rest as typed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../../pages/tests/field_list_fixture.h"
#include "capture/bcdll_manager.h"
#include "databases/bcdll_manager.h"
#include "pages/field_page_patient_demographics.h"

namespace {

namespace fs = std::filesystem;
using qm::test::SettleFields;

// Loads a barcode plug-in for the field list's pages, types a scan into the patient ID field and
// checks what the demographics page then holds. SetUp copies the plug-in into a folder of its own,
// loads it and only then installs the manager for the pages; TearDown withdraws the manager before
// unloading, so the pages never keep a pointer to unloaded extensions. The environment variable
// that suppresses the birth date is cleared there too, since it belongs to the process and would
// outlast the test.
class ScannedDemographicsTest : public qm::test::FieldListFixture {
protected:
    void SetUp() override
    {
        FieldListFixture::SetUp();
        const fs::path readers = root.path() / "Readers";
        fs::create_directories(readers);
        fs::copy_file(fs::path(QM_BARCODE_PLUGIN_DIR) / "BarcodeA.BCDLL", readers / "BarcodeA.BCDLL");
        qm::capture::GetBCDLLManager().LoadExtensionsFrom(readers.c_str());
        ASSERT_EQ(qm::capture::GetBCDLLManager().GetCount(), 1);
        // As start-up hands the barcode extensions to the pages.
        KRMInstallBCDLLManager(&qm::capture::GetBCDLLManager());
    }
    void TearDown() override
    {
        KRMInstallBCDLLManager(nullptr);
        qm::capture::GetBCDLLManager().UnloadAll();
        unsetenv("CAPTURE_TEST_NO_BIRTH_DATE");
        FieldListFixture::TearDown();
    }
    static std::string SexOf(CFieldPage_PatientDemographics& page)
    {
        CString text;
        page.GetSexBox().GetWindowText(text);
        return text.GetString();
    }
};

TEST_F(ScannedDemographicsTest, TheRecordsBirthDateAndSexReachTheFields)
{
    // Settings for one scan and the texts expected afterwards. Names are expected in capitals
    // whether typed or scanned, so "typed" reads back as "TYPED" and "Smith" as "SMITH".
    struct Case {
        const char* name;
        int onlyIds;
        bool birthDate;
        const char* last;
        const char* first;
        const char* year;
        const char* month;
        const char* day;
        const char* sex;
    } cases[] = {
        {"the whole record", 0, true, "SMITH", "JANE", "1982", "02", "18", "F"},
        {"a record without a birth date", 0, false, "SMITH", "JANE", "", "", "", "F"},
        {"only its ID numbers", 1, true, "TYPED", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theConfiguration.Change([&](CProgramConfigurationFields& f) {
            f.m_enableBarcodeScanning = 1;
            f.m_onlyScannedIdNumbers = c.onlyIds;
            f.m_useOtherIdFromScan = 0;
            f.m_scannedOtherId = 0;
            f.m_proceedImmediatelyWithScan = 0;
        });
        // Set or cleared for each row, because the value from the second row would otherwise reach
        // the third. That row needs a record with a birth date, so that its empty date fields are
        // due to the setting alone.
        if (c.birthDate)
            unsetenv("CAPTURE_TEST_NO_BIRTH_DATE");
        else
            setenv("CAPTURE_TEST_NO_BIRTH_DATE", "1", 1);
        Build(TRUE, 0);
        auto& page = Find<CFieldPage_PatientDemographics>(CFieldPage_PatientDemographics::IDD);
        // Typed before the scan so that the result tells the cases apart: a full record replaces
        // it, an ID-only scan leaves it.
        Type(page.GetLastNameEdit(), "typed");
        Type(page.GetIdEdit(), "ID:123456789/987654321/Smith/Jane");
        // The raw text starts with "ID:", so the field can equal the bare primary number only once
        // the scan has been decoded and written back.
        ASSERT_TRUE(qm::test::RunUntil([&] { return Text(page.GetIdEdit()) == "123456789"; }, 10000))
            << Text(page.GetIdEdit());
        SettleFields();
        EXPECT_EQ(FieldListGetLastName(list.get()), c.last);
        EXPECT_EQ(FieldListGetFirstName(list.get()), c.first);
        EXPECT_EQ(Text(page.GetYearEdit()), c.year);
        EXPECT_EQ(Text(page.GetMonthEdit()), c.month);
        EXPECT_EQ(Text(page.GetDayEdit()), c.day);
        EXPECT_EQ(SexOf(page), c.sex);
        EXPECT_EQ(FieldListGetSex(list.get()), c.sex);
        if (c.birthDate && !c.onlyIds) {
            // COleDateTime counts days from 30 December 1899, so 18 February 1982 at midnight is
            // exactly 30000.
            EXPECT_EQ(FieldListGetBirthDate(list.get()), COleDateTime(1982, 2, 18, 0, 0, 0).m_dt);
        }
    }
}

}  // namespace
