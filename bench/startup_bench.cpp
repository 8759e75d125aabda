// Start-up to the login screen, and login to the opened sales desk, on the seeded shop.
#include "BenchMain.h"

#include "common/AppContext.h"
#include "common/Prompter.h"
#include "common/Session.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "salesdesk/DeskOpening.h"
#include "datastore/DocumentNumbers.h"
#include "salesdesk/ui/MainWindow.h"
#include "users/LoginService.h"
#include "common/PasswordHasher.h"
#include "users/ui/LoginDialog.h"

#include <QDate>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

// What main() holds while the login screen is up.
struct Running
{
    // Held by pointer so startToLogin can create it against the shop folder and take the lock
    // through it.
    std::unique_ptr<DataFolder> folder;
    Session session;
    Database db;
    // Collects the texts of messages raised through the context; loginToDesk reads them with
    // texts() to report why a login failed.
    RecordingPrompter prompter;
    // Declared before login and desk, so it is destroyed after them; both windows are built from
    // it.
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<LoginDialog> login;
    std::unique_ptr<MainWindow> desk;

    // The steps of main() up to a visible login screen; empty on success, else why not.
    QString startToLogin()
    {
        // The order is lock, prepare, register, start the companion, open the database; any
        // failing step ends start-up with its message.
        folder = std::make_unique<DataFolder>(bench::shopHome());
        QString message;
        if (!folder->lock(&message))
            return message;
        // Only an existing folder counts: anything else means the seeded shop is not in place.
        if (folder->prepare(&message) != DataFolder::Prepared::Existing)
            return QStringLiteral("the seeded shop was not found: ") + message;
        // The outcomes of registerIfMarked and startCompanion do not stop start-up.
        folder->registerIfMarked(&message);
        folder->startCompanion();
        if (!folder->openDatabase(db, &message))
            return message;
        ctx = std::make_unique<AppContext>(AppContext{db, session, *folder, prompter});
        login = std::make_unique<LoginDialog>(*ctx);
        login->show();
        // The measured time runs until the window is reported exposed, not just until show()
        // returns.
        if (!bench::waitExposed(login.get()))
            return QStringLiteral("the login screen never showed");
        return {};
    }

    // Type the initial account, press "确 认", and open the desk the way main() does.
    QString loginToDesk()
    {
        // Controls are found by object name; if any is missing the run fails with a message rather
        // than dereferencing null.
        auto* name = login->findChild<QLineEdit*>(QStringLiteral("Text1"));
        auto* password = login->findChild<QLineEdit*>(QStringLiteral("Text2"));
        auto* ok = login->findChild<QPushButton*>(QStringLiteral("Command1"));
        if (!name || !password || !ok)
            return QStringLiteral("login controls not found");
        name->setText(QStringLiteral("admin"));
        password->setText(QStringLiteral("888888"));
        bool opened = false;
        // Connected before the click so the desk is built as main() builds it; the check right
        // after click() relies on loggedIn being emitted within the click.
        QObject::connect(login.get(), &LoginDialog::loggedIn, login.get(), [&] {
            desk = std::make_unique<MainWindow>(*ctx);
            opened = desk->openDesk();
            if (opened)
                desk->show();
        });
        ok->click();
        if (!desk || !opened)
            return QStringLiteral("login failed: ") + prompter.texts().join(u' ');
        if (!bench::waitExposed(desk.get()))
            return QStringLiteral("the sales desk never showed");
        // Any message raised on the way, even with the desk open, counts as a failure.
        if (!prompter.texts().isEmpty())
            return QStringLiteral("unexpected message: ") + prompter.texts().join(u' ');
        return {};
    }

    // The windows go before the database is closed, since both were built from the context that
    // refers to it; processEvents lets pending events from them run before the next run starts.
    ~Running()
    {
        desk.reset();
        login.reset();
        db.close();
        QCoreApplication::processEvents();
    }
};

// Each iteration builds a fresh Running; only startToLogin is inside the manual span, so building
// and tearing down Running are not timed.
void startupToLogin(benchmark::State& state)
{
    for (auto _ : state) {
        auto run = std::make_unique<Running>();
        const bench::Span span;
        const QString failure = run->startToLogin();
        span.stop(state);
        if (!failure.isEmpty()) {
            // The first failure marks the benchmark and stops the loop.
            state.SkipWithError(qPrintable(failure));
            break;
        }
    }
}

// Start-up to the login screen runs untimed; only typing the account, the click and opening the
// desk fall inside the span.
void loginToDesk(benchmark::State& state)
{
    for (auto _ : state) {
        auto run = std::make_unique<Running>();
        QString failure = run->startToLogin();
        if (failure.isEmpty()) {
            const bench::Span span;
            failure = run->loginToDesk();
            span.stop(state);
        }
        if (!failure.isEmpty()) {
            state.SkipWithError(qPrintable(failure));
            break;
        }
    }
}

// The parts of the two paths, to tell where the time goes.

// Opens the seeded shop's database for a part; on failure the benchmark is skipped.
bool openSeeded(Database& db, benchmark::State& state)
{
    QString message;
    // A temporary DataFolder is used only to open the database, without locking or preparing the
    // folder.
    if (DataFolder(bench::shopHome()).openDatabase(db, &message))
        return true;
    state.SkipWithError(qPrintable(message));
    return false;
}

// Runs main() up to the login screen for a part; on failure the benchmark is skipped.
bool startSeeded(Running& run, benchmark::State& state)
{
    const QString failure = run.startToLogin();
    if (failure.isEmpty())
        return true;
    state.SkipWithError(qPrintable(failure));
    return false;
}

// The Database is built inside the timed loop, so its construction counts with the open; the close
// is paused out.
void openDatabase(benchmark::State& state)
{
    DataFolder folder(bench::shopHome());
    for (auto _ : state) {
        Database db;
        QString message;
        if (!folder.openDatabase(db, &message)) {
            state.SkipWithError(qPrintable(message));
            break;
        }
        state.PauseTiming();
        db.close();
        state.ResumeTiming();
    }
}

void passwordVerify(benchmark::State& state)
{
    Database db;
    if (!openSeeded(db, state))
        return;
    // The stored value is read once; verify is given it without its first two characters, and only
    // verify is timed.
    const QString mima =
        db.scalar(QStringLiteral("SELECT mima FROM yonghu WHERE name = ?"), {QStringLiteral("admin")}).toString();
    for (auto _ : state) {
        if (!PasswordHasher::verify(mima.mid(2), QStringLiteral("888888"))) {
            state.SkipWithError("the initial password does not verify");
            break;
        }
    }
}

// A fresh Session per iteration with the user set by hand, opened for today's date.
void deskOpening(benchmark::State& state)
{
    Database db;
    if (!openSeeded(db, state))
        return;
    for (auto _ : state) {
        Session session;
        session.CurrentUser = QStringLiteral("admin");
        benchmark::DoNotOptimize(DeskOpening::open(db, session, QDate::currentDate()));
    }
}

void nextDocumentNumber(benchmark::State& state)
{
    Database db;
    if (!openSeeded(db, state))
        return;
    // Called repeatedly on the same database; the result is kept only to stop it being optimised
    // away.
    for (auto _ : state)
        benchmark::DoNotOptimize(DocumentNumbers::next(db, QString()));
}

// The login screen stays up for the whole benchmark; only the window constructor is timed, its
// destruction paused out.
void mainWindowConstruct(benchmark::State& state)
{
    Running run;
    if (!startSeeded(run, state))
        return;
    for (auto _ : state) {
        auto window = std::make_unique<MainWindow>(*run.ctx);
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}

// The desk without the login: built, opened, shown and painted.
void mainWindowShow(benchmark::State& state)
{
    Running run;
    if (!startSeeded(run, state))
        return;
    // Set by hand because the login that would set it is skipped.
    run.session.CurrentUser = QStringLiteral("admin");
    for (auto _ : state) {
        // The span covers the whole open; the three counters split it into construction, openDesk,
        // and show up to exposure, e.g. 40, 25 and 60 give a 125 ms span.
        const bench::Span span;
        const auto start = bench::Clock::now();
        auto window = std::make_unique<MainWindow>(*run.ctx);
        const auto built = bench::Clock::now();
        const bool opened = window->openDesk();
        const auto ready = bench::Clock::now();
        window->show();
        // If openDesk failed, the window is not waited for and the run is marked failed below.
        const bool shown = opened && bench::waitExposed(window.get());
        span.stop(state);
        const auto ms = [](auto from, auto to) { return std::chrono::duration<double, std::milli>(to - from).count(); };
        state.counters["construct_ms"] = ms(start, built);
        state.counters["open_desk_ms"] = ms(built, ready);
        state.counters["show_ms"] = ms(ready, bench::Clock::now());
        window.reset();
        // Lets the destroyed window's pending events run before the next repetition.
        QCoreApplication::processEvents();
        if (!shown) {
            state.SkipWithError("the sales desk did not open");
            break;
        }
    }
}

// A failed login with a name that does not exist against one with a wrong password: the
// two must cost the same, so that the time taken does not tell which names exist.
void failedLogin(benchmark::State& state, const QString& name)
{
    // A fresh LoginService per iteration; anything but Failed stops the benchmark, so both cases
    // time only a failed check.
    Database db;
    if (!openSeeded(db, state))
        return;
    for (auto _ : state) {
        Session session;
        LoginService login(db, session);
        if (login.check(name, QStringLiteral("wrong password")).outcome != LoginService::Outcome::Failed) {
            state.SkipWithError("the login did not fail");
            break;
        }
    }
}
// Compared with the unknown-name case below; their times are meant to match.
BENCHMARK_CAPTURE(failedLogin, wrong_password, QStringLiteral("admin"))
    ->Name("login/failed/wrong_password")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(failedLogin, unknown_name, QStringLiteral("nobody by this name"))
    ->Name("login/failed/unknown_name")
    ->Unit(benchmark::kMillisecond);

// The first start-up of the process also pays Qt's one-time costs (styles, fonts, first
// paint); registered first so that it runs first.
BENCHMARK(startupToLogin)
    ->Name("startup/to_login_screen/first_in_process")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// Same function as above, one iteration per repetition, 21 repetitions reported as aggregates once
// one-time costs are paid.
BENCHMARK(startupToLogin)
    ->Name("startup/to_login_screen")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(21)
    ->ReportAggregatesOnly(true);
// Login to the desk, timed the same way as start-up.
BENCHMARK(loginToDesk)
    ->Name("startup/login_to_main_window")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(21)
    ->ReportAggregatesOnly(true);

// The parts use automatic timing with five repetitions each.
BENCHMARK(openDatabase)->Name("startup/part/open_database")->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(passwordVerify)->Name("startup/part/password_verify")->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(deskOpening)->Name("startup/part/desk_opening")->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(nextDocumentNumber)->Name("startup/part/next_document_number")->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
// Manual time with one iteration per repetition, so each of the 11 repetitions reports one set of
// counters.
BENCHMARK(mainWindowShow)
    ->Name("startup/part/main_window_open_and_show")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(11)
    ->ReportAggregatesOnly(true);
BENCHMARK(mainWindowConstruct)->Name("startup/part/main_window_construct")->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // All set-up and running of the registered benchmarks is left to benchMain.
    return bench::benchMain(argc, argv);
}
