#include "instrument/demoinstrument.h"
#include "data/fixtures.h"
#include "instrument/instrumentscan.h"
#include "platform/localpaths.h"
#include "platform/privatefolder.h"

#include <QDir>

namespace DemoInstrument {

QString root()
{
    return LocalPaths::applicationDir() + QStringLiteral("/demo-instrument");
}

QString ensure()
{
    const QString drive = root();
    const QString folder = drive + QStringLiteral("/NVX2200");
    if (QDir(folder).exists())
        return drive;
    PrivateFolder::ensure(folder);

    // A week of surveys: different shifts, sampling periods and Usuário
    // settings, one with no pause. Each workday has quiet and loud tasks, a
    // lunch pause and its eleven octave bands, and the identification the
    // technician typed into the instrument, so that every tab and chart of
    // the viewer has something to show.
    struct Survey {
        int samples, period, pauseLength;
        const char *taxa, *tempo, *filtro, *observacoes;
    };
    const Survey surveys[] = {
        {540, 1, 60, "5", "s", "a", "Operador de prensa, protetor auricular tipo concha em todo o turno."},
        {480, 1, 45, "3", "f", "a", ""},
        {528, 1, 0, "5", "s", "c", "Turno sem pausa para almoço, refeição no posto."},
        {240, 2, 15, "4", "s", "a", ""},
        {96, 5, 6, "3", "i", "z", "Medição curta, esmerilhadeira manual."},
        {600, 1, 60, "5", "s", "a", ""},
    };
    // One instrument: one serial number, the one its configuration names.
    const QString serial = QStringLiteral("NVX2200-02718");
    quint32 seed = 1;
    for (const Survey &s : surveys) {
        Fixtures::MeasurementOptions m;
        m.seed = seed++;
        m.samples = s.samples;
        m.periodMinutes = s.period;
        m.pauseLength = s.pauseLength;
        m.identification = true;
        m.observacoes = QString::fromUtf8(s.observacoes);
        m.serialNumber = serial;
        m.settings.taxa_troca = QLatin1String(s.taxa);
        m.settings.ponderacao_tempo = QLatin1String(s.tempo);
        m.settings.ponderacao_frequencia = QLatin1String(s.filtro);
        Fixtures::writeMeasurement(folder, m);
    }
    Fixtures::ConfigOptions config;
    config.id = QStringLiteral("nvx2200_01_02718");
    Fixtures::writeConfig(InstrumentScan::configFile(folder), config);
    return drive;
}

} // namespace DemoInstrument
