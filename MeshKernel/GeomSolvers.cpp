#include "GeomSolvers.h"

#include <Eigen/Cholesky>
#include <Eigen/OrderingMethods>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace meshkernel::geom {

namespace {

// Loops shorter than this run on the calling thread: waking the team costs
// more than the work.
constexpr long kParallelMin = 16384;

using SpMat = Eigen::SparseMatrix<double>;
using Triplet = Eigen::Triplet<double>;

// Per-triangle quantities shared by the operators. Corner c is vertex F(f, c);
// "opposite edge of c" joins corners c+1 and c+2.
struct FaceGeom {
    bool ok = false;          // usable (not degenerate)
    int v[3] = {0, 0, 0};     // vertex indices
    double cot[3] = {0, 0, 0};  // cotangent of the angle at each corner
    double l2[3] = {0, 0, 0};   // squared length of the edge opposite each corner
    double area = 0;
    Eigen::Vector3d cross = Eigen::Vector3d::Zero();  // (p1 - p0) x (p2 - p0), 2 * area * unit normal
};

FaceGeom face_geom(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F, Eigen::Index f)
{
    FaceGeom g;
    const Eigen::Index n = V.rows();
    for (int c = 0; c < 3; ++c) {
        const int i = F(f, c);
        if (i < 0 || i >= n) return g;
        g.v[c] = i;
    }
    if (g.v[0] == g.v[1] || g.v[1] == g.v[2] || g.v[0] == g.v[2]) return g;
    Eigen::Vector3d p[3];
    for (int c = 0; c < 3; ++c) p[c] = V.row(g.v[c]).head<3>().transpose();
    if (!p[0].allFinite() || !p[1].allFinite() || !p[2].allFinite()) return g;
    g.cross = (p[1] - p[0]).cross(p[2] - p[0]);
    const double twiceArea = g.cross.norm();
    double maxl2 = 0;
    for (int c = 0; c < 3; ++c) {
        g.l2[c] = (p[(c + 2) % 3] - p[(c + 1) % 3]).squaredNorm();
        maxl2 = std::max(maxl2, g.l2[c]);
    }
    // Needles and caps whose sine of the smallest angle is below round-off have no
    // meaningful angles; their cotangents would be astronomically large or infinite.
    if (!(twiceArea > std::numeric_limits<double>::epsilon() * maxl2) || !std::isfinite(twiceArea)) {
        g.cross.setZero();
        return g;
    }
    for (int c = 0; c < 3; ++c) {
        const Eigen::Vector3d a = p[(c + 1) % 3] - p[c];
        const Eigen::Vector3d b = p[(c + 2) % 3] - p[c];
        g.cot[c] = a.dot(b) / twiceArea;
    }
    g.area = 0.5 * twiceArea;
    g.ok = true;
    return g;
}

// Whether the tables have the columns the routines read.
bool usable_tables(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F) { return V.cols() >= 3 && F.cols() >= 3; }

// Symmetric part of a square sparse matrix.
SpMat symmetric_part(const SpMat& A)
{
    SpMat At = A.transpose();
    SpMat S = 0.5 * (A + At);
    return S;
}

// C = A * B, columns of C computed in parallel (Gustavson's method with a dense
// accumulator per thread), rows sorted within each column.
SpMat sparse_product(const SpMat& A, const SpMat& B)
{
    const int rows = int(A.rows()), cols = int(B.cols());
    const int chunks = (cols > kParallelMin) ? std::max(1, omp_get_max_threads()) : 1;
    std::vector<std::vector<int>> chunkRows(static_cast<size_t>(chunks));
    std::vector<std::vector<double>> chunkVals(static_cast<size_t>(chunks));
    std::vector<int> colCount(static_cast<size_t>(cols), 0);
    std::atomic<bool> outOfMemory{false};
#pragma omp parallel for schedule(static, 1) if (chunks > 1)
    for (int t = 0; t < chunks; ++t) {
        try {
            const int j0 = int(long(cols) * t / chunks), j1 = int(long(cols) * (t + 1) / chunks);
            std::vector<double> acc(static_cast<size_t>(rows), 0.0);
            std::vector<int> mark(static_cast<size_t>(rows), -1), pattern;
            std::vector<int>& outRows = chunkRows[size_t(t)];
            std::vector<double>& outVals = chunkVals[size_t(t)];
            for (int j = j0; j < j1; ++j) {
                pattern.clear();
                for (SpMat::InnerIterator bj(B, j); bj; ++bj) {
                    const int k = int(bj.row());
                    const double b = bj.value();
                    for (SpMat::InnerIterator ak(A, k); ak; ++ak) {
                        const int i = int(ak.row());
                        if (mark[size_t(i)] != j) {
                            mark[size_t(i)] = j;
                            acc[size_t(i)] = 0.0;
                            pattern.push_back(i);
                        }
                        acc[size_t(i)] += ak.value() * b;
                    }
                }
                std::sort(pattern.begin(), pattern.end());
                for (int i : pattern) {
                    outRows.push_back(i);
                    outVals.push_back(acc[size_t(i)]);
                }
                colCount[size_t(j)] = int(pattern.size());
            }
        } catch (const std::bad_alloc&) {
            outOfMemory = true;  // no exception may leave the parallel region
        }
    }
    if (outOfMemory) throw std::bad_alloc();
    SpMat C(rows, cols);
    long nnz = 0;
    for (int t = 0; t < chunks; ++t) nnz += long(chunkRows[size_t(t)].size());
    C.resizeNonZeros(Eigen::Index(nnz));
    int* outer = C.outerIndexPtr();
    outer[0] = 0;
    for (int j = 0; j < cols; ++j) outer[j + 1] = outer[j] + colCount[size_t(j)];
    for (int t = 0, at = 0; t < chunks; ++t) {
        std::copy(chunkRows[size_t(t)].begin(), chunkRows[size_t(t)].end(), C.innerIndexPtr() + at);
        std::copy(chunkVals[size_t(t)].begin(), chunkVals[size_t(t)].end(), C.valuePtr() + at);
        at += int(chunkRows[size_t(t)].size());
    }
    return C;
}

// True when every connected part of the sparsity graph of L (an explicit entry
// (i, j) joins i and j) that contains a vertex not listed in b contains one listed
// in b. Indices in b are assumed valid (checked later by the solver).
bool every_free_part_is_anchored(const SpMat& L, const Eigen::VectorXi& b)
{
    const int n = int(L.rows());
    std::vector<int> parent(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) parent[size_t(i)] = i;
    auto find = [&parent](int i) {
        while (parent[size_t(i)] != i) {
            parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
            i = parent[size_t(i)];
        }
        return i;
    };
    for (int col = 0; col < L.outerSize(); ++col)
        for (SpMat::InnerIterator it(L, col); it; ++it) {
            const int a = find(int(it.row())), c = find(col);
            if (a != c) parent[size_t(std::max(a, c))] = std::min(a, c);
        }
    std::vector<char> anchored(static_cast<size_t>(n), 0);
    for (Eigen::Index r = 0; r < b.size(); ++r)
        if (b[r] >= 0 && b[r] < n) anchored[size_t(find(b[r]))] = 1;
    for (int i = 0; i < n; ++i)
        if (!anchored[size_t(find(i))]) return false;
    return true;
}

}  // namespace

// Supernodal multifrontal Cholesky factorisation of a sparse symmetric
// positive definite matrix.
//
// Eigen's simplicial factorisations work column by column with scalar
// operations; on the wide stencils of higher-order mesh operators (the
// bi-Laplacian couples two rings) the factor holds tens of millions of entries
// and that becomes the whole cost. Here columns with the same structure are
// grouped into supernodes whose factor blocks are dense, so the work runs in
// dense kernels (triangular solves, symmetric rank updates), and independent
// subtrees of the elimination tree are factorised in parallel.
class SparseCholesky {
public:
    // Factorises A (square, symmetric, both triangles stored). False when A is
    // not positive definite (a pivot is not positive) or memory runs out.
    bool compute(const SpMat& A);

    // Solves A X = B in place (B: n rows, any number of columns).
    void solveInPlace(Eigen::MatrixXd& B) const;

    Eigen::Index rows() const { return n_; }

private:
    using Index = long;
    int n_ = 0;
    std::vector<int> perm_;  // perm_[new] = original index
    // Supernode s covers the (permuted) columns first_[s] .. first_[s + 1] - 1.
    // Its row list rows_[rowPtr_[s] .. rowPtr_[s + 1]) starts with those columns,
    // then the rows below them in ascending order; its factor block is the dense
    // column-major (row count) x (column count) matrix at vals_[valPtr_[s]].
    std::vector<int> first_;
    std::vector<Index> rowPtr_;
    std::vector<int> rows_;
    std::vector<Index> valPtr_;
    std::unique_ptr<double[]> vals_;  // not initialised: every block is written once
};

namespace chol_detail {

// Lower triangle (rows >= column) of P A P^T in compressed columns, P given by
// perm[new] = old and its inverse.
void permuted_lower(const SpMat& A, const std::vector<int>& perm, const std::vector<int>& iperm,
                    std::vector<long>& colPtr, std::vector<int>& rowIdx, std::vector<double>& val)
{
    const int n = int(A.rows());
    colPtr.assign(size_t(n) + 1, 0);
    for (int oc = 0; oc < A.outerSize(); ++oc)
        for (SpMat::InnerIterator it(A, oc); it; ++it) {
            const int i = iperm[size_t(it.row())], j = iperm[size_t(oc)];
            if (i >= j) ++colPtr[size_t(j) + 1];
        }
    for (int j = 0; j < n; ++j) colPtr[size_t(j) + 1] += colPtr[size_t(j)];
    rowIdx.resize(size_t(colPtr[size_t(n)]));
    val.resize(size_t(colPtr[size_t(n)]));
    std::vector<long> next(colPtr.begin(), colPtr.end() - 1);
    for (int oc = 0; oc < A.outerSize(); ++oc)
        for (SpMat::InnerIterator it(A, oc); it; ++it) {
            const int i = iperm[size_t(it.row())], j = iperm[size_t(oc)];
            if (i < j) continue;
            const long p = next[size_t(j)]++;
            rowIdx[size_t(p)] = i;
            val[size_t(p)] = it.value();
        }
    // Sort each column by row (the permutation scrambles the order). The
    // scratch of a thread is reused across its columns.
    std::atomic<bool> outOfMemory{false};
#pragma omp parallel if (n > kParallelMin)
    {
        std::vector<std::pair<int, double>> tmp;
#pragma omp for schedule(dynamic, 256)
        for (int j = 0; j < n; ++j) {
            if (outOfMemory.load(std::memory_order_relaxed)) continue;
            const long b = colPtr[size_t(j)], e = colPtr[size_t(j) + 1];
            tmp.clear();
            try {
                tmp.reserve(size_t(e - b));
            } catch (const std::bad_alloc&) {
                outOfMemory = true;
                continue;
            }
            for (long p = b; p < e; ++p) tmp.emplace_back(rowIdx[size_t(p)], val[size_t(p)]);
            std::sort(tmp.begin(), tmp.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
            for (long p = b; p < e; ++p) {
                rowIdx[size_t(p)] = tmp[size_t(p - b)].first;
                val[size_t(p)] = tmp[size_t(p - b)].second;
            }
        }
    }
    if (outOfMemory) throw std::bad_alloc();
}

// Elimination tree of the matrix whose lower triangle is given (parent -1 for
// a root), from the strictly upper pattern: row k of the lower triangle.
std::vector<int> etree(int n, const std::vector<long>& colPtr, const std::vector<int>& rowIdx,
                       std::vector<long>& upPtr, std::vector<int>& upIdx)
{
    // Transpose the strictly lower part: upIdx lists, for each k, the j < k with
    // L(k, j) structurally present in A.
    upPtr.assign(size_t(n) + 1, 0);
    for (int j = 0; j < n; ++j)
        for (long p = colPtr[size_t(j)]; p < colPtr[size_t(j) + 1]; ++p)
            if (rowIdx[size_t(p)] > j) ++upPtr[size_t(rowIdx[size_t(p)]) + 1];
    for (int k = 0; k < n; ++k) upPtr[size_t(k) + 1] += upPtr[size_t(k)];
    upIdx.resize(size_t(upPtr[size_t(n)]));
    std::vector<long> next(upPtr.begin(), upPtr.end() - 1);
    for (int j = 0; j < n; ++j)
        for (long p = colPtr[size_t(j)]; p < colPtr[size_t(j) + 1]; ++p)
            if (rowIdx[size_t(p)] > j) upIdx[size_t(next[size_t(rowIdx[size_t(p)])]++)] = j;
    std::vector<int> parent(size_t(n), -1), ancestor(size_t(n), -1);
    for (int k = 0; k < n; ++k)
        for (long p = upPtr[size_t(k)]; p < upPtr[size_t(k) + 1]; ++p) {
            int r = upIdx[size_t(p)];
            while (ancestor[size_t(r)] != -1 && ancestor[size_t(r)] != k) {
                const int up = ancestor[size_t(r)];
                ancestor[size_t(r)] = k;
                r = up;
            }
            if (ancestor[size_t(r)] == -1) {
                ancestor[size_t(r)] = k;
                parent[size_t(r)] = k;
            }
        }
    return parent;
}

// Postorder of a forest given by parents: post[k] = node visited k-th.
std::vector<int> postorder(const std::vector<int>& parent)
{
    const int n = int(parent.size());
    std::vector<int> head(size_t(n), -1), nextSibling(size_t(n), -1), post;
    post.reserve(static_cast<size_t>(n));
    // Children lists in ascending order (insert in reverse).
    for (int j = n - 1; j >= 0; --j)
        if (parent[size_t(j)] >= 0) {
            nextSibling[size_t(j)] = head[size_t(parent[size_t(j)])];
            head[size_t(parent[size_t(j)])] = j;
        }
    std::vector<int> stack;
    for (int root = 0; root < n; ++root) {
        if (parent[size_t(root)] != -1) continue;
        stack.push_back(root);
        while (!stack.empty()) {
            const int top = stack.back();
            const int child = head[size_t(top)];
            if (child == -1) {
                post.push_back(top);
                stack.pop_back();
            } else {
                head[size_t(top)] = nextSibling[size_t(child)];
                stack.push_back(child);
            }
        }
    }
    return post;
}

}  // namespace chol_detail

bool SparseCholesky::compute(const SpMat& Ain)
{
    using namespace chol_detail;
    *this = SparseCholesky();
    try {
        if (Ain.rows() != Ain.cols()) return false;
        const int n = int(Ain.rows());
        n_ = n;
        if (n == 0) return true;
        SpMat A = Ain;
        A.makeCompressed();

        // Fill-reducing order (approximate minimum degree), then the postorder
        // of its elimination tree so that supernodes are contiguous.
        Eigen::PermutationMatrix<Eigen::Dynamic, Eigen::Dynamic, int> amdPerm;
        Eigen::AMDOrdering<int> amd;
        amd(A, amdPerm);
        std::vector<int> perm(static_cast<size_t>(n)), iperm(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) perm[size_t(k)] = amdPerm.indices()[k];
        for (int k = 0; k < n; ++k) iperm[size_t(perm[size_t(k)])] = k;
        std::vector<long> colPtr, upPtr;
        std::vector<int> rowIdx, upIdx;
        std::vector<double> val;
        permuted_lower(A, perm, iperm, colPtr, rowIdx, val);
        std::vector<int> parent = etree(n, colPtr, rowIdx, upPtr, upIdx);
        {
            const std::vector<int> post = postorder(parent);
            std::vector<int> perm2(static_cast<size_t>(n));
            for (int k = 0; k < n; ++k) perm2[size_t(k)] = perm[size_t(post[size_t(k)])];
            perm.swap(perm2);
            for (int k = 0; k < n; ++k) iperm[size_t(perm[size_t(k)])] = k;
            permuted_lower(A, perm, iperm, colPtr, rowIdx, val);
            parent = etree(n, colPtr, rowIdx, upPtr, upIdx);
        }
        A = SpMat();

        // Column counts of L (diagonal included) by walking the row subtrees.
        std::vector<long> count(size_t(n), 1);
        {
            std::vector<int> mark(size_t(n), -1);
            for (int k = 0; k < n; ++k) {
                mark[size_t(k)] = k;
                for (long p = upPtr[size_t(k)]; p < upPtr[size_t(k) + 1]; ++p)
                    for (int j = upIdx[size_t(p)]; mark[size_t(j)] != k; j = parent[size_t(j)]) {
                        ++count[size_t(j)];
                        mark[size_t(j)] = k;
                    }
            }
        }
        std::vector<int> childCount(size_t(n), 0);
        for (int j = 0; j < n; ++j)
            if (parent[size_t(j)] >= 0) ++childCount[size_t(parent[size_t(j)])];

        // Fundamental supernodes: a column joins the previous one when it is
        // its only child's parent and has the same structure below.
        std::vector<int> first;
        for (int j = 0; j < n; ++j) {
            const bool chain = j > 0 && parent[size_t(j - 1)] == j && childCount[size_t(j)] == 1 &&
                               count[size_t(j - 1)] == count[size_t(j)] + 1;
            if (!chain) first.push_back(j);
        }
        first.push_back(n);

        // Relaxed amalgamation: a supernode merges into its parent when it is
        // the parent's last child (so the columns stay contiguous) and the
        // explicit zeros this adds stay few. Larger dense blocks run faster
        // than the extra zeros cost.
        {
            const int ns = int(first.size()) - 1;
            std::vector<int> snOf(static_cast<size_t>(n));
            for (int s = 0; s < ns; ++s)
                for (int j = first[size_t(s)]; j < first[size_t(s) + 1]; ++j) snOf[size_t(j)] = s;
            // Per supernode (as merged so far): first column, column count, row
            // count and the true entry count of its columns.
            std::vector<int> sFirst(static_cast<size_t>(ns)), sCols(static_cast<size_t>(ns));
            std::vector<long> sRows(static_cast<size_t>(ns)), sNnz(static_cast<size_t>(ns));
            std::vector<char> alive(size_t(ns), 1);
            for (int s = 0; s < ns; ++s) {
                sFirst[size_t(s)] = first[size_t(s)];
                sCols[size_t(s)] = first[size_t(s) + 1] - first[size_t(s)];
                sRows[size_t(s)] = count[size_t(first[size_t(s)])];
                long nnz = 0;
                for (int j = first[size_t(s)]; j < first[size_t(s) + 1]; ++j) nnz += count[size_t(j)];
                sNnz[size_t(s)] = nnz;
            }
            for (int s = 0; s < ns; ++s) {
                const int last = first[size_t(s) + 1] - 1;
                const int pc = parent[size_t(last)];
                if (pc < 0) continue;
                const int p = snOf[size_t(pc)];
                if (first[size_t(p)] != last + 1) continue;  // not the last child
                const int r = s;
                const long cols = sCols[size_t(r)] + sCols[size_t(p)];
                const long rowsMerged = sCols[size_t(r)] + sRows[size_t(p)];
                const long stored = cols * rowsMerged - cols * (cols - 1) / 2;
                const long nnz = sNnz[size_t(r)] + sNnz[size_t(p)];
                const long zeros = stored - nnz;
                const bool merge = cols <= 4 || (cols <= 16 && zeros * 10 <= stored * 3) ||
                                   (cols <= 64 && zeros * 10 <= stored) || zeros * 20 <= stored;
                if (!merge) continue;
                sFirst[size_t(p)] = sFirst[size_t(r)];
                sCols[size_t(p)] = int(cols);
                sRows[size_t(p)] = rowsMerged;
                sNnz[size_t(p)] = nnz;
                alive[size_t(r)] = 0;
            }
            std::vector<int> merged;
            for (int s = 0; s < ns; ++s)
                if (alive[size_t(s)]) merged.push_back(sFirst[size_t(s)]);
            merged.push_back(n);
            first.swap(merged);
        }
        const int ns = int(first.size()) - 1;
        std::vector<int> snOf(static_cast<size_t>(n));
        for (int s = 0; s < ns; ++s)
            for (int j = first[size_t(s)]; j < first[size_t(s) + 1]; ++j) snOf[size_t(j)] = s;
        std::vector<int> snParent(size_t(ns), -1);
        for (int s = 0; s < ns; ++s) {
            const int pc = parent[size_t(first[size_t(s) + 1] - 1)];
            snParent[size_t(s)] = pc < 0 ? -1 : snOf[size_t(pc)];
        }

        // Row structure of every supernode: its columns, then the union of the
        // rows below them in A and in its children's structures.
        std::vector<std::vector<int>> children(static_cast<size_t>(ns));
        for (int s = 0; s < ns; ++s)
            if (snParent[size_t(s)] >= 0) children[size_t(snParent[size_t(s)])].push_back(s);
        rowPtr_.assign(size_t(ns) + 1, 0);
        {
            std::vector<int> mark(size_t(n), -1);
            std::vector<int> below;
            for (int s = 0; s < ns; ++s) {
                const int f = first[size_t(s)], l = first[size_t(s) + 1];
                below.clear();
                for (int j = f; j < l; ++j)
                    for (long p = colPtr[size_t(j)]; p < colPtr[size_t(j) + 1]; ++p) {
                        const int i = rowIdx[size_t(p)];
                        if (i >= l && mark[size_t(i)] != s) {
                            mark[size_t(i)] = s;
                            below.push_back(i);
                        }
                    }
                for (int c : children[size_t(s)]) {
                    const int cc = first[size_t(c) + 1] - first[size_t(c)];
                    for (long p = rowPtr_[size_t(c)] + cc; p < rowPtr_[size_t(c) + 1]; ++p) {
                        const int i = rows_[size_t(p)];
                        if (i >= l && mark[size_t(i)] != s) {
                            mark[size_t(i)] = s;
                            below.push_back(i);
                        }
                    }
                }
                std::sort(below.begin(), below.end());
                for (int j = f; j < l; ++j) rows_.push_back(j);
                rows_.insert(rows_.end(), below.begin(), below.end());
                rowPtr_[size_t(s) + 1] = Index(rows_.size());
            }
        }
        valPtr_.assign(size_t(ns) + 1, 0);
        for (int s = 0; s < ns; ++s) {
            const Index r = rowPtr_[size_t(s) + 1] - rowPtr_[size_t(s)];
            const Index c = first[size_t(s) + 1] - first[size_t(s)];
            valPtr_[size_t(s) + 1] = valPtr_[size_t(s)] + r * c;
        }
        vals_.reset(new double[size_t(valPtr_[size_t(ns)])]);

        // Numeric factorisation, children before parents. Each supernode
        // assembles its frontal matrix from A and its children's update
        // matrices, factorises its own columns and leaves the Schur complement
        // of the rows below for its parent.
        std::vector<Eigen::MatrixXd> update(static_cast<size_t>(ns));
        std::atomic<bool> failed{false};
        auto factor_node_body = [&](int s) {
            const int f = first[size_t(s)], c = first[size_t(s) + 1] - f;
            const int* R = rows_.data() + rowPtr_[size_t(s)];
            const int r = int(rowPtr_[size_t(s) + 1] - rowPtr_[size_t(s)]);
            // Frontal matrix. The trailing update block is only used in its
            // lower triangle; the factor columns are copied out whole.
            Eigen::MatrixXd F(r, r);
            F.leftCols(c).setZero();
            for (int j = c; j < r; ++j) F.col(j).tail(r - j).setZero();
            // A's columns: rows are sorted and all in R, a merge finds them.
            for (int j = 0; j < c; ++j) {
                int q = j;
                for (long p = colPtr[size_t(f + j)]; p < colPtr[size_t(f + j) + 1]; ++p) {
                    const int i = rowIdx[size_t(p)];
                    while (R[q] != i) ++q;
                    F(q, j) += val[size_t(p)];
                }
            }
            // Extend-add of the children's updates (lower triangles).
            std::vector<int> pos;
            for (int ch : children[size_t(s)]) {
                // The child's front, whose trailing block holds its update.
                Eigen::MatrixXd& front = update[size_t(ch)];
                const int cc = first[size_t(ch) + 1] - first[size_t(ch)];
                const int* CR = rows_.data() + rowPtr_[size_t(ch)] + cc;
                const int m = int(front.rows()) - cc;
                if (m <= 0) continue;
                const auto U = front.bottomRightCorner(m, m);
                pos.resize(static_cast<size_t>(m));
                for (int a = 0, q = 0; a < m; ++a) {
                    while (R[q] != CR[a]) ++q;
                    pos[size_t(a)] = q;
                }
                for (int b = 0; b < m; ++b) {
                    const int pb = pos[size_t(b)];
                    for (int a = b; a < m; ++a) F(pos[size_t(a)], pb) += U(a, b);
                }
                front = Eigen::MatrixXd();
            }
            // Dense partial factorisation.
            Eigen::Ref<Eigen::MatrixXd> F11 = F.topLeftCorner(c, c);
            Eigen::LLT<Eigen::Ref<Eigen::MatrixXd>, Eigen::Lower> llt(F11);
            if (llt.info() != Eigen::Success) {
                failed = true;
                return;
            }
            if (r > c) {
                auto F21 = F.bottomLeftCorner(r - c, c);
                F11.triangularView<Eigen::Lower>().transpose().solveInPlace<Eigen::OnTheRight>(F21);
                F.bottomRightCorner(r - c, r - c).selfadjointView<Eigen::Lower>().rankUpdate(F21, -1.0);
            }
            Eigen::Map<Eigen::MatrixXd>(vals_.get() + valPtr_[size_t(s)], r, c) = F.leftCols(c);
            // The parent reads the update from the trailing block in place.
            if (r > c) update[size_t(s)].swap(F);
        };
        // No exception may leave a parallel region: a failed allocation fails
        // the factorisation.
        auto factor_node = [&](int s) {
            if (failed.load(std::memory_order_relaxed)) return;
            try {
                factor_node_body(s);
            } catch (...) {
                failed = true;
            }
        };
        // Bottom-up over the tree without recursion: every leaf starts a
        // chain; the thread that finishes a parent's last child goes on with
        // the parent.
        std::vector<std::atomic<int>> pending(static_cast<size_t>(ns));
        std::vector<int> leaves;
        for (int s = 0; s < ns; ++s) {
            pending[size_t(s)].store(int(children[size_t(s)].size()), std::memory_order_relaxed);
            if (children[size_t(s)].empty()) leaves.push_back(s);
        }
        const long nLeaves = long(leaves.size());
#pragma omp parallel for schedule(dynamic, 1) if (n > kParallelMin)
        for (long t = 0; t < nLeaves; ++t) {
            int s = leaves[size_t(t)];
            while (true) {
                factor_node(s);
                const int p = snParent[size_t(s)];
                if (p < 0 || pending[size_t(p)].fetch_sub(1, std::memory_order_acq_rel) != 1) break;
                s = p;
            }
        }
        if (failed) {
            *this = SparseCholesky();
            return false;
        }
        perm_.swap(perm);
        first_.swap(first);
        return true;
    } catch (const std::bad_alloc&) {
        *this = SparseCholesky();
        return false;
    }
}

void SparseCholesky::solveInPlace(Eigen::MatrixXd& B) const
{
    const int n = n_;
    const Eigen::Index k = B.cols();
    Eigen::MatrixXd Y(n, k);
    for (int i = 0; i < n; ++i) Y.row(i) = B.row(perm_[size_t(i)]);
    const int ns = int(first_.size()) - 1;
    Eigen::MatrixXd tmp;
    // L y = b
    for (int s = 0; s < ns; ++s) {
        const int f = first_[size_t(s)], c = first_[size_t(s) + 1] - f;
        const int r = int(rowPtr_[size_t(s) + 1] - rowPtr_[size_t(s)]);
        Eigen::Map<const Eigen::MatrixXd> Ls(vals_.get() + valPtr_[size_t(s)], r, c);
        auto ys = Y.middleRows(f, c);
        Ls.topRows(c).triangularView<Eigen::Lower>().solveInPlace(ys);
        if (r > c) {
            tmp.noalias() = Ls.bottomRows(r - c) * ys;
            const int* R = rows_.data() + rowPtr_[size_t(s)] + c;
            for (int a = 0; a < r - c; ++a) Y.row(R[a]) -= tmp.row(a);
        }
    }
    // L^T x = y
    for (int s = ns - 1; s >= 0; --s) {
        const int f = first_[size_t(s)], c = first_[size_t(s) + 1] - f;
        const int r = int(rowPtr_[size_t(s) + 1] - rowPtr_[size_t(s)]);
        Eigen::Map<const Eigen::MatrixXd> Ls(vals_.get() + valPtr_[size_t(s)], r, c);
        auto ys = Y.middleRows(f, c);
        if (r > c) {
            const int* R = rows_.data() + rowPtr_[size_t(s)] + c;
            tmp.resize(r - c, k);
            for (int a = 0; a < r - c; ++a) tmp.row(a) = Y.row(R[a]);
            ys.noalias() -= Ls.bottomRows(r - c).transpose() * tmp;
        }
        Ls.topRows(c).transpose().triangularView<Eigen::Upper>().solveInPlace(ys);
    }
    for (int i = 0; i < n; ++i) B.row(perm_[size_t(i)]) = Y.row(i);
}

Eigen::SparseMatrix<double> cotmatrix(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F)
{
    try {
        const Eigen::Index n = V.rows();
        if (n == 0) return SpMat();
        const long m = usable_tables(V, F) ? long(F.rows()) : 0;
        // Off-diagonal weights (six per face, written in parallel; an unusable
        // face writes zeros into slot (0, 0)) plus an explicit diagonal slot per
        // vertex; the diagonal is filled afterwards as minus the column (= row) sum.
        std::vector<Triplet> t(static_cast<size_t>(n) + static_cast<size_t>(m) * 6);
        for (Eigen::Index i = 0; i < n; ++i) t[size_t(i)] = Triplet(int(i), int(i), 0.0);
#pragma omp parallel for schedule(static) if (m > kParallelMin)
        for (long f = 0; f < m; ++f) {
            const FaceGeom g = face_geom(V, F, f);
            Triplet* out = &t[size_t(n) + size_t(f) * 6];
            for (int c = 0; c < 3; ++c) {
                if (!g.ok) {
                    out[2 * c] = out[2 * c + 1] = Triplet(0, 0, 0.0);
                    continue;
                }
                const int i = g.v[(c + 1) % 3], j = g.v[(c + 2) % 3];
                const double w = 0.5 * g.cot[c];
                out[2 * c] = Triplet(i, j, w);
                out[2 * c + 1] = Triplet(j, i, w);
            }
        }
        SpMat L(n, n);
        L.setFromTriplets(t.begin(), t.end());
        const long cols = long(L.outerSize());
#pragma omp parallel for schedule(static) if (cols > kParallelMin)
        for (long col = 0; col < cols; ++col) {
            double sum = 0;
            double* diag = nullptr;
            for (SpMat::InnerIterator it(L, col); it; ++it) {
                if (it.row() == col)
                    diag = &it.valueRef();
                else
                    sum += it.value();
            }
            if (diag) *diag = -sum;
        }
        return L;
    } catch (const std::bad_alloc&) {
        return SpMat();
    }
}

Eigen::SparseMatrix<double> massmatrix(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F, MassMatrixType type)
{
    try {
        const Eigen::Index n = V.rows();
        const long m = usable_tables(V, F) ? long(F.rows()) : 0;
        Eigen::VectorXd d = Eigen::VectorXd::Zero(n);
        for (long f = 0; f < m; ++f) {
            const FaceGeom g = face_geom(V, F, f);
            if (!g.ok) continue;
            double a[3];
            if (type == MassMatrixType::Barycentric) {
                a[0] = a[1] = a[2] = g.area / 3.0;
            } else {
                int obtuse = -1;
                for (int c = 0; c < 3; ++c)
                    if (g.l2[c] > g.l2[(c + 1) % 3] + g.l2[(c + 2) % 3]) obtuse = c;
                if (obtuse >= 0) {
                    // The circumcentre lies outside: the Voronoi cells are not
                    // usable, split the area instead.
                    for (int c = 0; c < 3; ++c) a[c] = (c == obtuse) ? g.area / 2 : g.area / 4;
                } else {
                    // Voronoi cell of corner c: the two half-edges at c times their
                    // distance to the circumcentre.
                    for (int c = 0; c < 3; ++c) {
                        const int c1 = (c + 1) % 3, c2 = (c + 2) % 3;
                        a[c] = (g.l2[c1] * g.cot[c1] + g.l2[c2] * g.cot[c2]) / 8.0;
                    }
                }
            }
            for (int c = 0; c < 3; ++c) d[g.v[c]] += a[c];
        }
        SpMat M(n, n);
        M.reserve(Eigen::VectorXi::Constant(n, 1));
        for (Eigen::Index i = 0; i < n; ++i) M.insert(i, i) = d[i];
        M.makeCompressed();
        return M;
    } catch (const std::bad_alloc&) {
        return SpMat();
    }
}

Eigen::MatrixXd per_face_normals(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F)
{
    const long m = usable_tables(V, F) ? long(F.rows()) : 0;
    Eigen::MatrixXd N = Eigen::MatrixXd::Zero(F.rows(), 3);
#pragma omp parallel for schedule(static) if (m > kParallelMin)
    for (long f = 0; f < m; ++f) {
        const FaceGeom g = face_geom(V, F, f);
        if (g.ok) N.row(f) = g.cross.normalized().transpose();
    }
    return N;
}

Eigen::MatrixXd per_vertex_normals(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F)
{
    const long m = usable_tables(V, F) ? long(F.rows()) : 0;
    const long n = long(V.rows());
    Eigen::MatrixXd N = Eigen::MatrixXd::Zero(n, 3);
    // The cross product is twice the area times the unit normal: summing it is
    // exactly the area weighting.
    for (long f = 0; f < m; ++f) {
        const FaceGeom g = face_geom(V, F, f);
        if (g.ok)
            for (int c = 0; c < 3; ++c) N.row(g.v[c]) += g.cross.transpose();
    }
#pragma omp parallel for schedule(static) if (n > kParallelMin)
    for (long i = 0; i < n; ++i) {
        const double len = N.row(i).norm();
        if (len > 0 && std::isfinite(len))
            N.row(i) /= len;
        else
            N.row(i).setZero();
    }
    return N;
}

bool min_quad_with_fixed_precompute(const Eigen::SparseMatrix<double>& A, const Eigen::VectorXi& known, bool pd,
                                    MinQuadWithFixedData& data)
{
    data = MinQuadWithFixedData();
    try {
        if (A.rows() != A.cols()) return false;
        const int n = int(A.rows());
        std::vector<char> isKnown(static_cast<size_t>(n), 0);
        for (Eigen::Index r = 0; r < known.size(); ++r) {
            const int k = known[r];
            if (k < 0 || k >= n || isKnown[size_t(k)]) return false;
            isKnown[size_t(k)] = 1;
        }
        data.n = n;
        data.pd = pd;
        data.known = known;
        data.unknown.resize(n - known.size());
        // Column of each index in the reduced (free) or fixed block.
        std::vector<int> slot(static_cast<size_t>(n));
        for (int i = 0, u = 0; i < n; ++i)
            if (!isKnown[size_t(i)]) {
                data.unknown[u] = i;
                slot[size_t(i)] = u++;
            }
        for (Eigen::Index r = 0; r < known.size(); ++r) slot[size_t(known[r])] = int(r);

        const SpMat S = symmetric_part(A);
        const int nu = int(data.unknown.size()), nk = int(known.size());
        // Free columns of S give the columns of Auu, fixed ones those of Auk
        // (S is symmetric, so S(free, fixed) is read down the fixed column);
        // free rows keep their ascending order under slot.
        auto split = [&](SpMat& out, int outCols, bool fixedColumns) {
            std::vector<int> count(static_cast<size_t>(outCols) + 1, 0);
            for (int col = 0; col < S.outerSize(); ++col) {
                if (bool(isKnown[size_t(col)]) != fixedColumns) continue;
                int c = 0;
                for (SpMat::InnerIterator it(S, col); it; ++it) c += !isKnown[size_t(it.row())];
                count[size_t(slot[size_t(col)]) + 1] = c;
            }
            for (int c = 0; c < outCols; ++c) count[size_t(c) + 1] += count[size_t(c)];
            out.resize(nu, outCols);
            out.resizeNonZeros(count[size_t(outCols)]);
            std::copy(count.begin(), count.end(), out.outerIndexPtr());
            for (int col = 0; col < S.outerSize(); ++col) {
                if (bool(isKnown[size_t(col)]) != fixedColumns) continue;
                int at = count[size_t(slot[size_t(col)])];
                for (SpMat::InnerIterator it(S, col); it; ++it) {
                    if (isKnown[size_t(it.row())]) continue;
                    out.innerIndexPtr()[at] = slot[size_t(it.row())];
                    out.valuePtr()[at++] = it.value();
                }
            }
        };
        split(data.Auu, nu, false);
        split(data.Auk, nk, true);

        if (nu > 0) {
            if (pd) {
                auto llt = std::make_shared<SparseCholesky>();
                if (!llt->compute(data.Auu)) return false;
                data.llt = llt;
            } else {
                data.lu = std::make_shared<Eigen::SparseLU<SpMat>>();
                data.Auu.makeCompressed();
                data.lu->compute(data.Auu);
                if (data.lu->info() != Eigen::Success) return false;
            }
        }
        data.ready = true;
        return true;
    } catch (const std::exception&) {
        data.ready = false;
        return false;
    }
}

bool min_quad_with_fixed_solve(const MinQuadWithFixedData& data, const Eigen::MatrixXd& B, const Eigen::MatrixXd& Y,
                               Eigen::MatrixXd& Z)
{
    try {
        if (!data.ready) return false;
        const Eigen::Index nk = data.known.size(), nu = data.unknown.size();
        if (Y.rows() != nk) return false;
        // With no fixed values the number of columns comes from B.
        const Eigen::Index cols = nk > 0 ? Y.cols() : B.cols();
        if (cols <= 0) return false;
        const bool zeroB = B.size() == 0;
        if (!zeroB && (B.rows() != data.n || B.cols() != cols)) return false;
        if (nk > 0 && !Y.allFinite()) return false;

        Eigen::MatrixXd rhs = Eigen::MatrixXd::Zero(nu, cols);
        if (nk > 0) rhs.noalias() -= data.Auk * Y;
        if (!zeroB)
            for (Eigen::Index u = 0; u < nu; ++u) rhs.row(u) -= B.row(data.unknown[u]);

        Eigen::MatrixXd zu;
        if (nu > 0) {
            if (data.pd) {
                zu = rhs;
                data.llt->solveInPlace(zu);
            } else
                zu = data.lu->solve(rhs);
            if (!zu.allFinite()) return false;
        }
        Z.resize(data.n, cols);
        for (Eigen::Index u = 0; u < nu; ++u) Z.row(data.unknown[u]) = zu.row(u);
        for (Eigen::Index r = 0; r < nk; ++r) Z.row(data.known[r]) = Y.row(r);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

// Builds Q of the k-harmonic energy on (V, F) and factorises it with the given
// fixed indices.
bool factor_harmonic(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F, const Eigen::VectorXi& known, int k,
                     MinQuadWithFixedData& data)
{
    const Eigen::Index n = V.rows();
    const SpMat L = cotmatrix(V, F);
    if (L.rows() != n) return false;
    // Q is positive semi-definite with the same kernel as L: functions that are
    // constant on each connected part of the usable triangles. The reduced
    // system is therefore regular exactly when every part holding a free
    // vertex also holds a fixed one. Round-off makes the factorisation of a
    // singular system succeed with a tiny last pivot, so check the parts here.
    if (!every_free_part_is_anchored(L, known)) return false;
    SpMat Q = -L;
    if (k > 1) {
        const SpMat M = massmatrix(V, F, MassMatrixType::Default);
        if (M.rows() != n) return false;
        // Inverse of the lumped mass; a vertex without area has an empty
        // Laplacian row as well, so its zero inverse loses nothing.
        Eigen::VectorXd minv(n);
        for (Eigen::Index i = 0; i < n; ++i) {
            const double m = M.coeff(i, i);
            minv[i] = (m > 0 && std::isfinite(m)) ? 1.0 / m : 0.0;
        }
        const SpMat negLScaled = minv.asDiagonal() * (-L);  // M^-1 (-L)
        for (int p = 1; p < k; ++p) {
            SpMat next = sparse_product(Q, negLScaled);
            Q.swap(next);
        }
    }
    return min_quad_with_fixed_precompute(Q, known, true, data);
}

}  // namespace

bool harmonic_precompute(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F, const Eigen::VectorXi& b, int k,
                         HarmonicData& data)
{
    data = HarmonicData();
    try {
        if (k < 1 || V.cols() < 3 || (F.rows() > 0 && F.cols() < 3)) return false;
        const int n = int(V.rows());
        std::vector<int> rowOf(static_cast<size_t>(n), -1);  // row in b of a fixed vertex
        for (Eigen::Index r = 0; r < b.size(); ++r) {
            const int i = b[r];
            if (i < 0 || i >= n || rowOf[size_t(i)] >= 0) return false;
            rowOf[size_t(i)] = int(r);
        }
        const long m = F.rows();
        auto face_in_range = [&](long f) {
            for (int c = 0; c < 3; ++c)
                if (F(f, c) < 0 || F(f, c) >= n) return false;
            return true;
        };
        // Edge-ring distance from the free vertices, up to k - 1 (-1 beyond).
        // Row i of Q = (-L M^-1)^(k-1) (-L) involves the Laplacian rows and masses
        // of the vertices within k - 1 rings of i, and those need every triangle
        // around such a vertex: these triangles are the whole local problem.
        std::vector<int> reach(static_cast<size_t>(n), -1);
        for (int i = 0; i < n; ++i)
            if (rowOf[size_t(i)] < 0) reach[size_t(i)] = 0;
        for (int s = 1; s < k; ++s)
            for (long f = 0; f < m; ++f) {
                if (!face_in_range(f)) continue;
                bool touches = false;
                for (int c = 0; c < 3; ++c) touches = touches || reach[size_t(F(f, c))] == s - 1;
                if (!touches) continue;
                for (int c = 0; c < 3; ++c)
                    if (reach[size_t(F(f, c))] < 0) reach[size_t(F(f, c))] = s;
            }
        // Local vertices: every free vertex (an isolated one must still be seen
        // by the regularity check) and the corners of the local triangles.
        std::vector<int> local(static_cast<size_t>(n), -1);
        std::vector<long> faces;
        for (long f = 0; f < m; ++f) {
            if (!face_in_range(f)) continue;
            bool inside = false;
            for (int c = 0; c < 3; ++c) inside = inside || reach[size_t(F(f, c))] >= 0;
            if (!inside) continue;
            faces.push_back(f);
            for (int c = 0; c < 3; ++c) local[size_t(F(f, c))] = 0;
        }
        int nl = 0, nFree = 0, nKnown = 0;
        for (int i = 0; i < n; ++i) {
            if (rowOf[size_t(i)] < 0) {
                local[size_t(i)] = 0;
                ++nFree;
            }
            if (local[size_t(i)] < 0) continue;
            local[size_t(i)] = nl++;
            if (rowOf[size_t(i)] >= 0) ++nKnown;
        }
        Eigen::MatrixXd Vl(nl, 3);
        Eigen::MatrixXi Fl(long(faces.size()), 3);
        Eigen::VectorXi known(nKnown);
        data.knownRow.resize(nKnown);
        data.freeIndex.resize(nFree);
        data.freeLocal.resize(nFree);
        for (int i = 0, kk = 0, u = 0; i < n; ++i) {
            const int l = local[size_t(i)];
            if (l < 0) continue;
            Vl.row(l) = V.row(i).head<3>();
            if (rowOf[size_t(i)] >= 0) {
                known[kk] = l;
                data.knownRow[kk++] = rowOf[size_t(i)];
            } else {
                data.freeIndex[u] = i;
                data.freeLocal[u++] = l;
            }
        }
        for (size_t t = 0; t < faces.size(); ++t)
            for (int c = 0; c < 3; ++c) Fl(long(t), c) = local[size_t(F(faces[t], c))];

        if (nFree > 0 && !factor_harmonic(Vl, Fl, known, k, data.solver)) return false;
        data.n = n;
        data.k = k;
        data.b = b;
        data.ready = true;
        return true;
    } catch (const std::exception&) {
        data = HarmonicData();
        return false;
    }
}

bool harmonic_solve(const HarmonicData& data, const Eigen::MatrixXd& bc, Eigen::MatrixXd& W)
{
    try {
        if (!data.ready || bc.rows() != data.b.size() || bc.cols() <= 0 || !bc.allFinite()) return false;
        const Eigen::Index cols = bc.cols();
        Eigen::MatrixXd Wl;
        if (data.freeIndex.size() > 0) {
            Eigen::MatrixXd Yl(data.knownRow.size(), cols);
            for (Eigen::Index r = 0; r < data.knownRow.size(); ++r) Yl.row(r) = bc.row(data.knownRow[r]);
            if (!min_quad_with_fixed_solve(data.solver, Eigen::MatrixXd(), Yl, Wl)) return false;
        }
        Eigen::MatrixXd out(data.n, cols);
        for (Eigen::Index r = 0; r < data.b.size(); ++r) out.row(data.b[r]) = bc.row(r);
        for (Eigen::Index u = 0; u < data.freeIndex.size(); ++u) out.row(data.freeIndex[u]) = Wl.row(data.freeLocal[u]);
        W.swap(out);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool harmonic(const Eigen::MatrixXd& V, const Eigen::MatrixXi& F, const Eigen::VectorXi& b, const Eigen::MatrixXd& bc,
              int k, Eigen::MatrixXd& W)
{
    if (bc.rows() != b.size()) return false;
    HarmonicData data;
    return harmonic_precompute(V, F, b, k, data) && harmonic_solve(data, bc, W);
}

}  // namespace meshkernel::geom
