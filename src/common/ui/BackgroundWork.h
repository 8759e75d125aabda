#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace BackgroundWork {

// Told how far the work is (0..maximum); false when the user cancelled.
using Progress = std::function<bool(qint64 done)>;

// Runs `work` on a worker thread behind a modal progress dialog that can cancel it; the
// interface keeps painting meanwhile. Returns when the work has ended.
void run(QWidget* parent, const QString& title, const QString& label, qint64 maximum,
         const std::function<void(const Progress&)>& work);

} // namespace BackgroundWork
