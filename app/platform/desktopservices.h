#pragma once
#include "platform/seam.h"

#include <QUrl>

// The desktop's default handlers: the web browser for the manual's page,
// the PDF viewer for a finished report.
class DesktopServices : public Seam<DesktopServices>
{
public:
    virtual ~DesktopServices() = default;
    // True when a handler took it.
    virtual bool openUrl(const QUrl &url) = 0;

    // QDesktopServices.
    static DesktopServices &system();
};
