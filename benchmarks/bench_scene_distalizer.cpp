// The digital distalizer on an arch of about 500k triangles (the arch of tooth
// templates, subdivided, as in bench_scene_brackets) with its teeth segmented:
// one handle move of a side as the step previews it on the GUI thread (the tooth
// axis, the attach moved to the tube's height, the connector, the arm with its
// clearance test against the arch and, on the right side, the union with its
// ball) and the final-model export's run body (both distalizer solids seated on
// the offset arch, the arch model with its base). Arg 0: OpenMP threads (0 = one
// per processor). No OpenGL context is needed.
#include <QApplication>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchScene.h"
#include "Curve3D.h"
#include "KDtree.h"
#include "Marker3D.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "TemplateArch.h"
#include "TeethTemplates.h"
#include "customopenglscene.h"
#include "tools/scbracketeditor.h"
#include "tools/scbracketpositioner.h"
#include "steps/cmdddtransferbite/distalizerexport.h"
#include "distalizergeometry.h"
#include "QuarnelDigitalDistalizerConstructor.h"
#include "rt/basicraytracing.h"
#include "subdiv.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

struct Case {
    std::unique_ptr<CustomOpenGLScene> scene;
    size_t archFaces = 0;
};

// The 500k arch as "upperArch", the template crowns as "tooth_%1" with their
// frames, margin lines and flag markers.
Case& archCase()
{
    static Case* c = [] {
        auto* r = new Case;
        templatearch::SyntheticArch arch = templatearch::buildArch(true);
        auto* mesh = new Mesh(*arch.mesh);
        while (mesh->faces.size() < 450000) meshkernel::subdiv(mesh, 0);
        mesh->need_normals();
        r->archFaces = mesh->faces.size();
        r->scene = std::make_unique<CustomOpenGLScene>(nullptr);
        r->scene->setSceneRect(0, 0, 800, 600);
        r->scene->resize(800, 600);
        r->scene->setObject(mesh, "upperArch");
        TeethTemplates library(nullptr, nullptr, nullptr, nullptr, templatearch::kArchUp);
        for (int q : {1, 2})
            for (int n = 1; n <= 7; ++n) {
                const QString t = QString::number(q * 10 + n);
                const meshkernel::xform& pose = arch.pose.at(q * 10 + n);
                Mesh* crown = library.getTemplateTooth(q, n);
                if (!crown) continue;
                point o, a, b, z;
                library.getTemplateWCS(q, n, o, a, b, z, false);
                meshkernel::apply_xform(crown, pose, true, true);
                const point O = pose * o, zero = pose * point(0, 0, 0);
                crown->setXref(O, O, meshkernel::normalized(pose * a - zero), meshkernel::normalized(pose * b - zero),
                               meshkernel::normalized(pose * z - zero));
                std::vector<point> line;
                const auto loops = templatearch::borderLoops(*crown);
                if (!loops.empty())
                    for (int v : loops[0]) line.push_back(crown->vertices[size_t(v)]);
                crown->need_normals(true);
                r->scene->setObject(crown, "tooth_" + t);
                r->scene->setCurve(line, Qt::red, "marginLine_" + t, true);
                const point origin(0, 0, 0);
                r->scene->setMarker(origin.data(), 0.0f, Qt::red, "toothUsed_" + t);
                if (n != 7) r->scene->setMarker(origin.data(), 0.0f, Qt::red, "bracketUsed_" + t);
            }
        return r;
    }();
    return *c;
}

// The distalizer parts of teeth 14, 16, 24, 26 in the scene, as the step lays them out.
void placeIntoScene(Case& c)
{
    if (c.scene->getObjectByName("bracket_16")) return;
    scBracketPositioner p(c.scene.get(), scBracketPositioner::DigitalDistalizer, 0, 0.0f);
    for (const char* t : {"14", "16", "24", "26"}) {
        std::vector<Mesh*> brackets, jigs, cuts;
        std::vector<bool> collisions;
        p.getDigitalDistalizerPositioned({QLatin1String(t)}, brackets, jigs, cuts, collisions);
        if (brackets.empty()) continue;
        c.scene->setObject(brackets[0], QStringLiteral("bracket_") + t);
        if (jigs[0]) c.scene->setObject(jigs[0], QStringLiteral("jig_") + t);
        if (cuts[0]) c.scene->setObject(cuts[0], QStringLiteral("cut_") + t, false, true);
    }
}

// One preview of a side after a move of its tube handle, as the step runs it.
bool previewSide(Case& c, bool left)
{
    CustomOpenGLScene* scene = c.scene.get();
    const QString M = left ? "26" : "16", A = left ? "24" : "14";
    point Om, Xm, Ym, Zm, P1, P2, I;
    if (!distalizer::getBracketFrame(M, scene, true, &Om, &Xm, &Ym, &Zm)) return false;
    if (!distalizer::getToothAxisLimits(A, scene, &P1, &P2)) return false;
    if (distalizer::tubeCrossesToothAxis(Om, Xm, P1, P2, &I)) distalizer::moveBracketToHeight(A, scene, 0, true, I, Xm);
    point Oa, Xa, Ya, Za;
    if (!distalizer::getBracketFrame(A, scene, true, &Oa, &Xa, &Ya, &Za)) return false;
    const float h = 0.35f * meshkernel::len(Oa - Om);
    const point C = Oa - Za * h;
    const point W = meshkernel::normalized(C - Om);
    benchmark::DoNotOptimize(distalizer::connectorAngleDegrees(Ym, Zm, W));
    const point V = W * (left ? 1.0f : -1.0f);
    std::unique_ptr<Mesh> connector(QuarnelDigitalDistalizerConstructor::getConnection(M, 0));
    meshkernel::apply_xform(connector.get(), distalizer::connectorTransform(Om, Xm, V), true, true);
    bool clear = true;
    std::unique_ptr<Mesh> arm(distalizer::makeCurvedArm(scene->getObjectByName("upperArch"), left,
                                                        distalizer::getBracketHoleOutline(A, 0, scene, left), 0,
                                                        &clear, Oa, C, Om, Xm, V, 0.0f));
    return arm != nullptr;
}

// A handle move of each side (the right side carries the ball and its union).
void BM_HandleMove(benchmark::State& state)
{
    bench::setThreads(state);
    Case& c = archCase();
    placeIntoScene(c);
    const bool left = state.range(1) != 0;
    previewSide(c, left);  // the arch's distance structure is built on the first preview
    bool built = false;
    for (auto _ : state) built = previewSide(c, left);
    state.counters["built"] = built ? 1.0 : 0.0;
    state.counters["arch_faces"] = double(c.archFaces);
}
BENCHMARK(BM_HandleMove)->Args({1, 0})->Args({0, 0})->Args({1, 1})->Args({0, 1})->Unit(benchmark::kMillisecond);

// The export's run body: both sides joined, seated and closed, the arch model with its base.
void BM_Export(benchmark::State& state)
{
    bench::setThreads(state);
    Case& c = archCase();
    placeIntoScene(c);
    previewSide(c, true);
    auto mesh = [&c](const QString& name) {
        Object3D* o = c.scene->getObjectByName(name);
        return o ? o->getMesh() : nullptr;
    };
    // The arms as the step leaves them.
    for (bool left : {true, false}) {
        const QString M = left ? "26" : "16", A = left ? "24" : "14";
        point Om, Xm, Oa, Xa, Ya, Za;
        distalizer::getBracketFrame(M, c.scene.get(), true, &Om, &Xm, nullptr, nullptr);
        distalizer::getBracketFrame(A, c.scene.get(), true, &Oa, &Xa, &Ya, &Za);
        const point C = Oa - Za * (0.35f * meshkernel::len(Oa - Om));
        const point V = meshkernel::normalized(C - Om) * (left ? 1.0f : -1.0f);
        bool clear = true;
        Mesh* arm = distalizer::makeCurvedArm(c.scene->getObjectByName("upperArch"), left,
                                              distalizer::getBracketHoleOutline(A, 0, c.scene.get(), left), 0, &clear,
                                              Oa, C, Om, Xm, V, 0.0f);
        c.scene->removeObject(c.scene->getObjectByName(left ? "dd_arm_2" : "dd_arm_1"));
        if (arm) c.scene->setObject(arm, left ? "dd_arm_2" : "dd_arm_1");
    }
    int solids = 0;
    for (auto _ : state) {
        WorkerDigitalDistalizerExporter r;
        r.upperArch = mesh("upperArch");
        r.leftBracket = mesh("bracket_24");
        r.leftJig = mesh("jig_24");
        r.leftArm = mesh("dd_arm_2");
        r.leftCut = mesh("cut_24");
        r.rightBracket = mesh("bracket_14");
        r.rightJig = mesh("jig_14");
        r.rightArm = mesh("dd_arm_1");
        r.rightCut = mesh("cut_14");
        distalizer::exporter(&r);
        solids = (r.leftDistalizer != nullptr) + (r.rightDistalizer != nullptr) + (r.upperModel != nullptr);
        r.freeOwned();
    }
    state.counters["solids"] = double(solids);
}
BENCHMARK(BM_Export)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench::runSceneBenchmarks<QApplication>(argc, argv, false); }
