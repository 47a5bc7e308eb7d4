// The labelled real arches (LabelledScan.h, in the frame the orientation step
// leaves an arch in, the midline at x = 0) in a headless scene with their teeth segmented as the
// segmentation step segments them at the gum-line picks of their labelled
// crowns, and the brackets the program places on them judged against the
// crowns: how far a bracket sits from the middle of its crown along the arch
// at its own height, how far its height below the crown's occlusal end is from
// the one asked for, and whether two brackets meet.
#pragma once

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "LabelledScan.h"
#include "Mesh.h"
#include "Object3D.h"
#include "RealScanFiles.h"
#include "SceneTestKit.h"
#include "customopenglscene.h"
#include "meshDistance.h"
#include "steps/cmdteethsegmentation/cmdteethsegmentation.h"
#include "tools/scbracketpositioner.h"

namespace realteeth {

using labelledscan::Scan;
using meshkernel::Mesh;
using meshkernel::point;

inline QString idOf(const Scan::Tooth& t) { return QString::number(t.quadrant * 10 + t.position); }

inline const Scan::Tooth* toothOf(const Scan& scan, const QString& id)
{
    for (const Scan::Tooth& t : scan.teeth)
        if (idOf(t) == id) return &t;
    return nullptr;
}

// One real arch in a scene of its own, as "upperArch" or "lowerArch".
struct Arch {
    std::unique_ptr<Scan> scan;
    std::unique_ptr<CustomOpenGLScene> scene;
    QStringList identified, failed;
    QString archName() const { return scan->upper ? QStringLiteral("upperArch") : QStringLiteral("lowerArch"); }
};

// The scan moved along x so that its midline (between its central incisors'
// crowns) is x = 0, as the orientation step's symmetry plane leaves it.
inline void centreOnMidline(Scan& scan)
{
    float sum = 0.0f;
    int n = 0;
    for (const Scan::Tooth& t : scan.teeth)
        if (t.position == 1) sum += t.centroid[0], ++n;
    if (n != 2) return;
    const point shift(-sum / 2.0f, 0.0f, 0.0f);
    for (point& p : scan.mesh->vertices) p += shift;
    for (Scan::Tooth& t : scan.teeth) {
        t.centroid += shift;
        t.buccal += shift;
        t.lingual += shift;
    }
    scan.tree = std::make_unique<meshkernel::KDtree>(scan.mesh->vertices);
}

// Every labelled arch of the real scans, each in its scene; none without them.
inline std::vector<Arch> arches()
{
    std::vector<Arch> list;
    for (auto& scan : labelledscan::scansIn(realscans::folder())) {
        centreOnMidline(*scan);
        Arch a;
        a.scene = scenetest::makeScene();
        a.scene->setObject(new Mesh(*scan->mesh), scan->upper ? "upperArch" : "lowerArch", false, false);
        a.scan = std::move(scan);
        list.push_back(std::move(a));
    }
    return list;
}

// The teeth (all those the segmentation asks for, first to second molars, when
// none are named) identified at their gum-line picks, each on its own copy of
// the arch as the segmentation step identifies it, and made the scene's teeth.
inline void segment(Arch& a, QStringList teeth = {})
{
    if (teeth.isEmpty())
        for (const Scan::Tooth& t : a.scan->teeth)
            if (t.position <= 7 && t.picked) teeth << idOf(t);
    const Mesh* arch = a.scene->getObjectByName(a.archName())->getMesh();
    std::vector<std::unique_ptr<WorkerToothIdentification>> records;
    for (const QString& id : teeth) {
        const Scan::Tooth* t = toothOf(*a.scan, id);
        if (!t) continue;
        auto r = std::make_unique<WorkerToothIdentification>();
        r->arch.reset(new Mesh(*arch));
        r->tooth = id;
        r->buccal = t->buccal;
        r->lingual = t->lingual;
        records.push_back(std::move(r));
    }
#pragma omp parallel for schedule(dynamic)
    for (long i = 0; i < long(records.size()); ++i) workerToothIdentification(records[size_t(i)].get());
    for (auto& r : records) {
        const bool ok = r->identified && r->segmented && !r->segmented->faces.empty() &&
                        addIdentifiedTooth(a.scene.get(), *r) != nullptr;
        (ok ? a.identified : a.failed) << r->tooth;
        delete r->segmented;
        r->segmented = nullptr;
    }
}

// The placed parts of one arch, as the segmentation's post-processing leaves
// them in the scene ("bracket_%1", "jig_%1", "cut_%1").
struct Placement {
    std::vector<QString> teeth;
    int row = 0;
};

inline Placement placeBrackets(Arch& a, scBracketPositioner::BracketFamily family, bool jigs)
{
    Placement p;
    scBracketPositioner positioner(a.scene.get(), family, 0, 0.0f);
    positioner.enableJigs(jigs);
    const bool upper = a.scan->upper;
    p.row = positioner.usesMidToothPositioning() ? 0 : positioner.getBestTableMatch(upper);
    std::vector<Mesh*> brackets, jigMeshes, cuts;
    std::vector<bool> collisions;
    positioner.getBracketsPositioned(upper, p.row, p.teeth, brackets, jigMeshes, cuts, collisions);
    for (size_t i = 0; i < p.teeth.size(); ++i) {
        a.scene->setObject(brackets[i], "bracket_" + p.teeth[i], false, false);
        if (i < jigMeshes.size()) a.scene->setObject(jigMeshes[i], "jig_" + p.teeth[i], false, false);
        a.scene->setObject(cuts[i], "cut_" + p.teeth[i], false, true);
    }
    return p;
}

// A labelled crown's own frame: its axis (to the occlusal end), its buccal
// side and the direction along the arch toward the midline.
struct CrownFrame {
    point axis, buccal, mesial;
    float occlusalEnd = 0;  // the crown's extreme along its axis
    std::vector<point> vertices;
};

inline CrownFrame crownFrame(const Scan& scan, const Scan::Tooth& t)
{
    CrownFrame f;
    f.axis = meshkernel::normalized(t.axis);
    f.buccal = meshkernel::normalized(t.buccalSide);
    f.mesial = meshkernel::normalized(point(meshkernel::cross(f.axis, f.buccal)));
    // Toward the midline: the patient's left is +x, so mesial of a right tooth
    // (quadrants 1 and 4) points to +x and of a left one to -x, or, on the
    // molars that run front to back, to the front (+z).
    const bool right = t.quadrant == 1 || t.quadrant == 4;
    const point towardMidline(right ? 1.0f : -1.0f, 0.0f, 0.3f);
    if (meshkernel::dot(f.mesial, towardMidline) < 0) f.mesial = -f.mesial;
    const Mesh& m = *scan.mesh;
    std::vector<char> seen(m.vertices.size(), 0);
    for (size_t k = 0; k < m.faces.size(); ++k)
        if (scan.faceLabel[k] == t.label)
            for (int j = 0; j < 3; ++j) seen[size_t(m.faces[k][j])] = 1;
    f.occlusalEnd = -1e9f;
    for (size_t v = 0; v < m.vertices.size(); ++v)
        if (seen[v]) {
            f.vertices.push_back(m.vertices[v]);
            f.occlusalEnd = std::max(f.occlusalEnd, meshkernel::dot(m.vertices[v], f.axis));
        }
    return f;
}

// A placed bracket against its crown: its centre's offset along the arch from
// the middle of the crown's buccal face at the centre's height (mm, + mesial),
// its height below the crown's occlusal end, and the crown's height there (its
// occlusal end above the buccal gum-line pick).
struct BracketOnCrown {
    float offset = NAN, height = NAN, crownHeight = NAN;
};

inline BracketOnCrown judgeBracket(const Scan& scan, const Scan::Tooth& t, const Mesh& bracket)
{
    BracketOnCrown b;
    const CrownFrame f = crownFrame(scan, t);
    const point centre = bracket.getXrefO();
    const float level = meshkernel::dot(centre, f.axis);
    const point middleOfCrown = [&] {
        point c(0, 0, 0);
        for (const point& p : f.vertices) c = c + p;
        return f.vertices.empty() ? c : c / float(f.vertices.size());
    }();
    float lo = 1e9f, hi = -1e9f;
    for (const point& p : f.vertices) {
        if (std::fabs(meshkernel::dot(p, f.axis) - level) > 0.75f) continue;
        if (meshkernel::dot(p - middleOfCrown, f.buccal) < 0) continue;
        const float s = meshkernel::dot(p, f.mesial);
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    if (lo <= hi) b.offset = meshkernel::dot(centre, f.mesial) - 0.5f * (lo + hi);
    b.height = f.occlusalEnd - level;
    b.crownHeight = f.occlusalEnd - meshkernel::dot(t.buccal, f.axis);
    return b;
}

// True when a vertex of one closed mesh lies inside the other (either way).
inline bool meshesMeet(const Mesh& a, const Mesh& b)
{
    auto inside = [](const Mesh& part, const Mesh& solid) {
        const meshkernel::meshDistance distance(&solid);
        for (const point& p : part.vertices)
            if (distance.getSignedDistanceFrom(p) < -0.01f) return true;
        return false;
    };
    return inside(a, b) || inside(b, a);
}

}  // namespace realteeth
