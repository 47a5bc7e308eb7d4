// Opening projects and importing models through the open command: a saved
// project comes back equal in a fresh window; damaged or foreign files open
// nothing and leave the open document as it was; older projects are repaired;
// the wizard hears of the loaded project once, in a fixed order; point lists,
// OBJ and kernel meshes are imported as shells.
#include <QAction>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QStackedWidget>
#include <QToolButton>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "MessageOnScene.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AppMeshFiles.h"
#include "Axis3D.h"
#include "Curve3D.h"
#include "MainWindowTestKit.h"
#include "Marker3D.h"
#include "Measure3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "Plane3D.h"
#include "TestMeshes.h"
#include "TreeViewFrame.h"
#include "menu/cmdexportmodel.h"
#include "menu/cmdimportmodel.h"
#include "steps/cmdwizardchoice/cmdwizardchoice.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "note.h"
#include "preferences.h"
#include "documents/projectfile.h"
#include "ui_mainwindow.h"
#include "undoredoObject3D.h"
#include "wizard.h"

namespace {

using meshkernel::point;

// Builds a quad of two triangles that share the edge 0-2, with one colour and one value for each
// of its four vertices, so a save and reload has more than bare geometry to lose. `shift` moves
// the vertices and the first reference point along x: the shells made with 0 and 3 differ in both,
// and a mix-up between them shows. The callers hand the raw pointer straight to the scene and do
// not delete it.
meshkernel::Mesh* openedRichMesh(float shift)
{
    auto* m = new meshkernel::Mesh;
    m->vertices = {{shift, 0, 0}, {shift + 1, 0, 0}, {shift + 1, 1, 0}, {shift, 1, 0.5f}};
    m->faces = {{0, 1, 2}, {0, 2, 3}};
    // These fractions, like the values on the next line, have exact binary forms, so the tests can
    // compare them with == after a round trip.
    m->colors = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.25f, 0.5f, 0.75f}};
    m->values = {0.5f, -1.5f, 2.25f, 8.0f};
    // All five points differ from one another, so a reader that swapped two of them would be
    // caught by the comparisons of the reference frame.
    m->setXref(point(shift, 2, 3), point(4, 5, 6), point(0, 1, 0), point(-1, 0, 0), point(0, 0, 1));
    return m;
}

// Gives each listed float field a value of its own: 0.25, 0.375, 0.5 and so on in steps of 0.125,
// up to 3.625 for the 28th. Two fields swapped or one dropped while saving or loading then makes
// the result unequal to a second call of this function.
ProcessPrefs distinctPrefs()
{
    ProcessPrefs p;
    float value = 0.25f;
    // The loop writes through pointers to the members. A float added to ProcessPrefs has to be
    // added to this list too; otherwise it keeps its initial value and its loss in the file would
    // go unnoticed here.
    for (float* field : {&p.BandExternalOffset, &p.BandInternalOffset, &p.ExtensionExternalOffset,
                         &p.ExtensionInternalOffset, &p.ArmsRadius, &p.TArmsWidth2, &p.TArmsWidth4,
                         &p.ArmMaxPathRadius, &p.ArmDistanceFromRef, &p.ArmPlenkDistanceFromRef, &p.BarRadius,
                         &p.TADBarRadius, &p.RetainerExternalOffset, &p.RetainerInternalOffset,
                         &p.RetainerSupportRadius, &p.ArmsTBLowerArchRadius, &p.ArmsTBRadius, &p.FaceOffset,
                         &p.FaceFrontalThickness, &p.FaceChinThickness, &p.TRingExternalRadius, &p.TRingThickness,
                         &p.TubeLenght, &p.TubeWidth, &p.TubeFilletRadius, &p.TubeHeight, &p.TubeHoleWidth,
                         &p.TubeHoleHeight}) {
        *field = value;
        value += 0.125f;
    }
    p.TRingType = 2;
    p.DisabledSecurityChecks = true;
    p.DisabledUndercuts = true;
    return p;
}

// The labels of the rows the scene tree panel shows (once its window is), sorted.
QStringList treeRowsShown(CustomOpenGLScene* scene)
{
    // The search goes through all nested children of the panel. isVisibleTo(tree) asks whether a
    // label would show if the panel did, so the rows can be read without a window on screen.
    TreeViewFrame* tree = scene->getTreeViewUI();
    QStringList rows;
    for (QLabel* label : tree->findChildren<QLabel*>())
        if (label->isVisibleTo(tree)) rows << label->text();
    // findChildren returns the labels in the order of the widget hierarchy, which need not be the
    // order on screen. Sorting makes two calls comparable as sets of labels, so a mere change of
    // row order is not noticed.
    rows.sort();
    return rows;
}

// The fixture for all tests here. The base class supplies the window, its scene and preferences
// and a directory, and stands in for the user: message boxes are collected in `boxes` and answered
// with `answer`, file dialogs are collected in `requests` and answered with `fileAnswer`. This
// class adds the two round-trip steps, saveTo and openIn, both of which wait for the background
// work to end.
class Open : public mainwindowtest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so the members may
        // not be set up yet. Going on would use `prefs` regardless.
        if (HasFatalFailure()) return;
        // Written into every saved project.
        prefs->setDesignerName(QStringLiteral("Ada Designer"));
        prefs->setDesignerEmail(QStringLiteral("ada@lab.invalid"));
    }

    // Saves the window's document as `path` (a Save-as command) and makes it the
    // window's document.
    void saveTo(MainWindow& w, const QString& path)
    {
        // The command is a local object, so it has to outlive the save it starts: waitSaved below
        // returns before it goes out of scope.
        CmdExportModel save(nullptr, nullptr, false, ENTITY_ANY, 0, &w);
        fileAnswer = path;
        // The empty name makes the document untitled and false marks it as modified. The command
        // then takes its path from the file dialog, which is answered with the `fileAnswer` set
        // just before.
        w.updateDocumentState(QString(), false);
        save.runCommand();
        // A fatal assertion in a helper leaves the helper, not the test. The calling test is
        // marked as failed but still runs its next lines.
        ASSERT_TRUE(waitSaved());
        ASSERT_EQ(w.getCurrentDocument(), path);
    }
    // Opens through the window (as the recent menu and drops do) and waits until
    // the load has ended.
    static bool openIn(MainWindow& w, const QString& path)
    {
        w.importModel(path);
        // The menu bar is disabled while a load runs, so its return marks the end, whether the
        // load succeeded, failed or was cancelled before it began. True therefore means "ended",
        // not "opened"; callers check the scene, the document name and the boxes for the outcome.
        return scenetest::waitFor([&w] { return w.getMenuBar()->isEnabled(); }, 20000);
    }
};

// Fills a scene with each kind of item a project holds, in states that are easy to lose (locked,
// hidden, always visible), saves it, and compares it item by item with what a second window reads.
// The last step saves again from the second window and compares the bytes, which also covers what
// the single checks leave out.
TEST_F(Open, SavedProjectComesBackEqualInAFreshWindow)
{
    // Shells: plain, locked and hidden, reference model; one derived shell that
    // is not saved with the document.
    Object3D* upper = scene->setObjectExtended(openedRichMesh(0), QStringLiteral("upperArch"), QString(), false,
                                               200 / 255.f, 100 / 255.f, 50 / 255.f, false);
    upper->setOpacity(0.6f);
    Object3D* lower = scene->setObject(openedRichMesh(3), QStringLiteral("lowerArch"));
    lower->setLocked(true);
    lower->setVisible(false);
    Object3D* reference = scene->setObject(testmesh::cube(), QStringLiteral("skull"));
    reference->setLocked(true);
    reference->setReferenceModel(true);
    // Set last on purpose of the comparison below: the original scene has four shells, the file
    // three, and the indices 0 to 2 still match in both.
    scene->setObject(testmesh::cube(), QStringLiteral("upper_refined"))->setSavedInDocument(false);

    PlaneData planeData;
    planeData.origin = {1, 2, 3};
    planeData.normal = {0, 0, 1};
    planeData.xAxis = {1, 0, 0};
    planeData.yAxis = {0, 1, 0};
    planeData.size = 12.5f;
    planeData.name = QStringLiteral("occlusal");
    planeData.opacity = 0.4f;
    planeData.color = QColor(10, 20, 30);
    Plane3D* plane = scene->setPlane(&planeData);
    plane->setAlwaysVisible(true);
    plane->enableGrid(true, 2.5f);
    plane->locked = true;

    float origin[3] = {1, 1, 1}, direction[3] = {0, 1, 0};
    Axis3D* axis = scene->setAxis(origin, direction, 7.0f, QColor(255, 0, 0), 3, QStringLiteral("midline"));
    axis->setAlwaysVisible(true);
    axis->locked = true;
    axis->setVisible(false);

    Curve3D* curve = scene->setCurve({{0, 0, 0}, {1, 2, 3}, {4, 5, 6}}, QColor(0, 128, 255), QStringLiteral("margin"),
                                     false);
    curve->setThickness(4);
    curve->locked = true;
    curve->setVisible(false);

    // The end points form a 3-4-5 triangle, so the opened measure has to report sqrt(9 + 16) = 5.
    Measure3D* measure = scene->setMeasure(point(0, 0, 0), point(3, 4, 0), QStringLiteral("gap"), QString(), "mm");
    measure->setLocked(true);
    measure->setUniformColor(QColor(0, 255, 0));

    float at[3] = {2, 3, 4};
    Marker3D* ref = scene->setMarker(at, 0.5f, QColor(255, 255, 0), QStringLiteral("refA"));
    ref->setRefPoint(true);
    ref->setAlwaysVisible(true);
    ref->locked = true;
    float holeAt[3] = {5, 5, 5};
    // The name ends in 0.75 while the marker is set with size 0.5. After reopening, the size comes
    // from the name, which is what the check on `hole` tells apart.
    scene->setMarker(holeAt, 0.5f, QColor(0, 0, 255), QStringLiteral("rhole_1_0.75"))->setRefPoint(true);
    // This marker is not made a reference point, so it must be missing from the reopened scene.
    scene->setMarker(holeAt, 0.5f, QColor(0, 0, 255), QStringLiteral("not_a_reference"));

    Wizard* wizard = window->getWizard();
    // The two notes differ in type, title, position and normal, and only this one gets a text and
    // a flag. Notes that come back in the wrong order or with mixed fields are then noticed.
    auto* question = new note(0, QStringLiteral("Check margin"), point(1, 2, 3));
    question->setNormal(0, 0, 1);
    question->setNoteText(QStringLiteral("Is the margin right?"));
    question->setFlag(1);
    wizard->addAnnotation(question);
    auto* warning = new note(1, QStringLiteral("Thin"), point(4, 5, 6));
    warning->setNormal(1, 0, 0);
    wizard->addAnnotation(warning);
    wizard->setWizardScheme(12);
    wizard->processPrefs() = distinctPrefs();

    const QString path = dir.filePath("full.vsp");
    saveTo(*window, path);

    // A second window with the same preferences but a scene and wizard of its own, so nothing
    // found in it can be left over from the window that saved.
    MainWindow fresh(prefs);
    CustomOpenGLScene* other = fresh.getScene();
    ASSERT_TRUE(openIn(fresh, path));
    // The fresh window has no changes to lose, so there is no replace question, and a good file
    // brings no message either.
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(fresh.getCurrentDocument(), path);
    EXPECT_FALSE(fresh.isDocumentModified());
    EXPECT_EQ(fresh.windowTitle(), title("full.vsp", false));

    // Shells, in order, without the derived one.
    const QList<Object3D*> shells = other->getAllObject(false);
    // Fatal, because the loop below indexes the list up to 2.
    ASSERT_EQ(shells.size(), 3);
    for (int i = 0; i < 3; ++i) {
        Object3D* a = scene->getAllObject(false)[i];
        Object3D* b = shells[i];
        SCOPED_TRACE(a->getName().toStdString());
        EXPECT_EQ(b->getName(), a->getName());
        // Geometry, colours and values are compared exactly, not within a tolerance: saving must
        // not round them.
        EXPECT_EQ(b->getMesh()->vertices, a->getMesh()->vertices);
        EXPECT_EQ(b->getMesh()->faces, a->getMesh()->faces);
        EXPECT_EQ(b->getMesh()->colors, a->getMesh()->colors);
        EXPECT_EQ(b->getMesh()->values, a->getMesh()->values);
        EXPECT_EQ(b->getMesh()->getXrefO(), a->getMesh()->getXrefO());
        EXPECT_EQ(b->getMesh()->getXrefX(), a->getMesh()->getXrefX());
        EXPECT_EQ(b->getMesh()->getXrefCenterOfRotation(), a->getMesh()->getXrefCenterOfRotation());
        EXPECT_EQ(b->getUniformColor(), a->getUniformColor());
        EXPECT_FLOAT_EQ(b->getOpacity(), a->getOpacity());
        EXPECT_EQ(b->isVisible(), a->isVisible());
        EXPECT_EQ(b->isLocked(), a->isLocked());
        EXPECT_EQ(b->isReferenceModel(), a->isReferenceModel());
    }

    ASSERT_EQ(other->getAllPlanes().size(), 1);
    Plane3D* p = other->getAllPlanes()[0];
    EXPECT_EQ(p->getName(), "occlusal");
    EXPECT_EQ(p->getOrigin(), plane->getOrigin());
    EXPECT_EQ(p->getNormal(), plane->getNormal());
    EXPECT_EQ(p->getXNorm(), plane->getXNorm());
    EXPECT_EQ(p->getYNorm(), plane->getYNorm());
    EXPECT_FLOAT_EQ(p->getSize(), plane->getSize());
    EXPECT_FLOAT_EQ(p->getOpacity(), plane->getOpacity());
    EXPECT_EQ(p->getUniformColor(), plane->getUniformColor());
    EXPECT_TRUE(p->isAlwaysVisible());
    EXPECT_TRUE(p->isGridEnabled());
    EXPECT_FLOAT_EQ(p->getGridSize(), 2.5f);
    EXPECT_TRUE(p->locked);

    Axis3D* a = other->getAxisByName(QStringLiteral("midline"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getOrigin(), axis->getOrigin());
    EXPECT_EQ(a->getDir(), axis->getDir());
    EXPECT_FLOAT_EQ(a->getSize(), 7.0f);
    EXPECT_EQ(a->getUniformColor(), axis->getUniformColor());
    EXPECT_EQ(a->getThickness(), 3);
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(a->isAlwaysVisible());
    EXPECT_TRUE(a->locked);

    Curve3D* c = other->getCurveByName(QStringLiteral("margin"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getTessellation(false), curve->getTessellation(false));
    EXPECT_EQ(c->getUniformColor(), curve->getUniformColor());
    EXPECT_EQ(c->getThickness(), 4);
    EXPECT_FALSE(c->isVisible());
    EXPECT_TRUE(c->locked);

    Measure3D* m = other->getMeasureByName(QStringLiteral("gap"));
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->isLocked());
    EXPECT_EQ(m->getUniformColor(), measure->getUniformColor());
    EXPECT_FLOAT_EQ(m->getMeasure(), 5.0f);
    EXPECT_EQ(m->getSuffix(), "mm");

    Marker3D* r = other->getMarkerByName(QStringLiteral("refA"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getMarkerPoint(), ref->getMarkerPoint());
    EXPECT_EQ(r->getUniformColor(), ref->getUniformColor());
    EXPECT_TRUE(r->isRefPoint());
    EXPECT_TRUE(r->isAlwaysVisible());
    EXPECT_TRUE(r->locked);
    EXPECT_FALSE(r->isPickable());
    // A retainer hole shows its radius as its size.
    Marker3D* hole = other->getMarkerByName(QStringLiteral("rhole_1_0.75"));
    ASSERT_NE(hole, nullptr);
    EXPECT_FLOAT_EQ(hole->getSize(), 0.75f);
    EXPECT_FLOAT_EQ(hole->getOpacity(), 0.8f);
    EXPECT_FALSE(hole->isAutoSize());
    EXPECT_EQ(other->getMarkerByName(QStringLiteral("not_a_reference")), nullptr);

    // The document state reaches the fresh window's wizard.
    Wizard* loaded = fresh.getWizard();
    EXPECT_EQ(loaded->getWizardScheme(), 12);
    EXPECT_EQ(loaded->getLocalProcessPrefs(), distinctPrefs());
    // Fatal for the same reason as with the shells: the loop reads notes 0 and 1 by index.
    ASSERT_EQ(loaded->getAnnotationCount(), 2);
    for (int i = 0; i < 2; ++i) {
        note* x = wizard->getAnnotation(i);
        note* y = loaded->getAnnotation(i);
        EXPECT_EQ(y->getType(), x->getType());
        EXPECT_EQ(y->getFlag(), x->getFlag());
        EXPECT_EQ(y->getNoteTitle(), x->getNoteTitle());
        EXPECT_EQ(y->getNoteText(), x->getNoteText());
        EXPECT_EQ(y->getPos(), x->getPos());
        EXPECT_EQ(y->getNormal(), x->getNormal());
    }

    // Saving the reopened document gives the same bytes.
    const QString again = dir.filePath("again.vsp");
    saveTo(fresh, again);
    // This catches anything the reader drops or alters that no check above asks for. It can hold
    // only while the written bytes do not depend on the file name or on the window that saves.
    EXPECT_EQ(bytesOf(again), bytesOf(path));
}

// Opens a row of bad files into one window whose document has unsaved changes, and checks after
// each that shells, title, document name, wizard state and tree rows are as before. The window is
// not reset between cases, so one failed open must leave it fit for the next. A named pipe and the
// two ways to cancel follow the same rule.
TEST_F(Open, DamagedOrForeignFilesLeaveTheOpenDocumentAlone)
{
    scene->setObject(openedRichMesh(0), QStringLiteral("upperArch"));
    window->getWizard()->setWizardScheme(12);
    const QString current = dir.filePath("current.vsp");
    saveTo(*window, current);
    const QByteArray good = bytesOf(current);
    // Added after the save, so the open document now differs from current.vsp. A failed open that
    // fell back to the file on disk would lose this note, and the count of 1 checked below would
    // fail.
    window->getWizard()->addAnnotation(new note(0, QStringLiteral("kept"), point(0, 0, 0)));
    window->updateDocumentState(QString(), false);  // modified: "*"

    QByteArray hugeCount;
    {
        QDataStream s(&hugeCount, QIODevice::WriteOnly);
        s.setVersion(QDataStream::Qt_5_6);
        // Magic, version 25 and a count of 2147483647 shells, then nothing: twelve bytes in all,
        // as QDataStream writes integers big-endian in their full size. The reader must find the
        // count impossible without first making room for that many shells.
        s << quint32(0xDADAC0C0u) << qint32(25) << qint32(0x7fffffff);
    }
    // A whole project of a workflow this version does not know.
    QByteArray unknownScheme;
    {
        WorkerDataEM snapshot;
        snapshot.objects = scene->getAllObject(false);
        // The rest of the snapshot is well formed and uses the scene's own shells, so the scheme
        // number is the one reason to refuse this file.
        snapshot.scheme = 99;
        unknownScheme = assembleProject(snapshot);
    }
    // With four bytes each for magic, version, count and type, the length starts at offset 16 and
    // takes eight bytes. The new value, read as a signed 64-bit number, is -256: a reader that
    // added it to its position unchecked would move backwards in the file.
    QByteArray negativeLength = good;
    // The first record's length field (after magic, version, count and type).
    negativeLength.replace(16, 8, QByteArray::fromHex("FFFFFFFFFFFFFF00"));
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Each entry fails at a different depth. "wrong magic" keeps version 0x19 = 25 and the whole
    // body, so only the first four bytes are at fault; "header only" stops after magic and
    // version, before the shell count; "truncated" passes the start and breaks off halfway through
    // the bytes.
    const std::vector<Case> cases = {
        {"empty", QByteArray()},
        {"text", QByteArray("This is not a project at all, just some text.\n")},
        {"wrong magic", QByteArray::fromHex("CAFEBABE00000019") + good.mid(8)},
        {"truncated", good.left(good.size() / 2)},
        {"header only", good.left(8)},
        {"huge shell count", hugeCount},
        {"negative record length", negativeLength},
        {"unknown workflow", unknownScheme},
    };

    // The list holds pointers, so the later comparison asks for the very same shell objects, not
    // for equal copies made by a reload.
    const QList<Object3D*> shellsBefore = scene->getAllObject(false);
    const QStringList rowsBefore = treeRowsShown(scene);
    const QString titleBefore = window->windowTitle();
    const ProcessPrefs prefsBefore = window->getWizard()->getLocalProcessPrefs();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const QString bad = writeBytes(QStringLiteral("bad_%1.vsp").arg(i), cases[i].bytes);
        boxes.clear();
        ASSERT_TRUE(openIn(*window, bad));
        // The replace question, then the failure.
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].text, "New document");
        EXPECT_EQ(boxes[1].text, "Open document");
        EXPECT_TRUE(boxes[1].informative.contains(QDir::toNativeSeparators(bad)));
        EXPECT_TRUE(boxes[1].informative.contains("the open document was not changed"));
        // The name is a C string; wrapping it in std::string compares the characters instead of
        // the addresses.
        if (std::string(cases[i].name) == "unknown workflow") {
            EXPECT_TRUE(boxes[1].informative.contains("a workflow this version does not know (99)"))
                << boxes[1].informative.toStdString();
        }

        EXPECT_EQ(scene->getAllObject(false), shellsBefore);
        EXPECT_EQ(window->getCurrentDocument(), current);
        EXPECT_EQ(window->windowTitle(), titleBefore);
        EXPECT_TRUE(window->isDocumentModified());
        EXPECT_EQ(window->getWizard()->getWizardScheme(), 12);
        EXPECT_EQ(window->getWizard()->getAnnotationCount(), 1);
        EXPECT_EQ(window->getWizard()->getLocalProcessPrefs(), prefsBefore);
        EXPECT_EQ(treeRowsShown(scene), rowsBefore);
        EXPECT_TRUE(window->getMenuBar()->isEnabled());
    }

    // A named pipe under a project's name is no file: refused at once with the
    // reason (an open of it would wait for a writer, behind the busy page).
    const QString pipe = dir.filePath("pipe.vsp");
    // mkfifo returns 0 on success. encodeName turns the QString into the byte form that the system
    // calls take for file names.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    boxes.clear();
    // The result is kept and asserted only further down, because a reader stuck on the pipe must
    // be released first; an assertion here would leave the test with the load still waiting.
    const bool ended = openIn(*window, pipe);
    if (!ended) {
        // Let the waiting reader go, so that the test can end.
        const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        scenetest::waitFor([this] { return window->getMenuBar()->isEnabled(); }, 20000);
    }
    ASSERT_TRUE(ended) << "the open waited on the pipe";
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Open document");
    EXPECT_TRUE(boxes[1].informative.contains("The file cannot be opened: it is a named pipe, not a file."))
        << boxes[1].informative.toStdString();
    EXPECT_EQ(scene->getAllObject(false), shellsBefore);
    EXPECT_EQ(window->getCurrentDocument(), current);

    // Cancelling the question, or the file dialog, changes nothing either.
    boxes.clear();
    answer = QMessageBox::Cancel;
    // The copy is a valid project, so the cancelled question is the only thing that keeps it from
    // being opened.
    QFile::copy(current, dir.filePath("copy.vsp"));
    ASSERT_TRUE(openIn(*window, dir.filePath("copy.vsp")));
    EXPECT_EQ(scene->getAllObject(false), shellsBefore);
    // With Ok the replace question no longer ends the command, so the file dialog is reached. The
    // empty `fileAnswer` then stands for cancelling that dialog.
    answer = QMessageBox::Ok;
    fileAnswer.clear();
    QAction* open = fileAction(QStringLiteral("Open project..."));
    ASSERT_NE(open, nullptr);
    open->trigger();
    // Shows that the dialog was really asked for; without it, the unchanged scene below could also
    // mean that the action did nothing.
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().caption, "Open document");
    EXPECT_EQ(requests.back().filter, "Project files (*.vsp)");
    EXPECT_EQ(scene->getAllObject(false), shellsBefore);
    EXPECT_EQ(window->getCurrentDocument(), current);
}

// A project whose version is above this program's (a newer Vistrada Designer
// wrote it): what this version knows of it opens (the format skips what it
// does not know), and the user is told it was made by a newer version and that
// the rest was left out.
TEST_F(Open, ANewerVersionOpensWhatItKnowsAndSaysSo)
{
    scene->setObject(openedRichMesh(0), QStringLiteral("upperArch"));
    window->getWizard()->setWizardScheme(12);
    const QString saved = dir.filePath("saved.vsp");
    saveTo(*window, saved);
    QByteArray newer = bytesOf(saved);
    ASSERT_GT(newer.size(), 8);
    // The version takes bytes 4 to 7, after the magic; 0x3E7 is 3 * 256 + 231 = 999. The body
    // stays as this version wrote it.
    newer.replace(4, 4, QByteArray::fromHex("000003E7"));  // file version 999
    // What the newer version may add after the design items this one knows.
    newer += QByteArray::fromHex("4008000000000000") + QByteArray::fromHex("0000000300000000000000FF");
    const QString path = writeBytes(QStringLiteral("newer.vsp"), newer);

    MainWindow fresh(prefs);
    boxes.clear();
    ASSERT_TRUE(openIn(fresh, path));
    // One box and no more: the fresh window has nothing to replace, so the notice about the
    // version stands alone. It has to be a warning beside an opened document, not the failure box
    // of the damaged files, which leaves the old document in place.
    ASSERT_EQ(boxes.size(), 1u) << boxTexts().join(" | ").toStdString();
    EXPECT_EQ(boxes[0].text, "Open document");
    EXPECT_TRUE(boxes[0].informative.contains("was made by a newer version of Vistrada Designer (file version 999; "
                                              "this version writes 25)"))
        << boxes[0].informative.toStdString();
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(fresh.getCurrentDocument(), path);
    EXPECT_NE(fresh.getScene()->getObjectByName(QStringLiteral("upperArch")), nullptr);
    EXPECT_EQ(fresh.getWizard()->getWizardScheme(), 12);
}

// Every state the user can save a project in reopens as it was saved, on a
// fresh start and from the recent list after New: with and without a
// workflow, with the scan handed to the window from outside (the first step's
// upper arch) or a model no workflow slot takes. Saved and opened through the
// window's own commands.
TEST_F(Open, EverySavedStateReopens)
{
    struct Case {
        const char* name;
        int workflowButton;  // -1: no workflow chosen
        bool scan;           // the upper arch from outside, else a plain imported model
    };
    const std::vector<Case> cases = {
        {"models without a workflow", -1, true},
        {"workflow and models", 2, true},
        {"no workflow", -1, false},
        {"a workflow without its models", 2, false},
    };
    // One file serves all four cases, so the shells differ by how the model gets in and not by its
    // content.
    const QString stl = dir.filePath("scan.stl");
    {
        std::unique_ptr<meshkernel::Mesh> cube(testmesh::cube());
        ASSERT_TRUE(writeMeshFile(stl, cube.get()));
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // The same window serves all cases, so each has to start from a new scene without the
        // models and workflow of the one before.
        window->openNewScene(true);
        auto* choice = dynamic_cast<CmdWizardChoice*>(window->getWizard()->getCommand(0));
        ASSERT_NE(choice, nullptr);
        if (c.scan) {
            window->openStartupModel(stl);
            // openStartupModel only starts the load. Choosing a workflow or saving before it ends
            // would work on a scene without the model.
            ASSERT_TRUE(scenetest::waitFor([this] { return !window->isLoadingStartupModel(); }, 20000));
        } else {
            // This command also lives on the stack and must stay until waitLoaded has seen its
            // import end.
            CmdImportModel import(nullptr, nullptr, false, ENTITY_ANY, 0, window.get());
            import.import(stl);
            ASSERT_TRUE(waitLoaded(import));
        }
        if (c.workflowButton >= 0) choice->workflowButton(c.workflowButton)->click();
        const int scheme = window->getWizard()->getWizardScheme();
        // Button 2 selects scheme 11, and without a click the scheme stays -1, the value for no
        // workflow. The number read here is what both reopened windows must show.
        EXPECT_EQ(scheme, c.workflowButton >= 0 ? 11 : -1);
        // Names are kept rather than pointers, since reopening creates new shells. The list must
        // not be empty, or two empty scenes would count as equal.
        QStringList shells;
        for (Object3D* shell : scene->getAllObject(false)) shells << shell->getName();
        ASSERT_FALSE(shells.isEmpty());

        // "Save project..." on the untitled document asks for the file.
        const QString path = dir.filePath(QStringLiteral("p%1.vsp").arg(i));
        QAction* save = fileAction(QStringLiteral("Save project..."));
        ASSERT_NE(save, nullptr);
        ASSERT_TRUE(save->isEnabled());
        // Cleared before the save, so the check for no boxes in the first expectReopened covers
        // the saving as well as the opening.
        boxes.clear();
        fileAnswer = path;
        save->trigger();
        ASSERT_TRUE(waitSaved());
        ASSERT_EQ(window->getCurrentDocument(), path);
        EXPECT_EQ(prefs->getRecentDocs().value(0), path);

        // Shared by both ways of reopening, so they are held to the same result. It captures by
        // reference and reads the current case, path, scheme and names. Its fatal assertion leaves
        // only the lambda.
        const auto expectReopened = [&](MainWindow& w) {
            EXPECT_TRUE(boxes.empty()) << boxTexts().join(" | ").toStdString();
            EXPECT_EQ(w.getCurrentDocument(), path);
            EXPECT_EQ(w.windowTitle(), title(QFileInfo(path).fileName(), false));
            EXPECT_EQ(w.getWizard()->getWizardScheme(), scheme);
            // A reopened project starts at the first step, with or without a workflow.
            EXPECT_EQ(w.getWizard()->getCurrentStep(), 0);
            QStringList reopened;
            for (Object3D* shell : w.getScene()->getAllObject(false)) reopened << shell->getName();
            EXPECT_EQ(reopened, shells);
            auto* page = dynamic_cast<CmdWizardChoice*>(w.getWizard()->getCommand(0));
            ASSERT_NE(page, nullptr);
            EXPECT_TRUE(page->isStarted());
            // Slot 0 of the chooser is filled only when the scan came in from outside as the upper
            // arch; a plainly imported model is in the scene but takes no slot. The button for
            // editing the upper model follows the same condition.
            EXPECT_EQ(page->getModel(0) != nullptr, c.scan);
            EXPECT_EQ(w.getUI()->tbEditUpperModel->isVisibleTo(&w), c.scan);
            // The model is in view and the chooser one click away.
            EXPECT_EQ(w.getUI()->swWorkArea->currentIndex(), 0);
            EXPECT_TRUE(w.getUI()->pbWorkFlows->isVisibleTo(&w));
        };

        // On a fresh start.
        {
            MainWindow fresh(prefs);
            ASSERT_TRUE(openIn(fresh, path));
            expectReopened(fresh);
        }
        // From the recent list, after New.
        window->openNewScene(true);
        boxes.clear();
        QAction* recent = nullptr;
        // The entries of the recent list carry their path as the action's data, so the match does
        // not depend on the text shown. Hidden actions are passed over.
        for (QAction* action : window->findChildren<QAction*>())
            if (action->isVisible() && action->data().toString() == path) recent = action;
        ASSERT_NE(recent, nullptr);
        recent->trigger();
        // The trigger does not go through openIn, so the wait for the end of the load is repeated
        // here.
        ASSERT_TRUE(scenetest::waitFor([this] { return window->getMenuBar()->isEnabled(); }, 20000));
        expectReopened(*window);
    }
}

// The counterpart of the damaged files: once a good project has been read, nothing of the old
// document may stay, neither its shell, its note nor the message on the view.
TEST_F(Open, OpeningReplacesTheDocumentOnceRead)
{
    scene->setObject(testmesh::cube(), QStringLiteral("upperArch"));
    window->getWizard()->setWizardScheme(12);
    const QString first = dir.filePath("first.vsp");
    saveTo(*window, first);

    MainWindow fresh(prefs);
    fresh.getScene()->setObject(testmesh::tetrahedron(), QStringLiteral("old"));
    fresh.getWizard()->addAnnotation(new note(0, QStringLiteral("old note"), point(0, 0, 0)));
    // Marks the old document as modified, which is what brings up the replace question counted
    // below.
    fresh.updateDocumentState(QString(), false);
    // A check of the old document's step, kept on the view.
    fresh.getScene()->showMessage(QStringLiteral("Invalid configuration."), true, false, false);
    boxes.clear();
    ASSERT_TRUE(openIn(fresh, first));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "New document");
    EXPECT_FALSE(fresh.getScene()->getMessageItem()->isVisible()) << "the old document's message";
    EXPECT_EQ(fresh.getScene()->getObjectByName("old"), nullptr);
    EXPECT_NE(fresh.getScene()->getObjectByName("upperArch"), nullptr);
    // The saved project has no notes, so a count above 0 would mean that the old document's note
    // survived.
    EXPECT_EQ(fresh.getWizard()->getAnnotationCount(), 0);
    EXPECT_EQ(fresh.getCurrentDocument(), first);
    EXPECT_EQ(fresh.getWizard()->getWizardScheme(), 12);
}

// Runs the open command on its own and lets the test take the wizard's place as the receiver of
// its signals. Each handler adds its name to `heard`, so a single list comparison finds a missing,
// repeated or misplaced signal.
TEST_F(Open, WizardHearsOfTheProjectInOrder)
{
    scene->setObject(testmesh::cube(), QStringLiteral("upperArch"));
    window->getWizard()->setWizardScheme(12);
    window->getWizard()->processPrefs() = distinctPrefs();
    window->getWizard()->setPyrelleOrderID(QStringLiteral("ordered"));
    window->getWizard()->addAnnotation(new note(1, QStringLiteral("n"), point(1, 1, 1)));
    const QString path = dir.filePath("signals.vsp");
    saveTo(*window, path);

    MainWindow fresh(prefs);
    CmdImportModel open(nullptr, nullptr, false, ENTITY_ANY, 0, &fresh);
    open.setDocAction(true);
    QStringList heard;
    ProcessPrefs heardPrefs;
    PyrelleData heardOrder;
    // The starting values here and below differ from the expected ones: the order ID should become
    // empty, the scheme 12 and the note count 1. A signal that never came, or came without its
    // data, cannot pass for a correct one.
    heardOrder.orderID = QStringLiteral("untouched");
    int heardScheme = -2;
    int heardNotes = -1;
    QObject::connect(&open, &Command::prefsLoaded, [&](ProcessPrefs p) {
        heard << "prefs";
        heardPrefs = p;
    });
    QObject::connect(&open, &Command::pyrelleLoaded, [&](PyrelleData d) {
        heard << "pyrelle";
        heardOrder = d;
    });
    // The receiver of this signal owns the notes. The handler counts them first, then removes each
    // label from the scene and deletes the note, as nobody else would.
    QObject::connect(&open, &Command::notesLoaded, [&](QList<note*> notes) {
        heard << "notes";
        heardNotes = int(notes.size());
        for (note* n : notes) {
            n->deleteNoteLabel(fresh.getScene());
            delete n;
        }
    });
    QObject::connect(&open, &Command::wizardLoaded, [&](int scheme) {
        heard << "wizard";
        heardScheme = scheme;
    });

    open.import(path);
    // import() returns while the load is still running, so the busy state can be seen here: one
    // job counted and the menu bar off until waitLoaded returns.
    EXPECT_EQ(open.getBusyCount(), 1);
    EXPECT_FALSE(fresh.getMenuBar()->isEnabled());
    ASSERT_TRUE(waitLoaded(open));
    EXPECT_EQ(heard, QStringList({"prefs", "pyrelle", "notes", "wizard"}));
    EXPECT_EQ(heardPrefs, distinctPrefs());
    // Saved under a new name, the project carries no order: the wizard gets the
    // empty record.
    EXPECT_TRUE(heardOrder.orderID.isEmpty());
    EXPECT_EQ(heardOrder.orderType, -1);
    EXPECT_EQ(heardNotes, 1);
    EXPECT_EQ(heardScheme, 12);
    EXPECT_TRUE(fresh.getMenuBar()->isEnabled());

    // A damaged project: no signal at all (the wizard would drop the document).
    heard.clear();
    const QString bad = writeBytes("bad.vsp", "garbage");
    // The suffix still makes this a project, so the failure is reported under "Open document"
    // although the command no longer acts as a document action.
    open.setDocAction(false);  // no replace question
    open.import(bad);
    ASSERT_TRUE(waitLoaded(open));
    EXPECT_TRUE(heard.isEmpty());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Open document");
}

// Writes a project with old names and missing parts using the current save, then checks what
// opening makes of it: renamed expanders, a plain frame beside the refined one, and point
// definitions for bars that have none.
TEST_F(Open, OlderProjectsAreRepaired)
{
    for (const char* name : {"expander_MiniPlenk", "exp-l_K5548_04D", "expander_K5541D_06D", "frameWork_refined",
                             "upperArch"})
        scene->setObject(testmesh::cube(), QLatin1String(name));
    // bar_0 is long enough to have inner points and has no definition, bar_1_old is to be dropped
    // for its suffix, and bar_2 comes with a definition that must not be replaced.
    scene->setCurve({{0, 0, 0}, {8, 0, 0}}, Qt::white, QStringLiteral("bar_0"), false);
    scene->setCurve({{0, 0, 0}, {1, 0, 0}}, Qt::white, QStringLiteral("bar_1_old"), false);
    scene->setCurve({{0, 0, 0}, {1, 0, 0}}, Qt::white, QStringLiteral("bar_2"), false);
    // A triangle has three vertices while a generated definition has four, so the two can be told
    // apart after opening.
    scene->setObject(testmesh::triangle(), QStringLiteral("bar_def_2"));
    window->getWizard()->setWizardScheme(18);
    const QString path = dir.filePath("old.vsp");
    saveTo(*window, path);

    MainWindow fresh(prefs);
    CustomOpenGLScene* other = fresh.getScene();
    ASSERT_TRUE(openIn(fresh, path));
    // expander_MiniPlenk becomes expander_K5541D, exp-l_K5548_04D becomes exp-l_K5537_06D, and
    // expander_K5541D_06D becomes expander_K5541_06D. The old name is gone afterwards, so this is
    // a rename and not a copy.
    EXPECT_NE(other->getObjectByName("expander_K5541D"), nullptr);
    EXPECT_NE(other->getObjectByName("exp-l_K5537_06D"), nullptr);
    EXPECT_NE(other->getObjectByName("expander_K5541_06D"), nullptr);
    EXPECT_EQ(other->getObjectByName("expander_MiniPlenk"), nullptr);

    Object3D* refined = other->getObjectByName("frameWork_refined");
    Object3D* plain = other->getObjectByName("frameWork");
    ASSERT_NE(refined, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->isVisible());
    EXPECT_EQ(plain->getMesh()->vertices, refined->getMesh()->vertices);
    // Equal vertices but separate meshes: a change to one frame must not reach the other.
    EXPECT_NE(plain->getMesh(), refined->getMesh());

    EXPECT_EQ(other->getCurveByName("bar_1_old"), nullptr);
    ASSERT_NE(other->getCurveByName("bar_0"), nullptr);
    Object3D* definition = other->getObjectByName("bar_def_0");
    ASSERT_NE(definition, nullptr);
    EXPECT_FALSE(definition->isVisible());
    // The definition holds both ends of the bar and a point one unit inwards from each: for a bar
    // from x = 0 to x = 8 that gives 0, 1, 7 and 8.
    const std::vector<point> expected = {{0, 0, 0}, {1, 0, 0}, {7, 0, 0}, {8, 0, 0}};
    EXPECT_EQ(definition->getMesh()->vertices, expected);
    EXPECT_TRUE(definition->getMesh()->faces.empty());
    // An existing definition is kept as it was.
    ASSERT_NE(other->getObjectByName("bar_def_2"), nullptr);
    EXPECT_EQ(other->getObjectByName("bar_def_2")->getMesh()->vertices.size(), 3u);
}

// An arm definition is a list of points whose directions are kept in the mesh's colour entries,
// one for each point. For a project without them, opening works them out from the screw with the
// arm's number and from the handle quad.
TEST_F(Open, ArmDefinitionsGetTheirDirections)
{
    // An arm definition of an older project: points without directions.
    auto* arm = new meshkernel::Mesh;
    arm->vertices = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    scene->setObject(arm, QStringLiteral("arm_def0"));
    // The expander's handle quad, in the plane z = 1: normal (0, 0, 1).
    auto* quad = new meshkernel::Mesh;
    quad->vertices = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    scene->setObject(quad, QStringLiteral("handlers"));
    auto* screw = testmesh::cube();
    screw->setXref(point(0, 0, 0), point(0, 0, 0), point(1, 0, 0), point(0, 0, -1), point(0, 1, 0));
    scene->setObject(screw, QStringLiteral("screw_0"));
    // Arm 1 has no screw: it keeps its points without directions.
    scene->setObject(testmesh::triangle(), QStringLiteral("arm_def1"));
    window->getWizard()->setWizardScheme(3);
    const QString path = dir.filePath("arms.vsp");
    saveTo(*window, path);

    MainWindow fresh(prefs);
    ASSERT_TRUE(openIn(fresh, path));
    meshkernel::Mesh* loaded = fresh.getScene()->getObjectByName("arm_def0")->getMesh();
    ASSERT_EQ(loaded->colors.size(), 4u);
    // Read from the opened screw, so the expectation follows the frame as it was loaded.
    const point screwY = fresh.getScene()->getObjectByName("screw_0")->getMesh()->getXrefY();
    // The first two of the four points take the screw's Y axis, the last two the normal of the
    // handle quad, (1,0,0) x (0,1,0) = (0,0,1).
    EXPECT_EQ(point(loaded->colors[0]), screwY);
    EXPECT_EQ(point(loaded->colors[1]), screwY);
    EXPECT_EQ(point(loaded->colors[2]), point(0, 0, 1));
    EXPECT_EQ(point(loaded->colors[3]), point(0, 0, 1));
    EXPECT_TRUE(fresh.getScene()->getObjectByName("arm_def1")->getMesh()->colors.empty());
}

// Uses the same eight-unit bar_0 as the repair test, where scheme 18 gives it a definition. With
// scheme 7 the curve must open without one being added.
TEST_F(Open, BarDefinitionsAreNotAddedForSchemesSixToNine)
{
    scene->setObject(testmesh::cube(), QStringLiteral("upperArch"));
    scene->setCurve({{0, 0, 0}, {8, 0, 0}}, Qt::white, QStringLiteral("bar_0"), false);
    window->getWizard()->setWizardScheme(7);
    const QString path = dir.filePath("seven.vsp");
    saveTo(*window, path);
    MainWindow fresh(prefs);
    ASSERT_TRUE(openIn(fresh, path));
    EXPECT_NE(fresh.getScene()->getCurveByName("bar_0"), nullptr);
    EXPECT_EQ(fresh.getScene()->getObjectByName("bar_def_0"), nullptr);
}

// Calls the reader of point lists directly, without a window or a background load. The record it
// returns is deleted by the unique_ptr, but the mesh inside is not, so each block deletes the mesh
// itself.
TEST_F(Open, PointListsFollowTheirLines)
{
    struct Case {
        const char* text;
        size_t vertices;
        bool normals;
    };
    const std::vector<Case> cases = {
        {"1 2 3 0 0 1\n4 5 6 0 1 0\n", 2, true},       // six numbers: vertex and normal
        {"1 2 3 4\n5 6 7\n", 2, false},                // four or three: vertex only
        {"1 2\n\n1 2 3\n", 1, false},                  // two numbers and empty lines: ignored
        {"1 2 3 0 0 1\n4 5 6\n", 2, false},            // normals on some lines only: none kept
        {"1  2   3\n0 0 0\n", 2, false},                // runs of spaces
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString file = writeBytes("points.asc", c.text);
        std::unique_ptr<WorkerDataIM> record(CmdImportModel::workerASC(file, QStringLiteral("points")));
        ASSERT_NE(record->mesh, nullptr);
        EXPECT_EQ(record->mesh->vertices.size(), c.vertices);
        EXPECT_TRUE(record->mesh->faces.empty());
        // Normals come one for each vertex or not at all. In the fourth case the second line has
        // none, so the normal of the first line is dropped too and the count is 0, not 1.
        EXPECT_EQ(record->mesh->normals.size(), c.normals ? c.vertices : 0u);
        EXPECT_EQ(record->scheme, -1);
        EXPECT_EQ(record->objectName, "points");
        delete record->mesh;
    }
    // Every case writes to the same file name, so this reads the text of the last case, "1  2   3"
    // and "0 0 0". A new case added at the end of the table changes what is expected here.
    std::unique_ptr<WorkerDataIM> parsed(CmdImportModel::workerASC(dir.filePath("points.asc"), QString()));
    EXPECT_EQ(parsed->mesh->vertices[0], point(1, 2, 3));
    EXPECT_EQ(parsed->mesh->vertices[1], point(0, 0, 0));
    // The centre of rotation stays at the origin; the middle of these two points would be (0.5, 1,
    // 1.5).
    EXPECT_EQ(parsed->mesh->getXrefCenterOfRotation(), point(0, 0, 0));
    delete parsed->mesh;

    // A coordinate that is no finite number refuses the list, with the reason.
    for (const char* text : {"1 2 3\nx y z\n", "1 2 3\n1,5 2 3\n", "nan 0 0\n", "1e39 0 0\n"}) {
        // The texts cover words instead of numbers, a decimal comma, a literal nan, and 1e39,
        // which is above the float limit of about 3.4e38. In the first two, the good first line
        // does not save the list: it is refused as a whole.
        SCOPED_TRACE(text);
        const QString file = writeBytes("bad.asc", text);
        std::unique_ptr<WorkerDataIM> record(CmdImportModel::workerASC(file, QStringLiteral("bad")));
        // A refused list may come with no mesh or with an empty one; the delete below is fine for
        // both, since deleting null does nothing.
        EXPECT_TRUE(!record->mesh || record->mesh->vertices.empty());
        EXPECT_EQ(record->error, "the file holds invalid coordinates");
        delete record->mesh;
    }

    // A file that cannot be opened gives an empty mesh.
    std::unique_ptr<WorkerDataIM> missing(CmdImportModel::workerASC(dir.filePath("none.asc"), QString()));
    ASSERT_NE(missing->mesh, nullptr);
    EXPECT_TRUE(missing->mesh->vertices.empty());
    delete missing->mesh;
}

// Follows one import command through shells, a point list, an unreadable file and a reference
// model. Unlike opening a project, none of this may signal the wizard, and each good file adds to
// the scene instead of replacing it.
TEST_F(Open, ModelsAreImportedAsShells)
{
    CmdImportModel import(nullptr, nullptr, false, ENTITY_ANY, 0, window.get());
    int heard = 0;
    QObject::connect(&import, &Command::wizardLoaded, [&heard](int) { ++heard; });
    window->getWizard()->setWizardScheme(12);
    std::unique_ptr<meshkernel::Mesh> cube(testmesh::cube());
    const QString stl = dir.filePath("cube.stl");
    ASSERT_TRUE(writeMeshFile(stl, cube.get()));

    UndoRedoObject3DStack* undo = window->getUndoRedo();
    const int undoBefore = undo->undoCount();
    import.import(stl);
    import.import(stl);
    // Two imports of the same file were started without waiting in between; this waits until both
    // have ended. The names below show how they are kept apart: the file's base name first, then
    // the same with _0.
    ASSERT_TRUE(waitLoaded(import));
    Object3D* first = scene->getObjectByName("cube");
    Object3D* second = scene->getObjectByName("cube_0");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Six sides of two triangles each.
    EXPECT_EQ(first->getMesh()->faces.size(), 12u);
    // Each import is an undo step of its own, so the user can take back one without the other.
    EXPECT_EQ(undo->undoCount(), undoBefore + 2);
    EXPECT_EQ(undo->nextUndoDescription(), "Import Model");
    EXPECT_TRUE(window->isDocumentModified());
    // The model import leaves the wizard's scheme alone.
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(window->getWizard()->getWizardScheme(), 12);

    // The suffix, in any case, makes a point list.
    const QString list = writeBytes("scan.ASC", "0 0 0\n1 0 0\n0 1 0\n");
    import.import(list);
    ASSERT_TRUE(waitLoaded(import));
    Object3D* cloud = scene->getObjectByName("scan");
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->getMesh()->vertices.size(), 3u);
    EXPECT_TRUE(cloud->getMesh()->faces.empty());

    // Unreadable: no shell, a box, no signal.
    const int shells = int(scene->getAllObject(false).size());
    // The text begins like an ASCII STL but has no facets, so the failure comes from the content
    // and not from the suffix.
    const QString broken = writeBytes("broken.stl", "solid nothing here\n");
    boxes.clear();
    import.import(broken);
    ASSERT_TRUE(waitLoaded(import));
    EXPECT_EQ(int(scene->getAllObject(false).size()), shells);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Import model");
    EXPECT_EQ(heard, 0);

    // Reference model: confirmed first, then locked and marked.
    import.setRefModelImport(true);
    answer = QMessageBox::Cancel;
    boxes.clear();
    import.runCommand();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Import Cranial Case Reference Model");
    // Cancelling the confirmation must stop the command before the file dialog. The list is still
    // empty because the imports above were given their paths directly.
    EXPECT_TRUE(requests.empty());
    answer = QMessageBox::Ok;
    fileAnswer = stl;
    import.runCommand();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].caption, "Import reference model");
    EXPECT_EQ(requests[0].filter, "Model files (*.stl *.ply *.obj *.off)");
    ASSERT_TRUE(waitLoaded(import));
    // The names cube and cube_0 are taken by the first two imports, so the third shell from the
    // same file is cube_1.
    Object3D* reference = scene->getObjectByName("cube_1");
    ASSERT_NE(reference, nullptr);
    EXPECT_TRUE(reference->isLocked());
    EXPECT_TRUE(reference->isReferenceModel());
    EXPECT_EQ(prefs->getRecentImports().value(0), stl);
}

// Saves the temporary document in one window and loads it in another. No path is passed, so both
// windows must find the same place by themselves.
TEST_F(Open, TemporaryDocumentReloadsWithoutBecomingTheDocument)
{
    scene->setObject(openedRichMesh(0), QStringLiteral("upperArch"));
    window->saveTempDocument();
    ASSERT_TRUE(waitSaved());
    ASSERT_TRUE(window->checkTempDocument());

    MainWindow fresh(prefs);
    CmdImportModel open(nullptr, nullptr, false, ENTITY_ANY, 0, &fresh);
    open.loadTempDocument();
    ASSERT_TRUE(waitLoaded(open));
    ASSERT_NE(fresh.getScene()->getObjectByName("upperArch"), nullptr);
    // The shells are back but the document stays untitled, so the temporary file does not pass for
    // a project the user has saved.
    EXPECT_TRUE(fresh.getCurrentDocument().isEmpty());
    // The temporary document is shared between windows, so it is removed here and cannot be found
    // by a later check for one.
    window->deleteTempDocument();
}

}  // namespace
