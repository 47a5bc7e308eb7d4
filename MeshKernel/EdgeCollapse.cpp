// Greedy edge collapses over edge-flap tables, with a cost queue.
#include "EdgeCollapse.h"

#include <Eigen/Dense>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <limits>
#include <numeric>

namespace meshkernel::collapse {

namespace {

// Serves both as the cost that bars an edge from being collapsed and as the coordinates of the
// vertex that closes open boundaries.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Fills the edge tables; false when an undirected edge is used twice in one
// direction (or by more than two faces).
bool buildFlaps(const MatrixXi& F, MatrixXi& E, VectorXi& EMAP, MatrixXi& EF, MatrixXi& EI)
{
    // Column c of a face stands for the edge opposite corner c, so slot f + m c is unique per
    // directed edge and splits back as f = slot % m, c = slot / m.
    const int m = int(F.rows());
    // (smaller << 32 | larger, slot = f + m c) per directed edge, sorted.
    std::vector<std::pair<uint64_t, int>> d(size_t(m) * 3);
    for (int c = 0; c < 3; ++c)
        for (int f = 0; f < m; ++f) {
            const uint32_t a = uint32_t(F(f, (c + 1) % 3)), b = uint32_t(F(f, (c + 2) % 3));
            // With the smaller vertex in the high half, both directions of an edge get the same
            // key and end up side by side after sorting. For a face (5, 2, 7), corner 0 gives the
            // edge 2 to 7 and the key 2 << 32 | 7.
            d[size_t(f + m * c)] = {uint64_t(std::min(a, b)) << 32 | std::max(a, b), f + m * c};
        }
    std::sort(d.begin(), d.end());
    // The distinct keys are counted first so that the tables can be sized once; the second pass
    // then numbers the edges in the same order.
    size_t ne = 0;
    for (size_t i = 0; i < d.size(); ++i)
        if (i == 0 || d[i].first != d[i - 1].first) ++ne;
    E.resize(Eigen::Index(ne), 2);
    EMAP.resize(Eigen::Index(m) * 3);
    EF.setConstant(Eigen::Index(ne), 2, -1);
    EI.setConstant(Eigen::Index(ne), 2, -1);
    bool manifold = true;
    int e = -1;
    for (size_t i = 0; i < d.size(); ++i) {
        if (i == 0 || d[i].first != d[i - 1].first) {
            ++e;
            E(e, 0) = int(d[i].first >> 32);
            E(e, 1) = int(d[i].first & 0xffffffffu);
        }
        const int slot = d[i].second, f = slot % m, c = slot / m;
        EMAP(slot) = e;
        // Side 0 belongs to the face that runs from E(e, 0) to E(e, 1), side 1 to the one running
        // back. The face (5, 2, 7) takes side 0 of edge 2-7, and a neighbour containing 7, 2 in
        // that order takes side 1.
        const int side = (F(f, (c + 1) % 3) == E(e, 0) && F(f, (c + 2) % 3) == E(e, 1)) ? 0 : 1;
        // A third face on an edge must also hit an occupied side, so this one test covers both
        // failures. Filling goes on regardless, and the later face replaces the earlier one.
        if (EF(e, side) != -1) manifold = false;
        EF(e, side) = f;
        EI(e, side) = c;
    }
    return manifold;
}

// A collapse zeroes the row of a face instead of removing it, so face numbers stay valid in EMAP
// and EF while a mesh is being reduced.
bool isDeadFace(const MatrixXi& F, int f) { return F(f, 0) == 0 && F(f, 1) == 0 && F(f, 2) == 0; }

// Faces around end `end` (0: E(e, 0), 1: E(e, 1)) of edge e, walking from EF(e, 0)
// across edges that touch that end. False when the walk meets an open boundary.
bool facesAround(int e, int end, const MatrixXi& F, const VectorXi& EMAP, const MatrixXi& EF, const MatrixXi& EI,
                 std::vector<int>& out)
{
    out.clear();
    const int m = int(F.rows());
    // A neighbour entered across the edge opposite its corner nv has end 0 at nv + 2 and end 1 at
    // nv + 1. Leaving by the edge opposite the other of these two corners keeps the walk turning
    // around the chosen end. This relies on neighbouring faces running the same way round.
    const int dir = end == 1 ? 2 : 1;  // -1 or +1 modulo 3
    const int f0 = EF(e, 0);
    if (f0 < 0) return false;
    int fi = f0, ei = e;
    // A closed fan gets back to f0 within m steps; the bound stops the walk if the tables never
    // lead back there.
    for (int guard = 0; guard <= m; ++guard) {
        const int nside = EF(ei, 0) == fi ? 1 : 0;
        const int nf = EF(ei, nside), nv = EI(ei, nside);
        if (nf < 0) return false;
        ei = EMAP(nf + m * ((nv + dir) % 3));
        fi = nf;
        // The face on side 1 of e is recorded first and f0 last, so a closed walk holds both faces
        // of e.
        out.push_back(fi);
        if (fi == f0) return true;
    }
    return false;
}

// Collects the neighbours of centre. In a closed fan each neighbour shows up in two faces, hence
// the removal of duplicates; the sorted order is also what the merge count in collapseWithRings
// depends on.
void ringVertices(const MatrixXi& F, const std::vector<int>& faces, int centre, std::vector<int>& out)
{
    out.clear();
    for (int f : faces)
        for (int c = 0; c < 3; ++c)
            if (F(f, c) != centre) out.push_back(F(f, c));
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

// Leaves the row in place so that other edge numbers hold. Equal ends and missing faces are what
// the collapse functions test to turn such an edge away.
void killEdge(MatrixXi& E, MatrixXi& EF, MatrixXi& EI, int e)
{
    E.row(e).setZero();
    EF.row(e).setConstant(-1);
    EI.row(e).setConstant(-1);
}


}  // namespace

void edge_flaps(const MatrixXi& F, MatrixXi& E, VectorXi& EMAP, MatrixXi& EF, MatrixXi& EI)
{
    buildFlaps(F, E, EMAP, EF, EI);
}

bool is_edge_manifold(const MatrixXi& F)
{
    MatrixXi E, EF, EI;
    VectorXi EMAP;
    return buildFlaps(F, E, EMAP, EF, EI);
}

// Gives each boundary edge a triangle to one new vertex, numbered V.rows(). The triangle runs
// along the edge against its existing face, so the two fill opposite sides: a face running 3 to 8
// gets the partner (8, 3, inf). Added faces come after the originals, so an index of at least
// F.rows() identifies them.
void connect_boundary_to_infinity(const MatrixXd& V, const MatrixXi& F, MatrixXd& VO, MatrixXi& FO)
{
    MatrixXi E, EF, EI;
    VectorXi EMAP;
    buildFlaps(F, E, EMAP, EF, EI);
    const int inf = int(V.rows());
    std::vector<std::array<int, 3>> extra;
    for (int e = 0; e < E.rows(); ++e) {
        if (EF(e, 0) >= 0 && EF(e, 1) < 0) extra.push_back({E(e, 1), E(e, 0), inf});
        if (EF(e, 1) >= 0 && EF(e, 0) < 0) extra.push_back({E(e, 0), E(e, 1), inf});
    }
    VO.resize(V.rows() + 1, V.cols());
    VO.topRows(V.rows()) = V;
    VO.row(inf).setConstant(kInf);
    FO.resize(F.rows() + Eigen::Index(extra.size()), 3);
    FO.topRows(F.rows()) = F;
    for (size_t i = 0; i < extra.size(); ++i)
        for (int c = 0; c < 3; ++c) FO(F.rows() + Eigen::Index(i), c) = extra[i][size_t(c)];
}

namespace {

// The collapse itself, with the faces around both ends of e already walked
// (around0: around E(e, 0), around1: around E(e, 1); each false on a boundary).
bool collapseWithRings(int e, const RowVectorXd& p, MatrixXd& V, MatrixXi& F, MatrixXi& E, VectorXi& EMAP,
                       MatrixXi& EF, MatrixXi& EI, int& a_e1, int& a_e2, int& a_f1, int& a_f2,
                       const std::vector<int>& around0, bool closed0, const std::vector<int>& around1, bool closed1)
{
    const int m = int(F.rows());
    // Up to the link test below nothing is written, so a refused collapse leaves the mesh, the
    // tables and the a_ outputs as they were.
    if (E(e, 0) == E(e, 1) || EF(e, 0) < 0 || EF(e, 1) < 0 || !closed0 || !closed1) return false;
    // The smaller vertex survives. The ends must be compared because earlier collapses rename them
    // without reordering: once 9 is merged into 2, edge (4, 9) reads (4, 2).
    const int sEnd = E(e, 0) < E(e, 1) ? 0 : 1;
    const int s = E(e, sEnd), d = E(e, 1 - sEnd);
    const std::vector<int>& ringS = sEnd == 0 ? around0 : around1;
    const std::vector<int>& ringD = sEnd == 0 ? around1 : around0;
    // Link condition: the two one-rings share exactly the two opposite vertices.
    std::vector<int> nS, nD;
    ringVertices(F, ringS, s, nS);
    ringVertices(F, ringD, d, nD);
    // Counts shared entries by merging the two sorted lists. With s = 2, d = 9, nS = {1, 4, 5, 9}
    // and nD = {1, 2, 5, 7}, the shared ones are 1 and 5, so the collapse may go on. The ends s
    // and d don't count, since neither is in its own ring.
    size_t common = 0;
    for (size_t i = 0, j = 0; i < nS.size() && j < nD.size();) {
        if (nS[i] < nD[j]) {
            ++i;
        } else if (nD[j] < nS[i]) {
            ++j;
        } else {
            ++common;
            ++i;
            ++j;
        }
    }
    // A further shared neighbour would leave two separate edges joining the same pair of vertices
    // after the merge.
    if (common != 2) return false;

    V.row(s) = p;
    V.row(d) = p;
    // Each of the two faces beside e vanishes, and its two remaining edges become one. The face
    // beyond eD is then attached to eS in place of the lost face.
    for (int side = 0; side < 2; ++side) {
        const int f = EF(e, side), v = EI(e, side);
        const int cS = F(f, (v + 1) % 3) == s ? (v + 1) % 3 : (v + 2) % 3;
        const int cD = cS == (v + 1) % 3 ? (v + 2) % 3 : (v + 1) % 3;
        const int eD = EMAP(f + m * cS);  // joins the opposite vertex and d: merged away
        const int eS = EMAP(f + m * cD);  // joins the opposite vertex and s: kept
        const bool flip1 = EF(eD, 1) == f;
        // The neighbour and its corner must be read before killEdge wipes the row of eD.
        const int f1 = flip1 ? EF(eD, 0) : EF(eD, 1);
        const int v1 = flip1 ? EI(eD, 0) : EI(eD, 1);
        killEdge(E, EF, EI, eD);
        F.row(f).setZero();
        if (f1 >= 0) {
            EMAP(f1 + m * v1) = eS;
            // After d becomes s, f1 runs along eS in the direction f did, so it takes over the
            // very side f held and the side convention still holds.
            const int opp2 = EF(eS, 0) == f ? 0 : 1;
            EF(eS, opp2) = f1;
            EI(eS, opp2) = v1;
        }
        if (side == 0) {
            a_e1 = eD;
            a_f1 = f;
        } else {
            a_e2 = eD;
            a_f2 = f;
        }
    }
    // Renames d to s in the surviving faces around d. The edges that touch corner c are those
    // opposite the other two corners, so only these are looked at. EMAP already points to eS where
    // eD was merged away.
    for (int f : ringD) {
        if (isDeadFace(F, f)) continue;
        for (int c = 0; c < 3; ++c) {
            if (F(f, c) != d) continue;
            F(f, c) = s;
            for (int k : {(c + 1) % 3, (c + 2) % 3}) {
                const int ek = EMAP(f + m * k);
                if (E(ek, 0) == d) E(ek, 0) = s;
                if (E(ek, 1) == d) E(ek, 1) = s;
            }
            break;
        }
    }
    // Cleared last, because both passes of the side loop read the faces and corners of e.
    killEdge(E, EF, EI, e);
    return true;
}

}  // namespace

bool collapse_edge(int e, const RowVectorXd& p, MatrixXd& V, MatrixXi& F, MatrixXi& E, VectorXi& EMAP,
                   MatrixXi& EF, MatrixXi& EI, int& a_e1, int& a_e2, int& a_f1, int& a_f2)
{
    if (E(e, 0) == E(e, 1) || EF(e, 0) < 0 || EF(e, 1) < 0) return false;
    std::vector<int> around0, around1;
    const bool closed0 = facesAround(e, 0, F, EMAP, EF, EI, around0);
    const bool closed1 = facesAround(e, 1, F, EMAP, EF, EI, around1);
    return collapseWithRings(e, p, V, F, E, EMAP, EF, EI, a_e1, a_e2, a_f1, a_f2, around0, closed0, around1,
                             closed1);
}

// Takes the cheapest edge off the queue, tries to collapse it and prices the surrounding edges
// again. Returns false for an empty queue, an infinite lowest cost, a refusal by pre or a failed
// collapse; e1, e2, f1 and f2 are then -1. With an empty queue e is not set.
bool collapse_edge(const CostAndPlacement& cost, const PreCollapse& pre, const PostCollapse& post, MatrixXd& V,
                   MatrixXi& F, MatrixXi& E, VectorXi& EMAP, MatrixXi& EF, MatrixXi& EI, CostQueue& Q,
                   QueuePositions& Qit, MatrixXd& C, int& e, int& e1, int& e2, int& f1, int& f2)
{
    e1 = e2 = f1 = f2 = -1;
    if (Q.empty()) return false;
    // Copied, since the entry itself is erased below.
    const std::pair<double, int> top = *Q.begin();
    e = top.second;
    if (top.first == kInf) return false;
    Q.erase(Q.begin());
    // Q.end() means that the edge has no queue entry. Each erase has to be followed by such a
    // reset or a new position, or Qit would keep an invalid iterator.
    Qit[size_t(e)] = Q.end();

    // Faces around both ends, taken before the collapse changes the tables.
    std::vector<int> around0, around1;
    bool closed0 = false, closed1 = false;
    if (E(e, 0) != E(e, 1) && EF(e, 0) >= 0 && EF(e, 1) >= 0) {
        closed0 = facesAround(e, 0, F, EMAP, EF, EI, around0);
        closed1 = facesAround(e, 1, F, EMAP, EF, EI, around1);
    }

    bool collapsed = false;
    if (pre(V, F, E, EMAP, EF, EI, Q, Qit, C, e)) {
        const RowVectorXd p = C.row(e);
        collapsed = collapseWithRings(e, p, V, F, E, EMAP, EF, EI, e1, e2, f1, f2, around0, closed0, around1,
                                      closed1);
    }
    // Runs after failures too, with collapsed false and the four indices at -1. At this point e is
    // out of the queue, while e1 and e2 may still have entries and the neighbouring costs are
    // still the old ones.
    post(V, F, E, EMAP, EF, EI, Q, Qit, C, e, e1, e2, f1, f2, collapsed);
    if (!collapsed) {
        // The edge stays queued but at infinite cost, so it isn't picked again unless a collapse
        // nearby gives it a new price.
        Qit[size_t(e)] = Q.emplace(kInf, e).first;
        return false;
    }
    for (int dead : {e1, e2}) {
        if (Qit[size_t(dead)] != Q.end()) Q.erase(Qit[size_t(dead)]);
        Qit[size_t(dead)] = Q.end();
    }
    const int m = int(F.rows());
    std::vector<int> done;
    RowVectorXd place(V.cols());
    // Together the two fans hold every face that touched either end, which are the faces whose
    // shape the merge can change.
    around0.insert(around0.end(), around1.begin(), around1.end());
    for (int n : around0) {
        if (isDeadFace(F, n)) continue;
        for (int c = 0; c < 3; ++c) {
            const int ei = EMAP(n + m * c);
            // An edge between two of these faces is met twice; this prices it once.
            if (std::find(done.begin(), done.end(), ei) != done.end()) continue;
            done.push_back(ei);
            double c_ = 0;
            cost(ei, V, F, E, EMAP, EF, EI, c_, place);
            CostQueue::iterator& at = Qit[size_t(ei)];
            // An edge whose cost and placement did not change keeps its place.
            if (at != Q.end() && at->first == c_ && C.row(ei) == place) continue;
            // The old entry has to go before the new one is added, as the queue is ordered by cost
            // and an entry can't be altered in place. C is updated along with it because the next
            // collapse of this edge takes its position from there.
            if (at != Q.end()) Q.erase(at);
            at = Q.emplace(c_, ei).first;
            C.row(ei) = place;
        }
    }
    return true;
}

bool collapse_edge(const CostAndPlacement& cost, MatrixXd& V, MatrixXi& F, MatrixXi& E, VectorXi& EMAP, MatrixXi& EF,
                   MatrixXi& EI, CostQueue& Q, QueuePositions& Qit, MatrixXd& C)
{
    int e, e1, e2, f1, f2;
    const PreCollapse always = [](const MatrixXd&, const MatrixXi&, const MatrixXi&, const VectorXi&,
                                  const MatrixXi&, const MatrixXi&, const CostQueue&, const QueuePositions&,
                                  const MatrixXd&, int) { return true; };
    const PostCollapse nothing = [](const MatrixXd&, const MatrixXi&, const MatrixXi&, const VectorXi&,
                                    const MatrixXi&, const MatrixXi&, const CostQueue&, const QueuePositions&,
                                    const MatrixXd&, int, int, int, int, int, bool) {};
    return collapse_edge(cost, always, nothing, V, F, E, EMAP, EF, EI, Q, Qit, C, e, e1, e2, f1, f2);
}

void fill_queue(const CostAndPlacement& cost, const MatrixXd& V, const MatrixXi& F, const MatrixXi& E,
                const VectorXi& EMAP, const MatrixXi& EF, const MatrixXi& EI, CostQueue& Q, QueuePositions& Qit,
                MatrixXd& C)
{
    Q.clear();
    // Must follow the clear, so that no position refers to an erased entry.
    Qit.assign(size_t(E.rows()), Q.end());
    C.resize(E.rows(), V.cols());
    RowVectorXd place(V.cols());
    for (int e = 0; e < E.rows(); ++e) {
        // A callback that leaves the cost untouched thus ranks edges by their number.
        double c = e;
        cost(e, V, F, E, EMAP, EF, EI, c, place);
        C.row(e) = place;
        Qit[size_t(e)] = Q.emplace(c, e).first;
    }
}

void remove_unreferenced(int n, const MatrixXi& F, VectorXi& newIndex, VectorXi& I)
{
    newIndex.setConstant(n, -1);
    for (Eigen::Index i = 0; i < F.size(); ++i) newIndex(F.data()[i]) = 1;
    int k = 0;
    for (int v = 0; v < n; ++v)
        if (newIndex(v) >= 0) newIndex(v) = k++;
    I.resize(k);
    for (int v = 0; v < n; ++v)
        if (newIndex(v) >= 0) I(newIndex(v)) = v;
}

void remove_unreferenced(const MatrixXd& V, const MatrixXi& F, MatrixXd& U, MatrixXi& G, VectorXi& I)
{
    VectorXi map;
    remove_unreferenced(int(V.rows()), F, map, I);
    // The results are built aside and moved in at the end, so U and G may be the same objects as V
    // and F.
    MatrixXi g(F.rows(), F.cols());
    for (Eigen::Index i = 0; i < F.size(); ++i) g.data()[i] = map(F.data()[i]);
    MatrixXd u(I.size(), V.cols());
    for (Eigen::Index i = 0; i < I.size(); ++i) u.row(i) = V.row(I(i));
    G = std::move(g);
    U = std::move(u);
}

bool decimate(const MatrixXd& V0, const MatrixXi& F0, const CostAndPlacement& cost, const StoppingCondition& stop,
              const PreCollapse& pre, const PostCollapse& post, MatrixXd& U, MatrixXi& G, VectorXi& J, VectorXi& I)
{
    U.resize(0, 3);
    G.resize(0, 3);
    J.resize(0);
    I.resize(0);
    MatrixXd V = V0;
    MatrixXi F = F0;
    MatrixXi E, EF, EI;
    VectorXi EMAP;
    if (!buildFlaps(F, E, EMAP, EF, EI)) return false;
    CostQueue Q;
    QueuePositions Qit;
    MatrixXd C;
    fill_queue(cost, V, F, E, EMAP, EF, EI, Q, Qit, C);
    bool clean = false;
    int prev = -1;
    while (!Q.empty() && Q.begin()->first != kInf) {
        int e = -1, e1, e2, f1, f2;
        if (collapse_edge(cost, pre, post, V, F, E, EMAP, EF, EI, Q, Qit, C, e, e1, e2, f1, f2)) {
            if (stop(V, F, E, EMAP, EF, EI, Q, Qit, C, e, e1, e2, f1, f2)) {
                clean = true;
                break;
            }
        } else if (prev == e) {
            break;
        }
        prev = e;
    }
    MatrixXi kept(F.rows(), 3);
    J.resize(F.rows());
    int k = 0;
    for (int f = 0; f < F.rows(); ++f) {
        if (isDeadFace(F, f)) continue;
        kept.row(k) = F.row(f);
        // Collapses never move face rows, so f is still the index in F0.
        J(k++) = f;
    }
    kept.conservativeResize(k, 3);
    J.conservativeResize(k);
    remove_unreferenced(V, kept, U, G, I);
    return clean;
}

bool decimate(const MatrixXd& V, const MatrixXi& F, const CostAndPlacement& cost, const StoppingCondition& stop,
              MatrixXd& U, MatrixXi& G, VectorXi& J, VectorXi& I)
{
    const PreCollapse always = [](const MatrixXd&, const MatrixXi&, const MatrixXi&, const VectorXi&,
                                  const MatrixXi&, const MatrixXi&, const CostQueue&, const QueuePositions&,
                                  const MatrixXd&, int) { return true; };
    const PostCollapse nothing = [](const MatrixXd&, const MatrixXi&, const MatrixXi&, const VectorXi&,
                                    const MatrixXi&, const MatrixXi&, const CostQueue&, const QueuePositions&,
                                    const MatrixXd&, int, int, int, int, int, bool) {};
    return decimate(V, F, cost, stop, always, nothing, U, G, J, I);
}

namespace {

// Runs a decimation on the mesh closed at infinity and drops the added faces.
bool decimateClosed(const MatrixXd& V, const MatrixXi& F, int maxFaces, MatrixXd& U, MatrixXi& G, VectorXi& J,
                    VectorXi& I,
                    const std::function<bool(const MatrixXd&, const MatrixXi&, const StoppingCondition&, MatrixXd&,
                                             MatrixXi&, VectorXi&, VectorXi&)>& run)
{
    U.resize(0, 3);
    G.resize(0, 3);
    J.resize(0);
    I.resize(0);
    MatrixXd VO;
    MatrixXi FO;
    connect_boundary_to_infinity(V, F, VO, FO);
    // Closing can itself break the condition: where two boundary stretches meet in one vertex, its
    // edge to infinity would be used by four faces.
    if (!is_edge_manifold(FO)) return false;
    const int origFaces = int(F.rows());
    // The stopping condition keeps a reference to this counter, so it has to live until run
    // returns.
    int m = origFaces;
    const bool ret = run(VO, FO, max_faces_stopping_condition(m, origFaces, maxFaces), U, G, J, I);
    int k = 0;
    MatrixXi kept(G.rows(), 3);
    VectorXi keptJ(G.rows());
    for (int f = 0; f < G.rows(); ++f) {
        if (J(f) >= origFaces) continue;
        kept.row(k) = G.row(f);
        keptJ(k++) = J(f);
    }
    kept.conservativeResize(k, 3);
    keptJ.conservativeResize(k);
    VectorXi I2;
    MatrixXd u;
    // Dropping the added faces leaves the vertex at infinity without a face, so this second pass
    // removes it.
    remove_unreferenced(U, kept, u, G, I2);
    U = std::move(u);
    J = std::move(keptJ);
    VectorXi i(I2.size());
    // Chains the two renumberings: with I = {0, 2, 5} and I2 = {0, 2}, the result is {0, 5}. These
    // are rows of V as well, since VO only adds a row at the end.
    for (Eigen::Index r = 0; r < I2.size(); ++r) i(r) = I(I2(r));
    I = std::move(i);
    return ret;
}

}  // namespace

bool decimate(const MatrixXd& V, const MatrixXi& F, int maxFaces, MatrixXd& U, MatrixXi& G, VectorXi& J,
              VectorXi& I)
{
    return decimateClosed(V, F, maxFaces, U, G, J, I,
                          [](const MatrixXd& VO, const MatrixXi& FO, const StoppingCondition& stop, MatrixXd& u,
                             MatrixXi& g, VectorXi& j, VectorXi& i) {
                              return decimate(VO, FO, shortest_edge_and_midpoint, stop, u, g, j, i);
                          });
}

// An edge to the vertex at infinity gets infinite length, which keeps it from being collapsed. For
// ends (0, 0, 0) and (2, 0, 0) the cost is 2 and the placement (1, 0, 0).
void shortest_edge_and_midpoint(int e, const MatrixXd& V, const MatrixXi&, const MatrixXi& E, const VectorXi&,
                                const MatrixXi&, const MatrixXi&, double& cost, RowVectorXd& placement)
{
    cost = (V.row(E(e, 0)) - V.row(E(e, 1))).norm();
    placement = 0.5 * (V.row(E(e, 0)) + V.row(E(e, 1)));
}

// Counts down only for faces numbered below origFaces, so a collapse on a former boundary counts
// once: with origFaces = 10, f1 = 3 and f2 = 12, m drops by 1. It must be called once per
// successful collapse, because an index of -1 would be counted too.
StoppingCondition max_faces_stopping_condition(int& m, int origFaces, int maxFaces)
{
    return [&m, origFaces, maxFaces](const MatrixXd&, const MatrixXi&, const MatrixXi&, const VectorXi&,
                                     const MatrixXi&, const MatrixXi&, const CostQueue&, const QueuePositions&,
                                     const MatrixXd&, int, int, int, int f1, int f2) {
        if (f1 < origFaces) --m;
        if (f2 < origFaces) --m;
        return m <= maxFaces;
    };
}

}  // namespace meshkernel::collapse
