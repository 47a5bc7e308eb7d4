// How an appliance sits on the model it was designed on, as a lab judges a
// print against its cast: read both files as CGAL reads them (points merged
// where they are identical, nothing welded within a tolerance), then for every
// vertex of the appliance its depth inside the closed model: the distance to
// the model's surface for a vertex on the model's bounded side, 0 elsewhere.
// A part seats when no vertex lies deeper than the limit (0.1 mm by default);
// the deepest vertex is reported with its place, so a failing line says where
// to look.
// Compiled once (FitCheck.cpp, the library vd_fit_check) like SolidCheck.h.
#pragma once

#include <cstddef>
#include <memory>
#include <sstream>
#include <string>

#include "Mesh.h"

namespace fitcheck {

// The triangles of a mesh file as CGAL's own reader gives them (STL, PLY, OFF,
// OBJ by the file's extension): exactly equal points are one vertex. False
// with the reason when the file cannot be read or holds no triangle.
bool readWithCgal(const std::string& path, meshkernel::Mesh& out, std::string* why = nullptr);

// The deepest place of a part inside a model.
struct Depth {
    double deepest = 0.0;          // mm inside the model's surface (0: nothing inside)
    meshkernel::point at{0, 0, 0};  // the deepest vertex
    std::size_t over = 0;          // vertices deeper than the limit asked
    std::size_t vertices = 0;      // vertices judged
    bool seats(double limit = 0.1) const { return deepest <= limit; }
    std::string text() const
    {
        std::ostringstream s;
        s.setf(std::ios::fixed);
        s.precision(2);
        s << "deepest " << deepest << " mm at (" << at[0] << ", " << at[1] << ", " << at[2] << "), " << over << " of "
          << vertices << " vertices deeper than the limit";
        return s.str();
    }
};

// A closed model, built once, against which parts are judged.
class Model {
public:
    // The model's triangles; an open or non-manifold model has no inside, and
    // `valid()` is false with the reason in `why()`.
    explicit Model(const meshkernel::Mesh& model);
    ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;
    bool valid() const;
    const std::string& why() const { return why_; }

    // How deep a point lies inside the model (0 outside or on it).
    double depthAt(const meshkernel::point& p) const;

    // Every vertex of the part judged; those nearer the surface than the limit
    // are counted as seated without asking the side (the part may rest there).
    Depth depthOf(const meshkernel::Mesh& part, double limit = 0.1) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string why_;
};

}  // namespace fitcheck
