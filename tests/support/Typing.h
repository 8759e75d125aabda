#pragma once

#include <QString>
#include <QWidget>
#include <QtTest>

// Types `text` into `w` key by key, as a clerk would: Latin keys as key presses, Chinese
// as the text an input method hands over.
inline void typeInto(QWidget* w, const QString& text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80)
            QTest::keyClick(w, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}
