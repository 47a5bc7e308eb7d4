/*
 * Routes opening an address and quitting to an installed hook, or to Qt when none is set. Each
 * hook lives in a function-local static, so it is constructed on first use.
 */
#include "desktopseam.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

namespace desktop {
namespace {
UrlOpener& opener()
{
    static UrlOpener o;
    return o;
}
QuitHook& quitHook()
{
    static QuitHook h;
    return h;
}
}  // namespace

bool openUrl(const QUrl& url)
{
    if (auto& o = opener()) return o(url);
    return QDesktopServices::openUrl(url);
}

void quit()
{
    if (auto& h = quitHook()) {
        h();
        return;
    }
    QCoreApplication::quit();
}

void setUrlOpener(UrlOpener o) { opener() = std::move(o); }
void setQuitHook(QuitHook h) { quitHook() = std::move(h); }

}  // namespace desktop
