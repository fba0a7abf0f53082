// Shared pieces of the chart tests: an owner window that records the
// notifications it receives, a chart in a top-level window at a known
// screen place, the shipped teeth definition, and real mouse events.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <cstdlib>
#include <string>
#include <vector>

#include "controls/teeth_definition.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "testsupport/mouse_events.h"

namespace qm::test {

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Received&) const = default;
};

class RecordingOwner : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= WM_USER && message < WM_USER + 0x100)
            received.push_back({message, wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<Received> received;
};

inline const COSPTeethDefinition& ShippedDefinition()
{
    static COSPTeethDefinition definition;
    static const bool loaded =
        definition.Load((std::string(QM_SOURCE_DIR) + "/controls/data/OSP_TeethDefinition.TDF").c_str());
    EXPECT_TRUE(loaded);
    return definition;
}

// Where the layer's screenshots go: docs/ with QM_UI_DOC_DIR set, else a scratch folder.
inline std::string ScreenshotPath(const char* name)
{
    const char* folder = std::getenv("QM_UI_DOC_DIR");
    return std::string(folder && *folder ? folder : "/tmp") + "/" + name;
}

}  // namespace qm::test
