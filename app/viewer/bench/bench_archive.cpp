// Archives of many measurements, as figures. For each size:
//  - making the archive with dosedesk-cli fixture (one process, --count);
//  - reading its header files raw (open, read, close), the yardstick;
//  - the cold listing (no cache: every header and .hist read, the cache
//    written) as a ratio to the raw read, target <= 3x;
//  - the warm listing (cache valid: the folder scanned, nothing read), target
//    under 1 s at 100 000, and as a ratio to the cold one;
//  - putting the rows into the viewer's table (model, filter proxy, view);
//  - one keystroke's filter of that table (typing "jose antonio" and
//    deleting it again, one character at a time), target under 50 ms at
//    100 000 rows;
//  - the peak resident memory so far.
//   bench_archive [--sizes 1000,10000,100000] [--rounds N] [--keep DIR]
#include "viewer/archivefilter.h"
#include "viewer/archivelisting.h"
#include "viewer/archivetable.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double msOf(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> sizes{1000, 10000, 100000};
    int rounds = 3;
    QString keep;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--sizes")) {
            sizes.clear();
            for (const QString &n : args[i + 1].split(QLatin1Char(',')))
                sizes << n.toInt();
        } else if (args[i] == QLatin1String("--rounds")) {
            rounds = std::max(1, args[i + 1].toInt());
        } else if (args[i] == QLatin1String("--keep")) {
            keep = args[i + 1];
        }
    }

    QTemporaryDir tmp(keep.isEmpty() ? QDir::tempPath() + QStringLiteral("/bench_archive-XXXXXX") : keep + QStringLiteral("/XXXXXX"));
    const QString cacheDir = tmp.filePath(QStringLiteral("cache"));
    std::printf("%-8s %9s %9s %9s %7s %9s %7s %9s %11s %9s\n", "size", "make s", "raw ms", "cold ms", "cold/", "warm ms",
                "warm/", "table ms", "key ms med", "peak MB");
    std::printf("%-8s %9s %9s %9s %7s %9s %7s %9s %11s %9s\n", "", "", "", "", "raw", "", "cold", "", "(max)", "");

    for (const int size : qAsConst(sizes)) {
        const QString archive = tmp.filePath(QStringLiteral("archive-%1").arg(size));
        QElapsedTimer made;
        made.start();
        // The archive as the command line makes it: headers with the
        // identification, a short .dat (only headers and .hist are listed).
        QProcess fixture;
        fixture.start(QStringLiteral(DOSEDESK_CLI),
                      {QStringLiteral("fixture"), archive, QStringLiteral("--count"), QString::number(size),
                       QStringLiteral("--samples"), QStringLiteral("5"), QStringLiteral("--pause-length"),
                       QStringLiteral("0"), QStringLiteral("--identification"), QStringLiteral("--no-sync")});
        if (!fixture.waitForFinished(-1) || fixture.exitCode() != 0) {
            std::fprintf(stderr, "fixture failed: %s\n", fixture.readAllStandardError().constData());
            return 1;
        }
        const double makeS = made.nsecsElapsed() / 1e9;

        std::vector<double> raw, cold, warm;
        qint64 bytes = 0;
        QVector<StoredMeasurement> rows;
        for (int r = 0; r < rounds; ++r) {
            raw.push_back(msOf([&] {
                bytes = 0;
                for (const QString &h : QDir(archive).entryList({QStringLiteral("*.head")}, QDir::Files)) {
                    QFile f(archive + QLatin1Char('/') + h);
                    if (f.open(QIODevice::ReadOnly))
                        bytes += f.readAll().size();
                }
            }));
            QDir(cacheDir).removeRecursively();
            cold.push_back(msOf([&] { rows = ArchiveListing::list(archive, {cacheDir, {}}); }));
            ArchiveListing::Counts counts;
            warm.push_back(msOf([&] { rows = ArchiveListing::list(archive, {cacheDir, {}}, &counts); }));
            if (!counts.cacheUsed || counts.headersRead != 0 || rows.size() != size) {
                std::fprintf(stderr, "the warm listing read files or lost rows\n");
                return 1;
            }
        }

        // The viewer's table: its model, the search proxy and a view.
        ArchiveTableModel model;
        model.setHeaderLabels(QVector<QString>(ArchiveTableModel::ColumnCount, QStringLiteral("c")).toList());
        ArchiveFilterModel proxy(&model);
        // Set up as the viewer sets up its table.
        QTableView view;
        view.resize(1300, 400);
        view.setModel(&proxy);
        view.verticalHeader()->setDefaultSectionSize(10);
        view.verticalHeader()->hide();
        view.horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.setSortingEnabled(true);
        view.show();
        QCoreApplication::processEvents();
        const double table = msOf([&] {
            model.setRows(rows);
            QCoreApplication::processEvents();
        });
        const QString typed = QStringLiteral("jose antonio");
        std::vector<double> keys;
        int shown = 0;
        for (int n = 1; n <= typed.size(); ++n) {
            keys.push_back(msOf([&] {
                proxy.setFilter(ArchiveFilter(typed.left(n), QDate(), QDate()));
                QCoreApplication::processEvents();
            }));
            if (n == typed.size())
                shown = proxy.rowCount();
        }
        for (int n = typed.size() - 1; n >= 0; --n)
            keys.push_back(msOf([&] {
                proxy.setFilter(ArchiveFilter(typed.left(n), QDate(), QDate()));
                QCoreApplication::processEvents();
            }));
        const double rawMs = median(raw), coldMs = median(cold), warmMs = median(warm);
        std::printf("%-8d %9.1f %9.1f %9.1f %6.2fx %9.1f %6.2fx %9.1f %5.1f (%4.1f) %9.1f\n", size, makeS, rawMs,
                    coldMs, coldMs / rawMs, warmMs, warmMs / coldMs, table, median(keys),
                    *std::max_element(keys.begin(), keys.end()), peakRssMb());
        std::printf("         %lld header bytes; \"%s\" shows %d rows\n", (long long)bytes, qPrintable(typed), shown);
        std::fflush(stdout);
        QDir(archive).removeRecursively();
    }
    return 0;
}
