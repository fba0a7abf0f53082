// The in-place text editor of the property grid: the layer's "Edit" (a
// QLineEdit) made once as a hidden child with identifier 102, shown over
// the active cell. Its keys and focus are watched by an event filter on its
// widget, installed after the layer's own, so refused characters never
// reach the line edit and Enter, Tab, Esc and focus loss end the edit.
#include <QtCore/QDateTime>
#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "Ko/DateTime.h"
#include "Ko/Path.h"
#include "Ko/Shell.h"
#include "Ko/Window.h"
#include "kocore/error.h"
#include "platform/com.h"
#include "property_grid.h"
#include "window_calls.h"

namespace Vu {
namespace {

// Creates the grid's hidden editor controls once, places one over the active cell, and turns what
// the user enters into a stored value. BeginEdit sets activeRow and activeColumn, and ShowEditor
// picks the text edit, a combo box or the date-time picker by the row's editor kind. EditorDone,
// CommitPicker, ListCommand and Browse read the control, compare with the cell, call EndEdit, and
// only then store and notify, because EndEdit clears the active cell and storing may run other
// code. Spin stores while the edit stays open. The flag filling marks text and selections set by
// the grid itself.
constexpr DWORD kEditStyle = WS_CHILD | 0x04000000 /* WS_CLIPSIBLINGS */ | 0x02000000 /* WS_CLIPCHILDREN */ |
                             0x0080 /* ES_AUTOHSCROLL */;
// Also the command number that the browse strip posts in WM_COMMAND, so changing it changes what
// the grid must listen for.
constexpr int kEditId = 102;
// ListCommand tells the two combo boxes apart by this number; any other identifier is taken as the
// plain list.
constexpr int kEditableListId = 103;
constexpr int kListId = 104;
constexpr DWORD kComboStyle = WS_CHILD | 0x04000000 | 0x02000000 | 0x00200000 /* WS_VSCROLL */;
constexpr int kPickerId = 105;
constexpr DWORD kPickerStyle = WS_CHILD | 0x04000000 | 0x02000000 | 0x0001 /* DTS_UPDOWN */;

using Window::WidgetOf;

// The result of GetMetadata is not looked at. A missing property or an entry that leaves the value
// untouched both come back as an Empty variant, so callers test the type before they use it.
Ko::Variant EditorMetadata(Ko::IProperty* property, const char* key)
{
    Ko::Variant value;
    if (!property)
        return value;
    Ko::detail::TextArgument name(key);
    property->GetMetadata(name.string, &value);
    return value;
}

bool EditorIsSigned(uint32_t type)
{
    return type == Ko::VariantTypeInt8 || type == Ko::VariantTypeInt16 || type == Ko::VariantTypeInt32 ||
           type == Ko::VariantTypeInt64;
}
bool IsUnsigned(uint32_t type)
{
    return type == Ko::VariantTypeUInt8 || type == Ko::VariantTypeUInt16 || type == Ko::VariantTypeUInt32 ||
           type == Ko::VariantTypeUInt64;
}
bool EditorIsFloat(uint32_t type) { return type == Ko::VariantTypeFloat32 || type == Ko::VariantTypeFloat64; }

}  // namespace

// Whether a typed character may go into the edit of a property of the type.
bool PropertyGridAcceptsCharacter(uint32_t declaredType, const std::u16string& text, char16_t character)
{
    // Judges one character against the text as it stood before the key, without knowing the caret.
    // With "1.5" in a float's edit a second point is refused and a digit accepted; with "-4" in a
    // signed one another minus is refused. Types outside the three number groups accept
    // everything.
    const bool digit = character >= u'0' && character <= u'9';
    if (EditorIsFloat(declaredType))
        return digit || (character == u'.' && text.find(u'.') == std::u16string::npos);
    if (EditorIsSigned(declaredType))
        return digit || (character == u'-' && (text.empty() || text[0] != u'-'));
    if (IsUnsigned(declaredType))
        return digit;
    return true;
}

// One instance serves both the text edit and the picker. The combo boxes are not watched; their
// changes arrive through ListCommand. It has no Qt parent, so the grid owns it: MakeEditors
// creates it and DestroyEditors deletes it.
class PropertyGridEditFilter final : public QObject {
public:
    explicit PropertyGridEditFilter(PropertyGrid& owner) : grid(owner) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The message must name the control that is ending, and the picker also skips the
        // character check further down.
        const bool isPicker = watched == WidgetOf(grid.picker);
        const HWND editor = isPicker ? grid.picker : grid.edit;
        if (event->type() == QEvent::FocusOut) {
            // EndEdit clears activeRow before it hides the control, so the focus loss caused by
            // that hiding stops here. The wParam 0 stands for focus loss and is treated as a
            // commit, since EditorDone gives only 27 a special meaning.
            if (grid.activeRow && WidgetOf(editor) && WidgetOf(editor)->isVisible())
                grid.WindowProc(Ko::PGM_EDITORDONE, 0, reinterpret_cast<LPARAM>(editor));
            // The event goes on to the widget, which still has to do its own focus handling.
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // The wParam carries the key as its character code: 13, 9 or 27. Returning true keeps the
        // key from the widget, so Tab does not also move the focus by Qt's own rules.
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            grid.WindowProc(Ko::PGM_EDITORDONE, 13, reinterpret_cast<LPARAM>(editor));
            return true;
        case Qt::Key_Tab:
            grid.WindowProc(Ko::PGM_EDITORDONE, 9, reinterpret_cast<LPARAM>(editor));
            return true;
        case Qt::Key_Escape:
            grid.WindowProc(Ko::PGM_EDITORDONE, 27, reinterpret_cast<LPARAM>(editor));
            return true;
        default: break;
        }
        const QString typed = key->text();
        // Keys without text, such as the arrows, pass through, and the picker checks its own
        // input.
        if (isPicker || typed.isEmpty() || !grid.activeRow)
            return false;
        auto* line = qobject_cast<QLineEdit*>(watched);
        const std::u16string current = line ? line->text().toStdU16String() : std::u16string();
        const uint32_t type = grid.activeRow->DeclaredType();
        // One key event can carry several characters. All are checked against the same earlier
        // text, and one refusal drops the whole event.
        for (const QChar c : typed)
            if (!PropertyGridAcceptsCharacter(type, current, c.unicode()))
                return true;  // dropped, control characters included
        return false;
    }

private:
    PropertyGrid& grid;
};

// The edit's right strip over its right text margin: spin arrows for
// numbers, the browse glyph for paths. A left press posts what the grid acts
// on: WM_VSCROLL with the edit as the bar (0 the upper half, 1 the lower) or
// the browse command; the part under the mouse is drawn hot, pressed while
// the button is down.
class PropertyGridEditStrip final : public QWidget {
public:
    // Being a child of the edit's widget, the strip moves and is destroyed with it. A plain
    // QWidget takes no focus on a click, so pressing an arrow does not itself end the edit through
    // the filter's focus-loss path. Mouse tracking delivers moves without a pressed button, which
    // the hot drawing needs.
    PropertyGridEditStrip(PropertyGrid& owner, QWidget* parent) : QWidget(parent), grid(owner)
    {
        setObjectName(QStringLiteral("KoPropertyGridEditStrip"));
        setMouseTracking(true);
        hide();
    }
    enum Kind { Spin, Path };
    // Set by ShowEditor whenever it shows the strip, and read by both painting and the mouse
    // press.
    Kind kind = Spin;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (kind == Path) {
            QFont glyphFont;
            QString glyph;
            grid.BrowseGlyph(glyphFont, glyph);
            painter.setFont(glyphFont);
            painter.setPen(QApplication::palette().color(QPalette::Disabled, QPalette::Text));
            painter.drawText(rect(), Qt::AlignCenter, glyph);
            return;
        }
        for (int part = 0; part < 2; ++part) {
            QStyleOption option;
            option.initFrom(this);
            // The lower half takes the odd pixel: at a height of 17 the upper arrow gets 8 pixels
            // and the lower one 9.
            option.rect = part == 0 ? QRect(0, 0, width(), height() / 2) : QRect(0, height() / 2, width(), height() - height() / 2);
            // Replaces the state that initFrom filled in, so focus or hover on the strip as a
            // whole does not colour both arrows.
            option.state = QStyle::State_Enabled;
            if (hot == part)
                option.state |= pressed ? QStyle::State_Sunken : QStyle::State_MouseOver;
            style()->drawPrimitive(part == 0 ? QStyle::PE_IndicatorSpinUp : QStyle::PE_IndicatorSpinDown, &option,
                                   &painter, this);
        }
    }
    void mouseMoveEvent(QMouseEvent* event) override { SetHot(PartAt(event->position().y())); }
    void leaveEvent(QEvent*) override { SetHot(-1); }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        pressed = false;
        update();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // Accepted before the button is checked, so a right press over the strip does not travel
        // up to the line edit below it.
        event->accept();
        if (event->button() != Qt::LeftButton)
            return;
        // Posted rather than sent: the browse command opens a dialog with a loop of its own, and
        // this handler returns before that starts. Without a post function the press has no effect
        // and is not drawn either.
        const auto post = Ko::WindowSystemField(&qm::platform::WindowResolver::postMessage);
        if (!post)
            return;
        pressed = true;
        SetHot(PartAt(event->position().y()));
        if (kind == Path)
            post(grid.window, WM_COMMAND, static_cast<WPARAM>(kEditId), reinterpret_cast<LPARAM>(grid.edit));
        else
            post(grid.window, WM_VSCROLL, static_cast<WPARAM>(PartAt(event->position().y())),
                 reinterpret_cast<LPARAM>(grid.edit));
    }

private:
    // A path strip is a single button, so it is one part whatever the height.
    int PartAt(qreal y) const { return kind == Path ? 0 : (y < height() / 2.0 ? 0 : 1); }
    void SetHot(int part)
    {
        if (part == hot)
            return;
        hot = part;
        update();
    }
    PropertyGrid& grid;
    // 0 is the upper half, 1 the lower. The value -1 matches neither index in the paint loop, so
    // nothing is drawn hot.
    int hot = -1;
    bool pressed = false;
};

void PropertyGrid::MakeEditors()
{
    // Without a window system every handle stays null. The other methods cope with that by testing
    // the widget they get from WidgetOf.
    const auto create = Ko::WindowSystemField(&qm::platform::WindowResolver::createWindow);
    if (!create)
        return;
    edit = create(0, "Edit", "", kEditStyle, 0, 0, 0, 0, window, reinterpret_cast<HMENU>(UINT_PTR{kEditId}), nullptr);
    editableList = create(0, "ComboBox", "", kComboStyle | 0x0002 /* CBS_DROPDOWN */, 0, 0, 0, 250, window,
                          reinterpret_cast<HMENU>(UINT_PTR{kEditableListId}), nullptr);
    list = create(0, "ComboBox", "", kComboStyle | 0x0003 /* CBS_DROPDOWNLIST */, 0, 0, 0, 250, window,
                  reinterpret_cast<HMENU>(UINT_PTR{kListId}), nullptr);
    picker = create(0, "SysDateTimePick32", "", kPickerStyle, 0, 0, 0, 0, window,
                    reinterpret_cast<HMENU>(UINT_PTR{kPickerId}), nullptr);
    header = create(0, "SysHeader32", "", WS_CHILD | 0x04000000 | 0x02000000 | 0x0002 | 0x0080 | 0x0400, 0, 0, 0, 0,
                    window, reinterpret_cast<HMENU>(UINT_PTR{101}), nullptr);
    // Needs the header window created just above; SyncHeader then gives it items for the column
    // records that exist already.
    WatchHeader();
    SyncHeader();
    editFilter = new PropertyGridEditFilter(*this);
    // The filter and strip depend on the edit having a widget. Without one editStrip stays null,
    // and ShowEditor checks for that.
    if (QWidget* widget = WidgetOf(edit)) {
        widget->installEventFilter(editFilter);
        editStrip = new PropertyGridEditStrip(*this, widget);
    }
    if (QWidget* widget = WidgetOf(picker))
        widget->installEventFilter(editFilter);
}

void PropertyGrid::DestroyEditors() noexcept
{
    // The filter is taken off and deleted before the windows go, so a focus loss during their
    // destruction cannot call back into the grid.
    for (HWND editor : {edit, picker})
        if (QWidget* widget = WidgetOf(editor); widget && editFilter)
            widget->removeEventFilter(editFilter);
    delete editFilter;
    editFilter = nullptr;
    editStrip = nullptr;  // a child of the edit's widget, which goes with it
    headerLine = nullptr;  // likewise the header's
    // Each handle is set to null right after its window is destroyed, so a second call finds
    // nothing to do. Without a destroy function the handles keep their values.
    if (const auto destroy = Ko::WindowSystemField(&qm::platform::WindowResolver::destroyWindow))
        for (HWND* editor : {&edit, &editableList, &list, &picker, &header})
            if (*editor) {
                destroy(*editor);
                *editor = nullptr;
            }
}

// Stores nothing: whatever was typed is dropped unless the caller read it beforehand. It may also
// be called with no edit open, in which case it hides hidden controls and asks for an update.
void PropertyGrid::EndEdit() noexcept
{
    // Cleared first: hiding moves the focus, and the focus loss must not commit again.
    activeRow = nullptr;
    activeColumn = 0;
    for (HWND editor : {edit, editableList, list, picker})
        if (QWidget* widget = WidgetOf(editor)) {
            // The open list is a popup window of its own, so it is closed explicitly before the
            // combo box is hidden.
            if (auto* combo = qobject_cast<QComboBox*>(widget))
                combo->hidePopup();
            widget->hide();
        }
    RequestUpdate(1);
}

// Makes a cell the active one, and with show also opens its editor; Browse passes false because it
// needs just the active cell. A null row, a column below 1 or a refused empty cell ends the
// current edit instead.
void PropertyGrid::BeginEdit(PropertyGridRow* row, int column, bool show)
{
    if (!row) {
        EndEdit();
        return;
    }
    // Column 0 is the name and has no cell; column 1 lives in slot 0. A row may hold fewer cells
    // than the grid has columns, so the size is tested before the slot is read.
    const bool hasCell = column >= 1 && static_cast<size_t>(column) <= row->cells.size() &&
                         row->cells[static_cast<size_t>(column - 1)].present;
    if (!hasCell) {
        if (column < 1 || !(Style() & Ko::PGS_EDITEMPTYCELLS)) {
            EndEdit();
            return;
        }
        // Creates the missing cell with the row's effective type. The show methods index cells by
        // activeColumn - 1 without a test of their own and rely on this step.
        CellFor(*row, column, row->EffectiveType());
    }
    // Moving to another cell drops the old edit. Calling again for the same cell keeps it open.
    if (activeRow != row || activeColumn != column)
        EndEdit();
    // Selection comes before the editor test, so a row that is disabled or has no editor can still
    // be selected by this call.
    Select(row);
    if (row->editor == Ko::PGE_NONE || !row->enabled)
        return;
    activeRow = row;
    activeColumn = column;
    if (show)
        ShowEditor();
    RequestUpdate(1);
}

void PropertyGrid::ShowEditor()
{
    if (!activeRow || !(Style() & Ko::PGS_EDITABLE))
        return;
    // A row's top is -1 until it is laid out, so pending layout has to be done before the position
    // is read. activeRow is a member that this work could change, hence the second test.
    Settle();
    if (!activeRow)
        return;
    if (activeRow->editor == Ko::PGE_LIST || activeRow->editor == Ko::PGE_EDITABLELIST) {
        ShowList();
        return;
    }
    // Relies on the date and time kinds being numbered in one run from PGE_DATE to PGE_TIME24.
    if (activeRow->editor >= Ko::PGE_DATE && activeRow->editor <= Ko::PGE_TIME24) {
        ShowPicker();
        return;
    }
    if (activeRow->editor != Ko::PGE_TEXT)
        return;
    QWidget* widget = WidgetOf(edit);
    auto* line = qobject_cast<QLineEdit*>(widget);
    if (!line)
        return;
    int left = 0;
    for (int i = 0; i < activeColumn && static_cast<size_t>(i) < columns.size(); ++i)
        left += columns[static_cast<size_t>(i)].width;
    const int width = static_cast<size_t>(activeColumn) < columns.size()
                          ? columns[static_cast<size_t>(activeColumn)].width
                          : 0;
    const int top = activeRow->top - scrollY + textMarginY;
    const PropertyGridCell& cell = activeRow->cells[static_cast<size_t>(activeColumn - 1)];
    filling = true;
    bool password = false;
    // Both the declared type String and a "UI-Password" entry that reads as true are needed; the
    // entry on any other type has no effect here.
    const bool masked = activeRow->DeclaredType() == Ko::VariantTypeString &&
                        EditorMetadata(activeRow->property.Get(), "UI-Password").TryGetBool(password) && password;
    line->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    // The value's own text: a masked cell shows dots, its edit the value behind them.
    line->setText(masked ? QString::fromStdString(cell.value.GetString())
                         : QString::fromUtf8(cell.text.data(), static_cast<qsizetype>(cell.text.size())));
    filling = false;
    // With widths 100 and 80, no scrolling and the default sizes, column 1 gives x 102, width 76
    // and height 17. The top was already lowered by the margin of 3, so the edit ends at the row's
    // lower edge.
    widget->setGeometry(left - scrollX + 2, top, std::max(0, width - 4), rowHeight - textMarginY);
    // Numbers and paths give up a strip as wide as a vertical bar on the right.
    const uint32_t declared = activeRow->DeclaredType();
    // Relies on the number types being numbered in one run from Int8 to Float64.
    const bool number = declared >= Ko::VariantTypeInt8 && declared <= Ko::VariantTypeFloat64;
    if (auto* strip = static_cast<PropertyGridEditStrip*>(editStrip)) {
        const int stripWidth = Window::Metric(2 /* SM_CXVSCROLL */);
        if (number || declared == Ko::VariantTypePath) {
            strip->kind = number ? PropertyGridEditStrip::Spin : PropertyGridEditStrip::Path;
            strip->setCursor(number ? Qt::ArrowCursor : Qt::PointingHandCursor);
            // The text margin equals the strip's width, so text never runs beneath it. The other
            // branch sets it back to 0 because the same edit serves the next cell, which may have
            // no strip.
            line->setTextMargins(0, 0, stripWidth, 0);
            strip->setGeometry(widget->width() - stripWidth, 0, stripWidth, widget->height());
            strip->show();
            strip->raise();
        } else {
            line->setTextMargins(0, 0, 0, 0);
            strip->hide();
        }
    }
    widget->show();
    widget->setFocus();
    line->selectAll();
}

// The cell in client coordinates, one full row high. It needs a non-null activeRow that has been
// laid out; a column past the last record gets width 0.
QRect PropertyGrid::ActiveCellRect() const
{
    int left = 0;
    for (int i = 0; i < activeColumn && static_cast<size_t>(i) < columns.size(); ++i)
        left += columns[static_cast<size_t>(i)].width;
    const int width = static_cast<size_t>(activeColumn) < columns.size()
                          ? columns[static_cast<size_t>(activeColumn)].width
                          : 0;
    return QRect(left - scrollX, activeRow->top - scrollY, width, rowHeight);
}

void PropertyGrid::ShowList()
{
    const bool editable = activeRow->editor == Ko::PGE_EDITABLELIST;
    auto* combo = qobject_cast<QComboBox*>(WidgetOf(editable ? editableList : list));
    // With no options nothing opens, although the cell remains the active one.
    if (!combo || activeRow->options.empty())
        return;
    const QRect cell = ActiveCellRect();
    const PropertyGridCell& value = activeRow->cells[static_cast<size_t>(activeColumn - 1)];
    // Clearing, filling and selecting change the combo box just as a user would. ListCommand
    // returns while this flag is set, so these changes are not stored as a choice.
    filling = true;
    combo->clear();
    for (const std::string& option : activeRow->options)
        combo->addItem(QString::fromUtf8(option.data(), static_cast<qsizetype>(option.size())));
    if (editable) {
        combo->setEditText(QString::fromUtf8(value.text.data(), static_cast<qsizetype>(value.text.size())));
    } else {
        uint32_t index = 0;
        // True is the first option and false the second. ListCommand reads a Bool back by the same
        // rule, so the two must change together.
        if (value.value.type == Ko::VariantTypeBool)
            index = value.value.value.boolean ? 0 : 1;
        else if (!value.value.TryGetUInt32(index))
            index = 0;
        // The comparison is unsigned and comes before the cast, so a stored 7 among three options,
        // or a huge number, selects nothing instead of a wrong entry.
        combo->setCurrentIndex(index < static_cast<uint32_t>(combo->count()) ? static_cast<int>(index) : -1);
    }
    filling = false;
    combo->setGeometry(cell.left() + 2, cell.top() + (editable ? 1 : 0), std::max(0, cell.width() - 6),
                       combo->sizeHint().height());
    combo->show();
    combo->setFocus();
    // The list opens at once: one press picks a value.
    combo->showPopup();
}

// Takes over a combo box change as soon as it is reported, without waiting for a key or focus
// loss. Typed text and a picked entry first become a variant, which is then converted to the row's
// effective type.
void PropertyGrid::ListCommand(int id, UINT code)
{
    if (!activeRow || filling)
        return;
    auto* combo = qobject_cast<QComboBox*>(WidgetOf(id == kEditableListId ? editableList : list));
    if (!combo)
        return;
    PropertyGridRow* row = activeRow;
    const uint32_t declared = row->DeclaredType();
    Ko::Variant value;
    if (code == CBN_EDITCHANGE) {
        const std::string text = combo->currentText().toStdString();
        if (declared == Ko::VariantTypePath) {
            Ko::Variant typed(text.c_str());
            Ko_ConvertVariant(&value, &typed, Ko::VariantTypePath);
        } else {
            value = Ko::Variant(text.c_str());
        }
    } else if (code == CBN_SELCHANGE) {
        const int index = combo->currentIndex();
        if (index < 0)
            return;
        // What a pick stores depends on the declared type: the option's text for String, true or
        // false for Bool, and otherwise the index. Picking the third option in an Int32 row makes
        // the unsigned number 2, which is then converted to the row's type.
        if (declared == Ko::VariantTypeString)
            value = Ko::Variant(row->options[static_cast<size_t>(index)].c_str());
        else if (declared == Ko::VariantTypeBool)
            Ko_InitVariantFromBool(&value, index == 0);
        else
            Ko_InitVariantFromUInt32(&value, static_cast<uint32_t>(index));
    } else {
        return;
    }
    const int column = activeColumn;
    const size_t slot = static_cast<size_t>(column - 1);
    Ko::Variant converted;
    // No conversion runs when the type already fits; converted then stays Empty, which is how the
    // next line knows to use value itself.
    const bool converts = value.type == row->EffectiveType() ||
                          SUCCEEDED(Ko_ConvertVariant(&converted, &value, row->EffectiveType()));
    const Ko::Variant& stored = converted.type != Ko::VariantTypeEmpty ? converted : value;
    // A failed conversion counts as no difference: the edit ends and the cell keeps its value.
    const bool differs = converts && Ko_CompareVariant(&stored, &row->cells[slot].value) != 0;
    // Row, column and slot were copied beforehand because this clears the active cell. Storing and
    // notifying come last, so a handler of PGN_CHANGED finds no edit open.
    EndEdit();
    if (differs && StoreCell(*row, slot, stored, true, false))
        Notify(Ko::PGN_CHANGED, row, column);
}

void PropertyGrid::ShowPicker()
{
    auto* editor = qobject_cast<QDateTimeEdit*>(WidgetOf(picker));
    if (!editor)
        return;
    const QRect cell = ActiveCellRect();
    const Ko::Variant& value = activeRow->cells[static_cast<size_t>(activeColumn - 1)].value;
    Ko::DateTime held;
    // The mask removes the top bits, which hold the kind of time and not ticks. A cell of another
    // type starts from 0 ticks.
    held.value = value.type == Ko::VariantTypeDateTime ? value.value.dateTime & Ko::DateTime::TicksMask : 0;
    Ko::DateTimeInfo info{};
    if (FAILED(Ko_GetDateTimeInfo(held, &info)))
        info = Ko::DateTimeInfo{1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    const uint32_t kind = activeRow->editor;
    QDate date(info.Year, info.Month, info.Day);
    // The time pickers show their time on one fixed day.
    if (kind == Ko::PGE_TIME12 || kind == Ko::PGE_TIME24)
        date = QDate(2000, 1, 1);
    const char* format = kind == Ko::PGE_DATE     ? "MM/dd/yyyy"
                         : kind == Ko::PGE_TIME12 ? "hh:mm:ss AP"
                         : kind == Ko::PGE_TIME24 ? "HH:mm:ss"
                                                  : "MM/dd/yyyy hh:mm:ss AP";
    filling = true;
    editor->setDisplayFormat(QString::fromLatin1(format));
    // A format without date sections narrows the range to one day: widen it
    // again for the next format.
    editor->setDateTimeRange(QDateTime(QDate(1752, 1, 1), QTime(0, 0)),
                             QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)));
    // Has to follow the range: QDateTimeEdit keeps its value within the range in force, so a
    // leftover one-day range would cut the date.
    editor->setDateTime(QDateTime(date, QTime(info.Hour, info.Minute, info.Second, info.Millisecond)));
    filling = false;
    const int top = cell.top() + textMarginY - 5;
    // QRect's bottom is the last row inside the rectangle, hence the + 1. With the default margin
    // 3 and row height 20 the picker starts 2 pixels above the cell and is 22 high, ending level
    // with it.
    editor->setGeometry(cell.left() + 3, top, std::max(0, cell.width() - 5), std::max(0, cell.bottom() + 1 - top));
    editor->show();
    editor->setFocus();
}

void PropertyGrid::CommitPicker()
{
    auto* editor = qobject_cast<QDateTimeEdit*>(WidgetOf(picker));
    if (!editor || !activeRow)
        return;
    PropertyGridRow* row = activeRow;
    const int column = activeColumn;
    const size_t slot = static_cast<size_t>(column - 1);
    const QDateTime chosen = editor->dateTime();
    Ko::Variant value;
    if (!chosen.isValid()) {
        // An invalid date becomes the number -1, which then goes through the same conversion to
        // the row's type as a real date.
        Ko_InitVariantFromInt64(&value, -1);
    } else {
        const Ko::Variant& previous = row->cells[slot].value;
        Ko::DateTimeInfo info{};
        info.Year = static_cast<uint16_t>(chosen.date().year());
        info.Month = static_cast<uint8_t>(chosen.date().month());
        info.Day = static_cast<uint8_t>(chosen.date().day());
        info.Hour = static_cast<uint8_t>(chosen.time().hour());
        info.Minute = static_cast<uint8_t>(chosen.time().minute());
        info.Second = static_cast<uint8_t>(chosen.time().second());
        info.Millisecond = static_cast<uint16_t>(chosen.time().msec());
        // The picker does not show whether a time is UTC, so the mark is taken from the old value,
        // where 1 in the top two bits means UTC.
        info.IsUtc = previous.type == Ko::VariantTypeDateTime && (previous.value.dateTime >> 62) == 1 ? 1 : 0;
        Ko::DateTime made;
        const bool madeOne = SUCCEEDED(Ko_MakeDateTime(&info, &made));
        uint64_t ticks = made.value;
        // The date and time kinds keep one half of the value, without the top bits. For five days
        // and 14:30, PGE_DATE stores the five days and the time kinds store 14:30. The combined
        // kind keeps the made value whole.
        if (row->editor == Ko::PGE_DATE || row->editor == Ko::PGE_TIME12 || row->editor == Ko::PGE_TIME24) {
            const uint64_t bare = madeOne ? made.value & Ko::DateTime::TicksMask : 0;
            const uint64_t timeOfDay = bare % Ko::DateTime::TicksPerDay;
            ticks = row->editor == Ko::PGE_DATE ? bare - timeOfDay : timeOfDay;
        } else if (!madeOne) {
            ticks = 0;
        }
        Ko_InitVariantFromDateTime(&value, Ko::DateTime{ticks});
    }
    Ko::Variant converted;
    // Nothing is stored when the row's type cannot take the value; the edit just closes.
    if (value.type != row->EffectiveType() && FAILED(Ko_ConvertVariant(&converted, &value, row->EffectiveType()))) {
        EndEdit();
        return;
    }
    const Ko::Variant& stored = converted.type != Ko::VariantTypeEmpty ? converted : value;
    const bool differs = Ko_CompareVariant(&stored, &row->cells[slot].value) != 0;
    EndEdit();
    if (differs && StoreCell(*row, slot, stored, true, false))
        Notify(Ko::PGN_CHANGED, row, column);
}

// Runs for the active cell or, without one, for a present cell under the mouse. BeginEdit may
// decline a disabled row or one without an editor, so activeRow is tested again after it.
void PropertyGrid::Browse()
{
    if (!activeRow) {
        const Hit hit = HitTest(mouseX, mouseY);
        if (!hit.row || hit.column < 1 || static_cast<size_t>(hit.column) > hit.row->cells.size() ||
            !hit.row->cells[static_cast<size_t>(hit.column - 1)].present)
            return;
        BeginEdit(hit.row, hit.column, false);
        if (!activeRow)
            return;
    }
    PropertyGridRow* row = activeRow;
    const int column = activeColumn;
    const size_t slot = static_cast<size_t>(column - 1);
    if (row->EffectiveType() != Ko::VariantTypePath)
        return;
    Ko::IProperty* property = row->property.Get();
    const Ko::Variant kindValue = EditorMetadata(property, Ko::MetadataFolderBrowserType);
    // Kind 2 is the fallback, and also the one kind that gets no filter when the metadata names
    // none.
    const int32_t kind = kindValue.type == Ko::VariantTypeUInt32 ? static_cast<int32_t>(kindValue.value.uint32) : 2;
    const Ko::Variant filterValue = EditorMetadata(property, Ko::MetadataFolderBrowserFilter);
    std::string filter;
    if (filterValue.type == Ko::VariantTypeString && filterValue.value.string && filterValue.value.string->length > 0)
        filter.assign(filterValue.value.string->data, filterValue.value.string->length);
    else if (kind != 2)
        filter = "All Files\\*.*";
    KoString* filters = nullptr;
    if (!filter.empty()) {
        // Each backslash separates a display name from its pattern; the list
        // of NUL-terminated texts ends with an empty one.
        std::replace(filter.begin(), filter.end(), '\\', '\0');
        // "All Files\*.*" becomes "All Files", NUL, "*.*", NUL, NUL: 15 characters. The first
        // added NUL ends the last pattern, the second is the empty text that ends the list. The
        // length is passed along because the text contains NULs.
        filter.push_back('\0');
        filter.push_back('\0');
        Ko_CreateString(filter.data(), static_cast<UINT>(filter.size()), &filters);
    }
    auto* line = qobject_cast<QLineEdit*>(WidgetOf(edit));
    // Text in an open edit wins over the stored cell, so browsing starts from what the user has
    // typed so far.
    const std::string typed = line && line->isVisible() ? line->text().toStdString() : row->cells[slot].text;
    Ko::Path initial;
    if (!typed.empty())
        initial = Ko::Path(typed);
    Ko::BrowseOptions options{};
    options.mode = kind;
    options.initialFolder = initial.Get();
    options.moreFilters = filters;
    Ko::BrowseResult result{};
    const HRESULT browsed = Ko_BrowseForFiles(window, &options, &result);
    // The options point to this string, so it is freed after the call, and before the early return
    // below so that both ways out release it.
    Ko_FreeString(filters);
    // The browser ran a loop of its own: the row may be gone.
    if (activeRow != row || activeColumn != column) {
        CoTaskMemFree(result.paths);
        return;
    }
    std::string chosen;
    // The value 1 is S_FALSE, a success code to SUCCEEDED, so it has to be excluded separately.
    // Count and pointer are tested before the text is read.
    const bool picked = SUCCEEDED(browsed) && browsed != 1 && result.count >= 1 && result.paths;
    // Reads up to the first NUL, so just the first path is used. It is copied before the memory is
    // released.
    if (picked)
        chosen = QString::fromUtf16(result.paths).toStdString();
    CoTaskMemFree(result.paths);
    Ko::Variant value;
    if (picked) {
        const Ko::Variant text(chosen.c_str());
        Ko_ConvertVariant(&value, &text, Ko::VariantTypePath);
    }
    // The type test catches a failed conversion, which would leave value without a path.
    const bool differs = picked && value.type == Ko::VariantTypePath &&
                         Ko_CompareVariant(&value, &row->cells[slot].value) != 0;
    if (differs && line) {
        filling = true;
        line->setText(QString::fromStdString(chosen));
        filling = false;
    }
    EndEdit();
    if (differs && StoreCell(*row, slot, value, true, false))
        Notify(Ko::PGN_CHANGED, row, column);
}

// Commits or drops the open edit by the key that ended it: 27 drops it, every other value commits.
// Which control is visible decides what is read. The combo boxes have no branch here because
// ListCommand has already stored their changes, so for them the edit merely closes.
void PropertyGrid::EditorDone(WPARAM key)
{
    if (!activeRow || filling) {
        EndEdit();
        return;
    }
    if (key == 27) {
        EndEdit();
        return;
    }
    if (QWidget* shown = WidgetOf(picker); shown && shown->isVisible()) {
        CommitPicker();
        return;
    }
    auto* line = qobject_cast<QLineEdit*>(WidgetOf(edit));
    if (line && line->isVisible()) {
        // Spaces around the text are removed for every type: " 42 " is stored as 42, and a string
        // loses its outer spaces as well.
        const std::string text = line->text().trimmed().toStdString();
        Ko::Variant typed(text.c_str());
        Ko::Variant value;
        if (FAILED(Ko_ConvertVariant(&value, &typed, activeRow->EffectiveType())))
            Ko_InitVariant(&value, activeRow->EffectiveType());  // unreadable text gives the type's zero
        // The end may destroy rows (a parent answering PGN_CHANGED): end first.
        PropertyGridRow* row = activeRow;
        const int column = activeColumn;
        const size_t slot = static_cast<size_t>(column - 1);
        // Leaving an edit without a change stores nothing and sends no notification.
        const bool differs = Ko_CompareVariant(&value, &row->cells[slot].value) != 0;
        EndEdit();
        if (differs && StoreCell(*row, slot, value, true, false))
            Notify(Ko::PGN_CHANGED, row, column);
        return;
    }
    EndEdit();
}

// Steps the active cell by "UI-Delta", or by 1 when that entry is missing or no number. The number
// group of the effective type decides the arithmetic; other types are left alone. Unlike the other
// commits it keeps the edit open, so the arrows can be pressed repeatedly.
void PropertyGrid::Spin(bool up)
{
    if (!activeRow)
        return;
    PropertyGridRow& row = *activeRow;
    const size_t slot = static_cast<size_t>(activeColumn - 1);
    const uint32_t type = row.EffectiveType();
    Ko::IProperty* property = row.property.Get();
    uint32_t delta32 = 1;
    const Ko::Variant deltaValue = EditorMetadata(property, "UI-Delta");
    if (deltaValue.type == Ko::VariantTypeEmpty || !deltaValue.TryGetUInt32(delta32))
        delta32 = 1;
    const int64_t delta = static_cast<int32_t>(delta32);
    uint32_t digits = 0;
    const Ko::Variant digitsValue = EditorMetadata(property, "UI-FloatDigits");
    if (digitsValue.type == Ko::VariantTypeEmpty || !digitsValue.TryGetUInt32(digits))
        digits = 0;
    const Ko::Variant minimum = EditorMetadata(property, "Min");
    const Ko::Variant maximum = EditorMetadata(property, "Max");
    auto* line = qobject_cast<QLineEdit*>(WidgetOf(edit));
    const std::string editText = line ? line->text().toStdString() : std::string();
    // The fallback's C++ type selects which member of the converted value is read, so it has to
    // match the variant type passed in as: double with Float64, int64_t with Int64, uint64_t with
    // UInt64. An Empty or unconvertible value gives the fallback.
    const auto read = [](const Ko::Variant& from, uint32_t as, auto fallback) {
        Ko::Variant converted;
        decltype(fallback) out = fallback;
        if (from.type != Ko::VariantTypeEmpty && SUCCEEDED(Ko_ConvertVariant(&converted, &from, as))) {
            if constexpr (std::is_same_v<decltype(fallback), double>)
                out = converted.value.float64;
            else if constexpr (std::is_same_v<decltype(fallback), int64_t>)
                out = converted.value.int64;
            else
                out = converted.value.uint64;
        }
        return out;
    };
    char text[128] = {};
    Ko::Variant next;
    if (EditorIsSigned(type)) {
        int64_t value = read(row.cells[slot].value, Ko::VariantTypeInt64, int64_t{0});
        // The stored value is the starting point, and the edit's text counts only when that is 0.
        // With 0 stored, "12" typed and a delta of 1, up gives 13.
        if (value == 0)
            value = std::strtoll(editText.c_str(), nullptr, 10);
        const int64_t stepped = up ? value + delta : value - delta;
        // A step past a limit is refused, not cut to it: at 9 with Max 10 and a delta of 2, up
        // leaves 9.
        if ((minimum.type != Ko::VariantTypeEmpty && stepped < read(minimum, Ko::VariantTypeInt64, int64_t{0})) ||
            (maximum.type != Ko::VariantTypeEmpty && stepped > read(maximum, Ko::VariantTypeInt64, int64_t{0})))
            return;
        std::snprintf(text, sizeof text, "%" PRId64, stepped);
        Ko_InitVariantFromInt64(&next, stepped);
    } else if (IsUnsigned(type)) {
        uint64_t value = read(row.cells[slot].value, Ko::VariantTypeUInt64, uint64_t{0});
        if (value == 0)
            value = std::strtoull(editText.c_str(), nullptr, 10);
        const auto step = static_cast<uint64_t>(delta);
        // Stops at 0 where the subtraction would wrap round: 3 less a step of 5 gives 0. A Min of
        // 1 then refuses that 0 in the next test.
        const uint64_t stepped = up ? value + step : (step > value ? 0 : value - step);
        if ((minimum.type != Ko::VariantTypeEmpty && stepped < read(minimum, Ko::VariantTypeUInt64, uint64_t{0})) ||
            (maximum.type != Ko::VariantTypeEmpty && stepped > read(maximum, Ko::VariantTypeUInt64, uint64_t{0})))
            return;
        std::snprintf(text, sizeof text, "%" PRIu64, stepped);
        Ko_InitVariantFromUInt64(&next, stepped);
    } else if (EditorIsFloat(type)) {
        double value = read(row.cells[slot].value, Ko::VariantTypeFloat64, 0.0);
        if (value == 0)
            value = std::strtod(editText.c_str(), nullptr);
        // The delta counts units of the last digit: with 2 digits and a delta of 1, 1.5 becomes
        // (150 + 1) / 100 = 1.51. Capping the exponent at 300 keeps the scale a finite double.
        const double scale = std::pow(10.0, static_cast<double>(std::min<uint32_t>(digits, 300)));
        const double stepped = (value * scale + (up ? 1.0 : -1.0) * static_cast<double>(delta)) / scale;
        if ((minimum.type != Ko::VariantTypeEmpty && read(minimum, Ko::VariantTypeFloat64, 0.0) > stepped) ||
            (maximum.type != Ko::VariantTypeEmpty && read(maximum, Ko::VariantTypeFloat64, 0.0) < stepped))
            return;
        std::snprintf(text, sizeof text, "%0.*g", static_cast<int>(std::min<uint32_t>(digits, 60)), stepped);
        Ko_InitVariantFromFloat64(&next, stepped);
    } else {
        return;
    }
    Ko::Variant converted;
    if (FAILED(Ko_ConvertVariant(&converted, &next, type)))
        return;
    // Covers a step that changes nothing, such as down from an unsigned 0: no text is rewritten
    // and no notification sent.
    if (Ko_CompareVariant(&converted, &row.cells[slot].value) == 0)
        return;
    if (line) {
        // Marks the new text as the grid's own. The open edit then shows the stepped number, which
        // is what EditorDone will read when the edit ends.
        filling = true;
        line->setText(QString::fromUtf8(text, static_cast<qsizetype>(std::min<size_t>(std::strlen(text), 63))));
        filling = false;
    }
    if (StoreCell(row, slot, converted, true, false))
        Notify(Ko::PGN_CHANGED, &row, activeColumn);
}

}  // namespace Vu
