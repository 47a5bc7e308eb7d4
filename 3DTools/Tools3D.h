// The view tools: a small facade over the scene and the object undo stack. The
// main window connects the view actions and the view-button strip to its preset
// and fit slots; the workflow steps use it to look at the working arch, to fit
// the view and to cut a mesh into its selected part or its connected pieces.
// The entity operations address scene objects by name and kind.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

#include "ModelTreeEntityType.h"
#include "Vec.h"

class CustomOpenGLScene;
class UndoRedoObject3DStack;

namespace meshkernel {
class Mesh;
}

class Tools3D : public QObject {
    Q_OBJECT
public:
    // Neither the scene nor the undo stack is owned.
    Tools3D(CustomOpenGLScene* scene, UndoRedoObject3DStack* undoRedo);
    ~Tools3D() override;
    Tools3D(const Tools3D&) = delete;
    Tools3D& operator=(const Tools3D&) = delete;

    CustomOpenGLScene* getScene() const { return scene; }
    UndoRedoObject3DStack* getUndoRedo() const { return undoRedo; }

    // Where the world X, Y and Z axes point on the screen (x right, y up, z
    // toward the viewer).
    void changeViewDirections(meshkernel::point x, meshkernel::point y, meshkernel::point z);

    // A new mesh of the faces selected in the given one (and the vertices they
    // use), without selection; the given mesh is unchanged. Null gives null.
    // The caller owns the result.
    static meshkernel::Mesh* cloneSelection(meshkernel::Mesh* mesh);
    // One new mesh per connected piece of the given one, largest first; empty
    // without faces. The given mesh keeps its faces (its per-vertex face table
    // is rebuilt). The caller owns the results.
    static std::vector<meshkernel::Mesh*> splitClustersToMeshes(meshkernel::Mesh* mesh);

    // Reference axes "RefX", "RefY", "RefZ" (red, green, blue, 10 long) at the
    // origin or at the mean centre of the shells; show false removes them.
    void WCS(bool show, bool atOrigin);

    // ---- entity operations by name and kind ----
    // Kind ENTITY_SHELL_LIST and unknown kinds select nothing: the operation does
    // nothing and returns false, zero or the default.
    void enableEntityView(const QString& name, ModelTreeEntityType kind, bool visible);
    bool isEnabledEntityView(const QString& name, ModelTreeEntityType kind) const;
    bool toggleEntityView(const QString& name, ModelTreeEntityType kind);
    // The locked flag after the call. A reference-model shell is never unlocked:
    // the view says so and the result is true.
    bool toggleEntityLock(const QString& name, ModelTreeEntityType kind);
    void renameMesh(const QString& oldName, const QString& newName);
    void renameEntity(const QString& oldName, const QString& newName, ModelTreeEntityType kind);
    void deleteEntity(const QString& name, ModelTreeEntityType kind);
    void setEntityColor(const QString& name, const QColor& color, ModelTreeEntityType kind, bool withUndo);
    // White when there is no such object.
    QColor getEntityColor(const QString& name, ModelTreeEntityType kind) const;
    // Shells, planes, axes, curves and markers show as selected, and measures
    // become active, exactly when their name is listed.
    void highlightModels(const QStringList& names);
    void setShellVisualizationMode(const QString& name, bool flat, bool crease, bool xray);
    // Shells and planes only.
    void setEntityOpacity(const QString& name, ModelTreeEntityType kind, float opacity);

    // ---- shell, axis and plane accessors by name ----
    // Getters give false, zero or an empty value when there is no such object.
    bool isObjectMesh(const QString& name) const;
    bool isObjectCloud(const QString& name) const;
    bool isObjectViewMeshPainted(const QString& name) const;
    void setObjectMeshViewMode(const QString& name, bool on);
    void setObjectMeshViewPaintedMode(const QString& name, bool on);
    float getObjectOpacity(const QString& name) const;
    bool isObjectMeshShaded(const QString& name) const;
    bool isObjectPaintedShaded(const QString& name) const;
    // 3 x-ray, 0 flat, 2 crease, 1 smooth; -1 when no shell has that name.
    int getObjectShadeType(const QString& name) const;
    // Edge fall-off, intensity, ambient.
    std::vector<float> getObjectXRayParams(const QString& name) const;
    float getObjectXRayEdgeFallOff(const QString& name) const;
    float getObjectXRayIntensity(const QString& name) const;
    float getObjectXRayAmbient(const QString& name) const;
    void setObjectXRayParams(const QString& name, float edgeFallOff, float intensity, float ambient);
    void setObjectXRayEdgeFallOff(const QString& name, float v);
    void setObjectXRayIntensity(const QString& name, float v);
    void setObjectXRayAmbient(const QString& name, float v);
    bool isObjectEdgeShaded(const QString& name) const;
    void setObjectEdgeShaded(const QString& name, bool on);
    bool isObjectBoundShaded(const QString& name) const;
    void setObjectBoundShaded(const QString& name, bool on);
    bool isAxisAlwaysVisible(const QString& name) const;
    void setAxisAlwaysVisible(const QString& name, bool on);
    void resizeAxis(const QString& name, float delta);
    bool isPlaneGridVisible(const QString& name) const;
    float getPlaneGridSize(const QString& name) const;
    float getPlaneOpacity(const QString& name) const;
    // A size above 0 turns the grid on with that spacing; otherwise off.
    void setPlaneGridVisible(const QString& name, float size);
    void resizePlane(const QString& name, float delta);

public slots:
    void topView();
    void bottomView();
    void frontView();
    void backView();
    void leftView();
    void rightView();
    void fitView();
    // Each arch from its crowns' side: true, the upper arch seen from below
    // (world Z up on the screen); false, the lower arch seen from above (as the
    // top view). Both fit the scene.
    void workingView(bool upper);
    void zoomIn();
    void zoomOut();

private:
    // Repaint of the whole scene.
    void updateScene();

    CustomOpenGLScene* scene = nullptr;
    UndoRedoObject3DStack* undoRedo = nullptr;
};
