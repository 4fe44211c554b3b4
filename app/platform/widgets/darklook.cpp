/*
 * Gives every radio button and check box anywhere below root a dark Base colour, the well that its
 * indicator is drawn on.
 */
#include "platform/widgets/darklook.h"

#include <QCheckBox>
#include <QColor>
#include <QPalette>
#include <QRadioButton>

void showIndicatorsOnDark(QWidget *root)
{
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (qobject_cast<QRadioButton *>(button) || qobject_cast<QCheckBox *>(button)) {
            QPalette palette = button->palette();
            palette.setColor(QPalette::Base, QColor(30, 30, 30));
            button->setPalette(palette);
        }
    }
}
