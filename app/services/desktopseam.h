// What the program hands to the desktop rather than doing itself: opening an
// address or a local file with the system's default handler, and leaving the
// event loop. Both run through here, so that tests can see them happen without a
// browser opening or the test program quitting.
#pragma once

#include <functional>

class QUrl;

namespace desktop {

// Opens the address with the desktop's default handler (QDesktopServices::openUrl),
// or hands it to the installed opener. True when the hand-over succeeded.
bool openUrl(const QUrl& url);
// Asks the application to leave its event loop (QCoreApplication::quit), or calls
// the installed hook instead.
void quit();

// Test hooks; pass nullptr to remove.
using UrlOpener = std::function<bool(const QUrl&)>;
using QuitHook = std::function<void()>;
void setUrlOpener(UrlOpener opener);
void setQuitHook(QuitHook hook);

}  // namespace desktop
