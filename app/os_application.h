// The application object of Vistrada Designer.
#pragma once

#include <QApplication>

class Preferences;

class OS_application : public QApplication {
    Q_OBJECT
public:
    OS_application(int& argc, char** argv);
    ~OS_application() override;

    Preferences* getPreferences() const;

    // The preferences of the running application; when the running Qt
    // application is not an OS_application (tools and tests), one process-wide
    // object with the stored settings.
    static Preferences* preferences();

private:
    Preferences* prefs = nullptr;
};
