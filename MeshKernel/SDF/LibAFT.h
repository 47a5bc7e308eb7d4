// Adapter of the advancing-front point-cloud mesher: set the point count (more
// than 3), set each point, triangulate, then read the points and the triangles
// back by index. One MESHGROWING object runs the automatic pipeline per
// triangulate call (see aft_meshgrowing.h).
//
// Typical use:
//   LibAFT aft;
//   aft.setNumPoints(n);
//   for (int i = 0; i < n; ++i) aft.setPoint(i, x[i], y[i], z[i]);
//   if (aft.triangulate() && aft.getNumFaces() > 0)
//       for (int j = 0; j < aft.getNumFaces(); ++j) aft.getTriangulationFaceIndices(j, a, b, c);
//
// The triangles index all getNumPoints() points in their order, also those the
// mesher removed as duplicates or thinned out (they are simply left unused).
// The result is the same for the same points in the same order, whatever the
// thread count.
#pragma once

#include <memory>
#include <vector>

namespace meshkernel {

class MESHGROWING;

class LibAFT {
public:
    LibAFT();
    ~LibAFT();
    LibAFT(const LibAFT&) = delete;
    LibAFT& operator=(const LibAFT&) = delete;

    // Drops the points and any result. n of 3 or less is refused (false, no
    // points held); otherwise n points at the origin are held.
    bool setNumPoints(int n);
    // Stores point i; ignored outside 0 .. n-1 or while no points are held.
    void setPoint(int i, float x, float y, float z);
    // Runs the mesher over the held points: false without points, when the
    // points cannot be indexed (e.g. a cloud flat on an axis or a coordinate that
    // is not finite), when too many points coincide, without a seed triangle or
    // when memory runs out. Any previous result is dropped first.
    bool triangulate();

    // Triangle count of the last successful run, 0 otherwise.
    int getNumFaces() const;
    // Point count given to setNumPoints.
    int getNumPoints() const;
    bool getTriangulationPoint(int i, float& x, float& y, float& z) const;
    bool getTriangulationFaceIndices(int i, int& a, int& b, int& c) const;

private:
    std::unique_ptr<MESHGROWING> mesher;
    std::vector<double> points;  // x, y, z per point
    int numPoints = 0;
};

}  // namespace meshkernel
