// Non-uniform rational B-spline surfaces in three dimensions, double precision:
// evaluation at (u, v), the knot ranges, a regular net of surface points whose
// density follows a tolerance, triangle meshes of that net or of a parameter
// grid, and skinning (lofting) through a list of section curves.
//
// The control net has countU rows of countV points stored row after row: point
// (i, j) is controlPoints[i * countV + j]; u runs along the rows' index i.
// Errors are return values: a surface that failed to build stays empty
// (isValid() false); evaluating an empty surface yields zero vectors.
#pragma once

#include <Eigen/Core>

#include <vector>

#include "nurbs/NurbsBasis.h"
#include "nurbs/NurbsCurve.h"

namespace meshkernel {
class Mesh;
}

namespace meshkernel::nurbs {

// A regular net of surface points: sizeU rows of sizeV points, row after row.
struct VertexNet {
    int sizeU = 0;
    int sizeV = 0;
    std::vector<Eigen::Vector3d> vertices;
};

class NurbsSurface {
public:
    NurbsSurface() = default;

    // Replaces the surface. Empty weights mean weight 1 everywhere. Returns
    // false, leaving the surface empty, when a knot vector does not fit its
    // degree and count (KnotVector::validFor), the net does not have countU *
    // countV points, a control point is not finite or a weight is not positive
    // and finite.
    bool set(int degreeU, int degreeV, KnotVector knotsU, KnotVector knotsV, int countU, int countV,
             std::vector<Eigen::Vector3d> controlPoints, std::vector<double> weights = {});
    void clear();

    bool isValid() const { return degreeU_ > 0 && degreeV_ > 0; }
    int degreeU() const { return degreeU_; }
    int degreeV() const { return degreeV_; }
    int countU() const { return countU_; }
    int countV() const { return countV_; }
    const KnotVector& knotsU() const { return knotsU_; }
    const KnotVector& knotsV() const { return knotsV_; }
    const std::vector<Eigen::Vector3d>& controlPoints() const { return ctrl_; }
    const std::vector<double>& weights() const { return weights_; }
    // Parameter domains [first, last]; (0, 0) for an empty surface.
    double firstParamU() const { return isValid() ? knotsU_[degreeU_] : 0.0; }
    double lastParamU() const { return isValid() ? knotsU_[countU_] : 0.0; }
    double firstParamV() const { return isValid() ? knotsV_[degreeV_] : 0.0; }
    double lastParamV() const { return isValid() ? knotsV_[countV_] : 0.0; }

    // Surface point at (u, v); parameters outside the domain are clamped to it.
    Eigen::Vector3d eval(double u, double v) const;

    // A regular net over the whole domain: in each direction evenly spaced
    // parameters, as many as keep the chord error of the net's straight edges
    // within the tolerance (estimated from the second differences of the
    // surface on a pilot grid), with every interior knot added so that creases
    // fall on net lines. Smaller tolerances give denser nets; at most 4096
    // points per direction. Empty for an empty surface.
    VertexNet vertexNet(double tolerance) const;

    // The net at the tolerance as a new mesh (owned by the caller): rows of the
    // net joined by two triangles per cell, then vertices closer than 1e-6
    // merged (seams, collapsed edges) and the faces they collapse dropped.
    Mesh* getTessellation(double tolerance) const;
    // A parameter grid: u from the first to the last u knot in stepsU steps
    // (accumulated, while u does not exceed the last knot), v likewise; not
    // welded. An empty mesh for an empty surface or a step count below 1.
    Mesh* getTessellation(int stepsU, int stepsV) const;

private:
    int degreeU_ = 0, degreeV_ = 0;
    int countU_ = 0, countV_ = 0;
    KnotVector knotsU_, knotsV_;
    std::vector<Eigen::Vector3d> ctrl_;
    std::vector<double> weights_;
};

// Appends to mesh->faces the two triangles (a, a + 1, b), (a + 1, b + 1, b) of
// every cell of a grid of rows x columns vertices stored row after row
// (a = r * columns + c, b = a + columns); nothing for fewer than 2 rows or columns.
void appendGridFaces(Mesh* mesh, int rows, int columns);

// The surface through the section curves in order: along u each section, across
// them (v) an interpolating B-spline of degree min(degreeV, sections - 1) at
// averaged chord-length parameters. The sections are brought onto one knot
// vector by knot insertion; they must all have the same degree (and, when not
// clamped, the same end knots relative to their domains). Returns false,
// leaving out empty, for fewer than two sections, an empty section, sections
// that cannot share a knot vector, or a failed solve.
bool skin(const std::vector<NurbsCurve>& sections, int degreeV, NurbsSurface& out);

}  // namespace meshkernel::nurbs
