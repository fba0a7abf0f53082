// What the tests of the image handling pages share: the category, a window
// opened from inside the preferences dialog waited for until it shows, and
// the transfer syntax dcmdump reads from a file.
#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "page_files_fixture.h"
#include "testsupport/peer.h"

namespace qm::test {

constexpr UINT kImagesCategory = 1017;

// Runs the action on the first shown window of that class, modal or run by a
// modal loop of its own (the help windows are).
template <typename Dialog>
void WhenShown(std::function<void(Dialog&)> action)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (!widget->isVisible())
                continue;
            const auto handle = reinterpret_cast<HWND>(widget->property("qmWindowHandle").value<quintptr>());
            auto* dialog = handle ? dynamic_cast<Dialog*>(CWnd::FromHandle(handle)) : nullptr;
            if (!dialog)
                continue;
            poll->stop();
            poll->deleteLater();
            action(*dialog);
            return;
        }
    });
    poll->start();
}

inline std::string DumpedTransferSyntax(const fs::path& file)
{
    const auto result = RunCommand({"dcmdump", "-Un", "+P", "0002,0010", file.string()});
    const size_t open = result.output.find('[');
    const size_t close = result.output.find(']', open);
    return open == std::string::npos || close == std::string::npos ? result.output
                                                                     : result.output.substr(open + 1, close - open - 1);
}

}  // namespace qm::test
