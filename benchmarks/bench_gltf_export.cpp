// glTF export with Draco-compressed primitives of two arch-sized meshes (about
// 500k triangles each, 1M in all) to ".glb", on one thread and on all cores,
// beside the floor any such export has: Draco's own encoder called directly on the
// same meshes with the same settings (speed 5, the same position quantisation,
// equal positions merged first), one mesh after the other on one thread. What the
// export adds to that floor is its checks, the decode that tells the accessors
// what a reader gets, the glTF document and the file. The ".gle" container adds
// encryption on top ("gle" row). Every row states its thread count, the triangles
// written and the load average; output files live in a private temporary folder
// removed when the program ends.
#include <QColor>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <draco/compression/encode.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "BenchFiles.h"
#include "BenchMeshes.h"
#include "Mesh.h"
#include "documents/gltfexport.h"
#include "subdiv.h"

namespace {

using meshkernel::Mesh;

constexpr float kTolerance = 0.01f;  // mm, the export's position tolerance

// Two arch stand-ins: geodesic spheres of about 125k triangles subdivided once by
// midpoints (about 500k triangles each), side by side.
const std::vector<Mesh*>& arches()
{
    static const std::vector<std::unique_ptr<Mesh>> owned = [] {
        Mesh::set_verbose(false);
        std::vector<std::unique_ptr<Mesh>> v;
        for (float shift : {0.0f, 60.0f}) {
            std::unique_ptr<Mesh> m(bench::sphere_mesh(125000, 25.0f));
            meshkernel::subdiv(m.get(), 0);
            for (auto& p : m->vertices) p[0] += shift;
            v.push_back(std::move(m));
        }
        return v;
    }();
    static const std::vector<Mesh*> raw = [] {
        std::vector<Mesh*> r;
        for (const auto& m : owned) r.push_back(m.get());
        return r;
    }();
    return raw;
}

size_t triangles()
{
    size_t n = 0;
    for (const Mesh* m : arches()) n += m->faces.size();
    return n;
}

// Arguments: {kind (0 .glb, 1 .gle), threads (0 = all cores)}.
void BM_WriteGltf(benchmark::State& state)
{
    const std::vector<Mesh*>& meshes = arches();
    const int threads = bench::threads_arg(state.range(1));
    bench::ThreadScope scope(threads);
    const QString path =
        QString::fromStdString(bench::temp_folder().file(state.range(0) == 0 ? "arches.glb" : "arches.gle"));
    const QStringList names = {QStringLiteral("upperArch"), QStringLiteral("lowerArch")};
    const QList<QColor> colours = {QColor(230, 220, 200), QColor(230, 220, 200)};
    const QList<float> opacities = {1.0f, 1.0f}, tolerances = {kTolerance, kTolerance};
    for (auto _ : state) {
        QString error;
        if (!write_glTF(path, meshes, names, colours, opacities, tolerances, GltfExtras(), &error)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
    }
    state.SetLabel(state.range(0) == 0 ? "glb" : "gle");
    state.counters["threads"] = threads;
    state.counters["triangles"] = double(triangles());
    state.counters["MB"] = double(QFileInfo(path).size()) / 1e6;
    state.counters["load1"] = bench::load_average();
}
BENCHMARK(BM_WriteGltf)
    ->ArgNames({"kind", "threads"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", bench::min_of);

// Draco alone: build the Draco mesh, merge equal positions, encode (one thread).
void BM_DracoEncodeOnly(benchmark::State& state)
{
    const std::vector<Mesh*>& meshes = arches();
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const Mesh* m : meshes) {
            draco::Mesh dm;
            dm.set_num_points(uint32_t(m->vertices.size()));
            draco::GeometryAttribute position;
            position.Init(draco::GeometryAttribute::POSITION, nullptr, 3, draco::DT_FLOAT32, false,
                          sizeof(float) * 3, 0);
            const int id = dm.AddAttribute(position, true, uint32_t(m->vertices.size()));
            draco::PointAttribute* attribute = dm.attribute(id);
            meshkernel::point lo = m->vertices[0], hi = lo;
            for (size_t i = 0; i < m->vertices.size(); ++i) {
                attribute->SetAttributeValue(draco::AttributeValueIndex(uint32_t(i)), m->vertices[i].v);
                for (int a = 0; a < 3; ++a) {
                    lo[a] = std::min(lo[a], m->vertices[i][a]);
                    hi[a] = std::max(hi[a], m->vertices[i][a]);
                }
            }
            const double extent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
            dm.SetNumFaces(m->faces.size());
            for (size_t f = 0; f < m->faces.size(); ++f) {
                draco::Mesh::Face corners;
                for (int c = 0; c < 3; ++c) corners[c] = draco::PointIndex(uint32_t(m->faces[f][c]));
                dm.SetFace(draco::FaceIndex(uint32_t(f)), corners);
            }
            dm.DeduplicateAttributeValues();
            dm.DeduplicatePointIds();
            draco::Encoder encoder;
            encoder.SetSpeedOptions(5, 5);
            encoder.SetAttributeQuantization(draco::GeometryAttribute::POSITION,
                                             gltfPositionQuantisationBits(extent, double(kTolerance)));
            draco::EncoderBuffer out;
            if (!encoder.EncodeMeshToBuffer(dm, &out).ok()) {
                state.SkipWithError("Draco encode failed");
                return;
            }
            bytes += out.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["threads"] = 1;
    state.counters["triangles"] = double(triangles());
    state.counters["MB"] = double(bytes) / 1e6;
    state.counters["load1"] = bench::load_average();
}
BENCHMARK(BM_DracoEncodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", bench::min_of);

}  // namespace

BENCHMARK_MAIN();
