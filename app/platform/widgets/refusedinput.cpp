/*
 * Attaches to a line edit a validator built from a rule, plus a note label. The validator records
 * on each validate call whether the rule refused the text. The edit's inputRejected signal reads
 * that record, so the note shows below the box only for rejections the rule caused. Both objects
 * are children of the edit and are destroyed with it.
 */
#include "platform/widgets/refusedinput.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QValidator>

namespace RefusedInput {

namespace {

class RuleValidator : public QValidator
{
public:
    RuleValidator(std::function<bool(const QString &)> accepts, QObject *parent)
        : QValidator(parent), m_accepts(std::move(accepts))
    {
    }

    State validate(QString &input, int &) const override
    {
        // Mutable because validate is const; the flag describes only the latest call.
        m_refused = !m_accepts(input);
        return m_refused ? Invalid : Acceptable;
    }

    // Whether the last input refused broke the rule (and not, say, the
    // box's maximum length).
    bool refusedByRule() const { return m_refused; }

private:
    std::function<bool(const QString &)> m_accepts;
    mutable bool m_refused = false;
};

// The note below the box: a small window of its own, as a tooltip is, that
// keys do not close.
class Note : public QLabel
{
public:
    Note(QLineEdit *edit, const QString &why)
        : QLabel(why, edit, Qt::ToolTip | Qt::FramelessWindowHint), m_edit(edit)
    {
        setObjectName(QLatin1String(noteName));
        setStyleSheet(QStringLiteral("color: black; background-color: rgb(255, 255, 220); "
                                     "border: 1px solid rgb(118, 118, 118); padding: 3px;"));
        setWordWrap(false);
        m_timer.setSingleShot(true);
        m_timer.setInterval(noteMs);
        QObject::connect(&m_timer, &QTimer::timeout, this, &QWidget::hide);
        // The note watches the edit's events so it can hide itself when the edit loses focus or is
        // hidden.
        edit->installEventFilter(this);
    }

    void showBelowEdit()
    {
        adjustSize();
        // Places the note's top-left corner at the edit's bottom-left corner, in screen
        // coordinates, after adjustSize has fitted the note to its text.
        move(m_edit->mapToGlobal(QPoint(0, m_edit->height())));
        show();
        raise();
        // Restarting the single-shot timer gives each new refusal the full noteMs before the note
        // goes.
        m_timer.start();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_edit && (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide))
            hide();
        // Returning false lets the edit still handle every event as usual.
        return false;
    }

private:
    QLineEdit *m_edit;
    QTimer m_timer;
};

} // namespace

void guard(QLineEdit *edit, std::function<bool(const QString &)> accepts, const QString &why)
{
    auto *validator = new RuleValidator(std::move(accepts), edit);
    edit->setValidator(validator);
    auto *note = new Note(edit, why);
    QObject::connect(edit, &QLineEdit::inputRejected, note, [validator, note] {
        if (validator->refusedByRule())
            note->showBelowEdit();
    });
}

} // namespace RefusedInput
