// The sample table: one row per sample, in blocks of 57 rows standing side by
// side, as many blocks a page as the number of selected profiles allows.
#include "report/pages/reportpages.h"

#include "report/pages/reportstate.h"

#include <QObject>
#include <QPrinter>

#include <algorithm>

namespace {

// x positions of one block; the profile entries follow the selection order.
struct Block
{
    // x positions for one block: the time column, then for each profile index j its name heading,
    // average column and peak column.
    int time;
    int heading[3];
    int average[3];
    int peak[3];
};

// One table arrangement. `grid` holds the x positions of the vertical rules, each drawn from y 105
// to 817.
struct TableLayout
{
    QVector<Block> blocks;
    QVector<int> grid;
    int blockChangeLimit; // a full block gives way to the next while k <= this
    int newPageAfter;     // a full block starts a new page once k > this
};

// Takes 1 to 3 profiles and returns the arrangement with 4, 3 or 2 blocks. Fewer profiles leave
// room for more blocks.
const TableLayout &layoutFor(int profileCount)
{
    static const TableLayout layouts[] = {
        {{{42, {92}, {85}, {115}},
          {175, {225}, {218}, {248}},
          {307, {357}, {350}, {380}},
          {440, {490}, {482}, {513}}},
         {35, 75, 140, 168, 208, 273, 300, 340, 405, 433, 473, 538},
         224, 225},
        {{{27, {77, 145}, {70, 135}, {100, 165}},
          {210, {260, 328}, {253, 318}, {283, 348}},
          {392, {442, 510}, {435, 500}, {465, 530}}},
         {20, 60, 125, 190, 203, 243, 308, 373, 385, 425, 490, 555},
         154, 155},
        {{{32, {82, 150, 215}, {75, 140, 205}, {105, 170, 235}},
          {322, {372, 440, 505}, {365, 430, 495}, {395, 460, 525}}},
         {25, 65, 130, 195, 260, 315, 355, 420, 485, 550},
         105, 106},
    };
    // profileCount must be between 1 and 3. Both callers keep it in that range: sampleTablePages
    // checks it, and drawSampleTable passes a non-empty columns.size() of at most 3.
    return layouts[profileCount - 1];
}

struct ProfileColumns
{
    QString name;
    QString averageHeading;
    QVector<QString> average;
    QVector<QString> peak;
};

// Rows of one block: baselines 142 to 814, 12 apart.
constexpr int kRowsPerBlock = 57;

} // namespace

int ReportPages::sampleTablePages(int samples, int profileCount)
{
    if (profileCount < 1 || profileCount > 3)
        return 1;
    // Each block holds 57 rows, so 2 profiles (3 blocks) fit 171 rows a page; 200 samples then
    // take (200 + 170) / 171 = 2 pages.
    const int rowsPerPage = kRowsPerBlock * int(layoutFor(profileCount).blocks.size());
    // Zero samples still count as one page, because the headings are always drawn.
    return std::max(1, (samples + rowsPerPage - 1) / rowsPerPage);
}

void ReportPages::drawSampleTable(QPrinter &printer, const QVector<bool> &profiles)
{
    const ReportState &state = reportState();

    QVector<ProfileColumns> columns;
    // Columns keep the fixed profile order, and only selected profiles get one. An index missing
    // from `profiles` counts as unselected.
    for (int p = 0; p < 3; ++p) {
        if (!profiles.value(p, false))
            continue;
        if (p == 0) {
            columns.append({QStringLiteral("NHO - 01"), QStringLiteral("Leq"), record.amostra_leq_nho(),
                            record.amostra_pico_nho()});
        } else if (p == 1) {
            columns.append({QStringLiteral("NR - 15"), QStringLiteral("Lavg"), record.amostra_lavg_nr(),
                            record.amostra_pico_nr()});
        } else if (record.taxa_troca() == QLatin1String("3")) {
            columns.append({QObject::tr("Usuário"), QStringLiteral("Leq"), record.amostra_leq_usuario(),
                            record.amostra_pico_usuario()});
        } else {
            columns.append({QObject::tr("Usuário"), QStringLiteral("Lavg"), record.amostra_lavg_usuario(),
                            record.amostra_pico_usuario()});
        }
    }
    // With no profile selected nothing is drawn, not even a page header.
    if (columns.isEmpty())
        return;

    const TableLayout &layout = layoutFor(columns.size());
    const QVector<QString> time = record.amostra_tempo();
    const QFont headingFont(QStringLiteral("Arial"), 8, 75, false);
    const QFont cellFont(QStringLiteral("Arial"), 8, 50, false);
    const int pitch = state.rowPitch - 8;
    const QString timeHeading = QObject::tr("Tempo");
    const QString peakHeading = QStringLiteral("Peak");

    int y = 0;
    int k = 0;
    // Draws the page header and the column headings, then puts y back on the first row and k back
    // to 0. k counts rows drawn on the current page.
    auto startPage = [&] {
        drawPageHeader();
        painter.setFont(state.titleFont);
        painter.drawText(QPointF(267, 90), QObject::tr("Tabela"));
        painter.setFont(headingFont);
        for (const Block &block : layout.blocks) {
            for (int j = 0; j < columns.size(); ++j)
                painter.drawText(QPointF(block.heading[j], 115), columns[j].name);
        }
        const int headingY = state.rowPitch + 110;
        for (const Block &block : layout.blocks) {
            painter.drawText(QPointF(block.time, headingY), timeHeading);
            for (int j = 0; j < columns.size(); ++j) {
                painter.drawText(QPointF(block.average[j], headingY), columns[j].averageHeading);
                painter.drawText(QPointF(block.peak[j], headingY), peakHeading);
            }
        }
        painter.setFont(cellFont);
        y = headingY + pitch;
        k = 0;
    };
    QVector<QLine> grid;
    for (int x : layout.grid)
        grid.append(QLine(x, 105, x, 817));

    startPage();
    const int firstRowY = y;
    const int lastBlock = layout.blocks.size() - 1;
    const int samples = time.size();
    for (int i = 0; i < samples; ++i) {
        // Once y passes the bottom, the next row goes back to the top row of the following block,
        // as long as k is within the limit.
        if (y > 819 && k <= layout.blockChangeLimit)
            y = firstRowY;
        // k / 57 picks the block: rows 0–56 go in block 0 and rows 57–113 in block 1. qMin keeps
        // the index at the last block.
        const Block &block = layout.blocks[qMin(k / kRowsPerBlock, lastBlock)];
        painter.drawText(QPointF(block.time, y), time[i]);
        for (int j = 0; j < columns.size(); ++j) {
            painter.drawText(QPointF(block.average[j], y), columns[j].average.value(i));
            painter.drawText(QPointF(block.peak[j], y), columns[j].peak.value(i));
        }
        ++k;
        y += pitch;
        // A page ends only when more samples remain, so the last page is never blank. The rules
        // are drawn before the page changes.
        if (y > 819 && k > layout.newPageAfter && i + 1 < samples) {
            painter.drawLines(grid);
            printer.newPage();
            startPage();
        }
    }
    // Draws the rules on the final page.
    painter.drawLines(grid);
}
