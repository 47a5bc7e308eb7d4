// The object undo stack on a real (headless) scene: every entry kind played both
// ways, the depth limit, groups, forgetting, the counted references its entries
// hold, and taking back exactly one command's own change.
#include <QColor>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SceneTestKit.h"
#include "test_undo_kit.h"
#include "undoredoObject3D.h"

using meshkernel::Mesh;
using meshkernel::point;
using namespace undotest;

namespace {

// A sphere with normals, vertex colours, texture coordinates and a value map,
// so that a snapshot has every table the stack promises to keep (a textured
// scan read from OBJ carries the texture tables).
Mesh* colouredSphere(float r = 2.0f)
{
    // The tables filled below need one entry per vertex, so their size is taken from the finished
    // sphere.
    Mesh* m = testmesh::sphere(r, 12, 8);
    m->need_normals();
    const size_t n = m->vertices.size();
    m->colors.resize(n);
    m->texcoords.resize(n);
    m->values.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // The patterns repeat with different periods, so entries that are shifted or swapped show
        // up in a comparison. Vertex 8 gets the colour (1/7, 0.25, 2/3), the texture coordinates
        // (3/5, 8/11) and the value 4.
        m->colors[i] = meshkernel::Color(float(i % 7) / 7.0f, 0.25f, float(i % 3) / 3.0f);
        m->texcoords[i] = meshkernel::vec2(float(i % 5) / 5.0f, float(i % 11) / 11.0f);
        m->values[i] = 0.5f * float(i);
    }
    m->textureFile = "scan_texture.png";
    return m;
}

// What a mesh holds, compared value for value.
struct MeshState {
    // All members are copies, not references, so a state stays as it was taken while the mesh is
    // edited, swapped or freed.
    std::vector<point> vertices;
    std::vector<Mesh::Face> faces;
    std::vector<point> normals;
    std::vector<meshkernel::Color> colors;
    std::vector<meshkernel::vec2> texcoords;
    std::string textureFile;
    std::vector<float> values;
    // The mesh's own reference frame and its centre of rotation, which a snapshot has to bring
    // back together with the geometry.
    point origin, x, y, z, centre;

    // Reads the mesh only during construction; no pointer to it is kept.
    explicit MeshState(const Mesh* m)
        : vertices(m->vertices),
          faces(m->faces),
          normals(m->normals),
          colors(m->colors),
          texcoords(m->texcoords),
          textureFile(m->textureFile),
          values(m->values),
          origin(m->getXrefO()),
          x(m->getXrefX()),
          y(m->getXrefY()),
          z(m->getXrefZ()),
          centre(m->getXrefCenterOfRotation())
    {
    }
};

// Compares exactly, without a tolerance, because an undo has to give back the stored values and
// not recompute them. A fatal failure here ends this helper only; the calling test goes on.
void expectSameMesh(const Mesh* m, const MeshState& s)
{
    // Each size is checked before its loop, which would otherwise index past the end of the
    // shorter table.
    ASSERT_EQ(m->vertices.size(), s.vertices.size());
    for (size_t i = 0; i < s.vertices.size(); ++i) ASSERT_EQ(m->vertices[i], s.vertices[i]) << "vertex " << i;
    ASSERT_EQ(m->faces.size(), s.faces.size());
    for (size_t i = 0; i < s.faces.size(); ++i) ASSERT_EQ(m->faces[i], s.faces[i]) << "face " << i;
    ASSERT_EQ(m->normals.size(), s.normals.size());
    for (size_t i = 0; i < s.normals.size(); ++i) ASSERT_EQ(m->normals[i], s.normals[i]) << "normal " << i;
    ASSERT_EQ(m->colors.size(), s.colors.size());
    for (size_t i = 0; i < s.colors.size(); ++i) ASSERT_EQ(m->colors[i], s.colors[i]) << "colour " << i;
    ASSERT_EQ(m->texcoords.size(), s.texcoords.size());
    for (size_t i = 0; i < s.texcoords.size(); ++i) ASSERT_EQ(m->texcoords[i], s.texcoords[i]) << "texcoord " << i;
    EXPECT_EQ(m->textureFile, s.textureFile);
    EXPECT_EQ(m->values, s.values);
    EXPECT_EQ(m->getXrefO(), s.origin);
    EXPECT_EQ(m->getXrefX(), s.x);
    EXPECT_EQ(m->getXrefY(), s.y);
    EXPECT_EQ(m->getXrefZ(), s.z);
    EXPECT_EQ(m->getXrefCenterOfRotation(), s.centre);
}

// An editing tool at work: moves every vertex, drops faces and moves the frame,
// in place, then refreshes the shell.
void editInPlace(Object3D* shell, float dx)
{
    Mesh* m = shell->getMesh();
    // With dx = 3 each vertex moves by (3, 1.5, 0).
    for (point& p : m->vertices) p = p + point(dx, 0.5f * dx, 0.0f);
    // Dropping half of the faces changes a table's size as well as its values, so an undo that
    // only wrote old positions back would not pass.
    m->faces.resize(m->faces.size() / 2);
    for (float& v : m->values) v += dx;
    // Cubes and tetrahedra may come here without texture coordinates, and front() on an empty
    // vector is undefined.
    if (!m->texcoords.empty()) m->texcoords.front() = meshkernel::vec2(dx, dx);
    m->setXrefO(point(dx, dx, dx));
    // With a null mesh the shell keeps the mesh object it has and refreshes from it; the snapshot
    // test relies on this when it compares mesh pointers.
    shell->forceMeshUpdate(true, nullptr, false);
}

// Gives each test a new scene and a stack connected to it. Objects are placed in the scene first
// and then pushed, so an entry's reference comes on top of the scene's.
class ObjectStack : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene = scenetest::makeScene();
        stack = std::make_unique<UndoRedoObject3DStack>();
        // A stack that was never connected is disabled and records nothing, so the tests need this
        // call before their first push.
        stack->connectScene(scene.get());
    }
    void TearDown() override
    {
        // The window's order: the stack lets go before the scene is cleared.
        stack.reset();
        scene.reset();
    }
    // Looks the pointer up in the scene's list without dereferencing it, so it also works for a
    // shell that has been freed.
    bool listedShell(Object3D* o) const { return scene->getAllObject().contains(o); }

    std::unique_ptr<CustomOpenGLScene> scene;
    std::unique_ptr<UndoRedoObject3DStack> stack;
};

// ---------------------------------------------------------------------------
// Every kind: add, delete, colour and rename entries, undone and redone.

struct KindCase {
    // One row per object kind. Objects travel as void*, which lets a single loop run the same
    // steps on seven unrelated classes; each function casts back to its own class.
    const char* what;
    std::function<void*(CustomOpenGLScene&, const QString&)> place;
    // Compares addresses only, so it may be asked about an object that is gone.
    std::function<bool(CustomOpenGLScene&, void*)> listed;
    // The count is the number of holders beyond the first: 0 means one holder, 1 means two. It
    // reads the object, which therefore has to be alive.
    std::function<int(void*)> refs;
    // Looks the address up in the set of destroyed objects and does not touch the object, so it is
    // valid after the object has been freed.
    std::function<bool(void*)> destroyed;
    std::function<QColor(void*)> colour;
    std::function<void(void*, const QColor&)> setColour;
    std::function<QString(void*)> name;
    std::function<void(void*, const QString&)> setName;
    // Takes the object out of the scene and gives up the scene's reference. The object is freed by
    // this if nobody else holds it.
    std::function<void(CustomOpenGLScene&, void*)> sceneRemove;
    // insert, remove, colour, rename pushes
    std::function<bool(UndoRedoObject3DStack&, void*, int)> push;
};

// Valid only for a pointer that became void* from exactly T*. The place functions return the base
// class pointer, not Tracked<T>*, so the round trip gives the same address.
template <class T>
T* as(void* p)
{
    return static_cast<T*>(p);
}

// Wraps the typed functions of one kind into the untyped ones of KindCase. T is named explicitly
// at each call, because it cannot be deduced from a lambda passed as std::function.
template <class T>
KindCase makeCase(const char* what, std::function<T*(CustomOpenGLScene&, const QString&)> place,
                  std::function<QList<T*>(CustomOpenGLScene&)> all, std::function<QColor(T*)> colour,
                  std::function<void(T*, const QColor&)> setColour, std::function<void(CustomOpenGLScene&, T*)> remove,
                  std::function<bool(UndoRedoObject3DStack&, T*, int)> push)
{
    KindCase c;
    c.what = what;
    // The T* turns into void* here, and as<T>() undoes exactly this conversion in the functions
    // below.
    c.place = [place](CustomOpenGLScene& s, const QString& n) -> void* { return place(s, n); };
    c.listed = [all](CustomOpenGLScene& s, void* o) { return all(s).contains(as<T>(o)); };
    c.refs = [](void* o) { return as<T>(o)->getReferenceCount(); };
    // Tracked records the address of its T part, so the lookup has to go through T* as well.
    c.destroyed = [](void* o) { return isDestroyed(as<T>(o)); };
    // The function is captured by value, as the parameters of makeCase() are gone by the time the
    // row is used.
    c.colour = [colour](void* o) { return colour(as<T>(o)); };
    c.setColour = [setColour](void* o, const QColor& col) { setColour(as<T>(o), col); };
    c.name = [](void* o) { return as<T>(o)->getName(); };
    c.setName = [](void* o, const QString& n) { as<T>(o)->setName(n); };
    c.sceneRemove = [remove](CustomOpenGLScene& s, void* o) { remove(s, as<T>(o)); };
    c.push = [push](UndoRedoObject3DStack& st, void* o, int action) { return push(st, as<T>(o), action); };
    return c;
}

const std::vector<KindCase>& kindCases()
{
    // Built once and never changed, so pointers to its rows stay valid; Populated keeps such
    // pointers. The order counts too: populate() expects the shell row first and the measure row
    // last.
    static const std::vector<KindCase> cases = {
        makeCase<Object3D>(
            "shell", [](CustomOpenGLScene& s, const QString& n) { return placeShell(s, testmesh::cube(), n); },
            [](CustomOpenGLScene& s) { return s.getAllObject(); }, [](Object3D* o) { return o->getUniformColor(); },
            [](Object3D* o, const QColor& c) { o->setUniformColor(c); },
            [](CustomOpenGLScene& s, Object3D* o) { s.removeObject(o, true); },
            [](UndoRedoObject3DStack& st, Object3D* o, int a) {
                // The numbers are those of kAdd, kDelete, kColour and kRename below; the default
                // branch takes the rename. The texts only describe the step, and the tests do not
                // read them back.
                switch (a) {
                case 1: return st.insertObject(o, "Import Model");
                case 2: return st.removeObject(o, "Delete Shell");
                case 3: return st.changeObjectColor(o, "Shell color change");
                default: return st.renameObject(o, "Shell Rename");
                }
            }),
        makeCase<Plane3D>(
            "plane", [](CustomOpenGLScene& s, const QString& n) { return placePlane(s, n); },
            [](CustomOpenGLScene& s) { return s.getAllPlanes(); }, [](Plane3D* o) { return o->getUniformColor(); },
            [](Plane3D* o, const QColor& c) { o->setUniformColor(c); },
            [](CustomOpenGLScene& s, Plane3D* o) { s.removePlane(o, true); },
            [](UndoRedoObject3DStack& st, Plane3D* o, int a) {
                // A plane goes through its own four stack methods. Each kind has a separate set,
                // which is why every row spells out its switch.
                switch (a) {
                case 1: return st.insertPlane(o, "add");
                case 2: return st.removePlane(o, "Delete Plane");
                case 3: return st.changePlaneColor(o, "Plane color change");
                default: return st.renamePlane(o, "Plane Rename");
                }
            }),
        makeCase<Axis3D>(
            "axis", [](CustomOpenGLScene& s, const QString& n) { return placeAxis(s, n); },
            [](CustomOpenGLScene& s) { return s.getAllAxis(); }, [](Axis3D* o) { return o->getUniformColor(); },
            [](Axis3D* o, const QColor& c) { o->setUniformColor(c); },
            [](CustomOpenGLScene& s, Axis3D* o) { s.removeAxis(o, true); },
            [](UndoRedoObject3DStack& st, Axis3D* o, int a) {
                // Each push returns whether the stack accepted it, and the tests assert on that
                // before they go on.
                switch (a) {
                case 1: return st.insertAxis(o, "add");
                case 2: return st.removeAxis(o, "Delete Axis");
                case 3: return st.changeAxisColor(o, "Axis color change");
                default: return st.renameAxis(o, "Axis Rename");
                }
            }),
        makeCase<Curve3D>(
            "curve", [](CustomOpenGLScene& s, const QString& n) { return placeCurve(s, n); },
            [](CustomOpenGLScene& s) { return s.getAllCurves(); }, [](Curve3D* o) { return o->getUniformColor(); },
            [](Curve3D* o, const QColor& c) { o->setUniformColor(c); },
            [](CustomOpenGLScene& s, Curve3D* o) { s.removeCurve(o, true); },
            [](UndoRedoObject3DStack& st, Curve3D* o, int a) {
                // The push has to come before the change it covers, since the entry stores the
                // colour or the name the object has at that moment.
                switch (a) {
                case 1: return st.insertCurve(o, "add");
                case 2: return st.removeCurve(o, "Delete Curve");
                case 3: return st.changeCurveColor(o, "Curve color change");
                default: return st.renameCurve(o, "Curve Rename");
                }
            }),
        makeCase<Marker3D>(
            "marker", [](CustomOpenGLScene& s, const QString& n) { return placeMarker(s, n); },
            [](CustomOpenGLScene& s) { return s.getAllMarkers(); }, [](Marker3D* o) { return o->getUniformColor(); },
            [](Marker3D* o, const QColor& c) { o->setUniformColor(c); },
            [](CustomOpenGLScene& s, Marker3D* o) { s.removeMarker(o, true); },
            [](UndoRedoObject3DStack& st, Marker3D* o, int a) {
                // A push does not change the scene: after a delete push the caller still removes
                // the marker through sceneRemove.
                switch (a) {
                case 1: return st.insertMarker(o, "add");
                case 2: return st.removeMarker(o, "Delete Point");
                case 3: return st.changeMarkerColor(o, "Point color change");
                default: return st.renameMarker(o, "Point Rename");
                }
            }),
        makeCase<Label3D>(
            "label", [](CustomOpenGLScene& s, const QString& n) { return placeLabel(s, n); },
            [](CustomOpenGLScene& s) { return s.getAllLabels(); }, [](Label3D* o) { return o->getFillColor(); },
            [](Label3D* o, const QColor& c) { o->setBackgroundColor(c); },
            [](CustomOpenGLScene& s, Label3D* o) { s.removeLabel(o, true); },
            [](UndoRedoObject3DStack& st, Label3D* o, int a) {
                // A label's colour is read with getFillColor() and written with
                // setBackgroundColor(), so the background is what this row's colour entry must
                // restore.
                switch (a) {
                case 1: return st.insertLabel(o, "add");
                case 2: return st.removeLabel(o, "Delete Label");
                case 3: return st.changeLabelColor(o, "Label color change");
                default: return st.renameLabel(o, "Point Label");
                }
            }),
        makeCase<Measure3D>(
            "measure", [](CustomOpenGLScene& s, const QString& n) { return placeMeasure(s, n); },
            [](CustomOpenGLScene& s) { return s.getAllMeasures(); }, [](Measure3D* o) { return o->getUniformColor(); },
            [](Measure3D* o, const QColor& c) { o->setUniformColor(c); },
            [](CustomOpenGLScene& s, Measure3D* o) { s.removeMeasure(o, true); },
            [](UndoRedoObject3DStack& st, Measure3D* o, int a) {
                // This row has to stay last: populate() takes kindCases().back() as the kind whose
                // add entry is the newest.
                switch (a) {
                case 1: return st.insertMeasure(o, "add");
                case 2: return st.removeMeasure(o, "Delete Measure");
                case 3: return st.changeMeasureColor(o, "Measure color change");
                default: return st.renameMeasure(o, "Measure Rename");
                }
            }),
    };
    return cases;
}

// Have to agree with the case numbers in kindCases(). A value other than 1 to 3 is pushed as a
// rename there.
constexpr int kAdd = 1, kDelete = 2, kColour = 3, kRename = 4;

TEST_F(ObjectStack, AddEntryOfEveryKindTakesTheObjectOutAndPutsItBack)
{
    for (const KindCase& c : kindCases()) {
        SCOPED_TRACE(c.what);
        void* o = c.place(*scene, QStringLiteral("added"));
        // A second object of the same kind, never pushed, shows that undo takes out only the
        // object of its entry.
        void* other = c.place(*scene, QStringLiteral("other"));
        ASSERT_TRUE(c.push(*stack, o, kAdd));
        EXPECT_EQ(c.refs(o), 1);  // the scene and the entry

        stack->undoLastChange(false);
        EXPECT_FALSE(c.listed(*scene, o));
        EXPECT_FALSE(c.destroyed(o));  // the redo entry keeps it
        // The scene has let go and the redo entry is the single holder, so the count drops to 0
        // while the object lives on.
        EXPECT_EQ(c.refs(o), 0);
        EXPECT_TRUE(c.listed(*scene, other));

        stack->redoLastChange(false);
        EXPECT_TRUE(c.listed(*scene, o));
        // Back in the scene, the object has two holders again: the count must not grow with each
        // round trip.
        EXPECT_EQ(c.refs(o), 1);
        EXPECT_EQ(stack->undoCount(), 1);
        EXPECT_EQ(stack->redoCount(), 0);

        // Undone once more, so that the scene does not hold the object when the lists are emptied.
        // Otherwise cleaning would leave it alive in the scene.
        stack->undoLastChange(false);
        stack->cleanUndoRedo();  // the last holder of an undone add lets go
        EXPECT_TRUE(c.destroyed(o));
        EXPECT_FALSE(c.destroyed(other));
    }
}

TEST_F(ObjectStack, DeleteEntryOfEveryKindKeepsTheObjectAliveAndBringsItBack)
{
    for (const KindCase& c : kindCases()) {
        SCOPED_TRACE(c.what);
        void* o = c.place(*scene, QStringLiteral("deleted"));
        // Pushed while the scene still holds the object, so the entry can take its reference in
        // time. In the reverse order the removal would free the object before the entry could keep
        // it.
        ASSERT_TRUE(c.push(*stack, o, kDelete));
        c.sceneRemove(*scene, o);  // the caller's removal after its push
        EXPECT_FALSE(c.listed(*scene, o));
        // Fatal, because the next line reads the name from the object.
        ASSERT_FALSE(c.destroyed(o));
        EXPECT_EQ(c.name(o), QStringLiteral("deleted"));  // still readable: the entry holds it

        stack->undoLastChange(false);
        EXPECT_TRUE(c.listed(*scene, o));
        // Redo takes the object out of the scene again and puts the entry back on the undo list,
        // which leaves that entry as the only holder.
        stack->redoLastChange(false);
        EXPECT_FALSE(c.listed(*scene, o));
        EXPECT_FALSE(c.destroyed(o));

        stack->cleanUndoStack();  // dropping the entry frees an object nobody else holds
        // Only the address is looked up here; the object can no longer be read.
        EXPECT_TRUE(c.destroyed(o));
    }
}

TEST_F(ObjectStack, ColourAndRenameEntriesOfEveryKindRestoreBothWays)
{
    const QColor after(10, 200, 30);
    for (const KindCase& c : kindCases()) {
        SCOPED_TRACE(c.what);
        void* o = c.place(*scene, QStringLiteral("before"));
        const QColor before = c.colour(o);
        // If the object started with the new colour, the checks on restoring it would pass without
        // proving anything.
        ASSERT_NE(before.rgb(), after.rgb());

        // The colour is pushed, then changed, and only then the rename is pushed. The rename entry
        // is thus the newer one and has to be undone first.
        ASSERT_TRUE(c.push(*stack, o, kColour));
        c.setColour(o, after);
        ASSERT_TRUE(c.push(*stack, o, kRename));
        c.setName(o, QStringLiteral("after"));

        stack->undoLastChange(false);
        EXPECT_EQ(c.name(o), QStringLiteral("before"));
        // Undoing the rename leaves the colour alone. rgb() compares 8-bit channels and ignores
        // alpha.
        EXPECT_EQ(c.colour(o).rgb(), after.rgb());
        stack->undoLastChange(false);
        EXPECT_EQ(c.colour(o).rgb(), before.rgb());

        // The inverse entries hold what the undo replaced.
        stack->redoLastChange(false);
        // The colour comes back before the name, in the order in which the changes were made.
        EXPECT_EQ(c.colour(o).rgb(), after.rgb());
        EXPECT_EQ(c.name(o), QStringLiteral("before"));
        stack->redoLastChange(false);
        EXPECT_EQ(c.name(o), QStringLiteral("after"));
        EXPECT_TRUE(c.listed(*scene, o));

        stack->cleanUndoRedo();
        // Two entries had each held a reference. Emptying the lists returns both, and the object
        // stays alive because the scene lists it.
        EXPECT_EQ(c.refs(o), 0);  // back to the scene alone
        EXPECT_FALSE(c.destroyed(o));
    }
}

TEST_F(ObjectStack, MeasureDeletedAndRestoredBringsItsPartsBack)
{
    Measure3D* m = placeMeasure(*scene, QStringLiteral("m1"));
    // The scene lists a measure's parts under names built from the measure's own name. This check
    // makes sure they exist, so that their absence after the removal means something.
    ASSERT_NE(scene->getMarkerByName("m1-from"), nullptr);
    stack->removeMeasure(m, "Delete Measure");
    scene->removeMeasure(m, true);
    EXPECT_EQ(scene->getMarkerByName("m1-from"), nullptr);
    EXPECT_EQ(scene->getAxisByName("m1-axis"), nullptr);

    stack->undoLastChange(false);
    // The same object returns, not a copy, so pointers held elsewhere stay valid.
    EXPECT_EQ(scene->getMeasureByName("m1"), m);
    EXPECT_NE(scene->getMarkerByName("m1-from"), nullptr);
    EXPECT_NE(scene->getMarkerByName("m1-to"), nullptr);
    EXPECT_NE(scene->getAxisByName("m1-axis"), nullptr);
    // The measure runs from (0, 0, 0) to (3, 4, 0), and sqrt(9 + 16) = 5.
    EXPECT_NEAR(m->getMeasure(), 5.0f, 1e-5f);
}

// ---------------------------------------------------------------------------
// Geometry snapshots

TEST_F(ObjectStack, GeometryUndoRestoresTheExactMeshAndSwapsMeshObjects)
{
    Object3D* shell = placeShell(*scene, colouredSphere(), QStringLiteral("upperArch"));
    const MeshState before(shell->getMesh());
    // Kept to compare mesh objects by address, next to the comparison of their contents.
    Mesh* original = shell->getMesh();

    ASSERT_TRUE(stack->addObjectBeforeChange(shell, "Healing"));
    EXPECT_EQ(shell->getMesh(), original);  // the push copies, it does not touch the shell
    editInPlace(shell, 3.0f);
    const MeshState edited(shell->getMesh());

    // The undo exchanges two mesh objects: the copy made by the push becomes the shell's mesh, and
    // the edited one goes to the redo entry. Code that keeps a Mesh* across an undo would
    // therefore look at the wrong mesh.
    stack->undoLastChange(false);
    Mesh* snapshot = shell->getMesh();
    EXPECT_NE(snapshot, original);
    expectSameMesh(snapshot, before);

    stack->redoLastChange(false);
    EXPECT_EQ(shell->getMesh(), original);  // the very mesh the shell had before the undo
    expectSameMesh(shell->getMesh(), edited);

    stack->undoLastChange(false);
    EXPECT_EQ(shell->getMesh(), snapshot);  // and the very snapshot again
    expectSameMesh(shell->getMesh(), before);
}

TEST_F(ObjectStack, ShellListAddEntryRemovesAndRestoresInListOrder)
{
    Object3D* first = placeShell(*scene, testmesh::cube(), "first");
    std::vector<Object3D*> loaded;
    for (const char* n : {"a", "b", "c"}) loaded.push_back(placeShell(*scene, testmesh::tetrahedron(), n));
    // The three shells share one entry, so a single undo has to remove them all. The entry takes
    // one reference on each.
    ASSERT_TRUE(stack->insertObjects(loaded, "Load Models"));
    for (Object3D* o : loaded) EXPECT_EQ(o->getReferenceCount(), 1);

    // Moving "a" to the end of the scene's list shows that redo appends in the
    // entry's order, not in the order the scene had.
    scene->removeObject(loaded[0]->sharePointer(), false);
    // The reference taken by sharePointer() on the line above keeps "a" alive while the scene does
    // not list it.
    scene->reinsertObject(loaded[0]);
    // Gives that extra reference back. If it were kept, "a" would have one holder too many and
    // outlive the cleaning at the end of the test.
    loaded[0]->freeSharedPointer();

    stack->undoLastChange(false);
    // Only the shells of the entry leave; the one placed before them stays.
    EXPECT_EQ(scene->getAllObject(), QList<Object3D*>({first}));
    stack->redoLastChange(false);
    // Just before the undo the scene had first, b, c, a; after the redo it has first, a, b, c.
    EXPECT_EQ(scene->getAllObject(), QList<Object3D*>({first, loaded[0], loaded[1], loaded[2]}));

    stack->undoLastChange(false);
    stack->cleanUndoRedo();
    // Undone and then dropped from the redo list, the shells have lost both of their holders.
    for (Object3D* o : loaded) EXPECT_TRUE(isDestroyed(o));
    EXPECT_FALSE(isDestroyed(first));
}

// ---------------------------------------------------------------------------
// State, signals, depth

TEST_F(ObjectStack, FreshStackIsDisabledAndRecordsNothing)
{
    // Deliberately not connected to a scene, unlike the stack of the fixture.
    UndoRedoObject3DStack fresh;
    SignalLog log(&fresh);
    Object3D* shell = placeShell(*scene, testmesh::cube(), "s");
    EXPECT_FALSE(fresh.isEnabled());
    EXPECT_FALSE(fresh.insertObject(shell, "Import Model"));
    // This push returns true although nothing is recorded, while insertObject() returns false.
    // Callers who need to know have to look at lastPushedChangeId(), which stays 0.
    EXPECT_TRUE(fresh.addObjectBeforeChange(shell, "Healing"));
    EXPECT_EQ(fresh.lastPushedChangeId(), 0u);
    EXPECT_FALSE(fresh.canUndo());
    EXPECT_FALSE(fresh.canRedo());
    EXPECT_EQ(fresh.undoCount(), 0);
    // The refused pushes must not keep a reference, or the shell could never be freed.
    EXPECT_EQ(shell->getReferenceCount(), 0);
    fresh.cleanUndoRedo();
    fresh.forgetLastChange(true);
    EXPECT_TRUE(log.events.isEmpty());
    // Even with nothing to play, an undo reports the state of both lists; the cleaning and
    // forgetting above stay silent.
    fresh.undoLastChange(false);
    EXPECT_EQ(log.events, QStringList({"undo false", "redo false"}));
}

TEST_F(ObjectStack, DisabledStackKeepsItsEntriesUntilEnabledAgain)
{
    Object3D* shell = placeShell(*scene, testmesh::cube(), "s");
    stack->renameObject(shell, "Shell Rename");
    shell->setName("t");
    SignalLog log(stack.get());

    // Disabling reports that nothing is available, yet the entry stays on its list, as the count
    // further down shows.
    stack->enableUndo(false);
    EXPECT_EQ(log.events, QStringList({"undo false", "redo false", "clean false"}));
    log.events.clear();
    EXPECT_FALSE(stack->canUndo());
    stack->cleanUndoRedo();  // nothing, no signal
    EXPECT_TRUE(log.events.isEmpty());
    stack->cleanUndoStack();  // keeps the entry, still says "nothing to undo"
    EXPECT_EQ(log.events, QStringList({"undo false"}));
    // A disabled stack ignores the undo: the name remains "t" and the entry is not used up.
    stack->undoLastChange(true);
    EXPECT_EQ(shell->getName(), "t");
    EXPECT_EQ(stack->undoCount(), 1);

    log.events.clear();
    stack->enableUndo(true);
    // Enabling reports the lists as they are: the rename entry is still there to undo, and there
    // is nothing to redo.
    EXPECT_EQ(log.events, QStringList({"undo true", "redo false", "clean true"}));
    stack->undoLastChange(false);
    EXPECT_EQ(shell->getName(), "s");
}

TEST_F(ObjectStack, PushUndoRedoAndForgetEmitInOrder)
{
    Object3D* shell = placeShell(*scene, testmesh::cube(), "s");
    SignalLog log(stack.get());

    stack->changeObjectColor(shell, "Shell color change");
    // A push sends three signals: "redo false" first, then the state of both lists. The order is
    // part of the check.
    EXPECT_EQ(log.events, QStringList({"redo false", "undo true", "redo false"}));
    log.events.clear();
    stack->undoLastChange(false);
    EXPECT_EQ(log.events, QStringList({"undo false", "redo true"}));
    log.events.clear();
    // The argument selects the list: false forgets the newest redo entry, true the newest undo
    // entry.
    stack->forgetLastChange(false);
    EXPECT_EQ(log.events, QStringList({"redo false", "undo false", "redo false"}));
    EXPECT_EQ(stack->redoCount(), 0);
    // The forgotten entry gave its reference back, which leaves the scene as the only holder.
    EXPECT_EQ(shell->getReferenceCount(), 0);
}

TEST_F(ObjectStack, ForgettingTheLastSnapshotLeavesTheShellAsItIs)
{
    Object3D* shell = placeShell(*scene, colouredSphere(), "s");
    Mesh* mesh = shell->getMesh();
    stack->renameObject(shell, "Shell Rename");
    stack->addObjectBeforeChange(shell, "HoleFilling");
    // Each entry holds its own reference, even when several entries refer to the same shell.
    EXPECT_EQ(shell->getReferenceCount(), 2);

    stack->forgetLastChange(true);  // a repair that found nothing to change
    // Forgetting drops the snapshot without playing it. An undo would have put the copied mesh in
    // place of this one.
    EXPECT_EQ(shell->getMesh(), mesh);
    EXPECT_EQ(stack->undoCount(), 1);
    EXPECT_EQ(shell->getReferenceCount(), 1);

    stack->forgetLastChange(true);
    stack->forgetLastChange(true);  // on an empty list: nothing
    EXPECT_EQ(stack->undoCount(), 0);
    EXPECT_EQ(shell->getReferenceCount(), 0);
}

TEST_F(ObjectStack, EleventhPushDropsTheOldestEntryAndItsReference)
{
    Object3D* oldest = placeShell(*scene, colouredSphere(), "oldest");
    Object3D* deleted = placeShell(*scene, testmesh::cube(), "deleted");
    Object3D* worked = placeShell(*scene, testmesh::cube(), "worked");

    ASSERT_TRUE(stack->addObjectBeforeChange(oldest, "Healing"));
    // After the scene's removal below, this entry is the only holder of "deleted", which makes its
    // loss visible later.
    ASSERT_TRUE(stack->removeObject(deleted, "Delete Shell"));
    scene->removeObject(deleted, true);
    // Together with the two entries above, these eight fill the list to its limit of 10.
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(stack->addObjectBeforeChange(worked, "Local Smooth"));
    EXPECT_EQ(stack->undoCount(), 10);
    EXPECT_EQ(oldest->getReferenceCount(), 1);

    stack->changeObjectColor(worked, "Shell color change");  // the eleventh
    EXPECT_EQ(stack->undoCount(), 10);
    EXPECT_EQ(oldest->getReferenceCount(), 0);  // snapshot gone, shell back to the scene alone
    EXPECT_FALSE(isDestroyed(deleted));

    // The oldest entry is now the delete entry. Dropping it ends the life of its object, so the
    // deletion becomes final.
    stack->renameObject(worked, "Shell Rename");  // drops the delete entry: its object goes
    EXPECT_TRUE(isDestroyed(deleted));
    EXPECT_FALSE(isDestroyed(oldest));
    // Eight snapshots, one colour change and one rename, each with its own reference.
    EXPECT_EQ(worked->getReferenceCount(), 10);

    // Ten undos reach back exactly as far as the list goes.
    for (int i = 0; i < 10; ++i) stack->undoLastChange(false);
    // Both lists together still hold ten entries: an undo moves an entry over and does not drop
    // it.
    EXPECT_FALSE(stack->canUndo());
    EXPECT_EQ(stack->redoCount(), 10);
}

TEST_F(ObjectStack, StackLimitTable)
{
    Object3D* shell = placeShell(*scene, testmesh::cube(), "s");
    for (int i = 0; i < 6; ++i) stack->renameObject(shell, "Shell Rename");
    // The list is not cut down to the new limit: six entries become five, not three.
    stack->setStackLimit(3);  // lowering drops one entry at this moment
    EXPECT_EQ(stack->undoCount(), 5);
    stack->renameObject(shell, "Shell Rename");  // then each push adds one and drops one
    // 5 + 1 - 1 = 5: a list above its limit does not shrink further through pushes.
    EXPECT_EQ(stack->undoCount(), 5);
    stack->setStackLimit(0);  // unlimited
    // Zero is stored as -1, the value for no limit.
    EXPECT_EQ(stack->getStackLimit(), -1);
    for (int i = 0; i < 20; ++i) stack->renameObject(shell, "Shell Rename");
    // 5 + 20 = 25, so no push dropped an entry. The reference count below confirms it, with one
    // reference per entry.
    EXPECT_EQ(stack->undoCount(), 25);
    EXPECT_EQ(shell->getReferenceCount(), 25);
}

TEST_F(ObjectStack, NewPushEmptiesTheRedoListAndFreesAnUndoneAddition)
{
    Object3D* imported = placeShell(*scene, testmesh::cube(), "upperArch");
    Object3D* other = placeShell(*scene, testmesh::cube(), "lowerArch");
    stack->insertObject(imported, "Import Model");
    // The import leaves the scene, and from here on only the redo entry keeps the shell alive.
    stack->undoLastChange(false);
    EXPECT_FALSE(listedShell(imported));
    EXPECT_FALSE(isDestroyed(imported));
    EXPECT_TRUE(stack->canRedo());

    // A push for an unrelated shell is enough to empty the redo list, since undone steps no longer
    // fit the new history.
    stack->changeObjectColor(other, "Shell color change");
    EXPECT_FALSE(stack->canRedo());
    EXPECT_TRUE(isDestroyed(imported));  // no holder was left
}

// ---------------------------------------------------------------------------
// Groups

TEST_F(ObjectStack, GroupIsUndoneAndRedoneAsOneStepAndLeavesTheEntryBelow)
{
    Object3D* below = placeShell(*scene, testmesh::cube(), "below");
    Object3D* shell = placeShell(*scene, testmesh::cube(), "a");
    // Both colours are kept by value, because the shell's own colour changes within the group.
    const QColor c0 = shell->getUniformColor(), c1(200, 10, 10);

    stack->renameObject(below, "Shell Rename");
    below->setName("below2");
    // One step that renames the same shell twice and recolours it in between:
    // the members depend on each other, so their order matters both ways.
    stack->renameObject(shell, "Shell Rename", CHANGE_GROUP_FIRST);
    shell->setName("b");
    // Members between the first and the last carry the INNER mark. The marks are what tells the
    // stack where a step begins and ends.
    stack->changeObjectColor(shell, "Shell color change", CHANGE_GROUP_INNER);
    shell->setUniformColor(c1);
    stack->renameObject(shell, "Shell Rename", CHANGE_GROUP_LAST);
    shell->setName("c");

    // One call plays the members from the last back to the first: the name goes from "c" to "b"
    // and then to "a". In the other order it would end at "b".
    stack->undoLastChange(false);
    EXPECT_EQ(shell->getName(), "a");
    EXPECT_EQ(shell->getUniformColor().rgb(), c0.rgb());
    EXPECT_EQ(below->getName(), "below2");
    EXPECT_EQ(stack->undoCount(), 1);
    // The counts are in entries, not in steps: one undo moved three entries.
    EXPECT_EQ(stack->redoCount(), 3);

    // Redo plays them forward again, so the name passes through "b" and ends at "c".
    stack->redoLastChange(false);
    EXPECT_EQ(shell->getName(), "c");
    EXPECT_EQ(shell->getUniformColor().rgb(), c1.rgb());
    EXPECT_EQ(stack->undoCount(), 4);
    EXPECT_EQ(stack->redoCount(), 0);

    stack->undoLastChange(false);  // the group again, whole
    EXPECT_EQ(shell->getName(), "a");
    EXPECT_EQ(below->getName(), "below2");
    // This undo reaches the separate rename below the group, which shows that the group's first
    // mark still stops the undo there after a full round trip.
    stack->undoLastChange(false);
    EXPECT_EQ(below->getName(), "below");
}

TEST_F(ObjectStack, GroupOfTwoSnapshotsOfOneShellRedoesToTheLastEdit)
{
    Object3D* shell = placeShell(*scene, colouredSphere(), "s");
    const MeshState m0(shell->getMesh());
    stack->addObjectBeforeChange(shell, "Healing", CHANGE_GROUP_FIRST);
    editInPlace(shell, 1.0f);
    // This second snapshot already contains the first edit, so the two entries hold different
    // stages of the same shell.
    stack->addObjectBeforeChange(shell, "HoleFilling", CHANGE_GROUP_LAST);
    editInPlace(shell, 2.0f);
    const MeshState m2(shell->getMesh());

    // The last member puts back the state after the first edit, then the first member puts back
    // the original. Played the other way round, the shell would end up with the first edit still
    // in it.
    stack->undoLastChange(false);
    expectSameMesh(shell->getMesh(), m0);
    stack->redoLastChange(false);
    // The edits add up: vertices are shifted by 1 + 2 = 3 in x and the faces are halved twice. A
    // redo in the wrong order would stop after the first edit.
    expectSameMesh(shell->getMesh(), m2);
    stack->undoLastChange(false);
    expectSameMesh(shell->getMesh(), m0);
}

// ---------------------------------------------------------------------------
// Taking back one command's own change (cancel)

class CommandCancel : public ObjectStack {
protected:
    // Leaves two entries on the undo list, the import and the healing above it, and an empty redo
    // list. The counts expected in the tests below start from these two.
    void SetUp() override
    {
        ObjectStack::SetUp();
        // Earlier work of other commands: an imported arch and a healed one.
        imported = placeShell(*scene, testmesh::cube(), "upperArch");
        ASSERT_TRUE(stack->insertObject(imported, "Import Model"));
        healed = placeShell(*scene, colouredSphere(), "lowerArch");
        // Taken before the push and the edit, so it is the state that undoing the healing has to
        // bring back.
        beforeHealing = std::make_unique<MeshState>(healed->getMesh());
        ASSERT_TRUE(stack->addObjectBeforeChange(healed, "Healing"));
        editInPlace(healed, 1.0f);
        afterHealing = std::make_unique<MeshState>(healed->getMesh());
    }
    // Plain pointers: the scene and the stack's entries hold the shells, not the fixture.
    Object3D* imported = nullptr;
    Object3D* healed = nullptr;
    std::unique_ptr<MeshState> beforeHealing, afterHealing;
};

TEST_F(CommandCancel, CommandThatPushedNothingTouchesNoEntry)
{
    // The user undid the healing; then a selection command that records no
    // entry of its own is started and cancelled.
    stack->undoLastChange(false);
    expectSameMesh(healed->getMesh(), *beforeHealing);
    // The id 0 stands for no recorded change, so a command can pass it on without a special case.
    const quint64 ownChange = 0;  // it pushed nothing

    EXPECT_FALSE(stack->undoAndForgetChange(ownChange));
    EXPECT_TRUE(listedShell(imported));
    // The healing sits on the redo list and the import is now the newest undo entry. A cancel that
    // simply undid the newest entry would remove the imported arch here.
    EXPECT_EQ(stack->undoCount(), 1);
    EXPECT_EQ(stack->redoCount(), 1);
    stack->redoLastChange(false);  // the healing can still be redone
    expectSameMesh(healed->getMesh(), *afterHealing);
}

TEST_F(CommandCancel, OwnSnapshotIsUndoneAndForgottenAloneAmongOtherEntries)
{
    // Another command's change above the command's own one, undone by the user:
    // its redo entry must survive the cancel.
    ASSERT_TRUE(stack->addObjectBeforeChange(imported, "Local Changes"));
    // Read right after the push, since a later push replaces the last id with its own.
    const quint64 own = stack->lastPushedChangeId();
    ASSERT_NE(own, 0u);
    // The push leaves the shell unchanged, so this is still the state before the command's edit.
    const MeshState beforeOwn(imported->getMesh());
    editInPlace(imported, 5.0f);
    Object3D* marked = placeShell(*scene, testmesh::tetrahedron(), "mark");
    ASSERT_TRUE(stack->insertObject(marked, "Import Model"));
    // With "mark" undone, the command's own entry is the newest on the undo list again, which the
    // cancel below requires.
    stack->undoLastChange(false);  // "mark" leaves the scene, its redo entry keeps it
    ASSERT_EQ(stack->redoCount(), 1);

    SignalLog log(stack.get());
    // Plays the entry back and drops it: nothing goes to the redo list, so the cancelled edit
    // cannot be redone.
    EXPECT_TRUE(stack->undoAndForgetChange(own));
    expectSameMesh(imported->getMesh(), beforeOwn);
    // The whole cancel reports each list once, without intermediate states.
    EXPECT_EQ(log.events, QStringList({"undo true", "redo true"}));
    EXPECT_EQ(stack->undoCount(), 2);  // import and healing stay
    EXPECT_EQ(stack->redoCount(), 1);  // the other command's redo entry stays
    EXPECT_TRUE(listedShell(imported));
    // The snapshot entry returned its reference; its undo alone would have moved it to the redo
    // list.
    EXPECT_EQ(imported->getReferenceCount(), 1);  // the import entry only

    // The id is used up with its entry, so a repeated cancel does nothing to the older ones.
    EXPECT_FALSE(stack->undoAndForgetChange(own));  // once only
    // Brings the count to three entries: import, healing and "mark". The three undos below then
    // walk back through all of them.
    stack->redoLastChange(false);
    EXPECT_TRUE(listedShell(marked));
    stack->undoLastChange(false);
    stack->undoLastChange(false);
    expectSameMesh(healed->getMesh(), *beforeHealing);
    stack->undoLastChange(false);
    EXPECT_FALSE(listedShell(imported));
}

TEST_F(CommandCancel, ChangeThatIsNotTheNewestIsLeftAlone)
{
    struct Case {
        const char* what;
        std::function<void(UndoRedoObject3DStack&, Object3D*)> after;  // what happens after the own push
        // List lengths expected after that step, counted from the fixture's two entries plus the
        // command's own.
        int undo, redo;
    };
    // Starting from three undo entries, the user's undo gives 2 and 1, a later push gives 4 and 0,
    // and clearing gives 0 and 0.
    const std::vector<Case> cases = {
        {"undone by the user", [](UndoRedoObject3DStack& s, Object3D*) { s.undoLastChange(false); }, 2, 1},
        {"covered by a later change",
         [](UndoRedoObject3DStack& s, Object3D* o) { s.renameObject(o, "Shell Rename"); }, 4, 0},
        {"cleared", [](UndoRedoObject3DStack& s, Object3D*) { s.cleanUndoRedo(); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stack->addObjectBeforeChange(healed, "Local Changes");
        const quint64 own = stack->lastPushedChangeId();
        c.after(*stack, healed);
        // Undoing a snapshot swaps the mesh object, so an unchanged pointer shows that the cancel
        // played nothing.
        Mesh* current = healed->getMesh();
        const int undo = stack->undoCount(), redo = stack->redoCount();
        EXPECT_EQ(undo, c.undo);
        EXPECT_EQ(redo, c.redo);

        // The id was valid once, but its entry is not on top of the undo list any more. Undoing it
        // out of order would also affect changes made around it.
        EXPECT_FALSE(stack->undoAndForgetChange(own));
        EXPECT_EQ(stack->undoCount(), undo);
        EXPECT_EQ(stack->redoCount(), redo);
        EXPECT_EQ(healed->getMesh(), current);
        // Puts the lists back to the fixture's two entries, so that each case starts with the same
        // counts.
        stack->cleanUndoRedo();
        ASSERT_TRUE(stack->insertObject(imported, "Import Model"));
        ASSERT_TRUE(stack->addObjectBeforeChange(healed, "Healing"));
    }
}

TEST_F(CommandCancel, RefusedPushLeavesNoIdToCancel)
{
    stack->enableUndo(false);
    stack->addObjectBeforeChange(imported, "Local Changes");  // nothing recorded
    // The refused push resets the last id to 0, although two earlier pushes had been recorded. If
    // the old id remained, the command would take the healing for its own change and cancel it.
    const quint64 own = stack->lastPushedChangeId();
    EXPECT_EQ(own, 0u);
    stack->enableUndo(true);
    EXPECT_FALSE(stack->undoAndForgetChange(own));
    // Switching the stack off and on again kept both of the fixture's entries.
    EXPECT_EQ(stack->undoCount(), 2);
    expectSameMesh(healed->getMesh(), *afterHealing);
}

TEST_F(CommandCancel, OwnGroupIsTakenBackWhole)
{
    stack->renameObject(imported, "Shell Rename", CHANGE_GROUP_FIRST);
    imported->setName("x");
    stack->changeObjectColor(imported, "Shell color change", CHANGE_GROUP_LAST);
    // Read after the push but before the change, so it is the colour that the entry has stored.
    const QColor before = imported->getUniformColor();
    imported->setUniformColor(QColor(1, 2, 3));
    // The id of the last member stands for the whole group: the rename pushed before it is taken
    // back as well.
    EXPECT_TRUE(stack->undoAndForgetChange(stack->lastPushedChangeId()));
    EXPECT_EQ(imported->getName(), "upperArch");
    EXPECT_EQ(imported->getUniformColor().rgb(), before.rgb());
    EXPECT_EQ(stack->undoCount(), 2);
    // None of the members may stay behind as a redo entry.
    EXPECT_EQ(stack->redoCount(), 0);
    expectSameMesh(healed->getMesh(), *afterHealing);
}

// ---------------------------------------------------------------------------
// Counted references against the scene's own clearing

// Objects of every kind, each with entries of every action on the lists, some
// of them deleted through the stack and some undone onto the redo list.
struct Populated {
    // Objects the scene still lists, each with the row that knows its type. The void* may only be
    // used through that row.
    std::vector<std::pair<const KindCase*, void*>> listedObjects;
    // Objects that have left the scene and are kept alive by entries alone.
    std::vector<std::pair<const KindCase*, void*>> deletedObjects;
};

Populated populate(CustomOpenGLScene& scene, UndoRedoObject3DStack& stack)
{
    Populated p;
    // Seven kinds with four pushes each and two snapshots make 30 entries. With the usual limit of
    // ten, the oldest would be dropped and their objects freed.
    stack.setStackLimit(-1);
    for (const KindCase& c : kindCases()) {
        void* kept = c.place(scene, QString("%1-kept").arg(c.what));
        void* gone = c.place(scene, QString("%1-gone").arg(c.what));
        void* added = c.place(scene, QString("%1-added").arg(c.what));
        c.push(stack, kept, kColour);
        c.setColour(kept, QColor(1, 2, 3));
        // "kept" gets two entries, so emptying the lists has to return two references on one
        // object.
        c.push(stack, kept, kRename);
        c.setName(kept, QString("%1-renamed").arg(c.what));
        c.push(stack, gone, kDelete);
        // From here on only the delete entry holds "gone".
        c.sceneRemove(scene, gone);
        c.push(stack, added, kAdd);
        p.listedObjects.push_back({&c, kept});
        p.listedObjects.push_back({&c, added});
        p.deletedObjects.push_back({&c, gone});
    }
    Object3D* snap = placeShell(scene, colouredSphere(), "snapshot");
    stack.addObjectBeforeChange(snap, "Healing");
    editInPlace(snap, 1.0f);
    // A second snapshot of the edited shell, so that two of the undos below play on the same
    // object.
    stack.addObjectBeforeChange(snap, "Local Smooth");
    // Row 0 is the shell row, the type of the snapshot's object.
    p.listedObjects.push_back({&kindCases()[0], snap});
    // Three undos: both snapshots, then the measure's add entry goes onto the
    // redo list (its measure leaves the scene, held by the redo entry only).
    for (int i = 0; i < 3; ++i) stack.undoLastChange(false);
    const KindCase& last = kindCases().back();
    for (auto it = p.listedObjects.begin(); it != p.listedObjects.end(); ++it) {
        // The row is compared first, so the name is read through the measure row only for objects
        // that are measures. The kept measure has been renamed and does not match.
        if (it->first == &last && last.name(it->second).endsWith("-added")) {
            p.deletedObjects.push_back(*it);
            p.listedObjects.erase(it);
            // erase() invalidates the iterator, so the loop must not go on. There is only one
            // match anyway.
            break;
        }
    }
    return p;
}

TEST_F(ObjectStack, CleanUndoRedoReleasesEveryReferenceBeforeTheSceneIsCleared)
{
    const Populated p = populate(*scene, *stack);
    // Both lists have to hold entries, or the test would not show that the redo list releases its
    // references too.
    EXPECT_GT(stack->redoCount(), 0);
    // Alive without the scene, which shows that the entries really hold them.
    for (const auto& [c, o] : p.deletedObjects) EXPECT_FALSE(c->destroyed(o)) << c->what;

    stack->cleanUndoRedo();
    EXPECT_EQ(stack->undoCount(), 0);
    EXPECT_EQ(stack->redoCount(), 0);
    for (const auto& [c, o] : p.listedObjects) {
        EXPECT_FALSE(c->destroyed(o)) << c->what;
        // A count above 0 would mean a leaked reference, and deleteAll() below would then fail to
        // free the object.
        EXPECT_EQ(c->refs(o), 0) << c->what;  // the scene alone
    }
    // The entries were the only holders, so emptying the lists is what destroys these objects.
    for (const auto& [c, o] : p.deletedObjects) EXPECT_TRUE(c->destroyed(o)) << c->what;

    scene->deleteAll();
    for (const auto& [c, o] : p.listedObjects) EXPECT_TRUE(c->destroyed(o)) << c->what;
}

TEST_F(ObjectStack, SceneClearedFirstLeavesHeldObjectsToTheEntries)
{
    const Populated p = populate(*scene, *stack);
    // The reverse order of the test above: the scene gives up its references while the entries
    // still have theirs.
    scene->deleteAll();
    // Every object an entry holds outlives the scene's clearing.
    for (const auto& [c, o] : p.listedObjects) EXPECT_FALSE(c->destroyed(o)) << c->what;
    stack->cleanUndoRedo();
    // Now the entries are the last holders, and releasing them must free each object without the
    // help of the scene.
    for (const auto& [c, o] : p.listedObjects) EXPECT_TRUE(c->destroyed(o)) << c->what;
    for (const auto& [c, o] : p.deletedObjects) EXPECT_TRUE(c->destroyed(o)) << c->what;
}

TEST_F(ObjectStack, DestroyingTheStackReleasesItsEntries)
{
    const Populated p = populate(*scene, *stack);
    // The destructor has to do what cleanUndoRedo() does. The reset in TearDown() then finds an
    // empty pointer and has no effect.
    stack.reset();
    for (const auto& [c, o] : p.deletedObjects) EXPECT_TRUE(c->destroyed(o)) << c->what;
    for (const auto& [c, o] : p.listedObjects) {
        EXPECT_FALSE(c->destroyed(o)) << c->what;
        // The scene goes on using these objects, so the stack must have returned exactly the
        // references it took.
        EXPECT_EQ(c->refs(o), 0) << c->what;
    }
}

TEST_F(ObjectStack, ShellRemovedFromTheSceneStaysUsableUnderItsSnapshot)
{
    Object3D* shell = placeShell(*scene, colouredSphere(), "s");
    const MeshState before(shell->getMesh());
    stack->addObjectBeforeChange(shell, "Healing");
    editInPlace(shell, 1.0f);
    // The scene gives up its reference, which leaves the snapshot entry as the shell's only
    // holder.
    scene->removeObject(shell, true);  // someone else deletes it from the scene
    ASSERT_FALSE(isDestroyed(shell));

    stack->undoLastChange(false);  // the entry still works on it
    expectSameMesh(shell->getMesh(), before);
    // A snapshot entry restores the mesh only. It does not put a shell back that something else
    // took out of the scene.
    EXPECT_FALSE(listedShell(shell));
    stack->cleanUndoRedo();
    // The undo moved the entry to the redo list together with its reference, so the shell lives
    // exactly until that list is emptied.
    EXPECT_TRUE(isDestroyed(shell));
}

}  // namespace
