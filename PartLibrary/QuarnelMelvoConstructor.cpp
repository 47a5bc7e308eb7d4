/*
 * Builds the template mesh and its definition points, and supplies the template vertices that
 * belong to each cross-section. Those vertices come by two routes: the index getters read stored
 * lists from a table, while the developer functions search the mesh around a section centre and
 * keep the vertices close to the section plane. The recomputation then splits them into quadrants
 * by sign; the painting uses the slab undivided. No state is shared, but the recomputation changes
 * the direction points in the definition mesh it is given.
 */
#include "QuarnelMelvoConstructor.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "KDtree.h"
#include "MeshTransforms.h"
#include "PartTables.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

constexpr int kTypedLists = QuarnelMelvoConstructor::kQuadrants * QuarnelMelvoConstructor::kSections;

// List `which` of the sections table: 0 to 27 the typed lists (q 0 s 0 ...
// q 3 s 6), 28 to 34 the older per-section lists.
std::vector<int> sectionList(int which)
{
    const QByteArrayView table = partlibrary::tableResource("melvo/sections.idx");
    const qsizetype words = table.size() / qsizetype(sizeof(int32_t));
    qsizetype at = 0;
    auto word = [&](qsizetype i) {
        int32_t v;
        // Copying the bytes reads the value whatever the alignment of the table data.
        std::memcpy(&v, table.data() + i * qsizetype(sizeof v), sizeof v);
        return int(v);
    };
    // The lists have varying lengths and no directory, so each earlier one must be stepped over.
    // In the words 2, 5, 9, 1, 4, list 0 is {5, 9} and list 1 starts at word 3 and is {4}.
    for (int list = 0; at < words; ++list) {
        const int count = word(at++);
        // The position is already past the count, so words - at is what remains. A negative or too
        // large count ends the walk with an empty result instead of a read beyond the table.
        if (count < 0 || count > words - at) break;
        if (list == which) {
            std::vector<int> out(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i) out[size_t(i)] = word(at + i);
            return out;
        }
        at += count;
    }
    return {};
}

point definitionPoint(int i)
{
    const float* p = QuarnelMelvoConstructor::kDefinitionPoints[i];
    return point(p[0], p[1], p[2]);
}

// Normalised in place; a zero vector becomes (1, 0, 0).
point normaliseInPlace(Mesh* definition, int i)
{
    point& v = definition->vertices[size_t(i)];
    const float l = len(v);
    v = l > 0.0f ? v / l : point(1, 0, 0);
    return v;
}

}  // namespace

Mesh* QuarnelMelvoConstructor::melvo()
{
    const QByteArrayView v = partlibrary::tableResource("melvo/template.vtx");
    const QByteArrayView f = partlibrary::tableResource("melvo/template.tri");
    Mesh* mesh = meshFromTables(reinterpret_cast<const float*>(v.data()), int(v.size() / qsizetype(sizeof(point))),
                                reinterpret_cast<const int*>(f.data()), int(f.size() / qsizetype(sizeof(Mesh::Face))),
                                false);
    meshkernel::apply_xform(mesh, meshkernel::xform::translation(0.0, 0.0, -13.5), true, false);
    return mesh;
}

Mesh* QuarnelMelvoConstructor::getMelvoEditMesh()
{
    Mesh* mesh = new Mesh();
    mesh->vertices.reserve(kDefinitionPointCount);
    for (int i = 0; i < kDefinitionPointCount; ++i) mesh->vertices.push_back(definitionPoint(i));
    return mesh;
}

std::vector<int> QuarnelMelvoConstructor::getSectionIndices(int type)
{
    const int q = type / 10, s = type % 10;
    // Type 23 splits into q 2 and s 3 and reads list 2 * 7 + 3 = 17. The sign needs its own test:
    // -3 would give q 0 and s -3 and pass both upper limits.
    if (type < 0 || q >= kQuadrants || s >= kSections) return {};
    return sectionList(q * kSections + s);
}

std::vector<int> QuarnelMelvoConstructor::getSectionIndices_old(int section)
{
    if (section < 0 || section >= kSections) return {};
    // The older lists follow the 28 typed ones, so section 0 is list 28.
    return sectionList(kTypedLists + section);
}

std::vector<int> QuarnelMelvoConstructor::sectionSlabVertices(const Mesh* mesh, const point& c, const point& n,
                                                             float radius, float tolerance)
{
    std::vector<int> out;
    if (!mesh || mesh->vertices.empty()) return out;
    const meshkernel::KDtree tree(mesh->vertices);
    std::vector<const float*> near;
    tree.find_n_closest_to_pt(near, &c[0], radius);
    for (const float* p : near) {
        const int i = tree.getIndex(p);
        // The dot product is a distance only when n has length 1; a normal of length 2 would halve
        // the slab's thickness.
        if (std::abs(dot(mesh->vertices[size_t(i)] - c, n)) < tolerance) out.push_back(i);
    }
    return out;
}

void QuarnelMelvoConstructor::paintSectionSlab(Mesh* mesh, const point& c, const point& n, float radius,
                                               float tolerance, const meshkernel::Color& colour)
{
    if (!mesh) return;
    // A colour list of the wrong length is replaced entirely; one of the right length is kept, so
    // slabs painted one after another add up.
    if (mesh->colors.size() != mesh->vertices.size()) mesh->colors.assign(mesh->vertices.size(), meshkernel::Color());
    for (int i : sectionSlabVertices(mesh, c, n, radius, tolerance)) mesh->colors[size_t(i)] = colour;
}

std::array<std::vector<int>, QuarnelMelvoConstructor::kQuadrants>
QuarnelMelvoConstructor::computeSectionIndices(const Mesh* templ, Mesh* definition, int section)
{
    std::array<std::vector<int>, kQuadrants> lists;
    if (!templ || !definition || section < 0 || section >= kSections ||
        int(definition->vertices.size()) < kDefinitionPointCount)
        return lists;
    const point c = definition->vertices[size_t(7 + section)];
    // The normal needs unit length for the tolerance to be in millimetres. For the two axes only
    // the sign of the dot product counts, so their length does not affect the split.
    const point n = normaliseInPlace(definition, 14 + section);
    const point a = normaliseInPlace(definition, 21 + section);
    const point b = normaliseInPlace(definition, 28 + section);
    for (int i : sectionSlabVertices(templ, c, n, kSlabRadius, kSlabTolerance)) {
        const point d = templ->vertices[size_t(i)] - c;
        const bool up = dot(d, a) >= 0.0f, out = dot(d, b) >= 0.0f;
        // Zero counts as positive, so a vertex on an axis lands in exactly one list. With the
        // built-in points, section 0 has a = (0, 1, 0) and b = (-1, 0, 0); an offset of (2, 3, 0)
        // gives 3 and -2, hence quadrant 1.
        lists[size_t(up ? (out ? 0 : 1) : (out ? 3 : 2))].push_back(i);
    }
    return lists;
}

void QuarnelMelvoConstructor::dumpSectionIndices(Mesh* templ, Mesh* definition)
{
    // These own only the meshes made here; meshes passed in stay with the caller.
    std::unique_ptr<Mesh> ownTemplate, ownDefinition;
    if (!templ) ownTemplate.reset(templ = melvo());
    if (!definition) ownDefinition.reset(definition = getMelvoEditMesh());
    for (int s = 0; s < kSections; ++s) computeSectionIndices(templ, definition, s);
}

Mesh* QuarnelMelvoConstructor::tester()
{
    Mesh* mesh = melvo();
    // One grey per vertex is set first, so the painting below finds a full list and keeps it. The
    // built-in normals already have unit length to rounding and can be passed as stored.
    mesh->colors.assign(mesh->vertices.size(), meshkernel::Color(0.8f, 0.8f, 0.8f));
    // The slab of every section: its centre and plane normal.
    for (int s = 0; s < kSections; ++s)
        paintSectionSlab(mesh, definitionPoint(7 + s), definitionPoint(14 + s), kSlabRadius, kSlabTolerance,
                         meshkernel::Color(0.0f, 1.0f, 0.0f));
    return mesh;
}
