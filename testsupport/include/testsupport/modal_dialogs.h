// Driving a modal Qt dialog from a test: the action runs once the dialog
// shows, inside the modal loop of the code under test. Only tests that link
// Qt Widgets include it.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace qm::test {

// Runs the action on the active modal dialog once it shows.
inline void WhenModal(std::function<void(QWidget*)> action)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        action(dialog);
    });
    poll->start();
}

}  // namespace qm::test
