#pragma once
#include "firmware/firmwareupdate.h"

#include <QPointer>

class QMessageBox;

// The firmware update's box on screen: a busy box (parentless, non-modal, a
// title bar without a close button, style "color:black", deleted when
// closed) whose text and icon the update changes, and which ends with an OK
// button the user presses, or goes away at once on a cancel.
class UpdateMessageBox : public UpdateBox
{
public:
    void show(Icon icon, const QString &title, const QString &text) override;
    void setIcon(Icon icon) override;
    void setText(const QString &text) override;
    void addOkButton() override;
    void closeNow() override;

    // Null once the box is closed.
    QMessageBox *box() const { return m_box; }

private:
    QPointer<QMessageBox> m_box;
};
