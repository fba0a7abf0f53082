// The fixture of the page tests: configuration files written by the
// layouts' own python writer, the files of an untouched OK as the baseline,
// and the fields the python reader finds changed against it.
#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QMouseEvent>
#include <QTreeWidget>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "preferences/page_registry.h"
#include "preferences/preferences_dlg.h"
#include "preferences_test_support.h"
#include "testsupport/key_events.h"
#include "testsupport/peer_process.h"

namespace qm::test {

namespace fs = std::filesystem;

// What the fixture holds where the pages look.
const char* const kComputerFixture =
    "{\"values\": {\"4\": 1, \"10\": 3, \"11\": 0, \"12\": 1, \"13\": 1, \"24\": 0, \"96\": 1, \"101\": 2, "
    "\"102\": 1, \"175\": 1, \"190\": 0, \"193\": 0, \"115\": 1, \"229\": 1, \"155\": 1, \"164\": 0, "
    "\"234\": 0, \"242\": 0, \"250\": 0, \"253\": 1, \"168\": 0, \"167\": 0, \"220\": 1, \"196\": 0, "
    "\"248\": 1, \"79\": 0, \"120\": 1, \"108\": 0, \"77\": 1, \"209\": 2, \"100\": 1, \"129\": 1, "
    "\"152\": 1}}";
const char* const kSharedFixture = "{\"values\": {\"53\": 1, \"38\": 1, \"2\": 1, \"3\": 42, \"4\": 4, \"37\": 0, "
    "\"80\": 0, \"162\": 0, \"18\": 0, \"19\": 1, \"25\": 1, \"26\": 1, \"35\": 1, \"81\": 0, \"82\": \"\", \"83\": 0, "
    "\"90\": 1099511637248, \"91\": 2818, "
    "\"72\": 1, \"78\": 1, \"126\": 1, \"118\": 1, \"119\": \"\", \"120\": 0, \"121\": 1, "
    "\"122\": 0, "
    "\"88\": 1, \"96\": 0, \"127\": \"\", \"188\": 1, \"189\": 1}}";

// Moves the list's choice by keys, as a user does with the list focused.
inline void ChooseByKeysIn(CWnd& combo, int index)
{
    auto* box = qobject_cast<QComboBox*>(combo.GetWidget());
    ASSERT_NE(box, nullptr);
    box->setFocus();
    const int steps = index - box->currentIndex();
    for (int i = 0; i < std::abs(steps); ++i)
        PressKey(box, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(box->currentIndex(), index);
}

class PageFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::preferences::RegisterPreferencePages();
        fs::create_directories(root.Configs());
        ASSERT_EQ(Layouts({"make", "computer", root.computerFile}, kComputerFixture).exitCode, 0);
        ASSERT_EQ(Layouts({"make", "shared", root.sharedFile}, kSharedFixture).exitCode, 0);
        Load();
        // An untouched OK: what every case is compared with.
        RunDialog([](CPreferencesDlg& shown) { ClickButton(shown.GetOkButton()); });
        fs::copy_file(root.computerFile, Baseline("computer"), fs::copy_options::overwrite_existing);
        fs::copy_file(root.sharedFile, Baseline("shared"), fs::copy_options::overwrite_existing);
        Load();
    }
    void Load()
    {
        theConfiguration.UnlockComputerFile();
        ASSERT_TRUE(theConfiguration.ReadComputerConfiguration(root.computerFile.c_str(), FALSE));
        ASSERT_TRUE(theConfiguration.ReadSharedConfiguration());
    }
    // The files of the baseline again, read into the store.
    void Reset()
    {
        theConfiguration.UnlockComputerFile();
        fs::copy_file(Baseline("computer"), root.computerFile, fs::copy_options::overwrite_existing);
        fs::copy_file(Baseline("shared"), root.sharedFile, fs::copy_options::overwrite_existing);
        Load();
        root.boxes.clear();
    }
    std::string Baseline(const char* kind) const { return (root.Root() / (std::string(kind) + ".baseline")).string(); }
    CommandResult Layouts(std::vector<std::string> arguments, const std::string& spec)
    {
        const std::string specPath = (root.Root() / "spec.json").string();
        std::ofstream(specPath) << spec;
        arguments.insert(arguments.begin(), {"python3", std::string(QM_CONFIGURATION_LAYOUTS_DIR) + "/configuration_files.py"});
        arguments.push_back(specPath);
        return RunCommand(arguments);
    }
    // "number=value" of every field changed against the untouched OK, both
    // files (compared by one start of the reader), each after its kind.
    std::set<std::string> Changes()
    {
        theConfiguration.UnlockComputerFile();
        std::set<std::string> changes;
        const auto result =
            RunCommand({"python3", std::string(QM_TEST_DATA_DIR) + "/field_changes.py", QM_CONFIGURATION_LAYOUTS_DIR,
                        "computer", Baseline("computer"), root.computerFile, "shared", Baseline("shared"),
                        root.sharedFile});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        std::istringstream lines(result.output);
        for (std::string line; std::getline(lines, line);) {
            // The load counter counts every read.
            if (!line.empty() && line.rfind("computer 1=", 0) != 0 && line.rfind("shared 1=", 0) != 0)
                changes.insert(line);
        }
        return changes;
    }
    INT_PTR RunDialog(const std::function<void(CPreferencesDlg&)>& act)
    {
        CPreferencesDlg dialog;
        return RunModal<CPreferencesDlg>(dialog, act);
    }
    static CWnd& Item(CPreferencesDlg& dialog, int templateId, UINT id)
    {
        COCTRLPScrollableOptionsDialog* page = dialog.GetOptionsList().FindPage(templateId);
        EXPECT_NE(page, nullptr) << templateId;
        CWnd* item = page ? page->GetDlgItem(id) : nullptr;
        EXPECT_NE(item, nullptr) << id;
        return *item;
    }
    static void ChooseByKeys(CWnd& combo, int index) { ChooseByKeysIn(combo, index); }

    PreferencesRoot root;
};


// Clicks the row with the label, then ticks it with the space bar.
inline void Tick(CWnd& list, const char* label)
{
    auto* tree = qobject_cast<QTreeWidget*>(list.GetWidget());
    ASSERT_NE(tree, nullptr);
    const auto found = tree->findItems(label, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << label;
    // A row below the shown part is scrolled to first, as a user does.
    tree->scrollToItem(found.first());
    const QPoint centre = tree->visualItemRect(found.first()).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(centre), tree->viewport()->mapToGlobal(QPointF(centre)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &event);
    }
    PressKey(tree, Qt::Key_Space, " ");
}

// Replaces the edit's text the way a user does: select all, then type.
inline void Retype(CWnd& edit, const std::string& text)
{
    edit.GetWidget()->setFocus();
    PressKey(edit.GetWidget(), Qt::Key_A, QString(), Qt::ControlModifier);
    PressKey(edit.GetWidget(), Qt::Key_Delete);
    TypeText(edit.GetWidget(), text);
}

// Shows the category's pages, as the user does before working on them.
inline void Show(CPreferencesDlg& dialog, UINT category)
{
    ClickListButton(dialog.GetCategoryList(), category);
    ASSERT_EQ(dialog.GetCurrentCategory(), category);
}

// A plain check box takes a click only on its box and caption, not on the
// empty rest of its row.
inline void TickBox(CWnd& checkBox)
{
    Click(checkBox, CPoint(6, checkBox.GetWidget()->height() / 2));
}

}  // namespace qm::test
