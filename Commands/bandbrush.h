// The band-area brush of the steps that paint bands on a refined arch (the
// band selection, the unloading areas and the TAD insertion guide): the working model with its
// vertex and face selection bits, the brush sphere shown on the view, its
// radius, one stroke step (the patch inside the sphere connected to the seed
// vertex), the replay and the exclusion of a stored selection, and the entities
// made from the painted faces. The widgets and the names of the entities stay
// with each command. GUI thread only.
#pragma once

#include <QStringList>
#include <functional>
#include <vector>

#include "Vec.h"
#include "menu/editorbrush.h"

class CustomOpenGLScene;
class QColor;
class Marker3D;
class Object3D;
class Preferences;
class QSlider;
class TreeViewFrame;
namespace meshkernel {
class Mesh;
}

class BandBrush {
public:
    // Looks the model up by exact name and readies its mesh: neighbour and
    // vertex-to-face tables, both selection bitsets sized, the per-vertex flags
    // reset. With setOpaque the model's opacity becomes 1. False (and no model)
    // when the object or its mesh is missing.
    bool take(CustomOpenGLScene* scene, const QString& name, bool setOpaque);
    bool take(Object3D* model, bool setOpaque);
    void forget();
    Object3D* object() const { return workingObject; }
    meshkernel::Mesh* mesh() const { return workingMesh; }

    // The brush sphere: blue, opacity 0.4, hidden, fixed size, its name made
    // unique among the markers from the given base name.
    void makeSphere(CustomOpenGLScene* scene, const QString& baseName = QStringLiteral("LocalSelectionSphere"));
    void removeSphere(CustomOpenGLScene* scene);
    Marker3D* sphere() const { return brushSphere; }
    // Placed at the view's near point of the model's bounding sphere (shown) or hidden.
    void showSphereAtPreview(CustomOpenGLScene* scene, bool visible);

    // Radius of the model's bounding sphere (0 without a model).
    float modelRadius() const;
    // r = value * R / 4000 for a slider value; the squared radius kept, the sphere sized.
    float setRadiusForSlider(int value);
    float radius() const;
    float radius2() const { return brushRadius2; }

    // With the three-button mouse preference Control deselects, else Shift.
    static bool deselecting(const Preferences* prefs, Qt::KeyboardModifiers modifiers);

    // One stroke step at p: the sphere coloured (green deselecting, blue
    // selecting), moved to p and shown; then the vertices inside the sphere
    // connected to the seed (the model's vertex nearest to p within the radius,
    // else within two radii, the sphere then about that vertex) get their bit set
    // or cleared and the faces around them follow the face rule. A seed equal to
    // the last one paints nothing. When the stroke's last point (painted or not)
    // lies more than the radius away, the brush also paints along the way,
    // every half radius, about the model's vertex nearest to the segment's
    // point where one lies within two radii of it. True when a bit changed.
    bool strokeStep(const meshkernel::point& p, bool deselect);
    // strokeStep, the selection display refreshed when a bit changed (buffer
    // flag as given), the view redrawn.
    void paint(CustomOpenGLScene* scene, const meshkernel::point& p, bool deselect, bool rebuild);
    void endStroke()
    {
        lastSeed = -1;
        strokeOpen = false;
    }
    // The end of a stroke: the sphere hidden, the view redrawn, no last seed.
    void finishStroke(CustomOpenGLScene* scene);
    // The page let go: continuous picking off, no active mesh, the sphere
    // removed, the selection bits cleared, the model's temporary data dropped,
    // the model forgotten.
    void release(CustomOpenGLScene* scene);

    // The radius slider moved to value: the new radius, the slider's tooltip
    // shown at the cursor (the text asked of tipFor once the radius is set),
    // the sphere shown at its preview place.
    void sliderMoved(CustomOpenGLScene* scene, QSlider* slider, int value, const std::function<QString()>& tipFor);
    // A preset button: the slider set to percent x 10 (which moves the radius),
    // the sphere hidden.
    void preset(CustomOpenGLScene* scene, QSlider* slider, int percent);
    int seed() const { return lastSeed; }

    // The bits of the model's vertices within the replay reach (0.1 mm unless
    // set otherwise) of the entity's vertices set (select) or cleared; no face pass.
    void markNear(Object3D* entity, bool select);
    // The replay reach as a squared distance.
    void setReplayReach2(float maxDist2) { replayReach2 = maxDist2; }
    // markNear, then the face rule over every face and the display refreshed
    // (buffer flag as given).
    void replay(Object3D* entity, bool select, bool rebuild);
    // Every face selected exactly when its three corners are (parallel).
    void faceRule();
    void clearSelection(bool refresh);
    bool anyFaceSelected() const;
    void refreshDisplay(bool rebuild);

private:
    Object3D* workingObject = nullptr;
    meshkernel::Mesh* workingMesh = nullptr;
    Marker3D* brushSphere = nullptr;
    float brushRadius2 = 0.0f;
    float replayReach2 = 0.01f;
    int lastSeed = -1;
    meshkernel::point lastPoint;  // the last stroke step's point, while strokeOpen
    bool strokeOpen = false;      // a stroke has had a point since its start
    editorbrush::Scratch scratch;
    std::vector<int> region;
    std::vector<int> changed;
};

// The first shell (scene order) whose name contains the text; null when none.
Object3D* firstShellContaining(CustomOpenGLScene* scene, const QString& text);
// The first pick of a stroke that starts a painting over: the working arch's
// row fully opaque, the other arch's hidden, both rows enabled.
void showOnlyWorkingArchRow(TreeViewFrame* tree, bool upper);
// A built mesh shown under the name (any shell of that name replaced; the scene
// owns the mesh): uniform colour, smooth shading, the opacity when one is given
// (0 to 1), kept out of the project file unless saved.
Object3D* placeBuiltShell(CustomOpenGLScene* scene, meshkernel::Mesh* mesh, const QString& name, const QColor& colour,
                          float opacity, bool saved);
// Removes the shells of these exact names that exist.
void removeShellsNamed(CustomOpenGLScene* scene, const QStringList& names);
