// Plotwright's windows over a private data root: its "Bin" folder holds the
// teeth definition and the layout files, message boxes are answered from a
// queue, the dialogs are driven by clicks on their buttons, rows and tiles
// and by typing, and saved files are read back by the Python PIL reader.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "plotwright/image_tile_dlg.h"
#include "plotwright/plotwright_app.h"
#include "plotwright/plotwright_dlg.h"
#include "plotwright/print_layout_dlg.h"
#include "plotwright/program_teeth_definition.h"
#include "plotwright/text_tile_dlg.h"
#include "testsupport/event_loop.h"
#include "testsupport/graphic_button_driving.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/key_events.h"
#include "testsupport/modal_dialog_driving.h"
#include "testsupport/shell.h"

namespace plotwright_test {

namespace fs = std::filesystem;

using qm::test::ClickGraphicButton;
using qm::test::IsGraphicButtonEnabled;

inline void Pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

inline std::string PilScript() { return QM_SOURCE_DIR "/print_layout/model/tests/data/pil_files.py"; }

// The layout file as the Python reader dumps it: key -> value.
inline std::map<std::string, std::string> DumpWithPython(const fs::path& file)
{
    const qm::test::Ran ran = qm::test::Shell("python3 " + qm::test::Quote(PilScript()) + " --dump " + qm::test::Quote(file));
    EXPECT_EQ(ran.status, 0) << ran.output;
    std::map<std::string, std::string> fields;
    std::istringstream lines(ran.output);
    for (std::string line; std::getline(lines, line);)
        if (const size_t equals = line.find('='); equals != std::string::npos)
            fields[line.substr(0, equals)] = line.substr(equals + 1);
    return fields;
}

// Moves the list's selection by the arrow keys, as a user picks an item.
inline void PickComboItem(CComboBox& combo, int index)
{
    combo.GetWidget()->setFocus();
    const int steps = index - combo.GetCurSel();
    for (int i = 0; i < (steps < 0 ? -steps : steps); ++i)
        qm::test::PressKey(combo.GetWidget(), steps > 0 ? Qt::Key_Down : Qt::Key_Up);
}

// docs/ with QM_UI_DOC_DIR set, else a scratch folder.
inline std::string ScreenshotPath(const char* name)
{
    const char* folder = std::getenv("QM_UI_DOC_DIR");
    return std::string(folder && *folder ? folder : "/tmp") + "/" + name;
}

inline CString StaticText(const COCTRLPColorStatic& text)
{
    CString out;
    text.GetText(out);
    return out;
}

// The layout control drawn now, so that its tiles' places are known.
inline void PaintLayout(COCTRLPPrintImageLayout& control)
{
    control.Invalidate(FALSE);
    control.UpdateWindow();
    Pump();
}

// A click in the middle of the tile where the control draws it, and the
// notification the control posts after it (a dialog it opens runs from here).
inline void ClickTile(COCTRLPPrintImageLayout& control, int tile, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    PaintLayout(control);
    COPPPrintImageLayout* layout = control.GetLayout();
    ASSERT_NE(layout, nullptr);
    ASSERT_LT(tile, layout->m_tiles.GetSize());
    qm::test::Click(control, layout->m_tiles[tile]->m_drawnRect.CenterPoint(), modifiers);
    Pump();
}

inline void DoubleClickTile(COCTRLPPrintImageLayout& control, int tile)
{
    PaintLayout(control);
    COPPPrintImageLayout* layout = control.GetLayout();
    ASSERT_NE(layout, nullptr);
    qm::test::DoubleClick(control, layout->m_tiles[tile]->m_drawnRect.CenterPoint());
    // The control posts its word: a dialog it opens runs from here.
    Pump();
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

inline std::string TextOf(const CWnd& window)
{
    CString text;
    window.GetWindowText(text);
    return text.GetString();
}

// A picture of the window in docs/, only with QM_UI_DOC_DIR set.
inline void Screenshot(CWnd& window, const char* name)
{
    if (const char* folder = std::getenv("QM_UI_DOC_DIR"); folder && *folder) {
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&window, ScreenshotPath(name)));
    }
}

inline int RowWithText(CListCtrl& list, int column, const CString& text)
{
    for (int i = 0; i < list.GetItemCount(); ++i)
        if (list.GetItemText(i, column) == text)
            return i;
    ADD_FAILURE() << "no row " << text.GetString();
    return -1;
}

class PlotwrightTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("QUILLMOSS_DATA_ROOT", root.path().c_str(), 1);
        fs::create_directories(Bin());
        fs::copy_file(QM_SOURCE_DIR "/controls/data/OSP_TeethDefinition.TDF", Bin() / "OSP_TeethDefinition.TDF");
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(plotwright::LoadProgramTeethDefinition());
        plotwright::RegisterProgramBackground();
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
    std::vector<std::string> LayoutFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Bin()))
            if (entry.is_regular_file() && entry.path().extension() == ".PIL")
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // A layout file written by the Python writer from its JSON description.
    void WriteLayout(const std::string& file, const std::string& json)
    {
        const qm::test::Ran ran = qm::test::Shell("python3 " + qm::test::Quote(PilScript()) + " --write " +
                                                  qm::test::Quote(Bin() / file) + " " + qm::test::Quote(json));
        ASSERT_EQ(ran.status, 0) << ran.output;
    }
    std::string LastBox(const char* what = "caption") const
    {
        if (boxes.empty())
            return "<no box>";
        return std::string(what) == "caption" ? boxes.back().caption : boxes.back().text;
    }

    qm::test::SavedEnvironment environment{"QUILLMOSS_DATA_ROOT"};
    qm::test::TempFolder root{"qm-plotwright"};
    std::vector<qm::platform::ui::MessageBoxRequest> boxes;
    std::deque<int> answers;
};

}  // namespace plotwright_test
