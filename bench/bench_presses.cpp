// Press latency of both windows, side by side with the durable-write floor of
// this machine, against the same workload on the rollback journal the table
// layer used before the write-ahead log, and its growth when the fee table
// holds 100,000 rows; and the presses' p99 while harunire-initdb --backup
// copies such a database again and again.
//
//   bench_presses [--visits N] [--scale-visits N] [--backup-visits N] [--backup-only 1] [--dir FOLDER]
//   bench_presses --memory-child multisite|sprainentry [--visits N]
//
// The databases go into a fresh folder under FOLDER (default: the folder this
// program is in), which must be on a real disk: a post's cost is its fsyncs.
// The memory child runs one window through the workload on whatever platform
// the environment names and prints its resident memory after visit 100 and
// after the last visit; bench_startup reads those lines and its peak.
#include "DurableFloor.h"
#include "Stats.h"
#include "SyncCounter.h"
#include "Workload.h"

#include "platform/Fonts.h"
#include "tables/Database.h"
#include "tables/Schema.h"
#include "tables/Table.h"
#include "tools/InitDb.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <sqlite3.h>
#include <sys/vfs.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define HARUNIRE_CALLGRIND 1
#endif

using namespace bench;

namespace {

constexpr double medianGoal = 1.3;  // times the floor of the press's posts
constexpr double speedupGoal = 2.5; // one-post presses, rollback journal against the log
constexpr double p99GoalMs = 25;
constexpr double scaleGoal = 1.2;
constexpr long tmpfsMagic = 0x01021994;

struct Options {
    int visits = 1000;
    int scaleVisits = 200;
    int backupVisits = 50;
    bool backupOnly = false;
    QString dir;
    QString memoryChild;
};

Options parse(const QStringList& args)
{
    Options o;
    o.dir = QCoreApplication::applicationDirPath();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--visits"))
            o.visits = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--scale-visits"))
            o.scaleVisits = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--backup-visits"))
            o.backupVisits = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--backup-only"))
            o.backupOnly = args[i + 1] == QLatin1String("1");
        else if (args[i] == QLatin1String("--dir"))
            o.dir = args[i + 1];
        else if (args[i] == QLatin1String("--memory-child"))
            o.memoryChild = args[i + 1];
    }
    return o;
}

bool onTmpfs(const QString& path)
{
    struct statfs fs {};
    return statfs(QFile::encodeName(path).constData(), &fs) == 0 && long(fs.f_type) == tmpfsMagic;
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A click, and everything it leaves queued, the repaint of the window
// included: the operator waits until the screen shows the result.
struct Press {
    double handler; // ms from the click to the handler's return
    double total;   // ms until the window is idle again
    double cpu;     // ms this thread ran for the whole press: the total without the wait for the disk
};

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

Press timedClick(QPushButton* button)
{
    const double cpuStart = threadCpuMs();
    const auto start = std::chrono::steady_clock::now();
    button->click();
    const double handler = msSince(start);
    QApplication::processEvents();
    const double total = msSince(start);
    return {handler, total, threadCpuMs() - cpuStart};
}

// Under callgrind (bench/instructions.sh) every measured press is counted on
// its own and named by its window, family and posts: instructions do not
// drift with the machine the way time does. Elsewhere these do nothing.
void countFromHere()
{
#ifdef HARUNIRE_CALLGRIND
    if (RUNNING_ON_VALGRIND)
        CALLGRIND_ZERO_STATS;
#endif
}

void countedAs([[maybe_unused]] const char* window, [[maybe_unused]] bool rollback, [[maybe_unused]] const char* family,
               [[maybe_unused]] int posts)
{
#ifdef HARUNIRE_CALLGRIND
    if (!RUNNING_ON_VALGRIND)
        return;
    char label[160];
    std::snprintf(label, sizeof label, "%s%s|%s|%d", window, rollback ? "-rollback" : "", family, posts);
    CALLGRIND_DUMP_STATS_AT(label);
#endif
}

QString makeDatabase(const QString& folder)
{
    if (!tools::createDatabase(folder)) {
        std::fprintf(stderr, "cannot create a database in %s\n", qPrintable(folder));
        std::exit(1);
    }
    return folder;
}

// Patients of earlier visits, stored behind the working record.
void addRows(const QString& folder, int rows)
{
    sqlite3* db = nullptr;
    const QByteArray file = tables::Database::pathIn(folder).toUtf8();
    sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const QByteArray sql =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + QByteArray::number(rows)
        + ") INSERT INTO \"料金\" (\"個人id\", \"カナ氏名\", \"氏名\", \"初検料\", \"保険料金合計\", \"一部負担金\","
          " \"窓口料金\", \"負担率\", \"年月日\") SELECT i, 'ヤマダ', '山田 花子', 15700000, 42300000, 12700000,"
          " 12700000, '３割', '2024-06-03' FROM n";
    char* error = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "cannot fill the fee table: %s\n", error ? error : "?");
        std::exit(1);
    }
    sqlite3_close(db);
}

struct Samples {
    std::vector<double> press;   // ms
    std::vector<double> handler; // ms of the press before the repaint
    std::vector<double> cpu;     // ms of the press spent running, not waiting
    std::vector<double> floor;   // ms of as many bare transactions as the press made
    std::size_t errors = 0;
    QString firstError;
};

// Presses by family and by the number of durable transactions they made: a
// toggle that withdraws a fee, or a reset of what is already empty, writes
// nothing, and mixing such presses with writing ones would blur both.
using Key = std::pair<int, int>; // family, posts

// A window on its own database, in one journal mode throughout.
struct Run {
    std::unique_ptr<Driver> driver;
    bool rollbackJournal;
};

void printBeforeAfter(const std::vector<Run>& runs, const std::vector<std::map<Key, Samples>>& samples)
{
    std::printf("\nBefore and after: the same presses on the rollback journal and on the write-ahead log\n"
                "(goal: the median one-post press at least %.1fx faster)\n\n",
                speedupGoal);
    std::printf("%-12s %5s %7s %14s %14s %8s %14s %14s  %s\n", "window", "posts", "presses", "median before",
                "median after", "speedup", "p99 before", "p99 after", "verdict");
    const std::size_t half = runs.size() / 2; // the log's runs first, then the journal's, window for window
    for (std::size_t w = 0; w < half; ++w) {
        for (const int posts : {1, 2}) {
            const auto pressesOf = [&](std::size_t run) {
                std::vector<double> presses;
                for (const auto& [key, s] : samples[run])
                    if (key.second == posts)
                        presses.insert(presses.end(), s.press.begin(), s.press.end());
                return presses;
            };
            const std::vector<double> after = pressesOf(w), before = pressesOf(w + half);
            if (after.empty() || before.empty())
                continue;
            const double speedup = median(before) / median(after);
            std::printf("%-12s %5d %7zu %14.2f %14.2f %8.2f %14.2f %14.2f  %s\n", runs[w].driver->script().program,
                        posts, after.size(), median(before), median(after), speedup, percentile(before, 0.99),
                        percentile(after, 0.99),
                        qPrintable(posts == 1 ? verdict({{"speedup", speedup >= speedupGoal}}) : QStringLiteral("-")));
        }
    }
}

void runLatency(const Options& o, const QString& folder)
{
    DurableFloor floor(folder + QStringLiteral("/floor"));
    std::vector<Run> runs;
    for (const bool rollback : {false, true}) {
        // The mode is taken when a connection opens, and the window opens
        // its tables as it is built.
        tables::Database::useRollbackJournal(rollback);
        for (const Script& script : scripts()) {
            const QString name =
                QString::fromLatin1(script.program) + (rollback ? QStringLiteral("-rollback") : QString());
            runs.push_back({std::make_unique<Driver>(script, makeDatabase(folder + u'/' + name)), rollback});
        }
    }
    DurableFloor rollbackFloor(folder + QStringLiteral("/floor-rollback"), true);
    tables::Database::useRollbackJournal(false);
    std::vector<std::map<Key, Samples>> samples(runs.size());
    for (auto& run : runs) {
        tables::Database::useRollbackJournal(run.rollbackJournal);
        run.driver->runVisit(0, [](int, QPushButton* button) { timedClick(button); }); // warm-up, not counted
    }

    for (int visit = 1; visit <= o.visits; ++visit) {
        for (std::size_t w = 0; w < runs.size(); ++w) {
            tables::Database::useRollbackJournal(runs[w].rollbackJournal);
            DurableFloor& itsFloor = runs[w].rollbackJournal ? rollbackFloor : floor;
            runs[w].driver->runVisit(visit, [&](int family, QPushButton* button) {
                const long long commitsBefore = durableCommits();
                const std::size_t errorsBefore = errorsShown().size();
                countFromHere();
                const Press press = timedClick(button);
                const int posts = int(durableCommits() - commitsBefore);
                const Script& script = runs[w].driver->script();
                countedAs(script.program, runs[w].rollbackJournal, script.families[family].name, posts);
                Samples& s = samples[w][{family, posts}];
                s.press.push_back(press.total);
                s.handler.push_back(press.handler);
                s.cpu.push_back(press.cpu);
                s.floor.push_back(posts ? itsFloor.run(posts) : 0.0);
                if (errorsShown().size() > errorsBefore) {
                    if (!s.errors)
                        s.firstError = errorsShown()[errorsBefore];
                    s.errors += errorsShown().size() - errorsBefore;
                }
            });
        }
        if (visit % 100 == 0)
            std::fprintf(stderr, "  press latency: visit %d of %d\n", visit, o.visits);
    }
    tables::Database::useRollbackJournal(false);

    std::vector<double> oneTransaction, oneRollback;
    for (int i = 0; i < 200; ++i) {
        oneTransaction.push_back(floor.run(1));
        oneRollback.push_back(rollbackFloor.run(1));
    }
    std::printf("\nPress latency: %d visits through both windows (offscreen), databases in %s\n", o.visits,
                qPrintable(folder));
    std::printf("floor: one durable transaction (write-ahead log) takes %.2f ms (median), %.2f ms (p99) back to back;\n"
                "       with the rollback journal %.2f ms (median), %.2f ms (p99)\n",
                median(oneTransaction), percentile(oneTransaction, 0.99), median(oneRollback),
                percentile(oneRollback, 0.99));
    std::printf("goals: median <= %.1f x the floor of the same number of posts; p99 <= %.0f ms\n\n", medianGoal,
                p99GoalMs);
    std::printf("%-12s %-24s %5s %7s %8s %8s %8s %8s %6s %8s %8s  %s\n", "window", "family", "posts", "presses",
                "median", "handler", "cpu", "floor", "ratio", "p99", "floor99", "verdict");
    for (std::size_t w = 0; w < runs.size(); ++w) {
        if (runs[w].rollbackJournal)
            continue;
        const Script& script = runs[w].driver->script();
        for (const auto& [key, s] : samples[w]) {
            const double med = median(s.press), p99 = percentile(s.press, 0.99);
            const double floorMed = median(s.floor), floorP99 = percentile(s.floor, 0.99);
            const bool medianMet = key.second == 0 || med <= medianGoal * floorMed;
            const bool p99Met = p99 <= p99GoalMs;
            QString verdict = bench::verdict({{"median", medianMet}, {"p99", p99Met}});
            if (s.errors)
                verdict += QStringLiteral("  (%1 error boxes, first: %2)").arg(s.errors).arg(s.firstError);
            const QString ratio = key.second ? QString::number(med / floorMed, 'f', 2) : QStringLiteral("-");
            std::printf("%-12s %-24s %5d %7zu %8.3f %8.3f %8.3f %8.3f %6s %8.2f %8.2f  %s\n", script.program,
                        script.families[key.first].name, key.second, s.press.size(), med, median(s.handler),
                        median(s.cpu), floorMed, qPrintable(ratio), p99, floorP99, qPrintable(verdict));
        }
    }
    std::printf("(ms; a family's presses are split by the durable transactions (posts) they made; handler = the\n"
                " press without the repaint; cpu = the time the press ran rather than waited for the disk;\n"
                " floor = as many bare transactions, timed right after each press)\n");
    printBeforeAfter(runs, samples);
}

// The window's presses while harunire-initdb copies a database of 100,000
// visits' rows again and again through the online backup: the copy reads a
// snapshot beside the log, so the window's posts must not wait for it.
void runBackupUnderPresses(const Options& o, const QString& folder)
{
    constexpr int rows = 100000;
    const Script& script = scripts().front();
    const QString root = folder + QStringLiteral("/backup-root");
    const QString data = makeDatabase(root + QStringLiteral("/sa"));
    addRows(data, rows);
    Driver driver(script, data);
    driver.runVisit(0, [](int, QPushButton* button) { timedClick(button); });
    QProcess copier;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HARUNIRE_ROOT"), root);
    copier.setProcessEnvironment(env);
    const QString initdb = QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/harunire-initdb");
    const QString copy = folder + QStringLiteral("/copy.sqlite3");
    std::vector<double> during, alone;
    int copies = 0, failed = 0;
    for (int visit = 1; visit <= o.backupVisits; ++visit) {
        driver.runVisit(visit, [&](int, QPushButton* button) {
            if (copier.state() == QProcess::NotRunning) {
                if (copies > 0 && copier.exitCode() != 0)
                    ++failed;
                copier.start(initdb, {QStringLiteral("--backup"), copy});
                copier.waitForStarted();
                ++copies;
            }
            const double ms = timedClick(button).total;
            (copier.state() == QProcess::Running ? during : alone).push_back(ms);
        });
    }
    copier.waitForFinished(60000);
    std::printf("\nBackup while posting: %d copies of a database of %d rows taken during %d visits (%d failed)\n"
                "(goal: p99 of the presses made while a copy ran <= %.0f ms)\n\n",
                copies, rows, o.backupVisits, failed, p99GoalMs);
    std::printf("%-12s %9s %8s %8s  %s\n", "window", "presses", "median", "p99", "verdict");
    const double p99 = percentile(during, 0.99);
    std::printf("%-12s %9zu %8.2f %8.2f  %s\n", script.program, during.size(), median(during), p99,
                p99 <= p99GoalMs && failed == 0 ? "ok" : "MISS");
}

void runScale(const Options& o, const QString& folder)
{
    constexpr int rows = 100000;
    struct Pair {
        std::unique_ptr<Driver> small, large;
        std::map<int, std::vector<double>> smallPresses, largePresses; // by posts
    };
    std::vector<Pair> pairs;
    for (const Script& script : scripts()) {
        const QString program = QString::fromLatin1(script.program);
        const QString large = makeDatabase(folder + QStringLiteral("/large-") + program);
        addRows(large, rows);
        pairs.push_back({std::make_unique<Driver>(script, makeDatabase(folder + QStringLiteral("/small-") + program)),
                         std::make_unique<Driver>(script, large),
                         {},
                         {}});
    }
    for (Pair& p : pairs) {
        for (Driver* d : {p.small.get(), p.large.get()})
            d->runVisit(0, [](int, QPushButton* button) { timedClick(button); });
    }
    const auto into = [](std::map<int, std::vector<double>>& presses) {
        return [&presses](int, QPushButton* button) {
            const long long before = durableCommits();
            const double ms = timedClick(button).total;
            presses[int(durableCommits() - before)].push_back(ms);
        };
    };
    for (int visit = 1; visit <= o.scaleVisits; ++visit) {
        for (Pair& p : pairs) {
            p.small->runVisit(visit, into(p.smallPresses));
            p.large->runVisit(visit, into(p.largePresses));
        }
        if (visit % 50 == 0)
            std::fprintf(stderr, "  scale: visit %d of %d\n", visit, o.scaleVisits);
    }
    std::printf("\nScale: every press of %d visits, fee table of %d rows against one row, by posts per press\n"
                "(goal: median <= %.1fx)\n\n",
                o.scaleVisits, rows, scaleGoal);
    std::printf("%-12s %5s %7s %12s %12s %6s %12s %12s %6s  %s\n", "window", "posts", "presses", "median 1 row",
                "median 100k", "ratio", "p99 1 row", "p99 100k", "ratio", "verdict");
    for (const Pair& p : pairs) {
        for (const auto& [posts, small] : p.smallPresses) {
            const auto found = p.largePresses.find(posts);
            if (found == p.largePresses.end())
                continue;
            const std::vector<double>& large = found->second;
            const double ms = median(small), ml = median(large);
            const double ps = percentile(small, 0.99), pl = percentile(large, 0.99);
            std::printf("%-12s %5d %7zu %12.2f %12.2f %6.2f %12.2f %12.2f %6.2f  %s\n", p.small->script().program,
                        posts, small.size(), ms, ml, ml / ms, ps, pl, pl / ps,
                        qPrintable(verdict({{"median", ml <= scaleGoal * ms}})));
        }
    }
}

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

int runMemoryChild(const Options& o, const QString& folder)
{
    const Script* script = nullptr;
    for (const Script& s : scripts())
        if (o.memoryChild == QLatin1String(s.program))
            script = &s;
    if (!script) {
        std::fprintf(stderr, "no window named %s\n", qPrintable(o.memoryChild));
        return 2;
    }
    Driver driver(*script, makeDatabase(folder + QStringLiteral("/sa")));
    // Closing ends the program; a window shown again after every close would
    // leave Qt a focus connection per visit that the program never makes.
    const auto press = [script](int family, QPushButton* button) {
        if (QByteArray(script->families[family].name) != "close")
            timedClick(button);
    };
    for (int visit = 1; visit <= o.visits; ++visit) {
        driver.runVisit(visit, press);
        if (visit == 100 || visit == o.visits)
            std::printf("resident after visit %d: %ld kB\n", visit, residentKb());
    }
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const bool memoryChild = args.contains(QLatin1String("--memory-child"));
    if (!memoryChild)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    countDurableCommits(); // before any connection opens
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false); // the close buttons are pressed too
    platform::installFonts();
    installSeams();
    const Options o = parse(args);

    if (memoryChild) {
        // Resident memory does not depend on the disk, and a RAM disk lets
        // the 1,000 visits run in seconds instead of minutes.
        const QString base = onTmpfs(QStringLiteral("/dev/shm")) ? QStringLiteral("/dev/shm") : o.dir;
        QTemporaryDir dir(base + QStringLiteral("/harunire-memory-XXXXXX"));
        return runMemoryChild(o, dir.path());
    }

    QTemporaryDir dir(o.dir + QStringLiteral("/bench-XXXXXX"));
    if (o.backupVisits > 0 && !onTmpfs(o.dir)) {
        runBackupUnderPresses(o, dir.path());
        if (o.backupOnly)
            return 0;
    }
    if (!dir.isValid() || onTmpfs(dir.path())) {
        std::fprintf(stderr, "%s is not a folder on a real disk; name one with --dir\n", qPrintable(o.dir));
        return 2;
    }
    runLatency(o, dir.path());
    if (o.scaleVisits > 0)
        runScale(o, dir.path());
    return 0;
}
