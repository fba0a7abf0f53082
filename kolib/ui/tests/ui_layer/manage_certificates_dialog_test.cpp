// The certificate manager over the library's own store in a temporary data
// root, with PKCS #12 files that openssl makes: imports through the file
// browser by real typing and clicks, the rows' texts against openssl's, a
// password-protected file refused under "Certificate Error", and "-"
// removing exactly the row's certificate when one subject contains another.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Ko/Certificate.h"
#include "Ko/Dialogs.h"
#include "manage_certificates_dialog.h"
#include "platform/common_control_messages.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/mouse_events.h"
#include "testsupport/peer.h"
#include "testsupport/peer_process.h"

namespace manage_certificates_dialog_test {

namespace fs = std::filesystem;
using Vu::Dialogs::ManageCertificatesDialog;

// Runs the certificate manager modally over a store in a temporary folder and works it from inside
// its own event loop. Run queues the test's steps before ShowModal blocks; Import arms a timer
// before clicking the add button, so the file browser is answered while that click still waits.
// Results are gathered in local variables during the run and checked after the dialog has ended.
// MakePfx supplies the files and expected serials through openssl, and StoredSubjects reads the
// store without the dialog. Row also records message boxes, with the text in subject and the
// caption in issuer.
struct Row {
    std::string subject, issuer, serial;
    bool operator==(const Row&) const = default;
};

class CertificateManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QM_REQUIRE_PEER(qm::test::HavePeer("openssl"), "openssl");
        setenv("QUILLMOSS_DATA_ROOT", m_root.path().c_str(), 1);
        setenv("XDG_DATA_HOME", m_root.path().c_str(), 1);
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(owner.CreateEx(0, "", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 480), nullptr, 0));
        // Answering at once keeps a message box from blocking the run. The hook captures this, so
        // TearDown clears it before the fixture goes.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back({request.text, request.caption, ""});
            return IDOK;
        });
        void* made = nullptr;
        ASSERT_EQ(Ko_CreateDialog(&Ko::Dialogs::IManageCertificatesDialog::IID, &made), S_OK);
        dialog = static_cast<Ko::Dialogs::IManageCertificatesDialog*>(made);
    }
    void TearDown() override
    {
        qm::platform::ui::SetMessageBoxHook(nullptr);
        // GoogleTest calls TearDown even after an assertion in SetUp has failed, so the dialog may
        // still be null.
        if (dialog)
            dialog->Release();
        owner.DestroyWindow();
    }

    // A self-signed certificate with its key as a PKCS #12 file; its serial
    // as openssl prints it.
    std::string MakePfx(const std::string& name, const std::string& password = "")
    {
        const fs::path dir = m_files.path();
        const std::string key = (dir / (name + ".key")).string(), cert = (dir / (name + ".crt")).string();
        // The certificate is self-signed, so its issuer equals its subject, and -nodes leaves the
        // key unencrypted for the export command that follows.
        EXPECT_EQ(qm::test::RunCommand({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                                        "-out", cert, "-subj", "/CN=" + name, "-days", "2"})
                      .exitCode,
                  0);
        EXPECT_EQ(qm::test::RunCommand({"openssl", "pkcs12", "-export", "-in", cert, "-inkey", key, "-out",
                                        (dir / (name + ".pfx")).string(), "-passout", "pass:" + password})
                      .exitCode,
                  0);
        const auto serial = qm::test::RunCommand({"openssl", "x509", "-noout", "-serial", "-in", cert});
        // For "serial=0A1B" and a newline this keeps "0A1B" once the loop below has cut the line
        // end. Without an equals sign npos + 1 wraps to 0 and the whole output is kept.
        std::string text = serial.output.substr(serial.output.find('=') + 1);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        return text;
    }
    std::string Pfx(const std::string& name) const { return (m_files.path() / (name + ".pfx")).string(); }
    // The name the user types: the browser opens in the working folder,
    // where each file has its own first letter.
    std::string Typed(const std::string& name) const
    {
        const bool pfx = name.find('.') == std::string::npos;
        // The letter comes from the number of names typed so far: the first call turns Lab2 into
        // a-Lab2.pfx and the second turns Lab into b-Lab.pfx. Without it, Lab would begin both
        // names and could not be completed to one file. There are letters for 26 names.
        const std::string file = std::string(1, static_cast<char>('a' + m_typed.size())) + "-" + name + (pfx ? ".pfx" : "");
        fs::copy_file(pfx ? fs::path(Pfx(name)) : m_files.path() / name,
                      m_files.path() / file, fs::copy_options::overwrite_existing);
        m_typed.push_back(file);
        return file;
    }

    // Window and the helpers built on it work only while the dialog's window exists, so call them
    // from the steps given to Run.
    HWND Window() const { return static_cast<ManageCertificatesDialog*>(dialog)->window; }
    CWnd* Item(UINT id) const { return CWnd::FromHandle(Window())->GetDlgItem(static_cast<int>(id)); }
    QTreeWidget* List() const { return qobject_cast<QTreeWidget*>(Item(ManageCertificatesDialog::kListId)->GetWidget()); }
    std::vector<Row> Rows() const
    {
        std::vector<Row> rows;
        for (int i = 0; i < List()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = List()->topLevelItem(i);
            rows.push_back({item->text(0).toStdString(), item->text(1).toStdString(), item->text(2).toStdString()});
        }
        return rows;
    }
    // Compares whole subjects, so "Lab" never matches the row of "Lab2"; -1 means no such row.
    int RowOf(const std::string& subject) const
    {
        const std::vector<Row> rows = Rows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].subject == subject)
                return static_cast<int>(i);
        return -1;
    }
    void ClickRow(int row) const
    {
        QTreeWidget* tree = List();
        // visualItemRect is in viewport coordinates, which is why both events go to the viewport
        // and not to the tree.
        const QPointF at = tree->visualItemRect(tree->topLevelItem(row)).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &release);
    }
    void ClickButton(UINT id) const
    {
        CWnd* button = Item(id);
        CRect r;
        button->GetClientRect(r);
        qm::test::Click(*button, r.CenterPoint());
    }
    // "+": the file browser answered by typing the path, with the filter
    // chosen first.
    void Import(const std::string& path, int filter = 0)
    {
        // The timer has to exist before the click at the end, which does not return until the
        // browser has closed. Timeouts come every 5 ms and do nothing until a visible file dialog
        // is the active modal widget.
        auto* poll = new QTimer;
        poll->setInterval(5);
        const QString folder = QString::fromStdString(m_files.path().string());
        QObject::connect(poll, &QTimer::timeout, [poll, path, filter, folder] {
            auto* browser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!browser || !browser->isVisible())
                return;
            // Stopped first, so that no later timeout answers the browser twice; deleteLater,
            // because this code runs inside the timer's own signal.
            poll->stop();
            poll->deleteLater();
            if (auto* types = browser->findChild<QComboBox*>("fileTypeCombo"); types && filter > 0) {
                types->setCurrentIndex(filter);
                // setCurrentIndex does not emit activated, which Qt keeps for choices by the user,
                // so it is emitted by hand.
                emit types->activated(filter);
            }
            // Where an earlier browser of the process left off is no concern here.
            browser->setDirectory(folder);
            QLineEdit* name = browser->findChild<QLineEdit*>("fileNameEdit");
            // The completer's guesses would mix into what is typed.
            name->setCompleter(nullptr);
            name->setFocus();
            // The browser completes a typed name to the one file that begins
            // with it, as it does for the user: the name without its extension.
            const QString stem = QString::fromStdString(path.substr(0, path.rfind('.')));
            // For "b-Lab.pfx" the characters typed are "b-Lab". The line edit inserts the event's
            // text, so the key code does not matter.
            for (const QChar c : stem) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QCoreApplication::sendEvent(name, &press);
            }
            // Escape goes to the popup itself, because the same key sent to the browser would
            // cancel it.
            if (QWidget* popup = QApplication::activePopupWidget()) {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(popup, &escape);
            }
            QAbstractButton* accept = browser->findChild<QDialogButtonBox*>("buttonBox")->buttons().front();
            accept->click();
        });
        poll->start();
        ClickButton(ManageCertificatesDialog::kAddId);
    }
    int Run(std::function<void()> steps)
    {
        // The zero delay runs the steps once an event loop is turning, which is the one inside
        // ShowModal.
        QTimer::singleShot(0, [this, steps] {
            steps();
            // Also reached when an ASSERT in the steps returns early, since that leaves just the
            // steps' lambda. Without this click ShowModal would not return.
            if (Window() && static_cast<ManageCertificatesDialog*>(dialog)->endCode == 0)
                ClickButton(IDCANCEL);  // "Done"
        });
        return dialog->ShowModal(owner.GetSafeHwnd());
    }
    std::vector<std::string> StoredSubjects() const
    {
        Ko::CertificateStore store;
        EXPECT_EQ(Ko_OpenCertStore(nullptr, Ko::CertificateStoreLibrary, store.ReleaseAndGetAddressOf()), S_OK);
        std::vector<std::string> subjects;
        Ko::Certificate certificate;
        for (HRESULT step = store->First(certificate.ReleaseAndGetAddressOf()); step == S_OK && certificate.Get();) {
            KoString* subject = nullptr;
            certificate->GetSubject(&subject);
            subjects.emplace_back(subject ? std::string(subject->data, subject->length) : std::string());
            Ko_FreeString(subject);
            // A separate object, because certificate is still the argument of Next; releasing it
            // to receive the result would drop it before the call.
            Ko::Certificate next;
            step = store->Next(certificate.Get(), next.ReleaseAndGetAddressOf());
            certificate = next;
        }
        std::sort(subjects.begin(), subjects.end());
        return subjects;
    }

    qm::test::SavedEnvironment m_saved{"QUILLMOSS_DATA_ROOT", "XDG_DATA_HOME"};
    qm::test::TempFolder m_root{"qm-certificates"};
    qm::test::TempFolder m_files{"qm-pfx"};
    mutable std::vector<std::string> m_typed;
    // Restores the former directory at the end of its scope, which comes before the fixture's
    // m_files is destroyed, so the process does not stay in that folder.
    struct WorkingFolder {
        explicit WorkingFolder(const fs::path& to) : before(fs::current_path()) { fs::current_path(to); }
        ~WorkingFolder() { fs::current_path(before); }
        fs::path before;
    };
    CWnd owner;
    Ko::Dialogs::IManageCertificatesDialog* dialog = nullptr;
    std::vector<Row> boxes;  // text, caption
};

TEST_F(CertificateManagerTest, ImportsShowsAndRemovesExactlyTheRowsCertificate)
{
    const std::string labSerial = MakePfx("Lab"), lab2Serial = MakePfx("Lab2");
    MakePfx("Locked", "secret");
    const WorkingFolder here(m_files.path());
    // The starting values are the opposite of what is expected, so steps that never ran cannot
    // pass: empty begins with one row, for example.
    std::vector<Row> empty{{"x", "", ""}}, imported, afterLocked, afterRemove;
    bool removeEnabledAtStart = true, removeEnabledAfterClick = false;
    const int result = Run([&] {
        empty = Rows();
        removeEnabledAtStart = Item(ManageCertificatesDialog::kRemoveId)->IsWindowEnabled() != FALSE;
        Import(Typed("Lab2"));
        Import(Typed("Lab"));
        imported = Rows();
        Import(Typed("Locked"));
        afterLocked = Rows();
        const char* docs = std::getenv("QM_UI_DOC_DIR");
        if (docs && *docs)
            CWnd::FromHandle(Window())->GetWidget()->grab().save(QString::fromUtf8(docs) + "/kolib-certificates.png");
        const int lab = RowOf("Lab");
        ASSERT_GE(lab, 0);
        ClickRow(lab);
        removeEnabledAfterClick = Item(ManageCertificatesDialog::kRemoveId)->IsWindowEnabled() != FALSE;
        ClickButton(ManageCertificatesDialog::kRemoveId);
        afterRemove = Rows();
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(empty.empty());
    EXPECT_FALSE(removeEnabledAtStart);
    std::vector<Row> want = {{"Lab", "Lab", labSerial}, {"Lab2", "Lab2", lab2Serial}};
    std::sort(imported.begin(), imported.end(), [](const Row& a, const Row& b) { return a.subject < b.subject; });
    EXPECT_EQ(imported, want);
    // The password-protected file: the error's text under "Certificate Error", nothing added.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].issuer, "Certificate Error");
    EXPECT_FALSE(boxes[0].subject.empty());
    EXPECT_EQ(afterLocked.size(), 2u);
    EXPECT_TRUE(removeEnabledAfterClick);
    // "-" on "Lab" removes "Lab", never "Lab2" whose subject contains it.
    EXPECT_EQ(afterRemove, (std::vector<Row>{{"Lab2", "Lab2", lab2Serial}}));
    // Read from the store after the dialog has ended, so the removal is shown to be stored and not
    // just gone from the list.
    EXPECT_EQ(StoredSubjects(), std::vector<std::string>{"Lab2"});
}

}  // namespace manage_certificates_dialog_test
