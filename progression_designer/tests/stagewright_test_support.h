// The designer's windows over a private data root: its "Bin" folder holds
// the teeth definition and the progression files, message boxes are answered
// from a queue, and the dialogs are driven by clicks on their buttons, rows
// and teeth and by typing.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "progression_designer/progression_dlg.h"
#include "progression_designer/progression_list_dlg.h"
#include "progression_designer/shot_definition_dlg.h"
#include "progression_designer/stagewright_globals.h"
#include "testsupport/event_loop.h"
#include "testsupport/graphic_button_driving.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/modal_dialog_driving.h"
#include "testsupport/shell.h"
#include "utility/last_error.h"

namespace stagewright_test {

namespace fs = std::filesystem;

using qm::test::ClickGraphicButton;
using qm::test::IsGraphicButtonEnabled;

// A click on the tooth at the position of the chart's dentition shown
// (position n is bit n of the mask).
inline void ClickTooth(COCTRLPToothSelectionControl& chart, UINT position)
{
    chart.ComputeLayout();
    _OSPTeethDefinitionSection* section = chart.GetSection();
    ASSERT_NE(section, nullptr);
    ASSERT_LT(position, section->toothCount);
    qm::test::Click(chart, section->teeth[position].toothRect.CenterPoint());
}

// Moves the list's selection by the arrow keys, as a user picks an item.
inline void PickListItem(CComboBox& combo, int index)
{
    combo.GetWidget()->setFocus();
    const int steps = index - combo.GetCurSel();
    for (int i = 0; i < (steps < 0 ? -steps : steps); ++i)
        qm::test::PressKey(combo.GetWidget(), steps > 0 ? Qt::Key_Down : Qt::Key_Up);
}

inline CString StaticText(const COCTRLPColorStatic& text)
{
    CString out;
    text.GetText(out);
    return out;
}

// The progression file as the Python reader prints it: key -> value.
inline std::map<std::string, std::string> ReadWithPython(const fs::path& file)
{
    const qm::test::Ran ran = qm::test::Shell("python3 " QM_SOURCE_DIR "/controls/tests/data/write_progressions.py --read " +
                                              qm::test::Quote(file));
    EXPECT_EQ(ran.status, 0) << ran.output;
    std::map<std::string, std::string> fields;
    std::istringstream lines(ran.output);
    for (std::string line; std::getline(lines, line);)
        if (const size_t equals = line.find('='); equals != std::string::npos)
            fields[line.substr(0, equals)] = line.substr(equals + 1);
    return fields;
}

// docs/ with QM_UI_DOC_DIR set, else a scratch folder.
inline std::string ScreenshotPath(const char* name)
{
    const char* folder = std::getenv("QM_UI_DOC_DIR");
    return std::string(folder && *folder ? folder : "/tmp") + "/" + name;
}

class DesignerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("QUILLMOSS_DATA_ROOT", root.path().c_str(), 1);
        fs::create_directories(Bin());
        fs::copy_file(QM_SOURCE_DIR "/controls/data/OSP_TeethDefinition.TDF", Bin() / "OSP_TeethDefinition.TDF");
        qm::platform::ui::EnsureApplication();
        StartStagewright();
        theStagewrightSpecies() = 0;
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

    fs::path Bin() const { return root.path() / "Bin"; }
    // Progressions of two shots written by the Python writer: "<file>=<name>".
    void WriteNamed(std::initializer_list<std::string> specs)
    {
        std::string command = "python3 " QM_SOURCE_DIR "/controls/tests/data/write_progressions.py --named " +
                              qm::test::Quote(Bin());
        for (const std::string& spec : specs)
            command += " " + qm::test::Quote(spec);
        const qm::test::Ran ran = qm::test::Shell(command);
        ASSERT_EQ(ran.status, 0) << ran.output;
    }
    std::vector<std::string> ProgressionFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Bin()))
            if (entry.path().extension() == ".Progression")
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string LastBox(const char* what = "caption") const
    {
        if (boxes.empty())
            return "<no box>";
        return std::string(what) == "caption" ? boxes.back().caption : boxes.back().text;
    }

    qm::test::SavedEnvironment environment{"QUILLMOSS_DATA_ROOT"};
    qm::test::TempFolder root{"qm-stagewright"};
    std::vector<qm::platform::ui::MessageBoxRequest> boxes;
    std::deque<int> answers;
};

}  // namespace stagewright_test
