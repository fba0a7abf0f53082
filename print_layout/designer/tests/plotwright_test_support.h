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
#include "testsupport/designer_driving.h"
#include "testsupport/event_loop.h"
#include "testsupport/graphic_button_driving.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/key_events.h"
#include "testsupport/modal_dialog_driving.h"
#include "testsupport/shell.h"

namespace plotwright_test {

namespace fs = std::filesystem;

using qm::test::ClickGraphicButton;
using qm::test::ClickTooth;
using qm::test::IsGraphicButtonEnabled;
using qm::test::PickComboItem;
using qm::test::ScreenshotPath;
using qm::test::StaticText;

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
    return qm::test::KeyValueLines(ran.output);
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

class PlotwrightTest : public qm::test::DesignerDataRootTest {
protected:
    PlotwrightTest() : DesignerDataRootTest("qm-plotwright") {}

    void SetUp() override
    {
        DesignerDataRootTest::SetUp();
        ASSERT_TRUE(plotwright::LoadProgramTeethDefinition());
        plotwright::RegisterProgramBackground();
    }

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
};

}  // namespace plotwright_test
