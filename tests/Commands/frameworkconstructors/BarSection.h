// How much of a bar's round section a solid fills along the bar's centre line:
// at points of the line near one end, the share of the disc of the bar's radius
// square to the line that lies inside the solids (1: the whole section, 0.5: half
// of it, as where a keep-out cut the bar along its length). Judged with the fit
// judge's inside test, on a grid of the disc.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "FitCheck.h"
#include "Mesh.h"

namespace barsection {

using meshkernel::point;

struct Fill {
    double share = 1.0;  // the least share found
    double along = 0.0;  // mm from the end where it was found
};

// The solids a point may lie in (the parts of one appliance).
using Solids = std::vector<const fitcheck::Model*>;

inline bool inside(const Solids& solids, const point& p)
{
    for (const fitcheck::Model* s : solids)
        if (s->depthAt(p) > 0.0) return true;
    return false;
}

// Share of the disc of radius r at c, square to t, inside the solids.
inline double shareAt(const Solids& solids, const point& c, const point& t, float r)
{
    const point u = meshkernel::normalized(t);
    const point a = meshkernel::normalized(meshkernel::cross(u, std::fabs(u[1]) < 0.9f ? point(0, 1, 0) : point(1, 0, 0)));
    const point b = meshkernel::cross(u, a);
    constexpr int kSteps = 10;  // grid cells across the radius
    int in = 0, all = 0;
    for (int i = -kSteps; i <= kSteps; ++i)
        for (int j = -kSteps; j <= kSteps; ++j) {
            if (i * i + j * j > kSteps * kSteps) continue;
            const point p = c + a * (r * float(i) / kSteps) + b * (r * float(j) / kSteps);
            ++all;
            if (inside(solids, p)) ++in;
        }
    return all ? double(in) / all : 0.0;
}

// The least share along the line from `from` mm to `to` mm from its first point
// (the line reversed for its other end), every 0.1 mm.
inline Fill leastFill(const Solids& solids, std::vector<point> line, bool lastEnd, float r, float from,
                      float to)
{
    if (lastEnd) std::reverse(line.begin(), line.end());
    Fill least;
    float walked = 0.0f;
    float next = from;
    for (size_t i = 1; i < line.size() && next <= to; ++i) {
        const float seg = meshkernel::dist(line[i - 1], line[i]);
        while (seg > 0.0f && next <= walked + seg && next <= to) {
            const point t = line[i] - line[i - 1];
            const point c = line[i - 1] + t * ((next - walked) / seg);
            const double s = shareAt(solids, c, t, r);
            if (s < least.share) least = {s, double(next)};
            next += 0.1f;
        }
        walked += seg;
    }
    return least;
}

}  // namespace barsection
