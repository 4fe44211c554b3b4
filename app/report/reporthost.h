#pragma once
#include <QString>
#include <QUrl>

// What a report request needs from the desktop: the destination question, the
// desktop's PDF handler and the warning box. The drawing code opens no window
// itself; the application supplies the real ones, tests record the calls.
class ReportHost
{
public:
    virtual ~ReportHost() = default;

    // Save-file question; an empty answer means the user cancelled.
    virtual QString askDestination(const QString &caption, const QString &dir,
                                   const QString &filter) = 0;
    // Opens the finished document with the desktop's default handler.
    virtual void openDocument(const QUrl &url) = 0;
    // A warning box with one OK button and no default button.
    virtual void showWarning(const QString &title, const QString &text) = 0;
};
