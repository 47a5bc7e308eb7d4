/*
 * Replaces the mesh in a record with a new triangulation of its vertices: through LibAFT, through
 * Poisson reconstruction, or through a Delaunay triangulation of the points projected along a
 * direction. Each worker returns the record it was given, untouched if it has no mesh. On failure
 * workerAFT and workerDEL leave the old mesh in place, whereas workerVOL has already deleted it
 * and leaves a null pointer.
 */
#include "TriangulationWorkers.h"

#include <exception>
#include <memory>
#include <vector>

#include "Delaunay2D.h"
#include "MeshRemove.h"
#include "Octree.h"
#include "Poisson/PoissonEntries.h"
#include "SDF/LibAFT.h"
#include "cleaner.h"

namespace meshkernel {

Triangulation_data* workerAFT(Triangulation_data* data)
{
    if (!data || !data->mesh) return data;
    Mesh* mesh = data->mesh;

    // Thinning: each vertex not yet merged, in index order, takes every vertex
    // within 0.05 of it.
    std::vector<point> points;
    {
        Mesh cloud;
        cloud.vertices = mesh->vertices;
        std::unique_ptr<Mesh> thinned(gluedMeshByRadius(&cloud, false, false, 0.05f));
        points = thinned ? thinned->vertices : cloud.vertices;
    }
    LibAFT aft;
    if (points.size() > size_t(INT32_MAX) || !aft.setNumPoints(int(points.size()))) return data;
    for (size_t i = 0; i < points.size(); ++i) aft.setPoint(int(i), points[i][0], points[i][1], points[i][2]);
    // The swap releases the buffer, which clear() would keep, before the triangulation runs.
    std::vector<point>().swap(points);
    if (!aft.triangulate() || aft.getNumFaces() <= 0 || aft.getNumPoints() <= 0) return data;

    std::unique_ptr<Mesh> built(new Mesh);
    built->vertices.resize(size_t(aft.getNumPoints()));
    for (int j = 0; j < aft.getNumPoints(); ++j) {
        point& p = built->vertices[size_t(j)];
        aft.getTriangulationPoint(j, p[0], p[1], p[2]);
    }
    built->faces.resize(size_t(aft.getNumFaces()));
    for (int j = 0; j < aft.getNumFaces(); ++j) {
        Mesh::Face& f = built->faces[size_t(j)];
        aft.getTriangulationFaceIndices(j, f[0], f[1], f[2]);
    }

    // The clean-up works on the new mesh; the record's mesh changes only once
    // it has succeeded, so a failure never leaves faces pointing at vertices
    // that are gone.
    try {
        remove_unused_vertices(built.get());
        cleanAllSingularVertices(built.get());
        built->need_bsphere(true);
        const float r = built->bsphere.r;
        std::unique_ptr<Octree> octree(new Octree(built.get(), built->bsphere.center, r, r / 30.0f));
        octree->build();
        if (octree->checkSelfIntersections() > 0) {
            octree.reset();
            // The flags belong to the mesh that remove_faces edits, so it is given a separate
            // copy.
            const std::vector<bool> marked = built->selectionFaces;
            remove_faces(built.get(), marked);
            remove_unused_vertices(built.get());
            built->cleanFacesSelection();
            built->cleanVerticesSelection();
            built->need_normals(true);
            cleanAllSingularVertices(built.get());
        }
    } catch (const std::exception&) {
        Mesh::dprintf("Triangulation fail....\n");
        return data;
    }
    // The Mesh object itself stays, so pointers to it remain valid; data describing the old
    // vertices and faces is dropped first.
    mesh->removeAdditionalData();
    mesh->removeAdditionalTopologicalData();
    mesh->removeSelectionFlags();
    mesh->colors.clear();
    mesh->vertices = std::move(built->vertices);
    mesh->faces = std::move(built->faces);
    mesh->normals.clear();
    mesh->invalidate();
    mesh->need_normals(false);
    return data;
}

Triangulation_data* workerVOL(Triangulation_data* data)
{
    if (!data || !data->mesh) return data;
    Mesh* mesh = data->mesh;
    mesh->need_normals(false);
    // Normals are requested while the faces still exist; from here the mesh serves as an oriented
    // point set.
    mesh->faces.clear();
    PoissonOptions options;
    options.depth = data->depth;
    // Values outside 1 to 3 become 3: 2 stays 2, while 0 or 7 gives 3.
    options.boundary = (data->boundary >= 1 && data->boundary <= 3) ? data->boundary : 3;
    options.density = data->trim;
    Mesh* result = poissonReconstruct(mesh, options);
    delete mesh;
    data->mesh = nullptr;
    if (!result) return data;
    if (data->trim) trimByDensity(result, 5, float(data->trimValue), 0.001f);
    // Trimming can remove every face; the record then keeps its null mesh, as after a failed
    // reconstruction.
    if (result->faces.empty()) {
        delete result;
        return data;
    }
    result->need_normals(false);
    result = weldMesh(result, true, false, 1e-6f);
    cleanAllSingularVertices(result);
    data->mesh = result;
    return data;
}

Triangulation_data* workerDEL(Triangulation_data* data)
{
    if (!data || !data->mesh) return data;
    std::unique_ptr<Mesh> copy(new Mesh(data->mesh, false, false));
    const point n = data->direction;
    const size_t nv = copy->vertices.size();
    std::vector<double> u(nv), v(nv);
    // For a unit direction n, u and v are the first two coordinates after the shortest rotation
    // taking n to +z. With n = (1, 0, 0), k is 1 and (x, y, z) maps to (-z, y). Near (0, 0, -1)
    // the divisor 1 + n[2] vanishes, so a fixed half turn to (-y, -x, -z) takes over, keeping
    // handedness.
    const bool down = n[2] < -0.9999999f;
    const float k = down ? 0.0f : 1.0f / (1.0f + n[2]);
    for (size_t i = 0; i < nv; ++i) {
        const point& p = copy->vertices[i];
        if (down) {
            u[i] = -p[1];
            v[i] = -p[0];
        } else {
            u[i] = p[0] * (1 - n[0] * n[0] * k) - p[1] * n[0] * n[1] * k - p[2] * n[0];
            v[i] = -p[0] * n[0] * n[1] * k + p[1] * (1 - n[1] * n[1] * k) - p[2] * n[1];
        }
    }
    const std::vector<int> tris = delaunay2D(u, v);
    if (tris.empty()) return data;
    copy->faces.clear();
    // The indices fit the 3D vertices directly, since u and v were filled in vertex order.
    for (size_t t = 0; t + 2 < tris.size(); t += 3) copy->faces.push_back(Mesh::Face(tris[t], tris[t + 1], tris[t + 2]));
    copy->removeAdditionalTopologicalData();
    copy->invalidate();
    cleanAllSingularVertices(copy.get());
    delete data->mesh;
    data->mesh = copy.release();
    return data;
}

}  // namespace meshkernel
