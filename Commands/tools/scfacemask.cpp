// The face-mask positioner: construction, definition, handles and parts. The
// placement, the checks, the sensor and the handle moves are in
// scfacemask_structure.cpp.
#include "scfacemask.h"

#include <QStringList>
#include <cfloat>

#include "FaceMaskGeometry.h"
#include "Handler3D.h"
#include "HoleFiller.h"
#include "KDtree.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "QuarnelFaceMaskConstructor.h"
#include "customopenglscene.h"
#include "rt/basicraytracing.h"
#include "subdiv.h"

using meshkernel::point;

namespace {

// Red marks the three size handles and blue the tilt handle; each highlight is the same hue at
// half strength.
const float kSizeColour[3] = {1.0f, 0.0f, 0.0f}, kSizeHighlight[3] = {0.5f, 0.0f, 0.0f};
const float kTiltColour[3] = {0.0f, 0.0f, 1.0f}, kTiltHighlight[3] = {0.0f, 0.0f, 0.5f};

// The result has no faces, which lets bare point sets (the guides and the definition) live in the
// scene as ordinary objects.
meshkernel::Mesh* verticesOnly(const std::vector<point>& points)
{
    auto* m = new meshkernel::Mesh;
    m->vertices = points;
    return m;
}

// The bar with its white body and blue caps in one mesh, in the bar's frame.
meshkernel::Mesh* makeBar()
{
    // The white is assigned before the caps are appended, so it covers the bar's own vertices
    // only; the blue entries that follow keep one colour per vertex.
    meshkernel::Mesh* bar = QuarnelFaceMaskConstructor::bar();
    std::unique_ptr<meshkernel::Mesh> caps(QuarnelFaceMaskConstructor::barCaps());
    bar->colors.assign(bar->vertices.size(), meshkernel::Color(255, 255, 255));
    // This must be read before the caps are appended. Their faces count from their own first
    // vertex, so with 100 bar vertices the cap face (0, 1, 2) becomes (100, 101, 102).
    const int offset = int(bar->vertices.size());
    bar->vertices.insert(bar->vertices.end(), caps->vertices.begin(), caps->vertices.end());
    bar->colors.insert(bar->colors.end(), caps->vertices.size(), meshkernel::Color(0, 0, 255));
    for (const auto& f : caps->faces)
        bar->faces.emplace_back(f[0] + offset, f[1] + offset, f[2] + offset);
    // Normals that came with the bar would not cover the appended cap vertices, so they are
    // dropped.
    bar->normals.clear();
    return bar;
}

}  // namespace

scFaceMask::scFaceMask(const QString& toolName, QColor, float, CustomOpenGLScene* s) : SpecialConstructor(toolName, s)
{
    // The side and distance are read back from a sensor already in the scene, so that later
    // placements keep them.
    sensorPosition = getSensorPosition(scene);
    sensorOffset = getSensorOffset(scene);
    face = scene->getObjectByName(QStringLiteral("face"));
    defObject = scene->getObjectByName(name + QStringLiteral("_def"));
    // Each early return leaves `built` false, and the methods that need handles or parts test that
    // flag first.
    if (!face || !face->getMesh() || face->getMesh()->faces.empty()) return;
    // A definition is accepted only with exactly eight vertices; anything else is replaced by one
    // made from the markers.
    if (!defObject || !defObject->getMesh() || defObject->getMesh()->vertices.size() != 8) buildDefaultDefinition();
    if (!defObject) return;
    const std::vector<point>& def = defObject->getMesh()->vertices;
    // Vertices go in pairs, forehead before chin: the chin support (i = 1) takes vertices 1, 3, 5
    // and 7.
    for (int i = 0; i < 2; ++i) {
        refPoints[i] = def[size_t(i)];
        depthVectors[i] = def[size_t(2 + i)];
        widthVectors[i] = def[size_t(4 + i)];
        heightVectors[i] = def[size_t(6 + i)];
    }
    // The flag has to be set before the three calls, which do nothing useful without it. Their
    // order matters too: prepareObjects() reads the pan handles, and the first placement needs
    // both handles and parts. That placement leaves an existing sensor where it is.
    built = true;
    rebuildHandlers();
    prepareObjects();
    updatePreviewStructure(false);
}

scFaceMask::~scFaceMask()
{
    // Without `built` the vectors were never filled, and storing them would overwrite a definition
    // in the scene with meaningless values.
    if (built) storeDef();
    scene->removeSpecialConstructorHandlers(this);
}

void scFaceMask::buildDefaultDefinition()
{
    Marker3D* front = scene->getMarkerByName(QStringLiteral("refFrontPt"));
    Marker3D* chin = scene->getMarkerByName(QStringLiteral("refPogonionPt"));
    if (!front || !chin) {
        // The null pointer tells the constructor to stop before it reads any vertices.
        defObject = nullptr;
        return;
    }
    // An object of this name can still be there with the wrong vertex count; it goes first, so
    // that the name stays unique.
    if (Object3D* old = scene->getObjectByName(name + QStringLiteral("_def"))) scene->removeObject(old, false);
    std::vector<point> def(8);
    def[0] = front->getMarkerPoint();
    def[1] = chin->getMarkerPoint();
    // The starting heights differ, 20 for the forehead and 16 for the chin; the depth and height
    // directions come from the face normal at each marker.
    const float heights[2] = {20.0f, 16.0f};
    for (int i = 0; i < 2; ++i) {
        point N(0, 0, 0);
        face->getLocalNormalByPoint(def[size_t(i)].data(), N.data(), -1.0f);
        meshkernel::faceMaskDefaultVectors(N, 25.0f, heights[i], def[size_t(2 + i)], def[size_t(6 + i)]);
    }
    // The width vectors lie along the world X axis whatever the face normal is, so they are set
    // directly.
    def[4] = point(41.5f, 0, 0);
    def[5] = point(33.0f, 0, 0);
    defObject = scene->setObject(verticesOnly(def), name + QStringLiteral("_def"), false, true);
}

std::vector<point> scFaceMask::getCurrentDefPoints() const
{
    // The constructor reads the vertices back in this order, so the two must change together.
    return {refPoints[0],    refPoints[1],    depthVectors[0],  depthVectors[1],
            widthVectors[0], widthVectors[1], heightVectors[0], heightVectors[1]};
}

void scFaceMask::storeDef()
{
    // The object is looked up again by name, because it may have been removed from the scene since
    // the constructor found it.
    Object3D* def = scene->getObjectByName(name + QStringLiteral("_def"));
    if (!def) return;
    meshkernel::Mesh* old = def->getMesh();
    // The new mesh goes in before the old one is deleted, so the object never holds a freed mesh.
    def->changeMeshWhitoutRelease(verticesOnly(getCurrentDefPoints()));
    delete old;
    defObject = def;
}

void scFaceMask::cleanSupportEntites()
{
    scene->removeSpecialConstructorHandlers(this);
    // The pointers are cleared with the handles, which makes handlesReady() fail until
    // rebuildHandlers() has run again.
    for (int i = 0; i < 2; ++i)
        panHandlers[i] = depthHandlers[i] = widthHandlers[i] = heightHandlers[i] = rotationHandlers[i] = nullptr;
}

void scFaceMask::rebuildHandlers()
{
    cleanSupportEntites();
    if (!built) return;
    for (int i = 0; i < 2; ++i) {
        // Gives "_000" for the forehead and "_001" for the chin; updateHandler() takes the
        // support's index from the handle's name.
        const QString suffix = QStringLiteral("_%1").arg(i, 3, 10, QLatin1Char('0'));
        const point P = refPoints[i], A = depthVectors[i];
        const point X = meshkernel::normalized(A), Y = meshkernel::normalized(widthVectors[i]),
                    Z = meshkernel::normalized(heightVectors[i]);
        // All five handles of a support share the origin P and its axes; only the offset sets them
        // apart.
        const auto add = [&](HANDLERTYPE kind, point offset) {
            Handler3D* h = scene->setSpecialConstructorHandler(this, kind, suffix, P, X, Y, Z, P, 0.4f, false, offset);
            return h;
        };
        panHandlers[i] = add(VIEWPAN, point(0, 0, 0));
        depthHandlers[i] = add(TRNX, A);
        widthHandlers[i] = add(TRNY, widthVectors[i]);
        heightHandlers[i] = add(TRNZ, heightVectors[i]);
        // The tilt handle stands 15 beyond the depth handle on the same line, so at a depth of 25
        // it is 40 from the reference point. updateHandler() keeps the same gap.
        rotationHandlers[i] = add(ROTZX, A + X * 15.0f);
        for (Handler3D* h : {depthHandlers[i], widthHandlers[i], heightHandlers[i]})
            h->setColor(kSizeColour, kSizeHighlight);
        rotationHandlers[i]->setColor(kTiltColour, kTiltHighlight);
    }
    for (int i = 0; i < 2; ++i)
        for (Handler3D* h : {panHandlers[i], depthHandlers[i], widthHandlers[i], heightHandlers[i], rotationHandlers[i]})
            h->setAlwaysVisible(true);
    scene->update();
}

Object3D* scFaceMask::part(const QString& partName) const { return scene->getObjectByName(partName); }

void scFaceMask::prepareObjects()
{
    if (!built) return;
    const QString upper = QStringLiteral("CrossUpp"), lower = QStringLiteral("CrossLow");
    // The two guide sets are made as a pair: if one is missing, the other is removed and both are
    // made anew.
    if (!part(upper) || !part(lower)) {
        if (Object3D* o = part(upper)) scene->removeObject(o, false);
        if (Object3D* o = part(lower)) scene->removeObject(o, false);
        // The subdivision works on a copy, so the face keeps its mesh while the profile gets
        // closer points for the supports to snap to.
        meshkernel::Mesh copy(*face->getMesh());
        meshkernel::subdiv(&copy, 1);
        const std::vector<point> profile = meshkernel::midSagittalProfile(copy);
        const meshkernel::KDtree tree(profile);
        const auto guides = [&](const point& at, float radius, const QString& guideName) {
            std::vector<const float*> found;
            // An empty profile gives an empty guide set, and updateHandler() then leaves the
            // support at its reference point.
            if (!profile.empty()) tree.find_n_closest_to_pt(found, at.data(), radius);
            std::vector<point> points;
            points.reserve(found.size());
            for (const float* p : found) points.emplace_back(p[0], p[1], p[2]);
            Object3D* o = scene->setObject(verticesOnly(points), guideName, false, true);
            if (o) o->setSavedInDocument(false);
        };
        guides(panHandlers[0]->getHandlerPoint(), 25.0f, upper);
        guides(panHandlers[1]->getHandlerPoint(), 20.0f, lower);
    }

    // The maker is passed as a function, so a mesh is built only when the part is missing; an
    // existing part keeps its shape and place.
    const auto ensure = [&](const QString& partName, meshkernel::Mesh* (*make)(), bool hidden) {
        Object3D* o = part(partName);
        if (!o) o = scene->setObject(make(), partName, false, hidden);
        return o;
    };
    Object3D* bar = ensure(QStringLiteral("FM_Bar"), &makeBar, false);
    Object3D* frontCon = ensure(QStringLiteral("FM_FrontCon"), &QuarnelFaceMaskConstructor::front_connection, false);
    Object3D* frontSup = ensure(QStringLiteral("FM_FrontSup"), &QuarnelFaceMaskConstructor::front_support, false);
    Object3D* frontShape = ensure(QStringLiteral("FM_FrontShape"), &QuarnelFaceMaskConstructor::front_shape, false);
    // The sensor parts are only looked up here; setSensorEnabled() is what creates them, so both
    // pointers may be null.
    Object3D* sensor = part(QStringLiteral("FM_FrontSensor"));
    Object3D* sensorHoler = part(QStringLiteral("FM_FrontHoler"));
    Object3D* chinCon = ensure(QStringLiteral("FM_ChinCon"), &QuarnelFaceMaskConstructor::chin_connection, false);
    Object3D* chinSup = ensure(QStringLiteral("FM_ChinSup"), &QuarnelFaceMaskConstructor::chin_support, false);
    Object3D* chinShape = ensure(QStringLiteral("FM_ChinShape"), &QuarnelFaceMaskConstructor::chin_shape, false);
    // The chin hole piece is made fresh at every construction; an older one
    // (or several, from earlier sessions) goes first, so the scene keeps one.
    for (Object3D* old : scene->getAllObjectStartingWithName(QStringLiteral("FM_ChinHoler")))
        if (old->getName() == QLatin1String("FM_ChinHoler")) scene->removeObject(old, false);
    Object3D* chinHoler = scene->setObject(QuarnelFaceMaskConstructor::chin_holer(), QStringLiteral("FM_ChinHoler"),
                                           false, true);

    for (Object3D* o : {bar, frontCon, frontSup, frontShape, chinCon, chinSup, chinShape}) o->setVisible(true);
    bar->showColors(true, true);
    for (Object3D* o : {frontSup, frontShape, chinSup, chinShape}) o->setUniformColor(QColor(Qt::green));
    frontShape->setOpacity(0.75f);
    chinShape->setOpacity(0.75f);
    if (sensor) sensor->setVisible(true);
    if (sensorHoler) sensorHoler->setVisible(false);
    chinHoler->setVisible(false);

    // The borders are lists of vertex indices that outlineFits() uses later. They are emptied
    // first because this method can run more than once.
    frontShapeBorder.clear();
    chinShapeBorder.clear();
    meshkernel::HoleFiller(frontShape->getMesh()).getHole(0, frontShapeBorder);
    meshkernel::HoleFiller(chinShape->getMesh()).getHole(0, chinShapeBorder);
    // outlineFits() fails every outline while there is no ray caster, so this must precede the
    // first placement.
    faceRayCaster = std::make_unique<meshkernel::rtCore>(face->getMesh());
}
