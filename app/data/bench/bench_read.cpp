// Reading one measurement (.head, .dat, .hist) into a Medicao: time per read,
// its ratio to reading the same bytes raw, and heap use. Then each reader on
// files of 1, 10 and 100 MB: throughput, which must stay flat (time linear in
// the input), and the heap peak per file byte. Prints figures; it asserts
// nothing about them.
//
//   bench_read [--samples N] [--iterations N] [--scale MB,MB,...]
#include "data/fixtures.h"
#include "data/medicao.h"
#include "data/textfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#include <sys/resource.h>

// Heap accounting: the allocator entry points are replaced for this program
// only, counting live bytes and their peak, then passed on to glibc. Blocks
// freed during the count that were allocated before it make the figures a
// little low; a read frees hardly any.
extern "C" {
// Entry points of glibc's own allocator; the replacements below pass each request on to these, so
// that defining malloc, free and the rest here does not call itself.
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void *__libc_memalign(size_t, size_t);
void __libc_free(void *);
}

namespace {
// Set only around a heap measurement; while false, account returns at once and the replaced
// functions just forward.
std::atomic<bool> g_counting{false};
// Live bytes and their highest value since the last reset, both counted in usable block sizes
// rather than the sizes asked for.
std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};

// Counting only while the heap figure is taken, so that it costs the timed
// reads nothing.
void account(long long delta)
{
    // A relaxed load is enough: the flag is only switched between reads, not during one.
    if (!g_counting.load(std::memory_order_relaxed))
        return;
    // fetch_add returns the value before the addition, so adding delta again gives the live total
    // after it.
    const long long now = g_live.fetch_add(delta) + delta;
    long long peak = g_peak.load();
    // Raises the peak only when the new total exceeds it; on failure compare_exchange_weak reloads
    // peak with the stored value, so the loop ends once another thread has stored a higher peak or
    // this one has succeeded.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}
// The usable size can be larger than the size requested, and it is the same figure at allocation
// and at free, so every block adds and removes the same amount.
long long usable(void *p) { return static_cast<long long>(malloc_usable_size(p)); }
} // namespace

extern "C" {
void *malloc(size_t n)
{
    void *p = __libc_malloc(n);
    if (p)
        account(usable(p));
    return p;
}
void *calloc(size_t n, size_t size)
{
    void *p = __libc_calloc(n, size);
    if (p)
        account(usable(p));
    return p;
}
void *realloc(void *old, size_t n)
{
    // The old block's size must be read before the call, since realloc may free it.
    const long long before = old ? usable(old) : 0;
    void *p = __libc_realloc(old, n);
    // Only the growth or shrinkage is counted: a block of 64 usable bytes grown to 128 adds 64.
    // When realloc with size 0 returns null and old was non-null, the old block is counted as
    // released.
    if (p)
        account(usable(p) - before);
    else if (n == 0 && old)
        account(-before);
    return p;
}
void *memalign(size_t align, size_t n)
{
    void *p = __libc_memalign(align, n);
    if (p)
        account(usable(p));
    return p;
}
int posix_memalign(void **out, size_t align, size_t n)
{
    // Uses glibc's memalign to get the block, so it is counted like any other allocation.
    void *p = __libc_memalign(align, n);
    if (!p)
        return 12; // ENOMEM
    account(usable(p));
    *out = p;
    return 0;
}
// Routed through the counting memalign above.
void *aligned_alloc(size_t align, size_t n) { return memalign(align, n); }
void free(void *p)
{
    // The size is taken before the block goes back to glibc, after which it can no longer be asked
    // for.
    if (p)
        account(-usable(p));
    __libc_free(p);
}
}
#define HAVE_HEAP_ACCOUNTING 1
#endif

namespace {

// Runs work once untimed, then iterations times, and returns the median in milliseconds; with an
// even count the upper of the two middle times is taken. An iterations value of 0 would leave the
// vector empty; main passes at least 1.
double medianMs(const std::function<void()> &work, int iterations)
{
    std::vector<double> ms;
    work(); // warm caches
    for (int i = 0; i < iterations; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

int intArg(const QStringList &args, const QString &name, int fallback)
{
    const int i = args.indexOf(name);
    // A missing flag, or a flag with nothing after it, gives fallback; text that is not a number
    // gives 0, which main raises to 1.
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : fallback;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The part of a file after its first line.
QByteArray body(const QByteArray &file)
{
    // With no newline, indexOf gives -1 and mid(0) returns the whole file.
    return file.mid(file.indexOf('\n') + 1);
}

// prefix, then unit repeated until the file has about `size` bytes, then suffix.
QByteArray repeated(const QByteArray &prefix, const QByteArray &unit, const QByteArray &suffix, qint64 size)
{
    // Units are added while prefix, units and suffix together are still under size, so the result
    // can exceed size by up to one unit: prefix 2, unit 5, suffix 2 and size 10 give 2, 7, then 12
    // bytes of units and a 14-byte file.
    QByteArray out = prefix;
    out.reserve(int(size + unit.size() + suffix.size()));
    while (out.size() + suffix.size() < size)
        out += unit;
    return out + suffix;
}

// One reader under test: content builds a file of about the given size in that reader's format,
// and read loads such a file into a Medicao, reporting success.
struct ScaledReader
{
    const char *name;
    std::function<QByteArray(qint64 size)> content;
    std::function<bool(Medicao &, const QString &)> read;
};

// Heap peak of one read into a record made beforehand, in bytes.
long long heapPeak(const ScaledReader &reader, const QString &path)
{
#ifdef HAVE_HEAP_ACCOUNTING
    // The record is built before counting starts, so its own construction is not part of the peak.
    Medicao m;
    g_live.store(0);
    g_peak.store(0);
    g_counting.store(true);
    reader.read(m, path);
    g_counting.store(false);
    return g_peak.load();
#else
    (void)reader;
    (void)path;
    // Without glibc there are no counts; the -1 shows up as a negative heap ratio in the table.
    return -1;
#endif
}

void scaling(const QString &dir, const QString &base, const QList<int> &sizesMb)
{
    // The fixture's three files and a written configuration give each synthetic file a real first
    // line or header to start from.
    const QByteArray head = fileBytes(base + ".head");
    const QByteArray dat = fileBytes(base + ".dat");
    const QByteArray hist = fileBytes(base + ".hist");
    Fixtures::ConfigOptions configOptions;
    const QString cfgPath = dir + "/fixture.cfg";
    Fixtures::writeConfig(cfgPath, configOptions);
    const QByteArray cfg = fileBytes(cfgPath);

    const QByteArray headerEntries = head.left(head.indexOf("observacoes;"));
    const QList<ScaledReader> readers = {
        {"header (long observations)",
         [&](qint64 size) {
             return repeated(headerEntries + "observacoes;",
                             "Operador relatou ru\xed" "do de prensa; pausa \xe0" "s 12h; protetor em uso.\r\n", ";\r\n",
                             size);
         },
         [](Medicao &m, const QString &p) { return m.readHeader(p); }},
        {"samples (instrument values)",
         [&](qint64 size) { return repeated(dat.left(dat.indexOf('\n') + 1), body(dat), QByteArray(), size); },
         [](Medicao &m, const QString &p) { return m.readSamples(p); }},
        {"samples (every value distinct)",
         [&](qint64 size) {
             QByteArray out = dat.left(dat.indexOf('\n') + 1);
             out.reserve(int(size + 128));
             for (qint64 i = 0; out.size() < size; ++i) {
                 QByteArray line;
                 for (int c = 0; c < 10; ++c)
                     line += QByteArray::number(i * 10 + c) + ';';
                 out += line + "\r\n";
             }
             return out;
         },
         [](Medicao &m, const QString &p) { return m.readSamples(p); }},
        {"results (records repeated)",
         [&](qint64 size) { return repeated(hist.left(hist.indexOf('\n') + 1), body(hist), QByteArray(), size); },
         [](Medicao &m, const QString &p) { return m.readResults(p); }},
        {"results (one long ruido record)",
         [&](qint64 size) { return repeated("Resultados;\r\nruido;", "78.4;", "\r\n", size); },
         [](Medicao &m, const QString &p) { return m.readResults(p); }},
        {"configuration (after blank CR LF lines)",
         [&](qint64 size) { return repeated(QByteArray(), "\r\n", cfg, size); },
         [](Medicao &m, const QString &p) { return m.readConfig(p); }},
    };

    // The size limit is set to twice the largest requested size in bytes, so every generated file
    // can be read: scale 1,10,100 gives 200 000 000.
    TextFile::setMaxFileSize(qint64(sizesMb.isEmpty() ? 1 : *std::max_element(sizesMb.begin(), sizesMb.end())) * 2000000);
    printf("\nreaders by file size (MB = 10^6 bytes; heap peak per file byte)\n");
    printf("%-40s", "reader");
    for (int mb : sizesMb)
        printf("  %5d MB: MB/s   heap", mb);
    printf("   max/min MB/s\n");
    for (const ScaledReader &reader : readers) {
        printf("%-40s", reader.name);
        double lo = 1e300, hi = 0;
        for (int mb : sizesMb) {
            const QString path = dir + "/scaled.bin";
            QFile f(path);
            const QByteArray bytes = reader.content(qint64(mb) * 1000000);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
                printf("  cannot write %s\n", qPrintable(path));
                return;
            }
            f.close();
            // Larger files get fewer timed reads, keeping the whole run short: 3 at 100 MB, 5 at
            // 10 MB, 15 below.
            const int iterations = mb >= 100 ? 3 : mb >= 10 ? 5 : 15;
            bool ok = true;
            // Each read starts with the heap given back to the system, as the
            // first read of a file in the application does: a warm heap would
            // flatter the sizes that fit in it.
            std::vector<double> times;
            // iterations + 1 passes, the first discarded, leaves exactly iterations times, at
            // least 3, so the median below always exists.
            for (int i = 0; i <= iterations; ++i) {
#ifdef __GLIBC__
                malloc_trim(0);
#endif
                QElapsedTimer t;
                t.start();
                {
                    Medicao m;
                    // The read is written first so that it still runs after an earlier failure.
                    ok = reader.read(m, path) && ok;
                }
                if (i > 0)  // the first one warms the file cache
                    times.push_back(double(t.nsecsElapsed()) / 1e6);
            }
            std::sort(times.begin(), times.end());
            const double ms = times[times.size() / 2];
            // Megabytes per second from the median time: 10 000 000 bytes in 50 ms give 10 / 0.05
            // = 200 MB/s.
            const double rate = double(bytes.size()) / 1e6 / (ms / 1e3);
            lo = std::min(lo, rate);
            hi = std::max(hi, rate);
            // Taken in a separate read, outside the timed loop, so the counting never slows the
            // times.
            const long long peak = heapPeak(reader, path);
            // The heap figure is the peak divided by file size; "!" marks a size where any read
            // reported failure.
            printf("  %14.1f %5.1fx%s", rate, double(peak) / double(bytes.size()), ok ? "" : "!");
        }
        // Highest over lowest throughput across sizes: 1.00x means time grew in step with file
        // size.
        printf("   %5.2fx\n", hi / lo);
    }
    TextFile::setMaxFileSize(0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int samples = std::max(1, intArg(args, "--samples", 10000));
    const int iterations = std::max(1, intArg(args, "--iterations", 50));
    QList<int> scale = {1, 10, 100};
    // A non-numeric or zero entry becomes 1 MB; an empty list after --scale leaves scale empty and
    // prints a header with no size columns.
    if (const int i = args.indexOf("--scale"); i >= 0 && i + 1 < args.size()) {
        scale.clear();
        for (const QString &mb : args.at(i + 1).split(',', Qt::SkipEmptyParts))
            scale << std::max(1, mb.toInt());
    }

    QTemporaryDir dir;
    Fixtures::MeasurementOptions options;
    options.samples = samples;
    options.pauseLength = samples / 9;
    options.identification = true;
    const QString base = Fixtures::writeMeasurement(dir.path(), options);
    if (base.isEmpty()) {
        fprintf(stderr, "bench_read: cannot write the measurement into %s\n", qPrintable(dir.path()));
        return 1;
    }
    const QStringList paths = {base + ".head", base + ".dat", base + ".hist"};
    qint64 bytes = 0;
    for (const QString &p : paths)
        bytes += QFileInfo(p).size();

    // Every benchmark adds what it read to sink; main exits 1 if nothing at all was read.
    qint64 sink = 0;
    const double rawMs = medianMs([&] {
        for (const QString &p : paths) {
            QFile f(p);
            if (f.open(QIODevice::ReadOnly))
                sink += f.readAll().size();
        }
    }, iterations);
    const double decodeMs = medianMs([&] {
        for (const QString &p : paths) {
            QFile f(p);
            if (f.open(QIODevice::ReadOnly))
                sink += TextFile::decode(f.readAll()).size();
        }
    }, iterations);
    const double linesMs = medianMs([&] {
        for (const QString &p : paths)
            sink += TextFile::readLines(p).size();
    }, iterations);
    const double recordMs = medianMs([&] {
        Medicao m;
        m.readHeader(paths[0]);
        m.readSamples(paths[1]);
        m.readResults(paths[2]);
        sink += m.amostra_tempo().size();
    }, iterations);

    printf("measurement: %d samples, %lld bytes in .head/.dat/.hist, median of %d reads\n", samples,
           static_cast<long long>(bytes), iterations);
    printf("raw bytes (QFile::readAll)      %9.3f ms\n", rawMs);
    printf("decoded text (Windows-1252)     %9.3f ms   %5.2fx raw\n", decodeMs, decodeMs / rawMs);
    printf("decoded lines (TextFile)        %9.3f ms   %5.2fx raw\n", linesMs, linesMs / rawMs);
    printf("Medicao, all three files        %9.3f ms   %5.2fx raw   %5.2fx lines\n", recordMs,
           recordMs / rawMs, recordMs / linesMs);
    // Megabytes of the three files per second of a full record read.
    printf("throughput                      %9.1f MB/s\n", double(bytes) / 1e6 / (recordMs / 1e3));

#ifdef HAVE_HEAP_ACCOUNTING
    {
        g_live.store(0);
        g_peak.store(0);
        g_counting.store(true);
        const long long before = 0;
        // Allocated after counting starts, so the record's own storage is part of both figures.
        auto *m = new Medicao;
        m->readHeader(paths[0]);
        m->readSamples(paths[1]);
        m->readResults(paths[2]);
        const long long peak = g_peak.load() - before;
        // Live bytes while the record still exists: what it holds after the read, as distinct from
        // the temporary peak.
        const long long kept = g_live.load() - before;
        // Counting stops before delete, so the record's release does not lower the figure already
        // taken.
        g_counting.store(false);
        delete m;
        printf("heap: peak during read          %9.2f MB   (%.1f bytes per file byte)\n", double(peak) / 1e6,
               double(peak) / double(bytes));
        printf("heap: kept by the record        %9.2f MB\n", double(kept) / 1e6);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss, which Linux reports in kilobytes, divided by 1000.
    printf("process peak RSS                %9.2f MB\n", double(usage.ru_maxrss) / 1e3);
#endif
    scaling(dir.path(), base, scale);
    return sink > 0 ? 0 : 1;
}
