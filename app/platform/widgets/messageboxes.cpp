/*
 * Builds the two kinds of box declared in the header. One is a busy box that is shown, painted and
 * handed back for the caller to finish later. The other is a blocking yes/no question answered
 * before the function returns.
 */
#include "platform/widgets/messageboxes.h"

#include <QPushButton>
#include <QCoreApplication>

namespace BusyBox {

QMessageBox *show(QMessageBox::Icon icon, const QString &title, const QString &text)
{
    auto *box = new QMessageBox(icon, title, text, QMessageBox::NoButton, nullptr);
    box->setStyleSheet(QStringLiteral("color:black"));
    box->setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The box deletes itself when closed, so the caller must not use the pointer after that.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Without these a message box makes itself modal and adds an OK button
    // of its own when shown.
    box->setModal(false);
    box->setStandardButtons(QMessageBox::NoButton);
    box->show();
    // Lets the box paint before the caller's work blocks the event loop.
    QCoreApplication::processEvents();
    return box;
}

void finish(QMessageBox *box, const QString &text, bool autoClose, int autoCloseMs)
{
    box->setText(text);
    // The only button the busy box ever gets, added when the work ends.
    QPushButton *ok = box->addButton(QMessageBox::Ok);
    if (autoClose)
        ok->animateClick(autoCloseMs);
}

} // namespace BusyBox

namespace Confirmation {

bool ask(const QString &title, const QString &text, const QString &yes, const QString &no)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, nullptr);
    QPushButton *yesButton = box.addButton(yes, QMessageBox::YesRole);
    QPushButton *noButton = box.addButton(no, QMessageBox::NoRole);
    // With the no button as the default, pressing Enter answers no.
    box.setDefaultButton(noButton);
    box.exec();
    return box.clickedButton() == yesButton;
}

} // namespace Confirmation
