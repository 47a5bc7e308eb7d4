// The real arch scans of the shared test data (RealScanFiles.h) as a user meets
// them: the binary STL the program opens, and the ASCII PLY of the same
// triangles whose faces carry a colour per tooth (white on the gum, read as
// LabelledScan.h reads it), from which the tests take where a user would double-click: the tips
// that orient the arch and the gum-line points on the buccal and lingual side of
// a tooth. Teeth are numbered by their place along the arch from the midline,
// each side by the patient's side as the arch stands in the program's frame.
#pragma once

#include <QString>

#include <Eigen/Dense>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "KDtree.h"
#include "LabelledScan.h"
#include "Mesh.h"

namespace realscanlabels {

using meshkernel::Mesh;
using meshkernel::point;

// The PLY's face labels on a mesh made of its triangles (as the program read
// them from the STL, which may drop a few): per face, 0 on the gum, else a
// number per tooth colour, found through the face's centroid; empty when the
// file cannot be read or a face is not among its triangles.
inline std::vector<int> faceLabels(const QString& ply, const Mesh& on)
{
    Mesh file;
    std::vector<int> fileLabels;
    if (!labelledscan::readLabelledPly(ply.toStdString(), file, fileLabels)) return {};
    std::vector<point> centroids;
    for (const auto& f : file.faces)
        centroids.push_back((file.vertices[size_t(f[0])] + file.vertices[size_t(f[1])] + file.vertices[size_t(f[2])]) /
                            3.0f);
    const meshkernel::KDtree tree(centroids);
    std::vector<int> labels;
    for (const auto& f : on.faces) {
        const point c = (on.vertices[size_t(f[0])] + on.vertices[size_t(f[1])] + on.vertices[size_t(f[2])]) / 3.0f;
        const int k = tree.closest_to_pt_idx(c.data(), 1e-6f);
        if (k < 0) return {};
        labels.push_back(fileLabels[size_t(k)]);
    }
    return labels;
}

// A labelled tooth: its FDI number, the crown vertex farthest to the occlusal
// side, and the gum-line points a user double-clicks, buccal and lingual.
struct Tooth {
    int fdi = 0;
    point centroid, tip, buccal, lingual;
    bool picked = false;
    // Buccal and lingual picks, the first the middle of the tooth, then a
    // little mesial and distal of it.
    std::vector<std::pair<point, point>> picks;
};

// The arch's frame: up (the crowns of an upper arch point down it, those of a
// lower arch up it), the front, and the patient's left = up x front.
struct Frame {
    point up, front, left;
};

inline point flatten(const point& p, const point& up) { return p - up * meshkernel::dot(p, up); }

// Per tooth label, the centroid of its faces' corners, for the crowns of more
// than 100 faces (a few labelled faces apart are no crown).
inline std::map<int, point> crownCentres(const Mesh& m, const std::vector<int>& labels)
{
    std::map<int, point> sum;
    std::map<int, float> count;
    for (size_t f = 0; f < m.faces.size(); ++f)
        if (labels[f])
            for (int k = 0; k < 3; ++k) {
                sum[labels[f]] += m.vertices[size_t(m.faces[f][k])];
                count[labels[f]] += 1.0f;
            }
    std::map<int, point> centres;
    for (const auto& [l, s] : sum)
        if (count[l] > 300.0f) centres[l] = s / count[l];
    return centres;
}

// The frame of a labelled arch in any pose: the occlusal axis is the direction
// of least spread, turned from the gum to the crowns; the front points away
// from the open end of the horseshoe (the widest gap between the crowns seen
// round their mean), which holds on wide and round arches as well as on long
// ones.
inline Frame frameOf(const Mesh& m, const std::vector<int>& labels, bool upper)
{
    const Eigen::Vector3d axis = labelledscan::crownwardAxis(m, labels);
    const point crownward{float(axis[0]), float(axis[1]), float(axis[2])};
    Frame frame;
    frame.up = upper ? -crownward : crownward;
    std::vector<point> centres;
    point mean(0, 0, 0);
    for (const auto& [l, c] : crownCentres(m, labels)) {
        centres.push_back(flatten(c, frame.up));
        mean += centres.back();
    }
    mean = mean / float(centres.size());
    // Any two directions square to up, to measure angles in.
    const point u = meshkernel::normalized(flatten(centres.front() - mean, frame.up));
    const point v = meshkernel::cross(frame.up, u);
    std::vector<float> angles;
    for (const point& c : centres) angles.push_back(std::atan2(meshkernel::dot(c - mean, v), meshkernel::dot(c - mean, u)));
    std::sort(angles.begin(), angles.end());
    float widest = -1.0f, back = 0.0f;
    for (size_t i = 0; i < angles.size(); ++i) {
        const float a = angles[i], b = i + 1 < angles.size() ? angles[i + 1] : angles[0] + float(2.0 * M_PI);
        if (b - a > widest) widest = b - a, back = 0.5f * (a + b);
    }
    frame.front = -(u * std::cos(back) + v * std::sin(back));
    frame.left = meshkernel::cross(frame.up, frame.front);
    return frame;
}

// The labelled teeth of an arch, numbered in the given frame, with their tips
// and gum-line picks: the crown's border vertices next to the gum, the outermost
// and innermost near the bucco-lingual line through its centroid.
inline std::map<int, Tooth> teethOf(const Mesh& m, const std::vector<int>& labels, bool upper, const Frame& frame)
{
    std::map<int, Tooth> byLabel;
    for (const auto& [l, c] : crownCentres(m, labels)) byLabel[l].centroid = c;
    // Positions from the midline on each side: by the angle around the arch
    // seen from a point behind the incisors.
    point front(0, 0, 0);
    for (const auto& [l, t] : byLabel) front += t.centroid;
    front = front / float(byLabel.size());
    std::vector<std::pair<float, int>> right, left;
    for (const auto& [l, t] : byLabel) {
        const point d = flatten(t.centroid - front, frame.up);
        const float angle = std::atan2(meshkernel::dot(d, frame.left), meshkernel::dot(d, frame.front));
        (angle < 0 ? right : left).push_back({std::fabs(angle), l});
    }
    std::sort(right.begin(), right.end());
    std::sort(left.begin(), left.end());
    for (size_t i = 0; i < right.size(); ++i) byLabel[right[i].second].fdi = (upper ? 10 : 40) + int(i) + 1;
    for (size_t i = 0; i < left.size(); ++i) byLabel[left[i].second].fdi = (upper ? 20 : 30) + int(i) + 1;

    const point occlusal = upper ? -frame.up : frame.up;
    std::vector<std::set<int>> labelsAt(m.vertices.size());
    for (size_t f = 0; f < m.faces.size(); ++f)
        for (int k = 0; k < 3; ++k) labelsAt[size_t(m.faces[f][k])].insert(labels[f]);
    std::map<int, float> tipHeight;
    for (size_t f = 0; f < m.faces.size(); ++f) {
        auto it = byLabel.find(labels[f]);
        if (it == byLabel.end()) continue;
        for (int k = 0; k < 3; ++k) {
            const point& p = m.vertices[size_t(m.faces[f][k])];
            const float h = meshkernel::dot(p, occlusal);
            if (!tipHeight.count(labels[f]) || h > tipHeight[labels[f]]) tipHeight[labels[f]] = h, it->second.tip = p;
        }
    }
    // Along the arch from the right end to the left end.
    std::vector<int> chain;
    for (auto it = right.rbegin(); it != right.rend(); ++it) chain.push_back(it->second);
    for (const auto& e : left) chain.push_back(e.second);
    std::map<int, Tooth> teeth;
    for (size_t i = 0; i < chain.size(); ++i) {
        Tooth& t = byLabel[chain[i]];
        const int l = chain[i];
        // Out of the arch: square to the arch through the neighbours.
        const point tangent = flatten(byLabel[chain[std::min(i + 1, chain.size() - 1)]].centroid -
                                          byLabel[chain[i == 0 ? 0 : i - 1]].centroid,
                                      frame.up);
        point out = meshkernel::normalized(meshkernel::cross(tangent, frame.up));
        if (meshkernel::dot(out, t.centroid - front) < 0) out = -out;
        // The border where it runs at the gum line: not higher than a little
        // above its median height (labels that climb the gum are left out).
        std::vector<size_t> border;
        std::vector<float> heights;
        for (size_t v = 0; v < m.vertices.size(); ++v)
            if (labelsAt[v].count(0) && labelsAt[v].count(l)) {
                border.push_back(v);
                heights.push_back(meshkernel::dot(m.vertices[v] - t.tip, frame.up) * (upper ? 1.0f : -1.0f));
            }
        if (border.empty()) continue;
        std::vector<float> sorted = heights;
        std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
        const float highest = sorted[sorted.size() / 2] + 3.0f;
        // The bucco-lingual line through the centroid, then through points a
        // little mesial and distal of it: the places a user tries in turn.
        const point along = meshkernel::normalized(tangent);
        for (float shift : {0.0f, 1.5f, -1.5f}) {
            const point centre = t.centroid + along * shift;
            float best = -1e9f, worst = 1e9f;
            point buccal, lingual;
            bool found = false;
            for (float band = 0.8f; band < 6.0f && !found; band += 0.4f) {
                for (size_t k = 0; k < border.size(); ++k) {
                    if (heights[k] > highest) continue;
                    const point& p = m.vertices[border[k]];
                    const point d = flatten(p - centre, frame.up);
                    if (meshkernel::len(d - out * meshkernel::dot(d, out)) > band) continue;
                    const float s = meshkernel::dot(d, out);
                    if (s > best) best = s, buccal = p;
                    if (s < worst) worst = s, lingual = p;
                }
                found = best - worst > 3.0f;
            }
            if (found) t.picks.push_back({buccal, lingual});
        }
        t.picked = !t.picks.empty();
        if (t.picked) t.buccal = t.picks[0].first, t.lingual = t.picks[0].second;
        teeth[t.fdi] = t;
    }
    return teeth;
}

// A labelled arch turned into the program's frame as the orientation step
// leaves it (up +y, the front +z, the patient's left +x), centred across and
// moved so that its crowns' tips reach y = tipLevel (the lowest on an upper arch,
// the highest on a lower one). The face labels stay valid: the faces keep their
// order.
inline Mesh* posedCopy(const Mesh& scan, const std::vector<int>& labels, bool upper, float tipLevel)
{
    const Frame f = frameOf(scan, labels, upper);
    auto* m = new Mesh(scan);
    for (point& v : m->vertices)
        v = point(meshkernel::dot(v, f.left), meshkernel::dot(v, f.up), meshkernel::dot(v, f.front));
    m->need_bbox(true);
    const point c = (m->bbox.min + m->bbox.max) * 0.5f;
    float tip = upper ? 1e9f : -1e9f;
    for (size_t i = 0; i < m->faces.size(); ++i)
        if (labels[i])
            for (int k = 0; k < 3; ++k) {
                const float y = m->vertices[size_t(m->faces[i][k])][1];
                tip = upper ? std::min(tip, y) : std::max(tip, y);
            }
    for (point& v : m->vertices) v = v - point(c[0], tip - tipLevel, c[2]);
    m->normals.clear();
    m->need_normals(true);
    m->need_bbox(true);
    return m;
}

// The rearmost and the second rearmost tooth of a quadrant up to its first molar.
inline std::pair<int, int> posterior(const std::map<int, Tooth>& teeth, int quadrant)
{
    std::vector<int> present;
    for (int p = 6; p >= 3; --p)
        if (teeth.count(quadrant * 10 + p)) present.push_back(quadrant * 10 + p);
    return {present.size() > 0 ? present[0] : 0, present.size() > 1 ? present[1] : 0};
}

// The five reference points of the orientation step, where a user
// double-clicks them on the arch as it stands: the interincisal point (the
// midpoint of the central incisors' tips taken to its nearest vertex), then the
// tips of the first molar and the premolar before it on each side, in the order
// the prompts name them (first posterior right, second and third posterior
// left, fourth posterior right); false when the labels lack a tooth they need.
inline bool orientationPicks(const Mesh& arch, const std::vector<int>& labels, bool upper, std::array<point, 5>& picks)
{
    const std::map<int, Tooth> teeth = teethOf(arch, labels, upper, frameOf(arch, labels, upper));
    const int right = upper ? 1 : 4, left = upper ? 2 : 3;
    if (!teeth.count(right * 10 + 1) || !teeth.count(left * 10 + 1)) return false;
    const auto r = posterior(teeth, right), l = posterior(teeth, left);
    if (!r.second || !l.second) return false;
    const point incisal = (teeth.at(right * 10 + 1).tip + teeth.at(left * 10 + 1).tip) * 0.5f;
    const meshkernel::KDtree tree(arch.vertices);
    const int k = tree.closest_to_pt_idx(incisal.data(), 25.0f);
    if (k < 0) return false;
    picks = {arch.vertices[size_t(k)], teeth.at(r.first).tip, teeth.at(l.first).tip, teeth.at(l.second).tip,
             teeth.at(r.second).tip};
    return true;
}

}  // namespace realscanlabels
