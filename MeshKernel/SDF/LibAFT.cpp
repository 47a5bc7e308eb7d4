/*
 * Keeps the points as packed x, y, z doubles and hands them to a fresh mesher on each run; the
 * faces are read straight from that mesher, so they last only until the next setNumPoints or
 * triangulate call.
 */
#include "SDF/LibAFT.h"

#include <new>

#include "SDF/aft_meshgrowing.h"

namespace meshkernel {

LibAFT::LibAFT() = default;
// Defined here, where MESHGROWING is a complete type, as unique_ptr needs that to delete it.
LibAFT::~LibAFT() = default;

bool LibAFT::setNumPoints(int n)
{
    mesher.reset();
    // Swapping with an empty vector frees the old buffer before the new one is allocated; clear()
    // would keep its capacity.
    std::vector<double>().swap(points);
    if (n <= 3) return false;
    try {
        points.assign(size_t(n) * 3, 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    numPoints = n;
    return true;
}

void LibAFT::setPoint(int i, float x, float y, float z)
{
    // The empty test is needed because numPoints keeps its earlier value when setNumPoints fails.
    if (points.empty() || i < 0 || i >= numPoints) return;
    double* p = &points[size_t(i) * 3];
    p[0] = x;
    p[1] = y;
    p[2] = z;
}

bool LibAFT::triangulate()
{
    if (points.empty()) return false;
    // Freed first so that two meshers never occupy memory together.
    mesher.reset();
    try {
        mesher = std::make_unique<MESHGROWING>();
        if (!mesher->ImportPoints_Pointers(points.data(), numPoints)) return false;
        if (mesher->SCBMesher()) return true;
    } catch (const std::bad_alloc&) {
    }
    mesher.reset();
    return false;
}

int LibAFT::getNumFaces() const
{
    return mesher ? mesher->publicNumTriangles : 0;
}

int LibAFT::getNumPoints() const
{
    return numPoints;
}

bool LibAFT::getTriangulationPoint(int i, float& x, float& y, float& z) const
{
    if (points.empty() || i < 0 || i >= numPoints) return false;
    const double* p = &points[size_t(i) * 3];
    x = float(p[0]);
    y = float(p[1]);
    z = float(p[2]);
    return true;
}

bool LibAFT::getTriangulationFaceIndices(int i, int& a, int& b, int& c) const
{
    if (!mesher || i < 0 || i >= mesher->publicNumTriangles) return false;
    const auto& t = mesher->T[size_t(i)];
    a = t[0];
    b = t[1];
    c = t[2];
    return true;
}

}  // namespace meshkernel
