// The property grid's header control: the layer's "SysHeader32" (identifier
// 101), one item per column record with the record's text, width and check
// box, shown above the rows with PGS_HEADER and moved with the horizontal
// scroll position. Dragging a divider ends editing and stores the new width;
// a press on column 0's check box sets every top-level row to the opposite
// of the box, then flips it. With PGS_FORWARDHEADER every notification of
// the header goes on to the parent, whose answer is returned. Items others
// insert, delete or resize on the header change the column records too.
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <algorithm>

#include "Ko/Window.h"
#include "platform/header_control_messages.h"
#include "property_grid.h"
#include "window_calls.h"

namespace Vu {
namespace {

constexpr int kGwlpWndProc = -4;
constexpr int kGwlpUserData = -21;
using Procedure = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// The header's procedure: the previous one (kept in the header's user data)
// answers, then the grid hears of item changes.
LRESULT HeaderProc(HWND header, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto previous = reinterpret_cast<Procedure>(Window::Long(header, kGwlpUserData));
    const LRESULT answer =
        previous ? previous(header, message, wParam, lParam) : Window::Default(header, message, wParam, lParam);
    if (message == HDM_INSERTITEMW || message == HDM_DELETEITEM || message == HDM_SETITEMW)
        if (const HWND owner = Window::Parent(header))
            if (auto* grid = reinterpret_cast<PropertyGrid*>(Window::Long(owner, 0)))
                grid->HeaderItemsChanged(message, wParam, lParam, answer);
    return answer;
}

}  // namespace

void PropertyGrid::WatchHeader()
{
    const auto get = Ko::WindowSystemField(&qm::platform::WindowResolver::getWindowLongPtr);
    const auto set = Ko::WindowSystemField(&qm::platform::WindowResolver::setWindowLongPtr);
    if (!header || !get || !set)
        return;
    set(header, kGwlpUserData, get(header, kGwlpWndProc));
    set(header, kGwlpWndProc, reinterpret_cast<LONG_PTR>(&HeaderProc));
    // The line along the header's bottom edge, over its items' width: a
    // child strip in the grid-line colour above the header's own painting.
    if (QWidget* widget = Window::WidgetOf(header)) {
        headerLine = new QWidget(widget);
        headerLine->setAttribute(Qt::WA_TransparentForMouseEvents);
        headerLine->setAutoFillBackground(true);
        QPalette colours = headerLine->palette();
        colours.setColor(QPalette::Window, QColor(0xE5, 0xE5, 0xE5));
        headerLine->setPalette(colours);
        headerLine->hide();
    }
}

void PropertyGrid::HeaderItemsChanged(UINT message, WPARAM wParam, LPARAM lParam, LRESULT answer)
{
    if (syncingHeader)
        return;
    const auto* item = reinterpret_cast<const HDITEMW*>(lParam);
    switch (message) {
    case HDM_INSERTITEMW:
        if (answer < 0)
            return;
        {
            PropertyGridColumn fresh;
            if (item && (item->mask & HDI_WIDTH))
                fresh.width = item->cxy;
            const size_t at = std::min(static_cast<size_t>(answer), columns.size());
            columns.insert(columns.begin() + static_cast<std::ptrdiff_t>(at), fresh);
        }
        break;
    case HDM_DELETEITEM:
        if (!answer || wParam >= columns.size())
            return;
        columns.erase(columns.begin() + static_cast<std::ptrdiff_t>(wParam));
        break;
    case HDM_SETITEMW:
        if (!answer || !item || !(item->mask & HDI_WIDTH) || wParam >= columns.size())
            return;
        columns[wParam].width = item->cxy;
        break;
    default: return;
    }
    RequestUpdate(2);
}

void PropertyGrid::SyncHeader()
{
    if (!header)
        return;
    syncingHeader = true;
    const struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{syncingHeader};
    int count = static_cast<int>(Window::Send(header, HDM_GETITEMCOUNT));
    HDITEMW item{};
    while (count < static_cast<int>(columns.size())) {
        item.mask = 0;
        Window::Send(header, HDM_INSERTITEMW, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(&item));
        ++count;
    }
    while (count > static_cast<int>(columns.size()))
        Window::Send(header, HDM_DELETEITEM, static_cast<WPARAM>(--count));
    for (size_t i = 0; i < columns.size(); ++i) {
        const PropertyGridColumn& column = columns[i];
        const std::u16string text = QString::fromStdString(column.text).toStdU16String();
        item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT | HDI_LPARAM;
        item.pszText = const_cast<char16_t*>(text.c_str());
        item.cxy = std::max(column.width, 0);
        item.fmt = (column.format & Ko::PGCOLFMT_CHECKBOX) ? HDF_CHECKBOX | (i == 0 && headerChecked ? HDF_CHECKED : 0) : 0;
        item.lParam = column.data;
        Window::Send(header, HDM_SETITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
}

void PropertyGrid::PlaceHeader()
{
    const auto move = Ko::WindowSystemField(&qm::platform::WindowResolver::moveWindow);
    const auto show = Ko::WindowSystemField(&qm::platform::WindowResolver::showWindow);
    if (!header || !move || !show)
        return;
    if (!(Style() & Ko::PGS_HEADER)) {
        show(header, 0 /* SW_HIDE */);
        headerHeight = 0;
        return;
    }
    RECT area = Window::ClientRect(window);
    WINDOWPOS place{};
    HDLAYOUT layout{&area, &place};
    Window::Send(header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
    headerHeight = place.cy;
    const int width = std::max(contentWidth, static_cast<int>(Window::ClientRect(window).right) + scrollX);
    move(header, -scrollX, 0, width, place.cy, TRUE);
    show(header, 8 /* SW_SHOWNA */);
    if (headerLine) {
        int items = 0;
        for (const PropertyGridColumn& column : columns)
            items += std::max(column.width, 0);
        headerLine->setGeometry(0, std::max(0, place.cy - 1), items, 1);
        headerLine->setVisible(items > 0 && place.cy > 0);
        headerLine->raise();
    }
}

LRESULT PropertyGrid::HeaderNotify(const NMHDR& notice, LPARAM record)
{
    const auto& change = reinterpret_cast<const NMHEADERW&>(notice);
    switch (notice.code) {
    case HDN_BEGINTRACKW: EndEdit(); break;
    case HDN_ITEMCHANGINGW:
        if (change.pitem && (change.pitem->mask & HDI_WIDTH) && change.iItem >= 0 &&
            static_cast<size_t>(change.iItem) < columns.size()) {
            columns[static_cast<size_t>(change.iItem)].width = change.pitem->cxy;
            RequestUpdate(2);
        }
        break;
    case HDN_ITEMSTATEICONCLICK:
        if (change.iItem == 0 && !columns.empty() && (columns[0].format & Ko::PGCOLFMT_CHECKBOX)) {
            for (auto& row : root->children)
                row->checked = !headerChecked;
            headerChecked = !headerChecked;
            SyncHeader();
            RequestUpdate(1);
        }
        break;
    default: break;
    }
    if (!(Style() & Ko::PGS_FORWARDHEADER))
        return 0;
    const HWND parent = Window::Parent(window);
    return parent ? Window::Send(parent, WM_NOTIFY, notice.idFrom, record) : 0;
}

}  // namespace Vu
