#include "utility_ui/window_search.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <string_view>

#include "foreign_window_proxy.h"
#include "platform/codepage.h"
#include "platform/ui/window_list.h"
#include "platform/ui/wnd.h"
#include "utility_ui/instance_x11_windows.h"

namespace {

CWnd* LiveWindow(HWND window)
{
    return IsWindow(window) ? CWnd::FromHandle(window) : nullptr;
}

CString Limited(const QString& text, size_t maxBytes)
{
    const QByteArray bytes = text.toUtf8();
    const std::string_view view(bytes.constData(), static_cast<size_t>(bytes.size()));
    const size_t length = qm::platform::Utf8TruncatedLength(view, maxBytes);
    return CString(std::string(view.substr(0, length)).c_str());
}

CString Limited(const CString& text, size_t maxBytes)
{
    return Limited(QString::fromUtf8(text.GetString()), maxBytes);
}

// The first selected row (in row order) of a list, first column.
QString FirstSelected(QWidget* widget)
{
    auto* view = qobject_cast<QAbstractItemView*>(widget);
    if (view == nullptr || view->selectionModel() == nullptr)
        return QString();
    QModelIndexList rows = view->selectionModel()->selectedIndexes();
    if (rows.isEmpty())
        return QString();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) {
        return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
    });
    return rows.first().siblingAtColumn(0).data(Qt::DisplayRole).toString();
}

QString ComboText(QWidget* widget)
{
    auto* combo = qobject_cast<QComboBox*>(widget);
    if (combo == nullptr)
        return QString();
    if (combo->currentIndex() >= 0)
        return combo->itemText(combo->currentIndex());
    return combo->lineEdit() != nullptr ? combo->lineEdit()->text() : QString();
}

void Report(CWnd* window, const tagOSPWindowCriteria* criteria, CString* text, HWND* found)
{
    if (text != nullptr)
        *text = OSPGetControlText(window->GetSafeHwnd(), criteria->controlType);
    if (found != nullptr)
        *found = window->GetSafeHwnd();
}

struct Search {
    const tagOSPWindowCriteria* criteria;
    CString* text;
    HWND* found;
    bool success = false;
};

BOOL SearchOwnWindow(HWND window, LPARAM lParam)
{
    auto* search = reinterpret_cast<Search*>(lParam);
    // Stand-ins for other programs' windows are not windows of ours.
    if (qm::utility_ui::FindProxyTarget(window, nullptr))
        return TRUE;
    search->success = OSPFindWindowFrom(window, search->criteria, search->text, search->found) != FALSE;
    return search->success ? FALSE : TRUE;
}

// Other programs' top-level windows on X11. Their controls are not X11
// windows one could read, so a search for a control ends with our own.
BOOL FindForeignWindow(const tagOSPWindowCriteria* criteria, CString* text, HWND* found)
{
    if (criteria->searchChildren)
        return FALSE;
    for (const OSPX11TopLevelWindow& window : OSPListX11TopLevelWindows()) {
        if (!OSPMatchTitleAndClass(criteria->title, criteria->className, window.title, window.className) &&
            !OSPMatchTitleAndClass(criteria->title, criteria->className, window.title, window.instanceName))
            continue;
        const HWND proxy = qm::utility_ui::X11WindowProxy(window.window, window.title, window.className);
        if (proxy == nullptr)
            return FALSE;
        if (text != nullptr)
            *text = OSPGetControlText(proxy, criteria->controlType);
        if (found != nullptr)
            *found = proxy;
        return TRUE;
    }
    return FALSE;
}

}  // namespace

BOOL OSPFindWindow(const tagOSPWindowCriteria* criteria, CString* text, HWND* found)
{
    if (criteria == nullptr)
        return FALSE;
    Search search{criteria, text, found};
    EnumWindows(&SearchOwnWindow, reinterpret_cast<LPARAM>(&search));
    if (search.success)
        return TRUE;
    return FindForeignWindow(criteria, text, found);
}

HWND OSPGetRootWindow(HWND window, int* levels)
{
    int steps = 0;
    CWnd* current = LiveWindow(window);
    while (current != nullptr && current->GetParent() != nullptr) {
        current = current->GetParent();
        ++steps;
    }
    if (levels != nullptr)
        *levels = steps;
    return current != nullptr ? current->GetSafeHwnd() : window;
}

void OSPGetWindowTitleAndClass(HWND window, CString& title, CString& className)
{
    CWnd* wnd = LiveWindow(window);
    if (wnd == nullptr)
        return;
    CString text;
    wnd->GetWindowText(text);
    title = Limited(text, 1023);
    className = Limited(wnd->GetClassName(), 1023);
}

BOOL OSPWindowMatches(HWND window, const tagOSPWindowCriteria* criteria)
{
    if (criteria == nullptr || LiveWindow(window) == nullptr)
        return FALSE;
    const HWND root = OSPGetRootWindow(window, nullptr);
    CString rootTitle, rootClass;
    OSPGetWindowTitleAndClass(root, rootTitle, rootClass);
    if (!OSPMatchTitleAndClass(criteria->title, criteria->className, rootTitle, rootClass))
        return FALSE;
    if (!criteria->searchChildren)
        return TRUE;
    if (window == root)
        return FALSE;
    CString title, className;
    OSPGetWindowTitleAndClass(window, title, className);
    if (!OSPMatchTitleAndClass(criteria->childTitle, criteria->childClassName, title, className))
        return FALSE;
    return criteria->childId == 0 || CWnd::FromHandle(window)->GetDlgCtrlID() == criteria->childId;
}

BOOL OSPFindChildWindow(HWND window, const tagOSPWindowCriteria* criteria, CString* text, HWND* found)
{
    CWnd* wnd = LiveWindow(window);
    if (wnd == nullptr || criteria == nullptr)
        return FALSE;
    if (OSPWindowMatches(window, criteria)) {
        Report(wnd, criteria, text, found);
        return TRUE;
    }
    // Without a child pattern a window matches by its root alone, so its
    // children match exactly when it does: no need to walk them.
    if (!criteria->searchChildren)
        return FALSE;
    for (CWnd* child : wnd->GetChildren()) {
        if (OSPFindChildWindow(child->GetSafeHwnd(), criteria, text, found))
            return TRUE;
    }
    return FALSE;
}

BOOL OSPFindWindowFrom(HWND window, const tagOSPWindowCriteria* criteria, CString* text, HWND* found)
{
    return OSPFindChildWindow(window, criteria, text, found);
}

CString OSPListGetSelectedText(HWND list)
{
    CWnd* wnd = LiveWindow(list);
    if (wnd == nullptr)
        return CString();
    return Limited(FirstSelected(wnd->GetWidget()), 1023);
}

CString OSPGetControlText(HWND control, int controlType)
{
    CWnd* wnd = LiveWindow(control);
    if (wnd == nullptr)
        return CString();
    switch (controlType) {
    case OSP_CONTROL_COMBO_BOX:
    case OSP_CONTROL_COMBO_BOX_EX:
        return Limited(ComboText(wnd->GetWidget()), 2047);
    case OSP_CONTROL_LIST_VIEW:
        return OSPListGetSelectedText(control);
    case OSP_CONTROL_LIST_BOX:
        return Limited(FirstSelected(wnd->GetWidget()), 2047);
    case OSP_CONTROL_NO_TEXT:
        return CString();
    default:
        break;
    }
    if (controlType > OSP_CONTROL_COMBO_BOX_EX)
        return CString();
    CString text;
    wnd->GetWindowText(text);
    return Limited(text, 2047);
}
