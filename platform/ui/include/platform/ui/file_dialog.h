// CFileDialog: the file open and save dialog over QFileDialog, with the
// filter text of the Windows form ("Name (*.a)|*.a|Other|*.b;*.c||"), a
// default extension added to a typed name without one, and the must-exist
// flags for opening.
#pragma once

#include <QStringList>

#include <functional>

#include "platform/afx.h"
#include "platform/win_messages.h"

class CWnd;
class QFileDialog;


constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

class CFileDialog {
public:
    CFileDialog(BOOL openFileDialog, LPCTSTR defaultExtension = nullptr, LPCTSTR fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr,
                CWnd* parent = nullptr);
    virtual ~CFileDialog() = default;

    // IDOK with the chosen path, else IDCANCEL.
    virtual INT_PTR DoModal();

    CString GetPathName() const { return m_path; }
    // The name after the last "/".
    CString GetFileName() const;
    // Without the dot; empty when the name has none.
    CString GetFileExt() const;

    // The name filters as QFileDialog takes them, "Name (*.a)" each.
    static QStringList ParseFilter(const char* filter);

private:
    BOOL m_open;
    CString m_defaultExtension;
    CString m_fileName;
    DWORD m_flags;
    CString m_filter;
    CWnd* m_parent;
    CString m_path;
};

// Runs in place of showing the dialog when set (tests), as the message-box
// hook answers for the user: it gets the dialog ready to show and ends it
// with accept() or reject(). Empty restores showing.
void SetFileDialogHook(std::function<void(QFileDialog&)> hook);
