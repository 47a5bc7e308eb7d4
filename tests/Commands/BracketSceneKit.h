// Scenes for the bracket engine tests: box teeth set on a U in the XZ plane of an
// oriented model (upper crowns toward -Y, lower toward +Y, the front toward +Z),
// each with its tooth frame (Z from the root to the incisal edge, X out of the
// arch), a rectangular margin line 1 mm above the gum and the flag markers; the
// arch shell is the teeth together. A stub template source gives box brackets,
// bases, jigs and cuts of known sizes.
#pragma once

#include <cmath>
#include <map>
#include <memory>

#include "Curve3D.h"
#include "EntityConstructor.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "MeshComponents.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "SceneTestKit.h"
#include "customopenglscene.h"
#include "tools/scbracketpositioner.h"

namespace brackettest {

using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::xform;

// The frame of a tooth of the U: centre of its gum line, axes X (out), Y, Z (incisal).
struct ToothFrame {
    point gum, X, Y, Z;
};

inline ToothFrame toothFrame(const QString& tooth)
{
    const int q = tooth.front().digitValue(), k = tooth.back().digitValue();
    const bool upper = q < 3;
    // Patient's right (quadrants 1 and 4) toward -X.
    const double side = (q == 1 || q == 4) ? -1.0 : 1.0;
    const double theta = side * (double(k) - 0.5) * 12.0 * M_PI / 180.0;
    ToothFrame f;
    f.X = point(float(std::sin(theta)), 0, float(std::cos(theta)));
    f.gum = f.X * 30.0f;
    f.Z = upper ? point(0, -1, 0) : point(0, 1, 0);
    f.Y = meshkernel::cross(f.Z, f.X);
    return f;
}

// Local tooth coordinates (x out, y mesio-distal, z toward the incisal edge) to world.
inline point toWorld(const ToothFrame& f, const point& local)
{
    return f.gum + f.X * local[0] + f.Y * local[1] + f.Z * local[2];
}

// A box crown of the given length: depth 7 along X, width 6 along Y, from the gum
// to the incisal edge at z = length; its geometry optionally turned about Z by
// `twist` radians (the frame stays), its outer face optionally leaning in toward
// the edge by `buccalSlope` mm per mm of height. Frame origin at the crown's centre.
inline Mesh* boxTooth(const QString& tooth, float length, double twist = 0.0, float buccalSlope = 0.0f)
{
    const ToothFrame f = toothFrame(tooth);
    EntityConstructor ec;
    Mesh* m = ec.make_cube(16);
    for (point& v : m->vertices) {
        const float z = (v[2] + 1.0f) * 0.5f * length;
        const float outer = v[0] > 0.0f ? 3.5f - buccalSlope * z : 3.5f;
        point local(v[0] * outer, v[1] * 3.0f, z);
        const float c = float(std::cos(twist)), s = float(std::sin(twist));
        local = point(c * local[0] - s * local[1], s * local[0] + c * local[1], local[2]);
        v = toWorld(f, local);
    }
    const point O = toWorld(f, point(0, 0, length * 0.5f));
    m->setXref(O, O, f.X, f.Y, f.Z);
    m->need_normals(true);
    return m;
}

struct ToothSpec {
    QString number;
    float length = 10.0f;
    bool marginLine = true;
    bool toothUsed = true;
    bool bracketUsed = true;
    double twist = 0.0;
    float buccalSlope = 0.0f;
};

// Adds the teeth, their margin lines and markers, and the arch shells of the
// arches that have teeth.
inline void addTeeth(CustomOpenGLScene& scene, const std::vector<ToothSpec>& teeth)
{
    std::map<bool, Mesh*> arches;
    for (const ToothSpec& t : teeth) {
        Mesh* m = boxTooth(t.number, t.length, t.twist, t.buccalSlope);
        const bool upper = t.number.front().digitValue() < 3;
        Mesh*& arch = arches[upper];
        if (!arch) arch = new Mesh;
        meshkernel::catMeshes(arch, new Mesh(m, false, false), true);
        scene.setObject(m, "tooth_" + t.number);
        const ToothFrame f = toothFrame(t.number);
        if (t.marginLine) {
            std::vector<point> line;
            for (const point& c : {point(3.5f, -3, 1), point(3.5f, 3, 1), point(-3.5f, 3, 1), point(-3.5f, -3, 1)})
                line.push_back(toWorld(f, c));
            scene.setCurve(line, Qt::black, "marginLine_" + t.number, true);
        }
        const point origin(0, 0, 0);
        for (auto [on, name] : {std::pair{t.toothUsed, "toothUsed_"}, std::pair{t.bracketUsed, "bracketUsed_"}})
            if (on) scene.setMarker(origin.data(), 0.0f, Qt::red, name + t.number);
    }
    for (auto [upper, mesh] : arches) {
        mesh->need_normals(true);
        scene.setObject(mesh, upper ? "upperArch" : "lowerArch");
    }
}

// Box templates in template coordinates (+x toward the incisal edge, +y away from
// the tooth): a 2 x 1 x 3 bracket standing on its 2 x 3 base at y = 0, a jig
// reaching from the bracket over the crown, a cut around the bracket.
struct BoxTemplates : scBracketPositioner::TemplateSource {
    // Teeth whose jig (or cut) the source lacks.
    QStringList withoutJig, withoutCut;
    // How far along +x the jig reaches and how deep (-y) it comes back down.
    float jigReach = 12.0f, jigDepth = 0.0f;
    // How far along +x the cut reaches, and how deep (-y) into the tooth.
    float cutReach = 1.5f, cutDepth = 0.0f;

    static Mesh* box(const point& lo, const point& hi, int segments = 4)
    {
        EntityConstructor ec;
        Mesh* m = ec.make_cube(segments);
        for (point& v : m->vertices)
            for (int k = 0; k < 3; ++k) v[k] = lo[k] + (v[k] + 1.0f) * 0.5f * (hi[k] - lo[k]);
        m->need_normals(true);
        return m;
    }
    // The base: a flat 2 x 3 sheet on y = 0 whose faces look toward -y.
    static Mesh* pad()
    {
        auto* m = new Mesh;
        const int nx = 4, nz = 6;
        for (int i = 0; i <= nx; ++i)
            for (int j = 0; j <= nz; ++j) m->vertices.emplace_back(-1.0f + 2.0f * i / nx, 0.0f, -1.5f + 3.0f * j / nz);
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < nz; ++j) {
                const int a = i * (nz + 1) + j, b = a + nz + 1;
                m->faces.emplace_back(a, b, a + 1);
                m->faces.emplace_back(a + 1, b, b + 1);
            }
        m->need_normals(true);
        return m;
    }
    Mesh* model(int element, const QString& tooth, int, bool) const override
    {
        switch (element) {
        case scBracketPositioner::BaseElement:
            return pad();
        case scBracketPositioner::JigElement:
            if (withoutJig.contains(tooth)) return nullptr;
            return box(point(1, -jigDepth, -1), point(jigReach, 2, 1));
        case scBracketPositioner::CutElement:
            if (withoutCut.contains(tooth)) return nullptr;
            return box(point(-1.5f, -cutDepth, -2), point(cutReach, 1.5f, 2));
        default:
            return box(point(-1, 0, -1.5f), point(1, 1, 1.5f));
        }
    }
    point baseNormal(const QString&) const override { return point(0, 1, 0); }
};

// Installs the box templates for the life of the object.
struct StubFamily {
    BoxTemplates templates;
    StubFamily() { scBracketPositioner::setTemplateSource(&templates); }
    ~StubFamily() { scBracketPositioner::setTemplateSource(nullptr); }
};

}  // namespace brackettest
