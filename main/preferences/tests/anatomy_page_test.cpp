// The anatomy and discipline page over the species code tables: the
// discipline by its list, the species limits by ticks, and the two refusals
// ("Include Breed Codes", "Default Species Conflict") with the values stored
// before each of them.
#include <gtest/gtest.h>

#include "page_files_fixture.h"
#include "preferences/pages/pref_page_interface_anatomy_and_discipline.h"

namespace anatomy_page_test {
namespace {

using namespace qm::test;
using AnatomyPageTest = PageFilesTest;
using P = CPrefPageInterface_AnatomyAndDiscipline;

const char* const kSpecies[] = {"Bovine species", "Canine species", "Caprine species", "Equine species",
                                "Feline species", "Homo sapiens",   "Ovine species",   "Porcine species"};

std::vector<std::string> Codes(const CStringArray& codes)
{
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < codes.GetSize(); ++i)
        out.push_back(codes.GetAt(i).GetString());
    return out;
}

TEST_F(AnatomyPageTest, TheDisciplineIsStoredByItsValue)
{
    RunDialog([&](CPreferencesDlg& shown) {
        auto* page = dynamic_cast<P*>(shown.GetOptionsList().FindPage(P::IDD));
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->IsHumanDisciplineSelected());
        // Human General, Human Dental, a separator, Veterinary General, Veterinary Dental.
        ChooseByKeys(Item(shown, P::IDD, P::IDC_DISCIPLINE), 4);
        EXPECT_FALSE(page->IsHumanDisciplineSelected());
        ClickButton(shown.GetOkButton());
    });
    EXPECT_TRUE(root.boxes.empty());
    EXPECT_EQ(Changes(), (std::set<std::string>{"shared 88=3"}));
}

TEST_F(AnatomyPageTest, BothBreedCodeSetsOffRefuses)
{
    RunDialog([&](CPreferencesDlg& shown) {
        ClickButton(Item(shown, P::IDD, P::IDC_DICOM_BREEDS));
        ClickButton(Item(shown, P::IDD, P::IDC_EXTENDED_BREEDS));
        ClickButton(shown.GetOkButton());
        ASSERT_EQ(root.boxes.size(), 1u);
        EXPECT_EQ(root.boxes[0], "Include Breed Codes: You need to include at least one of the breed codes.  Both the "
                                 "DICOM and Extended Breed Codes are currently disabled.");
        EXPECT_EQ(RunningDialog<CPreferencesDlg>(), &shown);
        // The check boxes were stored before the refusal.
        EXPECT_EQ(theConfiguration.m_dicomBreedCodes, 0);
        EXPECT_EQ(theConfiguration.m_extendedBreedCodes, 0);
        ClickButton(Item(shown, P::IDD, P::IDC_EXTENDED_BREEDS));
        ClickButton(shown.GetOkButton());
    });
    EXPECT_EQ(root.boxes.size(), 1u);
    EXPECT_EQ(Changes(), (std::set<std::string>{"shared 188=0"}));
}

TEST_F(AnatomyPageTest, ADefaultSpeciesOutsideTheLimitsRefusesUntilItIsOffered)
{
    RunDialog([&](CPreferencesDlg& shown) {
        // Bovine, then Canine, in the default list after its empty entry.
        ChooseByKeys(Item(shown, P::IDD, P::IDC_DEFAULT_SPECIES), 2);
        CWnd& limits = Item(shown, P::IDD, P::IDC_LIMITED_SPECIES);
        for (const char* species : kSpecies)
            if (std::string(species) != "Feline species")
                Tick(limits, species);
        ClickButton(shown.GetOkButton());
        ASSERT_EQ(root.boxes.size(), 1u);
        EXPECT_EQ(root.boxes[0], "Default Species Conflict: You selected a default species that you did not enable "
                                 "in the limited species list.  Please make a correction before continuing.");
        EXPECT_EQ(RunningDialog<CPreferencesDlg>(), &shown);
        // The default and the limits were stored before the refusal.
        EXPECT_STREQ(theConfiguration.m_species.GetString(), "L-80700");
        EXPECT_EQ(Codes(theConfiguration.m_limitedSpeciesCodes), (std::vector<std::string>{"L-80A00"}));
        Tick(limits, "Canine species");
        ClickButton(shown.GetOkButton());
    });
    EXPECT_EQ(root.boxes.size(), 1u);
    EXPECT_EQ(Changes(), (std::set<std::string>{"shared 127=L-80700", "shared 204=['L-80700', 'L-80A00']"}));
}

TEST_F(AnatomyPageTest, NoSpeciesTickedOffersEverySpeciesWithoutConflict)
{
    RunDialog([&](CPreferencesDlg& shown) {
        ChooseByKeys(Item(shown, P::IDD, P::IDC_DEFAULT_SPECIES), 2);
        CWnd& limits = Item(shown, P::IDD, P::IDC_LIMITED_SPECIES);
        for (const char* species : kSpecies)
            Tick(limits, species);
        ClickButton(shown.GetOkButton());
    });
    EXPECT_TRUE(root.boxes.empty());
    // The untouched OK stored every species (all rows start ticked); none
    // ticked stores the empty list, which offers them all too.
    EXPECT_EQ(Changes(), (std::set<std::string>{"shared 127=L-80700", "shared 204=[]"}));
}

}  // namespace
}  // namespace anatomy_page_test
