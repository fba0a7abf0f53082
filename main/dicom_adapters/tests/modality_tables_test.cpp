/*
 * Checks the modality and body part lookups, then the controls that are filled from them. A
 * modality code leads to a shared table entry; lists hold pointers to these entries, and the list
 * control keeps the pointer as item data, so entries can be compared by address. The control tests
 * need the application and a parent window before they create anything, while the table tests need
 * neither. The translation callback is global and is set around a single sort only.
 */
#include "dicom_adapters/modality_tables.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "controls/two_string_combo_box.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/ui_application.h"
#include "utility/translator.h"

namespace {

TEST(ModalityTables, LookupsSearchMainThenAddedThenRetired)
{
    struct Case {
        const char* code;
        const char* description;
        const char* sopClass;
        // Tells which table holds the code: with true, IsKnownModality accepts main rows only,
        // with false also the added and retired ones.
        bool inMain;
    } cases[] = {
        {"CR", "Computed Radiography", "1.2.840.10008.5.1.4.1.1.1", true},
        {"cr", "Computed Radiography", "1.2.840.10008.5.1.4.1.1.1", true},
        {"VA", "Visual Acuity", "1.2.840.10008.5.1.4.1.1.78.5", true},
        {"NM", "Nuclear Medicine", "", true},
        {"XA", "X-Ray Angiography", "1.2.840.10008.5.1.4.1.1.13.1.1", true},
        {"DXPA", "Cephalometric PA X-ray", "1.2.840.10008.5.1.4.1.1.1.1", false},
        {"ST", "Single-Photon Emission Computed Tomography (SPECT) (retired)", "1.2.840.10008.5.1.4.1.1.77.1.5.4",
         false},
        {"vf", "Videofluorography (retired)", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const KRMModalityEntry* entry = FindModalityEntry(c.code);
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->description, c.description);
        EXPECT_EQ(GetModalityDescription(c.code), CString(c.description));
        // An empty class UID does not mean an unknown code: NM is a main row without one. Use
        // IsKnownModality or the entry to tell the two apart.
        EXPECT_EQ(GetModalitySopClassUid(c.code), CString(c.sopClass));
        EXPECT_TRUE(IsKnownModality(c.code, false));
        EXPECT_EQ(IsKnownModality(c.code, true), c.inMain);
    }
    EXPECT_EQ(GetModalitySopClassUid("DXPA"), GetModalitySopClassUid("DX"));
    // "C" is the start of CR and "CRX" goes beyond it, so codes must match as a whole, though case
    // is ignored.
    for (const char* unknown : {"", "C", "CRX", "ZZ"}) {
        EXPECT_EQ(FindModalityEntry(unknown), nullptr) << unknown;
        EXPECT_TRUE(GetModalityDescription(unknown).IsEmpty());
        EXPECT_TRUE(GetModalitySopClassUid(unknown).IsEmpty());
        EXPECT_FALSE(IsKnownModality(unknown, false));
    }
    EXPECT_EQ(FindModalityEntry(nullptr), nullptr);
}

TEST(ModalityTables, MainTableHasSixtyTwoDistinctCodes)
{
    std::set<std::string> codes;
    int withoutClass = 0;
    for (int i = 0; i < kModalityMainCount; ++i) {
        const KRMModalityEntry* entry = GetModalityEntry(i);
        ASSERT_NE(entry, nullptr);
        codes.insert(entry->code);
        EXPECT_EQ(FindModalityEntry(entry->code), entry);  // the first match is the main row itself
        // Adds 1 for each row whose class UID is an empty string.
        withoutClass += *entry->sopClassUid == '\0';
    }
    EXPECT_EQ(codes.size(), 62u);
    EXPECT_EQ(withoutClass, 8);  // and 14 retired rows: 22 in all
    EXPECT_EQ(GetModalityEntry(-1), nullptr);
    // Valid indexes run from 0 to 61, so this is the first one past the end.
    EXPECT_EQ(GetModalityEntry(62), nullptr);
    EXPECT_STREQ(GetModalityEntry(0)->code, "CR");
    EXPECT_STREQ(GetModalityEntry(61)->code, "VA");
}

// "Audio" becomes "Zz Audio", which moves AU from position 0 to position 61 if the sort uses the
// translated text.
int ZedAudio(const char* text, char* buffer, int size)
{
    // Audio sorts last once translated; everything else stays as it is.
    return std::snprintf(buffer, size, "%s%s", std::strcmp(text, "Audio") == 0 ? "Zz " : "", text);
}

TEST(ModalityTables, ListsAndSortsByCodeOrTranslatedDescription)
{
    KRMModalityEntryArray byCode;
    ListModalities(byCode, true, false);
    ASSERT_EQ(byCode.GetSize(), 62);
    EXPECT_STREQ(byCode[0]->code, "ASMT");
    EXPECT_STREQ(byCode[61]->code, "XC");
    // Strictly less, so the loop also fails on a code listed twice.
    for (int i = 0; i + 1 < 62; ++i)
        EXPECT_LT(std::strcmp(byCode[i]->code, byCode[i + 1]->code), 0);

    KRMModalityEntryArray unsorted;
    ListModalities(unsorted, false, false);
    // Unsorted lists keep the table order, in which XA follows CR.
    EXPECT_STREQ(unsorted[1]->code, "XA");

    OSPSetTranslateCallback(ZedAudio);
    KRMModalityEntryArray byDescription;
    ListModalities(byDescription, true, true);
    // The callback must be removed before the next list is made, or that one would be sorted by
    // the altered text too, as would later tests in this process.
    OSPSetTranslateCallback(nullptr);
    KRMModalityEntryArray plain;
    ListModalities(plain, true, true);
    EXPECT_STREQ(plain[0]->code, "AU");
    EXPECT_STREQ(byDescription[61]->code, "AU");
    EXPECT_STREQ(byDescription[0]->description, "Automated Slide Stainer");

    KRMModalityEntryArray some;
    AddModalityEntry(some, "MR", false, false);
    AddModalityEntry(some, "nope", false, false);
    AddModalityEntry(some, "ST", false, false);
    // CR is added last but lands first, as the third argument is true here. The unknown code added
    // nothing, which leaves three entries.
    AddModalityEntry(some, "CR", true, false);
    ASSERT_EQ(some.GetSize(), 3);
    EXPECT_STREQ(some[0]->code, "CR");
    EXPECT_STREQ(some[1]->code, "MR");
    EXPECT_STREQ(some[2]->code, "ST");
}

// The controls are locals of the test bodies, so they are gone before TearDown destroys their
// parent window.
class ModalityControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(parent.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 500, 400), nullptr, 0));
    }
    void TearDown() override { parent.DestroyWindow(); }
    CWnd parent;
};

TEST_F(ModalityControls, ListControlRowsTicksAndColumns)
{
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 400, 300), &parent, 60));
    // An old column and row are planted so that the counts below prove that filling clears both.
    list.InsertColumn(0, "old");
    list.InsertItem(0, "stale");
    FillModalityListCtrl(&list, true, true);
    ASSERT_EQ(list.GetItemCount(), 62);
    ASSERT_EQ(list.GetColumnCount(), 2);
    // With both flags true the description comes first and the code second. The rows keep the
    // table order, so CR is row 0.
    EXPECT_EQ(list.GetItemText(0, 0), CString("Computed Radiography"));
    EXPECT_EQ(list.GetItemText(0, 1), CString("CR"));
    EXPECT_TRUE(list.GetExtendedStyle() & LVS_EX_CHECKBOXES);
    EXPECT_TRUE(list.GetExtendedStyle() & LVS_EX_FULLROWSELECT);
    // The search goes by entry address. DXPA has an entry, but as an added row it is not among the
    // 62 listed.
    EXPECT_EQ(list.FindItemByData(reinterpret_cast<DWORD_PTR>(FindModalityEntry("DXPA"))), -1);

    CStringArray wanted;
    wanted.Add("mr");
    wanted.Add("DXPA");  // not listed: nothing to tick
    wanted.Add("CR");
    CheckModalitiesInListCtrl(&list, wanted);
    CStringArray ticked;
    // Planted to show that the output array is emptied before the ticked codes are written.
    ticked.Add("left over");
    ASSERT_EQ(GetCheckedModalities(&list, ticked), 2);
    EXPECT_EQ(ticked[0], CString("CR"));  // row order, not the order asked
    EXPECT_EQ(ticked[1], CString("MR"));

    FillModalityListCtrl(&list, false, false);
    // With both flags false the columns change places.
    EXPECT_EQ(list.GetItemText(2, 0), CString("MR"));
    EXPECT_EQ(list.GetItemText(2, 1), CString("Magnetic Resonance"));
    // Filling again rebuilds the rows, so the earlier ticks are gone.
    EXPECT_EQ(GetCheckedModalities(&list, ticked), 0);
    // A null control is accepted: filling does nothing and reading gives 0.
    FillModalityListCtrl(nullptr, true, true);
    EXPECT_EQ(GetCheckedModalities(nullptr, ticked), 0);
}

TEST_F(ModalityControls, ComboSelectsByEntryAndTheBlankItem)
{
    COCTRLP2StringComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 300, 30), &parent, 61));
    FillModalityCombo(&combo, true, "", true);
    // 62 main rows and the blank item make 63. The blank one comes last, at index 62.
    ASSERT_EQ(combo.GetCount(), 63);
    EXPECT_EQ(combo.GetCurSel(), 62);  // an empty code selects the blank item
    EXPECT_TRUE(GetComboSelectedModality(&combo).IsEmpty());
    EXPECT_STREQ(combo.RecordOf(0)->firstText, "Computed Radiography");
    EXPECT_STREQ(combo.RecordOf(0)->secondText, "CR");

    // ZZ and ST differ: ZZ has no entry and takes the blank item, while ST has an entry but no
    // item here, so the selection falls to item 0 and reads back as CR. A caller cannot assume
    // that it gets back the code it selected.
    struct Case {
        const char* code;
        int selected;
        const char* read;
    } cases[] = {  // an unknown code has no entry, like the blank item
        {"mr", 2, "MR"}, {"VA", 61, "VA"}, {"ZZ", 62, ""}, {"ST", 0, "CR"}, {"", 62, ""}};
    for (const Case& c : cases) {
        SelectModalityComboItem(&combo, c.code);
        EXPECT_EQ(combo.GetCurSel(), c.selected) << c.code;
        EXPECT_EQ(GetComboSelectedModality(&combo), CString(c.read)) << c.code;
    }

    FillModalityCombo(&combo, false, "", false);
    EXPECT_EQ(combo.GetCount(), 62);
    EXPECT_EQ(combo.GetCurSel(), 0);  // no blank item to take the empty code
    // The first flag now being false, the code is the first text of each item.
    EXPECT_STREQ(combo.RecordOf(1)->firstText, "XA");
    AddModalityComboItem(&combo, "ST", true);
    AddModalityComboItem(&combo, "nope", true);
    ASSERT_EQ(combo.GetCount(), 63);
    // ST now has an item of its own, the last one at index 62, so it is found where the same code
    // fell to item 0 before.
    SelectModalityComboItem(&combo, "st");
    EXPECT_EQ(combo.GetCurSel(), 62);
    EXPECT_EQ(GetComboSelectedModality(&combo), CString("ST"));
}

TEST_F(ModalityControls, BodyPartComboFollowsTheModalityWhenLocked)
{
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 0, 200, 30), &parent, 62));
    FillBodyPartCombo(&combo, true);
    ASSERT_EQ(combo.GetCount(), 25);
    // Here the blank item comes first and carries -1. Every part then sits one place after its
    // table index, so item 24 holds 23.
    EXPECT_EQ(combo.GetItemData(0), static_cast<DWORD_PTR>(-1));
    EXPECT_EQ(combo.GetItemData(24), 23u);

    // A modality with a default part overrides the part asked for, and lock disables the combo
    // only in that case: CR has no default and stays enabled even when locked. A part is matched
    // by its beginning without regard to case, so TSP finds TSPINE.
    struct Case {
        const char* modality;
        const char* bodyPart;
        bool lock;
        const char* shown;
        bool enabled;
    } cases[] = {
        {"IO", "CHEST", true, "JAW", false},
        {"px", "", true, "JAW", false},
        {"DX", "HAND", true, "SKULL", false},
        {"DX", "HAND", false, "SKULL", true},
        {"CR", "chest", true, "CHEST", true},
        {"CR", "", true, "", true},
        {"CR", "NOT A PART", false, "", true},  // no item begins with it: item 0, the blank one
        {"", "TSP", false, "TSPINE", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.modality) + "/" + c.bodyPart);
        // Enabled again before each case, so that a combo disabled by the previous one cannot
        // decide the result.
        combo.EnableWindow(TRUE);
        SelectBodyPartCombo(&combo, c.modality, c.bodyPart, c.lock);
        EXPECT_EQ(GetComboSelectedBodyPart(&combo), CString(c.shown));
        EXPECT_EQ(combo.IsWindowEnabled() != FALSE, c.enabled);
    }
    EXPECT_EQ(GetDefaultBodyPart("io"), CString("JAW"));
    EXPECT_TRUE(GetDefaultBodyPart("CR").IsEmpty());
    EXPECT_STREQ(GetBodyPartName(0), "SKULL");
    // There are 24 parts, 0 to 23, so 24 is the first index without a name.
    EXPECT_EQ(GetBodyPartName(24), nullptr);

    FillBodyPartCombo(&combo, false);
    EXPECT_EQ(combo.GetCount(), 24);
    SelectBodyPartCombo(&combo, "CR", "", false);
    EXPECT_EQ(combo.GetCurSel(), 0);  // no blank item: the first part
    // Without a blank item an empty part cannot be shown: it reads back as SKULL.
    EXPECT_EQ(GetComboSelectedBodyPart(&combo), CString("SKULL"));
}

}  // namespace
