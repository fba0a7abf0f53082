/*
 * Shows Qt's own file dialog behind the interface of MFC's CFileDialog. The constructor only
 * stores the settings; DoModal translates them into a QFileDialog, runs it and keeps the chosen
 * path, from which the name and extension are cut on request. A hook can take the place of the
 * blocking exec call.
 */
#include "platform/ui/file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include "platform/ui/modal_stacking.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"

namespace {

std::function<void(QFileDialog&)>& Hook()
{
    static std::function<void(QFileDialog&)> hook;
    return hook;
}

QString ToQt(const CString& text) { return QString::fromUtf8(text.GetString()); }

}  // namespace

CFileDialog::CFileDialog(BOOL openFileDialog, LPCTSTR defaultExtension, LPCTSTR fileName, DWORD flags,
                         LPCTSTR filter, CWnd* parent)
    : m_open(openFileDialog),
      m_defaultExtension(defaultExtension != nullptr ? defaultExtension : ""),
      m_fileName(fileName != nullptr ? fileName : ""),
      m_flags(flags),
      m_filter(filter != nullptr ? filter : ""),
      m_parent(parent)
{
}

// Reads pairs of description and patterns split by '|' and stops at the first empty description.
// "Text (*.txt)|*.txt;*.log||" gives the single entry "Text (*.txt *.log)". A description without
// patterns after it is dropped.
QStringList CFileDialog::ParseFilter(const char* filter)
{
    QStringList filters;
    const QStringList parts = QString::fromUtf8(filter != nullptr ? filter : "").split('|');
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        // Qt reads the patterns from the parentheses: give it the real ones.
        QString name = parts[i];
        const int open = name.indexOf('(');
        if (open >= 0)
            name = name.left(open).trimmed();
        filters << QString("%1 (%2)").arg(name, patterns.trimmed());
    }
    return filters;
}

INT_PTR CFileDialog::DoModal()
{
    qm::platform::ui::EnsureApplication();
    // A parent whose window no longer exists is passed over, and the dialog then opens without an
    // owner.
    QWidget* owner = m_parent != nullptr && ::IsWindow(m_parent->GetSafeHwnd()) ? m_parent->GetWidget() : nullptr;
    QFileDialog dialog(owner);
    dialog.setAcceptMode(m_open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    const bool mustExist = m_open && (m_flags & (OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST)) != 0;
    dialog.setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Qt's option is the negative of the Windows flag, hence the comparison with 0.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, (m_flags & OFN_OVERWRITEPROMPT) == 0);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    const QStringList filters = ParseFilter(m_filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!m_defaultExtension.IsEmpty())
        dialog.setDefaultSuffix(ToQt(m_defaultExtension));
    if (!m_fileName.IsEmpty()) {
        const QFileInfo start(ToQt(m_fileName));
        // A folder that doesn't exist is ignored, but the file name is still proposed.
        if (start.dir().exists())
            dialog.setDirectory(start.dir());
        dialog.selectFile(start.fileName());
    }
    qm::platform::ui::KeepModalAboveStayOnTopWindows(&dialog);
    // The hook must accept the dialog itself; if it just returns, the result is still Rejected and
    // DoModal answers IDCANCEL.
    if (Hook())
        Hook()(dialog);
    else
        dialog.exec();
    if (dialog.result() != QDialog::Accepted)
        return IDCANCEL;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return IDCANCEL;
    m_path = CString(chosen.first().toUtf8().constData());
    return IDOK;
}

CString CFileDialog::GetFileName() const
{
    const int slash = m_path.ReverseFind('/');
    return slash >= 0 ? m_path.Mid(slash + 1) : m_path;
}

CString CFileDialog::GetFileExt() const
{
    // Searching the name rather than the path keeps a dot in a folder name from counting.
    // "a.tar.gz" gives "gz", and a name without a dot gives an empty string.
    const CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    return dot >= 0 ? name.Mid(dot + 1) : CString();
}

void SetFileDialogHook(std::function<void(QFileDialog&)> hook) { Hook() = std::move(hook); }
