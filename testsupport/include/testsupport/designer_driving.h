// What the two designer programs' tests share: a private data root whose
// "Bin" folder holds the teeth definition, message boxes answered from a
// queue, and the teeth, combo boxes and texts of their dialogs driven and
// read as a user does. Only tests that link the control library include it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "controls/color_static.h"
#include "controls/tooth_selection_control.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/key_events.h"
#include "testsupport/mouse_events.h"

namespace qm::test {

// A click on the tooth at the position of the chart's dentition shown
// (position n is bit n of the mask).
inline void ClickTooth(COCTRLPToothSelectionControl& chart, UINT position)
{
    chart.ComputeLayout();
    _OSPTeethDefinitionSection* section = chart.GetSection();
    ASSERT_NE(section, nullptr);
    ASSERT_LT(position, section->toothCount);
    Click(chart, section->teeth[position].toothRect.CenterPoint());
}

// Moves the list's selection by the arrow keys, as a user picks an item.
inline void PickComboItem(CComboBox& combo, int index)
{
    combo.GetWidget()->setFocus();
    const int steps = index - combo.GetCurSel();
    for (int i = 0; i < (steps < 0 ? -steps : steps); ++i)
        PressKey(combo.GetWidget(), steps > 0 ? Qt::Key_Down : Qt::Key_Up);
}

inline CString StaticText(const COCTRLPColorStatic& text)
{
    CString out;
    text.GetText(out);
    return out;
}

// docs/ with QM_UI_DOC_DIR set, else a scratch folder.
inline std::string ScreenshotPath(const char* name)
{
    const char* folder = std::getenv("QM_UI_DOC_DIR");
    return std::string(folder && *folder ? folder : "/tmp") + "/" + name;
}

// The "key=value" lines the Python readers print, as key -> value.
inline std::map<std::string, std::string> KeyValueLines(const std::string& output)
{
    std::map<std::string, std::string> fields;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (const size_t equals = line.find('='); equals != std::string::npos)
            fields[line.substr(0, equals)] = line.substr(equals + 1);
    return fields;
}

// A designer over a private data root (QUILLMOSS_DATA_ROOT) whose "Bin"
// folder holds the teeth definition; every message box is recorded in
// `boxes` and answered by the next of `answers`, IDOK when none is left.
class DesignerDataRootTest : public ::testing::Test {
protected:
    explicit DesignerDataRootTest(const char* folderPrefix) : root{folderPrefix} {}

    void SetUp() override
    {
        setenv("QUILLMOSS_DATA_ROOT", root.path().c_str(), 1);
        std::filesystem::create_directories(Bin());
        std::filesystem::copy_file(QM_SOURCE_DIR "/controls/data/OSP_TeethDefinition.TDF",
                                   Bin() / "OSP_TeethDefinition.TDF");
        qm::platform::ui::EnsureApplication();
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request);
            if (answers.empty())
                return IDOK;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    void TearDown() override { qm::platform::ui::SetMessageBoxHook(nullptr); }

    std::filesystem::path Bin() const { return root.path() / "Bin"; }
    // The last box's caption, or with "text" its text.
    std::string LastBox(const char* what = "caption") const
    {
        if (boxes.empty())
            return "<no box>";
        return std::string(what) == "caption" ? boxes.back().caption : boxes.back().text;
    }

    SavedEnvironment environment{"QUILLMOSS_DATA_ROOT"};
    TempFolder root;
    std::vector<qm::platform::ui::MessageBoxRequest> boxes;
    std::deque<int> answers;
};

}  // namespace qm::test
