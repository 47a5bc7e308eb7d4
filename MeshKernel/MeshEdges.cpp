// Edge tables, edge maps, face clusters and edge flipping.
#include "MeshEdges.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <queue>

namespace meshkernel {

// ---------------------------------------------------------------------- mesh edge table

void Mesh::need_edges(bool dihedral)
{
    // The ready test looks at whether edges holds anything, not at which kind of value was asked
    // for, so a filled table has to be emptied with clear_edges() before the other kind can be
    // built.
    lazy_build(
        0u, true, [this] { return !edges.empty(); },
        [this, dihedral] {
            edges.clear();
            need_across_edge();
            const size_t nf = faces.size();
            // A stale table of another size cannot be indexed by face: rebuild it.
            if (nf > 0 && across_edge.size() != nf) need_across_edge(true);
            // Working copy of the across-edge table, which is dropped at the end.
            // The dihedral angles read the table itself, so only then is it copied.
            std::vector<Face> ae;
            if (dihedral)
                ae = across_edge;
            else
                ae.swap(across_edge);
            // Without a usable table all entries count as borders: each face then yields its own
            // three edges, and an edge shared by two faces is listed twice.
            if (ae.size() != nf) ae.assign(nf, Face(-1, -1, -1));

            // Counting pass: each edge is claimed by the first face that meets it;
            // the face across marks its own entry for that edge as taken (-2).
            size_t nedges = 0, nbounds = 0;
            for (size_t j = 0; j < nf; ++j)
                for (int k = 0; k < 3; ++k) {
                    const int x = ae[j][k];
                    if (x == -2) continue;
                    ++nedges;
                    if (x < 0 || size_t(x) >= nf) {
                        ++nbounds;
                        continue;
                    }
                    // If faces 0 and 1 share an edge, face 0 counts it and turns the matching 0 in
                    // face 1's entries into -2, so both passes skip it there. The break matters
                    // when two faces share two edges: each claim must take one entry, not both.
                    for (int m = 0; m < 3; ++m)
                        if (ae[size_t(x)][m] == int(j)) {
                            ae[size_t(x)][m] = -2;
                            break;
                        }
                }
            dprintf("Edges %lu over %lu Faces with %lu Bounds\n", (unsigned long)nedges, (unsigned long)nf,
                    (unsigned long)nbounds);
            edges.reserve(nedges);

            // Emitting pass: the edge opposite corner k, oriented as in face j.
            for (size_t j = 0; j < nf; ++j)
                for (int k = 0; k < 3; ++k) {
                    const int x = ae[j][k];
                    if (x == -2) continue;
                    const Face& f = faces[j];
                    // The value is either the angle between the two face normals (0 for coplanar
                    // faces, -1 at a border) or the index of the face across, which is negative at
                    // a border.
                    const double value = dihedral ? double(fastdiedral(int(j), k)) : double(x);
                    edges.emplace_back(f[(k + 1) % 3], f[(k + 2) % 3], value);
                }
            // In the plain mode the table was already swapped away; clearing it here leaves the
            // same state after both modes. Code that goes on to index across_edge must request it
            // again first.
            across_edge.clear();
            invalidate(LT_ACROSS_EDGE);
        });
}

// Empties the table so that the ready test in need_edges() fails and the next request builds it
// afresh.
void Mesh::clear_edges()
{
    edges.clear();
}

// Overwrites whatever value the edges carried and does not build the table itself, so an empty
// table stays empty. Iterations write to separate edges, which lets them run in parallel without
// locking.
void Mesh::computeEdgeLengths()
{
    const ptrdiff_t ne = ptrdiff_t(edges.size());
    const size_t nv = vertices.size();
#pragma omp parallel for schedule(static)
    for (ptrdiff_t i = 0; i < ne; ++i) {
        Edge& e = edges[size_t(i)];
        // An edge with an end outside the vertex array keeps its previous value.
        if (e.from < 0 || e.to < 0 || size_t(e.from) >= nv || size_t(e.to) >= nv) continue;
        e.value = double(len(vertices[size_t(e.to)] - vertices[size_t(e.from)]));
    }
}

// Appends to the edge table without clearing it first. The value stored is the number of faces on
// the edge, so border edges arrive with 1 and branching edges with 3 or more.
void Mesh::findNonManifoldEdges()
{
    EdgeFaceMap* map = buildEdgeFaceMap(this);
    edges.reserve(edges.size() + map->size());
    bool any = false;
    for (const edgefull& e : *map) {
        if (e.faces.size() == 2) continue;
        edges.emplace_back(e.a, e.b, double(e.faces.size()));
        any = true;
    }
    delete map;
    if (any) dprintf("Something not edge-manifold\n");
}

// ---------------------------------------------------------------------- edge maps

HalfEdgeSet* buildHalfEdgeSet(Mesh* mesh)
{
    // Opposite directions cancel. Face (0,1,2) enters (0,1), (1,2), (2,0); a neighbour (2,1,3)
    // then removes (1,2) through its own (2,1) and adds (1,3), (3,2), which leaves the four border
    // edges. A third face on an already cancelled edge enters it again.
    HalfEdgeSet* set = new HalfEdgeSet;
    for (const Mesh::Face& f : mesh->faces)
        for (int i = 0; i < 3; ++i) {
            const int p = f[i], q = f[(i + 1) % 3];
            auto it = set->find(std::make_pair(q, p));
            if (it != set->end())
                set->erase(it);
            else
                set->insert(std::make_pair(p, q));
        }
    return set;
}

EdgeFaceMap* buildEdgeFaceMap(Mesh* mesh)
{
    EdgeFaceMap* map = new EdgeFaceMap;
    const std::vector<Mesh::Face>& faces = mesh->faces;
    for (size_t i = 0; i < faces.size(); ++i) {
        const Mesh::Face& f = faces[i];
        for (int k = 0; k < 3; ++k) {
            const int p = f[k], q = f[(k + 1) % 3];
            // Sorting the ends makes both directions of an edge meet in one record. Faces are
            // visited by rising index, which keeps the face list ascending.
            edgefull key(std::min(p, q), std::max(p, q));
            auto it = map->find(key);
            if (it == map->end()) {
                key.faces.push_back(int(i));
                map->insert(std::move(key));
            } else {
                // Records are keys of the set: take the node out, update, put it back.
                auto hint = std::next(it);
                // The successor had to be taken before this call, because extracting the node
                // invalidates its iterator. As a and b stay unchanged, the node returns to the
                // same place and the hint spares a search.
                auto node = map->extract(it);
                node.value().single = false;
                node.value().faces.push_back(int(i));
                map->insert(hint, std::move(node));
            }
        }
    }
    return map;
}

SignChangeMap* findSignChangeEdges(Mesh* mesh)
{
    SignChangeMap* map = new SignChangeMap;
    const size_t nv = mesh->vertices.size();
    const std::vector<float>& val = mesh->values;
    // With no value per vertex there is nothing to compare, and the caller still gets a map to
    // delete.
    if (val.size() != nv) return map;
    const std::vector<Mesh::Face>& faces = mesh->faces;
    for (size_t i = 0; i < faces.size(); ++i) {
        const Mesh::Face& f = faces[i];
        for (int k = 0; k < 3; ++k) {
            const int a = std::min(f[k], f[(k + 1) % 3]);
            const int b = std::max(f[k], f[(k + 1) % 3]);
            // Since a <= b, these two tests cover both ends.
            if (a < 0 || size_t(b) >= nv) continue;
            const float va = val[size_t(a)], vb = val[size_t(b)];
            // Same strict sign on both ends: no change. Signs are compared directly
            // so that tiny values of opposite sign are not lost to an underflowing
            // product.
            if ((va > 0 && vb > 0) || (va < 0 && vb < 0)) continue;
            int kind;
            // The self-comparisons filter out NaN, which also passes the != 0 tests: 0.5 and 0
            // give ZeroAtB, while NaN and 0 fall through to Opposite.
            if (va == 0 && vb == 0)
                kind = SignChangeEdge::BothZero;
            else if (va != 0 && vb == 0 && va == va)
                kind = SignChangeEdge::ZeroAtB;
            else if (va == 0 && vb != 0 && vb == vb)
                kind = SignChangeEdge::ZeroAtA;
            else
                kind = SignChangeEdge::Opposite;
            auto it = map->find(std::make_pair(a, b));
            if (it == map->end()) {
                SignChangeEdge rec;
                rec.a = a;
                rec.b = b;
                rec.faces.push_back(int(i));
                rec.kind = kind;
                map->emplace(std::make_pair(a, b), std::move(rec));
            } else {
                // The kind depends on the two vertex values alone, so a further face on the edge
                // cannot change it and is just appended.
                it->second.faces.push_back(int(i));
            }
        }
    }
    return map;
}

// ---------------------------------------------------------------------- face clusters

std::vector<std::pair<int, int>> findFaceClusters(Mesh* mesh, std::vector<bool>& nonManifoldVertices)
{
    const size_t nf = mesh->faces.size();
    const size_t nv = mesh->vertices.size();
    // Slots here are numbered by the pair of corners they join, unlike the mesh's across_edge,
    // which is indexed by the opposite corner. The two tables must not be interchanged.
    std::vector<Mesh::Face> across(nf, Mesh::Face(-1, -1, -1));
    // Resizing keeps marks the caller already had in the mask; new entries start as false.
    nonManifoldVertices.resize(nv, false);

    EdgeFaceMap* map = buildEdgeFaceMap(mesh);
    for (const edgefull& e : *map) {
        const size_t n = e.faces.size();
        for (size_t i = 0; i < n; ++i) {
            const int d = e.faces[i];
            const Mesh::Face& f = mesh->faces[size_t(d)];
            int pa = -1, pb = -1;
            for (int c = 0; c < 3; ++c) {
                // Testing pa first lets an edge with equal ends find two different corners: in
                // face (5,5,7), edge (5,5) gives pa = 0 and pb = 1.
                if (pa < 0 && f[c] == e.a) pa = c;
                else if (pb < 0 && f[c] == e.b) pb = c;
            }
            if (pa < 0 || pb < 0) continue;
            const int slot = pa + pb - 1;  // {0,1} -> 0, {0,2} -> 1, {1,2} -> 2
            if (n == 2)
                across[size_t(d)][slot] = e.faces[1 - i];
            else if (n >= 3)
                across[size_t(d)][slot] = -2;
        }
        if (n >= 3) {
            if (e.a >= 0 && size_t(e.a) < nv) nonManifoldVertices[size_t(e.a)] = true;
            if (e.b >= 0 && size_t(e.b) < nv) nonManifoldVertices[size_t(e.b)] = true;
        }
    }
    delete map;

    // Zero means not yet reached, which is why the ids start at 1.
    mesh->flags.assign(nf, 0u);
    std::vector<std::pair<int, int>> result;
    std::vector<int> work;
    size_t seed = 0;
    int id = 1;
    while (seed < nf) {
        int count = 1;
        mesh->flags[seed] = unsigned(id);
        work.push_back(int(seed));
        while (!work.empty()) {
            const int f = work.back();
            work.pop_back();
            for (int s = 0; s < 3; ++s) {
                const int g = across[size_t(f)][s];
                if (g < 0 || mesh->flags[size_t(g)] != 0) continue;
                // The face is marked when pushed, not when popped, so it enters the work list and
                // the count once even if several neighbours reach it. Negative slots, for borders
                // and branching edges, stop the spread.
                mesh->flags[size_t(g)] = unsigned(id);
                ++count;
                work.push_back(g);
            }
        }
        result.emplace_back(id, count);
        ++id;
        while (seed < nf && mesh->flags[seed] != 0) ++seed;
    }
    // Sorting does not renumber: clusters of 2 and 10 faces come out as (2,10), (1,2), and the
    // flags still hold the original ids. Equal sizes stay in order of id.
    std::stable_sort(result.begin(), result.end(),
                     [](const std::pair<int, int>& l, const std::pair<int, int>& r) { return l.second > r.second; });

    Mesh::dprintf("Components found %d\n", int(result.size()));
    int total = 0;
    for (size_t i = 0; i < result.size(); ++i) {
        Mesh::dprintf("Cluster %d id %d faces %d\n", int(i), result[i].first, result[i].second);
        total += result[i].second;
    }
    Mesh::dprintf("Check Faces %d - %d\n", total, int(nf));
    return result;
}

// ---------------------------------------------------------------------- edge flipping

namespace {

// -(cosine of the largest angle) of the triangle (a, b, c), from its side lengths.
float neg_cos_max_angle(const point& a, const point& b, const point& c)
{
    // By the law of cosines each term is twice the cosine of one angle times l0 * l1 * l2, so one
    // division serves all three. The smallest cosine belongs to the largest angle: an equilateral
    // triangle gives -0.5, a right-angled one about 0, and a nearly flat one approaches 1.
    const float l0 = dist(b, c), l1 = dist(c, a), l2 = dist(a, b);
    const float c0 = (l1 * l1 + l2 * l2 - l0 * l0) * l0;
    const float c1 = (l2 * l2 + l0 * l0 - l1 * l1) * l1;
    const float c2 = (l0 * l0 + l1 * l1 - l2 * l2) * l2;
    return -0.5f * std::min(c0, std::min(c1, c2)) / (l0 * l1 * l2);
}

struct FlipCandidate {
    float benefit;
    int face;
    int edge;
    bool operator<(const FlipCandidate& o) const
    {
        // The heap's top is the greatest benefit; ties go to the higher face and then the higher
        // edge, so the order of flips is reproducible.
        if (benefit != o.benefit) return benefit < o.benefit;
        if (face != o.face) return face < o.face;
        return edge < o.edge;
    }
};

}  // namespace

float flip_benefit(Mesh* mesh, int f, int e)
{
    const size_t nf = mesh->faces.size();
    if (f < 0 || size_t(f) >= nf || e < 0 || e > 2) return 0.0f;
    if (mesh->across_edge.empty()) mesh->need_across_edge();
    if (mesh->across_edge.size() != nf) return 0.0f;

    const Mesh::Face& ff = mesh->faces[size_t(f)];
    // The shared edge is Q-R. With consistent orientation the other face reads (Q, S, R) starting
    // from Q, so its entry opposite S has to point back to f. A neighbour wound the same way as f
    // fails that test and gives 0.
    const int P = ff[e], Q = ff[(e + 1) % 3], R = ff[(e + 2) % 3];
    const int g = mesh->across_edge[size_t(f)][e];
    if (g < 0) return 0.0f;
    if (size_t(g) >= nf) return 0.0f;

    const Mesh::Face& fg = mesh->faces[size_t(g)];
    int t = -1;
    for (int c = 0; c < 3; ++c)
        if (fg[c] == Q) {
            t = c;
            break;
        }
    const Mesh::Face& aeg = mesh->across_edge[size_t(g)];
    if (t < 0 || aeg[(t + 1) % 3] != f) {
        Mesh::eprintf("Encountered error in flip_benefit()\n");
        Mesh::eprintf("f = %d: %d %d %d\n", f, R, P, Q);
        Mesh::eprintf("ae = %d\n", g);
        Mesh::eprintf("aef = %d %d %d\n", fg[0], fg[1], fg[2]);
        Mesh::eprintf("faei3 = %d\n", t);
        Mesh::eprintf("aeae = %d %d %d\n", aeg[0], aeg[1], aeg[2]);
        return 0.0f;
    }
    const int S = fg[(t + 1) % 3];
    // Both faces span the same three vertices, and a flip would create an edge from P to itself.
    if (P == S) return 0.0f;

    const std::vector<point>& v = mesh->vertices;
    const point &p = v[size_t(P)], &q = v[size_t(Q)], &r = v[size_t(R)], &s = v[size_t(S)];
    const point A = s - p, B = q - p, C = r - p;
    // The new triangles (P,Q,S) and (P,S,R) must face the same way, so the diagonal P-S has to run
    // between Q and R. For p=(0,0), q=(1,0), r=(0,1), s=(1,1) gives 1 * 1 and passes; s=(3,-1)
    // gives -1 * 3 and is refused.
    if (dot(cross(B, A), cross(A, C)) <= 0.0f) return 0.0f;

    // Each pair is rated by its worse triangle. For p=(0,1), q=(-2,0), r=(2,0), s=(0,-1) the old
    // pair scores 0.6 and the new one about -0.447, a gain of about 1.047.
    const float oldMax = std::max(neg_cos_max_angle(p, q, r), neg_cos_max_angle(q, r, s));
    const float newMax = std::max(neg_cos_max_angle(p, r, s), neg_cos_max_angle(p, q, s));
    return oldMax - newMax;
}

void edgeflip(Mesh* mesh)
{
    mesh->tstrips.clear();
    mesh->invalidate(Mesh::LT_TSTRIPS);
    mesh->need_across_edge();
    Mesh::dprintf("Flipping edges... ");

    const size_t nf = mesh->faces.size();
    if (mesh->across_edge.size() != nf) {
        Mesh::dprintf("Done.\n");
        return;
    }
    std::priority_queue<FlipCandidate> heap;
    auto push = [&](int f) {
        for (int e = 0; e < 3; ++e) {
            const float b = flip_benefit(mesh, f, e);
            if (b > 0.0f) heap.push(FlipCandidate{b, f, e});
        }
    };
    for (size_t f = 0; f < nf; ++f) push(int(f));

    std::vector<Mesh::Face>& faces = mesh->faces;
    std::vector<Mesh::Face>& ae = mesh->across_edge;
    bool flipped = false;
    while (!heap.empty()) {
        const FlipCandidate cand = heap.top();
        heap.pop();
        const int f = cand.face, e = cand.edge;
        // Flips leave outdated candidates in the heap, so the gain is computed again on the
        // present faces. A positive result also guarantees that g is a valid face containing Q, on
        // which the search below relies.
        if (!(flip_benefit(mesh, f, e) > 0.0f)) continue;

        const int P = faces[size_t(f)][e];
        const int g = ae[size_t(f)][e];
        int t = 0;
        while (faces[size_t(g)][t] != faces[size_t(f)][(e + 1) % 3]) ++t;
        const int S = faces[size_t(g)][(t + 1) % 3];
        // Both outer neighbours must be read before the tables are overwritten: g1 lies across S-R
        // and passes from g to f, f2 lies across P-Q and passes from f to g.
        const int g1 = ae[size_t(g)][t];
        const int f2 = ae[size_t(f)][(e + 2) % 3];

        // With f = (0,1,2), e = 0 and g = (1,3,2), P is 0 and S is 3, giving f = (0,3,2) and g =
        // (1,3,0). The entries for R-P in f and Q-S in g stay as they are.
        faces[size_t(f)][(e + 1) % 3] = S;  // f: (P, S, R)
        faces[size_t(g)][(t + 2) % 3] = P;  // g: (P, Q, S)
        ae[size_t(f)][e] = g1;
        ae[size_t(f)][(e + 2) % 3] = g;
        ae[size_t(g)][t] = f;
        ae[size_t(g)][(t + 1) % 3] = f2;
        if (g1 >= 0) {
            for (int c = 0; c < 3; ++c)
                if (faces[size_t(g1)][c] == S) {
                    // Face g1 runs along the edge from R to S, so the corner after S is the one
                    // opposite it. Its back pointer must now name f, or later gains across this
                    // edge would fail the consistency test.
                    int& entry = ae[size_t(g1)][(c + 1) % 3];
                    if (entry == g) entry = f;
                    break;
                }
        }
        if (f2 >= 0) {
            for (int c = 0; c < 3; ++c)
                if (faces[size_t(f2)][c] == P) {
                    int& entry = ae[size_t(f2)][(c + 1) % 3];
                    if (entry == f) entry = g;
                    break;
                }
        }
        flipped = true;
        // The two faces hold the new diagonal and all four outer edges of the pair, so rating them
        // again covers the edges whose gain this flip changed.
        push(f);
        push(g);
    }
    Mesh::dprintf("Done.\n");

    if (flipped) {
        // The vertex tables no longer match the faces; their need_ operations
        // rebuild them on the next request.
        mesh->neighbors.clear();
        mesh->adjacentfaces.clear();
        mesh->invalidate(Mesh::LT_NEIGHBORS | Mesh::LT_ADJACENTFACES);
    }
}

}  // namespace meshkernel
