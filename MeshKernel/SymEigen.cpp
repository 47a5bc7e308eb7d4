/*
 * C is input and output: the matrix goes in and its unit eigenvectors come back as columns,
 * matching d's ascending order.
 */
#include "SymEigen.h"

namespace meshkernel {

void eigen_decompose(float C[3][3], float d[3])
{
    float V[3][3];
    float D[3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) V[i][j] = C[i][j];
    sym_eigen<float, 3>(V, D, 1.1920929e-07f);  // float epsilon, 2^-23
    for (int i = 0; i < 3; ++i) {
        d[i] = D[i];
        for (int j = 0; j < 3; ++j) C[i][j] = V[i][j];
    }
}

}  // namespace meshkernel
