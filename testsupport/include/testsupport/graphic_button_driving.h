// Driving a graphic button list from a test: a button clicked where the list
// draws it, and whether it is enabled. Only tests that link the control
// library include it.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "controls/graphic_button_list.h"
#include "testsupport/mouse_events.h"

namespace qm::test {

// The command the click posts arrives before this returns.
inline void ClickGraphicButton(COCTRLPGraphicButtonListCtrl& list, UINT id)
{
    for (int i = 0; i < list.GetCount(); ++i) {
        if (list.GetIdAt(i) != id)
            continue;
        CRect rect = list.GetEntryScreenRect(i);
        list.ScreenToClient(&rect);
        Click(list, rect.CenterPoint());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return;
    }
    ADD_FAILURE() << "no button " << id;
}

inline bool IsGraphicButtonEnabled(const COCTRLPGraphicButtonListCtrl& list, UINT id)
{
    for (const auto& entry : list.entries)
        if (entry->id == id)
            return entry->enabled;
    ADD_FAILURE() << "no button " << id;
    return false;
}

// The caption the button shows, empty (and a failure) when there is none.
inline CString GraphicButtonCaption(const COCTRLPGraphicButtonListCtrl& list, UINT id)
{
    for (const auto& entry : list.entries)
        if (entry->id == id)
            return entry->caption;
    ADD_FAILURE() << "no button " << id;
    return CString();
}

}  // namespace qm::test
