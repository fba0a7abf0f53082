#include "utility_ui/folder_picker.h"

#include <QDir>
#include <QFileDialog>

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
    // A start folder that does not exist leaves the dialog where it starts.
    if (!picker.m_folder.IsEmpty()) {
        const QString start = QString::fromUtf8(picker.m_folder.GetString());
        if (QDir(start).exists())
            dialog.setDirectory(start);
    }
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
