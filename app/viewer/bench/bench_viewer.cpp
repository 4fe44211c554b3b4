// The viewer's speed on large inputs, as figures:
//  - loading a 10 000-sample measurement (three files read, tabs filled,
//    three charts drawn) against reading its three files alone;
//  - one radio-button redraw of the level history;
//  - the nine report pictures;
//  - one sample column read as numbers, by the charts' fast path for plain
//    decimals and by QString::toDouble alone (why the fast path is kept);
//  - peak resident memory.
// Listing large archives is bench_archive's.
//   bench_viewer [SAMPLES=10000] [ROUNDS=15]
#include "data/fixtures.h"
#include "data/medicao.h"
#include "platform/localpaths.h"
#include "viewer/chartdata.h"
#include "viewer/charts/measurementcharts.h"
#include "viewer/widgets/medidas.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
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

// Median milliseconds of rounds runs of work.
double timeMs(int rounds, const std::function<void()> &work)
{
    std::vector<double> ms;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(t.nsecsElapsed() / 1e6);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return median(ms);
}

QModelIndex rowWithId(QTableView *table, int id)
{
    QAbstractItemModel *m = table->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        if (m->index(r, 0).data().toInt() == id)
            return m->index(r, 1);
    }
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int samples = argc > 1 ? atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? atoi(argv[2]) : 15;

    QTemporaryDir tmp;
    LocalPathsAt local(tmp.path());
    LocalPaths::install(&local);
    const QString archive = LocalPaths::archiveDir();
    QDir().mkpath(archive);

    // One large measurement, alone in the archive.
    Fixtures::MeasurementOptions big;
    big.seed = 1;
    big.samples = samples;
    big.identification = true;
    const QString base = Fixtures::writeMeasurement(archive, big);
    qint64 bytes = 0;
    for (const char *ext : {".head", ".dat", ".hist"})
        bytes += QFileInfo(base + ext).size();

    Medidas viewer(nullptr);
    viewer.resize(1300, 671);
    viewer.show();
    QCoreApplication::processEvents();
    viewer.findChild<QPushButton *>("pushButton_Sincronizar")->click();
    while (viewer.isListing())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    auto *table = viewer.findChild<QTableView *>("tableView");

    const double raw = timeMs(rounds, [&] {
        Medicao header, data;
        header.readHeader(base + ".head");
        data.readSamples(base + ".dat");
        data.readResults(base + ".hist");
    });
    // Each chart was looked at once, so that its plot has its real size.
    const QModelIndex row = rowWithId(table, 1);
    QMetaObject::invokeMethod(&viewer, "onTableClicked", Q_ARG(QModelIndex, row));
    auto *tabs = viewer.findChild<QTabWidget *>("tabWidget_Resultados");
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
    }
    const double load = timeMs(rounds, [&] {
        QMetaObject::invokeMethod(&viewer, "onTableClicked", Q_ARG(QModelIndex, row));
    });
    auto *nr = viewer.findChild<QRadioButton *>("radioButton_nr");
    auto *nho = viewer.findChild<QRadioButton *>("radioButton_nho");
    tabs->setCurrentIndex(3); // the history on screen
    QCoreApplication::processEvents();
    int flip = 0;
    const double redraw = timeMs(rounds, [&] { (flip++ % 2 ? nho : nr)->click(); });
    Medicao header, data;
    header.readHeader(base + ".head");
    data.readSamples(base + ".dat");
    data.readResults(base + ".hist");
    Charts::OffscreenCharts offscreen;
    const double pictures = timeMs(std::max(3, rounds / 3), [&] { offscreen.reportPictures(header, data); });

    // A load reads three such columns (history levels and peaks, histogram).
    const QVector<QString> column = data.amostra_leq_nho();
    volatile double sink = 0;  // keeps the conversions from being optimised away
    const double fastColumn = timeMs(rounds, [&] { sink = ChartData::chartValues(column).value(0); });
    const double plainColumn = timeMs(rounds, [&] {
        for (const QString &text : column)
            sink = ChartData::chartValue(text);
    });

    std::printf("measurement            %d samples, %.2f MB in three files\n", samples, bytes / 1e6);
    std::printf("read three files       %.2f ms (median of %d)\n", raw, rounds);
    std::printf("load (tabs, 3 charts)  %.2f ms\n", load);
    std::printf("load / read            %.2fx (target < 2x)\n", load / raw);
    std::printf("history redraw         %.2f ms (radio button)\n", redraw);
    std::printf("nine report pictures   %.2f ms\n", pictures);
    std::printf("column as numbers      %.2f ms fast path, %.2f ms toDouble alone (%d texts)\n", fastColumn,
                plainColumn, int(column.size()));

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak RSS               %.1f MB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
