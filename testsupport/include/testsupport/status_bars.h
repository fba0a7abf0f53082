// The program's progress bars as the operator sees them: the status display
// the program installs, over a host window of its own as the main dialog's
// status area has it, and every position each bar showed, by the caption
// of its level. Only tests that link the utility library's windows include it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/ui/wnd.h"
#include "utility/status_model.h"
#include "utility_ui/status_progress_ctrl.h"
#include "utility_ui/status_window_display.h"

namespace qm::test {

class StatusBarWatch {
public:
    StatusBarWatch()
    {
        m_host.CreateEx(0, "Static", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 607, 30), nullptr, 0);
        m_display.SetStatusWindow(&m_host);
        m_previous = COSPStatus::Global().SetDisplayManager(&m_display);
    }
    StatusBarWatch(const StatusBarWatch&) = delete;
    StatusBarWatch& operator=(const StatusBarWatch&) = delete;
    ~StatusBarWatch() { COSPStatus::Global().SetDisplayManager(m_previous); }

    // Every position the bar of the caption's level showed, in order.
    std::vector<int> Shown(const std::string& caption) const
    {
        const auto found = m_display.shown.find(caption);
        return found == m_display.shown.end() ? std::vector<int>() : found->second;
    }
    // What the bar of the caption's level shows now; -1 when no such bar shows.
    int Now(const std::string& caption)
    {
        for (UINT index = 0; index < OSP_STATUS_LEVEL_COUNT; ++index) {
            const tagOSPStatusLevelDisplay* level = m_display.GetLevelDisplay(index);
            if (m_display.IsLevelShown(index) && level->bar && level->bar->IsWindowVisible() &&
                caption == COSPStatus::Global().GetLevel(index)->caption)
                return level->bar->GetPos();
        }
        return -1;
    }

private:
    class RecordingDisplay : public COSPStatusGenericWndStatusDisplayManager {
    public:
        void UpdatePosition(UINT index) override
        {
            COSPStatusGenericWndStatusDisplayManager::UpdatePosition(index);
            const tagOSPStatusLevelDisplay* level = GetLevelDisplay(index);
            // The model's caption: the bar's own copy follows a moment later
            // when the level is new.
            if (level && level->shown && level->bar)
                shown[COSPStatus::Global().GetLevel(index)->caption].push_back(level->bar->GetPos());
        }
        std::map<std::string, std::vector<int>> shown;
    };

    // The host outlives the bars the display makes on it.
    CWnd m_host;
    RecordingDisplay m_display;
    COSPStatusDisplayManagerBase* m_previous = nullptr;
};

}  // namespace qm::test
