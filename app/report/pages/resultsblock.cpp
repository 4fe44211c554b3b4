// Page 1's settings and results block: one column per selected profile.
#include "report/pages/reportpages.h"

#include "report/pages/reportstate.h"

#include <QObject>
#include <QTime>

#include <functional>

// An example of the rounding: 3725499 ms gives 3725 s and 3725500 ms gives 3726 s. With 3725 s the
// time is built as 1 h, 62 − 60 = 2 min and 5 s, printing "01:02:05". Text that is not a number
// reads as 0. An hour count of 24 or more, or a negative remainder, makes the QTime invalid, and
// its text is then empty.
QString formatDuration(const QString &milliseconds)
{
    const int ms = milliseconds.toInt(nullptr, 10);
    const int s = ms / 1000 + (ms % 1000 > 499 ? 1 : 0);
    return QTime(s / 3600, s / 60 - (s / 3600) * 60, s % 60, ms % 1000).toString(QStringLiteral("hh:mm:ss"));
}

// The vector holds profile indices (0 NHO-01, 1 NR-15, 2 Usuário). Each one's position in the
// vector picks its column, and its value picks its heading and texts.
void ReportPages::drawResultsAllProfiles()
{
    drawResults({0, 1, 2});
}

void ReportPages::drawResultsTwoProfiles(int first, int second)
{
    drawResults({first, second});
}

void ReportPages::drawResultsOneProfile(int profile)
{
    drawResults({profile});
}

// Columns stand 100 units apart; the grid lines and a few labels differ
// between the three-column block and the narrower ones.
void ReportPages::drawResults(const QVector<int> &columns)
{
    // This writes settingsRowY and resultsRowY into the shared state, so they hold the last
    // baselines drawn.
    ReportState &state = reportState();
    const bool all = columns.size() == 3;
    const int n = columns.size();
    // Column c sits 100 units right of the row's first x: with first x 230, column 2 stands at
    // 430.
    auto x = [](int first, int column) { return first + 100 * column; };
    auto verticals = [this](const QVector<int> &xs, int top, int bottom) {
        QVector<QLine> lines;
        for (int at : xs)
            lines.append(QLine(at, top, at, bottom));
        painter.drawLines(lines);
    };

    const QString heading[] = {QStringLiteral("NHO - 01"), QStringLiteral("NR - 15"), QObject::tr("Usuário")};

    // Settings
    painter.drawLine(QLine(50, 260, 500, 260));
    painter.setFont(state.titleFont);
    painter.drawText(QPointF(255, 275), QObject::tr("Configuração:"));
    painter.setFont(state.textFont);
    // There are n + 1 lines around n columns. One profile keeps 213 and 305. The lines reach y
    // 450, where the six settings rows end.
    verticals(QVector<int>{213, 305, 405, 505}.mid(0, n + 1), 295, 450);

    // It is reset on every call because the rows below add to it.
    state.settingsRowY = 300;
    painter.drawText(QPointF(50, state.settingsRowY), QObject::tr("Dados:"));
    for (int c = 0; c < n; ++c)
        painter.drawText(QPointF(x(230, c), state.settingsRowY), heading[columns[c]]);

    // The two fixed profiles always show slow weighting. For Usuário the code "f" means fast and
    // "s" means slow, and any other code shows impulse. The three-column block drops the space
    // before the parenthesis.
    auto timeWeighting = [&](int profile) {
        if (profile != 2)
            return QObject::tr("Lento(S)");
        const QString code = record.ponderacao_tempo();
        if (code == QLatin1String("f"))
            return all ? QObject::tr("Rápida(F)") : QObject::tr("Rápida (F)");
        if (code == QLatin1String("s"))
            return all ? QObject::tr("Lento(S)") : QObject::tr("Lento (S)");
        return all ? QObject::tr("Impulso(I)") : QObject::tr("Impulso (I)");
    };
    // The fixed profiles take the given literal texts. Only Usuário takes the value read from the
    // record.
    auto fixedOr = [](int profile, const char *nho, const char *nr, const QString &user) {
        return profile == 0 ? QString::fromLatin1(nho) : profile == 1 ? QString::fromLatin1(nr) : user;
    };
    struct SettingsRow {
        QString label;
        int firstX;
        std::function<QString(int)> value;
    };
    const SettingsRow settings[] = {
        {QObject::tr("Ponderação Temporal:"), 230, timeWeighting},
        {QObject::tr("Ponderação em Frequência:"), 250,
         [&](int p) { return fixedOr(p, "A", "A", record.ponderacao_frequencia().toUpper()); }},
        {QObject::tr("Nível Limiar:"), 245, [&](int p) { return fixedOr(p, "80", "80", record.limiar_nivel()); }},
        {QObject::tr("Nível de Critério:"), 245,
         [&](int p) { return fixedOr(p, "85", "85", record.nivel_criterio()); }},
        {QObject::tr("Taxa de Troca:"), 250, [&](int p) { return fixedOr(p, "3", "5", record.taxa_troca()); }},
        {QObject::tr("Excedência:"), 240, [&](int p) { return fixedOr(p, "115", "115", record.exceedance()); }},
    };
    for (const SettingsRow &row : settings) {
        // Each row moves down rowPitch + 5. With the pitch of 20 that paint sets, this is 25 a
        // row, so the sixth row lands at 300 + 6 × 25 = 450.
        state.settingsRowY += state.rowPitch + 5;
        painter.drawText(QPointF(50, state.settingsRowY), row.label);
        for (int c = 0; c < n; ++c)
            painter.drawText(QPointF(x(row.firstX, c), state.settingsRowY), row.value(columns[c]));
    }

    // Results
    // The exceedance counter and time exist once for the two fixed profiles
    // and once for Usuário.
    const QString count = record.exceedanceCount();
    const QString countUser = record.exceedanceCountUser();
    const QString time = formatDuration(record.exceedanceTempo());
    const QString timeUser = formatDuration(record.exceedanceTempoUser());
    // Each field yields the three profiles' texts, indexed by profile, so the columns can pick
    // from them in any order.
    QVector<ResultsRow> results = resultsRows([this](int q) { return record.profileResult(q); });
    // Profiles 0 and 1 share the fixed counter and profile 2 takes the user one.
    results.append({all ? QObject::tr("Contador excedência:") : QObject::tr("Contador Excedência:"), 235,
                    {count, count, countUser}});
    results.append({QObject::tr("Tempo de excedência:"), 215, {time, time, timeUser}});
    drawResultsGrid(columns, QObject::tr("Resultados:"), 255, results);
}

QVector<ReportPages::ResultsRow> ReportPages::resultsRows(const std::function<QVector<QString>(int)> &values)
{
    // These are twelve rows, always in this order. drawResults appends two more after them.
    return {
        {QObject::tr("Dose [%]:"), 225, values(Medicao::R_dose)},
        {QObject::tr("Dose Projetada [%]:"), 225, values(Medicao::R_dose_projetada)},
        {QStringLiteral("Lavg/Leq [dB]:"), 225, values(Medicao::R_lavg)},
        {QStringLiteral("NE [dB]:"), 225, values(Medicao::R_ne)},
        {QStringLiteral("NEN [dB]:"), 225, values(Medicao::R_nen)},
        {QStringLiteral("TWA [dB]:"), 225, values(Medicao::R_twa)},
        {QStringLiteral("pTWA [dB]:"), 225, values(Medicao::R_ptwa)},
        {QStringLiteral("Exph:"), 223, values(Medicao::R_exp)},
        {QStringLiteral("Lmax:"), 225, values(Medicao::R_lmax)},
        {QStringLiteral("tLmax:"), 215, values(Medicao::R_tlmax)},
        {QStringLiteral("Lmin:"), 225, values(Medicao::R_lmin)},
        {QStringLiteral("tLmin:"), 215, values(Medicao::R_tlmin)},
    };
}

// The results grid from y 470 down: the title, the profiles' headings, the
// rows and the grid lines. Columns stand 100 units apart.
void ReportPages::drawResultsGrid(const QVector<int> &columns, const QString &title, int titleX,
                                  const QVector<ResultsRow> &results)
{
    ReportState &state = reportState();
    const bool all = columns.size() == 3;
    const int n = columns.size();
    auto x = [](int first, int column) { return first + 100 * column; };
    const QString heading[] = {QStringLiteral("NHO - 01"), QStringLiteral("NR - 15"), QObject::tr("Usuário")};

    painter.drawLine(QLine(50, 470, 500, 470));
    // The grid is reset to its heading's baseline so that each call starts there. The recomputed
    // page can reuse it as well.
    state.resultsRowY = 510;
    painter.setFont(state.titleFont);
    painter.drawText(QPointF(titleX, 485), title);
    painter.setFont(state.textFont);
    painter.drawText(QPointF(60, state.resultsRowY), QObject::tr("Dados:"));
    for (int c = 0; c < n; ++c)
        painter.drawText(QPointF(x(210, c), state.resultsRowY), heading[columns[c]]);

    for (const ResultsRow &row : results) {
        // The rows step 20 each. For the fourteen rows drawResults passes, that is 510 + 280 =
        // 790, and the + 5 below brings it to 795, the block's laid-out end.
        state.resultsRowY += state.rowPitch;
        painter.drawText(QPointF(60, state.resultsRowY), row.label);
        for (int c = 0; c < n; ++c)
            painter.drawText(QPointF(x(row.firstX, c), state.resultsRowY), row.values.value(columns[c]));
    }

    state.resultsRowY += 5;
    QVector<QLine> lines;
    // The three-column grid has its own five x positions. Narrower grids keep n + 2 lines: one
    // profile gets 50, 193 and 285, and two add 385.
    for (int at : all ? QVector<int>{50, 190, 285, 385, 485} : QVector<int>{50, 193, 285, 385}.mid(0, n + 2))
        lines.append(QLine(at, 505, at, state.resultsRowY));
    painter.drawLines(lines);
}
