#include "platform/Launcher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

class TDesktopLauncher : public TLauncher {
public:
    bool OpenTextFile(const QString& FileName) override
    {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(FileName).absoluteFilePath()));
    }
};

TLauncher* installed = nullptr;

} // namespace

TLauncher& Launcher()
{
    static TDesktopLauncher desktop;
    return installed ? *installed : desktop;
}

void SetLauncher(TLauncher* l)
{
    installed = l;
}
