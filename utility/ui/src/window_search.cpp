#include "utility/window_search.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <string_view>

#include "platform/codepage.h"
#include "platform/ui/wnd.h"

namespace {

CWnd* Live(HWND window)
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

}  // namespace

HWND OSPGetRootWindow(HWND window, int* levels)
{
    int steps = 0;
    CWnd* current = Live(window);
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
    CWnd* wnd = Live(window);
    if (wnd == nullptr)
        return;
    CString text;
    wnd->GetWindowText(text);
    title = Limited(text, 1023);
    className = Limited(wnd->GetClassName(), 1023);
}

BOOL OSPWindowMatches(HWND window, const tagOSPWindowCriteria* criteria)
{
    if (criteria == nullptr || Live(window) == nullptr)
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
    CWnd* wnd = Live(window);
    if (wnd == nullptr || criteria == nullptr)
        return FALSE;
    if (OSPWindowMatches(window, criteria)) {
        Report(wnd, criteria, text, found);
        return TRUE;
    }
    for (CWnd* child : wnd->GetChildren()) {
        if (OSPFindChildWindow(child->GetSafeHwnd(), criteria, text, found))
            return TRUE;
    }
    return FALSE;
}

BOOL OSPFindWindowFrom(HWND window, const tagOSPWindowCriteria* criteria, CString* text, HWND* found)
{
    CWnd* wnd = Live(window);
    if (wnd == nullptr || criteria == nullptr)
        return FALSE;
    if (OSPWindowMatches(window, criteria)) {
        Report(wnd, criteria, text, found);
        return TRUE;
    }
    if (!criteria->searchChildren)
        return FALSE;
    for (CWnd* child : wnd->GetChildren()) {
        if (OSPFindChildWindow(child->GetSafeHwnd(), criteria, text, found))
            return TRUE;
    }
    return FALSE;
}

CString OSPListGetSelectedText(HWND list)
{
    CWnd* wnd = Live(list);
    if (wnd == nullptr)
        return CString();
    return Limited(FirstSelected(wnd->GetWidget()), 1023);
}

CString OSPGetControlText(HWND control, int controlType)
{
    CWnd* wnd = Live(control);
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
