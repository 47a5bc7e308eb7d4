#include "intersectors/nearest_face_along_ray.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "intersectors/ray_mesh_intersectors.h"

namespace meshkernel {

bool intersectWithRay(const Mesh* mesh, Octree* octree, point& hitPoint, int& face, point origin, point direction)
{
    face = -1;
    if (!mesh || !octree) return false;
    // The nodes whose faces' box the ray meets: a face is filed under the cubes
    // of its corners but may cross other cubes, so the crossed cubes alone can
    // miss the first face hit.
    std::vector<Octree*> nodes;
    octree->rayIntersectFaceBounds(origin, direction, nodes);
    if (nodes.empty()) return false;

    const size_t nf = mesh->faces.size();
    const int nv = int(mesh->vertices.size());
    size_t listed = 0;
    for (const Octree* node : nodes) listed += size_t(node->getNumberOfFaces());

    double best = std::numeric_limits<double>::max();
    int bestFace = -1;
    // Candidates are tested in ascending face order, each once: among equal
    // distances the lowest index stays.
    auto test = [&](size_t f) {
        const Mesh::Face& fc = mesh->faces[f];
        if (fc[0] < 0 || fc[0] >= nv || fc[1] < 0 || fc[1] >= nv || fc[2] < 0 || fc[2] >= nv) return;
        double t, u, v;
        if (!rayTriangleIntersect(origin, direction, mesh->vertices[size_t(fc[0])], mesh->vertices[size_t(fc[1])],
                                  mesh->vertices[size_t(fc[2])], t, u, v))
            return;
        if (t > std::numeric_limits<double>::epsilon() && t < best) {
            best = t;
            bestFace = int(f);
        }
    };

    if (listed * 64 < nf) {
        // Few candidates for the mesh's size: a sorted list is cheaper than a
        // bit per face.
        std::vector<int> candidates;
        candidates.reserve(listed);
        for (const Octree* node : nodes)
            for (int j = 0; j < node->getNumberOfFaces(); ++j) {
                const int f = node->getFaceIndex(j);
                if (f >= 0 && size_t(f) < nf) candidates.push_back(f);
            }
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        for (const int f : candidates) test(size_t(f));
    } else {
        // One bit per face, so that a face listed by several nodes is tested
        // once. Long lists are marked by several threads; a word may hold faces
        // of nodes on different threads, hence the atomic OR.
        std::vector<uint64_t> marked((nf + 63) / 64, 0);
        const int nn = int(nodes.size());
#pragma omp parallel for schedule(static) if (listed > 200000)
        for (int i = 0; i < nn; ++i) {
            const Octree* node = nodes[size_t(i)];
            const int count = node->getNumberOfFaces();
            for (int j = 0; j < count; ++j) {
                const int f = node->getFaceIndex(j);
                if (f < 0 || size_t(f) >= nf) continue;
                std::atomic_ref<uint64_t>(marked[size_t(f) >> 6])
                    .fetch_or(uint64_t(1) << (f & 63), std::memory_order_relaxed);
            }
        }
        for (size_t w = 0; w < marked.size(); ++w)
            for (uint64_t bits = marked[w]; bits; bits &= bits - 1) test(w * 64 + size_t(std::countr_zero(bits)));
    }
    if (bestFace < 0) return false;
    face = bestFace;
    hitPoint = point(float(double(origin[0]) + best * double(direction[0])),
                     float(double(origin[1]) + best * double(direction[1])),
                     float(double(origin[2]) + best * double(direction[2])));
    return true;
}

Octree* buildMeshOctree(Mesh* mesh)
{
    if (!mesh) return nullptr;
    mesh->need_bsphere(false);
    const float r = mesh->bsphere.r;
    Octree* tree = new Octree(mesh, mesh->bsphere.center, r, r / 30.0f);
    tree->build();
    return tree;
}

}  // namespace meshkernel
