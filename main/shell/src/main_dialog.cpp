#include "shell/main_dialog.h"

#include <atomic>

namespace {
// Read from the UI thread, but a worker asking "is there a main window"
// must not see a torn pointer.
std::atomic<IQuillmossKRMDlg*> g_mainDialog{nullptr};
}  // namespace

IQuillmossKRMDlg* QMGetMainDialog() { return g_mainDialog.load(std::memory_order_acquire); }

IQuillmossKRMDlg* InstallMainDialog(IQuillmossKRMDlg* dialog) {
    return g_mainDialog.exchange(dialog, std::memory_order_acq_rel);
}
