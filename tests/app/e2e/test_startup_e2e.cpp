// End-to-end start-up of the real program on an X server of the test's own: session
// lines of the operations log, the window title, the orderly close, the
// hand-over from a second instance, a mesh named on the command line shown in
// the view (or, when unreadable, the reason in the log), a project saved
// without a workflow opened again, and the update check against a local feed. Each run gets its own home, settings, data
// and runtime folders.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <sys/resource.h>
#include <sys/stat.h>
#include <functional>
#include <iostream>
#include <memory>

#include "AppMeshFiles.h"
#include "LocalWebServer.h"
#include "EntityConstructor.h"
#include "Mesh.h"
#include "Object3D.h"
#include "TestPaths.h"
#include "documents/projectfile.h"

namespace {

// ---- the X display, spoken to directly ----

class Display {
public:
    // Connects to the named display; false when it cannot be reached.
    bool open(const QByteArray& name)
    {
        conn = xcb_connect(name.constData(), nullptr);
        if (!conn || xcb_connection_has_error(conn)) {
            if (conn) xcb_disconnect(conn);
            conn = nullptr;
            return false;
        }
        root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
        netWmName = atom("_NET_WM_NAME");
        netWmPid = atom("_NET_WM_PID");
        utf8 = atom("UTF8_STRING");
        protocols = atom("WM_PROTOCOLS");
        deleteWindow = atom("WM_DELETE_WINDOW");
        return true;
    }
    ~Display()
    {
        if (conn) xcb_disconnect(conn);
    }
    bool ok() const { return conn != nullptr; }

    // The viewable top-level window of process pid whose title begins with the
    // given text; 0 when there is none.
    xcb_window_t findWindow(qint64 pid, const QString& titleStart)
    {
        xcb_window_t found = 0;
        auto* tree = xcb_query_tree_reply(conn, xcb_query_tree(conn, root), nullptr);
        if (!tree) return 0;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            const xcb_window_t w = children[i];
            auto* attr = xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, w), nullptr);
            const bool viewable = attr && attr->map_state == XCB_MAP_STATE_VIEWABLE;
            free(attr);
            if (!viewable || windowPid(w) != pid) continue;
            if (title(w).startsWith(titleStart)) found = w;
        }
        free(tree);
        return found;
    }

    // Viewable top-level windows of process pid with the given size.
    int countWindows(qint64 pid, int width, int height)
    {
        int n = 0;
        auto* tree = xcb_query_tree_reply(conn, xcb_query_tree(conn, root), nullptr);
        if (!tree) return 0;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            auto* attr = xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, children[i]), nullptr);
            const bool viewable = attr && attr->map_state == XCB_MAP_STATE_VIEWABLE;
            free(attr);
            if (!viewable || windowPid(children[i]) != pid) continue;
            auto* g = xcb_get_geometry_reply(conn, xcb_get_geometry(conn, children[i]), nullptr);
            if (g && g->width == width && g->height == height) ++n;
            free(g);
        }
        free(tree);
        return n;
    }

    // The viewable top-level window of process pid whose title is exactly the text.
    xcb_window_t findWindowTitled(qint64 pid, const QString& exactTitle)
    {
        xcb_window_t found = 0;
        auto* tree = xcb_query_tree_reply(conn, xcb_query_tree(conn, root), nullptr);
        if (!tree) return 0;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            auto* attr = xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, children[i]), nullptr);
            const bool viewable = attr && attr->map_state == XCB_MAP_STATE_VIEWABLE;
            free(attr);
            if (viewable && windowPid(children[i]) == pid && title(children[i]) == exactTitle) found = children[i];
        }
        free(tree);
        return found;
    }

    // Gives the window the keyboard focus (there is no window manager to do it)
    // and types a key on it, as the keyboard would, with the modifier keys of the
    // mask held (XCB_MOD_MASK_CONTROL, ...).
    void typeKey(xcb_window_t w, xcb_keysym_t keysym, uint16_t modifiers = 0)
    {
        xcb_set_input_focus(conn, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
        const xcb_keycode_t code = keycode(keysym);
        for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
            xcb_key_press_event_t ev{};
            ev.response_type = type;
            ev.detail = code;
            ev.time = XCB_CURRENT_TIME;
            ev.root = root;
            ev.event = w;
            ev.state = modifiers;
            ev.same_screen = 1;
            xcb_send_event(conn, 0, w, type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                           reinterpret_cast<const char*>(&ev));
        }
        xcb_flush(conn);
    }

    QString title(xcb_window_t w)
    {
        auto* r = xcb_get_property_reply(conn, xcb_get_property(conn, 0, w, netWmName, utf8, 0, 1024), nullptr);
        QString t;
        if (r) t = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
        free(r);
        return t;
    }

    QImage grab(xcb_window_t w)
    {
        auto* g = xcb_get_geometry_reply(conn, xcb_get_geometry(conn, w), nullptr);
        if (!g) return {};
        const int width = g->width, height = g->height, depth = g->depth;
        free(g);
        auto* img = xcb_get_image_reply(
            conn, xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, uint16_t(width), uint16_t(height), ~0u),
            nullptr);
        if (!img) return {};
        QImage out;
        if ((depth == 24 || depth == 32) && xcb_get_image_data_length(img) >= width * height * 4)
            out = QImage(xcb_get_image_data(img), width, height, width * 4, QImage::Format_RGB32).copy();
        free(img);
        return out;
    }

    // Asks the window to close, as a window manager's close button does.
    void requestClose(xcb_window_t w)
    {
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = w;
        ev.type = protocols;
        ev.data.data32[0] = deleteWindow;
        ev.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(conn, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
        xcb_flush(conn);
    }

private:
    // The key code that types the key symbol in the server's keyboard map.
    xcb_keycode_t keycode(xcb_keysym_t keysym)
    {
        const xcb_setup_t* setup = xcb_get_setup(conn);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto* map = xcb_get_keyboard_mapping_reply(
            conn, xcb_get_keyboard_mapping(conn, setup->min_keycode, uint8_t(count)), nullptr);
        xcb_keycode_t found = 0;
        if (map) {
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
            for (int k = 0; k < count && !found; ++k)
                for (int j = 0; j < map->keysyms_per_keycode; ++j)
                    if (syms[k * map->keysyms_per_keycode + j] == keysym) {
                        found = xcb_keycode_t(setup->min_keycode + k);
                        break;
                    }
            free(map);
        }
        return found;
    }

    xcb_atom_t atom(const char* name)
    {
        auto* r = xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
        free(r);
        return a;
    }
    qint64 windowPid(xcb_window_t w)
    {
        auto* r = xcb_get_property_reply(conn, xcb_get_property(conn, 0, w, netWmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        qint64 pid = -1;
        if (r && xcb_get_property_value_length(r) >= 4) pid = *static_cast<const uint32_t*>(xcb_get_property_value(r));
        free(r);
        return pid;
    }

    xcb_connection_t* conn = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t netWmName = 0, netWmPid = 0, utf8 = 0, protocols = 0, deleteWindow = 0;
};

// An X server of the test's own. The pixels read back from a window are
// whatever the screen shows there, so on the display the whole test run
// shares, another test's window lying over the program's would be read as the
// program's drawing; on a server of its own the program's windows are the
// only ones. Started with -displayfd, so the server picks a free display and
// says which.
class PrivateXServer {
public:
    bool start()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) return false;
        server.setProgram(xvfb);
        server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                             QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp"), QStringLiteral("-noreset")});
        server.setStandardErrorFile(QProcess::nullDevice());
        server.start();
        if (!server.waitForStarted(10000)) return false;
        QByteArray said;
        while (!said.contains('\n')) {
            if (!server.waitForReadyRead(30000)) return false;
            said += server.readAllStandardOutput();
        }
        bool ok = false;
        const int number = said.trimmed().toInt(&ok);
        if (!ok) return false;
        name = ":" + QByteArray::number(number);
        return true;
    }
    ~PrivateXServer()
    {
        if (server.state() == QProcess::NotRunning) return;
        server.terminate();
        if (!server.waitForFinished(5000)) {
            server.kill();
            server.waitForFinished(5000);
        }
    }
    QByteArray name;

private:
    QProcess server;
};

// Polls a condition with a deadline while the test's own event loop turns.
bool waitUntil(const std::function<bool()>& condition, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    return true;
}

// Pixels that differ clearly between two pictures of the same size.
int differingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d = std::abs(qRed(pa[x]) - qRed(pb[x])) + std::abs(qGreen(pa[x]) - qGreen(pb[x])) +
                          std::abs(qBlue(pa[x]) - qBlue(pb[x]));
            if (d > 24) ++n;
        }
    }
    return n;
}

// Pixels of a clear red model, whatever the shading (the colour a test gives a
// project's shell).
int modelPixels(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* p = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int r = qRed(p[x]), g = qGreen(p[x]), b = qBlue(p[x]);
            if (r > 60 && r > g + 50 && r > b + 50) ++n;
        }
    }
    return n;
}

// Pixels of a light grey model (imported arches are (230, 230, 230), shaded)
// on the view's lighter background: grey and clearly darker than it.
int archPixels(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* p = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int r = qRed(p[x]), g = qGreen(p[x]), b = qBlue(p[x]);
            if (std::abs(r - g) <= 10 && std::abs(g - b) <= 10 && r >= 60 && r <= 225) ++n;
        }
    }
    return n;
}

// A closed sphere of the given radius (millimetres) as a binary STL file.
bool writeSphere(const QString& path, int levels, float radius)
{
    meshkernel::Mesh::set_verbose(false);
    std::unique_ptr<meshkernel::Mesh> m(EntityConstructor().make_sphere_subdiv(8, levels));
    if (!m) return false;
    for (auto& v : m->vertices) v *= radius;
    return writeMeshFile(path, m.get());
}

const QString kTitle = QStringLiteral("Vistrada Designer 3.0.64 - ");

class StartupE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(QString::fromUtf8(vdtest::programPath()))) << "the program is not built";
        // On an X server of the test's own where Xvfb is there, else on the
        // display the test was given. Without a display the tests skip, unless
        // VD_REQUIRE_GL asks for them (./dev.sh test).
        displayName = xserver.start() ? xserver.name : qgetenv("DISPLAY");
        if (displayName.isEmpty() || !display.open(displayName)) {
            if (qEnvironmentVariableIsSet("VD_REQUIRE_GL")) FAIL() << "no X display";
            GTEST_SKIP() << "needs an X display (run under Xvfb)";
        }
        ASSERT_TRUE(tmp.isValid());
        for (const char* d : {"home", "config", "data", "cache", "run", "work"}) QDir().mkpath(tmp.filePath(d));
        QFile::setPermissions(tmp.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        logPath = tmp.filePath(QStringLiteral("data/Quarnel/VistradaDesigner/operations.log"));
    }
    void TearDown() override
    {
        for (auto& p : procs) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    // Starts the program; with a file-size limit (bytes) its writes beyond it fail
    // as they do under "ulimit -f".
    QProcess* launch(const QStringList& args, rlim_t fileSizeLimit = RLIM_INFINITY)
    {
        auto p = std::make_unique<QProcess>();
        if (fileSizeLimit != RLIM_INFINITY)
            p->setChildProcessModifier([fileSizeLimit] {
                rlimit limit{};
                getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = fileSizeLimit;
                setrlimit(RLIMIT_FSIZE, &limit);
            });
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), tmp.filePath("home"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), tmp.filePath("config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), tmp.filePath("data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), tmp.filePath("cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), tmp.filePath("run"));
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(displayName));
        env.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // Under a file-size limit only the program's own files count: Mesa's
        // shader cache would outgrow it first.
        if (fileSizeLimit != RLIM_INFINITY) env.insert(QStringLiteral("MESA_SHADER_CACHE_DISABLE"), QStringLiteral("true"));
        if (!programsFirst.isEmpty())
            env.insert(QStringLiteral("PATH"), programsFirst + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(tmp.filePath("work"));
        p->setStandardOutputFile(QProcess::nullDevice());
        p->setStandardErrorFile(QProcess::nullDevice());
        p->start(QString::fromUtf8(vdtest::programPath()), args);
        EXPECT_TRUE(p->waitForStarted(10000));
        procs.push_back(std::move(p));
        return procs.back().get();
    }

    xcb_window_t waitForMainWindow(QProcess* p, int ms = 60000)
    {
        xcb_window_t w = 0;
        waitUntil([&] { return (w = display.findWindow(p->processId(), kTitle)) != 0 || p->state() == QProcess::NotRunning; }, ms);
        return w;
    }

    QStringList logMessages()
    {
        QFile f(logPath);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
        QStringList out;
        static const QRegularExpression form(QStringLiteral(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2},\d{3} INFO (.*)$)"));
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const auto m = form.match(line);
            out << (m.hasMatch() ? m.captured(1) : QStringLiteral("<malformed> ") + line);
        }
        return out;
    }
    bool logHas(const QString& text) { return logMessages().contains(text); }
    bool logHasStart(const QString& text)
    {
        for (const QString& m : logMessages())
            if (m.startsWith(text)) return true;
        return false;
    }

    // Closes the main window as the user would and waits for a clean exit.
    void closeAndExpectCleanExit(QProcess* p, xcb_window_t w)
    {
        display.requestClose(w);
        ASSERT_TRUE(waitUntil([&] { return p->state() == QProcess::NotRunning; }, 30000)) << "still running";
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
    }

    PrivateXServer xserver;  // outlives the connection and the programs on it
    QByteArray displayName;
    Display display;
    QTemporaryDir tmp;
    QString logPath;
    QString programsFirst;  // a folder searched before the PATH (stand-ins of desktop programs)
    std::vector<std::unique_ptr<QProcess>> procs;
};

}  // namespace

TEST_F(StartupE2E, SessionLinesTitleAndOrderlyClose)
{
    QProcess* p = launch({});
    const xcb_window_t w = waitForMainWindow(p);
    ASSERT_NE(w, 0u) << "no main window";
    EXPECT_EQ(display.title(w), kTitle + QStringLiteral("Untitled "));
    // The splash screen (650 x 300 at 96 dpi) closes once the main window is shown.
    EXPECT_TRUE(waitUntil([&] { return display.countWindows(p->processId(), 650, 300) == 0; }, 10000));

    QStringList log = logMessages();
    ASSERT_GE(log.size(), 4);
    EXPECT_EQ(log.mid(0, 3), (QStringList{QString(78, '='), QStringLiteral("VistradaDesigner session started."),
                                          QString(78, '-')}));
    EXPECT_TRUE(log.contains(QStringLiteral("System settings completed")));
    for (const QString& m : log) EXPECT_FALSE(m.startsWith(QLatin1String("<malformed>"))) << m.toStdString();

    closeAndExpectCleanExit(p, w);
    log = logMessages();
    ASSERT_GE(log.size(), 3);
    EXPECT_EQ(log.mid(log.size() - 3), (QStringList{QString(78, '-'), QStringLiteral("VistradaDesigner session concluded."),
                                                    QString(78, '=')}));
}

TEST_F(StartupE2E, MeshNamedOnTheCommandLineIsShown)
{
    const QString stl = tmp.filePath(QStringLiteral("work/arch scan.stl"));
    ASSERT_TRUE(writeSphere(stl, 4, 10.0f));
    QProcess* p = launch({stl});
    const xcb_window_t w = waitForMainWindow(p);
    ASSERT_NE(w, 0u) << "no main window";

    // Read in the background, placed in the scene, the document marked modified.
    ASSERT_TRUE(waitUntil([&] { return display.title(w) == kTitle + QStringLiteral("Untitled *"); }, 60000))
        << display.title(w).toStdString();
    int shown = 0;
    EXPECT_TRUE(waitUntil([&] { return (shown = archPixels(display.grab(w))) > 20000; }, 30000))
        << "model pixels: " << shown;
    // Logged as an import.
    EXPECT_TRUE(logHas(QStringLiteral("Importing model %1 (slot 0)").arg(stl)));
    EXPECT_TRUE(logHas(QStringLiteral("Imported upperArch from %1").arg(stl)));
    // The 2.1 compatibility profile was asked for.
    ASSERT_TRUE(waitUntil([&] { return logHasStart(QStringLiteral("Graphics : OpenGL ")); }, 10000));
    for (const QString& m : logMessages())
        if (m.startsWith(QLatin1String("Graphics : OpenGL "))) EXPECT_TRUE(m.endsWith(QLatin1String("Profile 2")));
}

TEST_F(StartupE2E, SecondInstanceHandsItsDocumentToTheFirst)
{
    const QString stl = tmp.filePath(QStringLiteral("work/ball.stl"));
    ASSERT_TRUE(writeSphere(stl, 4, 10.0f));

    // "-opengl3" alone: a core profile, and no document (the argument is no file).
    QProcess* first = launch({QStringLiteral("-opengl3")});
    const xcb_window_t w = waitForMainWindow(first);
    ASSERT_NE(w, 0u) << "no main window";
    EXPECT_EQ(display.title(w), kTitle + QStringLiteral("Untitled "));

    // The second one is started with a path relative to its own working folder.
    QProcess* second = launch({QStringLiteral("ball.stl")});
    ASSERT_TRUE(waitUntil([&] { return second->state() == QProcess::NotRunning; }, 60000)) << "second still runs";
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);

    ASSERT_TRUE(waitUntil([&] { return display.title(w) == kTitle + QStringLiteral("Untitled *"); }, 60000))
        << display.title(w).toStdString();
    int shown = 0;
    EXPECT_TRUE(waitUntil([&] { return (shown = archPixels(display.grab(w))) > 20000; }, 30000))
        << "model pixels: " << shown;
    ASSERT_TRUE(waitUntil([&] { return logHasStart(QStringLiteral("Graphics : OpenGL ")); }, 10000));

    const QStringList log = logMessages();
    EXPECT_EQ(log.count(QStringLiteral("VistradaDesigner session started.")), 2);
    EXPECT_EQ(log.count(QStringLiteral("VistradaDesigner session concluded.")), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Another instance of the application is already running.")));
    // The first instance logs the load as an import; the path appears in no
    // other line (the channel does not log what it carries).
    const QString ball = QFileInfo(stl).absoluteFilePath();
    EXPECT_TRUE(log.contains(QStringLiteral("Importing model %1 (slot 0)").arg(ball))) << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Imported upperArch from %1").arg(ball)));
    for (const QString& m : log) {
        if (m.startsWith(QLatin1String("Graphics : OpenGL "))) EXPECT_TRUE(m.endsWith(QLatin1String("Profile 1")));
        if (m.contains(QLatin1String("ball.stl"))) {
            EXPECT_TRUE(m.startsWith(QLatin1String("Importing model ")) || m.startsWith(QLatin1String("Imported ")))
                << m.toStdString();
        }
    }
}

// A project saved before any workflow was chosen (a scan from the command line,
// saved at once) opens again on a fresh start: loaded, titled, not discarded.
TEST_F(StartupE2E, ProjectSavedWithoutAWorkflowReopens)
{
    const QString project = tmp.filePath(QStringLiteral("work/p1.vsp"));
    {
        meshkernel::Mesh::set_verbose(false);
        std::unique_ptr<meshkernel::Mesh> m(EntityConstructor().make_sphere_subdiv(8, 4));
        ASSERT_TRUE(m);
        for (auto& v : m->vertices) v *= 10.0f;
        // In the colour the tests tell models apart by.
        auto shell = std::make_unique<Object3D>(m.release(), QStringLiteral("upperArch"), QString(), 230 / 255.f,
                                                40 / 255.f, 40 / 255.f, false);
        WorkerDataEM snapshot;
        snapshot.path = project;
        snapshot.objects = {shell.get()};
        snapshot.scheme = -1;
        workervsp(&snapshot);
        ASSERT_TRUE(snapshot.saved);
    }
    QProcess* p = launch({project});
    const xcb_window_t w = waitForMainWindow(p);
    ASSERT_NE(w, 0u) << "no main window";
    ASSERT_TRUE(waitUntil([&] { return display.title(w) == kTitle + QStringLiteral("p1.vsp "); }, 60000))
        << display.title(w).toStdString();
    int shown = 0;
    EXPECT_TRUE(waitUntil([&] { return (shown = modelPixels(display.grab(w))) > 20000; }, 30000))
        << "model pixels: " << shown;
    EXPECT_TRUE(logHas(QStringLiteral("Loaded ") + project));
    // Still the document once everything has settled.
    QThread::msleep(300);
    QCoreApplication::processEvents();
    EXPECT_EQ(display.title(w), kTitle + QStringLiteral("p1.vsp "));
}

// A scan that cannot be read says why, on the screen and in the log.
TEST_F(StartupE2E, UnreadableScanSaysWhyInTheLog)
{
    const QString stl = tmp.filePath(QStringLiteral("work/ascii.stl"));
    {
        QFile f(stl);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("solid arch\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n"
                "   vertex 0 1 0\n  endloop\n endfacet\nendsolid arch\n");
    }
    QProcess* p = launch({stl});
    const xcb_window_t w = waitForMainWindow(p);
    ASSERT_NE(w, 0u) << "no main window";
    const QString line = QStringLiteral("Model import failed: %1: ASCII STL is not supported, only binary STL").arg(stl);
    EXPECT_TRUE(waitUntil([&] { return logHas(line); }, 60000)) << logMessages().join('\n').toStdString();
    // Nothing was placed: the document stays untitled and unchanged.
    EXPECT_EQ(display.title(w), kTitle + QStringLiteral("Untitled "));
}

// Figures for the notes, not a pass/fail check: start-up to the main window, and
// a 500k-triangle model named on the command line to its first frame. Run with
// --gtest_also_run_disabled_tests.
TEST_F(StartupE2E, DISABLED_StartupFigures)
{
    const QString big = tmp.filePath(QStringLiteral("work/sphere500k.stl"));
    ASSERT_TRUE(writeSphere(big, 8, 10.0f));  // 8 * 4^8 = 524,288 triangles

    {
        // The share of the file read (with welding, normals and centring) alone.
        QElapsedTimer t;
        t.start();
        std::unique_ptr<LoadedMesh> loaded(loadMeshFile(big, QStringLiteral("upperArch"), false));
        ASSERT_TRUE(loaded && loaded->mesh);
        std::cout << "read of the 500k-triangle STL in this process: " << t.elapsed() << " ms" << std::endl;
        delete loaded->mesh;
    }
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        QProcess* p = launch({});
        const xcb_window_t w = waitForMainWindow(p);
        ASSERT_NE(w, 0u);
        const qint64 shownMs = t.elapsed();
        p->kill();
        p->waitForFinished(5000);
        std::cout << "start-up to main window shown: " << shownMs << " ms" << std::endl;
    }
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        QProcess* p = launch({big});
        const xcb_window_t w = waitForMainWindow(p);
        ASSERT_NE(w, 0u);
        const qint64 shownMs = t.elapsed();
        ASSERT_TRUE(waitUntil([&] { return archPixels(display.grab(w)) > 20000; }, 120000));
        const qint64 frameMs = t.elapsed();
        p->kill();
        p->waitForFinished(5000);
        std::cout << "500k triangles: window " << shownMs << " ms, first frame with the model " << frameMs
                  << " ms after launch" << std::endl;
    }
}

// ---- the update check of the real program against a local HTTPS feed ----

namespace {

const xcb_keysym_t kAlt = 0xffe9, kRight = 0xff53, kDown = 0xff54, kReturn = 0xff0d, kEscape = 0xff1b;

}  // namespace

// ---- documents named on the command line, and saving under a file-size limit ----

// The file's suffix, in any case, tells a project from a mesh: a scan in a folder
// whose name holds ".vsp" is a mesh, a project saved as "UPPER.VSP" is a project.
TEST_F(StartupE2E, TheSuffixTellsProjectsFromMeshes)
{
    const QString folder = tmp.filePath(QStringLiteral("work/casi.vsp.d"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString stl = folder + QStringLiteral("/arch.stl");
    ASSERT_TRUE(writeSphere(stl, 4, 10.0f));
    const QString project = tmp.filePath(QStringLiteral("work/UPPER.VSP"));
    {
        std::unique_ptr<meshkernel::Mesh> m(EntityConstructor().make_sphere_subdiv(8, 4));
        ASSERT_TRUE(m);
        for (auto& v : m->vertices) v *= 10.0f;
        auto shell = std::make_unique<Object3D>(m.release(), QStringLiteral("upperArch"), QString(), 230 / 255.f,
                                                40 / 255.f, 40 / 255.f, false);
        WorkerDataEM snapshot;
        snapshot.path = project;
        snapshot.objects = {shell.get()};
        workervsp(&snapshot);
        ASSERT_TRUE(snapshot.saved);
    }
    const struct {
        QString path, title, logLine;
    } cases[] = {
        {stl, QStringLiteral("Untitled *"), QStringLiteral("Imported upperArch from %1").arg(stl)},
        {project, QStringLiteral("UPPER.VSP "), QStringLiteral("Loaded ") + project},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QProcess* p = launch({c.path});
        const xcb_window_t w = waitForMainWindow(p);
        ASSERT_NE(w, 0u) << "no main window";
        EXPECT_TRUE(waitUntil([&] { return display.title(w) == kTitle + c.title; }, 60000))
            << display.title(w).toStdString();
        EXPECT_TRUE(waitUntil([&] { return logHas(c.logLine); }, 10000)) << logMessages().join('\n').toStdString();
        EXPECT_EQ(display.findWindowTitled(p->processId(), QStringLiteral("Vistrada Designer")), 0u)
            << "no box is shown";
        p->kill();
        p->waitForFinished(10000);
    }
}

// A missing file, a folder or a named pipe named on the command line is told,
// not ignored, and nothing waits on it.
TEST_F(StartupE2E, AnArgumentThatNamesNoDocumentIsTold)
{
    const QString missing = tmp.filePath(QStringLiteral("work/missing.stl"));
    const QString folder = tmp.filePath(QStringLiteral("work/scans"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // A named pipe under a scan's or a project's name: told at once, never
    // waited on (an open of it waits for a writer: "Loading model..." for ever).
    const QString pipeScan = tmp.filePath(QStringLiteral("work/arch.stl"));
    const QString pipeProject = tmp.filePath(QStringLiteral("work/case.vsp"));
    for (const QString& pipe : {pipeScan, pipeProject})
        ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString notAFile = QStringLiteral(
        "Document not opened: \"%1\" is not a document (it is a named pipe, not a file): nothing was opened.");
    const struct {
        QString argument, line;
    } cases[] = {
        {missing, QStringLiteral("Document not opened: The file \"%1\" does not exist: nothing was opened.").arg(missing)},
        {folder, QStringLiteral("Document not opened: \"%1\" is a folder, not a document: nothing was opened.").arg(folder)},
        {pipeScan, notAFile.arg(pipeScan)},
        {pipeProject, notAFile.arg(pipeProject)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument.toStdString());
        QProcess* p = launch({c.argument});
        const xcb_window_t w = waitForMainWindow(p);
        ASSERT_NE(w, 0u) << "no main window";
        xcb_window_t box = 0;
        EXPECT_TRUE(waitUntil([&] {
            return (box = display.findWindowTitled(p->processId(), QStringLiteral("Vistrada Designer"))) != 0;
        }, 30000)) << "no box";
        EXPECT_TRUE(logHas(c.line)) << logMessages().join('\n').toStdString();
        EXPECT_EQ(display.title(w), kTitle + QStringLiteral("Untitled "));
        if (box) {
            waitUntil([] { return false; }, 300);
            display.typeKey(box, kReturn);
            EXPECT_TRUE(waitUntil([&] {
                return display.findWindowTitled(p->processId(), QStringLiteral("Vistrada Designer")) == 0;
            }, 10000));
        }
        closeAndExpectCleanExit(p, w);
    }
}

// Under a file-size limit (ulimit -f) a save that grows past it fails with the
// usual error, which names the cause; the program goes on with the work unsaved.
TEST_F(StartupE2E, AFileSizeLimitGivesTheSaveErrorInsteadOfEndingTheProgram)
{
    const QString stl = tmp.filePath(QStringLiteral("work/big arch.stl"));
    ASSERT_TRUE(writeSphere(stl, 6, 10.0f));  // 32,768 triangles: a project of about 1 MB
    QProcess* p = launch({stl}, 256 * 1024);
    const xcb_window_t w = waitForMainWindow(p);
    ASSERT_NE(w, 0u) << "no main window";
    ASSERT_TRUE(waitUntil([&] { return display.title(w) == kTitle + QStringLiteral("Untitled *"); }, 60000))
        << display.title(w).toStdString();

    // Ctrl+S, then the proposed name in the save dialog.
    xcb_window_t dialog = 0;
    for (int attempt = 0; attempt < 3 && !dialog; ++attempt) {
        display.typeKey(w, 's', XCB_MOD_MASK_CONTROL);
        waitUntil([&] { return (dialog = display.findWindowTitled(p->processId(), QStringLiteral("Save document"))) != 0; },
                  8000);
    }
    ASSERT_NE(dialog, 0u) << "no save dialog";
    waitUntil([] { return false; }, 500);
    display.typeKey(dialog, kReturn);

    const QString target = tmp.filePath(QStringLiteral("work/Untitled.vsp"));
    // Logged as an error, with the cause.
    const QString line = QStringLiteral("Error saving file %1: File too large").arg(target);
    const auto logged = [&] {
        for (const QString& m : logMessages())
            if (m.contains(QLatin1String(" ERROR ")) && m.endsWith(line)) return true;
        return false;
    };
    ASSERT_TRUE(waitUntil([&] { return logged() || p->state() == QProcess::NotRunning; }, 60000))
        << logMessages().join('\n').toStdString();
    ASSERT_EQ(p->state(), QProcess::Running) << "the program ended: exit status " << int(p->exitStatus())
                                             << ", code " << p->exitCode();
    EXPECT_TRUE(waitUntil([&] { return display.findWindowTitled(p->processId(), QStringLiteral("Vistrada Designer")) != 0; },
                          10000)) << "no error box";
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(display.title(w), kTitle + QStringLiteral("Untitled *"));
}

namespace {

// A field of /proc/<pid>/status in bytes ("VmHWM", "VmRSS"); -1 when unreadable.
qint64 procStatusBytes(qint64 pid, const char* field)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(QByteArray(field) + ':')) return line.mid(int(strlen(field)) + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

}  // namespace

// The start-up check against a feed that sends without end: the program stops
// it at the feed's size, logs why, and goes on; its memory peak stays that of a
// check against an ordinary feed, and the window still closes in order. Should
// the program grow past 1.5 GB (the feed held whole), the test ends it.
TEST_F(StartupE2E, AnEndlessUpdateFeedIsStoppedAndTheProgramGoesOn)
{
    using testweb::Request;
    using testweb::Response;
    testweb::Server server(testweb::Server::Mode::Tls12, testweb::trustedPki().server);
    bool endless = true;
    server.setHandler([&endless](const Request&) {
        if (!endless) return Response::json(R"({"updates":{"osx":{"latest-version":"3.0.64"}}})");
        Response r = Response::json("{\"updates\":");
        r.endless = true;
        r.announcedLength = -2;
        return r;
    });
    const QString authority = tmp.filePath(QStringLiteral("authority.pem"));
    ASSERT_TRUE(testweb::trustedPki().writeAuthority(authority));
    qint64 peak[2] = {0, 0};
    for (int run = 0; run < 2; ++run) {
        endless = run == 0;
        SCOPED_TRACE(endless ? "endless feed" : "ordinary feed");
        {
            QSettings settings(tmp.filePath(QStringLiteral("config/Quarnel/VistradaDesigner.conf")), QSettings::IniFormat);
            settings.setValue("Preferences/UpdateFeedHost", server.hostAndPort());
            settings.setValue("Preferences/TrustedCertificates", authority);
            settings.remove("Preferences/LastUpdateCheck");
        }
        QFile::remove(logPath);
        const qint64 sentBefore = server.bytesSent;
        QProcess* p = launch({});
        const xcb_window_t w = waitForMainWindow(p);
        ASSERT_NE(w, 0u) << "no main window";
        const QString line = endless ? QStringLiteral("Updates check failed: The update server could not be reached: the "
                                                      "answer is larger than 4 MB.")
                                     : QStringLiteral("Updates check completed.");
        bool tooBig = false;
        const bool logged = waitUntil([&] {
            const qint64 rss = procStatusBytes(p->processId(), "VmRSS");
            if (rss > (qint64(1536) << 20)) {
                tooBig = true;
                p->kill();
                return true;
            }
            return logHas(line);
        }, 60000);
        ASSERT_FALSE(tooBig) << "the program grew past 1.5 GB";
        ASSERT_TRUE(logged) << logMessages().join('\n').toStdString();
        peak[run] = procStatusBytes(p->processId(), "VmHWM");
        if (endless) EXPECT_LT(server.bytesSent - sentBefore, qint64(64) << 20);
        closeAndExpectCleanExit(p, w);
    }
    std::cout << "memory peak of the program: " << (peak[0] >> 20) << " MB with the endless feed, "
              << (peak[1] >> 20) << " MB with an ordinary one" << std::endl;
    RecordProperty("peak_endless_mb", int(peak[0] >> 20));
    RecordProperty("peak_ordinary_mb", int(peak[1] >> 20));
    EXPECT_LT(peak[0], peak[1] + (qint64(64) << 20));
}

// "Check Updates" from the menu: the newer version is announced, downloaded into
// the user's download folder, verified against its signature, handed to the
// desktop to open, and the program quits. The start-up check of the same day
// stays silent about an ordinary update.
TEST_F(StartupE2E, CheckUpdatesDownloadsVerifiesOpensAndQuits)
{
    using testweb::Request;
    using testweb::Response;
    testweb::Server server(testweb::Server::Mode::Tls12, testweb::trustedPki().server);
    QByteArray installer;
    for (int i = 0; i < 400000; ++i) installer.append(char((i * 13) ^ (i >> 9)));
    QByteArray key(32, '\0');
    for (int i = 0; i < 32; ++i) key[i] = char(i * 37 + 11);
    const QString signature =
        testweb::aesEcbBase64(QCryptographicHash::hash(installer, QCryptographicHash::Md5).toHex(), key);
    const QByteArray feed = QStringLiteral(R"({"updates":{"osx":{"latest-version":"3.1.0","download-url":"%1",)"
                                           R"("signature":"%2","bytesSize":"%3"}}})")
                                .arg(server.url(QStringLiteral("/files/VistradaDesigner-3.1.0.dmg")), signature)
                                .arg(installer.size())
                                .toUtf8();
    server.setHandler([&](const Request& r) {
        if (r.path() == "/files/VistradaDesigner-3.1.0.dmg")
            return Response{200, "application/octet-stream", installer, {}, 0, -1};
        return Response::json(feed);
    });

    // The deployment's settings: the feed host, the signature key and the test
    // authority; the last check was today.
    const QString authority = tmp.filePath(QStringLiteral("authority.pem"));
    ASSERT_TRUE(testweb::trustedPki().writeAuthority(authority));
    {
        QSettings settings(tmp.filePath(QStringLiteral("config/Quarnel/VistradaDesigner.conf")), QSettings::IniFormat);
        settings.setValue("Preferences/UpdateFeedHost", server.hostAndPort());
        settings.setValue("Preferences/UpdateSignatureKey", QString::fromLatin1(key.toHex()));
        settings.setValue("Preferences/TrustedCertificates", authority);
        settings.setValue("Preferences/LastUpdateCheck", QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    }
    // The desktop's opener, standing in for the system's: it notes what it was given.
    const QString opened = tmp.filePath(QStringLiteral("opened.txt"));
    QDir().mkpath(tmp.filePath(QStringLiteral("bin")));
    {
        QFile opener(tmp.filePath(QStringLiteral("bin/xdg-open")));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write(QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\n").arg(opened).toUtf8());
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    programsFirst = tmp.filePath(QStringLiteral("bin"));

    QProcess* p = launch({});
    const xcb_window_t w = waitForMainWindow(p);
    ASSERT_NE(w, 0u) << "no main window";
    ASSERT_TRUE(waitUntil([&] { return logHas(QStringLiteral("Updates check completed.")); }, 30000));
    EXPECT_TRUE(logHas(QStringLiteral("Automatic check for updates started.")));
    EXPECT_EQ(display.findWindowTitled(p->processId(), QStringLiteral("Vistrada Designer")), 0u);
    ASSERT_EQ(server.requests.size(), 1u);

    // About > Check Updates from the keyboard (once more, from a closed menu,
    // should a slow start have swallowed a key).
    bool started = false;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        for (const xcb_keysym_t k : {kAlt, kRight, kRight, kRight, kDown, kDown, kReturn}) {
            display.typeKey(w, k);
            waitUntil([] { return false; }, 150 + 150 * attempt);
        }
        started = waitUntil([&] { return logHas(QStringLiteral("Manual check for updates started.")); }, 8000);
        if (!started)
            for (int i = 0; i < 3; ++i) display.typeKey(w, kEscape);
    }
    ASSERT_TRUE(started) << logMessages().join('\n').toStdString();

    // The announcement, answered with its default (Yes), then the installation
    // question after the download, answered with its default (OK).
    for (int box = 0; box < 2; ++box) {
        xcb_window_t question = 0;
        ASSERT_TRUE(waitUntil([&] {
            return (question = display.findWindowTitled(p->processId(), QStringLiteral("Vistrada Designer"))) != 0;
        }, 60000)) << "question " << box;
        waitUntil([] { return false; }, 300);
        display.typeKey(question, kReturn);
        waitUntil([&] { return display.findWindowTitled(p->processId(), QStringLiteral("Vistrada Designer")) != question; },
                  10000);
    }
    ASSERT_TRUE(waitUntil([&] { return p->state() == QProcess::NotRunning; }, 60000)) << "still running";
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);

    const QString installed = tmp.filePath(QStringLiteral("home/Downloads/VistradaDesigner-3.1.0.dmg"));
    QFile file(installed);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), installer);
    EXPECT_FALSE(QFile::exists(installed + QStringLiteral(".part")));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(opened); }, 10000));
    QFile note(opened);
    ASSERT_TRUE(note.open(QIODevice::ReadOnly));
    const QString handed = QString::fromUtf8(note.readAll()).trimmed();
    EXPECT_TRUE(handed == installed || handed == QUrl::fromLocalFile(installed).toString()) << handed.toStdString();
    EXPECT_EQ(server.requests.size(), 3u);
    EXPECT_TRUE(logHas(QStringLiteral("VistradaDesigner session concluded.")));
}
