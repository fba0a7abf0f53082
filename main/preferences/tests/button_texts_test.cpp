// Every push button of every preference page shows its whole caption at the
// program's default font: a caption cut to "Reset Passw" says nothing.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "page_files_fixture.h"
#include "preferences/preference_categories.h"
#include "testsupport/caption_fit.h"

namespace button_texts_test {
namespace {

using namespace qm::test;

class ButtonTextsTest : public PageFilesTest {};

TEST_F(ButtonTextsTest, EveryPagesButtonsShowTheirWholeCaptions)
{
    std::set<std::string> cut;
    RunDialog([&](CPreferencesDlg& shown) {
        // A category's pages are made when it is first shown, and stay.
        for (const auto& category : qm::preferences::kCategories) {
            Show(shown, category.id);
            for (const std::string& text : CutCaptions(shown.GetWidget()))
                cut.insert(text);
        }
        ClickButton(shown.GetCancelButton());
    });
    for (const std::string& text : cut)
        ADD_FAILURE() << text;
}

}  // namespace
}  // namespace button_texts_test
