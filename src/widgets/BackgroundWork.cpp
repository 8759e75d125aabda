/*
 * Runs a caller's work on a std::thread while the GUI thread polls it behind a QProgressDialog.
 * The two sides share only three atomics: the count reached and the done flag, written by the
 * worker, and the cancel flag, written from the dialog side.
 */
#include "widgets/BackgroundWork.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QWidget>

#include <atomic>
#include <thread>

void BackgroundWork::run(QWidget* parent, const QString& title, const QString& label, qint64 maximum,
                         const std::function<void(const Progress&)>& work, Hold hold)
{
    const bool othersUsable = hold == Hold::OthersUsable;
    std::atomic<qint64> reached{0};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> done{false};
    // The locals are captured by reference, which holds because join() below waits for the worker
    // before they go out of scope.
    std::thread worker([&] {
        work([&](qint64 n) {
            reached = n;
            return !cancelled.load();
        });
        done = true;
    });
    // The dialog counts in ints; large totals are scaled down to fit.
    const qint64 scale = maximum > 1000000 ? maximum / 1000000 + 1 : 1;
    // With maximum 5,000,000 the scale is 5 + 1 = 6 and the dialog runs 0..833,333; each reported
    // count is divided by the same scale.
    QProgressDialog dialog(label, QCoreApplication::translate("BackgroundWork", "取消"), 0, int(maximum / scale),
                           othersUsable ? nullptr : parent);
    dialog.setWindowTitle(title);
    dialog.setWindowModality(othersUsable ? Qt::NonModal : Qt::WindowModal);
    if (othersUsable && parent)
        parent->setEnabled(false);
    dialog.setMinimumDuration(300);
    // Polls instead of waiting so the interface keeps painting; a cancel only sets the flag, which
    // the work sees as false from its next progress report.
    while (!done) {
        dialog.setValue(int(reached.load() / scale));
        if (dialog.wasCanceled())
            cancelled = true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    worker.join();
    dialog.reset();
    if (othersUsable && parent)
        parent->setEnabled(true);
}
