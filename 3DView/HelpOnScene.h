// The column of warning icons in the top-right corner of the 3D view: one icon
// while the project runs with its design safety checks off, one while undercut
// correction is off. The workflow switches them.
#pragma once

#include <QWidget>

class CustomOpenGLScene;
class QLabel;

class HelpOnSceneForm;

class HelpOnScene : public QWidget {
    Q_OBJECT
public:
    explicit HelpOnScene(CustomOpenGLScene* scene);
    ~HelpOnScene() override;
    HelpOnScene(const HelpOnScene&) = delete;
    HelpOnScene& operator=(const HelpOnScene&) = delete;

    // On: the icon with its tooltip; off: an empty label without tooltip.
    void setWarningSecurityChecks(bool on);
    void setWarningUndercutsDisabled(bool on);

    CustomOpenGLScene* getScene() const { return scene; }

private:
    HelpOnSceneForm* ui = nullptr;
    CustomOpenGLScene* scene = nullptr;  // not owned
};
