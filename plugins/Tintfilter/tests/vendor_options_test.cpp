// The vendor filter's options through IADLLOptions over a window of this
// program, by real clicks and keys: the levels and switches it opens on,
// and the settings file OK writes at once.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QVariant>
#include <QWidget>

#include "dib_blocks.h"
#include "testsupport/key_events.h"
#include "testsupport/modal_dialogs.h"
#include "vendor_host.h"

namespace qm::test {
namespace {

// Reads the text with WM_GETTEXT from the window whose handle the widget keeps in its
// qmWindowHandle property. Without that property the handle is null and the result is empty. Text
// past 255 characters is cut.
std::string TextOf(QWidget* widget)
{
    char text[256] = {};
    if (auto handle = reinterpret_cast<HWND>(widget->property("qmWindowHandle").value<quintptr>()))
        SendMessage(handle, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

// The dialog's widgets of a kind, top to bottom.
template <typename Widget>
std::vector<Widget*> TopToBottom(QWidget* dialog)
{
    std::vector<Widget*> found;
    for (Widget* w : dialog->findChildren<Widget*>())
        if (w->isVisible())
            found.push_back(w);
    // Widgets may sit in different parents, so heights are compared in the dialog's coordinates;
    // the stable sort keeps findChildren's order for equal heights.
    std::stable_sort(found.begin(), found.end(), [dialog](Widget* a, Widget* b) {
        return a->mapTo(dialog, QPoint(0, 0)).y() < b->mapTo(dialog, QPoint(0, 0)).y();
    });
    return found;
}

// Each sendEvent returns only after the event was handled, so the click's effect is there when
// this returns. The release names the left button as its cause but reports none still held.
void ClickAt(QWidget* widget, QPoint at)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// Clicks the first visible button with exactly this caption and stops there, as the click may
// close the dialog.
void ClickButton(QWidget* dialog, const std::string& caption)
{
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        if (b->isVisible() && TextOf(b) == caption) {
            ClickAt(b, QPoint(b->width() / 2, b->height() / 2));
            return;
        }
    ADD_FAILURE() << "no button " << caption;
}

class VendorOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        QM_REQUIRE_PEER(HavePython("struct"), "python3");
        host.StartUi();
        plugin = host.Load();
    }

    // Runs the exported options call with drive acting on its dialog. The callback is registered
    // before the call because options() returns only once the dialog is done. driven catches a
    // call that never showed a dialog, and -100 stands apart from the 1 and 0 the tests expect.
    int RunOptions(std::function<void(QWidget*)> drive)
    {
        auto options = reinterpret_cast<IADLLOptionsProc>(GetProcAddress(plugin->Module(), "IADLLOptions"));
        EXPECT_NE(options, nullptr);
        if (!options)
            return -100;
        bool driven = false;
        WhenModal([&](QWidget* dialog) {
            driven = true;
            EXPECT_EQ(dialog->parentWidget(), host.main->GetWidget());
            drive(dialog);
        });
        const int result = options();
        EXPECT_TRUE(driven);
        return result;
    }
    // Packs ten comma-separated values as little-endian 32-bit integers without padding, 40 bytes
    // in all.
    std::vector<uint8_t> Expected(const char* values)
    {
        EXPECT_TRUE(RunPython(host.root.path(), std::string("import struct\nopen('expected.bin', 'wb').write("
                                                            "struct.pack('<10i', ") +
                                                    values + "))\n"));
        return ReadBytes(host.root / "expected.bin");
    }

    // Declared before plugin and so destroyed after it: the plug-in object goes while the host
    // still exists.
    VendorHost host{nullptr};
    std::unique_ptr<LoadedPlugin> plugin;
};

TEST_F(VendorOptions, OpensOnTheDefaultsAndOkSavesAtOnce)
{
    const int result = RunOptions([&](QWidget* dialog) {
        EXPECT_EQ(TextOf(dialog), "Vendor Filter Options");
        const auto lists = TopToBottom<QComboBox>(dialog);
        ASSERT_EQ(lists.size(), 3u);
        EXPECT_EQ(lists[0]->currentText(), "Perio");
        EXPECT_EQ(lists[1]->currentText(), "Best Contrast");
        EXPECT_EQ(lists[2]->currentText(), "Bone Density");
        EXPECT_EQ(lists[2]->count(), 11);
        // Three switches share the caption "Sharpen", so only their order from the top tells them
        // apart.
        std::vector<std::string> checked;
        for (QAbstractButton* b : TopToBottom<QAbstractButton>(dialog))
            if (b->isCheckable())
                checked.push_back(TextOf(b) + (b->isChecked() ? " on" : " off"));
        EXPECT_EQ(checked, (std::vector<std::string>{"Sharpen on", "Sharpen on", "Accentuate on", "Sharpen on",
                                                     "Allow the enhancement on stamp images off"}));
        // Grabbed before the edits, so the picture shows the opening state.
        const char* doc = std::getenv("QM_UI_DOC_DIR");
        if (doc)
            dialog->grab().save(QString::fromUtf8(doc) + "/vendor-filter-options.png");
        // IO level one down, PANO accentuate off, stamps on.
        lists[0]->setFocus();
        PressKey(lists[0], Qt::Key_Down);
        // Clicked near the left edge, because a check box can be wider than the part that reacts
        // to a click.
        for (QAbstractButton* b : TopToBottom<QAbstractButton>(dialog))
            if (TextOf(b) == "Accentuate" || TextOf(b) == "Allow the enhancement on stamp images")
                ClickAt(b, QPoint(6, b->height() / 2));
        ClickButton(dialog, "OK");
    });
    EXPECT_EQ(result, 1);
    // Against the record the cancel test expects, the fourth, fifth, ninth and tenth values
    // differ: the marks of this test's three edits and of that test's stamp call.
    EXPECT_EQ(ReadBytes(host.Settings()), Expected("0, 1, 1, 0, 1, 1, 8, 1, 0, 1"));
}

TEST_F(VendorOptions, CancelStoresNothingAndTheStampNoteIsKeptByTheNextSave)
{
    EXPECT_EQ(RunOptions([&](QWidget* dialog) {
                  const auto lists = TopToBottom<QComboBox>(dialog);
                  ASSERT_EQ(lists.size(), 3u);
                  lists[2]->setFocus();
                  PressKey(lists[2], Qt::Key_Up);
                  ClickButton(dialog, "Cancel");
              }),
              0);
    EXPECT_FALSE(std::filesystem::exists(host.Settings()));
    HGLOBAL input = MakeDib(GreyPicture8(8, 8));
    EXPECT_EQ(plugin->applyToStamp(input, nullptr, nullptr), nullptr);
    GlobalFree(input);
    EXPECT_EQ(host.boxes.size(), 1u);
    // Nothing is edited in this second dialog, so the saved record shows what the stamp call left
    // behind and that the cancelled key press did not survive.
    EXPECT_EQ(RunOptions([&](QWidget* dialog) { ClickButton(dialog, "OK"); }), 1);
    EXPECT_EQ(ReadBytes(host.Settings()), Expected("0, 1, 1, 1, 0, 1, 8, 1, 1, 0"));
}

}  // namespace
}  // namespace qm::test
