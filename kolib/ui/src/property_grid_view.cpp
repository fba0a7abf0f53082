// Metrics, column measuring, row layout, painting into a back buffer, hit
// testing, mouse and scrolling of the property grid (grid mode; the other
// modes draw only the empty text, and mode 2 not even that).
#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QWidget>

#include <algorithm>

#include "Ko/Window.h"
#include "property_grid.h"
#include "window_calls.h"

namespace Vu {
namespace {

using Window::ClientRect;
using Window::WidgetOf;

constexpr QRgb kGridLine = qRgb(0xE5, 0xE5, 0xE5);
constexpr QRgb kHeading = qRgb(0x1E, 0x32, 0x87);  // COLORREF 0x87321E
// Blank band above and below the rows in mode 1; Layout counts both in contentHeight.
constexpr int kPanelMargin = 13;

// The length is passed along, so a zero byte does not cut the text short.
QString Text(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

bool IsGroup(const PropertyGridRow& row) { return row.EffectiveType() == Ko::VariantTypeProps; }

}  // namespace

// Each code point goes with its own font, so font and glyph are chosen together. The font starts
// as a copy of the grid's, which keeps its size, and without either symbol font a question mark is
// drawn in the grid's own face.
void PropertyGrid::BrowseGlyph(QFont& glyphFont, QString& glyph) const
{
    const QStringList families = QFontDatabase::families();
    glyphFont = font;
    if (families.contains(QStringLiteral("Segoe MDL2 Assets"))) {
        glyphFont.setFamily(QStringLiteral("Segoe MDL2 Assets"));
        glyph = QString(QChar(0xE8B7));
    } else if (families.contains(QStringLiteral("Segoe UI Symbol"))) {
        glyphFont.setFamily(QStringLiteral("Segoe UI Symbol"));
        glyph = QString(QChar(0xE1C1));
    } else {
        glyph = QStringLiteral("?");
    }
}

// Brings pending work up to date. Level 3 asks for column measuring, 2 for row layout and 1 for a
// repaint, and each level includes the lower ones. Measuring must come first because Layout adds
// up the column widths.
void PropertyGrid::Settle()
{
    if (pendingLevel >= 3 && mode == 0)
        Measure();
    if (pendingLevel >= 2)
        Layout();
    // Level 1 is kept, since nothing has been drawn yet; Paint is what clears it to 0.
    pendingLevel = std::min(pendingLevel, 1);
}

bool PropertyGrid::AnyAutoSize() const noexcept
{
    // Measure copies a nonzero autoSize back into the width on every pass, so such a column may
    // change its width whenever the rows change.
    return std::any_of(columns.begin(), columns.end(), [](const PropertyGridColumn& c) { return c.autoSize != 0; });
}

void PropertyGrid::RowAdded(PropertyGridRow& row) noexcept
{
    // A visible row appended at the top level of a grid whose layout is
    // current takes the next band: appending stays linear, as a log needs.
    const bool last = row.parent == root.get() && !root->children.empty() && root->children.back().get() == &row;
    // Each condition guards the shortcut: a row with children may need several bands, a pending
    // layout means contentHeight is out of date, and an automatic column may have to grow for the
    // new text.
    if (mode == 0 && last && row.visible && row.children.empty() && pendingLevel < 2 && !AnyAutoSize()) {
        row.level = 0;
        // With contentHeight 60 and rowHeight 20 the row gets top 60 and the content grows to 80.
        // No other row moves, so a repaint is enough.
        row.top = contentHeight;
        contentHeight += rowHeight;
        UpdateBars();
        RequestUpdate(1);
        return;
    }
    // Everything else needs a full layout, and measuring as well if a column sizes itself.
    RequestUpdate(AnyAutoSize() ? 3 : 2);
}

void PropertyGrid::RequestUpdate(int level) noexcept
{
    // Taking the maximum keeps a plain repaint request from cancelling a layout that is still due.
    // The work itself waits for the next Settle, so many changes in a row cost one layout.
    pendingLevel = std::max(pendingLevel, level);
    if (const auto invalidate = Ko::WindowSystemField(&qm::platform::WindowResolver::invalidateRect))
        invalidate(window, nullptr, FALSE);
}

void PropertyGrid::SetFont(HFONT handle)
{
    fontHandle = handle;
    font = Window::FontOf(handle);
    const QFontMetrics metrics(font);
    const int height = metrics.height();
    // Multiplying before dividing limits the rounding loss. An average character width of 8 gives
    // a side margin of 6; a font height of 16 gives a vertical margin of 6 and a row height of 16
    // + 12 = 28.
    textMarginX = 3 * metrics.averageCharWidth() / 4;
    textMarginY = 3 * height / 8;
    rowHeight = mode == 1 ? 30 : height + 2 * textMarginY;
    // One indent step equals the row height, which makes the expander and checkbox cells square in
    // mode 0 and mode 1 alike.
    indent = rowHeight;
    RequestUpdate(3);
}

// Turns the width codes of the columns into pixels, from left to right, because a filling column
// needs to know what the earlier ones used.
void PropertyGrid::Measure()
{
    // Only the top-level rows are asked. Paint and HitTest both use the answer to reserve an
    // expander column in front of rows that have no expander.
    someRowHasChildren = std::any_of(root->children.begin(), root->children.end(),
                                     [](const auto& row) { return !row->children.empty(); });
    const int clientWidth = static_cast<int>(ClientRect(window).right);
    QFont heading = font;
    // Paint builds its heading font by the same rule. The two must stay equal, or headings would
    // be measured in one size and drawn in another.
    heading.setPixelSize(std::max(1, QFontMetrics(font).height() + 2));
    const QFontMetrics normal(font);
    const QFontMetrics large(heading);
    // The widest content of a column over the visible rows.
    const auto content = [&](size_t column) {
        int widest = 0;
        // The lambda receives itself as `self` because it cannot name itself. Hidden rows are left
        // out with everything below them, and collapsed rows count without their children.
        const auto walk = [&](auto& self, const PropertyGridRow& parent, int level) -> void {
            for (const auto& row : parent.children) {
                if (!row->visible)
                    continue;
                int width = 0;
                if (column == 0) {
                    const bool headingRow = IsGroup(*row) && (row->style & Ko::PGRS_HEADING);
                    // Example for a row at level 1 with a checkbox and no children, indent 28,
                    // text 50 and margin 6: 28 + 28 + 0 + 50 + 12 = 118.
                    width = level * indent + ((row->style & Ko::PGRS_CHECKBOX) ? indent : 0) +
                            ((!row->children.empty() || IsGroup(*row)) ? indent : 0) +
                            (headingRow ? large : normal).horizontalAdvance(Text(row->text)) + 2 * textMarginX;
                } else if (column <= row->cells.size() && row->cells[column - 1].present) {
                    width = normal.horizontalAdvance(Text(row->cells[column - 1].text)) + 2 * textMarginX;
                }
                widest = std::max(widest, width);
                if (row->expanded)
                    self(self, *row, level + 1);
            }
        };
        walk(walk, *root, 0);
        return widest;
    };
    int used = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        PropertyGridColumn& column = columns[i];
        // The end of the previous pass replaced the code in `width` by pixels. Without restoring
        // it here, an automatic column would keep its first measured width.
        if (column.autoSize != 0)
            column.width = column.autoSize;
        int width = column.width;
        bool fill = false;
        switch (column.width) {
        case Ko::PGCW_FIXED100: width = 100; break;
        case Ko::PGCW_CONTENT: width = content(i); break;
        case Ko::PGCW_LARGER: width = std::max(100, content(i)); break;
        // A filling column takes what is left: a client width of 400 with 150 used gives 250. If
        // more than the client width is used the result is negative and is raised to 0 below.
        case Ko::PGCW_FILL:
            width = i == 0 && !root->children.empty() ? clientWidth : clientWidth - used;
            fill = true;
            break;
        default: break;
        }
        width = std::max(width, 0);
        // `column.width` still holds its value from before this pass's result is stored, so a
        // negative one marks a code here. A width given in pixels gets no extra indent.
        if (i == 0 && someRowHasChildren && column.width < 0)
            width += indent;
        // The upper limit is applied last and wins if the two contradict: minimum 50 with maximum
        // 30 gives 30.
        width = std::min(std::max(width, column.minWidth), column.maxWidth);
        column.width = width;
        used += width;
        // Nothing is left to the right of a filling column, so the later ones get width 0 and are
        // not measured.
        if (fill) {
            for (size_t j = i + 1; j < columns.size(); ++j)
                columns[j].width = 0;
            break;
        }
    }
}

// Draws the client edge as four one-pixel child widgets laid over the border of the grid.
void PropertyGrid::PlaceFrame()
{
    QWidget* widget = WidgetOf(window);
    if (!widget || !(Window::Long(window, -20 /* GWL_EXSTYLE */) & 0x00000200 /* WS_EX_CLIENTEDGE */))
        return;
    // The strips are made once, on the first layout that finds the edge style, and belong to the
    // grid's widget, which destroys them with itself. Later layouts only move them.
    if (!frame[0])
        for (QWidget*& side : frame) {
            side = new QWidget(widget);
            // Without this the strips would catch presses on the outermost pixels instead of the
            // grid.
            side->setAttribute(Qt::WA_TransparentForMouseEvents);
            // A plain child widget does not paint its own background, so the palette colour would
            // not show without this.
            side->setAutoFillBackground(true);
            QPalette colours = side->palette();
            colours.setColor(QPalette::Window, QColor(0x82, 0x87, 0x90));  // COLORREF 0x908782
            side->setPalette(colours);
        }
    const int width = widget->width();
    const int height = widget->height();
    frame[0]->setGeometry(0, 0, width, 1);
    frame[1]->setGeometry(0, height - 1, width, 1);
    frame[2]->setGeometry(0, 0, 1, height);
    frame[3]->setGeometry(width - 1, 0, 1, height);
    for (QWidget* side : frame) {
        side->show();
        // Raising on every layout keeps the strips above child widgets added since the last one.
        side->raise();
    }
}

// Gives each shown row its vertical position and then brings the scroll bars and offsets in line
// with the new content size.
void PropertyGrid::Layout()
{
    PlaceFrame();
    contentWidth = 0;
    if (mode == 0)
        for (const PropertyGridColumn& column : columns)
            contentWidth += std::max(column.width, 0);
    else
        contentWidth = static_cast<int>(ClientRect(window).right);
    if (mode == 0) {
        SyncHeader();
        PlaceHeader();
    }
    // Tops are counted from the upper edge of the client area, so in mode 0 the first row starts
    // below the header, if there is one.
    int y = mode == 1 ? kPanelMargin : mode == 0 && (Style() & Ko::PGS_HEADER) ? headerHeight : 0;
    const auto walk = [&](auto& self, PropertyGridRow& parent, int level) -> void {
        for (auto& row : parent.children) {
            // A negative top marks a row without a place; painting and hit testing pass over it
            // together with its subtree.
            row->top = -1;
            row->level = level;
            if (!row->visible)
                continue;
            // With a header of 20 and a row height of 28 the tops are 20, 48 and 76, and three
            // rows end at 104.
            row->top = y;
            y += rowHeight;
            // Below a collapsed row only the direct children are marked. Deeper rows may keep an
            // old top, but painting and hit testing do not enter a collapsed row and so do not
            // reach them.
            if (row->expanded)
                self(self, *row, level + 1);
            else
                for (auto& hidden : row->children)
                    hidden->top = -1;
        }
    };
    walk(walk, *root, 0);
    contentHeight = y + (mode == 1 ? kPanelMargin : 0);
    // The bars come first because showing or hiding one changes the client area, and with it the
    // scroll limits used next. The panel controls come last, once the offsets are final.
    UpdateBars();
    scrollY = std::min(scrollY, MaxScroll());
    scrollX = std::min(scrollX, MaxScroll(true));
    PlacePanelControls();
}

void PropertyGrid::UpdateBars() noexcept
{
    const DWORD style = Style();
    const auto show = Ko::WindowSystemField(&qm::platform::WindowResolver::showScrollBar);
    const auto set = Ko::WindowSystemField(&qm::platform::WindowResolver::setScrollInfo);
    if ((style & Ko::PGS_NOSCROLLBARS) || !show || !set)
        return;
    const RECT client = ClientRect(window);
    const int vertical = Window::Metric(2 /* SM_CXVSCROLL */);
    const int horizontal = Window::Metric(3 /* SM_CYHSCROLL */);
    // The whole area, as if no bar were shown, decides which bars are needed.
    const int width = static_cast<int>(client.right) + ((style & WS_VSCROLL) ? vertical : 0);
    const int height = static_cast<int>(client.bottom) + ((style & WS_HSCROLL) ? horizontal : 0);
    // Each bar takes room from the other direction. In an area of 400 by 300 with bars of 17,
    // content of 390 by 310 needs the vertical bar, which leaves 383 and so calls for the
    // horizontal one. Content of 410 by 290 needs the horizontal bar first, and the remaining
    // height of 283 then calls for the vertical one.
    bool needV = contentHeight > height;
    const bool needH = contentWidth > width - (needV ? vertical : 0);
    if (needH && !needV)
        needV = contentHeight > height - horizontal;
    // The flag is up only during the two calls below, which can change the client area while this
    // method is still running.
    updatingBars = true;
    // A bar is touched only when its state has to change, which saves needless resizing.
    if (needV != ((style & WS_VSCROLL) != 0))
        show(window, SB_VERT, needV);
    if (needH != ((style & WS_HSCROLL) != 0))
        show(window, SB_HORZ, needH);
    updatingBars = false;
    // The client area is read again because the calls above may have changed it; the page sizes
    // and limits must fit the new one.
    const RECT now = ClientRect(window);
    // Without a bar the user could not scroll back, so the offset returns to the start.
    if (!needV)
        scrollY = 0;
    if (!needH)
        scrollX = 0;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    if (needV) {
        info.nMax = contentHeight;
        info.nPage = static_cast<UINT>(std::max<LONG>(now.bottom, 0));
        // The clamped value goes into the member as well as the record, so the bar and the painted
        // position agree.
        info.nPos = scrollY = std::clamp(scrollY, 0, std::max(0, contentHeight - static_cast<int>(now.bottom)));
        set(window, SB_VERT, &info, TRUE);
    }
    // The record is used a second time; range, page and position are all set anew for the
    // horizontal bar.
    if (needH) {
        info.nMax = contentWidth;
        info.nPage = static_cast<UINT>(std::max<LONG>(now.right, 0));
        info.nPos = scrollX = std::clamp(scrollX, 0, std::max(0, contentWidth - static_cast<int>(now.right)));
        set(window, SB_HORZ, &info, TRUE);
    }
}

// The largest useful offset: content of 500 in a client height of 300 gives 200, and content that
// fits gives 0.
int PropertyGrid::MaxScroll(bool horizontal) const noexcept
{
    const RECT client = ClientRect(window);
    return horizontal ? std::max(0, contentWidth - static_cast<int>(client.right))
                      : std::max(0, contentHeight - static_cast<int>(client.bottom));
}

void PropertyGrid::ScrollTo(int position, bool horizontal) noexcept
{
    // The limits depend on the content size, so pending measuring and layout must be done before
    // the position is clamped.
    Settle();
    position = std::clamp(position, 0, MaxScroll(horizontal));
    int& current = horizontal ? scrollX : scrollY;
    // Leaving here keeps an open edit alive when the clamped position is the present one, as when
    // scrolling on at the end.
    if (position == current)
        return;
    // The edit is closed while the old offset still applies, before the rows move away under it.
    EndEdit();
    current = position;
    if (mode == 1 && !horizontal)
        PlacePanelControls();
    // The header follows sideways movement only; vertical scrolling leaves it where it is.
    if (horizontal)
        PlaceHeader();
    if (const auto set = Ko::WindowSystemField(&qm::platform::WindowResolver::setScrollPos);
        set && (Style() & (horizontal ? WS_HSCROLL : WS_VSCROLL)))
        set(window, horizontal ? SB_HORZ : SB_VERT, position, TRUE);
    // Row tops are stored without the scroll offset, which Paint subtracts, so a repaint is enough
    // and no layout is needed.
    RequestUpdate(1);
}

// Counts the rows that are visible and have only visible, expanded ancestors, whether or not they
// are scrolled into view. It reads the flags and not the tops, so the count is right even while a
// layout is pending.
size_t PropertyGrid::VisibleRowCount() const noexcept
{
    size_t count = 0;
    const auto walk = [&](auto& self, const PropertyGridRow& parent) -> void {
        for (const auto& row : parent.children)
            if (row->visible) {
                ++count;
                if (row->expanded)
                    self(self, *row);
            }
    };
    walk(walk, *root);
    return count;
}

void PropertyGrid::Paint()
{
    Settle();
    // Cleared before the parent is asked anything, so an update requested from a custom draw
    // answer stays pending for the next paint.
    pendingLevel = 0;
    const auto widgetOf = Ko::WindowSystemField(&qm::platform::WindowResolver::widgetOf);
    auto* widget = widgetOf ? static_cast<QWidget*>(widgetOf(window)) : nullptr;
    if (!widget || widget->width() <= 0 || widget->height() <= 0)
        return;
    QPixmap buffer(widget->size());
    const QPalette palette = QApplication::palette();
    const DWORD style = Style();
    // Custom draw: the parent is asked before the background, and decides
    // whether it is asked again after it and for every row.
    bool custom = (style & Ko::PGS_CUSTOMDRAW) != 0;
    bool rowDraw = false;
    bool emptyText = true;
    DWORD_PTR drawn = 0;
    // Asks the parent about one stage. A null row means the whole grid, and column -1 means the
    // row itself. Any other column is a zero-based cell index, and that cell must exist because
    // its data is read here.
    const auto ask = [&](DWORD stage, const PropertyGridRow* row, int column, QRgb& colour) {
        Ko::NMPGCUSTOMDRAW record{};
        record.stage = stage;
        record.item = drawn;
        if (row) {
            record.rect = {0, row->top - scrollY, contentWidth, row->top - scrollY + rowHeight};
            record.itemState = (row->selected ? Ko::PGCDIS_SELECTED : 0) | (row->checked ? Ko::PGCDIS_CHECKED : 0) |
                               (row->enabled ? 0 : Ko::PGCDIS_DISABLED) | (row->expanded ? Ko::PGCDIS_EXPANDED : 0);
            record.itemData = column >= 0 ? row->cells[static_cast<size_t>(column)].data : row->data;
            record.row = row->id;
            record.level = row->level;
            // The row itself and its first cell both report column 0; the stage tells them apart.
            record.column = std::max(column, 0);
        } else {
            record.rect = {0, 0, widget->width(), widget->height()};
        }
        // COLORREF keeps red in its lowest byte and QRgb keeps blue there, so the bytes are
        // swapped on the way out and back again below: 0x1E3287 becomes 0x87321E.
        record.textColour = (qBlue(colour) << 16) | (qGreen(colour) << 8) | qRed(colour);
        const LRESULT answer = CustomDraw(record);
        colour = qRgb(record.textColour & 0xFF, (record.textColour >> 8) & 0xFF, (record.textColour >> 16) & 0xFF);
        return answer;
    };
    bool fill = true;
    if (custom) {
        QRgb unused = 0;
        const LRESULT answer = ask(Ko::PGCDDS_PREERASE, nullptr, -1, unused);
        // An answer of 0 ends custom drawing for this paint, and the rows are then drawn without
        // asking.
        if (answer == 0) {
            custom = false;
        } else {
            if (answer & Ko::PGCDRF_SKIPDEFAULT) {
                fill = false;
                emptyText = false;
            }
            if (answer & Ko::PGCDRF_NOTIFYPOSTERASE) {
                // The second answer can overrule the first about the empty text: exactly
                // PGCDRF_SKIPDEFAULT suppresses it, 0 brings it back, and any other answer leaves
                // the decision as it was.
                const LRESULT erased = ask(Ko::PGCDDS_POSTERASE, nullptr, -1, unused);
                if (erased == Ko::PGCDRF_SKIPDEFAULT)
                    emptyText = false;
                else if (erased == 0)
                    emptyText = true;
            }
            rowDraw = (answer & Ko::PGCDRF_NOTIFYITEMDRAW) != 0;
        }
    }
    // If the parent has taken over the background, the buffer starts transparent, so what is
    // already on the widget shows through between the rows.
    buffer.fill(fill ? palette.color(QPalette::Base) : QColor(Qt::transparent));
    {
        // The enclosing block ends this painter before the buffer is copied to the widget below.
        QPainter painter(&buffer);
        const bool gridLines = (style & Ko::PGS_GRIDLINES) != 0;
        // Full-row highlighting applies only to a grid that is not editable.
        const bool fullRow = (style & Ko::PGS_FULLROWSELECT) && !(style & Ko::PGS_EDITABLE);
        const int clientWidth = widget->width();
        if (root->children.empty()) {
            if (mode != 2 && !windowText.empty() && emptyText) {
                QFont italic = font;
                italic.setItalic(true);
                painter.setFont(italic);
                painter.setPen(palette.color(QPalette::Disabled, QPalette::Text));
                // The line starts at 40 percent of the free height, slightly above the middle: a
                // height of 228 with rows of 28 gives 40 * 200 / 100 = 80.
                const int top = 40 * (widget->height() - rowHeight) / 100;
                painter.drawText(QRect(0, top, clientWidth, rowHeight), Qt::AlignCenter | Qt::TextDontClip,
                                 Text(windowText));
            }
        } else if (mode == 0) {
            // From here on drawing uses the same unscrolled coordinates as the row tops.
            painter.translate(-scrollX, -scrollY);
            QFont heading = font;
            heading.setPixelSize(std::max(1, QFontMetrics(font).height() + 2));
            QFont link = font;
            link.setUnderline(true);
            const int nameRight = columns.empty() ? clientWidth : columns[0].width;
            const auto drawRow = [&](auto& self, const PropertyGridRow& row) -> void {
                if (row.top < 0)
                    return;
                // With an offset of 100 and a row height of 28, a row at top 72 ends at 100 and is
                // out of view, while one at 73 still shows a pixel.
                const bool inView = row.top + rowHeight > scrollY && row.top < scrollY + widget->height();
                if (inView) {
                    const bool linkRow = (row.style & Ko::PGRS_LINK) != 0;
                    QRgb colour = (linkRow ? palette.color(QPalette::Highlight)
                                   : row.selected && !linkRow ? QColor(Qt::white)
                                                              : palette.color(QPalette::ButtonText))
                                      .rgb();
                    // Kept to see later whether the parent changed the colour.
                    const QRgb defaultColour = colour;
                    const LRESULT itemAnswer = rowDraw ? ask(Ko::PGCDDS_ITEMPREPAINT, &row, -1, colour) : 0;
                    // Only rows in view are counted. The prepaint question for the row carries the
                    // count before this step, the cell and post-paint questions the count after
                    // it.
                    ++drawn;
                    const bool skipName = (itemAnswer & Ko::PGCDRF_SKIPDEFAULT) != 0;
                    const bool cellDraw = (itemAnswer & Ko::PGCDRF_NOTIFYITEMDRAW) != 0;
                    int x = row.level * indent;
                    const bool expander = IsGroup(row) && !row.children.empty();
                    // Rows without an expander step over its column, so names line up. With indent
                    // 28 at level 1, such a row starts its content at 56, and a row with an
                    // expander draws the sign at 28 and also goes on at 56.
                    if (!expander && (row.level > 0 || someRowHasChildren))
                        x += indent;
                    const auto glyph = [&](int left) {
                        QStyleOption option;
                        option.rect = QRect(left, row.top, indent, rowHeight);
                        option.state = QStyle::State_Children | QStyle::State_Item |
                                       (row.expanded ? QStyle::State_Open : QStyle::State_None);
                        option.palette = palette;
                        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, &painter);
                    };
                    // The parent has drawn the name part itself. The empty branch skips only that;
                    // cells and grid lines still follow.
                    if (skipName) {
                    } else if (IsGroup(row) && (row.style & Ko::PGRS_HEADING)) {
                        if (expander)
                            glyph(x);
                        painter.setFont(heading);
                        painter.setPen(QColor(kHeading));
                        const QString text = Text(row.text);
                        const int left = x + indent + textMarginX;
                        painter.drawText(QRect(left, row.top + textMarginY, contentWidth - left - textMarginX,
                                               rowHeight - textMarginY),
                                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
                        // The rule runs from behind the title to the right end of the content.
                        // With grid lines on, the line under the row takes its place.
                        if (!gridLines) {
                            const int from = left + QFontMetrics(heading).horizontalAdvance(text) + 2 * textMarginX;
                            painter.setPen(QColor(kGridLine));
                            painter.drawLine(from, row.top + rowHeight / 2, contentWidth, row.top + rowHeight / 2);
                        }
                    }
                    if (!skipName && !(IsGroup(row) && (row.style & Ko::PGRS_HEADING))) {
                        const bool highlight = row.selected && !linkRow;
                        // The highlight covers the name column alone unless full-row selection is
                        // in force.
                        if (highlight)
                            painter.fillRect(QRect(0, row.top, fullRow ? contentWidth : nameRight, rowHeight),
                                             palette.color(QPalette::Highlight));
                        if (expander) {
                            glyph(x);
                            x += indent;
                        }
                        if (row.style & Ko::PGRS_CHECKBOX) {
                            QStyleOptionButton box;
                            // The box of 13 pixels is centred in a square cell of one indent: with
                            // 28, the offset is 15 / 2 = 7.
                            box.rect = QRect(x + (indent - 13) / 2, row.top + (rowHeight - 13) / 2, 13, 13);
                            box.state = QStyle::State_Enabled | (row.checked ? QStyle::State_On : QStyle::State_Off);
                            box.palette = palette;
                            QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter);
                            x += indent;
                        }
                        painter.setFont(linkRow ? link : font);
                        // A colour changed by the parent beats the link and selection colours.
                        painter.setPen(colour != defaultColour ? QColor(colour)
                                       : linkRow                ? palette.color(QPalette::Highlight)
                                       : highlight              ? QColor(Qt::white)
                                                                : palette.color(QPalette::ButtonText));
                        painter.drawText(QRect(x + textMarginX, row.top + textMarginY,
                                               std::max(0, nameRight - x - 2 * textMarginX), rowHeight - textMarginY),
                                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, Text(row.text));
                    }
                    // A heading has no cells drawn, since its title may run across all columns.
                    if (!(IsGroup(row) && (row.style & Ko::PGRS_HEADING))) {
                        int left = nameRight;
                        for (size_t i = 1; i < columns.size(); ++i) {
                            const int width = columns[i].width;
                            if (gridLines) {
                                painter.setPen(QColor(kGridLine));
                                // The line lies in the last pixel of the column to the left, so it
                                // takes no width from the cell.
                                painter.drawLine(left - 1, row.top, left - 1, row.top + rowHeight - 1);
                            }
                            const bool present = i <= row.cells.size() && row.cells[i - 1].present;
                            QRgb cellColour = colour;
                            const LRESULT cellAnswer =
                                present && cellDraw ? ask(Ko::PGCDDS_SUBITEMPREPAINT, &row, static_cast<int>(i - 1),
                                                          cellColour)
                                                    : 0;
                            // Only an answer of exactly PGCDRF_SKIPDEFAULT leaves the cell out;
                            // combined with other flags, the cell is still drawn.
                            if (present && cellAnswer != Ko::PGCDRF_SKIPDEFAULT) {
                                const bool linkCells = row.editor == Ko::PGE_LINK;
                                // Path cells give up a browse strip on the right,
                                // whose glyph shows on the row under the mouse.
                                const bool pathCell = row.DeclaredType() == Ko::VariantTypePath;
                                const int strip = pathCell ? Window::Metric(2 /* SM_CXVSCROLL */) : 0;
                                // A column no wider than the strip shows no glyph.
                                if (pathCell && &row == hot && width > strip) {
                                    QFont glyphFont;
                                    QString glyph;
                                    BrowseGlyph(glyphFont, glyph);
                                    painter.setFont(glyphFont);
                                    painter.setPen(palette.color(QPalette::Disabled, QPalette::Text));
                                    painter.drawText(QRect(left + width - strip, row.top, strip, rowHeight),
                                                     Qt::AlignCenter, glyph);
                                }
                                painter.setFont(linkCells ? link : font);
                                painter.setPen(linkCells                  ? palette.color(QPalette::Highlight)
                                               : row.selected && fullRow ? QColor(Qt::white)
                                                                         : palette.color(QPalette::ButtonText));
                                painter.drawText(QRect(left + textMarginX, row.top + textMarginY,
                                                       std::max(0, width - 2 * textMarginX - strip),
                                                       rowHeight - textMarginY),
                                                 Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                                                 Text(row.cells[i - 1].text));
                                if (cellAnswer & Ko::PGCDRF_NOTIFYPOSTPAINT)
                                    ask(Ko::PGCDDS_SUBITEMPOSTPAINT, &row, static_cast<int>(i - 1), cellColour);
                            }
                            left += width;
                        }
                    }
                    if (gridLines) {
                        painter.setPen(QColor(kGridLine));
                        const int bottom = row.top + rowHeight - 1;
                        // Below a row with an expander the line starts to the right of the sign,
                        // at 56 for level 1 and indent 28.
                        painter.drawLine(expander ? row.level * indent + indent : 0, bottom, contentWidth, bottom);
                    }
                    if (itemAnswer & Ko::PGCDRF_NOTIFYPOSTPAINT)
                        ask(Ko::PGCDDS_ITEMPOSTPAINT, &row, -1, colour);
                }
                // This stands outside the view test because a row scrolled out at the top may
                // still have children in view.
                if (row.expanded)
                    for (const auto& child : row.children)
                        self(self, *child);
            };
            for (const auto& row : root->children)
                drawRow(drawRow, *row);
        }
    }
    // The widget is touched only once the buffer is complete, so half-drawn rows do not appear. If
    // the widget cannot be painted at the moment the painter is inactive and the copy is skipped.
    QPainter screen(widget);
    if (screen.isActive())
        screen.drawPixmap(0, 0, buffer);
}

LRESULT PropertyGrid::CustomDraw(Ko::NMPGCUSTOMDRAW& record)
{
    const HWND parent = Window::Parent(window);
    // Without a parent the answer is 0, which Paint takes as no custom drawing.
    if (!parent)
        return 0;
    const auto id = static_cast<UINT_PTR>(Window::Long(window, -12 /* GWLP_ID */));
    record.hdr = {window, id, Ko::NM_CUSTOMDRAW_CODE};
    // The message is sent and not posted: the record lives on the caller's stack, and the parent
    // writes its colour back into it before the call returns.
    return Window::Send(parent, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&record));
}

// Finds what lies under a client position. Result 1 is the name column, 2 a cell, 3 the browse
// strip of a path cell and 0 nothing. Part 4 is the expander cell and 5 the checkbox, which
// OnButtonDown looks at only for result 1.
PropertyGrid::Hit PropertyGrid::HitTest(int x, int y)
{
    Settle();
    Hit hit;
    // Row tops and column edges are stored unscrolled, so the point is moved by the offsets: y 10
    // with an offset of 100 is tested as 110.
    y += scrollY;
    x += scrollX;
    PropertyGridRow* found = nullptr;
    const auto walk = [&](auto& self, PropertyGridRow& parent) -> void {
        for (auto& row : parent.children) {
            if (found || !row->visible || row->top < 0)
                continue;
            // The lower edge belongs to the next row, so neighbouring rows do not both claim a
            // point.
            if (y >= row->top && y < row->top + rowHeight) {
                found = row.get();
                return;
            }
            if (row->expanded && !row->children.empty())
                self(self, *row);
        }
    };
    walk(walk, *root);
    if (!found)
        return hit;
    hit.row = found;
    // x0 steps over the expander and checkbox cells in the order in which Paint draws them; the
    // two must change together.
    int x0 = found->level * indent;
    if (IsGroup(*found) || !found->children.empty()) {
        if (x >= x0 && x < x0 + indent)
            hit.part = 4;
        x0 += indent;
    } else if (someRowHasChildren) {
        x0 += indent;
    }
    if ((found->style & Ko::PGRS_CHECKBOX) && x >= x0 && x < x0 + indent)
        hit.part = 5;
    const int nameRight = columns.empty() ? 0 : columns[0].width;
    if (x < nameRight) {
        hit.result = 1;
        hit.column = 0;
        return hit;
    }
    const bool editEmpty = GetWindowLongPtrOf(Ko::PGS_EDITEMPTYCELLS);
    int left = nameRight;
    for (size_t i = 1; i < columns.size(); ++i) {
        const int right = left + columns[i].width;
        // The range is half open, so a column of width 0 cannot be hit.
        if (x >= left && x < right) {
            const bool hasCell = i <= found->cells.size() && found->cells[i - 1].present;
            // Without the style for editing empty cells, a missing cell counts as empty space and
            // ends in result 0.
            if (hasCell || editEmpty) {
                hit.result = 2;
                hit.column = static_cast<int>(i);
                // With no cell in edit, a path cell's browse strip.
                const int strip = Window::Metric(2 /* SM_CXVSCROLL */);
                // The sensitive strip is set off from the column edge by the text margin less 2.
                // With a right edge of 200, a margin of 6 and a strip of 17 it starts at 179.
                if (!activeRow && hasCell && found->DeclaredType() == Ko::VariantTypePath &&
                    x >= right + 2 - textMarginX - strip)
                    hit.result = 3;
                return hit;
            }
        }
        left = right;
    }
    hit.result = 0;
    // The row was found, but the point is on no usable column, so it is cleared and callers see a
    // miss.
    hit.row = nullptr;
    return hit;
}

void PropertyGrid::OnButtonDown(bool right, int x, int y)
{
    const UINT click = right ? NM_RCLICK : NM_CLICK;
    // The press takes the focus to the grid: an open edit loses it and is
    // committed first, whether or not the window system reports the move.
    if (QWidget* editor = WidgetOf(edit); activeRow && editor && editor->isVisible())
        EditorDone(0);
    if (QWidget* focus = WidgetOf(window))
        focus->setFocus();
    mouseX = x;
    mouseY = y;
    // The position is tested only after the open edit was dealt with, because activeRow decides
    // whether result 3 is possible.
    const Hit hit = HitTest(x, y);
    if (hit.result == 3) {
        // The command is posted, so it is handled after this press has returned.
        if (const auto post = Ko::WindowSystemField(&qm::platform::WindowResolver::postMessage))
            post(window, WM_COMMAND, static_cast<WPARAM>(102), edit ? 1 : 0);
        return;
    }
    // A press on a cell does not end the edit here, since the cell branch below normally goes on
    // to BeginEdit.
    if (hit.result != 2)
        EndEdit();
    // Empty space clears the selection, and the parent still hears of the click, with no row.
    if (hit.result == 0) {
        Select(nullptr);
        Notify(click, nullptr, 0, x, y);
        return;
    }
    PropertyGridRow& row = *hit.row;
    if (hit.result == 1) {
        // The expander only opens or closes the row: it is not selected, and a change is reported
        // instead of a click. Automatic columns are measured again because the set of shown rows
        // is different.
        if (hit.part == 4) {
            row.expanded = !row.expanded;
            RequestUpdate(columns.end() != std::find_if(columns.begin(), columns.end(),
                                                        [](const PropertyGridColumn& c) { return c.autoSize != 0; })
                              ? 3
                              : 2);
            Notify(Ko::PGN_CHANGED, &row, -1, x, y);
        } else if (hit.part == 5) {
            row.checked = !row.checked;
            RequestUpdate(1);
            Notify(Ko::PGN_CHANGED, &row, -1, x, y);
        } else if (row.style & Ko::PGRS_LINK) {
            Notify(Ko::PGN_LINKCLICK, &row, 0, x, y);
        } else {
            Select(&row);
            Notify(click, &row, 0, x, y);
        }
        return;
    }
    if (hit.result == 2) {
        if (row.editor == Ko::PGE_LINK) {
            Notify(Ko::PGN_LINKCLICK, &row, hit.column, x, y);
            return;
        }
        // Column 0 is the name, so column 1 stands for cells[0].
        const bool hasCell = static_cast<size_t>(hit.column) <= row.cells.size() &&
                             row.cells[static_cast<size_t>(hit.column - 1)].present;
        // Reached only when empty cells may be edited. A row of the empty type gives the new cell
        // no type, so the press is dropped; otherwise the cell is requested before the edit
        // begins.
        if (!hasCell) {
            if (row.EffectiveType() == Ko::VariantTypeEmpty)
                return;
            CellFor(row, hit.column, row.EffectiveType());
        }
        BeginEdit(&row, hit.column, true);
        // A right press that leaves an edit open sends no click notification, while a left press
        // does either way.
        if (!(right && activeRow))
            Notify(click, &row, hit.column, x, y);
    }
}

void PropertyGrid::OnMouseMove(int x, int y)
{
    mouseX = x;
    mouseY = y;
    PropertyGridRow* now = HitTest(x, y).row;
    // Only a change of row asks for a repaint, which moves the browse glyph to the row now under
    // the mouse. Movement within one row costs just the hit test.
    if (now != hot) {
        hot = now;
        RequestUpdate(1);
    }
}

}  // namespace Vu
