#include "instrument/widgets/perfil.h"
#include "ui_perfil.h"

#include "instrument/evaluatorprofile.h"
#include "platform/widgets/refusedinput.h"

#include <QMessageBox>

Perfil::Perfil(QWidget *parent, const QString &profileFilePath)
    : QDialog(parent)
    , ui(new Ui::Perfil)
    , path(profileFilePath)
{
    ui->setupUi(this);

    QStringList parts;
    if (EvaluatorProfile::read(path, &parts)) {
        // Shown without the space that saving appends, so an unchanged save
        // writes the same bytes instead of growing every value by a space.
        ui->lineEdit_EmpAvaliadora->setText(EvaluatorProfile::editableValue(parts.value(0)));
        ui->lineEdit_RealizadoPor->setText(EvaluatorProfile::editableValue(parts.value(1)));
        ui->lineEdit_RealizadoPor_2->setText(EvaluatorProfile::editableValue(parts.value(2)));
    } else {
        ui->lineEdit_EmpAvaliadora->setText(QStringLiteral(" "));
        ui->lineEdit_RealizadoPor->setText(QStringLiteral(" "));
        ui->lineEdit_RealizadoPor_2->setText(QStringLiteral(" "));
    }
    ui->pushButton_Salvar->setDefault(true);

    // ";" separates the file's fields: refused where it is typed, with the
    // reason shown, rather than saved into a profile that reads back shifted.
    for (QLineEdit *edit : {ui->lineEdit_EmpAvaliadora, ui->lineEdit_RealizadoPor, ui->lineEdit_RealizadoPor_2})
        RefusedInput::guard(edit, EvaluatorProfile::isStorableValue, EvaluatorProfile::refusalReason());
}

Perfil::~Perfil()
{
    delete ui;
}

void Perfil::on_pushButton_Salvar_clicked()
{
    const QString values[] = {ui->lineEdit_EmpAvaliadora->text(), ui->lineEdit_RealizadoPor->text(),
                              ui->lineEdit_RealizadoPor_2->text()};
    for (const QString &value : values) {
        if (!EvaluatorProfile::isStorableValue(value)) {
            QMessageBox::warning(this, windowTitle(), EvaluatorProfile::refusalReason(), QMessageBox::Ok);
            return;
        }
    }
    // A profile that was not saved must not look saved: the dialog stays
    // open with what was typed, to try again or cancel.
    if (!EvaluatorProfile::save(path, values[0], values[1], values[2])) {
        QMessageBox::warning(this, windowTitle(), tr("Não foi possível salvar o perfil."), QMessageBox::Ok);
        return;
    }
    close();
}
