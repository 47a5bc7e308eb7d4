// Greedy edge-collapse decimation on dense matrices: vertex rows V (doubles,
// three columns), face rows F (ints, three columns). One edge at a time is taken
// from a cost queue, collapsed if the mesh stays manifold, and the edges around
// the merged vertex are re-costed. Collapsed faces read (0, 0, 0); collapsed
// edges (0, 0). The kept vertex of an edge (s, d) is the smaller index s, so
// vertex 0 never disappears.
//
// Edge tables (edge_flaps): E lists the unique undirected edges, sorted by
// (smaller, larger) index, as (smaller, larger); EMAP(f + m c) is the edge
// opposite corner c of face f (m faces); EF(e, 0) is the face in which the edge
// runs E(e, 0) -> E(e, 1) and EI(e, 0) the corner of that face opposite the edge,
// EF(e, 1) and EI(e, 1) the same for the face in which it runs backwards; -1
// where there is no such face (an open boundary).
//
// The queue is an ordered set of (cost, edge) pairs, ascending by cost and then
// by edge index; beside it each edge's position in the set (the set's end() for
// an edge that is not in it) and C, each edge's planned placement. An edge that
// cannot be collapsed goes back at infinite cost.
//
// Edges whose collapse would touch an open boundary are refused: meshes with
// holes are decimated with their borders kept. The decimate() and qslim() forms
// that take a face count close the holes first by joining every boundary edge to
// one added vertex at infinity (edges to it cost infinity) and drop those faces
// afterwards, so their borders may move.
#pragma once

#include <Eigen/Core>

#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace meshkernel::collapse {

using MatrixXd = Eigen::MatrixXd;
using MatrixXi = Eigen::MatrixXi;
using VectorXi = Eigen::VectorXi;
using RowVectorXd = Eigen::RowVectorXd;
using CostQueue = std::set<std::pair<double, int>>;
using QueuePositions = std::vector<CostQueue::iterator>;

// Cost of collapsing edge e and the position of the merged vertex.
using CostAndPlacement = std::function<void(int e, const MatrixXd& V, const MatrixXi& F, const MatrixXi& E,
                                            const VectorXi& EMAP, const MatrixXi& EF, const MatrixXi& EI,
                                            double& cost, RowVectorXd& placement)>;
// Asked after every successful collapse of e; e1 and e2 are the edges merged
// away on its two sides, f1 and f2 the faces removed there. True: stop.
using StoppingCondition = std::function<bool(const MatrixXd& V, const MatrixXi& F, const MatrixXi& E,
                                             const VectorXi& EMAP, const MatrixXi& EF, const MatrixXi& EI,
                                             const CostQueue& Q, const QueuePositions& Qit, const MatrixXd& C, int e,
                                             int e1, int e2, int f1, int f2)>;
// Asked before the collapse of e; false refuses it.
using PreCollapse = std::function<bool(const MatrixXd& V, const MatrixXi& F, const MatrixXi& E, const VectorXi& EMAP,
                                       const MatrixXi& EF, const MatrixXi& EI, const CostQueue& Q,
                                       const QueuePositions& Qit, const MatrixXd& C, int e)>;
// Told after every attempt whether e was collapsed.
using PostCollapse = std::function<void(const MatrixXd& V, const MatrixXi& F, const MatrixXi& E,
                                        const VectorXi& EMAP, const MatrixXi& EF, const MatrixXi& EI,
                                        const CostQueue& Q, const QueuePositions& Qit, const MatrixXd& C, int e,
                                        int e1, int e2, int f1, int f2, bool collapsed)>;

// Edge tables of F (see above).
void edge_flaps(const MatrixXi& F, MatrixXi& E, VectorXi& EMAP, MatrixXi& EF, MatrixXi& EI);

// Every undirected edge is used at most once in each direction (so by at most two
// faces, consistently oriented).
bool is_edge_manifold(const MatrixXi& F);

// VO = V plus one vertex at (inf, inf, inf); FO = F plus one face per boundary edge
// joining it, reversed, to that vertex.
void connect_boundary_to_infinity(const MatrixXd& V, const MatrixXi& F, MatrixXd& VO, MatrixXi& FO);

// Collapses e, moving its kept end to p. False, with nothing changed, when the
// edge or its ends lie on an open boundary, the edge is already collapsed, or
// the ends' one-rings share other than exactly two vertices.
bool collapse_edge(int e, const RowVectorXd& p, MatrixXd& V, MatrixXi& F, MatrixXi& E, VectorXi& EMAP,
                   MatrixXi& EF, MatrixXi& EI, int& e1, int& e2, int& f1, int& f2);

// Takes the queue's cheapest edge (false when the queue is empty or its cheapest
// cost is infinite), asks pre, collapses, tells post, and re-costs the edges of
// the faces around the merged vertex with cost. A refused edge goes back at
// infinite cost. e is the edge taken.
bool collapse_edge(const CostAndPlacement& cost, const PreCollapse& pre, const PostCollapse& post, MatrixXd& V,
                   MatrixXi& F, MatrixXi& E, VectorXi& EMAP, MatrixXi& EF, MatrixXi& EI, CostQueue& Q,
                   QueuePositions& Qit, MatrixXd& C, int& e, int& e1, int& e2, int& f1, int& f2);
// The same with a pre-collapse test that always allows and no post-collapse step.
bool collapse_edge(const CostAndPlacement& cost, MatrixXd& V, MatrixXi& F, MatrixXi& E, VectorXi& EMAP, MatrixXi& EF,
                   MatrixXi& EI, CostQueue& Q, QueuePositions& Qit, MatrixXd& C);

// Fills the queue and C with every edge's cost and placement, in index order.
void fill_queue(const CostAndPlacement& cost, const MatrixXd& V, const MatrixXi& F, const MatrixXi& E,
                const VectorXi& EMAP, const MatrixXi& EF, const MatrixXi& EI, CostQueue& Q, QueuePositions& Qit,
                MatrixXd& C);

// Greedy decimation until the stopping condition says stop (true) or no edge can
// be collapsed (false). U, G: the surviving vertices and faces; J(i): the input
// face of result face i; I(i): the input vertex of result vertex i. A mesh that is
// not edge-manifold is declined: false with U, G, J, I empty.
bool decimate(const MatrixXd& V, const MatrixXi& F, const CostAndPlacement& cost, const StoppingCondition& stop,
              const PreCollapse& pre, const PostCollapse& post, MatrixXd& U, MatrixXi& G, VectorXi& J, VectorXi& I);
bool decimate(const MatrixXd& V, const MatrixXi& F, const CostAndPlacement& cost, const StoppingCondition& stop,
              MatrixXd& U, MatrixXi& G, VectorXi& J, VectorXi& I);
// Down to at most maxFaces faces, shortest edge first, collapsed to its midpoint,
// with the holes closed at infinity during the run. False when the target was
// not reached or the mesh was declined.
bool decimate(const MatrixXd& V, const MatrixXi& F, int maxFaces, MatrixXd& U, MatrixXi& G, VectorXi& J,
              VectorXi& I);
// The same ranked by the quadric error metric (area-weighted face planes, plus
// planes through the boundary edges across their faces) with optimal placement
// (the candidates' best of the two ends and the midpoint where the quadric is
// singular); no collapse turns a surviving face over. A fold (two faces bent
// back by more than 120 degrees on an edge, a fin of zero thickness) is held
// like a boundary, by planes through its edge across both faces. A vertex made
// by a collapse adds the planes of its current faces (three times their area) to
// the planes it absorbed, so it stays near the surface as it is now as well as
// the original one. Runs on its own flat
// corner tables with a lazy queue (QuadricCollapse.cpp), not on the tables and
// queue above; the same input gives the same result on any number of threads.
// Faces naming a vertex twice are declined like non-manifold meshes; a vertex
// whose faces form more than one fan (two sheets touching at a point, a scan's
// border touching itself) keeps its place and index, no edge at it collapses.
bool qslim(const MatrixXd& V, const MatrixXi& F, int maxFaces, MatrixXd& U, MatrixXi& G, VectorXi& J, VectorXi& I);

// Cost callback: edge length and midpoint.
void shortest_edge_and_midpoint(int e, const MatrixXd& V, const MatrixXi& F, const MatrixXi& E, const VectorXi& EMAP,
                                const MatrixXi& EF, const MatrixXi& EI, double& cost, RowVectorXd& placement);
// Stopping condition: counts down m for each removed face with an index below
// origFaces and stops once m <= maxFaces. m is the caller's variable.
StoppingCondition max_faces_stopping_condition(int& m, int origFaces, int maxFaces);

// Vertices among n that the faces use: I lists them ascending; newIndex(v) is
// v's position in I, -1 for an unused vertex.
void remove_unreferenced(int n, const MatrixXi& F, VectorXi& newIndex, VectorXi& I);
// U = the used rows of V, G = F renumbered, I as above.
void remove_unreferenced(const MatrixXd& V, const MatrixXi& F, MatrixXd& U, MatrixXi& G, VectorXi& I);

}  // namespace meshkernel::collapse
