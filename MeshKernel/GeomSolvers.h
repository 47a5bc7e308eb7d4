// Discrete differential operators and sparse solves on triangle meshes given as
// dense tables: V is n x 3 (one vertex position per row, double precision), F is
// m x 3 (one triangle per row, vertex indices into V).
//
// Conventions shared by every routine here:
// - A triangle is degenerate when its vertex indices are out of range or
//   repeated, when a coordinate is not finite, or when its doubled area is not
//   above machine epsilon times its longest squared edge (angles are then
//   meaningless). Degenerate triangles contribute nothing: no cotangent weights,
//   no mass, zero face normal. No routine produces NaN or infinity from them.
// - Vertices touched by no usable triangle get an empty Laplacian row/column,
//   zero mass and a zero normal.
#pragma once

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <Eigen/SparseCore>
#include <Eigen/SparseCholesky>
#include <Eigen/SparseLU>

#include <memory>

namespace meshkernel::geom {

// Cotangent Laplacian (n x n, n = V.rows()). For an edge (i, j) with opposite
// angles a and b, L(i,j) = L(j,i) = (cot a + cot b) / 2 (one term on a boundary
// edge); L(i,i) = -sum of the off-diagonal entries of row i. Symmetric, row sums
// zero, negative semi-definite (x^T L x is minus twice the Dirichlet energy of the
// piecewise linear function x). Returns an empty matrix if memory runs out.
Eigen::SparseMatrix<double> cotmatrix(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F);

enum class MassMatrixType {
    Barycentric,  // each vertex gets a third of the area of each incident triangle
    Voronoi,      // mixed Voronoi area (obtuse triangles split 1/2, 1/4, 1/4)
    Default = Voronoi,
};

// Diagonal lumped mass matrix (n x n); the diagonal sums to the total area of
// the non-degenerate triangles. Returns an empty matrix if memory runs out.
Eigen::SparseMatrix<double> massmatrix(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F,
                                       MassMatrixType type = MassMatrixType::Default);

// Unit normal of each triangle (m x 3), right-hand rule on (F(f,0), F(f,1),
// F(f,2)); zero row for a degenerate triangle.
Eigen::MatrixXd per_face_normals(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F);

// Unit normal of each vertex (n x 3): the sum of the normals of its triangles
// weighted by their areas, normalised; zero row for a vertex without a usable
// triangle.
Eigen::MatrixXd per_vertex_normals(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F);

// Sparse Cholesky factor (supernodal, fill-reducing order) of a symmetric
// positive definite matrix; defined in GeomSolvers.cpp.
class SparseCholesky;

// Minimisation of 0.5 z^T A z + z^T B over z (n rows, any number of columns)
// subject to z(known(r)) = Y(r) for every row r of known. Only the symmetric part
// of A matters. The known values are eliminated; the reduced system A_uu z_u =
// -(B_u + A_uk Y) is factorised once by precompute and solved per call.
struct MinQuadWithFixedData {
    int n = 0;                       // number of unknowns of the full problem
    bool pd = false;                 // reduced matrix factorised as positive (semi-)definite
    bool ready = false;              // precompute succeeded
    Eigen::VectorXi known;           // fixed indices, as passed
    Eigen::VectorXi unknown;         // free indices, ascending
    Eigen::SparseMatrix<double> Auu;  // reduced matrix (symmetrised)
    Eigen::SparseMatrix<double> Auk;  // coupling of free to fixed values
    std::shared_ptr<const SparseCholesky> llt;  // with pd; shared read-only by copies
    std::shared_ptr<Eigen::SparseLU<Eigen::SparseMatrix<double>>> lu;
};

// Factorises the reduced system of A (n x n) with the given fixed indices. pd
// selects a sparse Cholesky factorisation (A positive definite on the free
// values: supernodal, parallel over independent subtrees); otherwise sparse LU.
// Returns false (data not ready) when A is not square, an index is out of range
// or repeated, or the factorisation fails (with pd: a pivot that is not
// positive). A singular matrix is caught only when its factorisation
// meets an exact zero; round-off usually hides singularity (a free Laplacian
// factorises with a last pivot near 1e-16), so callers check regularity
// themselves where they can, as harmonic does.
bool min_quad_with_fixed_precompute(const Eigen::SparseMatrix<double>& A, const Eigen::VectorXi& known, bool pd,
                                    MinQuadWithFixedData& data);

// Solves with linear term B (n x c, or empty for zero) and fixed values Y
// (known.size() x c). Z receives the full n x c solution, fixed rows equal to Y.
// Returns false when the data is not ready, the sizes do not match or the
// solution is not finite.
bool min_quad_with_fixed_solve(const MinQuadWithFixedData& data, const Eigen::MatrixXd& B, const Eigen::MatrixXd& Y,
                               Eigen::MatrixXd& Z);

// k-harmonic interpolation: with L the cotangent Laplacian and M the default
// mass matrix of (V, F), Q = -L for k = 1 and Q = Q M^-1 (-L) for each further
// power (k = 2: Q = L M^-1 L). W (n x bc.cols()) minimises trace(W^T Q W) with
// W(b(r), :) = bc(r, :). Zero masses are inverted to zero. Returns false for
// k < 1, mismatched sizes, a connected part of the usable triangles (or an
// isolated vertex) with free vertices but no fixed one (the system would be
// singular), a failed factorisation or a non-finite result.
bool harmonic(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F, const Eigen::VectorXi& b, const Eigen::MatrixXd& bc,
              int k, Eigen::MatrixXd& W);

// The same interpolation split in two, so that one factorisation serves any
// number of boundary value sets (e.g. repeated deformations with moving
// handles). The system is assembled only over the part of the mesh that reaches
// the free vertices: the triangles that touch a vertex within k - 1 edge rings
// of a free vertex. Rows of Q for free vertices are exact there, so the result
// equals the whole-mesh solve while the cost follows the free region, not the
// mesh. The data holds no reference to V or F.
struct HarmonicData {
    int n = 0;                 // vertex count of the full problem
    int k = 0;                 // power
    bool ready = false;        // precompute succeeded
    Eigen::VectorXi b;         // fixed indices, as passed
    Eigen::VectorXi freeLocal;  // for each free vertex (ascending): its row in the local problem
    Eigen::VectorXi freeIndex;  // the free vertices, ascending
    Eigen::VectorXi knownRow;  // for each fixed vertex of the local problem: its row in b / bc
    MinQuadWithFixedData solver;  // over the local problem
};

// Fails (data not ready) for the same reasons as harmonic: k < 1, V with fewer
// than 3 columns, a fixed index out of range or repeated, a free vertex whose
// connected part has no fixed vertex, a failed factorisation.
bool harmonic_precompute(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F, const Eigen::VectorXi& b, int k,
                         HarmonicData& data);

// W (n x bc.cols()): bc on the fixed rows, the k-harmonic interpolant elsewhere.
// False when the data is not ready, bc does not have one row per fixed index or
// the result is not finite.
bool harmonic_solve(const HarmonicData& data, const Eigen::MatrixXd& bc, Eigen::MatrixXd& W);

}  // namespace meshkernel::geom
