#pragma once
#include "platform/desktopservices.h"

#include <QList>

// Stands in for the desktop's handlers in tests: records every address
// dosedesk asks to open (no browser or PDF viewer starts) and answers that a
// handler took it, or, with handles = false, that none could.
class RecordingDesktopServices : public DesktopServices
{
public:
    QList<QUrl> opened;
    bool handles = true;

    bool openUrl(const QUrl &url) override
    {
        opened.append(url);
        return handles;
    }
};
