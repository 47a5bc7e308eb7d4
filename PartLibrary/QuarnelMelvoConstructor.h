// The built-in template of the Melvo appliance for the template tool: the
// template mesh (a horseshoe-shaped solid), the 49 definition points the tool
// shows as handles, and the vertex lists that cut the template into seven
// cross-sections, each in four quadrants.
//
// Definition points, seven groups of seven: 0 to 6 reference points on the
// coordinate axes; for section s (0 to 6) the section centre is point 7 + s,
// the section plane's normal point 14 + s, and its two in-plane axes the
// directions of points 21 + s (up, +y; points 35 + s point down) and 28 + s
// (points 42 + s the opposite way).
//
// Section lists: type t = 10 q + s for quadrant q (0 to 3) and section s.
// Quadrant q holds the section's vertices by their signs along the axes a
// (point 21 + s) and b (point 28 + s): q 0 a >= 0, b >= 0; q 1 a >= 0, b < 0;
// q 2 a < 0, b < 0; q 3 a < 0, b >= 0.
//
// The tables are compiled-in resources (":/partlibrary/melvo/template.vtx" and
// ".tri"; "melvo/sections.idx": the 28 typed lists in the order q 0 s 0 ...
// q 3 s 6, then the seven older per-section lists, each an int32 count followed
// by its indices). No state; the class only groups the getters, and every mesh
// and list returned is new.
#pragma once

#include <array>
#include <vector>

#include "Color.h"
#include "Mesh.h"
#include "Vec.h"

class QuarnelMelvoConstructor {
public:
    QuarnelMelvoConstructor() {}
    ~QuarnelMelvoConstructor() {}

    static constexpr int kDefinitionPointCount = 49;
    static constexpr int kSections = 7;
    static constexpr int kQuadrants = 4;
    // Search radius and plane tolerance of the section slabs (millimetres).
    static constexpr float kSlabRadius = 15.0f;
    static constexpr float kSlabTolerance = 0.001f;

    static constexpr float kDefinitionPoints[kDefinitionPointCount][3] = {
        {0, 0, -11},
        {0, 0, -23},
        {35, 0, 0},
        {0, 0, 23},
        {-35, 0, 0},
        {0, 25, 0},
        {0, -25, 0},
        {19.6439f, 0, -26.3446f},
        {18.1052f, 0, -14.0564f},
        {11.3742f, 0, -1.77612f},
        {0, 0, 3.24232f},
        {-11.3742f, 0, -1.77612f},
        {-18.1052f, 0, -14.0564f},
        {-19.6439f, 0, -26.3446f},
        {0, 0, 1},
        {-0.28842095f, 0, 0.95750374f},
        {-0.7386253f, 0, 0.6741163f},
        {-1, 0, 0},
        {-0.7386253f, 0, -0.6741163f},
        {-0.28842095f, 0, -0.95750374f},
        {0, 0, -1},
        {0, 9, 0},
        {0, 1e+01f, 0},
        {0, 1e+01f, 0},
        {0, 11, 0},
        {0, 1e+01f, 0},
        {0, 1e+01f, 0},
        {0, 9, 0},
        {-8, 0, 0},
        {-7.66003f, 0, -2.3073676f},
        {-5.3929305f, 0, -5.9090023f},
        {0, 0, -8},
        {5.3929305f, 0, -5.9090023f},
        {7.66003f, 0, -2.3073676f},
        {8, 0, 0},
        {0, -9, 0},
        {0, -1e+01f, 0},
        {0, -1e+01f, 0},
        {0, -11, 0},
        {0, -1e+01f, 0},
        {0, -1e+01f, 0},
        {0, -9, 0},
        {8, 0, 0},
        {7.66003f, 0, 2.3073676f},
        {5.3929305f, 0, 5.9090023f},
        {0, 0, 8},
        {-5.3929305f, 0, 5.9090023f},
        {-7.66003f, 0, 2.3073676f},
        {-8, 0, 0},
    };

    // The template: the compiled-in tables as a new mesh with normals; the
    // vertices stay as stored, only the mesh's frame (origin and centre of
    // rotation) moves by (0, 0, -13.5). Owned by the caller.
    meshkernel::Mesh* melvo();
    // The 49 definition points in table order, without faces or normals.
    // Owned by the caller (the tool's "<template>_def" object).
    meshkernel::Mesh* getMelvoEditMesh();
    // The list of type t = 10 q + s; empty for any other value.
    std::vector<int> getSectionIndices(int type);
    // The older list of section s, all four quadrants; empty outside 0 to 6.
    std::vector<int> getSectionIndices_old(int section);

    // Developer check: recomputes the four quadrant lists of every section
    // from the template and the definition points (each made here when null)
    // and discards them. The normals and axes in `definition` are normalised
    // in place.
    void dumpSectionIndices(meshkernel::Mesh* templ = nullptr, meshkernel::Mesh* definition = nullptr);
    // The recomputation of one section: its slab vertices split by the signs
    // of their coordinates along the section's axes (quadrants as above).
    static std::array<std::vector<int>, kQuadrants> computeSectionIndices(const meshkernel::Mesh* templ,
                                                                         meshkernel::Mesh* definition, int section);
    // Developer view: the template coloured alike, the vertices of each
    // section's slab painted green.
    meshkernel::Mesh* tester();

    // Vertices within `radius` of c whose distance to the plane through c with
    // normal n is below `tolerance`, in the order of the KD-tree's query
    // (nearest first).
    static std::vector<int> sectionSlabVertices(const meshkernel::Mesh* mesh, const meshkernel::point& c,
                                                const meshkernel::point& n, float radius, float tolerance);
    // Paints the slab's vertices in `colour` (the mesh gets one colour per
    // vertex when it has none).
    static void paintSectionSlab(meshkernel::Mesh* mesh, const meshkernel::point& c, const meshkernel::point& n,
                                 float radius, float tolerance, const meshkernel::Color& colour);
};
