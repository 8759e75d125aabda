#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace BackgroundWork {

// Told how far the work is (0..maximum); false when the user cancelled.
using Progress = std::function<bool(qint64 done)>;

// How the rest of the program is held while the work runs: the window and those under it
// (Blocking), or only the window itself, which is disabled while the other windows stay
// in use (OthersUsable).
enum class Hold { Blocking, OthersUsable };

// Runs `work` on a worker thread behind a progress dialog that can cancel it; the
// interface keeps painting meanwhile. Returns when the work has ended.
void run(QWidget* parent, const QString& title, const QString& label, qint64 maximum,
         const std::function<void(const Progress&)>& work, Hold hold = Hold::Blocking);

} // namespace BackgroundWork
