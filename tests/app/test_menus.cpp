// The main window's menus: the menu tree (titles, order, shortcuts, status tips,
// which entries work), the view presets through the menu, the keyboard and the
// strip on the view, the rotation-centre button, "ReImport model" and
// "SpaceMouse log".
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QWindow>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVector3D>
#include <functional>
#include <memory>

#include <cmath>

#include <gtest/gtest.h>

#include "GLTestContext.h"
#include "AppMeshFiles.h"
#include "Mesh.h"
#include "Object3D.h"
#include "OverlayLogFrame.h"
#include "MainWindowTestKit.h"
#include "SceneTestKit.h"
#include "TestMeshes.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "modalseam.h"
#include "os_application.h"
#include "ui_mainwindow.h"

// QtGui's own entry for delivering a key press to the shortcut map (the one the
// Qt test library uses).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text = QString(), bool autorep = false,
                                               ushort count = 1);

using meshkernel::Mesh;
using meshkernel::point;

namespace {

// Every message box is answered "Ok" (the kit's default answer).
class Menus : public mainwindowtest::MainWindowTest {
protected:
    // Compares the exact title and returns the first match, or null when the bar has no such menu.
    QMenu* menu(const QString& title) const
    {
        for (QAction* a : window->getMenuBar()->actions())
            if (a->text() == title) return a->menu();
        return nullptr;
    }
    // Searches the direct entries of one menu and does not descend into submenus. It returns null
    // for an unknown menu or text; tests that call trigger() on the result at once rely on the
    // entry being there.
    QAction* entry(const QString& menuTitle, const QString& text) const
    {
        QMenu* m = menu(menuTitle);
        if (!m) return nullptr;
        for (QAction* a : m->actions())
            if (a->text() == text) return a;
        return nullptr;
    }
    // Entry texts of a menu, "-" for a separator.
    static QStringList texts(const QMenu* m)
    {
        QStringList out;
        for (QAction* a : m->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }
    // Where a world direction points on the screen (x right, y up, z toward the viewer).
    QVector3D onScreen(const QVector3D& world) const
    {
        // mapVector leaves out the translation, so the scene's shift has no influence, and
        // dividing by the zoom takes the scale out again. At zoom 2 in the front view, world X
        // maps to (2, 0, 0) and comes back as (1, 0, 0), which can be compared with the unit
        // vectors in kPresets.
        return scene->buildModelViewMatrix().mapVector(world) / float(scene->getZoom());
    }
    // An orientation none of the presets has.
    void scrambleView() { scene->updateViewDirection(0.3, 0.7, 1.1); }
    // A shell of the scene: a cube of the given size, optionally with colours.
    Object3D* addCube(const QString& name, float size, bool colours = false)
    {
        Mesh* m = testmesh::cube();
        // Scales about the origin, in place: with size 10 a coordinate of 1 becomes 10. The vertex
        // count stays at 8, which later tests use to recognise an untouched cube.
        for (point& p : m->vertices) p = point(p[0] * size, p[1] * size, p[2] * size);
        if (colours) m->colors.assign(m->vertices.size(), meshkernel::Color(point(1.0f, 0.0f, 0.0f)));
        return scene->setObject(m, name);
    }
};

// One row serves the menu, strip and keyboard tests alike. The button is stored as a pointer to a
// getter, not as a widget, because the table is built before any window exists; a test applies it
// to the strip of its own window.
struct Preset {
    const char* text;
    QKeySequence key;
    const char* tip;
    QToolButton* (OverlayLogFrame::*button)() const;
    QVector3D x, y, z;  // where world X, Y, Z point on the screen afterwards
};

// Reading a row: in the left view world X points at the viewer (0, 0, 1), Y stays up and Z points
// to the left (-1, 0, 0). In all six rows Z is the cross product of X and Y. A new row has to keep
// that, since turning the camera cannot mirror the axes.
const Preset kPresets[] = {
    {"Front", QKeySequence(Qt::SHIFT | Qt::Key_Down), "Front view", &OverlayLogFrame::getFrontViewButton, {1, 0, 0},
     {0, 1, 0}, {0, 0, 1}},
    {"Back", QKeySequence(Qt::SHIFT | Qt::Key_Up), "Back view", &OverlayLogFrame::getBackViewButton, {-1, 0, 0},
     {0, 1, 0}, {0, 0, -1}},
    {"Left", QKeySequence(Qt::SHIFT | Qt::Key_Left), "Left view", &OverlayLogFrame::getLeftViewButton, {0, 0, 1},
     {0, 1, 0}, {-1, 0, 0}},
    {"Right", QKeySequence(Qt::SHIFT | Qt::Key_Right), "Right view", &OverlayLogFrame::getRightViewButton,
     {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    {"Top", QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Up), "Top view", &OverlayLogFrame::getTopViewButton,
     {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {"Bottom", QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Down), "Bottom view",
     &OverlayLogFrame::getBottomViewButton, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
};

// Allows 1e-4 per component for the rounding in the float matrix. The checks are non-fatal, so one
// failing axis does not hide the others, and the label tells which preset and which way of calling
// it went wrong.
void expectNear(const QVector3D& a, const QVector3D& b, const std::string& what)
{
    EXPECT_NEAR(a.x(), b.x(), 1e-4f) << what;
    EXPECT_NEAR(a.y(), b.y(), 1e-4f) << what;
    EXPECT_NEAR(a.z(), b.z(), 1e-4f) << what;
}

TEST_F(Menus, MenuBarIsNonNativeInTheTopRowWithFiveMenusInOrder)
{
    QMenuBar* bar = window->getMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isNativeMenuBar());
    // indexOf gives -1 for a widget that is not in the layout, so zero or more proves that the bar
    // sits in this row.
    EXPECT_GE(window->getUI()->menuHL->indexOf(bar), 0);
    QStringList titles;
    for (QAction* a : bar->actions()) titles << a->text();
    EXPECT_EQ(titles, QStringList({"File", "View", "Preferences", "About", "Internals"}));
}

TEST_F(Menus, FileMenuEntriesShortcutsTipsAndWhatWorks)
{
    QMenu* file = menu("File");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(texts(file), QStringList({"New project", "-", "Open project...", "Open recent", "-", "Save project...",
                                        "Save project as...", "-", "Quit Vistrada Designer"}));
    struct Row {
        const char* text;
        QKeySequence::StandardKey key;
        const char* tip;
        bool enabled;
    };
    // Save and save as follow the document state: nothing to save in a fresh window.
    const Row rows[] = {
        {"New project", QKeySequence::New, "Start a new project", true},
        {"Open project...", QKeySequence::Open, "Open an existing project file", true},
        {"Save project...", QKeySequence::Save, "Save the project file", false},
        {"Save project as...", QKeySequence::SaveAs, "Save the project as file", false},
        {"Quit Vistrada Designer", QKeySequence::Quit, "Quit the Vistrada Designer application", true},
    };
    for (const Row& r : rows) {
        QAction* a = entry("File", r.text);
        ASSERT_NE(a, nullptr) << r.text;
        // The whole list of bindings is compared because it differs between platforms. Where a
        // platform has no binding for a standard key, the list is empty and the entry must have no
        // shortcut either.
        EXPECT_EQ(a->shortcuts(), QKeySequence::keyBindings(r.key)) << r.text;
        EXPECT_EQ(a->statusTip(), QString(r.tip)) << r.text;
        EXPECT_EQ(a->isEnabled(), r.enabled) << r.text;
    }
    // Six hidden recent entries; no recent documents in a fresh store.
    QAction* recent = entry("File", "Open recent");
    ASSERT_NE(recent, nullptr);
    ASSERT_NE(recent->menu(), nullptr);
    EXPECT_EQ(recent->menu()->actions().size(), 6);
    for (QAction* a : recent->menu()->actions()) EXPECT_FALSE(a->isVisible());
}

TEST_F(Menus, PreferencesAndAboutRunTheirDialogsModallyOnTheMainWindow)
{
    QStringList shown;
    // The answerer takes the place of the user: it notes the class of each dialog and ends it as
    // cancelled, so trigger() returns without anyone touching the dialog.
    modal::setDialogAnswerer([&](QDialog& dialog) {
        shown << QString::fromLatin1(dialog.metaObject()->className());
        EXPECT_EQ(dialog.parentWidget(), window.get());
        return int(QDialog::Rejected);
    });
    entry("Preferences", "Preferences")->trigger();
    entry("About", "About")->trigger();
    // The lambda refers to the local list, so it has to be removed before the test returns.
    modal::setDialogAnswerer(nullptr);
    EXPECT_EQ(shown, QStringList({"PrefsDialog", "AboutDialog"}));
}

TEST_F(Menus, DeviceButtonOpensOneSpaceMouseDialogAtATime)
{
    int opened = 0;
    // The signal is sent again from inside the answerer, while the first dialog still counts as
    // running. If the window did not ignore it, the call would come back into this lambda and
    // raise the count past 1.
    modal::setDialogAnswerer([&](QDialog& dialog) {
        ++opened;
        EXPECT_STREQ(dialog.metaObject()->className(), "SpaceMouseDialog");
        // A second press while the dialog runs opens nothing more.
        emit scene->showSpaceMouseDialog();
        return int(QDialog::Rejected);
    });
    emit scene->showSpaceMouseDialog();
    EXPECT_EQ(opened, 1);
    // The block must end with the dialog: a press after it has closed opens a new one, and the
    // count goes from 1 to 2.
    emit scene->showSpaceMouseDialog();
    EXPECT_EQ(opened, 2);
    modal::setDialogAnswerer(nullptr);
}

TEST_F(Menus, OtherMenusAndTheRotationCentreAction)
{
    QMenu* view = menu("View");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(texts(view), QStringList({"Fit All", "Front", "Back", "Left", "Right", "Top", "Bottom"}));
    QAction* fit = entry("View", "Fit All");
    ASSERT_NE(fit, nullptr);
    EXPECT_EQ(fit->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F));
    // The second line of the tip is the shortcut in the platform's own notation, hence NativeText
    // and not a fixed string.
    EXPECT_EQ(fit->toolTip(), "Fit all\n" + QKeySequence(Qt::SHIFT | Qt::Key_F).toString(QKeySequence::NativeText));
    for (const Preset& p : kPresets) {
        QAction* a = entry("View", p.text);
        ASSERT_NE(a, nullptr) << p.text;
        EXPECT_EQ(a->shortcut(), p.key) << p.text;
        EXPECT_EQ(a->toolTip(), QString(p.tip) + "\n" + p.key.toString(QKeySequence::NativeText)) << p.text;
        EXPECT_TRUE(a->isEnabled()) << p.text;
    }

    // No SpaceMouse in the test environment: only "Preferences".
    EXPECT_EQ(texts(menu("Preferences")), QStringList({"Preferences"}));
    EXPECT_EQ(entry("Preferences", "Preferences")->shortcuts(), QKeySequence::keyBindings(QKeySequence::Preferences));
    EXPECT_TRUE(entry("Preferences", "Preferences")->isEnabled());

    EXPECT_EQ(texts(menu("About")), QStringList({"About", "-", "Check Updates", "Export operations log"}));
    EXPECT_TRUE(entry("About", "About")->isEnabled());
    EXPECT_FALSE(entry("About", "Check Updates")->isEnabled());
    EXPECT_TRUE(entry("About", "Export operations log")->isEnabled());

    EXPECT_EQ(texts(menu("Internals")), QStringList({"ReImport model", "SpaceMouse log"}));
    EXPECT_TRUE(entry("Internals", "ReImport model")->isEnabled());
    EXPECT_TRUE(entry("Internals", "SpaceMouse log")->isEnabled());

    // "Rotation center" exists for its command but sits in no menu.
    QAction* rotation = nullptr;
    for (QAction* a : window->findChildren<QAction*>())
        if (a->text() == "Rotation center") rotation = a;
    ASSERT_NE(rotation, nullptr);
    // associatedObjects lists what the action has been added to, so a successful cast to QMenu
    // would mean that some menu shows it.
    for (QObject* holder : rotation->associatedObjects()) EXPECT_EQ(qobject_cast<QMenu*>(holder), nullptr);
    EXPECT_TRUE(rotation->isEnabled());
}

TEST_F(Menus, ViewPresetsFromTheMenuAndTheStripTurnTheCamera)
{
    OverlayLogFrame* strip = scene->getOverlayUI();
    ASSERT_NE(strip, nullptr);
    for (const Preset& p : kPresets) {
        // Without this a preset that does nothing could pass on the view left by an earlier step.
        scrambleView();
        entry("View", p.text)->trigger();
        expectNear(onScreen({1, 0, 0}), p.x, std::string(p.text) + " menu: X");
        expectNear(onScreen({0, 1, 0}), p.y, std::string(p.text) + " menu: Y");
        expectNear(onScreen({0, 0, 1}), p.z, std::string(p.text) + " menu: Z");

        // Scrambled again because the menu has just turned the camera to the very view that the
        // button is about to ask for.
        scrambleView();
        QToolButton* button = (strip->*p.button)();
        ASSERT_NE(button, nullptr) << p.text;
        // Emitting the signal runs the button's handler without mouse events, so the window need
        // not be shown.
        emit button->released();
        expectNear(onScreen({1, 0, 0}), p.x, std::string(p.text) + " strip: X");
        expectNear(onScreen({0, 1, 0}), p.y, std::string(p.text) + " strip: Y");
        expectNear(onScreen({0, 0, 1}), p.z, std::string(p.text) + " strip: Z");
    }

    // Fit: back to the fitted zoom and shift after zooming away.
    addCube("upperArch", 10.0f);
    scene->fitAllView(false);
    // The zoom of a direct fit is the reference for both the menu entry and the strip button.
    const double fitted = scene->getZoom();
    scene->setZoomIn(3.0f);
    scene->setShift(5, 5, 0);
    // If zooming had left the value unchanged, the comparisons below would hold even when Fit All
    // does nothing.
    ASSERT_NE(scene->getZoom(), fitted);
    entry("View", "Fit All")->trigger();
    EXPECT_DOUBLE_EQ(scene->getZoom(), fitted);
    scene->setZoomIn(3.0f);
    emit strip->getFitViewButton()->released();
    EXPECT_DOUBLE_EQ(scene->getZoom(), fitted);
}

TEST_F(Menus, ViewPresetsFromTheKeyboard)
{
    // Showing the window needs a display with OpenGL (the 3D view).
    VD_REQUIRE_DISPLAY(QGuiApplication::platformName() != QLatin1String("offscreen"),
                       "no display: the window cannot be shown");
    window->show();
    // The native window handle exists only once the window has been created on screen, so it is
    // tested before asking whether the window is exposed.
    ASSERT_TRUE(scenetest::waitFor([this] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    // Other test programs showing windows on the same display can take the
    // activation at any moment: ask for it again until the window has it, and
    // again before each key.
    const auto activate = [this] {
        // activateWindow is only a request to the window system and may be granted later or not at
        // all, so it is repeated until the window is the active one or the wait gives up.
        return scenetest::waitFor([this] {
            if (QApplication::activeWindow() != window.get()) window->activateWindow();
            return QApplication::activeWindow() == window.get();
        });
    };
    ASSERT_TRUE(activate()) << "the window could not be activated";
    for (const Preset& p : kPresets) {
        ASSERT_TRUE(activate()) << "the window could not be activated";
        // Keys normally go to the widget with the focus; the window itself stands in when no
        // widget has it.
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        scrambleView();
        // Each preset key is a sequence of a single combination. Top, for example, splits into the
        // key Up and the modifiers Alt and Shift, which the call below takes separately.
        const QKeyCombination combo = p.key[0];
        // The result is true only when the shortcut map has used the key, so a missing or
        // ambiguous shortcut fails here, before the view is compared.
        EXPECT_TRUE(qt_sendShortcutOverrideEvent(focus, 0, int(combo.key()), combo.keyboardModifiers())) << p.text;
        expectNear(onScreen({1, 0, 0}), p.x, std::string(p.text) + " key: X");
        expectNear(onScreen({0, 1, 0}), p.y, std::string(p.text) + " key: Y");
        expectNear(onScreen({0, 0, 1}), p.z, std::string(p.text) + " key: Z");
    }
}

TEST_F(Menus, RotationCentreButtonLocksTheCommandPagesUntilThePickEnds)
{
    QToolButton* button = scene->getOverlayUI()->getRotationCenterButton();
    ASSERT_NE(button, nullptr);
    QStackedWidget* pages = window->getUI()->stackedWidgetCommandUI;
    ASSERT_TRUE(pages->isEnabled());
    // Nothing to pick on: the pick ends at once and the pages stay usable.
    button->click();
    EXPECT_TRUE(pages->isEnabled());
    EXPECT_FALSE(scene->isRotationCenterPicking());

    // With a shell in the scene there is something to pick, so this time the command stays active
    // after the click.
    addCube("upperArch", 10.0f);
    button->click();
    EXPECT_FALSE(pages->isEnabled());
    EXPECT_TRUE(scene->isRotationCenterPicking());
    // Stands in for the end of the pick, without a real click into the view. The window unlocks
    // the pages on this signal, so a command that ended without sending it would leave them
    // disabled.
    emit scene->overcommandFinished();
    EXPECT_TRUE(pages->isEnabled());
}

// Drives the re-import from file to scene: writeTriangle makes the input and runReImport hands it
// to the menu entry. The base name of the file selects the model to replace, so "lowerArch.stl" is
// meant for the object "lowerArch".
class ReImport : public Menus {
protected:
    // Writes a one-triangle STL with edges of the given length; returns its path.
    QString writeTriangle(const QString& fileName, float edge)
    {
        Mesh m;
        m.vertices = {point(0, 0, 0), point(edge, 0, 0), point(0, edge, 0)};
        // The two legs have the given length and the hypotenuse is about 1.414 times as long,
        // which makes it the longest edge: 0.707 for a length of 0.5.
        m.faces = {meshkernel::Mesh::Face(0, 1, 2)};
        const QString path = dir.filePath(fileName);
        // A fatal ASSERT cannot be used in a function that returns a value, so a failed write is
        // reported here and the path is returned all the same.
        EXPECT_TRUE(writeMeshFile(path, &m));
        return path;
    }
    void runReImport(const QString& path)
    {
        // Has to be set before the trigger, because the file dialog is answered from it while the
        // entry runs. An empty string acts as a cancelled dialog.
        fileAnswer = path;
        entry("Internals", "ReImport model")->trigger();
    }
};

TEST_F(ReImport, AsksForAModelFileAndStopsWhenNoneIsChosen)
{
    addCube("upperArch", 10.0f);
    runReImport(QString());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].save);
    EXPECT_EQ(requests[0].caption, "ReImport model");
    EXPECT_EQ(requests[0].directory, window->getDocumentName());
    EXPECT_EQ(requests[0].filter, "Model files (*.stl *.ply *.obj *.off)");
    // Cancelling is no error: no message appears and the cube keeps its 8 vertices.
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(scene->getObjectByName("upperArch")->getMesh()->vertices.size(), 8u);
}

TEST_F(ReImport, AFileNamedAfterNoModelChangesNothing)
{
    Object3D* arch = addCube("upperArch", 10.0f);
    runReImport(writeTriangle("lowerArch.stl", 1.0f));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "ReImport Model");
    EXPECT_EQ(boxes[0].informative, "The selected model dont exist into the document and cannot be re-imported");
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(boxes[0].style, OS_application::getQMessageBoxCommonStyle());
    // The same pointer, not just the same name, shows that the object was neither removed nor
    // built anew.
    EXPECT_EQ(scene->getObjectByName("upperArch"), arch);
    EXPECT_EQ(scene->getObjectByName("lowerArch"), nullptr);
    EXPECT_EQ(scene->getAllObject().size(), 1);
}

// The re-import reads and checks a file as the model import does: what the import
// refuses leaves the old model in place, with the import's reason.
TEST_F(ReImport, UnreadableOrInvalidFilesKeepTheOldModel)
{
    Object3D* arch = addCube("upperArch", 10.0f);
    QByteArray plyBad = "ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\n"
                        "property float y\nproperty float z\nelement face 1\n"
                        "property list uchar int vertex_indices\nend_header\n";
    // Nine floats make three vertices: (0, 0, 0), (NaN, 0, 0) and (0, infinity, 1e38). They are
    // appended in the byte order of the host, which has to be little-endian to match the header.
    for (float v : {0.0f, 0.0f, 0.0f, NAN, 0.0f, 0.0f, 0.0f, INFINITY, 1e38f})
        plyBad.append(reinterpret_cast<const char*>(&v), 4);
    // The size is given because QByteArray would otherwise stop at the first zero byte. By the
    // header, a face is a one-byte count and three four-byte indices, 13 bytes in all.
    plyBad.append(QByteArray("\x03\0\0\0\0\x01\0\0\0\x02\0\0\0", 13));
    // All files share the base name of the existing model, so each gets past the name check and is
    // refused for its content alone. The extensions take the refusal through four file formats.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"upperArch.stl", "not a mesh at all", "it is not a mesh file"},
        {"upperArch.ply", plyBad, "the file holds invalid coordinates"},
        {"upperArch.obj", "v 0 0 0\nv nan 0 0\nv 0 1 0\nf 1 2 3\n", "the file holds invalid coordinates"},
        {"upperArch.off", "OFF\n3 0 0\n0 0 0\n1 0 0\n0 1 0\n", "the file holds points but no faces"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorded boxes add up over the loop; without clearing them, the count of 1 would
        // fail from the second file on.
        boxes.clear();
        const QString path = dir.filePath(QLatin1String(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        // Closing flushes the buffered bytes, so the re-import reads the complete file.
        f.close();
        runReImport(path);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "ReImport Model");
        EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
        // Only the reason at the end is compared, which leaves the wording before it free to
        // change.
        EXPECT_TRUE(boxes[0].informative.endsWith(QStringLiteral("Reason: %1.").arg(QLatin1String(c.reason))))
            << boxes[0].informative.toStdString();
        // The file must be refused before the scene is touched: the object is the same one and
        // still has its cube mesh.
        EXPECT_EQ(scene->getObjectByName("upperArch"), arch);
        EXPECT_EQ(arch->getMesh()->vertices.size(), 8u);
    }
}

TEST_F(ReImport, ReplacesTheModelKeepingItsVisibilityWithoutColours)
{
    Object3D* arch = addCube("lowerArch", 10.0f, true);
    arch->setVisible(false);
    addCube("upperArch", 10.0f);
    runReImport(writeTriangle("lowerArch.stl", 1.0f));
    EXPECT_TRUE(boxes.empty());
    // Looked up again by name, since the old pointer may no longer belong to an object in the
    // scene after the replacement.
    Object3D* fresh = scene->getObjectByName("lowerArch");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getMesh()->faces.size(), 1u);
    // The old cube had a colour for each vertex; these belong to the old mesh and must not be
    // carried over to the new one, unlike the hidden state checked next.
    EXPECT_TRUE(fresh->getMesh()->colors.empty());
    EXPECT_FALSE(fresh->isVisible());
    // Still two objects: the model was replaced, not added beside the old one, and the other arch
    // stayed.
    EXPECT_EQ(scene->getAllObject().size(), 2);
}

TEST_F(ReImport, UpperArchAloneOnlyReplacesTheArch)
{
    addCube("upperArch", 10.0f);
    runReImport(writeTriangle("upperArch.stl", 1.0f));
    EXPECT_EQ(scene->getObjectByName("upperArch")->getMesh()->faces.size(), 1u);
    // A refined copy is rebuilt only where one existed before. None was placed here, so none may
    // appear.
    EXPECT_EQ(scene->getObjectByName("upper_refined"), nullptr);
    EXPECT_EQ(scene->getObjectByName("upper_undercut"), nullptr);
    EXPECT_EQ(scene->getAllObject().size(), 1);
}

TEST_F(ReImport, UpperArchRebuildsItsRefinedCopy)
{
    addCube("upperArch", 10.0f);
    // The presence of this object is what makes the re-import build a refined copy. Its old cube
    // mesh has to give way to one made from the new arch.
    addCube("upper_refined", 10.0f);
    // Edges of 0.5 mm: two midpoint subdivisions bring the longest under 0.195 mm.
    runReImport(writeTriangle("upperArch.stl", 0.5f));
    Object3D* refined = scene->getObjectByName("upper_refined");
    ASSERT_NE(refined, nullptr);
    Mesh* m = refined->getMesh();
    // A midpoint subdivision turns each triangle into four and halves its edges: 1, 4, then 16
    // faces, while the longest edge goes from 0.707 to 0.354 to 0.177. One pass would leave 0.354,
    // still above the limit of 0.195.
    EXPECT_EQ(m->faces.size(), 16u);
    EXPECT_LE(m->stat(Mesh::StatOpMax, Mesh::StatValEdgeLength), 0.195f);
    // The subdivision adds vertices, so the normals have to match the refined mesh, one for each
    // vertex.
    EXPECT_EQ(m->normals.size(), m->vertices.size());
    EXPECT_FALSE(refined->isSavedInDocument());
    // The arch itself is the file's mesh, unrefined.
    EXPECT_EQ(scene->getObjectByName("upperArch")->getMesh()->faces.size(), 1u);
}

TEST_F(Menus, SpaceMouseLogAsksForATextFile)
{
    QTemporaryDir dir;
    // The chosen path does not exist yet, so finding the file at the end proves that the command
    // wrote it, even with no device attached.
    fileAnswer = dir.filePath("devices.txt");
    entry("Internals", "SpaceMouse log")->trigger();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].save);
    EXPECT_EQ(requests[0].parent, nullptr);
    EXPECT_EQ(requests[0].caption, "Save report");
    EXPECT_TRUE(requests[0].directory.isEmpty());
    EXPECT_EQ(requests[0].filter, "(*.txt)");
    EXPECT_TRUE(QFileInfo::exists(fileAnswer));
}

}  // namespace
