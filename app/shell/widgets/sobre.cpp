/*
 * Sets up the about dialog from its form, without the title-bar help button.
 */
#include "shell/widgets/sobre.h"
#include "ui_sobre.h"

sobre::sobre(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::sobre)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

sobre::~sobre()
{
    delete ui;
}
