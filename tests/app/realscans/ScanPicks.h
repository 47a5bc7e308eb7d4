// Where a user double-clicks on a real scan, worked out from the scan itself:
// for a labelled scan (an ASCII PLY whose faces carry one colour per tooth
// position, white on the gum) every pick comes from its tooth labels; a scan
// without labels brings its hand-measured table (RealScanTable.h). All points
// are in the frame of the scan's file (millimetres), each with the outward
// normal of the surface there (the side a user looks at it from). A pick the
// labels cannot give carries the reason instead, and the cell that needs it
// fails with it.
//
// The dataset colours one tooth position alike in every scan (the table
// below), so a missing tooth leaves its neighbours' numbers as they are. The
// arch's frame comes from the numbered teeth: the front from the molars to
// the incisors, the patient's left from the right teeth to the left ones, up
// square to both; the crowns' side (the least spread of the scan, turned to
// the crowns) must agree with it, or the labels are mirrored and every pick
// fails.
#pragma once

#include <Eigen/Dense>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Mesh.h"
#include "RealScanTable.h"

namespace realscan {

using meshkernel::Mesh;
using meshkernel::point;

// A point to double-click and the outward normal of the surface there; or the
// reason it cannot be given.
struct Pick {
    point at{0, 0, 0};
    point normal{0, 0, 0};
    std::string why;  // empty when the pick is given
    explicit operator bool() const { return why.empty(); }
    static Pick missing(std::string reason)
    {
        Pick p;
        p.why = std::move(reason);
        return p;
    }
};

// A crown a band goes round: a point on its axis at mid-height of the crown
// and the radius of the ring painted round it.
struct BandMolar {
    int tooth = 0;
    point centre{0, 0, 0};
    float radius = 0;
    std::string why;
    explicit operator bool() const { return why.empty(); }
};

// A tooth as the workflows pick it: its gum-line points in the middle of its
// buccal and lingual side, its tip and its crown's centre.
struct ToothPicks {
    int tooth = 0;
    Pick buccal, lingual;
    point tip{0, 0, 0}, centre{0, 0, 0};
};

struct ScanPicks {
    std::string why;  // the scan's labels could not be read (then every pick fails with it)
    bool upper = true;
    bool labelled = false;
    point occlusal{0, 1, 0};  // the direction the crowns point to
    point front{1, 0, 0};     // from the molars to the incisors
    point left{0, 0, 1};      // the patient's left
    // The orientation's picks: the interincisal point, then the posterior
    // points right, left, left, right (the rearmost pair first).
    Pick incisal;
    Pick posterior[4];
    BandMolar bandMolar[2];  // the patient's right first molar, then the left one
    Pick tads[4];            // palatal sites: anterior right, anterior left, posterior right, posterior left
    std::map<int, ToothPicks> teeth;  // by tooth number (FDI)

    const ToothPicks* tooth(int fdi) const
    {
        auto it = teeth.find(fdi);
        return it == teeth.end() ? nullptr : &it->second;
    }
};

namespace labels {

// The tooth position of each colour of the dataset (FDI numbers, upper then lower).
struct Colour {
    std::uint32_t rgb;
    int upper, lower;
};
inline int toothOfColour(std::uint32_t rgb, bool upper)
{
    static const std::vector<std::pair<std::uint32_t, int>> upperTable = {
        {0xff0000, 11}, {0x0000ff, 12}, {0x00ff00, 13}, {0xffff00, 14}, {0x00ffff, 15}, {0xff00ff, 16},
        {0x1e90ff, 17}, {0x00ff7f, 18}, {0x7fff00, 21}, {0xfff68f, 22}, {0x3cb371, 23}, {0xff6a6a, 24},
        {0x836fff, 25}, {0xffd39b, 26}, {0xff6347, 27}, {0x9b30ff, 28}};
    static const std::vector<std::pair<std::uint32_t, int>> lowerTable = {
        {0x8b0000, 41}, {0x90ee90, 42}, {0x008b8b, 43}, {0x00008b, 44}, {0x8b008b, 45}, {0xff69b4, 46},
        {0xe6e6fa, 47}, {0xffe4b5, 48}, {0xff3030, 31}, {0x00bfff, 32}, {0xffa500, 33}, {0xcaff70, 34},
        {0xc8ffff, 35}, {0xffe4ff, 36}, {0xff9bff, 37}, {0xff4500, 38}};
    for (const auto& [c, t] : upper ? upperTable : lowerTable)
        if (c == rgb) return t;
    return -1;
}

// An ASCII PLY with x y z first on each vertex line and per face its three
// indices and a colour; per face the tooth number (0 on the gum, -1 for a
// colour that is no tooth of the jaw). False with the reason otherwise.
inline bool readColouredPly(const std::string& path, bool upper, Mesh& mesh, std::vector<int>& tooth, std::string& why)
{
    std::ifstream in(path);
    if (!in) return why = "no labelled file " + path, false;
    std::string line;
    size_t nv = 0, nf = 0;
    bool ascii = false, colours = false, inFace = false;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string w;
        s >> w;
        if (w == "format") {
            std::string f;
            s >> f;
            ascii = f == "ascii";
        } else if (w == "element") {
            std::string what;
            size_t n = 0;
            s >> what >> n;
            inFace = what == "face";
            (inFace ? nf : nv) = n;
        } else if (w == "property" && inFace && line.find("red") != std::string::npos) {
            colours = true;
        } else if (w == "end_header") {
            break;
        }
    }
    if (!ascii) return why = "its PLY is not ASCII", false;
    if (!colours) return why = "its faces carry no colours", false;
    if (!nv || !nf) return why = "its PLY holds no triangles", false;
    mesh = Mesh();
    mesh.vertices.resize(nv);
    for (size_t i = 0; i < nv; ++i) {
        if (!std::getline(in, line)) return why = "its PLY ends early", false;
        std::istringstream s(line);
        s >> mesh.vertices[i][0] >> mesh.vertices[i][1] >> mesh.vertices[i][2];
    }
    tooth.clear();
    for (size_t i = 0; i < nf; ++i) {
        if (!std::getline(in, line)) return why = "its PLY ends early", false;
        std::istringstream s(line);
        int n = 0, a = 0, b = 0, c = 0, r = 0, g = 0, bl = 0;
        s >> n >> a >> b >> c >> r >> g >> bl;
        if (n != 3 || a < 0 || b < 0 || c < 0 || size_t(std::max({a, b, c})) >= nv)
            return why = "its PLY holds a face that is no triangle of its vertices", false;
        mesh.faces.push_back(Mesh::Face(a, b, c));
        const std::uint32_t rgb = (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(bl);
        tooth.push_back(rgb == 0xffffff ? 0 : toothOfColour(rgb, upper));
    }
    return true;
}

inline point flat(const point& p, const point& up) { return p - up * meshkernel::dot(p, up); }

inline point faceNormal(const Mesh& m, size_t f)
{
    const point& a = m.vertices[size_t(m.faces[f][0])];
    return meshkernel::cross(m.vertices[size_t(m.faces[f][1])] - a, m.vertices[size_t(m.faces[f][2])] - a);
}

// The outward normal of the scan round a vertex (its faces' area vectors).
inline point normalAt(const Mesh& m, const std::vector<std::vector<int>>& facesOf, size_t v)
{
    point n(0, 0, 0);
    for (int f : facesOf[v]) n += faceNormal(m, size_t(f));
    return meshkernel::normalized(n);
}

// The nearest hit of a ray on the scan: the face, or -1.
inline int castRay(const Mesh& m, const point& from, const point& dir, point& hit)
{
    int best = -1;
    float bestT = 1e30f;
    for (size_t f = 0; f < m.faces.size(); ++f) {
        const point& a = m.vertices[size_t(m.faces[f][0])];
        const point e1 = m.vertices[size_t(m.faces[f][1])] - a, e2 = m.vertices[size_t(m.faces[f][2])] - a;
        const point pv = meshkernel::cross(dir, e2);
        const float det = meshkernel::dot(e1, pv);
        if (std::fabs(det) < 1e-12f) continue;
        const point tv = from - a;
        const float u = meshkernel::dot(tv, pv) / det;
        if (u < 0 || u > 1) continue;
        const point qv = meshkernel::cross(tv, e1);
        const float v = meshkernel::dot(dir, qv) / det;
        if (v < 0 || u + v > 1) continue;
        const float t = meshkernel::dot(e2, qv) / det;
        if (t > 0 && t < bestT) bestT = t, best = int(f);
    }
    if (best >= 0) hit = from + dir * bestT;
    return best;
}

// The occlusal axis of a labelled scan: its direction of least spread,
// turned from the gum to the crowns.
inline point crownward(const Mesh& m, const std::vector<int>& tooth)
{
    Eigen::Vector3d centre = Eigen::Vector3d::Zero();
    for (const point& p : m.vertices) centre += Eigen::Vector3d(p[0], p[1], p[2]);
    centre /= double(m.vertices.size());
    Eigen::Matrix3d cov = Eigen::Matrix3d::Zero();
    for (const point& p : m.vertices) {
        const Eigen::Vector3d d = Eigen::Vector3d(p[0], p[1], p[2]) - centre;
        cov += d * d.transpose();
    }
    const Eigen::Vector3d a = Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d>(cov).eigenvectors().col(0);
    point axis{float(a[0]), float(a[1]), float(a[2])};
    point teeth(0, 0, 0), gum(0, 0, 0);
    float nt = 0, ng = 0;
    for (size_t f = 0; f < m.faces.size(); ++f)
        for (int k = 0; k < 3; ++k) {
            const point& p = m.vertices[size_t(m.faces[f][k])];
            if (tooth[f] > 0)
                teeth += p, nt += 1;
            else
                gum += p, ng += 1;
        }
    if (nt > 0 && ng > 0 && meshkernel::dot(teeth / nt - gum / ng, axis) < 0) axis = -axis;
    return axis;
}

}  // namespace labels

// Every pick of a labelled scan, from its PLY.
inline ScanPicks picksFromLabels(const std::string& ply, bool upper)
{
    using namespace labels;
    ScanPicks s;
    s.upper = upper;
    s.labelled = true;
    Mesh m;
    std::vector<int> tooth;
    if (!readColouredPly(ply, upper, m, tooth, s.why)) return s;
    const size_t nv = m.vertices.size();
    std::vector<std::vector<int>> facesOf(nv);
    for (size_t f = 0; f < m.faces.size(); ++f)
        for (int k = 0; k < 3; ++k) facesOf[size_t(m.faces[f][k])].push_back(int(f));

    // The crowns: their faces' corners, for those of 30 faces or more.
    std::map<int, std::vector<size_t>> crownFaces;
    for (size_t f = 0; f < m.faces.size(); ++f)
        if (tooth[f] > 0) crownFaces[tooth[f]].push_back(f);
    std::map<int, point> centre;
    for (auto it = crownFaces.begin(); it != crownFaces.end();) {
        if (it->second.size() < 30) {
            it = crownFaces.erase(it);
            continue;
        }
        point c(0, 0, 0);
        for (size_t f : it->second)
            for (int k = 0; k < 3; ++k) c += m.vertices[size_t(m.faces[f][k])];
        centre[it->first] = c / float(3 * it->second.size());
        ++it;
    }
    if (crownFaces.size() < 4) {
        s.why = "its labels hold fewer than four crowns";
        return s;
    }
    const int q1 = upper ? 10 : 40, q2 = upper ? 20 : 30;  // the patient's right and left quadrants
    // A scan whose colours put a molar in a premolar's place (a premolar
    // missing, the crowns behind it coloured one place forward): the first
    // crown behind the canine at least 1.3 times as large as the smallest
    // premolar of its side is the first molar, and the molars are numbered on
    // from it.
    {
        std::map<int, double> area;
        for (const auto& [t, faces] : crownFaces)
            for (size_t f : faces) area[t] += 0.5 * double(meshkernel::len(faceNormal(m, f)));
        std::map<int, int> renumber;
        for (const int q : {q1, q2}) {
            double smallest = 1e30;
            for (const int k : {4, 5})
                if (area.count(q + k)) smallest = std::min(smallest, area[q + k]);
            int first = 0;
            for (int k = 4; k <= 8 && !first && smallest < 1e30; ++k)
                if (area.count(q + k) && area[q + k] >= 1.3 * smallest) first = k;
            if (first == 5)
                for (int k = 5; k <= 8; ++k)
                    if (area.count(q + k)) renumber[q + k] = q + k + 1;
        }
        if (!renumber.empty()) {
            for (int& t : tooth)
                if (renumber.count(t)) t = renumber[t];
            std::map<int, std::vector<size_t>> faces;
            std::map<int, point> centres;
            for (auto& [t, f] : crownFaces) faces[renumber.count(t) ? renumber[t] : t] = std::move(f);
            for (auto& [t, c] : centre) centres[renumber.count(t) ? renumber[t] : t] = c;
            crownFaces = std::move(faces);
            centre = std::move(centres);
        }
    }
    auto meanOf = [&](auto keep, point& out) {
        point sum(0, 0, 0);
        int n = 0;
        for (const auto& [t, c] : centre)
            if (keep(t)) sum += c, ++n;
        if (n) out = sum / float(n);
        return n > 0;
    };
    // The frame from the numbered teeth.
    point anterior, posterior, right, leftSide;
    if (!meanOf([](int t) { return t % 10 <= 2; }, anterior) || !meanOf([](int t) { return t % 10 >= 6; }, posterior)) {
        s.why = "its labels hold no incisor or no molar to tell the front of the arch";
        return s;
    }
    if (!meanOf([&](int t) { return t / 10 == q1 / 10; }, right) || !meanOf([&](int t) { return t / 10 == q2 / 10; }, leftSide)) {
        s.why = "its labels hold teeth on one side only";
        return s;
    }
    const point toCrowns = crownward(m, tooth);
    point front = meshkernel::normalized(point(anterior - posterior));
    point left = leftSide - right;
    left = meshkernel::normalized(point(left - front * meshkernel::dot(left, front)));
    const point up = meshkernel::cross(front, left);  // left = up x front
    // Up is away from the crowns of an upper arch and toward those of a lower one.
    if (meshkernel::dot(up, upper ? -toCrowns : toCrowns) < 0.5f) {
        s.why = "its labels' sides disagree with the side its crowns face (a mirrored scan?)";
        return s;
    }
    const point occlusal = upper ? -up : up;
    front = meshkernel::normalized(flat(front, up));
    left = meshkernel::cross(up, front);
    s.occlusal = occlusal;
    s.front = front;
    s.left = left;

    // Tips: the crown vertex farthest to the occlusal side.
    std::map<int, size_t> tipVertex;
    for (const auto& [t, faces] : crownFaces) {
        float best = -1e30f;
        for (size_t f : faces)
            for (int k = 0; k < 3; ++k) {
                const size_t v = size_t(m.faces[f][k]);
                const float h = meshkernel::dot(m.vertices[v], occlusal);
                if (h > best) best = h, tipVertex[t] = v;
            }
    }
    auto tipPick = [&](int t) {
        Pick p;
        p.at = m.vertices[tipVertex[t]];
        p.normal = normalAt(m, facesOf, tipVertex[t]);
        return p;
    };
    auto has = [&](int t) { return crownFaces.count(t) > 0; };
    auto firstOf = [&](std::initializer_list<int> ts) {
        for (int t : ts)
            if (has(t)) return t;
        return 0;
    };
    auto name = [](int t) { return std::to_string(t); };

    // The interincisal point: the crown vertex of the central incisors nearest
    // to the middle of their tips.
    {
        const int a = q1 + 1, b = q2 + 1;
        if (!has(a) || !has(b)) {
            s.incisal = Pick::missing("the interincisal point needs both central incisors (" + name(a) + ", " +
                                      name(b) + ") among the labels");
        } else {
            const point mid = (m.vertices[tipVertex[a]] + m.vertices[tipVertex[b]]) * 0.5f;
            size_t best = tipVertex[a];
            float d = 1e30f;
            for (int t : {a, b})
                for (size_t f : crownFaces[t])
                    for (int k = 0; k < 3; ++k) {
                        const size_t v = size_t(m.faces[f][k]);
                        if (meshkernel::dist2(m.vertices[v], mid) < d) d = meshkernel::dist2(m.vertices[v], mid), best = v;
                    }
            s.incisal.at = m.vertices[best];
            s.incisal.normal = normalAt(m, facesOf, best);
        }
    }
    // The posterior points: the tips of the first molars (else the second
    // ones), right then left, then of the second premolars (else the first
    // ones), left then right.
    {
        const int rearR = firstOf({q1 + 6, q1 + 7}), rearL = firstOf({q2 + 6, q2 + 7});
        const int frontL = firstOf({q2 + 5, q2 + 4}), frontR = firstOf({q1 + 5, q1 + 4});
        const std::pair<int, std::string> which[4] = {
            {rearR, "the first posterior right point needs " + name(q1 + 6) + " or " + name(q1 + 7)},
            {rearL, "the second posterior left point needs " + name(q2 + 6) + " or " + name(q2 + 7)},
            {frontL, "the third posterior left point needs " + name(q2 + 5) + " or " + name(q2 + 4)},
            {frontR, "the fourth posterior right point needs " + name(q1 + 5) + " or " + name(q1 + 4)}};
        for (int k = 0; k < 4; ++k)
            s.posterior[k] = which[k].first ? tipPick(which[k].first) : Pick::missing(which[k].second + " among the labels");
    }

    // Gum-line points: the crown's border with the gum, outermost and
    // innermost near the bucco-lingual line through its centre.
    std::vector<std::set<int>> toothAt(nv);
    for (size_t f = 0; f < m.faces.size(); ++f)
        for (int k = 0; k < 3; ++k) toothAt[size_t(m.faces[f][k])].insert(tooth[f]);
    std::vector<int> chain;  // along the arch from the right end to the left end
    for (int k = 8; k >= 1; --k)
        if (has(q1 + k)) chain.push_back(q1 + k);
    for (int k = 1; k <= 8; ++k)
        if (has(q2 + k)) chain.push_back(q2 + k);
    point archCentre(0, 0, 0);
    for (int t : chain) archCentre += centre[t];
    archCentre = archCentre / float(chain.size());
    for (size_t i = 0; i < chain.size(); ++i) {
        const int t = chain[i];
        ToothPicks tp;
        tp.tooth = t;
        tp.centre = centre[t];
        tp.tip = m.vertices[tipVertex[t]];
        const point tangent =
            flat(centre[chain[std::min(i + 1, chain.size() - 1)]] - centre[chain[i == 0 ? 0 : i - 1]], up);
        point out = meshkernel::normalized(meshkernel::cross(tangent, up));
        if (meshkernel::dot(out, flat(centre[t] - archCentre, up)) < 0) out = -out;
        // A premolar's or molar's buccal side is the broad face a user looks
        // at. Beside a gap in the row the neighbours' centres tell its
        // direction badly (a missing second premolar joins the first premolar
        // to the first molar, and a second molar flared buccally turns the line
        // further: the picks of the first molar fell on its mesial and distal
        // corners): there it is the mean of the crown's steep faces turned
        // that way.
        auto adjacent = [](int a, int b) {
            return a / 10 == b / 10 ? std::abs(a % 10 - b % 10) == 1 : a % 10 == 1 && b % 10 == 1;
        };
        const bool besideAGap =
            (i > 0 && !adjacent(chain[i - 1], t)) || (i + 1 < chain.size() && !adjacent(t, chain[i + 1]));
        if (t % 10 >= 4 && besideAGap) {
            for (int pass = 0; pass < 3; ++pass) {
                point sum(0, 0, 0);
                for (size_t f : crownFaces[t]) {
                    const point n = faceNormal(m, f);
                    const point h = flat(n, up);
                    const float whole = meshkernel::len(n), across = meshkernel::len(h);
                    if (across < 0.7f * whole || meshkernel::dot(h, out) < 0.7f * across) continue;
                    sum += h;
                }
                if (meshkernel::len(sum) > 0.0f) out = meshkernel::normalized(sum);
            }
        }
        std::vector<size_t> border;
        std::vector<float> depth;  // from the tip toward the gum
        for (size_t v = 0; v < nv; ++v)
            if (toothAt[v].count(0) && toothAt[v].count(t)) {
                border.push_back(v);
                depth.push_back(meshkernel::dot(tp.tip - m.vertices[v], occlusal));
            }
        const std::string gum = "the gum line of " + name(t);
        if (border.size() < 6) {
            tp.buccal = tp.lingual = Pick::missing(gum + ": its crown's labels do not meet the gum's");
            s.teeth[t] = tp;
            continue;
        }
        // Labels that climb the gum between the teeth are left out: no deeper
        // than a little beyond the border's median depth.
        std::vector<float> sorted = depth;
        std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
        const float deepest = sorted[sorted.size() / 2] + 3.0f;
        const point along = meshkernel::normalized(meshkernel::cross(up, out));
        float best = -1e9f, worst = 1e9f;
        size_t bv = 0, lv = 0;
        bool found = false;
        for (float band = 0.8f; band < 6.0f && !found; band += 0.4f) {
            for (size_t k = 0; k < border.size(); ++k) {
                if (depth[k] > deepest) continue;
                const point d = flat(m.vertices[border[k]] - centre[t], up);
                if (std::fabs(meshkernel::dot(d, along)) > band) continue;
                const float o = meshkernel::dot(d, out);
                if (o > best) best = o, bv = border[k];
                if (o < worst) worst = o, lv = border[k];
            }
            found = best - worst > 3.0f;
        }
        if (found) {
            // The buccal point half way along the tooth, where the labial gum
            // line runs deepest: the outermost border vertex near the
            // bucco-lingual line, whatever its depth, when it lies 3 mm out
            // from the lingual one. A proclined incisor's labial gum line lies
            // far deeper than its lingual gum line and its papillae, past the
            // depth cut above, and a wider search takes the gum line rising to
            // a contact instead (a central incisor's mesial corner stands out
            // of the arch). Near that line no label climbs between the teeth.
            float mid = -1e9f;
            size_t mv = bv;
            for (size_t k = 0; k < border.size(); ++k) {
                const point d = flat(m.vertices[border[k]] - centre[t], up);
                if (std::fabs(meshkernel::dot(d, along)) > 0.8f) continue;
                if (const float o = meshkernel::dot(d, out); o > mid) mid = o, mv = border[k];
            }
            if (mid - worst > 3.0f) bv = mv;
        }
        if (!found) {
            tp.buccal = tp.lingual = Pick::missing(gum + ": no buccal and lingual border 3 mm apart");
        } else {
            tp.buccal.at = m.vertices[bv];
            tp.buccal.normal = normalAt(m, facesOf, bv);
            tp.lingual.at = m.vertices[lv];
            tp.lingual.normal = normalAt(m, facesOf, lv);
        }
        s.teeth[t] = tp;
    }

    // The bands go round the first molars: the ring at mid-height of the
    // crown (3 mm from its tip), a little inside its border with the gum.
    for (int side = 0; side < 2; ++side) {
        const int t = (side == 0 ? q1 : q2) + 6;
        BandMolar& b = s.bandMolar[side];
        b.tooth = t;
        if (!has(t)) {
            b.why = "the band of " + name(t) + " needs " + name(t) + " among the labels";
            continue;
        }
        const point tip = m.vertices[tipVertex[t]];
        b.centre = flat(centre[t], up) + up * meshkernel::dot(tip - occlusal * 3.0f, up);
        std::vector<float> r;
        for (size_t v = 0; v < nv; ++v)
            if (toothAt[v].count(0) && toothAt[v].count(t)) r.push_back(meshkernel::len(flat(m.vertices[v] - centre[t], up)));
        if (r.size() < 6) {
            b.why = "the band of " + name(t) + ": its crown's labels do not meet the gum's";
            continue;
        }
        std::nth_element(r.begin(), r.begin() + long(r.size() / 2), r.end());
        b.radius = std::clamp(r[r.size() / 2] * 0.76f, 3.0f, 5.0f);
    }

    // The palatal sites of the TADs (upper arches): the anterior pair beside
    // the first premolars, the posterior pair between the second premolars
    // and the first molars, each about a third of the way from the midline to
    // the teeth's palatal gum line, on the palate straight above.
    const char* siteName[4] = {"anterior right", "anterior left", "posterior right", "posterior left"};
    auto lingualOf = [&](std::initializer_list<int> ts, point& out) {
        for (int t : ts)
            if (const ToothPicks* tp = s.tooth(t); tp && tp->lingual) return out = tp->lingual.at, true;
        return false;
    };
    for (int k = 0; k < 4; ++k) {
        const std::string what = std::string("the TAD site ") + siteName[k];
        if (!upper) {
            s.tads[k] = Pick::missing(what + ": a lower arch has no palate");
            continue;
        }
        point r, l;
        bool ok;
        if (k < 2) {
            ok = lingualOf({q1 + 4, q1 + 5, q1 + 3}, r) && lingualOf({q2 + 4, q2 + 5, q2 + 3}, l);
        } else {
            point r2, l2;
            ok = lingualOf({q1 + 6, q1 + 7}, r) && lingualOf({q2 + 6, q2 + 7}, l) && lingualOf({q1 + 5, q1 + 4}, r2) &&
                 lingualOf({q2 + 5, q2 + 4}, l2);
            if (ok) r = r2 + (r - r2) * 0.25f, l = l2 + (l - l2) * 0.25f;
        }
        if (!ok) {
            s.tads[k] = Pick::missing(what + ": the palatal gum lines of the teeth beside it are not among the labels");
            continue;
        }
        const point mid = (r + l) * 0.5f, side = k % 2 == 0 ? r : l;
        point site = flat(mid + (side - mid) * 0.36f, up) + (k < 2 ? front * 1.5f : point(0, 0, 0));
        const float level = meshkernel::dot(mid, up);
        const point from = site + up * level + occlusal * 15.0f;
        point hit;
        const int f = castRay(m, from, -occlusal, hit);
        if (f < 0 || tooth[size_t(f)] != 0 || meshkernel::dot(hit - mid, up) < 2.0f) {
            s.tads[k] = Pick::missing(what + ": the scan holds no palate there");
            continue;
        }
        s.tads[k].at = hit;
        point n = meshkernel::normalized(faceNormal(m, size_t(f)));
        if (meshkernel::dot(n, occlusal) < 0) n = -n;
        s.tads[k].normal = n;
    }
    return s;
}

// The picks of a scan measured by hand (no labels). Its normals are the
// occlusal direction for the tips and the TAD sites, and out of the arch
// (buccal) or into it (lingual) for the gum lines.
inline ScanPicks picksFromTable(const ScanTable& t)
{
    ScanPicks s;
    s.upper = t.upper;
    s.occlusal = meshkernel::normalized(t.occlusal);
    auto at = [&](const point& p, const point& n) {
        Pick k;
        k.at = p;
        k.normal = n;
        return k;
    };
    s.incisal = at(t.incisal, s.occlusal);
    for (int k = 0; k < 4; ++k) s.posterior[k] = at(t.posterior[k], s.occlusal);
    point molars(0, 0, 0);
    for (int k = 0; k < 2; ++k) {
        s.bandMolar[k].tooth = (t.upper ? (k == 0 ? 16 : 26) : (k == 0 ? 46 : 36));
        s.bandMolar[k].centre = t.bandMolar[k].centre;
        s.bandMolar[k].radius = t.bandMolar[k].radius;
        molars += t.bandMolar[k].centre * 0.5f;
    }
    const point up = t.upper ? -s.occlusal : s.occlusal;
    s.front = meshkernel::normalized(labels::flat(t.incisal - molars, up));
    s.left = meshkernel::cross(up, s.front);
    const char* siteName[4] = {"anterior right", "anterior left", "posterior right", "posterior left"};
    for (int k = 0; k < 4; ++k)
        s.tads[k] = t.palate ? at(t.tads[k], s.occlusal)
                             : Pick::missing(std::string("the TAD site ") + siteName[k] + ": the scan holds no palate");
    for (const TablePicks& tp : t.teeth) {
        ToothPicks p;
        p.tooth = std::stoi(tp.tooth);
        const point out = meshkernel::normalized(labels::flat(tp.buccal - tp.lingual, up));
        p.buccal = at(tp.buccal, out);
        p.lingual = at(tp.lingual, -out);
        p.centre = (tp.buccal + tp.lingual) * 0.5f + s.occlusal * 3.0f;
        p.tip = p.centre + s.occlusal * 3.0f;
        s.teeth[p.tooth] = p;
    }
    return s;
}

// A binary STL of a mesh (the scan's copy posed by the suite).
inline bool writeBinaryStl(const std::string& path, const Mesh& m)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    char header[80] = "posed copy of a scan, written by the real-scan suite";
    std::fwrite(header, 1, 80, f);
    const std::uint32_t n = std::uint32_t(m.faces.size());
    std::fwrite(&n, 4, 1, f);
    for (const auto& face : m.faces) {
        const point nn = meshkernel::normalized(labels::faceNormal(m, size_t(&face - m.faces.data())));
        float buf[12] = {nn[0], nn[1], nn[2]};
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 3; ++c) buf[3 + 3 * k + c] = m.vertices[size_t(face[k])][c];
        std::fwrite(buf, 4, 12, f);
        const std::uint16_t attr = 0;
        std::fwrite(&attr, 2, 1, f);
    }
    return std::fclose(f) == 0;
}

// The lower scan of a mouth posed in occlusion with the upper one, in the
// upper scan's frame, from their labels: the arches' frames made one, the
// middle of the first molars one above the other, the highest lower tip
// `gap` below the lowest upper one. The mesh is the lower scan's, moved.
inline bool poseLowerUnderUpper(const std::string& upperPly, const std::string& lowerPly, Mesh& posed,
                                std::string& why, float gap = 0.5f)
{
    const ScanPicks u = picksFromLabels(upperPly, true), l = picksFromLabels(lowerPly, false);
    if (!u.why.empty()) return why = "the upper scan: " + u.why, false;
    if (!l.why.empty()) return why = "the lower scan: " + l.why, false;
    std::vector<int> tooth;
    if (!labels::readColouredPly(lowerPly, false, posed, tooth, why)) return false;
    auto molarsMid = [](const ScanPicks& s, point& out) {
        if (!s.bandMolar[0] || !s.bandMolar[1]) return false;
        out = (s.tooth(s.bandMolar[0].tooth)->centre + s.tooth(s.bandMolar[1].tooth)->centre) * 0.5f;
        return true;
    };
    point mu, ml;
    if (!molarsMid(u, mu) || !molarsMid(l, ml)) return why = "the first molars of both arches are needed", false;
    const point upU = -u.occlusal, upL = l.occlusal;
    float lowestUpper = 1e30f, highestLower = -1e30f;
    for (const auto& [t, tp] : u.teeth) lowestUpper = std::min(lowestUpper, meshkernel::dot(tp.tip, upU));
    for (const auto& [t, tp] : l.teeth) highestLower = std::max(highestLower, meshkernel::dot(tp.tip, upL));
    const point oU = labels::flat(mu, upU) + upU * (lowestUpper - gap);
    const point oL = labels::flat(ml, upL) + upL * highestLower;
    for (point& p : posed.vertices) {
        const point d = p - oL;
        p = oU + u.left * meshkernel::dot(d, l.left) + upU * meshkernel::dot(d, upL) + u.front * meshkernel::dot(d, l.front);
    }
    return true;
}

}  // namespace realscan
