#pragma once

// The main of every benchmark program: a widget application on the offscreen platform,
// set up the way the program sets itself up, and the seeded shop the benchmarks time.
// Header-only: shop_seed itself has no widgets; the benchmark programs link shop_ui.

#include "ShopSeed.h"
#include "common/HashSeed.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QWidget>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// CPU time of the whole process: next to the wall time it tells how much of a span was
// spent waiting for a core that other programs held.
inline double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Wall time of a span goes to SetIterationTime, its CPU time to the counter "cpu_ms".
class Span
{
public:
    Span() : m_wall(Clock::now()), m_cpu(processCpuSeconds()) {}
    void stop(benchmark::State& state) const
    {
        state.SetIterationTime(secondsSince(m_wall));
        state.counters["cpu_ms"] = (processCpuSeconds() - m_cpu) * 1000;
    }

private:
    Clock::time_point m_wall;
    double m_cpu;
};

inline double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// From a window's construction to its grid's first screen painted: `build` makes the
// window (and does what the user does before it shows), then it is shown. Wall time to
// SetIterationTime (UseManualTime); the thread's CPU time is added to `cpuMs`. The window
// is closed outside the timing. False when the grid was not painted.
template <typename Build>
bool timeOpening(benchmark::State& state, Build&& build, double& cpuMs, const char* grid = "DataGrid1")
{
    struct Count : QObject
    {
        int n = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            n += e->type() == QEvent::Paint;
            return false;
        }
    } count;
    const auto wall = Clock::now();
    const double cpu = threadCpuSeconds();
    auto w = build();
    QWidget* viewport = w->template findChild<QAbstractItemView*>(QLatin1String(grid))->viewport();
    viewport->installEventFilter(&count);
    w->show();
    QElapsedTimer waited;
    waited.start();
    while (count.n == 0 && waited.elapsed() < 2000)
        QCoreApplication::processEvents();
    state.SetIterationTime(secondsSince(wall));
    cpuMs += (threadCpuSeconds() - cpu) * 1000;
    viewport->removeEventFilter(&count);
    state.PauseTiming();
    w.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
    return count.n > 0;
}

// From a click (or a key) to the window painted, as the user sees it: the action is sent
// to its widget, then the event loop runs what it posted (layouts, the timers due at once,
// the update requests) until the window has painted, `painted` among what it painted
// when given, and a turn of the loop paints nothing more. A total that a window adds up
// on another thread after that is not in the span. Wall time to SetIterationTime (run
// with UseManualTime); "cpu_ms" is the interface thread's own CPU time per iteration (a
// worker's is not in it).
class PaintedSpan : public QObject
{
public:
    explicit PaintedSpan(QWidget* window, QWidget* painted = nullptr)
        : m_window(window->window()), m_painted(painted)
    {
        m_window->installEventFilter(this);
        if (m_painted)
            m_painted->installEventFilter(this);
    }
    ~PaintedSpan() override
    {
        m_window->removeEventFilter(this);
        if (m_painted)
            m_painted->removeEventFilter(this);
    }

    // Times `action` and the painting it causes; false when nothing (or not `painted`) was
    // painted.
    template <typename Action>
    bool time(benchmark::State& state, Action&& action)
    {
        m_paints = 0;
        m_updates = 0;
        const auto wall = Clock::now();
        const double cpu = threadCpuSeconds();
        action();
        QElapsedTimer waited;
        waited.start();
        while ((m_updates == 0 || (m_painted && m_paints == 0)) && waited.elapsed() < 2000)
            QCoreApplication::processEvents();
        for (int turns = 0; turns < 20; ++turns) {
            const int before = m_updates;
            QCoreApplication::processEvents();
            if (m_updates == before)
                break;
        }
        state.SetIterationTime(secondsSince(wall));
        m_cpuMs += (threadCpuSeconds() - cpu) * 1000;
        state.counters["cpu_ms"] = benchmark::Counter(m_cpuMs, benchmark::Counter::kAvgIterations);
        return m_updates > 0 && (!m_painted || m_paints > 0);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_painted && event->type() == QEvent::Paint)
            ++m_paints;
        if (watched == m_window && event->type() == QEvent::UpdateRequest)
            ++m_updates;
        return false;
    }

private:
    QWidget* m_window;
    QWidget* m_painted;
    int m_paints = 0;
    int m_updates = 0;
    double m_cpuMs = 0;
};

// The data folder of the seeded shop of this run.
inline QString& shopHome()
{
    static QString home;
    return home;
}

// Processes events until the window is on screen and painted. False on timeout.
inline bool waitExposed(QWidget* widget, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!(widget->windowHandle() && widget->windowHandle()->isExposed())) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QCoreApplication::processEvents(); // the update requests that follow the first paint
    return true;
}

// The offscreen platform warns on every shown dialog; that is noise in a report.
inline void quietOffscreenWarnings()
{
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (text.contains(QLatin1String("propagateSizeHints")))
            return;
        if (previous)
            previous(type, context, text);
    });
}

inline int benchMain(int argc, char** argv)
{
    quietOffscreenWarnings();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As main() does: the program's scans run at their plain speed.
    keepHashesOffWideAes();
    const auto appStart = Clock::now();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tandrel"));
    QApplication::setOrganizationName(QStringLiteral("Tandrel"));
    const QString family = QStringLiteral("WenQuanYi Micro Hei");
    if (QFontDatabase::families().contains(family)) {
        QFont f(family);
        f.setPointSize(10);
        app.setFont(f);
    }
    const double appSeconds = secondsSince(appStart);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    const SeedScale scale = SeedScale::fromEnvironment();
    QString error;
    bool generated = false;
    SeedStats stats;
    std::fprintf(stderr, "seeded shop: %s\n", qPrintable(scale.describe()));
    shopHome() = cachedShop(scale, &error, benchDataRoot(), &generated, &stats);
    if (shopHome().isEmpty()) {
        std::fprintf(stderr, "cannot build the seeded shop: %s\n", qPrintable(error));
        return 1;
    }
    if (generated)
        std::fprintf(stderr, "generated in %.1f s\n", stats.seconds);
    benchmark::AddCustomContext("shop", shopHome().toStdString());
    benchmark::AddCustomContext("scale", scale.describe().toStdString());
    benchmark::AddCustomContext("qapplication_and_font_ms", QString::number(appSeconds * 1000, 'f', 1).toStdString());

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
