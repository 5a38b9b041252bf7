/*
 * Passes on an address only if it is valid, has a host and is http or https; it goes to the
 * installed handler or, with none set, to QDesktopServices.
 */
#include "platform/system/DesktopUrlOpener.h"

#include <QDesktopServices>
#include <QtDebug>

namespace {
// Being a function-local static, the handler exists before its first use, whenever that comes.
std::function<bool(const QUrl &)> &handlerSlot()
{
    static std::function<bool(const QUrl &)> handler;
    return handler;
}
} // namespace

bool openDesktopUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        qWarning("openDesktopUrl: refused %s", qPrintable(url.toDisplayString()));
        return false;
    }
    if (handlerSlot())
        return handlerSlot()(url);
    return QDesktopServices::openUrl(url);
}

void setDesktopUrlHandler(const std::function<bool(const QUrl &)> &handler) { handlerSlot() = handler; }
