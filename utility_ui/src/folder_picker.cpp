#include "utility_ui/folder_picker.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWindow>

#include "platform/known_folders.h"
#include "platform/ui/modal_stacking.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "utility/translator.h"

namespace {

std::function<void(QFileDialog&)>& Hook()
{
    static std::function<void(QFileDialog&)> hook;
    return hook;
}

// The list of matching paths that opens under a typed path takes, as Qt's
// completer does, the click that closes it: the operator's first "Choose"
// after typing only closed the list. Here that click goes on to the control
// under the pointer, as the system's folder dialog has it.
class ClickThroughCompletions : public QObject {
public:
    explicit ClickThroughCompletions(QWidget* dialog) : QObject(dialog), m_dialog(dialog) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
            return false;
        auto* list = static_cast<QWidget*>(watched);
        const auto* press = static_cast<QMouseEvent*>(event);
        const QPointF global = press->globalPosition();
        if (list->rect().contains(list->mapFromGlobal(global.toPoint())))
            return false;
        list->hide();
        QWindow* window = m_dialog->windowHandle();
        QWidget* under = QApplication::widgetAt(global.toPoint());
        if (window && under && under->window() == m_dialog) {
            // Given to the dialog's window now, as the window system hands it
            // a press, so that the release that follows completes the click.
            const QPointF local = window->mapFromGlobal(global);
            QMouseEvent again(QEvent::MouseButtonPress, local, local, global, press->button(), press->buttons(),
                              press->modifiers());
            QCoreApplication::sendEvent(window, &again);
        }
        return true;
    }

private:
    QWidget* m_dialog;
};

// Where the dialog opens without a start folder that exists: where the
// platform's folder dialog puts the operator, the documents folder, never the
// folder the program happened to be started from.
QString DefaultStartFolder()
{
    const QString documents = QString::fromStdString(qm::platform::XdgUserFolder("DOCUMENTS", "Documents"));
    return QDir(documents).exists() ? documents : QString::fromStdString(qm::platform::HomeFolder());
}

// 1 when a folder was chosen, 0 when cancelled or nothing could be read.
int RunDialog(COSPFolderPicker& picker)
{
    QWidget* owner = picker.m_owner != nullptr && ::IsWindow(picker.m_owner->GetSafeHwnd())
                         ? picker.m_owner->GetWidget()
                         : nullptr;
    QFileDialog dialog(owner);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (!picker.m_title.IsEmpty())
        dialog.setWindowTitle(QString::fromUtf8(picker.m_title.GetString()));
    const QString start = QString::fromUtf8(picker.m_folder.GetString());
    dialog.setDirectory(!start.isEmpty() && QDir(start).exists() ? start : DefaultStartFolder());
    if (auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit"); edit && edit->completer())
        edit->completer()->popup()->installEventFilter(new ClickThroughCompletions(&dialog));
    qm::platform::ui::KeepModalAboveStayOnTopWindows(&dialog);
    if (Hook())
        Hook()(dialog);
    else
        dialog.exec();
    if (dialog.result() != QDialog::Accepted)
        return 0;
    const QStringList chosen = dialog.selectedFiles();
    picker.m_folder = chosen.isEmpty() ? CString() : CString(QDir::toNativeSeparators(chosen.first()).toUtf8().constData());
    return picker.m_folder.IsEmpty() ? 0 : 1;
}

}  // namespace

COSPFolderPicker::COSPFolderPicker(CWnd* owner)
    : m_owner(owner), m_folder("C:\\"), m_title(OSPTranslate("Select the appropriate directory."))
{
}

int COSPFolderPicker::DoModal()
{
    qm::platform::ui::EnsureApplication();
    return RunDialog(*this) == 1 ? IDOK : IDCANCEL;
}

void OSPSetFolderPickerHook(std::function<void(QFileDialog&)> hook)
{
    Hook() = std::move(hook);
}
