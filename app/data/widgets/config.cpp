/*
 * Edits the instrument's configuration through a Medicao record: the constructor fills the combo
 * boxes, reads the file at path into the record and copies it to the controls. On "Salvar", the
 * controls are copied back into the record and the record is saved to the same path.
 * ConfigSettings converts between the record and plain values: one combo index per choice, plus
 * times, a date and two flags. The boxes must hold their items before fillControls runs, or the
 * stored indices would have nothing to select.
 */
#include "data/widgets/config.h"
#include "ui_config.h"

#include "data/configsettings.h"
#include "data/medicao.h"
#include "platform/clock.h"
#include "platform/widgets/messageboxes.h"

#include <QDate>
#include <QTime>

namespace {

// The combo box of each choice, in ConfigSettings' order.
QComboBox *box(Ui::Config *ui, ConfigSettings::Choice choice)
{
    // The order must follow ConfigSettings::Choice exactly, since the choice value is used
    // directly as the index into this array of ChoiceCount boxes.
    QComboBox *const boxes[ConfigSettings::ChoiceCount] = {
        ui->comboBox_Pond_Tempo,       ui->comboBox_Pond_Frequencia,  ui->comboBox_Limiar_Nivel,
        ui->comboBox_Nivel_Criterio,   ui->comboBox_Taxa_Troca,       ui->comboBox_Exceedance,
        ui->comboBox_PeriodoAmostragem, ui->comboBox_Jornada_trabalho_1, ui->comboBox_Jornada_trabalho_2,
    };
    return boxes[choice];
}

void setTime(QTimeEdit *edit, const QTime &time)
{
    // An invalid time from the record leaves the editor showing whatever it already had.
    if (time.isValid())
        edit->setTime(time);
}

} // namespace

Config::Config(QWidget *parent, const QString &path)
    : QDialog(parent)
    , ui(new Ui::Config)
    , path(path)
    , record(new Medicao)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Fixed whatever the system locale, so that what is saved reads back.
    ui->dateEdit_prog_medida_data->setDisplayFormat(ConfigSettings::dateFormat());

    ui->comboBox_Pond_Tempo->addItems({tr("Rápida (F)"), tr("Lenta (S)"), tr("Impulso (I)")});
    // Starts at FrequencyWeighting because the first box gets its three items from the line above.
    for (int c = ConfigSettings::FrequencyWeighting; c < ConfigSettings::ChoiceCount; ++c)
        box(ui, ConfigSettings::Choice(c))->addItems(ConfigSettings::items(ConfigSettings::Choice(c)));

    // Must come after the items are added, because fillControls selects by index.
    record->readConfig(path);
    fillControls();
}

Config::~Config()
{
    delete record;
    delete ui;
}

void Config::fillControls()
{
    const ConfigSettings s = ConfigSettings::read(*record);
    for (int c = 0; c < ConfigSettings::ChoiceCount; ++c) {
        // An exchange rate other than 3, 4 or 5 leaves the box as it is.
        if (c == ConfigSettings::ExchangeRate && s.index[c] < 0)
            continue;
        // An index of -1 for any other choice clears that box's selection.
        box(ui, ConfigSettings::Choice(c))->setCurrentIndex(s.index[c]);
    }

    setTime(ui->timeEdit_horario_almoco_inicio, s.lunchStart);
    setTime(ui->timeEdit_horario_almoco_duracao, s.lunchDuration);
    // Only clears the group box; when the record asks for a lunch break, the form's own checked
    // state stays as it is.
    if (!s.lunchBreak)
        ui->groupBox_horario_almoco->setChecked(false);

    // The date is applied only for a programmed measurement, while the start and end times are
    // applied either way.
    if (s.programmed)
        ui->dateEdit_prog_medida_data->setDate(s.programmedDate);
    setTime(ui->timeEdit_prog_medida_hora_inicio, s.programmedStart);
    setTime(ui->timeEdit_prog_medida_hora_fim, s.programmedEnd);
    ui->groupBox_programa_medida->setChecked(s.programmed);
}

void Config::takeControls()
{
    ConfigSettings s;
    for (int c = 0; c < ConfigSettings::ChoiceCount; ++c)
        s.index[c] = box(ui, ConfigSettings::Choice(c))->currentIndex();
    s.lunchBreak = ui->groupBox_horario_almoco->isChecked();
    s.lunchStart = ui->timeEdit_horario_almoco_inicio->time();
    s.lunchDuration = ui->timeEdit_horario_almoco_duracao->time();
    s.programmed = ui->groupBox_programa_medida->isChecked();
    s.programmedDate = ui->dateEdit_prog_medida_data->date();
    s.programmedStart = ui->timeEdit_prog_medida_hora_inicio->time();
    s.programmedEnd = ui->timeEdit_prog_medida_hora_fim->time();
    // Clock::now() is passed with the values so that the write receives the current time.
    s.write(*record, Clock::now());
}

void Config::on_pushButton_Salvar_clicked()
{
    QMessageBox *box = BusyBox::show(QMessageBox::Information, tr("Configurar Instrumento"),
                                     tr("Salvando as configurações no Instrumento ..."));
    takeControls();
    // On failure, the busy box turns into a warning and the dialog stays open.
    if (!record->saveConfig(path)) {
        // The instrument keeps its old configuration; the dialog stays open
        // with the user's choices, to try again once the drive is writable.
        box->setIcon(QMessageBox::Warning);
        BusyBox::finish(box, tr("Não foi possível gravar a configuração no instrumento.\n"
                                "Verifique se ele está conectado e não está protegido contra gravação."),
                        false);
        return;
    }
    // The dialog closes only after a successful save.
    BusyBox::finish(box, tr("Configuração Finalizada !"), true);
    close();
}
