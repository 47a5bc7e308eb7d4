// Conversion of a kernel mesh into OpenMesh's structure for the peer benchmarks.
#pragma once

#if VD_HAVE_OPENMESH
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>

#include <memory>
#include <vector>

#include "Mesh.h"

namespace bench {

using OMesh = OpenMesh::TriMesh_ArrayKernelT<>;

// Vertices go in first and in order, so vh maps each kernel index to its handle when the faces are
// added.
inline std::unique_ptr<OMesh> to_openmesh(const meshkernel::Mesh& m)
{
    std::unique_ptr<OMesh> om(new OMesh);
    // Edge estimate from Euler's formula, E = V + F - 2 for a closed sphere: an icosahedron
    // reserves 12 + 20 = 32 for its 30.
    om->reserve(m.vertices.size(), m.vertices.size() + m.faces.size(), m.faces.size());
    std::vector<OMesh::VertexHandle> vh;
    vh.reserve(m.vertices.size());
    for (const auto& p : m.vertices) vh.push_back(om->add_vertex(OMesh::Point(p[0], p[1], p[2])));
    // add_face refuses a face that would make the mesh non-manifold, so the result can hold fewer
    // faces than m.
    for (const auto& f : m.faces) om->add_face(vh[size_t(f[0])], vh[size_t(f[1])], vh[size_t(f[2])]);
    return om;
}

}  // namespace bench
#endif
