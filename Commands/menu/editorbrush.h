// The mesh work of the model editor's brushes, apart from the widgets and the
// scene: the patch of surface under a spherical brush, the smoothing passes over
// it and the painting of vertex selections. Plain functions on the GUI thread's
// data; the smoothing passes run in parallel internally and give the same result
// for any thread count.
#pragma once

#include <cstdint>
#include <vector>

#include "Mesh.h"

namespace editorbrush {

using meshkernel::Mesh;
using meshkernel::point;

// Reusable buffers of one brush: the visited marks (one per vertex, all clear
// between calls) and the work stack.
struct Scratch {
    std::vector<uint8_t> marks;
    std::vector<int> stack;
    std::vector<point> moved;
};

// The patch under the brush: the seed and every vertex reached from it over the
// neighbour lists through vertices whose position (positions[v]) lies within the
// brush sphere (squared radius radius2 around centre), each once, the seed first.
// The mesh's neighbour lists must be built. An invalid seed gives an empty list.
void regionInSphere(const Mesh& mesh, const std::vector<point>& positions, int seed, const point& centre,
                    float radius2, Scratch& scratch, std::vector<int>& region);

// `passes` smoothing passes over the region: each moves every vertex of the region
// toward the mean of its neighbours' positions as they were before the pass,
// p = factor * mean + (1 - factor) * p. A vertex without neighbours stays.
void smoothRegion(const Mesh& mesh, std::vector<point>& positions, const std::vector<int>& region, float factor,
                  int passes, Scratch& scratch);

// Sets (select) or clears the selection bit of every listed vertex; the vertices
// whose bit changed are appended to `changed`. The vertex selection must be sized.
void paintVertices(Mesh& mesh, const std::vector<int>& vertices, bool select, std::vector<int>& changed);

// Every face around the listed vertices becomes selected exactly when its three
// corners are. The adjacent-face lists and both selections must be sized.
void refreshFacesAround(Mesh& mesh, const std::vector<int>& vertices);

// Every face of the mesh becomes selected exactly when its three corners are
// (the face selection is sized first). Runs in parallel: each worker owns whole
// 64-bit words of the face bits, so no update is lost and the bits do not
// depend on the thread count.
void refreshAllFaces(Mesh& mesh);

// Some face of the mesh is selected.
bool anyFaceSelected(const Mesh& mesh);

}  // namespace editorbrush
