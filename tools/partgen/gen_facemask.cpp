// Face-mask parts: the bar (a round rod swept along an arch) and its caps,
// connections, supports (tubes open at one end), the flat forehead and chin
// shapes (elliptic sheets), the chin holer, the sensor and its holer.
#include <cmath>

#include "gen.h"

namespace partgen {

namespace {

// Round rod of radius r swept along the points, capped at both ends.
Mesh* sweep(const std::vector<point>& path, float r, int slices)
{
    std::vector<std::vector<point>> rings;
    for (size_t i = 0; i < path.size(); ++i) {
        // The tangent is the direction between the two neighbours of a point; at either end the
        // index stays on the end point itself, so the difference becomes one-sided. A path of one
        // point would have no direction.
        const point t = meshkernel::normalized(point(path[std::min(i + 1, path.size() - 1)] - path[i > 0 ? i - 1 : 0]));
        // The x axis less its part along the tangent gives the ring's first axis, which fails for
        // a path running along x. The arch below lies in x = 0, so there this axis stays (1, 0, 0)
        // and the rings do not twist against each other.
        point ex = point(1, 0, 0) - t * t[0];
        meshkernel::normalize(ex);
        const point ey = cross(t, ex);
        rings.push_back(circle(path[i], ex, ey, r, slices));
    }
    return ringSurface(rings, End::Cap, End::Cap);
}

// A tube of squarish section (a superellipse of `rim` points, half sizes hx,
// hy) along z, closed at z0 and open at z1.
Mesh* cup(float hx, float hy, float z0, float z1, int rim, int stacks)
{
    std::vector<std::vector<point>> rings;
    // Both ends count, so there are stacks + 1 rings.
    for (int i = 0; i <= stacks; ++i) {
        std::vector<point> ring;
        for (int j = 0; j < rim; ++j) {
            const double a = 2 * kPi * j / rim;
            const double c = std::cos(a), s = std::sin(a);
            // Radius that puts the point on |x|^4 + |y|^4 = 1 before scaling: 1 on the axes, about
            // 1.19 at 45 degrees, where the point lies at 0.84 of both half sizes instead of a
            // circle's 0.71.
            const double r = std::pow(std::pow(std::fabs(c), 4.0) + std::pow(std::fabs(s), 4.0), -0.25);
            ring.push_back(point(float(hx * r * c), float(hy * r * s), z0 + (z1 - z0) * i / stacks));
        }
        rings.push_back(ring);
    }
    // The open end leaves `rim` border edges, the number the callers hand to `fitted`.
    return ringSurface(rings, End::Cap, End::Open);
}

// Elliptic sheet of `rim` border points and `rings` rings, z = f(u, v).
Mesh* ellipticSheet(int rim, int rings, const std::function<float(float, float)>& z)
{
    // Built over the unit disc, so `z` receives u and v within -1 to 1; the ellipse comes only
    // from the later fit to a box with unequal sides.
    Mesh* m = new Mesh();
    m->vertices.push_back(point(0, 0, z(0, 0)));
    for (int k = 1; k <= rings; ++k) {
        const float rho = float(k) / rings;
        for (int j = 0; j < rim; ++j) {
            const double a = 2 * kPi * j / rim;
            const float u = float(rho * std::cos(a)), v = float(rho * std::sin(a));
            m->vertices.push_back(point(u, v, z(u, v)));
        }
    }
    // Vertex 0 is the centre and ring k starts at 1 + (k - 1) * rim. The modulo closes the ring:
    // with rim 238, at(1, 238) is vertex 1 again.
    auto at = [rim](int k, int j) { return 1 + (k - 1) * rim + (j % rim); };
    for (int j = 0; j < rim; ++j) m->faces.push_back(Mesh::Face(0, at(1, j), at(1, j + 1)));
    for (int k = 1; k < rings; ++k)
        for (int j = 0; j < rim; ++j) {
            // Both triangles share the diagonal from (k, j) to (k + 1, j + 1) and wind like the
            // centre fan, counter-clockwise in (u, v).
            m->faces.push_back(Mesh::Face(at(k, j), at(k + 1, j), at(k + 1, j + 1)));
            m->faces.push_back(Mesh::Face(at(k, j), at(k + 1, j + 1), at(k, j + 1)));
        }
    return m;
}

// Fits, writes and deletes the mesh, so a caller must not use it afterwards. The default of -2
// selects the closed writer; another value goes to the open writer as the border count.
void fitted(Writer& w, const std::string& name, Mesh* m, point lo, point hi, int boundary = -2)
{
    fitBox(m, lo, hi);
    if (boundary == -2)
        w.closed("facemask/" + name, m);
    else
        w.open("facemask/" + name, m, boundary);
    delete m;
}

}  // namespace

void generateFaceMask(Writer& w)
{
    std::vector<point> arch;
    for (int i = 0; i < 40; ++i) {
        // Dividing by 39 for 40 points makes t reach exactly 1, so y runs from -115 to 110 and z
        // from 0 down to nearly -80 and back to 0.
        const float t = float(i) / 39;
        arch.push_back(point(0, -115 + 225 * t, -80 * (1 - (2 * t - 1) * (2 * t - 1))));
    }
    fitted(w, "bar", sweep(arch, 2.0f, 10), point(-2.02f, -116.81f, -82.17f), point(1.98f, 112.09f, 1.60f));

    // The three cylinders stand well apart, so they are appended without a boolean union, and the
    // fit then treats them as one mesh.
    Mesh* caps = append({cylinder(point(0, -116.5f, -1.5f), point(0, -116.5f, 3.0f), 3.3f, 48, 6),
                         cylinder(point(0, 112, -1.5f), point(0, 112, 3.0f), 3.3f, 48, 6),
                         cylinder(point(0, -2, -84), point(0, -2, -79), 3.3f, 48, 6)});
    fitted(w, "barCaps", caps, point(-3.37f, -118.06f, -84.01f), point(3.33f, 113.45f, 3.44f));

    // The cutter runs from y = -6 to 6 through a bar of half depth 5, so its end faces never
    // coincide with the bar's.
    Mesh* frontCon = subtract(bar(point(0, 0, -8.59f), point(0, 0, 9.44f), point(1, 0, 0), 10, 5, 1.5f, 4, 8),
                              cylinder(point(0, -6, 0), point(0, 6, 0), 2.2f, 32));
    fitted(w, "front_connection", frontCon, point(-10, -5, -8.59f), point(10, 5, 9.44f));
    // Stored 5 mm lower than returned.
    fitted(w, "front_support", cup(10, 12.5f, -10.86f, 7.33f, 32, 6), point(-10, -12.5f, -10.86f), point(10, 12.5f, 7.33f), 32);
    // Stored curved; returned flat in z = -6.
    fitted(w, "front_shape", ellipticSheet(238, 10, [](float u, float v) { return -0.5f * (u * u + 0.3f * v * v); }),
           point(-41.57f, -16.10f, -25.70f), point(41.45f, 15.89f, -11.25f), 238);

    Mesh* chinCon = subtract(bar(point(0, 0, -3.3f), point(0, 0, 9.43f), point(1, 0, 0), 5, 5, 1.2f, 4, 8),
                             cylinder(point(-6, 0, 4), point(6, 0, 4), 1.6f, 24));
    fitted(w, "chin_connection", chinCon, point(-5, -5, -3.3f), point(5, 5, 9.43f));
    fitted(w, "chin_support", cup(7.5f, 7.5f, -6.0f, 6.73f, 61, 6), point(-7.5f, -7.5f, -6.0f), point(7.5f, 7.5f, 6.73f), 61);
    {
        // Handled without `fitted` because z has to be set between the fit and the writing.
        Mesh* shape = ellipticSheet(223, 9, [](float, float) { return -6.0f; });
        fitBox(shape, point(-32.80f, -19.78f, -7), point(32.94f, 20.09f, -5));
        // The sheet has no thickness to scale in z, so its height is set outright rather than left
        // to the fit.
        for (point& p : shape->vertices) p[2] = -6.0f;
        w.open("facemask/chin_shape", shape, 223);
        delete shape;
    }
    fitted(w, "chin_holer", cup(3.25f, 58.9f, -3.36f, 28.09f, 92, 8), point(-3.25f, -58.74f, -3.36f), point(3.25f, 59.21f, 28.09f), 92);

    // The uprights at x = -25 and 25 cross the long bar, so these need a true union.
    Mesh* bands = uniteAll({bar(point(-29.77f, 0, 2.5f), point(29.77f, 0, 2.5f), point(0, 0, 1), 4.5f, 4.5f, 1.5f, 4, 20),
                            bar(point(-25, 0, -7.42f), point(-25, 0, 12.51f), point(1, 0, 0), 3.5f, 4.5f, 1.0f, 4, 8),
                            bar(point(25, 0, -7.42f), point(25, 0, 12.51f), point(1, 0, 0), 3.5f, 4.5f, 1.0f, 4, 8)});
    fitted(w, "rubberBands_support", bands, point(-29.77f, -5, -7.42f), point(29.77f, 5, 12.51f));
    // The box is slightly off centre, by 0.025 in x and -0.045 in y, so the fit shifts the bar as
    // well as scaling it.
    fitted(w, "sensor", bar(point(0, 0, -4.57f), point(0, 0, -0.07f), point(1, 0, 0), 6.4f, 4.5f, 1.5f, 8, 6),
           point(-6.41f, -4.51f, -4.57f), point(6.46f, 4.42f, -0.07f));
    fitted(w, "sensor_holer", bar(point(0, 0, -10.75f), point(0, 0, 3.54f), point(1, 0, 0), 7, 5, 1.6f, 6, 8),
           point(-6.99f, -4.99f, -10.75f), point(6.99f, 4.99f, 3.54f));
}

}  // namespace partgen
