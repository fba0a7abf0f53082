// The designer's tile dialogs over a private data root whose "Bin" folder
// holds the teeth definition, with the program background registered as
// the designer does at start, message boxes answered from a queue, and the
// dialogs driven by clicks on their buttons, boxes and teeth and by typing.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/tooth_selection_control.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "plotwright/program_teeth_definition.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/key_events.h"
#include "testsupport/modal_dialog_driving.h"
#include "utility/background_set.h"

namespace plotwright_test {

namespace fs = std::filesystem;

inline void Pump()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// A click on the tooth at that position of the chart's dentition (position
// n is bit n of the mask).
inline void ClickTooth(COCTRLPToothSelectionControl& chart, UINT position)
{
    chart.ComputeLayout();
    _OSPTeethDefinitionSection* section = chart.GetSection();
    ASSERT_NE(section, nullptr);
    ASSERT_LT(position, section->toothCount);
    qm::test::Click(chart, section->teeth[position].toothRect.CenterPoint());
}

// Moves a drop-down list's selection by the arrow keys, as a user picks an item.
inline void PickListItem(CComboBox& combo, int index)
{
    combo.GetWidget()->setFocus();
    const int steps = index - combo.GetCurSel();
    for (int i = 0; i < (steps < 0 ? -steps : steps); ++i)
        qm::test::PressKey(combo.GetWidget(), steps > 0 ? Qt::Key_Down : Qt::Key_Up);
}

inline std::string TextOf(const CWnd& window)
{
    CString text;
    window.GetWindowText(text);
    return text.GetString();
}

// docs/ with QM_UI_DOC_DIR set, else nothing is written.
inline void Screenshot(CWnd& window, const char* name)
{
    const char* folder = std::getenv("QM_UI_DOC_DIR");
    if (folder && *folder) {
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&window, std::string(folder) + "/" + name));
    }
}

class TileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("QUILLMOSS_DATA_ROOT", root.path().c_str(), 1);
        fs::create_directories(root.path() / "Bin");
        fs::copy_file(QM_SOURCE_DIR "/controls/data/OSP_TeethDefinition.TDF",
                      root.path() / "Bin" / "OSP_TeethDefinition.TDF");
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(plotwright::LoadProgramTeethDefinition());
        COSPBackgroundSet& backgrounds = OSPGetBackgroundSet();
        if (backgrounds.Find(1, 0) == nullptr) {
            COSPBackground* background = backgrounds.Add(1, 0);
            background->SetBitmap(136);
            background->SetColor(RGB(192, 192, 192));
        }
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request);
            if (answers.empty())
                return IDOK;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    void TearDown() override
    {
        qm::platform::ui::SetMessageBoxHook(nullptr);
        qm::platform::ui::SetMenuChoiceHook(nullptr);
    }

    std::string LastBox(bool caption = true) const
    {
        if (boxes.empty())
            return "<no box>";
        return caption ? boxes.back().caption : boxes.back().text;
    }

    qm::test::SavedEnvironment environment{"QUILLMOSS_DATA_ROOT"};
    qm::test::TempFolder root{"qm-plotwright-tiles"};
    std::vector<qm::platform::ui::MessageBoxRequest> boxes;
    std::deque<int> answers;
};

}  // namespace plotwright_test
