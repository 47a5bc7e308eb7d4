// Base of the interactive construction tools that the user drags on the 3D view.
// A tool has a name and borrows the scene; it registers its handles through the
// scene (CustomOpenGLScene::setSpecialConstructorHandler) and the scene's handle
// manager reports what the user does with them through the six slots below. The
// base versions do nothing; a tool overrides the ones it needs.
#pragma once

#include <QObject>
#include <QString>

class CustomOpenGLScene;

class SpecialConstructor : public QObject {
    Q_OBJECT
public:
    // The tool's name is the given text with every "_" replaced by "-", so a full
    // handle name (tool name, "_KIND", suffix) can be split at "_".
    SpecialConstructor(const QString& name, CustomOpenGLScene* scene);
    ~SpecialConstructor() override;

    QString getName() const { return name; }
    CustomOpenGLScene* getScene() const { return scene; }

public slots:
    // The six slots, in the order of the handle protocol.
    // A handle of the tool was pressed; an empty name: the manager dropped its
    // current handle (nothing is selected any more).
    virtual void handlerSelected(QString handleName);
    // A drag step moved the handle with this index (last three characters of its name).
    virtual void updateHandler(int index);
    // The drag of the handle with this index ended.
    virtual void transformHandlerCompleted(int index);
    // The same drag step, by full handle name (always right after the int form).
    virtual void updateHandler(QString handleName);
    // The handle under the cursor gained (true) or lost (false) its highlight.
    virtual void highlightedHandler(QString handleName, bool on);
    // The drag ended, by full handle name (always right after the int form).
    virtual void transformHandlerCompleted(QString handleName);

protected:
    QString name;
    CustomOpenGLScene* scene = nullptr;  // borrowed
};
