#pragma once
// Reads a report PDF back with poppler-utils: words with their positions
// (pdftotext -bbox), page count and size (pdfinfo), pictures (pdfimages
// -list), fonts (pdffonts) and rendered pages (pdftoppm), and finds the ruled
// lines on a rendered page.
//
// Positions are given in the report's own units: points from the corner of
// the printable area, which lies 10 points in from the page's edges (the PDF
// printer's default margins).
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>
#include <QXmlStreamReader>

#include <cmath>

namespace pdf {

constexpr double kMargin = 10.0;
// "Arial" resolves to Liberation Sans, whose descent is 0.2119 of the em and
// whose ascent + descent is 1.1172 em; pdftotext's word box spans exactly
// that, so the baseline lies this fraction of the box height above its bottom.
constexpr double kDescentShare = 0.2119 / 1.1172;

inline QByteArray run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QByteArray();
    return p.readAllStandardOutput();
}

struct Word
{
    QString text;
    double x;        // left edge of the text origin
    double baseline;
    double height;   // of the word box; 1.1172 times the font size
    double right;    // right edge of the word box
};

// One drawn text: consecutive words on one baseline, joined by single spaces.
struct Text
{
    QString text;
    double x;
    double baseline;
    bool whole; // no other word follows within a few spaces' width
};

class Document
{
public:
    explicit Document(const QString &path)
        : m_path(path)
    {
        const QByteArray xml = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
        QXmlStreamReader reader(xml);
        while (!reader.atEnd()) {
            reader.readNext();
            if (!reader.isStartElement())
                continue;
            if (reader.name() == QLatin1String("page")) {
                m_pages.append(QVector<Word>());
            } else if (reader.name() == QLatin1String("word") && !m_pages.isEmpty()) {
                const auto a = reader.attributes();
                const double yMin = a.value("yMin").toDouble();
                const double yMax = a.value("yMax").toDouble();
                const double height = yMax - yMin;
                const double xMin = a.value("xMin").toDouble() - kMargin;
                const double xMax = a.value("xMax").toDouble() - kMargin;
                m_pages.last().append({reader.readElementText(), xMin, yMax - height * kDescentShare - kMargin,
                                       height, xMax});
            }
        }
    }

    int pageCount() const { return m_pages.size(); }
    const QVector<Word> &words(int page) const { return m_pages.at(page); }

    // Every run of words that reads `text`, where the run starts a drawn text.
    QVector<Text> find(int page, const QString &text) const
    {
        const QStringList tokens = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QVector<Text> found;
        if (tokens.isEmpty() || page >= m_pages.size())
            return found;
        const QVector<Word> &all = m_pages[page];
        for (const Word &first : all) {
            if (first.text != tokens[0])
                continue;
            QVector<Word> line;
            for (const Word &w : all) {
                if (std::abs(w.baseline - first.baseline) < 0.5 && w.x >= first.x - 0.01)
                    line.append(w);
            }
            std::sort(line.begin(), line.end(), [](const Word &a, const Word &b) { return a.x < b.x; });
            bool match = line.size() >= tokens.size();
            for (int i = 0; match && i < tokens.size(); ++i)
                match = line[i].text == tokens[i];
            if (match) {
                const bool whole = line.size() == tokens.size() || line[tokens.size()].x - line[tokens.size() - 1].right > 8;
                found.append({text, first.x, first.baseline, whole});
            }
        }
        return found;
    }

    // True when exactly `text` was drawn with its origin at (x, y), within
    // 0.25 units.
    bool hasAt(int page, const QString &text, double x, double y) const
    {
        for (const Text &t : find(page, text)) {
            if (t.whole && std::abs(t.x - x) < 0.25 && std::abs(t.baseline - y) < 0.25)
                return true;
        }
        return false;
    }

    // For failure messages: where `text` was found instead.
    QString where(int page, const QString &text) const
    {
        QStringList at;
        for (const Text &t : find(page, text))
            at << QStringLiteral("(%1, %2)").arg(t.x, 0, 'f', 2).arg(t.baseline, 0, 'f', 2);
        return QStringLiteral("\"%1\" on page %2 at: %3")
            .arg(text).arg(page + 1).arg(at.isEmpty() ? QStringLiteral("nowhere") : at.join(QLatin1String(", ")));
    }

    // All words of a page in reading order, joined by spaces.
    QString pageText(int page) const
    {
        QStringList parts;
        for (const Word &w : m_pages.value(page))
            parts << w.text;
        return parts.join(QLatin1Char(' '));
    }

    // Words with positions rounded to 0.01, one per line: a page's complete
    // text layout, for comparing two documents.
    QString layout(int page) const
    {
        QStringList lines;
        for (const Word &w : m_pages.value(page))
            lines << QStringLiteral("%1 %2 %3").arg(w.x, 0, 'f', 2).arg(w.baseline, 0, 'f', 2).arg(w.text);
        return lines.join(QLatin1Char('\n'));
    }

    QString path() const { return m_path; }

private:
    QString m_path;
    QVector<QVector<Word>> m_pages;
};

// "Key: value" lines of pdfinfo.
inline QString info(const QString &path, const QString &key)
{
    const QString out = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {path}));
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        if (line.startsWith(key + QLatin1Char(':')))
            return line.mid(key.size() + 1).trimmed();
    }
    return QString();
}

struct Image
{
    int page;
    int width;
    int height;
    double xPpi;
    double yPpi;
    QString encoding; // "image" (lossless), "jpeg", ...
};

inline QVector<Image> images(const QString &path)
{
    QVector<Image> out;
    const QStringList lines = QString::fromUtf8(run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}))
                                  .split(QLatin1Char('\n'));
    for (const QString &line : lines.mid(2)) {
        const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
        if (f.size() < 14 || f[2] != QLatin1String("image"))
            continue;
        out.append({f[0].toInt(), f[3].toInt(), f[4].toInt(), f[12].toDouble(), f[13].toDouble(), f[8]});
    }
    return out;
}

// Lines of pdffonts below its two heading lines.
inline QStringList fonts(const QString &path)
{
    return QString::fromUtf8(run(QStringLiteral("pdffonts"), {path})).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
}

// The page rendered at `dpi` (1-based page number as pdftoppm counts).
inline QImage render(const QString &path, int page, int dpi)
{
    QTemporaryDir dir;
    const QString prefix = dir.path() + QStringLiteral("/page");
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                     QString::number(page), QStringLiteral("-l"), QString::number(page),
                                     QStringLiteral("-singlefile"), QStringLiteral("-png"), path, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

// The colour at report position (x, y) of a page rendered at 72 dpi.
inline QColor colourAt(const QImage &page72, double x, double y)
{
    return page72.pixelColor(int(x + kMargin), int(y + kMargin));
}

// A straight ruled line: horizontal when y1 == y2, vertical when x1 == x2.
struct Segment
{
    double x1, y1, x2, y2;
    bool operator==(const Segment &o) const
    {
        return std::abs(x1 - o.x1) < 0.75 && std::abs(y1 - o.y1) < 0.75 && std::abs(x2 - o.x2) < 0.75
            && std::abs(y2 - o.y2) < 0.75;
    }
};

inline QString toString(const QVector<Segment> &segments)
{
    QStringList out;
    for (const Segment &s : segments)
        out << QStringLiteral("(%1,%2)-(%3,%4)").arg(s.x1).arg(s.y1).arg(s.x2).arg(s.y2);
    return out.join(QLatin1Char(' '));
}

// The dark straight lines of at least `minLength` points on a page rendered
// at `dpi`, in report units, rounded to the nearest half point. Text and
// light pictures do not form such runs; a 1-point line spans two pixel rows
// or columns at 144 dpi, which are merged into one line.
inline QVector<Segment> ruledLines(const QImage &page, int dpi, double minLength = 40)
{
    const double scale = 72.0 / dpi;
    const int minRun = int(minLength / scale);
    auto dark = [&](int x, int y) { return qGray(page.pixel(x, y)) < 128; };
    auto snap = [](double v) { return std::round(v * 2) / 2; };
    QVector<Segment> out;

    struct Run { int along0, along1, across; };
    auto collect = [&](bool horizontal) {
        const int lines = horizontal ? page.height() : page.width();
        const int length = horizontal ? page.width() : page.height();
        QVector<Run> runs;
        for (int a = 0; a < lines; ++a) {
            int start = -1;
            for (int b = 0; b <= length; ++b) {
                const bool d = b < length && (horizontal ? dark(b, a) : dark(a, b));
                if (d && start < 0)
                    start = b;
                if (!d && start >= 0) {
                    if (b - start >= minRun)
                        runs.append({start, b, a});
                    start = -1;
                }
            }
        }
        // Merge runs on adjacent rows (or columns) that cover the same stretch.
        QVector<bool> used(runs.size(), false);
        for (int i = 0; i < runs.size(); ++i) {
            if (used[i])
                continue;
            int lo = runs[i].across, hi = runs[i].across;
            for (int j = i + 1; j < runs.size(); ++j) {
                if (!used[j] && runs[j].across == hi + 1 && std::abs(runs[j].along0 - runs[i].along0) <= 2
                    && std::abs(runs[j].along1 - runs[i].along1) <= 2) {
                    used[j] = true;
                    hi = runs[j].across;
                }
            }
            const double across = snap((lo + hi + 1) / 2.0 * scale - kMargin);
            const double from = snap(runs[i].along0 * scale - kMargin);
            const double to = snap(runs[i].along1 * scale - kMargin);
            out.append(horizontal ? Segment{from, across, to, across} : Segment{across, from, across, to});
        }
    };
    collect(true);
    collect(false);
    return out;
}

} // namespace pdf
