// Eigen-decomposition of a symmetric 3x3 matrix in single precision.
#pragma once

namespace meshkernel {

// Decomposes the symmetric matrix C (row index first). On return d holds the
// eigenvalues in ascending order and C holds the matching unit eigenvectors as
// columns (column j belongs to d[j]); the signs of the vectors are whatever the
// Householder / QL iteration produces. A matrix with non-finite entries yields
// non-finite output (the call always returns).
void eigen_decompose(float C[3][3], float d[3]);

}  // namespace meshkernel
