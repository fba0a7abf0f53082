// Real Qt key events for the tests of windows: typing reaches a control the
// way the user's keyboard does.
#pragma once

#include <QCoreApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

#include <string>

namespace qm::test {

inline void PressKey(QWidget* target, int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(target, &release);
}

// Each character of the UTF-8 text as a key press of its own.
inline void TypeText(QWidget* target, const std::string& text)
{
    for (const QChar c : QString::fromStdString(text))
        PressKey(target, c.isLetterOrNumber() ? int(QChar(c.toUpper()).unicode()) : 0, QString(c));
}

}  // namespace qm::test
