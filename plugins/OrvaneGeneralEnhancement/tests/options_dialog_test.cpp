// The general enhancement's options through IADLLOptions over a window of
// this program, by real clicks, typing and drags; what the dialog left in
// the settings is seen in the chain the XImgLib stand-in receives at the
// next apply, and in the DEFAULT file it writes. The plug-in's windows are
// guests of this program's window system, so its boxes and menus reach the
// hooks here.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidget>
#include <QVariant>
#include <QWidget>

#include "dib_blocks.h"
#include "general_plugin_folder.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "testsupport/key_events.h"
#include "testsupport/modal_dialogs.h"

namespace qm::test {
namespace {

// A widget without the property gives an invalid QVariant, whose value is 0, so the result is a
// null handle. The widget itself must not be null.
HWND HandleOf(QWidget* widget)
{
    return reinterpret_cast<HWND>(widget->property("qmWindowHandle").value<quintptr>());
}

// The buffer starts zeroed, so a widget without a handle reads as an empty text. Texts of 256
// characters or more are cut to fit.
std::string TextOf(QWidget* widget)
{
    char text[256] = {};
    if (HWND handle = HandleOf(widget))
        SendMessage(handle, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

// Matches the whole text and looks at visible widgets only, so a hidden control with the same
// caption is passed over. Gives the first match, or null, which callers must check.
QWidget* WithText(QWidget* dialog, const std::string& text)
{
    for (QWidget* w : dialog->findChildren<QWidget*>())
        if (w->isVisible() && TextOf(w) == text)
            return w;
    return nullptr;
}

// The point is in the widget's own coordinates. sendEvent runs the handler before it returns, so
// when a click opens a modal dialog or a menu, this call ends only after that has closed. For a
// press, held includes the button; for its release it no longer does.
void Mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Press and release both land on the centre, which suits push buttons; the check box in
// MovingAndInvertingReachTheApply needs a point of its own.
void Click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton)
{
    ASSERT_NE(widget, nullptr);
    const QPoint centre(widget->width() / 2, widget->height() / 2);
    Mouse(widget, QEvent::MouseButtonPress, centre, button, button);
    Mouse(widget, QEvent::MouseButtonRelease, centre, button, Qt::NoButton);
}

void ClickButton(QWidget* dialog, const std::string& caption)
{
    QWidget* button = WithText(dialog, caption);
    ASSERT_NE(button, nullptr) << caption;
    Click(button);
}

// Takes the first tree widget below the dialog, or null when there is none.
QTreeWidget* ListOf(QWidget* dialog)
{
    const auto lists = dialog->findChildren<QTreeWidget*>();
    return lists.isEmpty() ? nullptr : lists.front();
}

// Each row's two columns, "Macro: Parameters".
std::vector<std::string> Rows(QWidget* dialog)
{
    // Without a list the result is empty, the same as for a list without rows.
    std::vector<std::string> rows;
    QTreeWidget* list = ListOf(dialog);
    for (int i = 0; list && i < list->topLevelItemCount(); ++i)
        rows.push_back((list->topLevelItem(i)->text(0) + ": " + list->topLevelItem(i)->text(1)).toStdString());
    return rows;
}

// The point is in viewport coordinates, so events built from it must go to the viewport and not to
// the list. The row must exist.
QPoint RowCentre(QTreeWidget* list, int row)
{
    return list->visualItemRect(list->topLevelItem(row)).center();
}

// Selects the row for the commands that act on the selection; with the right button it brings up
// the row's menu.
void ClickRow(QWidget* dialog, int row, Qt::MouseButton button = Qt::LeftButton)
{
    QTreeWidget* list = ListOf(dialog);
    ASSERT_NE(list, nullptr);
    const QPoint at = RowCentre(list, row);
    Mouse(list->viewport(), QEvent::MouseButtonPress, at, button, button);
    Mouse(list->viewport(), QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

// Follows Qt's own order, in which the double-click event takes the place of the second press. An
// editor opened by it is finished when this returns, so its driver must be armed with
// WhenNextModal beforehand.
void DoubleClickRow(QWidget* dialog, int row)
{
    QTreeWidget* list = ListOf(dialog);
    ASSERT_NE(list, nullptr);
    QWidget* viewport = list->viewport();
    const QPoint at = RowCentre(list, row);
    Mouse(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Mouse(viewport, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    Mouse(viewport, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    Mouse(viewport, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// Presses on the row, moves past the drag distance, and goes on where the
// window system would send the events: to the widget that grabbed the
// mouse. `to` is a point of the list's rows area.
void DragRow(QWidget* dialog, int row, QPoint to)
{
    QTreeWidget* list = ListOf(dialog);
    ASSERT_NE(list, nullptr);
    QWidget* viewport = list->viewport();
    const QPoint from = RowCentre(list, row);
    Mouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // This first move still goes to the viewport, because nothing has grabbed the mouse yet. It
    // goes two pixels past the drag distance so that the drag begins.
    Mouse(viewport, QEvent::MouseMove, from + QPoint(0, QApplication::startDragDistance() + 2), Qt::NoButton,
          Qt::LeftButton);
    QWidget* grabber = QWidget::mouseGrabber();
    ASSERT_NE(grabber, nullptr) << "the drag did not begin";
    // Points are given for the viewport but the grabber expects its own coordinates, so they are
    // converted by way of the screen.
    auto at = [&](QPoint p) { return grabber->mapFromGlobal(viewport->mapToGlobal(p)); };
    // A stop halfway gives the drag an intermediate position before the final one.
    Mouse(grabber, QEvent::MouseMove, at((from + to) / 2), Qt::NoButton, Qt::LeftButton);
    Mouse(grabber, QEvent::MouseMove, at(to), Qt::NoButton, Qt::LeftButton);
    Mouse(grabber, QEvent::MouseButtonRelease, at(to), Qt::LeftButton, Qt::NoButton);
    // The drop has to let go of the mouse, or later events would still belong to the drag.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

// Pixels near the colour in the rectangle of the picture (every channel
// within 40, any alpha above 0; translucent pictures are compared
// unpremultiplied).
int CountNear(const QImage& picture, const QRect& area, QRgb colour)
{
    // ARGB32 is not premultiplied, so a half transparent orange still reads as the full orange.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    // Keeps the pixel reads inside the image; an area wholly outside it counts 0.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The condition is added as 0 or 1. The limit is exclusive: for a channel of 130,
            // values 91 to 169 match.
            n += qAlpha(p) > 0 && std::abs(qRed(p) - qRed(colour)) < 40 && std::abs(qGreen(p) - qGreen(colour)) < 40 &&
                 std::abs(qBlue(p) - qBlue(colour)) < 40;
        }
    return n;
}

// The filter rows' picture (bitmap 24018): an orange funnel.
const QRgb kFunnel = qRgb(235, 130, 20);

// The picture that follows the pointer during a drag: a top-level window
// that takes no input.
QWidget* DragPicture()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && (w->windowFlags() & Qt::WindowTransparentForInput))
            return w;
    return nullptr;
}

// Selects and deletes the old text first, since typing alone would add to it.
void Retype(QWidget* box, const std::string& text)
{
    box->setFocus();
    PressKey(box, Qt::Key_A, {}, Qt::ControlModifier);
    PressKey(box, Qt::Key_Delete);
    TypeText(box, text);
}

// The action on the next modal dialog other than the one open now.
void WhenNextModal(QWidget* current, std::function<void(QWidget*)> action)
{
    // Lives on the heap because it has to outlast this call. It fires only while an event loop
    // runs, usually that of the dialog being waited for, so this must be called before the click
    // that opens the dialog. Whatever the action captures by reference must still exist then.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, current, action] {
        QWidget* dialog = QApplication::activeModalWidget();
        // current is passed over because it may still be the active modal dialog while the new one
        // is on its way.
        if (!dialog || dialog == current || !dialog->isVisible())
            return;
        // Stopped before the action, which may run event loops of its own in which the timer would
        // fire again. Deletion is deferred because this code runs inside the timer's own signal.
        poll->stop();
        poll->deleteLater();
        action(dialog);
    });
    poll->start();
}

// The menu item with the text, in the menu or its submenus, and whether it is greyed.
UINT FindMenuItem(CMenu& menu, const std::string& text, bool* greyed)
{
    // Searches depth first. A submenu's own caption is never matched, only the items in it, and an
    // id of 0 from the submenu means the search goes on.
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        if (CMenu* sub = menu.GetSubMenu(i)) {
            if (UINT id = FindMenuItem(*sub, text, greyed))
                return id;
            continue;
        }
        CString item;
        menu.GetMenuString(static_cast<UINT>(i), item, MF_BYPOSITION);
        // The raw text is compared, so callers write the mnemonic mark too, as in "Move &Up".
        if (text == static_cast<const char*>(item)) {
            *greyed = (menu.GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) != 0;
            return menu.GetMenuItemID(i);
        }
    }
    // When nothing matches, greyed is left as it was, so the caller has to reset it beforehand.
    return 0;
}

// Holds a host window, a program folder and the module, with hooks that stand for the user at
// message boxes and menus. A test writes its settings, drives the dialog in RunOptions and then
// looks at the effect through ChainAfter, the recorded boxes or the files.
class GeneralOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        QM_REQUIRE_PEER(HavePython("struct"), "python3");
        // The application must exist before the host window below can be made.
        platform::ui::EnsureApplication();
        ASSERT_TRUE(main.CreateEx(0, "", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1000, 900), nullptr, 0));
        // Answers Yes to each box and records it, so a click that raises a question or a warning
        // comes back at once and the test compares the texts later.
        platform::ui::SetMessageBoxHook([this](const platform::ui::MessageBoxRequest& request) {
            boxes.emplace_back(request.caption, request.text);
            return IDYES;
        });
        platform::ui::SetMenuChoiceHook([this](CMenu& menu) {
            menus.push_back(&menu);
            // With no choice set the menu closes without a command, which is what the plain right
            // click gets. A greyed item also gives 0, as a user could not pick it either.
            const UINT id = choice.empty() ? 0 : FindMenuItem(menu, choice, &greyed);
            return greyed ? 0u : id;
        });
    }
    void TearDown() override
    {
        // The hooks hold this fixture's address, so they must be gone before it is destroyed.
        platform::ui::SetMenuChoiceHook(nullptr);
        platform::ui::SetMessageBoxHook(nullptr);
        main.DestroyWindow();
    }

    // The menu of the "Filter Options" button, answered with the item.
    void ChooseFromButtonMenu(QWidget* dialog, const std::string& item)
    {
        // The choice applies to this one menu. The click returns after the menu is done, so it can
        // be cleared directly afterwards, while greyed stays set for the test to look at.
        choice = item;
        greyed = false;
        ClickButton(dialog, "Filter Options");
        choice.clear();
    }

    // IADLLOptions over the host window while drive works the dialog.
    int RunOptions(std::function<void(QWidget*)> drive)
    {
        // The module is loaded on the first run and kept, so ChainAfter applies with the state the
        // dialog left. Tests write their settings file before this first call.
        if (!plugin) {
            plugin = std::make_unique<LoadedPlugin>(folder.Module());
            EXPECT_TRUE(plugin->Loaded()) << GetModuleLoadErrorText();
            // A value apart from the 1 for OK and the 0 for Cancel that the tests expect.
            if (!plugin->Loaded())
                return -100;
            EXPECT_TRUE(plugin->setStorageDirectory(folder.configs.path().c_str(), "Desk"));
            // Makes the host window the dialog's parent, which the check in the driver relies on.
            plugin->setMainWindow(main.GetSafeHwnd());
        }
        auto options = reinterpret_cast<IADLLOptionsProc>(GetProcAddress(plugin->Module(), "IADLLOptions"));
        EXPECT_NE(options, nullptr);
        if (!options)
            return -100;
        // Without this flag a dialog that never opened would pass, because the checks inside drive
        // would simply not run.
        bool driven = false;
        // Armed before options() is called, since that call returns only once the dialog has
        // closed.
        WhenModal([&](QWidget* dialog) {
            driven = true;
            EXPECT_EQ(dialog->parentWidget(), main.GetWidget());
            drive(dialog);
        });
        const int result = options();
        EXPECT_TRUE(driven);
        return result;
    }

    // The chain as the stand-in receives it at an apply after the dialog.
    LoggedCall ChainAfter()
    {
        // Drops earlier calls, so what is read back comes from the apply below. Needs a RunOptions
        // before it, because the module is loaded there.
        folder.ClearLog();
        HGLOBAL input = MakeDib(GreyPicture8(10, 8));
        HGLOBAL output = plugin->applyToImage(input, nullptr, nullptr);
        GlobalFree(output);
        GlobalFree(input);
        const auto calls = folder.Calls();
        // Without a call the result is a default LoggedCall, so tests check the number of entries
        // before they read one.
        return calls.empty() ? LoggedCall{} : calls.back();
    }

    CWnd main;
    GeneralFolder folder;
    // Declared after the folder and therefore destroyed before it.
    std::unique_ptr<LoadedPlugin> plugin;
    std::vector<std::pair<std::string, std::string>> boxes;  // caption, text
    // One pointer per menu shown; only their number is used, not the menus behind them.
    std::vector<CMenu*> menus;
    // The exact text of the item to pick in the next menu; empty picks nothing.
    std::string choice;
    // Whether the item last looked for was greyed.
    bool greyed = false;
};

// Cancelling the editor does not take the new filter back: it stays in the list with its starting
// values, 5 x 5 and 10.00.
TEST_F(GeneralOptions, AddingSharpenMaskAddsSharpenAndOpensItsEditor)
{
    std::string editorTitle;
    const int result = RunOptions([&](QWidget* dialog) {
        EXPECT_EQ(TextOf(dialog), "OrvaneGeneralEnhancement Options");
        // No settings file was written, so the dialog starts with the default sharpening chain.
        EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"Normalize: Min = 0.00; Max = 1.00",
                                                          "Sharpen: Mask size = (21 x 21); Value = 75.00"}));
        // Armed before the menu choice, because that call returns only after the editor has
        // closed.
        WhenNextModal(dialog, [&](QWidget* editor) {
            editorTitle = TextOf(editor);
            ClickButton(editor, "Cancel");
        });
        ChooseFromButtonMenu(dialog, "Sharpen Mask");
        EXPECT_EQ(Rows(dialog).back(), "Sharpen: Mask size = (5 x 5); Value = 10.00");
        // With this variable set, the dialog is also saved as a picture in that directory;
        // otherwise nothing is written.
        const char* doc = std::getenv("QM_UI_DOC_DIR");
        if (doc)
            dialog->grab().save(QString::fromUtf8(doc) + "/general-enhancement-options.png");
        ClickButton(dialog, "OK");
    });
    EXPECT_EQ(result, 1);
    // Checked out here because the string would still be empty if the editor had never opened.
    EXPECT_EQ(editorTitle, "Sharpen");
    const LoggedCall call = ChainAfter();
    // The two default filters and the added one, which comes last.
    ASSERT_EQ(call.entries.size(), 3u);
    EXPECT_EQ(call.entries[2].type, 3u);
    EXPECT_EQ(call.entries[2].mask, 5u);
    EXPECT_EQ(call.entries[2].b, 10.0);
}

// An even width of 8 becomes 9, both in the row's text and in the mask the library receives.
TEST_F(GeneralOptions, EditingGaussBlurWithAnEvenWidthStoresTheNextOddOne)
{
    folder.WriteSettings("items() + chain(masked(0, 5), real(16, 0.8))");
    const int result = RunOptions([&](QWidget* dialog) {
        WhenNextModal(dialog, [&](QWidget* editor) {
            EXPECT_EQ(TextOf(editor), "Gauss Blur");
            std::vector<QComboBox*> sizes;
            for (QComboBox* box : editor->findChildren<QComboBox*>())
                if (box->isVisible())
                    sizes.push_back(box);
            // Gauss Blur has only a mask size to edit, so one visible box is expected; hidden ones
            // are left out.
            EXPECT_EQ(sizes.size(), 1u);
            if (!sizes.empty()) {
                EXPECT_EQ(sizes.front()->currentText(), "5x5");
                // The spaces are deliberate input: the list itself writes sizes as "5x5", and the
                // spaced form must be read as well.
                Retype(sizes.front(), "8 x 8");
            }
            ClickButton(editor, "OK");
        });
        DoubleClickRow(dialog, 0);
        // The double click returned only after the editor's OK, so the row already shows the new
        // size.
        EXPECT_EQ(Rows(dialog)[0], "Gauss Blur: Mask size = (9 x 9)");
        ClickButton(dialog, "OK");
    });
    EXPECT_EQ(result, 1);
    const LoggedCall call = ChainAfter();
    ASSERT_EQ(call.entries.size(), 2u);
    EXPECT_EQ(call.entries[0].mask, 9u);
}

TEST_F(GeneralOptions, AnUnreadableMaskSizeWarnsAndKeepsTheEditorOpen)
{
    folder.WriteSettings("items() + chain(masked(2, 7, 0.25))");
    // Set inside the editor's driver, so it also stays false if no editor opens.
    bool stayedOpen = false;
    const int result = RunOptions([&](QWidget* dialog) {
        WhenNextModal(dialog, [&](QWidget* editor) {
            EXPECT_EQ(TextOf(editor), "Median Mask");
            for (QComboBox* box : editor->findChildren<QComboBox*>())
                if (box->isVisible())
                    Retype(box, "abc");
            // The warning is answered by the hook within this click, so the next line sees the
            // editor as it is after the warning. Cancel then closes it, which a refused OK does
            // not.
            ClickButton(editor, "OK");
            stayedOpen = editor->isVisible();
            ClickButton(editor, "Cancel");
        });
        DoubleClickRow(dialog, 0);
        EXPECT_EQ(Rows(dialog)[0], "Median Mask: Mask size = (7 x 7); Threshold = 0.25");
        ClickButton(dialog, "OK");
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(stayedOpen);
    const std::vector<std::pair<std::string, std::string>> warned{
        {"Invalid Mask Size Specified", "An invalid mask size was specified.  Please check the values entered for the "
                                        "various mask sizes before clicking on the 'OK' button."}};
    // The whole list is compared, so the warning must appear exactly once and nothing else may be
    // asked.
    EXPECT_EQ(boxes, warned);
}

// The new low value is not kept until the high one is confirmed too: 120 typed in the first slider
// is dropped and the pair stays 0.02 and 0.03.
TEST_F(GeneralOptions, CancellingTheSecondSliderKeepsBothValues)
{
    folder.WriteSettings("items() + chain(real(9, 0.02, 0.03), real(16, 1.5))");
    std::vector<std::string> titles;
    const int result = RunOptions([&](QWidget* dialog) {
        WhenNextModal(dialog, [&](QWidget* low) {
            titles.push_back(TextOf(low));
            std::vector<QLineEdit*> edits;
            // Leaves out the line edits that belong to combo boxes, so only the slider's own field
            // remains.
            for (QLineEdit* edit : low->findChildren<QLineEdit*>())
                if (edit->isVisible() && !qobject_cast<QComboBox*>(edit->parentWidget()))
                    edits.push_back(edit);
            EXPECT_EQ(edits.size(), 1u);
            if (!edits.empty()) {
                // The field counts thousandths: 0.02 is shown as 20, so 120 would mean 0.120.
                EXPECT_EQ(edits.front()->text().toStdString(), "20");
                Retype(edits.front(), "120");
            }
            // Armed while the first slider is still open, because its OK brings up the second.
            // Passing low keeps the first from being taken for the next dialog.
            WhenNextModal(low, [&](QWidget* high) {
                titles.push_back(TextOf(high));
                ClickButton(high, "Cancel");
            });
            ClickButton(low, "OK");
        });
        // The edit command works on the selected row, so the row is clicked first.
        ClickRow(dialog, 0);
        ChooseFromButtonMenu(dialog, "&Edit Selected Filter");
        EXPECT_EQ(Rows(dialog)[0], "Adaptive Normalize: Low = 0.020; High = 0.030");
        ClickButton(dialog, "OK");
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(titles, (std::vector<std::string>{"Adaptive Normalize Low Value", "Adaptive Normalize High Value"}));
    const LoggedCall call = ChainAfter();
    ASSERT_EQ(call.entries.size(), 2u);
    EXPECT_DOUBLE_EQ(call.entries[0].a, 0.02);
    EXPECT_DOUBLE_EQ(call.entries[0].b, 0.03);
}

// Starts from types 16, 6, 8 and follows two drags that change the order and one that does not.
TEST_F(GeneralOptions, DraggingRowsReordersTheChain)
{
    folder.WriteSettings("items() + chain(real(16, 0.5), real(6, 0.1, 0.9), real(8, 0.0, 1.0))");
    const int result = RunOptions([&](QWidget* dialog) {
        QTreeWidget* list = ListOf(dialog);
        ASSERT_NE(list, nullptr);
        // The first row onto the third: second place.
        DragRow(dialog, 0, RowCentre(list, 2));
        // The dragged row goes in front of the row it is dropped on: Gamma leaves the first place
        // and lands before Normalize, so 16, 6, 8 becomes 6, 16, 8.
        EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"Clamp: Min = 0.10; Max = 0.90", "Gamma: Value = 0.50",
                                                          "Normalize: Min = 0.00; Max = 1.00"}));
        // The first row below the last: the end.
        const QRect last = list->visualItemRect(list->topLevelItem(2));
        // Three row heights under the last row is empty space where no row is hit. The order 6,
        // 16, 8 becomes 16, 8, 6.
        DragRow(dialog, 0, QPoint(last.center().x(), last.bottom() + 3 * last.height()));
        EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"Gamma: Value = 0.50", "Normalize: Min = 0.00; Max = 1.00",
                                                          "Clamp: Min = 0.10; Max = 0.90"}));
        // Dropped on itself: nothing.
        DragRow(dialog, 1, RowCentre(list, 1) + QPoint(0, 1));
        // The drag did begin, as DragRow moves past the drag distance first, but it ended on the
        // row it came from.
        EXPECT_EQ(Rows(dialog)[1], "Normalize: Min = 0.00; Max = 1.00");
        ClickButton(dialog, "OK");
    });
    EXPECT_EQ(result, 1);
    const LoggedCall call = ChainAfter();
    ASSERT_EQ(call.entries.size(), 3u);
    // The library gets the order the list showed after the last drag.
    EXPECT_EQ(call.entries[0].type, 16u);
    EXPECT_EQ(call.entries[1].type, 8u);
    EXPECT_EQ(call.entries[2].type, 6u);
}

TEST_F(GeneralOptions, EachRowShowsTheFilterPictureAndADraggedRowCarriesIt)
{
    folder.WriteSettings("items() + chain(real(16, 0.5), real(6, 0.1, 0.9), real(8, 0.0, 1.0))");
    const int result = RunOptions([&](QWidget* dialog) {
        QTreeWidget* list = ListOf(dialog);
        ASSERT_NE(list, nullptr);
        // Taken from the viewport, so the row rectangles below can be used on the picture
        // unchanged.
        const QImage painted = list->viewport()->grab().toImage();
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            SCOPED_TRACE(row);
            const QRect rect = list->visualItemRect(list->topLevelItem(row));
            const int split = list->columnWidth(0);
            // The funnel in front of the name, none beside the parameters.
            EXPECT_GT(CountNear(painted, QRect(rect.left(), rect.top(), 24, rect.height()), kFunnel), 30);
            // The area starts where the first column ends, so a funnel repeated in the parameter
            // column would be counted here.
            EXPECT_EQ(CountNear(painted, QRect(split, rect.top(), rect.width() - split, rect.height()), kFunnel), 0);
            // Magenta is a common transparency colour in bitmaps; none of it may show in a painted
            // row.
            EXPECT_EQ(CountNear(painted, rect, qRgb(255, 0, 255)), 0);
        }
        // While a row is dragged its picture and name follow the pointer.
        QWidget* viewport = list->viewport();
        // The steps of DragRow are written out here, because the picture has to be examined in the
        // middle of the drag.
        const QPoint from = RowCentre(list, 0);
        EXPECT_EQ(DragPicture(), nullptr);
        Mouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        Mouse(viewport, QEvent::MouseMove, from + QPoint(0, QApplication::startDragDistance() + 2), Qt::NoButton,
              Qt::LeftButton);
        QWidget* grabber = QWidget::mouseGrabber();
        ASSERT_NE(grabber, nullptr);
        QWidget* picture = DragPicture();
        ASSERT_NE(picture, nullptr);
        const QImage dragged = picture->grab().toImage();
        // The funnel fills the first 16 pixels, in front of the name.
        EXPECT_GT(CountNear(dragged, QRect(0, 0, 16, dragged.height()), kFunnel), 30);
        EXPECT_GT(dragged.width(), 16 + 20);  // the name follows the picture
        const QPoint to = grabber->mapFromGlobal(viewport->mapToGlobal(RowCentre(list, 2)));
        Mouse(grabber, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        Mouse(grabber, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        // The picture must disappear with the drop.
        EXPECT_EQ(DragPicture(), nullptr);
        EXPECT_EQ(Rows(dialog)[1], "Gamma: Value = 0.50");
        ClickButton(dialog, "OK");
    });
    EXPECT_EQ(result, 1);
}

// All six buttons are pressed in one dialog, one after the other. The rows must match exactly each
// time, so each chain replaces the one before it and is not added to it.
TEST_F(GeneralOptions, EachBuiltInChainAsksItsQuestion)
{
    struct Case {
        const char* button;
        const char* caption;
        // The words that differ in the question; the rest of the sentence is the same for all
        // buttons.
        const char* what;
        std::vector<std::string> names;
    } cases[] = {
        {"Use Default Sharpening", "Set As Default Sharpen Filters?", "default sharpen", {"Normalize", "Sharpen"}},
        {"Use Default Orvane Filter", "Set As Orvan Filters?", "default Orvane",
         {"Normalize", "Gauss Blur", "XHE", "Gamma", "Gauss Blur", "Sharpen"}},
        {"Use Default Noise Removal", "Set As Default Noise Removal Filters?", "default noise removal",
         {"Normalize", "Median Mask"}},
        {"Use Default Standard-Res Sensor", "Set As Standard-Res Sensor Filters?", "default Standard-Res Sensor",
         {"XHE", "Unsharp Mask", "Gauss Blur", "Gamma"}},
        {"Use Default High-Res Sensor", "Set As High-Res Sensor Filters?", "default High-Res Sensor",
         {"XHE", "Adaptive Normalize", "Unsharp Mask", "Gauss Blur", "Gamma"}},
        {"Use Default Super High-Res Sensor", "Set As Super High-Res Sensor Filters?",
         "default Super High-Res Sensor", {"XHE", "Adaptive Normalize", "Unsharp Mask", "Gauss Blur", "Gamma"}},
    };
    const int result = RunOptions([&](QWidget* dialog) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.button);
            // Emptied for each button, so the count of one below belongs to this click.
            boxes.clear();
            ClickButton(dialog, c.button);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].first, c.caption);
            EXPECT_EQ(boxes[0].second, std::string("Are you sure that you want reset these filters to the ") + c.what +
                                           " filters?");
            std::vector<std::string> names;
            // Only the part before the colon is kept, "Gamma" from "Gamma: Value = 0.50"; the
            // parameters are not compared here.
            for (const std::string& row : Rows(dialog))
                names.push_back(row.substr(0, row.find(':')));
            EXPECT_EQ(names, c.names);
        }
        ClickButton(dialog, "Cancel");
    });
    EXPECT_EQ(result, 0);
    // Cancel keeps the settings' chain.
    EXPECT_EQ(ChainAfter().entries.size(), 2u);
}

TEST_F(GeneralOptions, UseDefaultSettingsIsGreyedUntilDefaultsAreSet)
{
    const int result = RunOptions([&](QWidget* dialog) {
        QWidget* useDefaults = WithText(dialog, "Use Default Settings");
        ASSERT_NE(useDefaults, nullptr);
        EXPECT_FALSE(useDefaults->isEnabled());
        // A third filter makes the saved defaults differ from the built-in chain of two, so the
        // file checked at the end shows where its content came from.
        ChooseFromButtonMenu(dialog, "Normalize");
        ClickButton(dialog, "Set As Default Settings");
        // The button becomes usable at once, without closing the dialog.
        EXPECT_TRUE(useDefaults->isEnabled());
        ClickButton(dialog, "Use Default Settings");
        EXPECT_EQ(Rows(dialog).size(), 3u);
        ClickButton(dialog, "Cancel");
    });
    EXPECT_EQ(result, 0);
    const std::vector<std::pair<std::string, std::string>> asked{
        {"Set As Defaults?", "Are you sure that you want to set these settings as the default?"},
        {"Use Defaults?", "Are you sure that you want to set these settings the default settings?"}};
    EXPECT_EQ(boxes, asked);
    // The file is there although the dialog was cancelled: setting the defaults writes them
    // directly and Cancel does not undo it.
    EXPECT_EQ(ReadBytes(folder.configs.path() / "DEFAULT_OrvaneGeneralEnhancement_IADLL.DAT"),
              folder.Expected("items() + chain(real(8, 0.0, 1.0), masked(3, 21, 75.0), real(8, 0.0, 1.0)) + "
                              "struct.pack('<i', 0)"));
}

// OK is refused while the list is empty, and Cancel then brings back the two filters from before
// the dialog.
TEST_F(GeneralOptions, AnEmptyChainOnOkWarnsAndStaysOpen)
{
    const int result = RunOptions([&](QWidget* dialog) {
        ChooseFromButtonMenu(dialog, "&Delete All Filters");
        EXPECT_TRUE(Rows(dialog).empty());
        ClickButton(dialog, "OK");
        EXPECT_TRUE(dialog->isVisible());
        // Without rows the row commands are greyed.
        ChooseFromButtonMenu(dialog, "Move &Up");
        // Set by the menu hook when it found the item, which shows that the item exists but cannot
        // be picked.
        EXPECT_TRUE(greyed);
        ClickButton(dialog, "Cancel");
    });
    EXPECT_EQ(result, 0);
    const std::vector<std::pair<std::string, std::string>> asked{
        {"Delete All Filters?", "Are you sure that you want to delete all of the filters?"},
        {"Invalid Filters Specified", "You must specify at least one filter before you may continue."}};
    // Two boxes in this order; the greyed command asked nothing.
    EXPECT_EQ(boxes, asked);
    EXPECT_EQ(ChainAfter().entries.size(), 2u);
}

TEST_F(GeneralOptions, MovingAndInvertingReachTheApply)
{
    folder.WriteSettings("items() + chain(real(6, 0.25, 0.25), real(16, 1.0))");
    const int result = RunOptions([&](QWidget* dialog) {
        // No choice is set, so the hook closes this menu without running a command and the list
        // stays as it was.
        ClickRow(dialog, 0, Qt::RightButton);
        // The right click's menu is for the clicked row.
        EXPECT_EQ(menus.size(), 1u);
        // Selects the first row for the move command that follows.
        ClickRow(dialog, 0);
        ChooseFromButtonMenu(dialog, "Move &Down");
        EXPECT_EQ(Rows(dialog)[1], "Clamp: Min = 0.25; Max = 0.25");
        // On its box: the check box takes clicks on its box and text only.
        QWidget* invert = WithText(dialog, "Invert images");
        ASSERT_NE(invert, nullptr);
        // Six pixels from the left edge, at mid height, falls on the box; the centre of a wide
        // control could fall beyond its text.
        Mouse(invert, QEvent::MouseButtonPress, QPoint(6, invert->height() / 2), Qt::LeftButton, Qt::LeftButton);
        Mouse(invert, QEvent::MouseButtonRelease, QPoint(6, invert->height() / 2), Qt::LeftButton, Qt::NoButton);
        ClickButton(dialog, "OK");
    });
    EXPECT_EQ(result, 1);
    // Done by hand instead of with ChainAfter, because the pixels of the output are needed and
    // that helper frees them.
    folder.ClearLog();
    HGLOBAL input = MakeDib(GreyPicture8(8, 8));
    HGLOBAL output = plugin->applyToImage(input, nullptr, nullptr);
    ASSERT_NE(output, nullptr);
    // The byte checked lies after a 40-byte header and 256 palette entries of 4 bytes: 40 + 1024 +
    // 3 * 8 + 2 = 1090, the third pixel of the fourth stored row. Rows of 8 pixels need no
    // padding, so the row length is 8.
    const auto bytes = BlockBytes(output);
    // 0.25 of 255 is 63; inverted 192.
    EXPECT_EQ(bytes[sizeof(BITMAPINFOHEADER) + 256 * 4 + 3 * 8 + 2], 192);
    GlobalFree(output);
    GlobalFree(input);
    const auto calls = folder.Calls();
    ASSERT_EQ(calls.size(), 1u);
    // Gamma now runs first, so the move made in the dialog reached the library as well.
    EXPECT_EQ(calls[0].entries[0].type, 16u);
}

}  // namespace
}  // namespace qm::test
