/*
 * Implements each `UpdateBox` call by storing its latest arguments in public fields and appending
 * a short tag to `events`. A test can then check both the box's final state and the order of
 * calls; for example, `show` with a warning icon followed by `closeNow` leaves `events` as
 * "show(warning)", "close".
 */
#pragma once
// Stands in for the update's message box: records what it is told, in order.
#include "firmware/firmwareupdate.h"

#include <QStringList>

class RecordingUpdateBox : public UpdateBox
{
public:
    QStringList events;
    Icon icon = Icon::Information;
    QString title;
    QString text;
    bool shown = false;
    bool okButton = false;
    bool closed = false;

    // Any icon other than `Information` or `Warning` is named "critical".
    static QString name(Icon i)
    {
        return i == Icon::Information ? "information" : i == Icon::Warning ? "warning" : "critical";
    }
    void show(Icon i, const QString &t, const QString &body) override
    {
        icon = i;
        title = t;
        text = body;
        shown = true;
        events << "show(" + name(i) + ")";
    }
    void setIcon(Icon i) override
    {
        icon = i;
        events << "icon(" + name(i) + ")";
    }
    void setText(const QString &body) override
    {
        text = body;
        events << "text";
    }
    void addOkButton() override
    {
        okButton = true;
        events << "ok";
    }
    void closeNow() override
    {
        closed = true;
        events << "close";
    }
};
