// What the preferences tests share: a data root of their own with message
// boxes recorded, the modal run of a dialog with a check that it closed,
// clicks on buttons and on the category list's buttons.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "configuration/program_configuration.h"
#include "controls/graphic_button_list.h"
#include "databases/pref_page.h"
#include "platform/known_folders.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "testsupport/event_loop.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/modal_dialog_driving.h"
#include "testsupport/mouse_events.h"

namespace qm::test {

template <typename Dialog>
Dialog* RunningDialog()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return nullptr;
    const auto handle = reinterpret_cast<HWND>(modal->property("qmWindowHandle").value<quintptr>());
    return dynamic_cast<Dialog*>(CWnd::FromHandle(handle));
}

// The program-data folder, where "%ProgramData%" leads (the fall bin's
// default among others), is this test program's own, set before anything
// asks for it: the folder is kept for the process once asked.
struct PrivateProgramData {
    PrivateProgramData()
    {
        char pattern[] = "/tmp/qm-pref-data-XXXXXX";
        const char* made = mkdtemp(pattern);
        folder = made ? made : "";
        if (made)
            setenv("XDG_DATA_HOME", made, 1);
    }
    ~PrivateProgramData()
    {
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
};
inline const PrivateProgramData kProgramData;

// ClickButton is the shared one of testsupport/modal_dialog_driving.h.

// Clicks the list's button of that id and lets the posted command arrive.
inline void ClickListButton(COCTRLPGraphicButtonListCtrl& list, UINT id)
{
    for (int i = 0; i < list.GetCount(); ++i) {
        if (list.GetIdAt(i) != id)
            continue;
        CRect rect = list.GetEntryScreenRect(i);
        list.ScreenToClient(rect);
        Click(list, rect.CenterPoint());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return;
    }
    ADD_FAILURE() << "no button " << id;
}

// Runs the dialog modally with `act` inside it; DoModal's result. The check
// that the dialog closed may fire after DoModal returned; it then does nothing.
template <typename Dialog>
INT_PTR RunModal(Dialog& dialog, const std::function<void(Dialog&)>& act)
{
    bool acted = false;
    auto returned = std::make_shared<bool>(false);
    QTimer::singleShot(0, [&, returned] {
        acted = RunningDialog<Dialog>() == &dialog;
        if (acted)
            act(dialog);
        QTimer::singleShot(0, [&dialog, returned] {
            if (!*returned && RunningDialog<Dialog>() == &dialog && !dialog.HasEnded()) {
                ADD_FAILURE() << "the dialog stayed open";
                dialog.EndDialog(IDCANCEL);
            }
        });
    });
    const INT_PTR result = dialog.DoModal();
    *returned = true;
    EXPECT_TRUE(acted);
    return result;
}

// A folder made unwritable: its mode for everyone, and for root, whom modes
// do not stop, file-system checks as an unprivileged user while it lasts
// (this thread only: the one that saves).
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const std::filesystem::path& folder) : m_folder(folder)
    {
        chmod(m_folder.c_str(), 0555);
        if (geteuid() == 0)
            setfsuid(65534);
    }
    ~ReadOnlyFolder()
    {
        if (geteuid() == 0)
            setfsuid(0);
        chmod(m_folder.c_str(), 0755);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    std::filesystem::path m_folder;
};

// A data root of the test's own, the program's store reset to defaults,
// no page makers registered and message boxes answered and recorded.
class PreferencesRoot {
public:
    PreferencesRoot()
    {
        qm::platform::ui::EnsureApplication();
        qm::platform::SetDataRootOverride(m_root.path().string());
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption + ": " + request.text);
            return answer;
        });
        ClearPrefPageMakers();
        theConfiguration.UnlockComputerFile();
        theConfiguration.ReadComputerConfiguration("/nonexistent/Configuration.CFG", FALSE);
        computerFile = theConfiguration.GetConfigurationFilePath().GetString();
        sharedFile = theConfiguration.GetSharedConfigurationFilePath().GetString();
        boxes.clear();
    }
    ~PreferencesRoot()
    {
        ClearPrefPageMakers();
        theConfiguration.UnlockComputerFile();
        theConfiguration.ReadComputerConfiguration("/nonexistent/Configuration.CFG", FALSE);
        qm::platform::ui::SetMessageBoxHook(nullptr);
        qm::platform::SetDataRootOverride(std::string());
    }
    std::filesystem::path Root() const { return m_root.path(); }
    std::filesystem::path Configs() const { return std::filesystem::path(computerFile).parent_path(); }

    // A fresh store reading what is on disk now.
    std::unique_ptr<CProgramConfiguration> ReadBack() const
    {
        // The program's store keeps its file locked against every other opener.
        theConfiguration.UnlockComputerFile();
        auto reader = std::make_unique<CProgramConfiguration>();
        EXPECT_TRUE(reader->ReadComputerConfiguration(computerFile.c_str(), FALSE));
        reader->ReadSharedConfiguration();
        return reader;
    }

    std::vector<std::string> boxes;
    int answer = IDOK;
    std::string computerFile, sharedFile;

private:
    TempFolder m_root{"qm-preferences"};
};

}  // namespace qm::test
