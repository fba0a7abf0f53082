// The directory reader's configuration dialog: the folder browser titled
// "Folder Properties" over a folder the user types, which becomes "Path",
// and the reader then reads that folder (a file pydicom wrote).
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

#include <filesystem>

#include "Ko/DicomDataIo.h"
#include "Ko/DicomDataset.h"
#include "Ko/ObjectInfo.h"
#include "factory.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "platform/win_error.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"
#include "testsupport/shell.h"

namespace fs = std::filesystem;

namespace directory_configure_test {

// Sends a key press without a release. A line edit inserts the text and not the key code, so typed
// characters need it and Escape does not.
void Press(QWidget* widget, Qt::Key key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
}

// Sends press and release to the widget's middle. The held buttons differ: left on the press, none
// on the release, as Qt reports them for a real click.
void ClickCentre(QWidget* widget)
{
    const QPoint at = widget->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// Runs the action once on the next modal dialog to become visible. It must be called before the
// call that opens the dialog, since that call blocks; the timer then fires from the dialog's own
// event loop. Until a dialog appears it looks again every 5 ms.
void WhenModal(std::function<void(QWidget*)> action)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before the action, so that events handled during the action cannot start it a
        // second time. deleteLater is needed because this code runs from the timer's own signal.
        poll->stop();
        poll->deleteLater();
        action(dialog);
    });
    poll->start();
}

TEST(DirectoryReaderConfiguration, TheFolderPickedBecomesThePathThatIsRead)
{
    QM_REQUIRE_PEER(qm::test::Shell("/usr/bin/python3 -c 'import pydicom'").status == 0, "pydicom");
    qm::platform::ui::EnsureApplication();
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, "", "Owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 400), nullptr, 0));
    qm::test::TempFolder folder("ko-reader-configure");
    const fs::path file = folder / "one.dcm";
    // The only file in the folder, which is why the reader below delivers one dataset and then
    // reports the end.
    const auto wrote = qm::test::Shell("/usr/bin/python3 " +
                                       qm::test::Quote(fs::path(QM_TEST_DATA_DIR) / "write_dicom.py") + " " +
                                       qm::test::Quote(file) + " 1.2.3.4.5");
    ASSERT_EQ(wrote.status, 0) << wrote.output;

    Ko::Handle<Vu::DefaultFactory> factory;
    *factory.ReleaseAndGetAddressOf() = Vu::DefaultFactory::Create();
    ASSERT_TRUE(factory.Get());
    Ko::String name(Vu::LibraryClassName(Vu::kDirectoryReaderOwnId));
    Ko::Handle<IUnknown> object;
    ASSERT_EQ(factory->CreateObject(name.Get(), object.ReleaseAndGetAddressOf()), S_OK);
    // Configuration, property set and reader are interfaces of one object. A path set through the
    // dialog is therefore seen by the other two.
    Ko::Handle<Ko::IObjectConfiguration> configuration;
    ASSERT_EQ(object->QueryInterface(Ko::IObjectConfiguration::IID,
                                     reinterpret_cast<void**>(configuration.ReleaseAndGetAddressOf())),
              S_OK);

    // The working folder belongs to the whole process, so it is saved here and restored after the
    // second dialog. The browser opens in it, which makes the folder's bare name enough to type.
    const fs::path workingFolder = fs::current_path();
    fs::current_path(folder.path().parent_path());

    // Cancelled first: nothing changes and the browser's answer comes back.
    WhenModal([](QWidget* dialog) { Press(dialog, Qt::Key_Escape); });
    EXPECT_EQ(configuration->Configure(owner.GetSafeHwnd()), HRESULT_FROM_WIN32(ERROR_CANCELLED));

    // Filled while Configure is blocked in the dialog and checked after it returns, so the
    // captured references are still valid.
    QString title;
    WhenModal([&](QWidget* dialog) {
        title = dialog->windowTitle();
        // fileNameEdit and buttonBox are the object names inside Qt's own file dialog, so this
        // works only with that one and not with a native dialog.
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        // The browser opens in the working folder, the test folder's parent:
        // the user types the folder's name.
        EXPECT_EQ(static_cast<QFileDialog*>(dialog)->directory().path().toStdString(),
                  folder.path().parent_path().string());
        // One press per character, as a user would type. The key code does not matter because the
        // text carries the character.
        for (QChar c : QString::fromStdString(folder.path().filename().string()))
            Press(edit, Qt::Key_unknown, QString(c));
        // Typing can open a list of completions, which would take the click meant for the button.
        // Escape goes to that popup, because sent to the dialog it would cancel it.
        if (QWidget* popup = QApplication::activePopupWidget())
            Press(popup, Qt::Key_Escape);
        ClickCentre(dialog->findChild<QDialogButtonBox*>("buttonBox")->buttons().front());
    });
    // S_OK confirms that the button clicked was the accepting one.
    EXPECT_EQ(configuration->Configure(owner.GetSafeHwnd()), S_OK);
    fs::current_path(workingFolder);
    EXPECT_EQ(title, "Folder Properties");

    Ko::Handle<Ko::IPropertySet> set;
    ASSERT_EQ(object->QueryInterface(Ko::IPropertySet::IID, reinterpret_cast<void**>(set.ReleaseAndGetAddressOf())),
              S_OK);
    Ko::Variant path = Ko::PropertySet(set.Get()).GetValue("Path");
    std::string text;
    ASSERT_TRUE(path.TryGetString(text));
    // Only the name was typed, yet the property holds the full path.
    EXPECT_EQ(fs::path(text), folder.path());

    Ko::Handle<Ko::Dicom::Services::IDataReader> reader;
    ASSERT_EQ(object->QueryInterface(Ko::Dicom::Services::IDataReader::IID,
                                     reinterpret_cast<void**>(reader.ReleaseAndGetAddressOf())),
              S_OK);
    Ko::Handle<Ko::Dicom::IDataset> dataset;
    ASSERT_EQ(reader->Read(dataset.ReleaseAndGetAddressOf()), S_OK);
    // 1 is S_FALSE, a success code: the single file has been read and there are no more.
    EXPECT_EQ(reader->Read(dataset.ReleaseAndGetAddressOf()), 1);

    // The writer has nothing to configure this way.
    Ko::String writerName(Vu::LibraryClassName(Vu::kDirectoryWriterOwnId));
    Ko::Handle<IUnknown> writer;
    ASSERT_EQ(factory->CreateObject(writerName.Get(), writer.ReleaseAndGetAddressOf()), S_OK);
    void* none = nullptr;
    EXPECT_EQ(writer->QueryInterface(Ko::IObjectConfiguration::IID, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
}

}  // namespace directory_configure_test
