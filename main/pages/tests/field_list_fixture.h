// A field list on a plain host window (offscreen), built as the query page's
// or the worklist page's list from the configuration the test sets, over a
// data root of its own, with the message boxes recorded and the host's
// posted requests counted; and the typing and clicks that drive the pages.
#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "configuration/program_configuration.h"
#include "controls/scrollable_options_list.h"
#include "pages/field_list.h"
#include "pages/field_page_base.h"
#include "pages/field_page_settings.h"
#include "pages/pending_capture_choice.h"
#include "platform/known_folders.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "testsupport/event_loop.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/key_events.h"
#include "testsupport/mouse_events.h"

namespace qm::test {

// Runs the event queue several times because handling one event may post others. The fixed count
// of eight keeps a handler that posts to itself from holding the test forever.
inline void SettleFields()
{
    for (int i = 0; i < 8; ++i)
        QCoreApplication::processEvents();
}

// Moves the combo's selection by the arrow keys, as a user picks an item.
inline void PickComboItem(CWnd& combo, int index)
{
    auto* box = qobject_cast<QComboBox*>(combo.GetWidget());
    // ASSERT leaves only this helper, so the calling test carries on after a failure here.
    ASSERT_NE(box, nullptr);
    combo.SetFocus();
    // The signed distance gives the direction: from item 3 to item 1 it is -2, so Up is pressed
    // twice. With the item already current no key is pressed, and the page sees no change.
    const int steps = index - box->currentIndex();
    for (int i = 0; i < (steps < 0 ? -steps : steps); ++i)
        PressKey(combo.GetWidget(), steps > 0 ? Qt::Key_Down : Qt::Key_Up);
    SettleFields();
}

// Counts what the pages post to their host.
class FieldHost : public CWnd {
public:
    int scanned = 0;
    int runQuery = 0;

protected:
    // Each message is still passed on to the base class after it is counted, so counting changes
    // nothing in how the host handles it.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CFieldPage_BASE::kAccessionScannedMessage)
            ++scanned;
        else if (message == CFieldPage_BASE::kRunQueryMessage)
            ++runQuery;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Each test gets a new host window and a known configuration from SetUp, then calls Build as often
// as it likes. TearDown puts back what reaches beyond the fixture object: the message box hook,
// the pending capture choice and the configuration fields.
class FieldListFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        // Taken before the first change below, as TearDown restores the configuration from this
        // copy.
        m_saved = static_cast<const CProgramConfigurationFields&>(theConfiguration);
        qm::platform::SetDataRootOverride(root.path().string());
        std::filesystem::create_directories(root.path() / "Bin");
        std::filesystem::create_directories(root.path() / "Configs");
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_discipline = 1;
            f.m_queryEntryFields = 0;
            // Both field masks start empty, so the optional pages a list shows come from the mask
            // given to Build and the options the test sets.
            f.m_fieldPageMask = 0;
            f.m_queryDefaultFocus = 0;
            f.m_worklistDefaultFocus = 0;
            f.m_upperCasePatientNames = 1;
            f.m_autoQueryOnAccession = 1;
            f.m_minimumAccessionLength = 5;
            f.m_enableBranchOfService = 0;
            f.m_captureDropListContents = qm::pages::kDropDownModalities | qm::pages::kDropDownProgressions |
                                          qm::pages::kDropDownCaptureExtensions | qm::pages::kDropDownCaptureScripts;
            f.m_captureExtensionLimit.RemoveAll();
            f.m_queryModalityRestriction = 0;
            f.m_queryModalityRestrictionPage = 0;
        });
        // Answers each box with its default button, so no box waits for a user; only the caption
        // is kept for Saw.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption);
            return qm::platform::ui::DefaultMessageBoxButton(request.type);
        });
        qm::pages::ClearPendingCaptureChoice();
        ASSERT_TRUE(host.CreateEx(0, "", "Fields", WS_POPUP, CRect(0, 0, 700, 900), nullptr, 0));
        host.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        // The list is a child of the host, so it goes while its parent window still exists.
        list.reset();
        if (host.GetSafeHwnd())
            host.DestroyWindow();
        // The hook holds this fixture's pointer and must not outlive it.
        qm::platform::ui::SetMessageBoxHook(nullptr);
        qm::pages::ClearPendingCaptureChoice();
        theConfiguration.Change([this](CProgramConfigurationFields& f) { f = m_saved; });
    }

    // A fresh list of the kind with the displayed fields given.
    COCTRLPScrollableOptionsList& Build(BOOL isQuery, int64_t fields)
    {
        // The mask has to be in the configuration before the Init call below makes the pages. Only
        // the mask of the requested kind is changed.
        theConfiguration.Change([&](CProgramConfigurationFields& f) {
            (isQuery ? f.m_queryEntryFields : f.m_fieldPageMask) = fields;
        });
        // The old list goes first, so two lists never share the host and the control ID.
        // References to pages of an earlier Build are invalid from here on.
        list.reset();
        list = std::make_unique<COCTRLPScrollableOptionsList>();
        EXPECT_TRUE(list->Create(0, 0, 660, 880, &host, 1000, WS_CHILD | WS_VISIBLE | WS_VSCROLL));
        if (isQuery)
            FieldListInitQuery(list.get());
        else
            FieldListInitWorklist(list.get());
        SettleFields();
        return *list;
    }
    template <class Page>
    Page& Find(UINT templateId)
    {
        // The page must be in the list last built; the cast also checks that the template ID
        // belongs to the type asked for.
        auto* page = dynamic_cast<Page*>(FieldListFindPage(list.get(), templateId));
        EXPECT_NE(page, nullptr) << templateId;
        return *page;
    }
    static void Type(CWnd& edit, const std::string& text)
    {
        edit.SetFocus();
        // Emptied first, so the typed text replaces the old content; an empty text just leaves the
        // field empty.
        edit.SetWindowText("");
        TypeText(edit.GetWidget(), text);
        SettleFields();
    }
    static void Press(CWnd& button)
    {
        CRect rect;
        button.GetClientRect(rect);
        Click(button, rect.CenterPoint());
        SettleFields();
    }
    static std::string Text(CWnd& window)
    {
        CString text;
        window.GetWindowText(text);
        return text.GetString();
    }
    bool Saw(const std::string& caption) const
    {
        return std::find(boxes.begin(), boxes.end(), caption) != boxes.end();
    }

    TempFolder root{"qm-field-pages"};
    FieldHost host;
    std::unique_ptr<COCTRLPScrollableOptionsList> list;
    std::vector<std::string> boxes;

private:
    CProgramConfigurationFields m_saved;
};

}  // namespace qm::test
