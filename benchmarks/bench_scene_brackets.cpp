// The bracket engine on an arch of about 500k triangles (the arch of tooth
// templates, subdivided, as in bench_scene_sculpt) with its 14 teeth segmented
// as the segmentation leaves them (template crowns with their frames and margin
// lines): the placement of all brackets of the arch with their jigs and cuts, one
// step of the bracket editor (surface projection, contact, the three preview
// shells, the jig's collision test, the height report), and the transfer-bite
// definition of the arch. Arg 0: OpenMP threads (0 = one per processor). No
// OpenGL context is needed.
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

void freeAll(std::vector<Mesh*>& meshes)
{
    for (Mesh* m : meshes) delete m;
    meshes.clear();
}

// The brackets, jigs and cuts of the arch in the scene, as the segmentation
// leaves them.
void placeIntoScene(Case& c)
{
    if (c.scene->getObjectByName("bracket_11")) return;
    scBracketPositioner p(c.scene.get(), scBracketPositioner::Step, 0, 0.0f);
    std::vector<QString> teeth;
    std::vector<Mesh*> brackets, jigs, cuts;
    std::vector<bool> collisions;
    p.getBracketsPositioned(true, p.getBestTableMatch(true), teeth, brackets, jigs, cuts, collisions);
    for (size_t i = 0; i < teeth.size(); ++i) {
        c.scene->setObject(brackets[i], "bracket_" + teeth[i])->setObjectMetallic(1.0f);
        c.scene->setObject(jigs[i], "jig_" + teeth[i]);
        c.scene->setObject(cuts[i], "cut_" + teeth[i], false, true);
    }
}

// Table choice and placement of the 12 teeth 1 to 6 of the arch: one ray caster
// over the whole arch, a contact ray per base vertex, a collision test per jig.
void BM_PlaceArch(benchmark::State& state)
{
    bench::setThreads(state);
    Case& c = archCase();
    scBracketPositioner p(c.scene.get(), scBracketPositioner::Step, 0, 0.0f);
    size_t placed = 0;
    for (auto _ : state) {
        std::vector<QString> teeth;
        std::vector<Mesh*> brackets, jigs, cuts;
        std::vector<bool> collisions;
        p.getBracketsPositioned(true, p.getBestTableMatch(true), teeth, brackets, jigs, cuts, collisions);
        placed = teeth.size();
        freeAll(brackets);
        freeAll(jigs);
        freeAll(cuts);
    }
    state.counters["teeth"] = double(placed);
    state.counters["arch_faces"] = double(c.archFaces);
}
BENCHMARK(BM_PlaceArch)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The ray caster over the arch, built once per placement and once per editor.
void BM_ArchRayCaster(benchmark::State& state)
{
    bench::setThreads(state);
    Case& c = archCase();
    for (auto _ : state) {
        meshkernel::rtCore rt(c.scene->getObjectByName("upperArch")->getMesh());
        benchmark::DoNotOptimize(&rt);
    }
}
BENCHMARK(BM_ArchRayCaster)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// One step of the editor on the upper central incisor, as a drag step or a step
// button runs it: back and forth by 0.1 mm mesio-distally.
void BM_EditorStep(benchmark::State& state)
{
    bench::setThreads(state);
    Case& c = archCase();
    placeIntoScene(c);
    scBracketEditor editor(c.scene->getObjectByName("bracket_11"), c.scene->getObjectByName("tooth_11"),
                           scBracketPositioner::Step, 2, c.scene.get(), 0, 0.0f);
    editor.setAdaptiveMode(true);
    int reports = 0;
    QObject::connect(&editor, &scBracketEditor::heightChanged, [&](float, float) { ++reports; });
    float step = 0.1f;
    for (auto _ : state) {
        editor.moveBracket(0, step);
        step = -step;
    }
    state.counters["reports"] = double(reports);
}
BENCHMARK(BM_EditorStep)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The transfer-bite definition of the arch (no preview solid).
void BM_BiteDefinition(benchmark::State& state)
{
    bench::setThreads(state);
    Case& c = archCase();
    placeIntoScene(c);
    scBracketPositioner p(c.scene.get(), scBracketPositioner::Step, 0, 0.0f);
    for (auto _ : state) benchmark::DoNotOptimize(p.buildTransferBite(true, false));
    state.counters["entries"] = double(c.scene->getObjectByName("bite_def_upper")->getMesh()->vertices.size() / 7);
}
BENCHMARK(BM_BiteDefinition)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runSceneBenchmarks<QApplication>(argc, argv, false); }
