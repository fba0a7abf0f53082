// The task dialog and the file browser in their modal runs, driven by real
// clicks and typing: button ids, command links, radio buttons, Esc, filters,
// default extensions, multiple selection, cancelling and a name on disk that
// is no UTF-8.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "Ko/Path.h"
#include "Ko/Shell.h"
#include "platform/com.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "platform/win_error.h"
#include "testsupport/event_loop.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/modal_dialogs.h"

namespace fs = std::filesystem;

namespace shell_dialogs_test {

// Library strings over the test's texts (reference headers).
class Texts {
public:
    // A string reference points at characters and a header it does not own. Both are kept in this
    // object, so a returned string is valid only as long as the Texts lives; nobody frees it.
    KoString* operator()(const std::string& text)
    {
        m_texts.push_back(text);
        m_headers.emplace_back();
        KoString* out = nullptr;
        Ko_CreateStringReference(m_texts.back().c_str(), static_cast<UINT>(m_texts.back().size()),
                                 &m_headers.back(), &out);
        return out;
    }

private:
    // Lists, because adding to a list never moves the elements already there. A vector would move
    // its strings and headers when it grows, and the references handed out earlier would dangle.
    std::list<std::string> m_texts;
    std::list<KoString> m_headers;
};

// Sends press and release straight to the widget, so neither a real pointer nor focus is needed.
// The release names the left button as its cause but reports no button as still held, as Qt does
// for real clicks.
void ClickWidget(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      modifiers);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        modifiers);
    QCoreApplication::sendEvent(widget, &release);
}

// At the middle of the widget's left part, where a radio button's mark and
// text are, whatever width its layout gave it.
void Click(QWidget* widget)
{
    // ButtonNamed answers null for an unknown text, and that ends up here as a test failure.
    ASSERT_NE(widget, nullptr);
    const QRect r = widget->rect();
    ClickWidget(widget, qobject_cast<QRadioButton*>(widget) ? QPoint(r.left() + 8, r.center().y()) : r.center());
}

// The events go directly to the given widget, whichever one has the focus, and are handled before
// this returns.
void Key(QWidget* widget, Qt::Key key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &release);
}

// The character travels in the event's text, which is what a line edit inserts. Only the quote and
// the space get their real key codes; other characters are sent as Key_unknown.
void Type(QWidget* widget, const QString& text)
{
    for (QChar c : text)
        Key(widget, c == u'"' ? Qt::Key_QuoteDbl : c == u' ' ? Qt::Key_Space : Qt::Key_unknown, QString(c));
}

// Compares the whole text, so a label with a mnemonic "&" has to be asked for with it. The search
// covers nested children and returns the first match, or null.
QAbstractButton* ButtonNamed(QWidget* dialog, const QString& text)
{
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

using qm::test::WhenModal;

// Gives the dialogs a real, visible owner window. The Texts is a member, so strings made in a test
// stay valid until the fixture goes.
class ShellDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(owner.CreateEx(0, "", "Owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 400), nullptr, 0));
    }
    CWnd owner;
    Texts text;
};

TEST_F(ShellDialogs, TaskDialogAnswersTheChosenButtonsId)
{
    // A row gives the buttons to offer, what the user does in the dialog, and the ids expected
    // back. The radioId is compared only in rows with radio set.
    struct Case {
        const char* what;
        int inline_;
        const char* list;  // "\0"-separated, closed by an empty text
        size_t listLength;
        bool commandLinks, radio, ok, cancel, yes, no;
        std::function<void(QWidget*)> act;
        int button, radioId;
    };
    // The literal ends in two written NULs plus the one the language adds. The rows pass sizeof -
    // 1, 16 bytes, which keeps the terminator of "Retrieve" and the empty text that closes the
    // list.
    const char fourMore[] = "Query\0Retrieve\0\0";
    // Custom ids count up from firstCustomId, first over the inline texts and then over the list.
    // With 300 as the first, Store is 300, Print 301, Query 302 and Retrieve 303.
    const Case cases[] = {
        {"inline then list", 2, fourMore, sizeof fourMore - 1, false, false, false, false, false, false,
         [](QWidget* d) { Click(ButtonNamed(d, "Retrieve")); }, 303, 0},
        {"first inline", 2, fourMore, sizeof fourMore - 1, false, false, false, false, false, false,
         [](QWidget* d) { Click(ButtonNamed(d, "Store")); }, 300, 0},
        {"command links, Esc", 2, nullptr, 0, true, false, false, true, false, false,
         [](QWidget* d) {
             // Command links replace the plain buttons for the custom texts. Esc answers IDCANCEL
             // here because the row also offers Cancel.
             EXPECT_EQ(d->findChildren<QCommandLinkButton*>().size(), 2);
             Key(d, Qt::Key_Escape);
         },
         IDCANCEL, 0},
        {"Esc refused without Cancel", 0, nullptr, 0, false, false, true, false, false, false,
         [](QWidget* d) {
             // With OK as the only button, Esc must leave the dialog open, so a second action is
             // needed to end the modal run.
             Key(d, Qt::Key_Escape);
             EXPECT_TRUE(d->isVisible());
             Click(ButtonNamed(d, "OK"));
         },
         IDOK, 0},
        {"radio buttons", 2, nullptr, 0, false, true, true, false, false, false,
         [](QWidget* d) {
             // As radio buttons the custom texts only record a choice; OK closes the dialog. The
             // call then gives two answers, IDOK as the button and 301 as the radio id.
             auto radios = d->findChildren<QRadioButton*>();
             EXPECT_EQ(radios.size(), 2);
             Click(ButtonNamed(d, "Print"));
             Click(ButtonNamed(d, "OK"));
         },
         IDOK, 301},
        {"yes and no", 0, nullptr, 0, false, false, false, false, true, true,
         [](QWidget* d) { Click(ButtonNamed(d, "No")); }, IDNO, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ko::TaskDialogOptions options{};
        options.windowTitle = text("Transfer");
        options.mainInstruction = text("What should happen with the study?");
        // The two inline texts below are set in each row, and this count, 0 or 2, says how many of
        // them are meant.
        options.customCount = c.inline_;
        options.firstCustomId = 300;
        options.customTexts[0] = text("Store");
        options.customTexts[1] = text("Print");
        options.commandLinks = c.commandLinks;
        options.radioButtons = c.radio;
        options.ok = c.ok;
        options.cancel = c.cancel;
        options.yes = c.yes;
        options.no = c.no;
        std::string list;
        if (c.list) {
            // The length is needed because the list contains NULs; built from the pointer alone,
            // the string would stop after "Query".
            list.assign(c.list, c.listLength);
            KoString* packed = nullptr;
            ASSERT_EQ(Ko_CreateString(list.data(), static_cast<UINT>(list.size()), &packed), S_OK);
            options.moreCustomTexts = packed;
        }
        // Has to be arranged before Ko_TaskDialog, which blocks until the dialog is closed.
        WhenModal(c.act);
        // Neither value is an id used in the table, so an output the call did not write can be
        // recognised.
        int button = -1, radio = -1;
        EXPECT_EQ(Ko_TaskDialog(owner.GetSafeHwnd(), &options, &button, &radio), S_OK);
        EXPECT_EQ(button, c.button);
        if (c.radio) {
            EXPECT_EQ(radio, c.radioId);
        } else {
            // Without radio buttons the radio output must be left as it was.
            EXPECT_EQ(radio, -1);
        }
        Ko_FreeString(options.moreCustomTexts);
    }
    // No action is arranged for the calls below, so they have to be refused before a dialog opens.
    // A count of 5 custom texts is too many, and null options are refused as well.
    Ko::TaskDialogOptions tooMany{};
    tooMany.customCount = 5;
    EXPECT_EQ(Ko_TaskDialog(nullptr, &tooMany, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(Ko_TaskDialog(nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(Ko_DebugControl(1, 2, 3), E_NOTIMPL);
}

TEST_F(ShellDialogs, DrawsTheTaskDialogForTheDocumentation)
{
    qm::test::TempFolder temp("ko-task-shot");
    const char* docs = std::getenv("QM_UI_DOC_DIR");
    // The picture goes to the folder named by QM_UI_DOC_DIR when that is set and not empty,
    // otherwise to the temporary folder, so an ordinary run leaves nothing in the documentation.
    const std::string path = (docs && *docs ? std::string(docs) : temp.path().string()) + "/kolib-task-dialog.png";
    Ko::TaskDialogOptions options{};
    options.windowTitle = text("Send study");
    options.mainInstruction = text("Where should the images of Doe^Jane go?");
    options.customCount = 2;
    options.firstCustomId = 200;
    options.customTexts[0] = text("Archive server");
    options.customTexts[1] = text("Burn a CD");
    options.commandLinks = true;
    options.cancel = true;
    bool saved = false;
    WhenModal([&](QWidget* dialog) {
        // Fits the dialog to its contents before the picture is taken. The grab has to come before
        // Esc, which closes the dialog.
        dialog->adjustSize();
        saved = dialog->grab().save(QString::fromStdString(path));
        Key(dialog, Qt::Key_Escape);
    });
    int button = 0;
    // The radio output may be null when the caller has no use for it.
    EXPECT_EQ(Ko_TaskDialog(owner.GetSafeHwnd(), &options, &button, nullptr), S_OK);
    EXPECT_EQ(button, IDCANCEL);
    EXPECT_TRUE(saved);
}

// The browser over a folder the test fills.
class Browse : public ShellDialogs {
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp returns only to this function, which then still runs
        // to its end; the test body is skipped afterwards.
        ShellDialogs::SetUp();
        for (const char* name : {"a.dcm", "b.dcm", "notes.txt"})
            std::ofstream(folder / name) << "x";
        fs::create_directory(folder / "series");
        // The path is kept in a member because the options use the string it holds; a local one
        // would be gone before the test opens the browser.
        path = Ko::Path(folder.path().string());
        options.initialFolder = path.Get();
    }
    // "fileNameEdit", like "buttonBox", "listView" and "fileTypeCombo" in the other lookups, is an
    // object name inside Qt's own file dialog. These lookups work only while that dialog is used
    // and not a native one.
    QLineEdit* NameEdit(QWidget* dialog) { return dialog->findChild<QLineEdit*>("fileNameEdit"); }
    void Accept(QWidget* dialog)
    {
        // The name completer's list, when typing opened it, takes the next
        // click for itself, as it does for the user.
        if (QWidget* popup = QApplication::activePopupWidget())
            Key(popup, Qt::Key_Escape);
        auto* box = dialog->findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_NE(box, nullptr);
        // The button is taken by position because its label changes with the mode of the dialog.
        // This relies on the accepting button being the first in the box.
        Click(box->buttons().front());
    }
    // Copies exactly the given number of UTF-16 units, NULs included, so separators and
    // terminators can be compared too. The block must hold at least that many; null gives an empty
    // string.
    std::u16string Paths(const Ko::BrowseResult& result, size_t units)
    {
        return result.paths ? std::u16string(result.paths, units) : std::u16string();
    }
    // Converts the path's UTF-8 bytes to UTF-16, the form in which the browser returns its paths.
    static std::u16string U16(const fs::path& p)
    {
        const QString text = QString::fromStdString(p.string());
        return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
    }

    qm::test::TempFolder folder{"ko-browse"};
    Ko::Path path;
    Ko::BrowseOptions options{};
};

TEST_F(Browse, OpensOneFileWithTheFiltersAndTheTitle)
{
    options.title = text("Import images");
    options.filterCount = 1;
    options.filters[0][0] = text("DICOM files");
    options.filters[0][1] = text("*.dcm");
    // The explicit length carries the NULs inside the list; without it the string would end after
    // "Text".
    const std::string more("Text\0*.txt;*.log\0Lone name\0\0", 27);
    KoString* list = nullptr;
    ASSERT_EQ(Ko_CreateString(more.data(), static_cast<UINT>(more.size()), &list), S_OK);
    options.moreFilters = list;
    WhenModal([&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Import images");
        auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(types, nullptr);
        EXPECT_EQ(types->count(), 2);  // the lone name is dropped
        // The inline pairs come before those of the list. An entry shows the name followed by its
        // patterns, with the semicolons of "*.txt;*.log" turned into spaces.
        EXPECT_EQ(types->itemText(0), "DICOM files (*.dcm)");
        EXPECT_EQ(types->itemText(1), "Text (*.txt *.log)");
        Type(NameEdit(dialog), "b.dcm");
        Accept(dialog);
    });
    Ko::BrowseResult result{};
    ASSERT_EQ(Ko_BrowseForFiles(owner.GetSafeHwnd(), &options, &result), S_OK);
    EXPECT_EQ(result.count, 1);
    // The index counts from 0, so 0 is the first inline filter.
    EXPECT_EQ(result.filterIndex, 0);
    const std::u16string expected = U16(folder / "b.dcm");
    // One unit more than the path is compared, which proves that a single path is closed by a NUL.
    EXPECT_EQ(Paths(result, expected.size() + 1), expected + u'\0');
    // The block belongs to the caller and was allocated with the COM task allocator, so it must go
    // back through CoTaskMemFree.
    CoTaskMemFree(result.paths);
    Ko_FreeString(list);
}

TEST_F(Browse, SavesWithTheDefaultExtensionOfTheFirstPattern)
{
    options.mode = 1;
    // The 18 units are "Text", a NUL, the 11 characters of the patterns, a NUL and the closing
    // NUL: 4 + 1 + 11 + 1 + 1.
    const std::string more("Text\0*.txt;*.log\0\0", 18);
    KoString* list = nullptr;
    ASSERT_EQ(Ko_CreateString(more.data(), static_cast<UINT>(more.size()), &list), S_OK);
    options.moreFilters = list;
    WhenModal([&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Select a File");
        // Typed without an extension, the name gets ".txt" from "*.txt", the first of the two
        // patterns. The test creates no such file: saving only returns a path.
        Type(NameEdit(dialog), "report");
        Accept(dialog);
    });
    Ko::BrowseResult result{};
    ASSERT_EQ(Ko_BrowseForFiles(owner.GetSafeHwnd(), &options, &result), S_OK);
    const std::u16string expected = U16(folder / "report.txt");
    EXPECT_EQ(Paths(result, expected.size()), expected);
    CoTaskMemFree(result.paths);
    Ko_FreeString(list);
}

TEST_F(Browse, PicksSeveralFilesIntoOneBlockAndReusesTheOldOne)
{
    options.multipleSelection = true;
    WhenModal([&](QWidget* dialog) {
        // A click on one file and a Ctrl+click on another in the list.
        auto* view = dialog->findChild<QListView*>("listView");
        ASSERT_NE(view, nullptr);
        // Looks only at the rows directly under the folder the view shows. A name that is not
        // listed gives an invalid index.
        const auto find = [&](const QString& name) {
            const QModelIndex root = view->rootIndex();
            for (int row = 0; row < view->model()->rowCount(root); ++row)
                if (view->model()->index(row, 0, root).data().toString() == name)
                    return view->model()->index(row, 0, root);
            return QModelIndex();
        };
        // Qt's file system model reads a folder in the background, so the list may still be empty
        // when the dialog opens. The clicks need the rows to be there.
        ASSERT_TRUE(qm::test::RunUntil([&] { return find("notes.txt").isValid(); }, 10000));
        // An item view takes mouse input through its viewport, and visualRect is in the viewport's
        // coordinates. Ctrl on the second click adds to the selection instead of replacing it.
        ClickWidget(view->viewport(), view->visualRect(find("a.dcm")).center());
        ClickWidget(view->viewport(), view->visualRect(find("notes.txt")).center(), Qt::ControlModifier);
        Accept(dialog);
    });
    Ko::BrowseResult result{};
    // An earlier block of 4 bytes, room for two UTF-16 units, is far too small for two paths. The
    // call takes it over, so only the pointer found in the result afterwards is freed.
    result.paths = static_cast<char16_t*>(CoTaskMemAlloc(4));
    ASSERT_EQ(Ko_BrowseForFiles(owner.GetSafeHwnd(), &options, &result), S_OK);
    EXPECT_EQ(result.count, 2);
    const std::u16string a = U16(folder / "a.dcm"), notes = U16(folder / "notes.txt");
    // Several paths come as one block: each is followed by a NUL, and one more NUL closes the
    // list. That makes the 3 units added to the two lengths.
    EXPECT_EQ(Paths(result, a.size() + notes.size() + 3), a + u'\0' + notes + u'\0' + u'\0');
    CoTaskMemFree(result.paths);
}

TEST_F(Browse, CancellingLeavesAnEarlierBlockUntouched)
{
    WhenModal([&](QWidget* dialog) { Key(dialog, Qt::Key_Escape); });
    Ko::BrowseResult result{};
    auto* earlier = static_cast<char16_t*>(CoTaskMemAlloc(4 * sizeof(char16_t)));
    // Four units are the three letters and their NUL, so the block can be read back as a string
    // below.
    std::memcpy(earlier, u"old", 4 * sizeof(char16_t));
    result.paths = earlier;
    result.count = 7;
    // Cancelling the browser is a failure code, unlike the credential prompt's S_FALSE. The record
    // stays as it was, pointer, contents and count, and the caller still owns the block.
    EXPECT_EQ(Ko_BrowseForFiles(owner.GetSafeHwnd(), &options, &result), HRESULT_FROM_WIN32(ERROR_CANCELLED));
    EXPECT_EQ(result.paths, earlier);
    EXPECT_EQ(std::u16string(result.paths), u"old");
    EXPECT_EQ(result.count, 7);
    CoTaskMemFree(result.paths);
}

TEST_F(Browse, PicksAFolder)
{
    // In this mode the typed name is a folder, and the folder's own path comes back.
    options.mode = 2;
    WhenModal([&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Select a Folder");
        Type(NameEdit(dialog), "series");
        Accept(dialog);
    });
    Ko::BrowseResult result{};
    ASSERT_EQ(Ko_BrowseForFiles(owner.GetSafeHwnd(), &options, &result), S_OK);
    const std::u16string expected = U16(folder / "series");
    EXPECT_EQ(Paths(result, expected.size()), expected);
    CoTaskMemFree(result.paths);
}

// Qt lists no name that is no UTF-8, so such a name can only be typed, as
// the replacement character the dialog shows for it.
TEST_F(Browse, RefusesANameOnDiskThatIsNoUtf8)
{
    // The byte 0xFF occurs in no valid UTF-8, yet a Linux file name may contain it. The dot after
    // the escape also ends it; a hex digit there would be read as part of it.
    std::ofstream(folder.path() / std::string("bad\xff.dcm")) << "x";
    options.mode = 1;
    WhenModal([&](QWidget* dialog) {
        Type(NameEdit(dialog), QString::fromUtf16(u"bad\uFFFD.dcm"));
        Accept(dialog);
    });
    Ko::BrowseResult result{};
    // The call reports the name as untranslatable rather than returning a path with the
    // replacement character, which would name a different file. No block is handed out, so there
    // is nothing to free.
    EXPECT_EQ(Ko_BrowseForFiles(owner.GetSafeHwnd(), &options, &result),
              HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION));
    EXPECT_EQ(result.paths, nullptr);
}

}  // namespace shell_dialogs_test
