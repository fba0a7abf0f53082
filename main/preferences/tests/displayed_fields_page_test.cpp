// The displayed data entry fields page: each list offers only its own fields
// (sorted by label), a tick by click and space changes exactly its bit, and
// bits a list does not offer, or above the low 32, are dropped on save.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTreeWidget>

#include <algorithm>

#include "page_files_fixture.h"
#include "preferences/pages/pref_page_interface_displayed_files.h"

namespace displayed_fields_page_test {
namespace {

using namespace qm::test;
using DisplayedFieldsPageTest = PageFilesTest;
using P = CPrefPageInterface_DisplayedFiles;

std::vector<std::string> Labels(CWnd& list)
{
    auto* tree = qobject_cast<QTreeWidget*>(list.GetWidget());
    std::vector<std::string> labels;
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i)
        labels.push_back(tree->topLevelItem(i)->text(0).toStdString());
    return labels;
}

TEST_F(DisplayedFieldsPageTest, EachListOffersItsOwnFieldsAndDropsTheOthersBits)
{
    // The untouched OK of the fixture already dropped Teeth (0x400), 0x2000 and
    // the high bits from the worklist mask, and the station AE title (0x800)
    // from the query mask.
    EXPECT_EQ(theConfiguration.m_fieldPageMask, 256);
    EXPECT_EQ(theConfiguration.m_queryEntryFields, 770);
    RunDialog([&](CPreferencesDlg& shown) {
        const auto worklist = Labels(Item(shown, P::IDD, P::IDC_WORKLIST_FIELDS));
        const auto query = Labels(Item(shown, P::IDD, P::IDC_QUERY_FIELDS));
        EXPECT_EQ(worklist, (std::vector<std::string>{"Accession Number", "Image UID", "Modality", "Other Patient IDs",
                                                      "Queried Server List", "Referring Doctor", "Responsible Person",
                                                      "Scheduled Station AE Title", "Study Date", "Study Description",
                                                      "Study ID", "Study Instance UID"}));
        EXPECT_EQ(query.size(), 13u);
        EXPECT_EQ(std::count(query.begin(), query.end(), "Teeth"), 1);
        EXPECT_EQ(std::count(query.begin(), query.end(), "Scheduled Station AE Title"), 0);
        ClickButton(shown.GetCancelButton());
    });
}

TEST_F(DisplayedFieldsPageTest, ATickChangesExactlyItsBit)
{
    struct Row {
        UINT list;
        const char* label;
        const char* expected;
    } rows[] = {
        {P::IDC_WORKLIST_FIELDS, "Accession Number", "shared 90=257"},
        {P::IDC_WORKLIST_FIELDS, "Modality", "shared 90=0"},
        {P::IDC_QUERY_FIELDS, "Teeth", "shared 91=1794"},
        {P::IDC_QUERY_FIELDS, "Study Date", "shared 91=768"},
    };
    for (const Row& row : rows) {
        RunDialog([&](CPreferencesDlg& shown) {
            Tick(Item(shown, P::IDD, row.list), row.label);
            ClickButton(shown.GetOkButton());
        });
        EXPECT_EQ(Changes(), (std::set<std::string>{row.expected})) << row.label;
        fs::copy_file(Baseline("computer"), root.computerFile, fs::copy_options::overwrite_existing);
        fs::copy_file(Baseline("shared"), root.sharedFile, fs::copy_options::overwrite_existing);
        Load();
    }
}

}  // namespace
}  // namespace displayed_fields_page_test
