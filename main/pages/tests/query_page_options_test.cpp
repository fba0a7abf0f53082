// The query page by the options the preferences store: where a result found
// both locally and on a server is retrieved from, and the "All Dental
// Modalities" entry selected after Clear and when the page is entered from
// the start page.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dicom_client/query_results.h"
#include "pages/field_page_modalities.h"
#include "pages/query_sources.h"
#include "query_page_fixture.h"

namespace {

using namespace qm::test;

class QueryPageOptions : public QueryPageFixture {};

TEST_F(QueryPageOptions, TheRetrievalSourceFollowsTheImageRetrievalPreference)
{
    struct Case {
        int32_t option;  // 0 local database first, 1 always the DICOM server
        const char* expected;
    } cases[] = {{0, "<Local Database>"}, {1, "Archive"}};
    CPageViewQuery& page = Show();
    CKoDicomQueryRetrieveResults_StudyEntry study;
    study.AddServer(qm::pages::kLocalDatabaseSource, "<Local Database>", "");
    study.AddServer(qm::pages::kDicomServerSource, "Archive", "ARCHIVE");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        theConfiguration.Change([&c](CProgramConfigurationFields& f) { f.m_databasePageOption = c.option; });
        const _KoDICOMServerIdentifier* chosen = page.ChooseRetrievalSource(&study);
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(std::string(chosen->name.GetString()), c.expected);
    }
}

TEST_F(QueryPageOptions, AllDentalModalitiesIsTheDefaultAfterClearAndFromTheStartPage)
{
    struct Case {
        int32_t byDefault;
        const char* afterClear;
    } cases[] = {{1, kAllDentalModalityCodes}, {0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byDefault);
        theConfiguration.Change([&c](CProgramConfigurationFields& f) {
            f.m_queryEntryFields = 0x300;  // the modality page with the demographics
            f.m_queryModalityChoice = 1;
            f.m_queryModalityRestriction = 1;
            f.m_queryModalityRestrictionPage = c.byDefault;
            f.m_autoClearImageQuery = 0;
        });
        CPageViewQuery& page = Show();
        FieldListSetModality(&page.GetFieldList(), "PX");
        Press(page.GetClearButton());
        EXPECT_EQ(std::string(FieldListGetModality(&page.GetFieldList()).GetString()), c.afterClear);
        // Left for the start page and entered again from it.
        FieldListSetModality(&page.GetFieldList(), "PX");
        ASSERT_TRUE(dialog->ShowPage(kPageMain));
        Show();
        const std::string entered = FieldListGetModality(&page.GetFieldList()).GetString();
        if (c.byDefault)
            EXPECT_EQ(entered, kAllDentalModalityCodes);
        else
            EXPECT_NE(entered, kAllDentalModalityCodes);
    }
}

// The keyboard opened by its tab and the configuration files written and
// read again (as at the next start): the page shows it again.
TEST_F(QueryPageOptions, TheShownKeyboardStaysShownAfterTheFilesAreReadAgain)
{
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_showOnScreenKeyboards = 1; });
    CPageViewQuery& page = Show();
    CPageKeyboardArea& area = page.GetKeyboardArea();
    ASSERT_TRUE(area.GetTab().IsWindowVisible());
    EXPECT_FALSE(area.GetKeyboard().IsWindowVisible());
    Press(area.GetTab());
    ASSERT_TRUE(area.GetKeyboard().IsWindowVisible());
    ASSERT_TRUE(theConfiguration.Save());
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_queryPageSwitch = 0; });
    ASSERT_TRUE(theConfiguration.Load());
    ASSERT_TRUE(dialog->ShowPage(kPageMain));
    Show();
    EXPECT_TRUE(area.GetKeyboard().IsWindowVisible());
}

}  // namespace
