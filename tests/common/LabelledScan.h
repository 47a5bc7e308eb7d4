// The labelled real arch scans (ASCII PLY arches whose faces carry a colour per
// tooth and white on the gum) as the teeth identification is judged on them: a
// scan turned into the arch frame (up +y, upper crowns pointing -y, lower crowns
// +y, the front +z, the patient's left +x) as the orientation step turns it, up
// being the normal of the plane through the interincisal point and the rearmost
// cusp tip of each side; its teeth numbered by their place along the arch from
// the midline, each side by the patient's side (left = up x anterior); for each
// tooth the picks a user makes on the gum line in the middle of its buccal and
// of its lingual side, and the crown's own frame: its axis, the normal of the
// plane through the labelled crown's gum-line border (pointing to the crown),
// and its buccal side, the outward normal of the arch curve through the crowns,
// square to that axis. The identification of a tooth is judged by how much of
// the labelled crown the cut-out patch covers (and how much of the patch lies
// off the crown) and by how far the fitted tooth frame is from the crown's own.
// Used by the identification benchmark and by the tests that run on the real
// scans when they are there (RealScanFiles.h says where they are); the
// sessions' labels of a scan opened in the program read the same files
// (RealScanLabels.h).
#pragma once

#include <dirent.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <Eigen/Dense>

#include "KDtree.h"
#include "Mesh.h"
#include "TeethTemplates.h"

namespace labelledscan {

using meshkernel::KDtree;
using meshkernel::Mesh;
using meshkernel::point;

struct Scan {
    std::string name;
    bool upper = true;
    std::unique_ptr<Mesh> mesh;
    std::unique_ptr<KDtree> tree;
    std::vector<int> faceLabel;    // 0 gum, otherwise the tooth's label
    std::vector<int> vertexLabel;  // the label all faces around a vertex share, -1 when they differ
    struct Tooth {
        int label = 0;
        int quadrant = 0, position = 0;
        point centroid;
        double area = 0;
        point buccal, lingual;
        bool picked = false;
        // The crown's own frame: the normal of the plane through its gum-line
        // border, to the crown, and its buccal side square to it.
        point axis, buccalSide;
        bool haveAxis = false;
    };
    std::vector<Tooth> teeth;
    // Angle between the up of the orientation picks and the least-spread axis (degrees).
    double upFromSpread = 0;
};

// ASCII PLY with x y z first on each vertex line and, per face, the index list
// followed by a colour.
inline bool readLabelledPly(const std::string& path, Mesh& mesh, std::vector<int>& labels)
{
    std::ifstream in(path);
    std::string line;
    size_t nv = 0, nf = 0;
    bool faceColours = false, inFace = false;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string w;
        s >> w;
        if (w == "element") {
            std::string what;
            size_t n;
            s >> what >> n;
            inFace = what == "face";
            (inFace ? nf : nv) = n;
        } else if (w == "property" && inFace && line.find("red") != std::string::npos) {
            faceColours = true;
        } else if (w == "end_header") {
            break;
        }
    }
    if (!faceColours || !nv || !nf) return false;
    mesh.vertices.resize(nv);
    for (size_t i = 0; i < nv; ++i) {
        std::getline(in, line);
        std::istringstream s(line);
        s >> mesh.vertices[i][0] >> mesh.vertices[i][1] >> mesh.vertices[i][2];
    }
    std::map<int, int> colourLabel;
    for (size_t i = 0; i < nf; ++i) {
        std::getline(in, line);
        std::istringstream s(line);
        int n, a, b, c, r, g, bl;
        s >> n >> a >> b >> c >> r >> g >> bl;
        mesh.faces.push_back(Mesh::Face(a, b, c));
        const int colour = (r << 16) | (g << 8) | bl;
        int label = 0;
        if (colour != 0xffffff) {
            auto it = colourLabel.find(colour);
            if (it == colourLabel.end()) it = colourLabel.emplace(colour, int(colourLabel.size()) + 1).first;
            label = it->second;
        }
        labels.push_back(label);
    }
    return true;
}

// The occlusal axis of a labelled arch in any pose: the direction of least
// spread of its vertices, turned from the gum to the crowns (the mean of the
// labelled faces' corners against the gum's); `mean` takes the vertices' mean.
inline Eigen::Vector3d crownwardAxis(const Mesh& m, const std::vector<int>& faceLabel, Eigen::Vector3d* mean = nullptr)
{
    Eigen::Vector3d centre = Eigen::Vector3d::Zero();
    for (const point& p : m.vertices) centre += Eigen::Vector3d(p[0], p[1], p[2]);
    centre /= double(m.vertices.size());
    Eigen::Matrix3d cov = Eigen::Matrix3d::Zero();
    for (const point& p : m.vertices) {
        const Eigen::Vector3d d = Eigen::Vector3d(p[0], p[1], p[2]) - centre;
        cov += d * d.transpose();
    }
    Eigen::Vector3d axis = Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d>(cov).eigenvectors().col(0);
    Eigen::Vector3d teeth = Eigen::Vector3d::Zero(), gum = Eigen::Vector3d::Zero();
    double nt = 0, ng = 0;
    for (size_t f = 0; f < m.faces.size(); ++f)
        for (int k = 0; k < 3; ++k) {
            const point& p = m.vertices[size_t(m.faces[f][k])];
            (faceLabel[f] ? teeth : gum) += Eigen::Vector3d(p[0], p[1], p[2]);
            (faceLabel[f] ? nt : ng) += 1;
        }
    if ((teeth / nt - gum / ng).dot(axis) < 0) axis = -axis;
    if (mean) *mean = centre;
    return axis;
}

inline double degreesBetween(point a, point b)
{
    meshkernel::normalize(a);
    meshkernel::normalize(b);
    return std::acos(std::clamp(double(dot(a, b)), -1.0, 1.0)) * 180.0 / M_PI;
}

inline double faceArea(const Mesh& m, size_t f)
{
    const point& a = m.vertices[size_t(m.faces[f][0])];
    const point& b = m.vertices[size_t(m.faces[f][1])];
    const point& c = m.vertices[size_t(m.faces[f][2])];
    return 0.5 * double(len(cross(b - a, c - a)));
}

// The scan in the arch frame, its teeth numbered and picked.
inline std::unique_ptr<Scan> loadScan(const std::string& path, const std::string& name)
{
    auto scan = std::make_unique<Scan>();
    scan->name = name;
    scan->upper = name.find("upper") != std::string::npos;
    scan->mesh = std::make_unique<Mesh>();
    if (!readLabelledPly(path, *scan->mesh, scan->faceLabel)) return nullptr;
    Mesh& m = *scan->mesh;

    // Occlusal axis: least spread, from the gum to the crowns.
    Eigen::Vector3d mean;
    const Eigen::Vector3d axis = crownwardAxis(m, scan->faceLabel, &mean);
    // Occlusal onto -y (upper) or +y (lower), by a rotation.
    const Eigen::Vector3d target(0, scan->upper ? -1 : 1, 0);
    const Eigen::Matrix3d r = Eigen::Quaterniond::FromTwoVectors(axis, target).toRotationMatrix();
    for (point& p : m.vertices) {
        const Eigen::Vector3d q = r * (Eigen::Vector3d(p[0], p[1], p[2]) - mean);
        p = point(float(q[0]), float(q[1]), float(q[2]));
    }
    m.need_normals();
    scan->tree = std::make_unique<KDtree>(m.vertices);

    // Teeth: centroids and areas.
    std::map<int, Scan::Tooth> byLabel;
    std::map<int, double> weight;
    for (size_t f = 0; f < m.faces.size(); ++f) {
        const int l = scan->faceLabel[f];
        if (!l) continue;
        Scan::Tooth& t = byLabel[l];
        t.label = l;
        const double a = faceArea(m, f);
        t.area += a;
        const point c = (m.vertices[size_t(m.faces[f][0])] + m.vertices[size_t(m.faces[f][1])] +
                         m.vertices[size_t(m.faces[f][2])]) / 3.0f;
        t.centroid = t.centroid + c * float(a);
    }
    std::vector<Scan::Tooth> teethList;
    for (auto& [l, t] : byLabel) {
        t.centroid = t.centroid / float(t.area);
        if (t.area > 10.0) teethList.push_back(t);
    }
    // Order along the arch: a chain of nearest neighbours from the tooth
    // farthest from the teeth's mean. The midline lies between the two
    // neighbours farthest from the line through the chain's ends; anterior
    // points from the ends' midpoint to there.
    point all(0, 0, 0);
    for (const auto& t : teethList) all = all + t.centroid;
    all = all / float(teethList.size());
    auto flat = [](point d) {
        d[1] = 0;
        return d;
    };
    std::vector<Scan::Tooth> chain;
    {
        size_t start = 0;
        for (size_t i = 0; i < teethList.size(); ++i)
            if (len(flat(teethList[i].centroid - all)) > len(flat(teethList[start].centroid - all))) start = i;
        std::vector<bool> used(teethList.size(), false);
        size_t cur = start;
        for (size_t n = 0; n < teethList.size(); ++n) {
            used[cur] = true;
            chain.push_back(teethList[cur]);
            size_t next = cur;
            float best = 1e9f;
            for (size_t j = 0; j < teethList.size(); ++j)
                if (!used[j] && len(flat(teethList[j].centroid - teethList[cur].centroid)) < best)
                    best = len(flat(teethList[j].centroid - teethList[cur].centroid)), next = j;
            cur = next;
        }
    }
    teethList = chain;
    const point e0 = flat(chain.front().centroid), e1 = flat(chain.back().centroid);
    const point mid = (e0 + e1) * 0.5f;
    const point ends = meshkernel::normalized(point(e1 - e0));
    size_t split = 1;
    float apexDistance = -1;
    for (size_t i = 1; i < chain.size(); ++i) {
        const point m2 = flat(chain[i - 1].centroid + chain[i].centroid) * 0.5f - mid;
        const float d = len(m2 - ends * dot(m2, ends));
        if (d > apexDistance) apexDistance = d, split = i;
    }
    point apex = flat(chain[split - 1].centroid + chain[split].centroid) * 0.5f;
    const point front = meshkernel::normalized(point(apex - mid));
    const point up(0, 1, 0);
    const point left = cross(up, front);
    point inside = (mid + apex) * 0.5f;
    // The chain runs from one side to the other: which one is the right?
    const bool firstIsRight = dot(chain.front().centroid - mid, left) < 0;
    for (size_t i = 0; i < chain.size(); ++i) {
        Scan::Tooth& t = teethList[i];
        const bool beforeSplit = i < split;
        const bool isRight = beforeSplit == firstIsRight;
        t.position = beforeSplit ? int(split - i) : int(i - split + 1);
        t.quadrant = scan->upper ? (isRight ? 1 : 2) : (isRight ? 4 : 3);
    }

    // As the orientation step turns the arch: up is the normal of the plane
    // through the interincisal point (between the incisal tips of the central
    // incisors) and the cusp tip of the rearmost tooth of each side, the tips
    // being the crowns' vertices farthest to the occlusal side.
    {
        const point occlusal(0, scan->upper ? -1.0f : 1.0f, 0);
        std::map<int, point> tip;
        std::map<int, float> tipHeight;
        for (size_t f = 0; f < m.faces.size(); ++f) {
            const int l = scan->faceLabel[f];
            if (!l) continue;
            for (int k = 0; k < 3; ++k) {
                const point& p = m.vertices[size_t(m.faces[f][k])];
                const float h = dot(p, occlusal);
                if (!tipHeight.count(l) || h > tipHeight[l]) tipHeight[l] = h, tip[l] = p;
            }
        }
        const Scan::Tooth* incisor[2] = {nullptr, nullptr};
        const Scan::Tooth* rearmost[2] = {nullptr, nullptr};
        for (const Scan::Tooth& t : teethList) {
            const int side = (t.quadrant == 1 || t.quadrant == 4) ? 0 : 1;
            if (t.position == 1) incisor[side] = &t;
            if (!rearmost[side] || t.position > rearmost[side]->position) rearmost[side] = &t;
        }
        if (incisor[0] && incisor[1] && rearmost[0] && rearmost[1]) {
            const point p0 = (tip[incisor[0]->label] + tip[incisor[1]->label]) * 0.5f;
            point n = meshkernel::normalized(
                point(cross(tip[rearmost[0]->label] - p0, tip[rearmost[1]->label] - p0)));
            if (dot(n, up) < 0) n = -n;
            scan->upFromSpread = degreesBetween(n, up);
            // Up onto +y, then the front onto +z about it (the patient's left
            // is then +x).
            const Eigen::Matrix3d toUp =
                Eigen::Quaterniond::FromTwoVectors(Eigen::Vector3d(n[0], n[1], n[2]), Eigen::Vector3d(0, 1, 0))
                    .toRotationMatrix();
            Eigen::Vector3d forward = toUp * Eigen::Vector3d(front[0], front[1], front[2]);
            forward[1] = 0;
            const Eigen::Matrix3d turn =
                Eigen::Quaterniond::FromTwoVectors(forward.normalized(), Eigen::Vector3d(0, 0, 1)).toRotationMatrix() *
                toUp;
            auto turned = [&turn](const point& p) {
                const Eigen::Vector3d q = turn * Eigen::Vector3d(p[0], p[1], p[2]);
                return point(float(q[0]), float(q[1]), float(q[2]));
            };
            for (point& p : m.vertices) p = turned(p);
            for (Scan::Tooth& t : teethList) t.centroid = turned(t.centroid);
            apex = turned(apex);
            inside = turned(inside);
            m.normals.clear();
            m.need_normals();
            scan->tree = std::make_unique<KDtree>(m.vertices);
        }
    }
    // Picks on the gum line: border vertices of the crown next to the gum,
    // the outermost and innermost near the bucco-lingual line through the
    // centroid (the normal of the arch through neighbouring teeth).
    std::vector<std::set<int>> gumSideOf(teethList.size());
    std::map<int, size_t> indexOfLabel;
    for (size_t i = 0; i < teethList.size(); ++i) indexOfLabel[teethList[i].label] = i;
    std::vector<std::set<int>> labelsAtVertex(m.vertices.size());
    for (size_t f = 0; f < m.faces.size(); ++f)
        for (int k = 0; k < 3; ++k) labelsAtVertex[size_t(m.faces[f][k])].insert(scan->faceLabel[f]);
    scan->vertexLabel.assign(m.vertices.size(), -1);
    for (size_t v = 0; v < m.vertices.size(); ++v)
        if (labelsAtVertex[v].size() == 1) scan->vertexLabel[v] = *labelsAtVertex[v].begin();
    for (size_t v = 0; v < m.vertices.size(); ++v) {
        const auto& ls = labelsAtVertex[v];
        if (!ls.count(0)) continue;
        for (int l : ls)
            if (l && indexOfLabel.count(l)) gumSideOf[indexOfLabel[l]].insert(int(v));
    }
    for (size_t i = 0; i < teethList.size(); ++i) {
        Scan::Tooth& t = teethList[i];
        const point prev = teethList[i == 0 ? 0 : i - 1].centroid;
        const point next = teethList[std::min(i + 1, teethList.size() - 1)].centroid;
        point tangent = next - prev;
        tangent[1] = 0;
        meshkernel::normalize(tangent);
        point out = cross(tangent, up);
        if (dot(out, flat(t.centroid) - flat(inside)) < 0) out = -out;
        meshkernel::normalize(out);
        // The crown's own axis: the normal of the mean plane through its
        // gum-line border, by the border's vector area, which is the labelled
        // crown surface's (the sum of its faces' area vectors), turned to the
        // crown. A least-squares plane through the border vertices would tip
        // over where the gum line rises high between narrow teeth (lower
        // incisors: by up to 90 degrees). The buccal side: out of the arch,
        // square to that axis.
        if (gumSideOf[i].size() >= 6) {
            point borderCentre(0, 0, 0);
            for (int v : gumSideOf[i]) borderCentre = borderCentre + m.vertices[size_t(v)];
            borderCentre = borderCentre / float(gumSideOf[i].size());
            point area(0, 0, 0);
            for (size_t f = 0; f < m.faces.size(); ++f)
                if (scan->faceLabel[f] == t.label) {
                    const point& p0 = m.vertices[size_t(m.faces[f][0])];
                    area = area + cross(m.vertices[size_t(m.faces[f][1])] - p0, m.vertices[size_t(m.faces[f][2])] - p0);
                }
            if (dot(area, t.centroid - borderCentre) < 0) area = -area;
            t.axis = meshkernel::normalized(area);
            t.buccalSide = meshkernel::normalized(point(out - t.axis * dot(out, t.axis)));
            t.haveAxis = true;
        }
        float best = -1e9f, worst = 1e9f;
        for (float band = 0.8f; band < 4.0f && !t.picked; band += 0.4f) {
            for (int v : gumSideOf[i]) {
                const point p = m.vertices[size_t(v)];
                point d = p - t.centroid;
                d[1] = 0;
                if (len(d - out * dot(d, out)) > band) continue;
                const float s = dot(d, out);
                if (s > best) best = s, t.buccal = p;
                if (s < worst) worst = s, t.lingual = p;
            }
            t.picked = best - worst > 3.0f;
        }
    }
    scan->teeth = teethList;
    return scan;
}

struct Result {
    bool identified = false;
    float rms = 0;
    double coverage = 0, offCrown = 0;
    // The fitted tooth frame: its occlusal axis's tilt from the arch's
    // vertical, and the turn of its buccal axis from the picks' buccal side
    // about the vertical (degrees).
    double tilt = 0, turn = 0;
    // Against the crown's own frame: the angle of the fitted occlusal axis from
    // the crown's axis and of the fitted buccal axis (square to the crown's
    // axis) from the crown's buccal side (degrees).
    double axisError = 0, buccalError = 0;
};

// The pick moved by `offset` mm towards the occlusal end onto the crown
// (positive) or away from it onto the gum (negative): the nearest vertex
// there of the crown or of the gum.
inline point offsetPick(const Scan& scan, const Scan::Tooth& t, const point& pick, float offset)
{
    if (offset == 0.0f) return pick;
    const point occlusal(0, scan.upper ? -1.0f : 1.0f, 0);
    const point target = pick + occlusal * offset;
    const int want = offset > 0 ? t.label : 0;
    point best = pick;
    float bestDistance = 1e9f;
    for (size_t v = 0; v < scan.mesh->vertices.size(); ++v) {
        if (scan.vertexLabel[v] != want) continue;
        const float d = dist(scan.mesh->vertices[v], target);
        if (d < bestDistance) bestDistance = d, best = scan.mesh->vertices[v];
    }
    return best;
}

// Identification of one tooth on a fresh copy of the arch, and the share of
// its labelled crown the patch covers.
inline Result identify(const Scan& scan, const Scan::Tooth& t, float offset)
{
    Result r;
    if (!t.picked) return r;
    const point buccal = offsetPick(scan, t, t.buccal, offset), lingual = offsetPick(scan, t, t.lingual, offset);
    Mesh arch(*scan.mesh);
    KDtree tree(arch.vertices);
    TeethTemplates templates(scan.upper ? &arch : nullptr, scan.upper ? &tree : nullptr,
                             scan.upper ? nullptr : &arch, scan.upper ? nullptr : &tree, point(0, 1, 0));
    std::vector<point> margin;
    r.identified = templates.identifyTooth(t.quadrant, t.position, buccal, lingual, margin, point(), point());
    r.rms = templates.getFitRMS();
    point o, a, b, c;
    if (templates.getTemplateWCS(t.quadrant, t.position, o, a, b, c, true)) {
        const point occlusal(0, scan.upper ? -1.0f : 1.0f, 0);
        r.tilt = degreesBetween(c, occlusal);
        point side = buccal - lingual, flatA = a;
        side[1] = flatA[1] = 0;
        r.turn = degreesBetween(flatA, side);
        if (t.haveAxis) {
            r.axisError = degreesBetween(c, t.axis);
            r.buccalError = degreesBetween(a - t.axis * dot(a, t.axis), t.buccalSide);
        }
    }
    std::unique_ptr<Mesh> patch(templates.getSegmentedTooth());
    if (!patch || patch->faces.empty()) r.identified = false;
    // Patch faces back to arch faces through their corners' positions.
    std::set<std::array<int, 3>> patchFaces;
    if (patch) {
        std::vector<int> archIndex(patch->vertices.size(), -1);
        for (size_t v = 0; v < patch->vertices.size(); ++v)
            archIndex[v] = scan.tree->closest_to_pt_idx(patch->vertices[v].data(), 1e-8f);
        for (const auto& f : patch->faces) {
            std::array<int, 3> k = {archIndex[size_t(f[0])], archIndex[size_t(f[1])], archIndex[size_t(f[2])]};
            std::sort(k.begin(), k.end());
            patchFaces.insert(k);
        }
    }
    double crown = 0, covered = 0, patchArea = 0, off = 0;
    for (size_t f = 0; f < scan.mesh->faces.size(); ++f) {
        std::array<int, 3> k = {scan.mesh->faces[f][0], scan.mesh->faces[f][1], scan.mesh->faces[f][2]};
        std::sort(k.begin(), k.end());
        const bool inPatch = patchFaces.count(k) > 0;
        const bool inCrown = scan.faceLabel[f] == t.label;
        const double a = faceArea(*scan.mesh, f);
        crown += inCrown ? a : 0;
        covered += inCrown && inPatch ? a : 0;
        patchArea += inPatch ? a : 0;
        off += inPatch && !inCrown ? a : 0;
    }
    r.coverage = crown > 0 ? covered / crown : 0;
    r.offCrown = patchArea > 0 ? off / patchArea : 0;
    return r;
}

// The labelled arch scans of a folder (".ply" files whose name holds "arch"
// and whose faces carry colours), in name order; none without the folder.
inline std::vector<std::unique_ptr<Scan>> scansIn(const std::string& folder)
{
    std::vector<std::unique_ptr<Scan>> list;
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n.size() > 4 && n.substr(n.size() - 4) == ".ply" && n.find("arch") != std::string::npos)
                names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& n : names)
        if (auto s = loadScan(folder + "/" + n, n)) list.push_back(std::move(s));
    return list;
}

}  // namespace labelledscan
