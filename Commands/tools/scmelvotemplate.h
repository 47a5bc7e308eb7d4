// The Melvo template tool: the built-in template shell as a deformable object
// with handles. As a transformer it moves, turns and stretches the whole
// template (handles at its centre and six extent points, with reference axes
// through the centre); as a deformer it moves, resizes and tilts each of its
// seven sections. The shell follows by a biharmonic deformation of 28 vertex
// groups, four per section. The 49 definition points live in the hidden object
// "<name>_def", so a later tool of the same name goes on from the last shape.
// Every finished drag is recorded for undo and redo.
//
// No step offers the tool yet: it is driven through the scene's handle manager.
#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <vector>

#include "Vec.h"
#include "specialconstructor.h"

class Curve3D;
class Handler3D;
class Object3D;

class scMelvoTemplate : public SpecialConstructor {
    Q_OBJECT
public:
    struct HandleState {
        meshkernel::point p[6];  // point, origin, centre, X, Y, Z
    };
    struct TemplateChange {
        QString name;
        HandleState state;
    };

    scMelvoTemplate(const QString& name, QColor colour, float opacity, CustomOpenGLScene* scene);
    ~scMelvoTemplate() override;

    void rebuildHandlers();
    void showAsDeformer(bool deformer);
    void showAsTransformer(bool transformer) { showAsDeformer(!transformer); }
    bool isShowAsTransformer() const;
    void createTransformReferences();
    void deleteTransformReferences();
    void updateTransformReferences(meshkernel::xform& transform);
    void updateSpineCurve();
    std::vector<meshkernel::point> getCurrentDefPoints() const;
    void storeDef();
    void cleanSupportEntites();
    void addTemplateChange(const QString& handleName);
    bool undoTemplateChange();
    bool redoTemplateChange();
    void cleanUndoRedo();

    // ---- read by tests ----
    Object3D* templateObject() const { return m_templateObject; }
    const std::vector<meshkernel::point>& framePoints() const { return m_framePoints; }
    const std::vector<meshkernel::point>& spinePoints() const { return m_spinePoints; }
    const std::vector<meshkernel::point>& spineTangents() const { return m_spineTangents; }
    const std::vector<meshkernel::point>& topOffsets() const { return m_topOffsets; }
    const std::vector<meshkernel::point>& innerOffsets() const { return m_innerOffsets; }
    const std::vector<meshkernel::point>& bottomOffsets() const { return m_bottomOffsets; }
    const std::vector<meshkernel::point>& outerOffsets() const { return m_outerOffsets; }
    Handler3D* handleNamed(const QString& name) const { return m_handlesByName.value(name); }
    Handler3D* centreHandle() const { return m_centreHandle; }
    Handler3D* moveHandle(int axis) const;
    Handler3D* rotateHandle(int kind) const;  // 2 XY, 3 YZ, 4 ZX
    Handler3D* extentHandle(int j) const;     // 1 .. 6
    const std::vector<Handler3D*>& sectionHandles() const { return m_sectionHandles; }
    const std::vector<Handler3D*>& heightHandles() const { return m_heightHandles; }
    const std::vector<Handler3D*>& widthHandles() const { return m_widthHandles; }
    const std::vector<Handler3D*>& sectionRotateHandles(int kind) const;
    int undoCount() const { return int(m_undoList.size()); }
    int redoCount() const { return int(m_redoList.size()); }
    Curve3D* spineCurve() const { return m_spineCurve; }

signals:
    void undoEnabled(bool enabled);
    void redoEnabled(bool enabled);

public slots:
    void handlerSelected(QString) override {}
    void updateHandler(int) override {}
    void transformHandlerCompleted(int index) override;
    void updateHandler(QString handleName) override;
    void transformHandlerCompleted(QString handleName) override;

private:
    Handler3D* makeHandle(int kind, const QString& given, const meshkernel::point& base,
                          const meshkernel::point& offset, const meshkernel::point& X, const meshkernel::point& Y,
                          const meshkernel::point& Z, const float* colour, const float* highlight);
    void refreshCommitted();
    void restoreHandle(const TemplateChange& change);
    void dragWhole(const QString& kind);
    void dragExtent(int index, const QString& kind);
    void dragSection(int index, const QString& kind);
    void moveGroup(int group, const meshkernel::xform& transform);
    void evaluateShell();

    Object3D* m_templateObject = nullptr;
    Object3D* m_definitionObject = nullptr;
    std::vector<meshkernel::point> m_framePoints;
    std::vector<meshkernel::point> m_spinePoints;
    std::vector<meshkernel::point> m_spineTangents;
    std::vector<meshkernel::point> m_topOffsets;
    std::vector<meshkernel::point> m_innerOffsets;
    std::vector<meshkernel::point> m_bottomOffsets;
    std::vector<meshkernel::point> m_outerOffsets;
    Handler3D* m_centreHandle = nullptr;
    Handler3D* m_moveXHandle = nullptr;
    Handler3D* m_moveYHandle = nullptr;
    Handler3D* m_moveZHandle = nullptr;
    Handler3D* m_rotateYZHandle = nullptr;
    Handler3D* m_rotateZXHandle = nullptr;
    Handler3D* m_rotateXYHandle = nullptr;
    Handler3D* m_extentHandle1 = nullptr;
    Handler3D* m_extentHandle5 = nullptr;
    Handler3D* m_extentHandle2 = nullptr;
    Handler3D* m_extentHandle3 = nullptr;
    Handler3D* m_extentHandle6 = nullptr;
    Handler3D* m_extentHandle4 = nullptr;
    std::vector<Handler3D*> m_sectionHandles;
    std::vector<Handler3D*> m_heightHandles;
    std::vector<Handler3D*> m_widthHandles;
    bool m_rotateYZEnabled = true;
    std::vector<Handler3D*> m_sectionRotateYZHandles;
    bool m_rotateZXEnabled = true;
    std::vector<Handler3D*> m_sectionRotateZXHandles;
    bool m_rotateXYEnabled = true;
    std::vector<Handler3D*> m_sectionRotateXYHandles;
    Curve3D* m_spineCurve = nullptr;
    QString m_spineCurveName = QStringLiteral("MelVOSpine");
    QMap<QString, Handler3D*> m_handlesByName;
    QMap<QString, HandleState> m_committedStates;
    QList<TemplateChange> m_undoList;
    QList<TemplateChange> m_redoList;
};

// Replaces the scene objects `name` and `name`_def by the built-in template
// shell (fitted, visible) and its 49 definition points (hidden).
void createTemplateObjects(const QString& name, const QColor& colour, CustomOpenGLScene* scene, float opacity);
