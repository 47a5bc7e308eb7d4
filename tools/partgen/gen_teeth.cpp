// Tooth templates: sixteen crowns (upper and lower, teeth 1 to 8, in the
// shape of quadrants 1 and 3) and their landmark points.
//
// A crown is a polar grid over an elliptic footprint: a graph of the
// occlusal height w over (x, y) whose walls end in a narrow shoulder at the
// cervical border,
// a blade for incisors, a cusp for canines and cusp bumps for premolars and
// molars. The template frame has x bucco-lingual (buccal at -x), y
// mesio-distal and z = -w for upper teeth (occlusal end at -z), z = w for
// lower teeth. The mesial side (kind 1's side: +y upper, -y lower) is a
// little fuller and its cusps a little higher, so the crowns have no
// symmetry a fit could slip along.
#include <cmath>
#include <algorithm>
#include <cstdint>

#include "gen.h"

namespace partgen {

namespace {

enum class Crown { Incisor, Canine, Premolar, Molar };

struct ToothSpec {
    float ax, ay, h;
    Crown crown;
    bool oneLingualCusp = false;  // upper 7
};

const ToothSpec kUpper[9] = {{},
                             {3.5f, 4.3f, 10.0f, Crown::Incisor},
                             {3.1f, 3.3f, 9.0f, Crown::Incisor},
                             {4.2f, 3.5f, 10.5f, Crown::Canine},
                             {4.5f, 3.5f, 8.5f, Crown::Premolar},
                             {4.5f, 3.4f, 7.8f, Crown::Premolar},
                             {5.8f, 4.8f, 7.72f, Crown::Molar},
                             {5.5f, 4.5f, 7.2f, Crown::Molar, true},
                             {5.2f, 4.3f, 6.8f, Crown::Molar}};
const ToothSpec kLower[9] = {{},
                             {3.0f, 2.5f, 9.0f, Crown::Incisor},
                             {3.2f, 2.7f, 9.5f, Crown::Incisor},
                             {3.9f, 3.2f, 11.0f, Crown::Canine},
                             {3.8f, 3.5f, 8.5f, Crown::Premolar},
                             {4.1f, 3.6f, 8.0f, Crown::Premolar},
                             {5.3f, 5.6f, 7.5f, Crown::Molar},
                             {5.1f, 5.3f, 7.1f, Crown::Molar},
                             {4.9f, 5.1f, 6.9f, Crown::Molar}};

struct Cusp {
    float x, y, height;
    int kind;  // landmark kind of its tip, 0 for none
};

// Cusps in footprint units (x / ax, y / ay); m = +1 when kind 1's side is +y.
std::vector<Cusp> cuspsOf(const ToothSpec& t, bool upper, int tooth, float m)
{
    std::vector<Cusp> c;
    switch (t.crown) {
    case Crown::Incisor:
    case Crown::Canine: break;
    case Crown::Premolar:
        c.push_back({-0.45f, 0.05f * m, 0.16f, 4});
        c.push_back({0.45f, -0.05f * m, 0.10f, 5});
        break;
    case Crown::Molar:
        c.push_back({-0.45f, 0.42f * m, 0.17f, 6});
        c.push_back({-0.45f, -0.42f * m, 0.13f, 7});
        if (t.oneLingualCusp) {
            c.push_back({0.45f, 0.05f * m, 0.15f, 5});
        } else {
            const bool withKinds = tooth == 6 || tooth == 8 || (!upper && tooth == 7);
            c.push_back({0.45f, 0.42f * m, 0.14f, withKinds ? 8 : 0});
            c.push_back({0.45f, -0.42f * m, 0.11f, withKinds ? 9 : 0});
        }
        break;
    }
    return c;
}

struct Crowned {
    Mesh* mesh;
    std::vector<std::pair<int, point>> landmarks;
};

Crowned crown(const ToothSpec& t, bool upper, int tooth)
{
    const int sectors = t.crown == Crown::Molar ? 72 : 64;
    const int rings = t.crown == Crown::Molar ? 15 : 13;
    const float m = upper ? 1.0f : -1.0f;  // kind 1's side along y
    const float wc = -0.38f * t.h;
    const std::vector<Cusp> cusps = cuspsOf(t, upper, tooth, m);

    // Occlusal height over the footprint (u, v in footprint units, rho the
    // elliptic radius).
    auto height = [&](float u, float v, float rho) {
        // Walls: a smooth step from the occlusal table down to a narrow
        // shoulder that slopes gently into the cervical border.
        const float ramp = std::min(1.0f, std::max(0.0f, (rho - 0.5f) / 0.45f));
        const float wall = 0.25f * (1.0f - rho) + 0.75f * (1.0f - ramp * ramp * (3.0f - 2.0f * ramp));
        float top = 1.0f;
        switch (t.crown) {
        case Crown::Incisor:
            // A blade along y, a lingual cingulum and a fuller mesial corner.
            top = 1.0f - 0.8f * (u - 0.08f) * (u - 0.08f) + 0.12f * m * v +
                  0.15f * std::exp(-((u - 0.55f) * (u - 0.55f) + (v + 0.15f * m) * (v + 0.15f * m)) / 0.03f);
            break;
        case Crown::Canine:
            // A cusp tip toward buccal and mesial, a broad lingual cingulum.
            top = 1.0f - 0.45f * ((u + 0.12f) * (u + 0.12f) + (v - 0.2f * m) * (v - 0.2f * m)) +
                  0.10f * std::exp(-((u - 0.6f) * (u - 0.6f) + v * v) / 0.06f);
            break;
        case Crown::Premolar:
        case Crown::Molar: {
            top = 0.78f + 0.02f * m * v - 0.06f * std::exp(-(u * u) / 0.02f);
            for (const Cusp& c : cusps) {
                const float d2 = (u - c.x) * (u - c.x) + (v - c.y) * (v - c.y);
                top += c.height * std::exp(-d2 / 0.045f);
            }
            break;
        }
        }
        return wc + t.h * wall * top;
    };
    // Footprint point of (rho, theta): fuller on kind 1's side.
    auto footprint = [&](float rho, double theta, float& u, float& v) {
        const double c = std::cos(theta), s = std::sin(theta);
        u = float(rho * c * (1.0 + 0.04 * c));
        v = float(rho * s * (1.0 + 0.06 * m * s));
    };
    const float zSign = upper ? -1.0f : 1.0f;
    auto place = [&](float u, float v, float w) { return point(t.ax * u, t.ay * v, zSign * w); };

    Mesh* mesh = new Mesh();
    mesh->vertices.push_back(place(0, 0, height(0, 0, 0)));
    std::vector<float> rhos;
    for (int k = 1; k <= rings; ++k) {
        const float rho = 1.0f - std::pow(1.0f - float(k) / rings, 1.3f);
        rhos.push_back(rho);
        for (int j = 0; j < sectors; ++j) {
            float u, v;
            footprint(rho, 2 * kPi * j / sectors, u, v);
            mesh->vertices.push_back(place(u, v, height(u, v, rho)));
        }
    }
    auto at = [sectors](int k, int j) { return 1 + (k - 1) * sectors + (j % sectors); };
    for (int j = 0; j < sectors; ++j) mesh->faces.push_back(Mesh::Face(0, at(1, j), at(1, j + 1)));
    for (int k = 1; k < rings; ++k)
        for (int j = 0; j < sectors; ++j) {
            mesh->faces.push_back(Mesh::Face(at(k, j), at(k + 1, j), at(k + 1, j + 1)));
            mesh->faces.push_back(Mesh::Face(at(k, j), at(k + 1, j + 1), at(k, j + 1)));
        }
    // Outward: the first fan faces the occlusal end.
    const Mesh::Face& f0 = mesh->faces[0];
    const point n0 = cross(mesh->vertices[size_t(f0[1])] - mesh->vertices[size_t(f0[0])],
                           mesh->vertices[size_t(f0[2])] - mesh->vertices[size_t(f0[0])]);
    if (n0[2] * zSign < 0) flip(mesh);

    Crowned out{mesh, {}};
    // The ring nearest to a footprint radius.
    auto ringNear = [&](float rho) {
        int best = 1;
        for (int k = 1; k <= rings; ++k)
            if (std::fabs(rhos[size_t(k - 1)] - rho) < std::fabs(rhos[size_t(best - 1)] - rho)) best = k;
        return best;
    };
    // Mesio-distal extremes on the meridians x = 0, high on the crown.
    const int mdRing = ringNear(0.86f);
    const int plusY = sectors / 4, minusY = 3 * sectors / 4;
    out.landmarks.push_back({1, mesh->vertices[size_t(at(mdRing, m > 0 ? plusY : minusY))]});
    out.landmarks.push_back({2, mesh->vertices[size_t(at(mdRing, m > 0 ? minusY : plusY))]});
    if (t.crown == Crown::Incisor || t.crown == Crown::Canine) out.landmarks.push_back({3, mesh->vertices[0]});
    // Cusp tips: the highest vertex near each cusp centre.
    for (const Cusp& c : cusps) {
        if (!c.kind) continue;
        int best = -1;
        float bestW = -1e9f;
        for (size_t i = 0; i < mesh->vertices.size(); ++i) {
            const point& p = mesh->vertices[i];
            const float u = p[0] / t.ax, v = p[1] / t.ay;
            if ((u - c.x) * (u - c.x) + (v - c.y) * (v - c.y) > 0.04f) continue;
            const float w = zSign * p[2];
            if (w > bestW) {
                bestW = w;
                best = int(i);
            }
        }
        out.landmarks.push_back({c.kind, mesh->vertices[size_t(best)]});
    }
    // Buccal surface point between the buccal cusps (teeth 6 and 7).
    if (t.crown == Crown::Molar && tooth <= 7)
        out.landmarks.push_back({10, mesh->vertices[size_t(at(ringNear(0.93f), sectors / 2))]});
    return out;
}

}  // namespace

void generateTeeth(Writer& w)
{
    struct Record {
        int32_t set, tooth, kind;
        float x, y, z;
    };
    std::vector<Record> records;
    for (int set = 0; set < 2; ++set)
        for (int tooth = 1; tooth <= 8; ++tooth) {
            const bool upper = set == 0;
            Crowned c = crown(upper ? kUpper[tooth] : kLower[tooth], upper, tooth);
            const std::string name = std::string("teeth/") + (upper ? "upper_" : "lower_") + std::to_string(tooth);
            w.open(name, c.mesh, c.mesh->faces.size() > 0 ? -1 : 0);
            std::sort(c.landmarks.begin(), c.landmarks.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& [kind, p] : c.landmarks) records.push_back({set, tooth, kind, p[0], p[1], p[2]});
            delete c.mesh;
        }
    if (records.size() != 73) fail("landmark count " + std::to_string(records.size()));
    w.raw("teeth/landmarks", records.data(), records.size() * sizeof(Record));
}

}  // namespace partgen
