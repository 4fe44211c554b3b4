/*
 * Forwards the firmware update's UpdateBox calls to a QMessageBox from BusyBox::show. Later calls
 * go through a QPointer, so they do nothing before show and after the box is deleted.
 */
#include "shell/widgets/updatemessagebox.h"

#include "platform/widgets/messageboxes.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

// Information and any unlisted value give QMessageBox::Information.
QMessageBox::Icon messageIcon(UpdateBox::Icon icon)
{
    switch (icon) {
    case UpdateBox::Icon::Warning: return QMessageBox::Warning;
    case UpdateBox::Icon::Critical: return QMessageBox::Critical;
    case UpdateBox::Icon::Information: break;
    }
    return QMessageBox::Information;
}

} // namespace

void UpdateMessageBox::show(Icon icon, const QString &title, const QString &text)
{
    m_box = BusyBox::show(messageIcon(icon), title, text);
}

void UpdateMessageBox::setIcon(Icon icon)
{
    if (m_box)
        m_box->setIcon(messageIcon(icon));
}

void UpdateMessageBox::setText(const QString &text)
{
    if (m_box)
        m_box->setText(text);
}

void UpdateMessageBox::addOkButton()
{
    if (m_box)
        m_box->addButton(QMessageBox::Ok);
}

// Adds an OK button and clicks it at once, which closes the box.
void UpdateMessageBox::closeNow()
{
    if (m_box)
        m_box->addButton(QMessageBox::Ok)->click();
}
