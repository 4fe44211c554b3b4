// Writing: rewriting a header whose observations run to millions of lines
// (what "Gerar Relatorio" and the evaluator stamp do), and generating
// measurements of many samples (the fixture generator behind dosedesk-cli
// fixture). For each size the time, and its ratio to the previous size:
// a writer linear in its output doubles its time when the size doubles.
// Prints figures; it asserts nothing about them (a failed write makes the
// exit status 1).
//
//   bench_write [--header N,N,...] [--fixture N,N,...] [--iterations N]
#include "data/fixtures.h"
#include "data/medicao.h"
#include "data/textfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

bool g_failed = false;

QList<int> sizesArg(const QStringList &args, const char *name, const QList<int> &fallback)
{
    const int i = args.indexOf(QLatin1String(name));
    if (i < 0 || i + 1 >= args.size())
        return fallback;
    QList<int> sizes;
    for (const QString &n : args.at(i + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        sizes << std::max(1, n.toInt());
    return sizes;
}

double medianSeconds(const std::function<bool()> &run, int iterations, bool *ok)
{
    std::vector<double> times;
    for (int i = 0; i < iterations; ++i) {
        QElapsedTimer t;
        t.start();
        *ok = run() && *ok;
        times.push_back(double(t.nsecsElapsed()) / 1e9);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// One row per size: count, bytes written, seconds, ns per line, time ratio
// to the previous size over the size ratio (1.00 = linear).
void table(const char *title, const char *unit, const QList<int> &sizes, int iterations,
           const std::function<bool(int n, qint64 *bytes)> &write)
{
    printf("\n%s\n%12s %12s %10s %12s %14s\n", title, unit, "MB written", "seconds", "ns per line",
           "time/size ratio");
    double previous = 0;
    int previousSize = 0;
    for (int n : sizes) {
        qint64 bytes = 0;
        bool ok = true;
        const double s = medianSeconds([&] { return write(n, &bytes); }, iterations, &ok);
        printf("%12d %12.1f %10.3f %12.1f", n, double(bytes) / 1e6, s, s * 1e9 / n);
        if (previous > 0)
            printf(" %14.2f", (s / previous) / (double(n) / previousSize));
        printf("%s\n", ok ? "" : "  (write failed)");
        g_failed |= !ok;
        previous = s;
        previousSize = n;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QList<int> headerSizes = sizesArg(args, "--header", {1000000, 2000000, 4000000});
    const QList<int> fixtureSizes = sizesArg(args, "--fixture", {250000, 500000, 1000000});
    const QList<int> iterationArg = sizesArg(args, "--iterations", {3});
    const int iterations = iterationArg.first();

    QTemporaryDir dir;
    const QString base = Fixtures::writeMeasurement(dir.path(), {});
    Medicao m;
    if (base.isEmpty() || !m.readHeader(base + ".head")) {
        fprintf(stderr, "bench_write: cannot make a measurement in %s\n", qPrintable(dir.path()));
        return 1;
    }
    const QString head = base + ".head";
    table("header rewrite (Medicao::writeHeader), observations of N lines", "lines", headerSizes, iterations,
          [&](int n, qint64 *bytes) {
              QString observations;
              const QString line = QStringLiteral("Operador relatou ruído de prensa, protetor em uso.\n");
              observations.reserve(n * line.size());
              for (int i = 0; i < n; ++i)
                  observations += line;
              m.setObservacoes(observations);
              const bool ok = m.writeHeader(head);
              *bytes = QFileInfo(head).size();
              return ok;
          });

    table("fixture (Fixtures::writeMeasurement), N samples", "samples", fixtureSizes, iterations,
          [&](int n, qint64 *bytes) {
              Fixtures::MeasurementOptions options;
              options.samples = n;
              options.baseName = QStringLiteral("BIG");
              const QString big = Fixtures::writeMeasurement(dir.path(), options);
              *bytes = 0;
              for (const char *ext : {".head", ".dat", ".hist"})
                  *bytes += QFileInfo(big + QLatin1String(ext)).size();
              return !big.isEmpty();
          });
    return g_failed ? 1 : 0;
}
