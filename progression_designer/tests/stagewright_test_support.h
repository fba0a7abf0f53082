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
#include "testsupport/designer_driving.h"
#include "testsupport/event_loop.h"
#include "testsupport/graphic_button_driving.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/modal_dialog_driving.h"
#include "testsupport/shell.h"
#include "utility/last_error.h"

namespace stagewright_test {

namespace fs = std::filesystem;

using qm::test::ClickGraphicButton;
using qm::test::ClickTooth;
using qm::test::IsGraphicButtonEnabled;
using qm::test::PickComboItem;
using qm::test::ScreenshotPath;
using qm::test::StaticText;

// The progression file as the Python reader prints it: key -> value.
inline std::map<std::string, std::string> ReadWithPython(const fs::path& file)
{
    const qm::test::Ran ran = qm::test::Shell("python3 " QM_SOURCE_DIR "/controls/tests/data/write_progressions.py --read " +
                                              qm::test::Quote(file));
    EXPECT_EQ(ran.status, 0) << ran.output;
    return qm::test::KeyValueLines(ran.output);
}

class DesignerTest : public qm::test::DesignerDataRootTest {
protected:
    DesignerTest() : DesignerDataRootTest("qm-stagewright") {}

    void SetUp() override
    {
        DesignerDataRootTest::SetUp();
        StartStagewright();
        theStagewrightSpecies() = 0;
    }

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
};

}  // namespace stagewright_test
