/*
 * Supplies DesktopServices' production implementation: one function-local instance passing each
 * URL to QDesktopServices::openUrl and returning its result.
 */
#include "platform/desktopservices.h"

#include <QDesktopServices>

namespace {
class SystemDesktopServices : public DesktopServices
{
public:
    bool openUrl(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};
} // namespace

DesktopServices &DesktopServices::system()
{
    static SystemDesktopServices services;
    return services;
}
