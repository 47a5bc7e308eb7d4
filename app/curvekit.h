// Internals shared by the curve helpers (curveutils*.cpp): conversions to the
// NURBS kit and the closed interpolation.
#pragma once

#include <Eigen/Core>
#include <vector>

#include "Vec.h"
#include "nurbs/NurbsCurve.h"

namespace curvekit {

inline Eigen::Vector3d toEigen(const meshkernel::point& p) { return Eigen::Vector3d(p[0], p[1], p[2]); }
inline meshkernel::point toPoint(const Eigen::Vector3d& v)
{
    return meshkernel::point(float(v.x()), float(v.y()), float(v.z()));
}

// Interpolation of the loop through the points (back to the first): an open
// curve through the points with a few of them repeated on either side; its
// window [t0, t1] runs once around from the first point back to it. params,
// when given, receives the parameters of points 0 .. n - 1 within the curve.
bool closedInterpolation(const std::vector<meshkernel::point>& pts, int degree, meshkernel::nurbs::NurbsCurve& curve,
                         double& t0, double& t1, std::vector<double>* params = nullptr);

}  // namespace curvekit
