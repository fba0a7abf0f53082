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
#include "test_datasets.h"

namespace {

using namespace qm::test;

class QueryPageOptions : public QueryPageFixture {};

// "Strip ID numbers of all punctuation" rewrites the typed "ID-LEE" as
// "IDLEE"; the local copy keeps the ID it came with and is still found.
TEST_F(QueryPageOptions, ADashedIdTypedWhilePunctuationIsStrippedFindsTheLocalPatient)
{
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_stripIdPunctuation = 1; });
    SelectLocalDatabase();
    int number = 0;
    for (const char* id : {"ID-LEE", "ID-LEEDS"}) {
        ++number;
        const std::string study = "1.2.826.0.1.3680043.10.1234.67." + std::to_string(number);
        std::unique_ptr<CKoDicomImageWrapper> image(MakeImageWrapper(
            number, 16, 16, {{0x00100010, "LEE^ANN"}, {0x00100020, id}, {0x0020000D, study.c_str()},
                             {0x0020000E, (study + ".1").c_str()}}));
        ASSERT_TRUE(theImageDatabase.AddImage(*image));
    }
    Show();
    TypeIntoField(Demographics().GetIdEdit(), "ID-LEE");
    Press(Page().GetQueryButton());
    CString typed;
    Demographics().GetIdEdit().GetWindowText(typed);
    EXPECT_EQ(std::string(typed.GetString()), "IDLEE");
    std::vector<std::string> ids;
    for (HTREEITEM row : Children(TVI_ROOT))
        ids.push_back(Page().GetResults().GetItemText(row, 0).GetString());
    EXPECT_EQ(ids, (std::vector<std::string>{"ID-LEE"}));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The split between the results and the stamps, as the configuration file
// keeps it: where the operator left it, also after the file is read again;
// one left on a wider screen, or on a narrower one, is kept between the
// page's middle and room for a column of stamps at its right.
TEST_F(QueryPageOptions, TheRememberedSplitBetweenResultsAndStampsIsKeptInsideThePage)
{
    const auto placeOf = [this](CWnd& control) {
        CRect rect;
        control.GetWindowRect(&rect);
        Page().ScreenToClient(&rect);
        return rect;
    };
    const auto showStamps = [this] {
        if (!Page().AreStampsShown())
            Press(Page().GetShowStampsButton());
        ASSERT_TRUE(Page().AreStampsShown());
    };
    const auto hideStamps = [this] {
        if (Page().AreStampsShown())
            Press(Page().GetShowStampsButton());
        ASSERT_FALSE(Page().AreStampsShown());
    };
    Show();
    CRect client;
    Page().GetClientRect(&client);
    struct Case {
        const char* what;
        LONG left;   // the remembered split
        LONG shown;  // the stamps' left edge
    } cases[] = {
        {"left in the page", client.Width() * 3 / 4, client.Width() * 3 / 4 + 2},
        {"left on a wider screen", client.Width() + 900, client.right - 110 + 2},
        {"left on a narrower screen", 40, client.Width() / 2 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hideStamps();
        theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_queryPageRect = RECT{c.left, 60, c.left + 2, 600}; });
        ASSERT_TRUE(theConfiguration.Save());
        theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_queryPageRect = RECT{}; });
        ASSERT_TRUE(theConfiguration.Load());
        ASSERT_TRUE(dialog->ShowPage(kPageMain));
        Show();
        ASSERT_NO_FATAL_FAILURE(showStamps());
        const CRect stamps = placeOf(Page().GetStamps());
        EXPECT_EQ(stamps.left, c.shown);
        EXPECT_EQ(stamps.right, client.right - 5);
        EXPECT_EQ(placeOf(Page().GetResults()).right, c.shown - 4);
    }
    // Hidden again, the page remembers the split it showed.
    hideStamps();
    ASSERT_TRUE(theConfiguration.Save());
    ASSERT_TRUE(theConfiguration.Load());
    EXPECT_EQ(theConfiguration.m_queryPageRect.left, client.Width() / 2);
}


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
