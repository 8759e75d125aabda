#include "masterdata/ui/ScanWatcher.h"

#include <QKeyEvent>
#include <QLineEdit>

ScanWatcher::ScanWatcher(QLineEdit* box) : QObject(box), m_box(box)
{
    m_clock.start();
    box->installEventFilter(this);
}

void ScanWatcher::forget()
{
    m_burst.clear();
    m_last = -1;
}

bool ScanWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_box)
        return false;
    if (event->type() == QEvent::FocusOut) {
        forget();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // The window system's time of the key where it gives one: keys held up behind a busy
    // window arrive together, yet were typed at a person's pace.
    const bool platformTime = key->timestamp() != 0;
    const qint64 now = platformTime ? qint64(key->timestamp()) : m_clock.elapsed();
    const bool inBurst = m_last >= 0 && platformTime == m_platformTime && now - m_last <= kMaxGapMs;
    m_last = now;
    m_platformTime = platformTime;

    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        const QString code = m_burst.trimmed();
        const bool isScan = inBurst && code.size() >= kMinLength && m_box->text().endsWith(m_burst);
        forget();
        if (!isScan)
            return false;
        // What was in the box before the scan is no part of the code.
        if (m_box->text() != code)
            m_box->setText(code);
        Q_EMIT scanned(code);
        return true;
    }
    const QString text = key->text();
    const bool plain = (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier;
    if (text.size() == 1 && text.at(0).isPrint() && plain) {
        if (!inBurst)
            m_burst.clear();
        m_burst += text;
    } else if (key->key() != Qt::Key_Shift) {
        forget(); // Backspace, arrows, shortcuts: a person at work
    }
    return false;
}
