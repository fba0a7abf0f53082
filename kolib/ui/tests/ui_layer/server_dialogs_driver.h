// Driving the DICOM server dialogs in the offscreen tests: a data root of the
// test's own (the server store and the library's certificate store live
// there), an owner window, message boxes and pop-up menus answered from
// scripts and recorded, real clicks on buttons and grid rows, typing into
// edits, and the modal dialogs a dialog opens itself reached by their window.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Ko/DicomServers.h"
#include "Ko/PropertyGrid.h"
#include "Ko/PropertySet.h"
#include "graphics_window_classes.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/window_list.h"
#include "platform/ui/window_long.h"
#include "platform/ui/wnd.h"
#include "property_grid.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/key_events.h"
#include "testsupport/mouse_events.h"

namespace qm::test::server_dialogs {

struct Box {
    std::string text;
    std::string caption;
    UINT type;
    bool operator==(const Box&) const = default;
};

struct Menu {
    std::vector<std::pair<UINT, std::string>> items;
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("QUILLMOSS_DATA_ROOT", root.path().c_str(), 1);
        setenv("XDG_DATA_HOME", root.path().c_str(), 1);
        qm::platform::ui::EnsureApplication();
        ASSERT_EQ(Vu::RegisterWindowClasses(), S_OK);
        ASSERT_TRUE(owner.CreateEx(0, "", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back({request.text, request.caption, request.type});
            if (answers.empty())
                return (request.type & 0xF) == 4 ? IDYES : IDOK;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        qm::platform::ui::SetMenuChoiceHook([this](CMenu& menu) -> UINT {
            Menu seen;
            for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
                CString text;
                menu.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
                seen.items.emplace_back(menu.GetMenuItemID(i), text.GetString());
            }
            menus.push_back(seen);
            if (choices.empty())
                return 0;
            const UINT chosen = choices.front();
            choices.pop_front();
            return chosen;
        });
    }
    void TearDown() override
    {
        qm::platform::ui::SetMessageBoxHook(nullptr);
        qm::platform::ui::SetMenuChoiceHook(nullptr);
        owner.DestroyWindow();
    }

    // Runs a dialog modally; `steps` run inside its loop. A dialog the steps
    // left open is cancelled, so a failure cannot hang the run.
    template <class Dialog>
    int Run(Dialog* dialog, Ko::DialogHandle* handle, std::function<void()> steps)
    {
        QTimer::singleShot(0, [handle, steps] {
            steps();
            // Cancel walks a paged dialog back one page at a time.
            for (int i = 0; i < 8 && handle->window && handle->endCode == 0; ++i)
                SendMessage(handle->window, WM_COMMAND, IDCANCEL, 0);
        });
        return dialog->ShowModal(owner.GetSafeHwnd());
    }

    qm::test::SavedEnvironment saved{"QUILLMOSS_DATA_ROOT", "XDG_DATA_HOME"};
    qm::test::TempFolder root{"qm-server-dialogs"};
    CWnd owner;
    std::vector<Box> boxes;
    std::deque<int> answers;
    std::vector<Menu> menus;
    std::deque<UINT> choices;
};

// With QM_SERVERS_SEED_DIR set, a "Servers.config" a test saved is kept
// there under the name given, as a seed of the dialogs' fuzz target.
inline void KeepSeed(const std::filesystem::path& config, const char* name)
{
    const char* dir = std::getenv("QM_SERVERS_SEED_DIR");
    std::error_code ignored;
    if (dir && *dir)
        std::filesystem::copy_file(config, std::filesystem::path(dir) / name,
                                   std::filesystem::copy_options::overwrite_existing, ignored);
}

inline CWnd* ItemOf(HWND dialog, UINT id)
{
    return CWnd::FromHandle(dialog)->GetDlgItem(static_cast<int>(id));
}

inline void ClickButton(HWND dialog, UINT id)
{
    CWnd* button = ItemOf(dialog, id);
    ASSERT_NE(button, nullptr) << id;
    CRect r;
    button->GetClientRect(r);
    qm::test::Click(*button, r.CenterPoint());
}

inline bool Enabled(HWND dialog, UINT id)
{
    CWnd* item = ItemOf(dialog, id);
    return item && item->IsWindowEnabled();
}

inline bool Visible(HWND dialog, UINT id)
{
    CWnd* item = ItemOf(dialog, id);
    return item && item->GetWidget() && item->GetWidget()->isVisibleTo(item->GetWidget()->window());
}

inline std::string TextOf(HWND window)
{
    CString text;
    CWnd::FromHandle(window)->GetWindowText(text);
    return text.GetString();
}

// Replaces an edit's text the way a user does: select all, then type.
inline void TypeInto(HWND dialog, UINT id, const std::string& text)
{
    auto* edit = qobject_cast<QLineEdit*>(ItemOf(dialog, id)->GetWidget());
    ASSERT_NE(edit, nullptr) << id;
    edit->setFocus();
    edit->selectAll();
    qm::test::PressKey(edit, Qt::Key_Backspace);
    for (const QChar c : QString::fromStdString(text))
        qm::test::PressKey(edit, 0, QString(c));
}

inline Vu::PropertyGrid* GridOf(HWND grid)
{
    return reinterpret_cast<Vu::PropertyGrid*>(GetWindowLongPtr(grid, 0));
}

// A click on the row's text, scrolled into view first.
inline void ClickGridRow(HWND grid, Ko::PropertyGridRow row)
{
    SendMessage(grid, Ko::PGM_ENSUREVISIBLE, static_cast<WPARAM>(row), 0);
    Vu::PropertyGrid* held = GridOf(grid);
    ASSERT_NE(held, nullptr);
    held->Settle();
    const auto found = held->rows.find(row);
    ASSERT_NE(found, held->rows.end());
    const Vu::PropertyGridRow& band = *found->second;
    ASSERT_GE(band.top, 0);
    const int x = (band.level + 1) * held->indent + 12;
    qm::test::Click(*CWnd::FromHandle(grid), CPoint(x, band.top - held->scrollY + held->rowHeight / 2));
}

// A click on the grid below its rows: nothing is selected afterwards.
inline void ClickGridEmpty(HWND grid)
{
    CRect r;
    CWnd::FromHandle(grid)->GetClientRect(r);
    qm::test::Click(*CWnd::FromHandle(grid), CPoint(r.Width() / 2, r.Height() - 3));
}

struct GridRow {
    Ko::PropertyGridRow row;
    std::string text;
    std::string cell;  // the last cell's text
    LPARAM data;
    std::vector<GridRow> children;
};

inline std::string TakeText(KoString* text)
{
    std::string out = text && text->data ? std::string(text->data, text->length) : std::string();
    Ko_FreeString(text);
    return out;
}

inline std::vector<GridRow> GridRows(HWND grid, Ko::PropertyGridRow parent = 0)
{
    std::vector<GridRow> rows;
    const LRESULT count = SendMessage(grid, Ko::PGM_GETCHILDCOUNT, static_cast<WPARAM>(parent), 0);
    for (LRESULT i = 0; i < count; ++i) {
        const Ko::PropertyGridRow row = SendMessage(grid, Ko::PGM_GETCHILD, static_cast<WPARAM>(parent), i);
        Ko::PGITEM item{};
        item.version = 1;
        item.mask = Ko::PGIF_TEXT | Ko::PGIF_DATA;
        SendMessage(grid, Ko::PGM_GETITEM, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        GridRow read{row, TakeText(item.text), {}, item.data, {}};
        const LRESULT cells = SendMessage(grid, Ko::PGM_GETCELLCOUNT, static_cast<WPARAM>(row), 0);
        for (LRESULT c = cells; c >= 1; --c) {
            Ko::PGCELL cell{};
            cell.version = 1;
            cell.mask = Ko::PGCF_TEXT;
            cell.column = static_cast<int32_t>(c);
            if (SendMessage(grid, Ko::PGM_GETCELL, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell))) {
                read.cell = TakeText(cell.text);
                break;
            }
        }
        read.children = GridRows(grid, row);
        rows.push_back(std::move(read));
    }
    return rows;
}

inline std::vector<std::string> TopTexts(HWND grid)
{
    std::vector<std::string> texts;
    for (const GridRow& row : GridRows(grid))
        texts.push_back(row.text);
    return texts;
}

// The modal dialog shown above `outer` (a dialog the code under test opened
// itself), once it shows: the action gets its window and its dialog object.
// `before` is a dialog that may still be up and is not the one awaited.
inline void WhenNested(HWND outer, std::function<void(HWND, Ko::DialogHandle*)> action, HWND before = nullptr)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, outer, action, before] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        struct Search {
            QWidget* widget;
            HWND found;
        } search{modal, nullptr};
        EnumWindows(
            [](HWND window, LPARAM lp) -> BOOL {
                auto* s = reinterpret_cast<Search*>(lp);
                CWnd* held = CWnd::FromHandle(window);
                if (held && held->GetWidget() == s->widget) {
                    s->found = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (!search.found || search.found == outer || search.found == before)
            return;
        poll->stop();
        poll->deleteLater();
        auto* handle = reinterpret_cast<Ko::DialogHandle*>(GetWindowLongPtr(search.found, DWLP_USER));
        action(search.found, handle);
        if (handle && handle->window && handle->endCode == 0)
            SendMessage(handle->window, WM_COMMAND, IDCANCEL, 0);
    });
    poll->start();
}

// A click on the first link of a "SysLink" control.
inline void ClickLink(HWND dialog, UINT id)
{
    CWnd* link = ItemOf(dialog, id);
    ASSERT_NE(link, nullptr);
    qm::test::Click(*link, CPoint(4, link->GetWidget()->fontMetrics().height() / 2 + 1));
}

inline Ko::Variant Strings(std::initializer_list<const char*> texts)
{
    std::vector<Ko::Variant> elements;
    for (const char* text : texts)
        elements.emplace_back(text);
    Ko::Variant value;
    Ko_InitVariantFromVector(&value, elements.data(), static_cast<UINT>(elements.size()));
    return value;
}

inline std::vector<std::string> StringsOf(const Ko::Variant& value)
{
    std::vector<std::string> texts;
    if (value.GetType() == Ko::VariantTypeVector && value.value.elements)
        for (UINT i = 0; i < value.count; ++i)
            texts.push_back(value.value.elements[i].GetString());
    return texts;
}

inline std::vector<std::string> NamesOf(const Ko::PropertySet& set)
{
    std::vector<std::string> names;
    for (UINT i = 0; set.Get() && i < set.GetCount(); ++i)
        names.push_back(set.GetAt(i).GetName());
    return names;
}

}  // namespace qm::test::server_dialogs
