// The property grid's header control: the layer's "SysHeader32" (identifier
// 101), one item per column record with the record's text, width and check
// box, shown above the rows with PGS_HEADER and moved with the horizontal
// scroll position. Dragging a divider ends editing and stores the new width;
// a press on column 0's check box sets every top-level row to the opposite
// of the box, then flips it. With PGS_FORWARDHEADER every notification of
// the header goes on to the parent, whose answer is returned.
#include <QtCore/QString>

#include <algorithm>

#include "Ko/Window.h"
#include "platform/header_control_messages.h"
#include "property_grid.h"
#include "window_calls.h"

namespace Vu {

void PropertyGrid::SyncHeader()
{
    if (!header)
        return;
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
