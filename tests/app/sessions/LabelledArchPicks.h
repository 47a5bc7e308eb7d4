// The five reference points of the orientation step on a labelled real arch,
// where a user double-clicks them: the interincisal point, then the tips of the
// first molar and the premolar before it on each side, in the order the
// prompts name them (first posterior right, second and third posterior left,
// fourth posterior right). The teeth are numbered from the scan's own labels
// (RealScanLabels.h) in a frame whose front is found from the horseshoe's open
// end, which holds on wide and round arches as well.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "KDtree.h"
#include "Mesh.h"
#include "RealScanLabels.h"

namespace archpicks {

using meshkernel::Mesh;
using meshkernel::point;

// The frame of a labelled arch: the occlusal axis as the labels give it, the
// front opposite the open end of the horseshoe (the widest gap between the
// crowns seen round their mean).
inline realscanlabels::Frame archFrame(const Mesh& m, const std::vector<int>& labels, bool upper)
{
    realscanlabels::Frame frame = realscanlabels::frameOf(m, labels, upper);
    std::vector<point> centres;
    point mean(0, 0, 0);
    for (const auto& [l, c] : realscanlabels::crownCentres(m, labels)) {
        centres.push_back(realscanlabels::flatten(c, frame.up));
        mean += centres.back();
    }
    mean = mean / float(centres.size());
    // Any two directions square to up, to measure angles in.
    const point u = meshkernel::normalized(realscanlabels::flatten(centres.front() - mean, frame.up));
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

// The rearmost and the second rearmost tooth of a quadrant up to its first molar.
inline std::pair<int, int> posterior(const std::map<int, realscanlabels::Tooth>& teeth, int quadrant)
{
    std::vector<int> present;
    for (int p = 6; p >= 3; --p)
        if (teeth.count(quadrant * 10 + p)) present.push_back(quadrant * 10 + p);
    return {present.size() > 0 ? present[0] : 0, present.size() > 1 ? present[1] : 0};
}

// The five picks on the arch as it stands (vertices of it: the midpoint of the
// central incisors' tips is taken to its nearest vertex); false when the labels
// lack a tooth the picks need.
inline bool orientationPicks(const Mesh& arch, const std::vector<int>& labels, bool upper, std::array<point, 5>& picks)
{
    const realscanlabels::Frame frame = archFrame(arch, labels, upper);
    const std::map<int, realscanlabels::Tooth> teeth = realscanlabels::teethOf(arch, labels, upper, frame);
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

}  // namespace archpicks
