// The real dental scans of the shared test data (RealScanFiles.h), each upper
// arch turned into the program's frame as the
// orientation step leaves it (occlusal axis Y with the teeth toward -Y on an
// upper arch, incisors toward +Z, patient's right at -X), centred on its box,
// with the picks of that step and the crowns of its first molars found from
// the scan's own geometry.
#pragma once

#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "AppMeshFiles.h"
#include "Mesh.h"
#include "RealScanFiles.h"

namespace realscan {

using meshkernel::Mesh;
using meshkernel::point;

// How a scan's axes map onto the program's frame.
struct Scan {
    const char* stem;   // the scan's files (RealScanFiles.h)
    int occlusal;       // source axis of the occlusal direction
    float teethSign;    // +1 when the teeth point along +axis in the file
    int ap;             // source axis of the antero-posterior direction
    float incisorSign;  // +1 when the incisors lie toward +axis
};

inline const Scan kUpperA{realscans::kUpperA, 1, 1.0f, 0, -1.0f};
inline const Scan kUpperB{realscans::kUpperB, 1, 1.0f, 0, -1.0f};
inline const Scan kUpperC{realscans::kUpperC, 2, 1.0f, 1, -1.0f};

// An upper scan in the program's frame; null when it cannot be read.
inline Mesh* orientedUpperScan(const Scan& s)
{
    std::unique_ptr<Mesh> m(readModelFile(QString::fromStdString(realscans::stlPath(s.stem))));
    if (!m || m->faces.empty()) return nullptr;
    const int lr = 3 - s.occlusal - s.ap;
    const float ySign = -s.teethSign;
    // The source's left-right axis is oriented so that the frame keeps its
    // handedness when that is possible.
    const bool cyclic = (lr == 0 && s.occlusal == 1) || (lr == 1 && s.occlusal == 2) || (lr == 2 && s.occlusal == 0);
    const float det = ySign * s.incisorSign * (cyclic ? 1.0f : -1.0f);
    for (point& p : m->vertices) {
        const point q = p;
        p = point(q[lr], ySign * q[s.occlusal], s.incisorSign * q[s.ap]);
    }
    if (det < 0)
        for (auto& f : m->faces) std::swap(f[1], f[2]);
    m->need_bbox();
    const point c = (m->bbox.min + m->bbox.max) * 0.5f;
    for (point& p : m->vertices) p -= c;
    m->bbox.valid = false;
    m->need_normals(true);
    return m.release();
}

// The crown tips of the arch: the occlusal extreme (the lowest y of an upper arch).
inline float crownTip(const Mesh* m)
{
    float tip = 1e9f;
    for (const point& p : m->vertices) tip = std::min(tip, p[1]);
    return tip;
}

// The mean point of the first molar's crown on one side (-1 right, +1 left):
// the crown region 6 to 16 mm in front of the side's rearmost crown point.
inline point molarCrown(const Mesh* m, float side)
{
    const float tip = crownTip(m);
    float rear = 1e9f;
    for (const point& p : m->vertices)
        if (side * p[0] > 8.0f && p[1] < tip + 6.0f) rear = std::min(rear, p[2]);
    point sum(0, 0, 0);
    int n = 0;
    for (const point& p : m->vertices)
        if (side * p[0] > 8.0f && p[2] > rear + 6.0f && p[2] < rear + 16.0f && p[1] < tip + 4.0f) {
            sum += p;
            ++n;
        }
    return n ? sum / float(n) : point(0, 0, 0);
}

// The five picks of the orientation step: the interincisal point, then the
// first posterior right, second posterior left, third posterior left and
// fourth posterior right points (crown points of the molars).
inline std::array<point, 5> orientationPicks(const Mesh* m)
{
    const float tip = crownTip(m);
    point front(0, 0, -1e9f);
    for (const point& p : m->vertices)
        if (std::fabs(p[0]) < 3.0f && p[1] < tip + 8.0f && p[2] > front[2]) front = p;
    const point right = molarCrown(m, -1.0f), left = molarCrown(m, 1.0f);
    return {front, right + point(0, 0, 3), left + point(0, 0, 3), left - point(0, 0, 3), right - point(0, 0, 3)};
}

}  // namespace realscan
