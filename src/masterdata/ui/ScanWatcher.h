#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QLineEdit;

// Tells a barcode scanner from a person in a product code box. A scanner in keyboard mode
// types the whole code and Enter within a few milliseconds a key; a person takes a tenth of
// a second or more. Enter after such a burst is taken here and the code reported; any
// other Enter goes on to the box's own handling, as before.
class ScanWatcher : public QObject
{
    Q_OBJECT
public:
    // Longest pause between two keys of one scan.
    static constexpr qint64 kMaxGapMs = 50;
    // Shortest code a scan can carry: fewer keys in a burst are a person's roll of two.
    static constexpr int kMinLength = 4;

    // Watches the box. Install it after the box's other key filters, so that it sees the
    // keys first.
    explicit ScanWatcher(QLineEdit* box);

Q_SIGNALS:
    // The code scanned; the box holds just that code now.
    void scanned(const QString& code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void forget();

    QLineEdit* m_box;
    QElapsedTimer m_clock;
    QString m_burst;     // the keys typed in one burst, in order
    qint64 m_last = -1;  // when the burst's last key came
    bool m_platformTime = false;
};
