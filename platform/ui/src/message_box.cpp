/*
 * Shows Win32-style message boxes through QMessageBox and answers with Win32 button ids.
 * MessageBox tries its answerers in a fixed order: the host of a guest copy, then an installed
 * hook, then the default button on the offscreen platform, and last a real modal box. ButtonsOf is
 * the one table behind the box's buttons, the default answer and the result, so these agree.
 * MessageBeep consults a hook of its own before it beeps.
 */
#include "platform/ui/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "guest_layer.h"
#include "platform/ui/modal_stacking.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"

namespace qm::platform::ui {
namespace {

MessageBoxHook& message_box_hook()
{
    // Built on first use, so a hook can be set even while other statics are still being
    // initialised.
    static MessageBoxHook h;
    return h;
}

MessageBeepHook& beepHook()
{
    static MessageBeepHook h;
    return h;
}

// The order in a list matters: MB_DEFBUTTONn indexes it, and its last entry is the fallback answer
// of MessageBox.
struct Button {
    QMessageBox::StandardButton qt;
    int id;
};

std::vector<Button> ButtonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
        return {{QMessageBox::Ok, IDOK}};
    }
}

// Builds the box; the caller owns it.
QMessageBox* Build(QWidget* parent, LPCTSTR text, LPCTSTR caption, UINT type)
{
    auto* box = new QMessageBox(parent);
    box->setWindowTitle(QString::fromUtf8(caption ? caption : "Error"));
    box->setText(QString::fromUtf8(text ? text : ""));
    // Without this Qt guesses the format, and text that looks like markup would be rendered as
    // rich text.
    box->setTextFormat(Qt::PlainText);
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        box->setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box->setIcon(QMessageBox::Question);
        break;
    case MB_ICONEXCLAMATION:
        box->setIcon(QMessageBox::Warning);
        break;
    case MB_ICONASTERISK:
        box->setIcon(QMessageBox::Information);
        break;
    default:
        box->setIcon(QMessageBox::NoIcon);
        break;
    }
    const auto buttons = ButtonsOf(type);
    QMessageBox::StandardButtons all;
    for (const Button& b : buttons)
        all |= b.qt;
    box->setStandardButtons(all);
    // MB_DEFBUTTON2 is 0x100, so the shift gives index 1. An index past the end falls to the last
    // button: MB_YESNO with MB_DEFBUTTON3 gives 2, cut to 1, which is No.
    const size_t defaultIndex = std::min<size_t>((type & MB_DEFMASK) >> 8, buttons.size() - 1);
    box->setDefaultButton(buttons[defaultIndex].qt);
    // Esc and the close box answer Cancel where there is one (OK for a lone OK).
    for (const Button& b : buttons)
        if (b.id == IDCANCEL || buttons.size() == 1)
            box->setEscapeButton(b.qt);
    if (type & (MB_TOPMOST | MB_SYSTEMMODAL))
        box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box->setWindowModality(Qt::ApplicationModal);
    return box;
}

}  // namespace

void SetMessageBoxHook(MessageBoxHook h)
{
    message_box_hook() = std::move(h);
}

void SetMessageBeepHook(MessageBeepHook h)
{
    beepHook() = std::move(h);
}

// Must pick the same index as Build, so that the unattended answer is the button a user would get
// by pressing Enter.
int DefaultMessageBoxButton(UINT type)
{
    const auto buttons = ButtonsOf(type);
    const size_t index = std::min<size_t>((type & MB_DEFMASK) >> 8, buttons.size() - 1);
    return buttons[index].id;
}

bool RenderMessageBoxToPng(LPCTSTR text, LPCTSTR caption, UINT type, const std::string& path)
{
    EnsureApplication();
    QMessageBox* box = Build(nullptr, text, caption, type);
    box->adjustSize();
    box->ensurePolished();
    // Takes the larger of hint and actual size in each direction; the box is then resized to
    // match, so the picture has no uncovered edge.
    QImage image(box->sizeHint().expandedTo(box->size()), QImage::Format_ARGB32);
    image.fill(box->palette().window().color());
    box->resize(image.size());
    box->render(&image);
    delete box;
    return image.save(QString::fromStdString(path), "PNG");
}

}  // namespace qm::platform::ui

int MessageBox(HWND owner, LPCTSTR text, LPCTSTR caption, UINT type)
{
    using namespace qm::platform::ui;
    // A guest's boxes are the host's, answered by the host's message_box_hook in tests.
    if (int answer = 0; detail::HostMessageBox(owner, text, caption, type, &answer))
        return answer;
    // Comes before EnsureApplication, so a hooked call needs no application. The hook gets the
    // same substitutes for null text and caption as a real box.
    if (message_box_hook())
        return message_box_hook()(MessageBoxRequest{text ? text : "", caption ? caption : "Error", type});
    EnsureApplication();
    // Nobody can click on the offscreen platform, so exec would never return; the text goes to
    // stderr instead.
    if (QGuiApplication::platformName() == "offscreen") {
        std::fprintf(stderr, "message box answered by its default button: %s: %s\n", caption ? caption : "Error",
                     text ? text : "");
        return DefaultMessageBoxButton(type);
    }
    CWnd* ownerWindow = CWnd::FromHandle(owner);
    QMessageBox* box = Build(ownerWindow ? ownerWindow->GetWidget() : nullptr, text, caption, type);
    // Done before exec, while the box is still hidden, so that changing its window flags causes no
    // hide and show.
    KeepModalAboveStayOnTopWindows(box);
    box->exec();
    // Closed without a button: Cancel where there is one, else the box's
    // negative answer (OK for a lone OK, No for Yes/No, Ignore, ...).
    const auto buttons = ButtonsOf(type);
    // Holds only if no button was clicked: clickedButton is then null, standardButton gives
    // NoButton, and the last loop matches nothing.
    int result = buttons.back().id;
    for (const Button& b : buttons)
        if (b.id == IDCANCEL)
            result = IDCANCEL;
    const auto clicked = box->standardButton(box->clickedButton());
    for (const Button& b : ButtonsOf(type))
        if (b.qt == clicked)
            result = b.id;
    // An owner's widget would otherwise keep each finished box as a child until it is destroyed
    // itself.
    delete box;
    return result;
}

int AfxMessageBox(LPCTSTR text, UINT type, UINT)
{
    return MessageBox(nullptr, text, AfxGetAppName(), type);
}

BOOL MessageBeep(UINT type)
{
    if (qm::platform::ui::beepHook()) {
        qm::platform::ui::beepHook()(type);
        return TRUE;
    }
    // A plain QCoreApplication has no GUI to beep with, so the cast fails for it as it does for no
    // application at all.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return FALSE;
    QApplication::beep();
    return TRUE;
}
