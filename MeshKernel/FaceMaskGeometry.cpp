/*
 * Computes where the supports of a face mask and the bar between them go, and checks the results
 * against fixed limits. The functions share no state; the layout takes the tips of the depth
 * vectors as plain points. The X axis serves throughout as the direction across the face. Only the
 * profile function touches a mesh, and it builds that mesh's edge table.
 */
#include "FaceMaskGeometry.h"

#include <cmath>

#include "Mesh.h"

namespace meshkernel {

const FaceMaskSupportSizes& faceMaskSupportSizes(int support)
{
    static const FaceMaskSupportSizes front{15.0f, 25.0f, 18.0f, 41.5f, 20.0f};
    static const FaceMaskSupportSizes chin{7.0f, 13.0f, 10.0f, 33.0f, 16.0f};
    return support == 0 ? front : chin;
}

void faceMaskDefaultVectors(const point& normal, float depth, float height, point& depthVector, point& heightVector)
{
    const point X(1, 0, 0);
    // The normal (0.6, 0, 0.8) with depth 10 gives the depth vector (0, 0, 8), while the height
    // vector is brought to its full length along +Y.
    const point N = normal - X * dot(normal, X);
    depthVector = N * depth;
    heightVector = normalized(cross(N, X)) * height;
}

FaceMaskLayout faceMaskLayout(const point& P0, const point& P1, const point& T0, const point& T1)
{
    const point X(1, 0, 0);
    FaceMaskLayout l;
    l.U0 = normalized(T0 - P0);
    l.U1 = normalized(T1 - P1);
    l.E = normalized(cross(l.U1, X));
    l.V = normalized(l.E - l.U1 * 0.7727847f);
    const point D = T0 - T1;
    // With D . U1 = 10 and D . E = 20 the anchor lies about 31.9 along E from T1.
    const float k = dot(D, l.U1) * 1.1917536f + dot(D, l.E);
    l.Q = T1 + l.E * k;
    l.dF = dist(l.Q, T0);
    l.dC = dist(l.Q, T1);
    l.R = T0 + cross(l.V, X) * 5.0f;
    l.F = normalized(l.R - P0);
    return l;
}

bool faceMaskSupportPasses(int support, float distance, const point& normal, const point& depthDirection)
{
    const float far = support == 0 ? 112.0f : 103.0f;
    const float cosine = support == 0 ? 0.9f : 0.75f;
    return distance >= 10.0f && distance <= far && dot(normal, depthDirection) > cosine;
}

int faceMaskSensorSide(float x)
{
    if (std::fabs(x) < 0.1f) return 0;
    return x > 0.0f ? 1 : -1;
}

std::vector<point> midSagittalProfile(Mesh& mesh)
{
    mesh.need_edges();
    std::vector<point> profile;
    for (const Mesh::Edge& e : mesh.edges) {
        if (e.from < 0 || e.to < 0 || size_t(e.from) >= mesh.vertices.size() || size_t(e.to) >= mesh.vertices.size())
            continue;
        const point& a = mesh.vertices[size_t(e.from)];
        const point& b = mesh.vertices[size_t(e.to)];
        // Avoids a division by zero, and so also leaves out edges lying within the plane.
        if (b[0] == a[0]) continue;
        const float t = -a[0] / (b[0] - a[0]);
        if (t >= 0.0f && t <= 1.0f) profile.push_back(a + (b - a) * t);
    }
    return profile;
}

}  // namespace meshkernel
