// The intraoral filter's options dialog through IADLLOptions over a window of
// this program, driven by real clicks and typing; what it stored is read
// from the settings file the plug-in writes when it is unloaded, against
// records Python's struct writes from the layout. The plug-in's copy of the
// window layer is this program's guest, so its boxes reach the hook here.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>
#include <QVariant>
#include <QWidget>

#include "loaded_plugin.h"
#include "python_peer.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/key_events.h"
#include "testsupport/modal_dialogs.h"

namespace qm::test {
namespace {

// Each test writes any settings files it needs, runs the dialog once through RunOptions with a
// function that works the controls, and then compares the files left behind byte by byte. The
// order matters: the plug-in saves when it is unloaded, which happens as RunOptions returns, so
// the settings file is read only after that. Controls have no names here and are found by their
// visible text or by their place from top to bottom, so moving one in the dialog shifts the
// indices the tests use. Message boxes are answered Yes by the fixture's hook and recorded in the
// order they came.
constexpr const char* kSettingsFile = "Desk_OrvaneIOFilter_IADLL.DAT";
constexpr const char* kDefaultFile = "DEFAULT_OrvaneIOFilter_IADLL.DAT";

HWND HandleOf(QWidget* widget)
{
    // A widget without the property gives an invalid QVariant, hence a null handle, and TextOf
    // then answers an empty string.
    return reinterpret_cast<HWND>(widget->property("qmWindowHandle").value<quintptr>());
}

// A window's text asked through this program's own SendMessage: the guest's
// windows answer through the record.
std::string TextOf(QWidget* widget)
{
    // Room for 127 characters and the terminator; longer texts are cut.
    char text[128] = {};
    if (HWND handle = HandleOf(widget))
        SendMessage(handle, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

// The whole text must match, and hidden widgets are left out, so the counts in the tests are of
// what the user can see.
std::vector<QWidget*> WithText(QWidget* dialog, const std::string& text)
{
    std::vector<QWidget*> found;
    for (QWidget* w : dialog->findChildren<QWidget*>())
        if (w->isVisible() && TextOf(w) == text)
            found.push_back(w);
    return found;
}

// sendEvent delivers at once, so whatever the click sets off, message boxes included, has run by
// the time this returns.
void Click(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    const QPointF centre(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, centre, widget->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    // The held buttons are already empty on release, as Qt reports them after the change.
    QMouseEvent release(QEvent::MouseButtonRelease, centre, widget->mapToGlobal(centre), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

void ClickButton(QWidget* dialog, const char* caption)
{
    const auto buttons = WithText(dialog, caption);
    // Exactly one match is required, so a caption used twice fails here instead of clicking the
    // wrong button.
    ASSERT_EQ(buttons.size(), 1u) << caption;
    Click(buttons.front());
}

// Top to bottom as the dialog shows them.
template <typename Widget>
std::vector<Widget*> TopToBottom(QWidget* dialog, std::function<bool(Widget*)> keep)
{
    std::vector<Widget*> found;
    for (Widget* w : dialog->findChildren<Widget*>())
        if (w->isVisible() && keep(w))
            found.push_back(w);
    // findChildren follows the object tree, not the layout. Positions are mapped to the dialog
    // because y() alone is relative to each widget's own parent; widgets at the same height keep
    // their tree order.
    std::stable_sort(found.begin(), found.end(), [dialog](Widget* a, Widget* b) {
        return a->mapTo(dialog, QPoint(0, 0)).y() < b->mapTo(dialog, QPoint(0, 0)).y();
    });
    return found;
}

// Operation Sections, Noise Adjustment, Definition Enhancement, Post Sharpening.
std::vector<QComboBox*> MaskBoxes(QWidget* dialog)
{
    return TopToBottom<QComboBox>(dialog, [](QComboBox*) { return true; });
}

// Pre-processing Gamma, Black, White, Histogram Factor, Gamma.
std::vector<QLineEdit*> ValueBoxes(QWidget* dialog)
{
    // An editable combo box has a line edit of its own as a child. Those belong to MaskBoxes and
    // would shift the indices here.
    return TopToBottom<QLineEdit>(dialog, [](QLineEdit* e) { return !qobject_cast<QComboBox*>(e->parentWidget()); });
}

// Selects and deletes the old text first, so that the typing replaces it instead of adding to it.
void Retype(QWidget* box, const std::string& text)
{
    box->setFocus();
    PressKey(box, Qt::Key_A, {}, Qt::ControlModifier);
    PressKey(box, Qt::Key_Delete);
    TypeText(box, text);
}

class OptionsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QM_REQUIRE_PEER(HavePython("struct"), "python3");
        // Must come before the window is made, since Qt widgets need an application object.
        platform::ui::EnsureApplication();
        ASSERT_TRUE(main.CreateEx(0, "", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 700), nullptr, 0));
        // Answering here keeps a box from waiting for a user. Yes is the answer to every question,
        // so the tests follow only the confirmed path.
        platform::ui::SetMessageBoxHook([this](const platform::ui::MessageBoxRequest& request) {
            boxes.emplace_back(request.caption, request.text);
            return IDYES;
        });
    }
    void TearDown() override
    {
        // The hook holds this fixture's address and must not outlive it.
        platform::ui::SetMessageBoxHook(nullptr);
        main.DestroyWindow();
    }

    // The expression is Python source that yields bytes. Call this before RunOptions, so that the
    // plug-in finds the file.
    void Write(const char* name, const std::string& expression)
    {
        ASSERT_TRUE(RunPython(work.path(), "import struct\nopen('" + (configs / name).string() + "', 'wb').write(" +
                                               expression + ")\n"));
    }
    // The script runs in the work folder, so its relative file name lands there, apart from the
    // settings files. Each call overwrites the last result, which is returned as a copy.
    std::vector<uint8_t> Expected(const std::string& expression)
    {
        EXPECT_TRUE(RunPython(work.path(), "import struct\nopen('expected.bin', 'wb').write(" + expression + ")\n"));
        return ReadBytes(work / "expected.bin");
    }
    // The record without its load count.
    static std::vector<uint8_t> Values(std::vector<uint8_t> record)
    {
        // The count is the leading 4-byte integer. The min keeps an empty or short record from
        // being erased past its end.
        record.erase(record.begin(), record.begin() + std::min<size_t>(4, record.size()));
        return record;
    }

    // IADLLOptions over the host window while drive works the dialog; the
    // plug-in is unloaded (and saves) before this returns.
    int RunOptions(std::function<void(QWidget*)> drive)
    {
        LoadedPlugin plugin(PluginPath("OrvaneIOFilter.IADLL"));
        EXPECT_TRUE(plugin.Loaded());
        auto options = reinterpret_cast<IADLLOptionsProc>(GetProcAddress(plugin.Module(), "IADLLOptions"));
        EXPECT_NE(options, nullptr);
        // -100 cannot be mistaken for the dialog's own answers, 1 for OK and 0 for Cancel.
        if (!plugin.Loaded() || !options)
            return -100;
        // The name given here becomes the front of the settings file's name, as in kSettingsFile.
        EXPECT_TRUE(plugin.setStorageDirectory(configs.path().c_str(), "Desk"));
        plugin.setMainWindow(main.GetSafeHwnd());
        bool driven = false;
        // Set up before options() is called, because that call returns only once the dialog is
        // closed. Each drive function therefore ends by clicking OK or Cancel.
        WhenModal([&](QWidget* dialog) {
            driven = true;
            EXPECT_EQ(dialog->parentWidget(), main.GetWidget());  // owned by the host's window
            drive(dialog);
        });
        const int result = options();
        // Without this a dialog that never opened would leave the checks inside drive unrun and
        // unnoticed.
        EXPECT_TRUE(driven);
        return result;
    }

    CWnd main;
    std::vector<std::pair<std::string, std::string>> boxes;  // caption, text
    TempFolder work{"qm-iooptions-work"};
    TempFolder configs{"qm-iooptions-configs"};
};

// No settings file exists at the start, so the first checks see the built-in defaults and the load
// count saved is 1. The '<' in the format means little-endian without padding: the first double
// sits at byte 44, where native alignment could move it to 48, and the record is 72 bytes long.
TEST_F(OptionsDialogTest, TypedMasksAndValuesAreStoredByOk)
{
    const int result = RunOptions([](QWidget* dialog) {
        EXPECT_EQ(TextOf(dialog), "OrvaneIOFilter Options");
        // Hundredths: 0.001 to 10 is 0 to 1000 and reads 0 to 10.
        EXPECT_EQ(WithText(dialog, "0 to 10").size(), 3u);  // Histogram Factor, Gamma, Pre-processing Gamma
        EXPECT_EQ(WithText(dialog, "0 to 50").size(), 2u);
        const auto masks = MaskBoxes(dialog);
        ASSERT_EQ(masks.size(), 4u);
        EXPECT_EQ(masks[0]->currentText(), "15x15");
        EXPECT_EQ(masks[3]->currentText(), "9x9");
        const auto values = ValueBoxes(dialog);
        ASSERT_EQ(values.size(), 5u);
        EXPECT_EQ(values[0]->text(), "0.70");
        EXPECT_EQ(values[3]->text(), "1.25");
        Retype(masks[0], "7 x 9");
        Retype(masks[3], "abc");
        Retype(values[3], "1.257");
        // Saves a picture of the dialog only when the variable names a folder; nothing is checked
        // against it.
        if (std::getenv("QM_UI_DOC_DIR"))
            dialog->grab().save(QString::fromUtf8(std::getenv("QM_UI_DOC_DIR")) + "/io-filter-options.png");
        ClickButton(dialog, "OK");
    });
    EXPECT_EQ(result, 1);
    // Even the letters typed as a mask are replaced without asking.
    EXPECT_TRUE(boxes.empty());
    // 7 x 9 stored as typed, letters give 21 x 21, 1.257 is 126 hundredths.
    EXPECT_EQ(ReadBytes(configs / kSettingsFile),
              Expected("struct.pack('<5if5i2d3i', 1, 3, 0, 7, 9, 1.26, 21, 21, 15, 5, 5, 1.0, 0.7, 21, 21, 0)"));
}

// The record differs from the built-in defaults in the two controls checked, 5x5 against 9x9 and
// 1.50 against 0.70, so the checks show that Defaults really changed them. Cancel must then leave
// the stored record as it was, the load count aside.
TEST_F(OptionsDialogTest, DefaultsThenCancelKeepsTheSettingsWithoutADefaultFile)
{
    const char* record = "struct.pack('<5if5i2d3i', 4, 9, 8, 7, 7, 3.5, 11, 11, 20, 3, 3, 2.0, 1.5, 5, 5, 40)";
    Write(kSettingsFile, record);
    const int result = RunOptions([](QWidget* dialog) {
        ClickButton(dialog, "Defaults");
        // The controls show the built-in defaults now.
        EXPECT_EQ(MaskBoxes(dialog)[3]->currentText(), "9x9");
        EXPECT_EQ(ValueBoxes(dialog)[0]->text(), "0.70");
        ClickButton(dialog, "Cancel");
    });
    EXPECT_EQ(result, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], (std::pair<std::string, std::string>{
                            "Reset To Defaults", "Are you sure you want to set these options back to their defaults?"}));
    EXPECT_EQ(Values(ReadBytes(configs / kSettingsFile)), Values(Expected(record)));
}

// The counterpart with a default file: its values replace the settings as soon as Defaults is
// confirmed, and Cancel does not bring the old ones back. The first mask shows it, 7x7 in the
// settings and 9x9 in the default file.
TEST_F(OptionsDialogTest, DefaultsThenCancelKeepsTheDefaultFilesValues)
{
    Write(kSettingsFile, "struct.pack('<5if5i2d3i', 4, 9, 8, 7, 7, 3.5, 11, 11, 20, 3, 3, 2.0, 1.5, 5, 5, 40)");
    const char* defaults = "struct.pack('<5if5i2d3i', 1, 12, 2, 9, 9, 0.5, 13, 13, 30, 7, 7, 1.5, 0.8, 3, 3, 10)";
    Write(kDefaultFile, defaults);
    const int result = RunOptions([](QWidget* dialog) {
        ClickButton(dialog, "Defaults");
        EXPECT_EQ(MaskBoxes(dialog)[0]->currentText(), "9x9");
        ClickButton(dialog, "Cancel");
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Values(ReadBytes(configs / kSettingsFile)), Values(Expected(defaults)));
}

// The first click finds no default file and asks once; the second finds the one just written and
// asks twice, three boxes in all. The file is written at the click, so the Cancel that follows
// does not undo it, and the typed 17 is taken without OK.
TEST_F(OptionsDialogTest, SetDefaultsTwiceAsksToOverwrite)
{
    const int result = RunOptions([](QWidget* dialog) {
        Retype(ValueBoxes(dialog)[1], "17");  // Black Compression
        ClickButton(dialog, "Set Defaults");
        ClickButton(dialog, "Set Defaults");
        ClickButton(dialog, "Cancel");
    });
    EXPECT_EQ(result, 0);
    const std::string ask = "Are you sure you want to set the default options to these values?";
    const std::string overwrite =
        "Defaults have already been set.  Are you sure you want to overwrite the defaults with these values?";
    const std::vector<std::pair<std::string, std::string>> asked{
        {"Set Defaults", ask}, {"Set Defaults", ask}, {"Set Defaults", overwrite}};
    EXPECT_EQ(boxes, asked);
    EXPECT_EQ(Values(ReadBytes(configs / kDefaultFile)),
              Values(Expected("struct.pack('<5if5i2d3i', 1, 17, 0, 15, 15, 1.25, 21, 21, 15, 5, 5, 1.0, 0.7, 9, 9, 0)")));
}

TEST_F(OptionsDialogTest, GammaAtItsLowestPositionStoresZero)
{
    const int result = RunOptions([](QWidget* dialog) {
        // Pre-processing Gamma, Black, White, Histogram Factor, the
        // definition factor, Gamma, the post-sharpening factor.
        const auto sliders = TopToBottom<QSlider>(dialog, [](QSlider*) { return true; });
        ASSERT_EQ(sliders.size(), 7u);
        // Index 5 here but 4 among the value boxes, because the definition factor's slider comes
        // before it and has no value box.
        QSlider* gamma = sliders[5];
        // Positions are hundredths, so 100 is a gamma of 1.00.
        EXPECT_EQ(gamma->value(), 100);
        gamma->setFocus();
        PressKey(gamma, Qt::Key_Home);
        EXPECT_EQ(gamma->value(), 0);
        // Lets queued events run before the box beside the slider is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(ValueBoxes(dialog)[4]->text().toStdString(), "0.00");
        ClickButton(dialog, "OK");
    });
    EXPECT_EQ(result, 1);
    // Stored as the dialog gives it; the enhancement skips a gamma of 0.
    EXPECT_EQ(ReadBytes(configs / kSettingsFile),
              Expected("struct.pack('<5if5i2d3i', 1, 3, 0, 15, 15, 1.25, 21, 21, 15, 5, 5, 0.0, 0.7, 9, 9, 0)"));
}

}  // namespace
}  // namespace qm::test
