// The preferences dialog as the start page runs it, for the page tests that
// change a setting the way the operator does: the dialog shown modally, its
// pages changed by clicks and keys, OK clicked, and the changes applied as
// the start page applies them; and an item of one of its pages.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "configuration/program_configuration.h"
#include "preferences/preferences_dlg.h"
#include "testsupport/modal_dialog_driving.h"
#include "testsupport/mouse_events.h"

namespace qm::test {

// `boxes` and `texts` are the captions and texts of the message boxes the
// test records; they are shown when OK leaves the dialog open.
inline void ChangeInPreferences(const std::function<void(CPreferencesDlg&)>& act,
                                const std::vector<std::string>& boxes, const std::vector<std::string>& texts)
{
    const CString folder = theConfiguration.m_imageDatabaseFolder;
    const CString supplemental = theConfiguration.m_supplementalDatabaseFolder;
    CPreferencesDlg preferences;
    bool acted = false;
    int waited = 0;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const bool shown = preferences.GetSafeHwnd() && preferences.IsWindowVisible() && !preferences.HasEnded();
        if (!shown && ++waited < 1000)
            return;
        poll.stop();
        acted = shown;
        if (!acted) {
            preferences.EndDialog(IDCANCEL);
            return;
        }
        act(preferences);
        ClickButton(preferences.GetOkButton());
        QCoreApplication::processEvents();
        if (!preferences.HasEnded()) {
            std::string shownBoxes;
            for (size_t i = 0; i < boxes.size() && i < texts.size(); ++i)
                shownBoxes += boxes[i] + ": " + texts[i] + "\n";
            ADD_FAILURE() << "the preferences stayed open\n" << shownBoxes;
            preferences.EndDialog(IDCANCEL);
        }
    });
    poll.start();
    EXPECT_EQ(preferences.DoModal(), IDOK);
    EXPECT_TRUE(acted);
    theConfiguration.ApplyChanges(folder, supplemental);
}

// Clicks the category's button, as the operator does before working on its pages.
inline void ShowPreferenceCategory(CPreferencesDlg& preferences, UINT category)
{
    COCTRLPGraphicButtonListCtrl& list = preferences.GetCategoryList();
    for (int i = 0; i < list.GetCount(); ++i) {
        if (list.GetIdAt(i) != category)
            continue;
        CRect rect = list.GetEntryScreenRect(i);
        list.ScreenToClient(&rect);
        Click(list, rect.CenterPoint());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        break;
    }
    EXPECT_EQ(preferences.GetCurrentCategory(), category);
}

inline CWnd& PreferenceItem(CPreferencesDlg& preferences, UINT page, UINT id)
{
    COCTRLPScrollableOptionsDialog* found = preferences.GetOptionsList().FindPage(page);
    EXPECT_NE(found, nullptr) << page;
    CWnd* item = found ? found->GetDlgItem(id) : nullptr;
    EXPECT_NE(item, nullptr) << id;
    return *item;
}

}  // namespace qm::test
