#include "os_application.h"

#include "preferences.h"

OS_application::OS_application(int& argc, char** argv) : QApplication(argc, argv), prefs(new Preferences(this)) {}

OS_application::~OS_application() = default;

Preferences* OS_application::getPreferences() const { return prefs; }

Preferences* OS_application::preferences()
{
    if (auto* app = qobject_cast<OS_application*>(QCoreApplication::instance())) return app->getPreferences();
    static Preferences fallback;
    return &fallback;
}
