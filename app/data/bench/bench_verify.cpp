// Verifying a measurement against its own time history: reading its three
// files and recomputing the three profiles, as a ratio to reading the files
// alone (target: at most 1.2x for 10 000 samples). Prints figures; it
// asserts nothing about them.
//
//   bench_verify [--samples N] [--iterations N]
#include "data/exclusions.h"
#include "data/fixtures.h"
#include "data/medicao.h"
#include "data/recomputation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Median in milliseconds of iterations timed runs, with no untimed warm-up; with an even count the
// upper middle time is taken.
double medianMs(int iterations, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < iterations; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int samples = 10000, iterations = 31;
    const QStringList args = app.arguments();
    // Arguments are read in pairs from the first one on, so an unknown flag also skips the token
    // after it; --samples is taken as given, while --iterations is raised to at least 1 so the
    // median always has a time.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--samples"))
            samples = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--iterations"))
            iterations = std::max(1, args[i + 1].toInt());
    }
    QTemporaryDir dir;
    Fixtures::MeasurementOptions o;
    o.samples = samples;
    const QString base = Fixtures::writeMeasurement(dir.path(), o);
    if (base.isEmpty()) {
        std::fprintf(stderr, "cannot write the measurement\n");
        return 1;
    }
    auto read = [&](Medicao &m) {
        m.readHeader(base + ".head");
        m.readSamples(base + ".dat");
        m.readResults(base + ".hist");
    };
    // Each benchmark adds to sink from what it computed, so the work has a result that is used.
    int sink = 0;
    const double readMs = medianMs(iterations, [&] {
        Medicao m;
        read(m);
        sink += m.amostra_tempo().size();
    });
    const double checkMs = medianMs(iterations, [&] {
        Medicao m;
        read(m);
        const Recomputation::Result r = Recomputation::compute(m, m);
        // Disagreements for each of the three profiles, 0 to 2, are counted.
        for (int p = 0; p < 3; ++p)
            sink += Recomputation::disagreements(r, m, p).size();
    });
    Recomputation::Options excluding;
    // Two exclusion ranges with bounds written as multiples of 3600, the first 32 400 to 36 000
    // with a label, the second 50 400 to 51 000 with an empty one.
    excluding.exclusions = {{9 * 3600, 10 * 3600, QStringLiteral("a")}, {14 * 3600, 14 * 3600 + 600, QString()}};
    const double recomputeMs = medianMs(iterations, [&] {
        Medicao m;
        read(m);
        sink += Recomputation::compute(m, m, excluding).countedSamples;
    });
    std::printf("verification of a %d-sample measurement (median of %d)\n", samples, iterations);
    std::printf("  read .head .dat .hist           %8.2f ms\n", readMs);
    std::printf("  read + check three profiles     %8.2f ms  %.2fx the read (target <= 1.2x)\n", checkMs,
                checkMs / readMs);
    std::printf("  read + recompute, two ranges    %8.2f ms  %.2fx the read\n", recomputeMs, recomputeMs / readMs);
    // sink only grows from 0, so the exit status is 0.
    return sink < 0;
}
