// Lettering glyphs from DejaVu Sans (Debian's fonts-dejavu-core): each
// character's outline, as Qt flattens it, placed in the XZ plane (+X right,
// +Z up; capital letters from z = -1.241 to 1.241, centred about x = 0;
// the glyphs whose extents the catalogue gives mapped onto them), its faces
// triangulated by ear clipping (holes included) and its loops extruded
// through y from -0.75 to 0 (the warning sign to 0.010) into a closed solid.
#include <QPainterPath>
#include <QRawFont>
#include <cmath>

#include "EarClipping.h"
#include "EntityConstructor.h"
#include "gen.h"

namespace partgen {

namespace {

using Ring = std::vector<std::array<double, 2>>;  // (x, z)

double signedArea(const Ring& r)
{
    double a = 0;
    for (size_t i = 0; i < r.size(); ++i) {
        const auto& p = r[i];
        const auto& q = r[(i + 1) % r.size()];
        a += p[0] * q[1] - q[0] * p[1];
    }
    return a / 2;
}

bool contains(const Ring& r, const std::array<double, 2>& p)
{
    bool inside = false;
    for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
        const auto& a = r[i];
        const auto& b = r[j];
        if ((a[1] > p[1]) != (b[1] > p[1]) && p[0] < (b[0] - a[0]) * (p[1] - a[1]) / (b[1] - a[1]) + a[0])
            inside = !inside;
    }
    return inside;
}

// Drops repeated points and points on a straight line through their
// neighbours (within `tolerance` of area).
Ring cleaned(Ring r, double tolerance)
{
    bool changed = true;
    while (changed && r.size() > 3) {
        changed = false;
        for (size_t i = 0; i < r.size() && r.size() > 3; ++i) {
            const auto& a = r[(i + r.size() - 1) % r.size()];
            const auto& b = r[i];
            const auto& c = r[(i + 1) % r.size()];
            const double cross = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
            const double ab = std::hypot(b[0] - a[0], b[1] - a[1]);
            if (ab < 1e-6 || std::fabs(cross) < tolerance) {
                r.erase(r.begin() + long(i));
                changed = true;
                --i;
            }
        }
    }
    return r;
}

// Extents (x, then z) the catalogue gives for a few glyphs; the outline is
// mapped onto them axis by axis.
struct GivenExtents {
    char32_t code;
    double xlo, xhi, zlo, zhi;
};
const GivenExtents kGivenExtents[] = {
    {'H', -0.929, 0.929, -1.241, 1.241},  {'I', -0.123, 0.123, -1.241, 1.241},
    {'.', -0.184, 0.180, -1.188, -0.745}, {'g', -0.809, 0.720, -1.891, 0.485},
    {'W', -1.581, 1.581, -1.241, 1.241},  {'M', -1.294, 1.294, -1.241, 1.241},
    {8482, -1.322, 1.227, -1.241, 1.241}, {9888, -1.513, 1.513, -1.288, 1.361},
};

// Capital letters stand between the base line and the cap height; their
// curves (and the tail of `Q`) overshoot both by a little, and `J` keeps its
// hook above the base line.
constexpr double kCapitalBand = 1.241, kCurvedOvershoot = 1.282;

Mesh* glyph(const QRawFont& font, char32_t code, double scale)
{
    const QList<quint32> indexes = font.glyphIndexesForString(QString::fromUcs4(&code, 1));
    if (indexes.size() != 1 || indexes[0] == 0) fail("the font has no glyph for " + std::to_string(unsigned(code)));
    const QPainterPath path = font.pathForGlyph(indexes[0]);
    std::vector<Ring> rings;
    for (const QPolygonF& poly : path.toSubpathPolygons()) {
        Ring r;
        for (const QPointF& p : poly) r.push_back({p.x() * scale, -p.y() * scale - 1.241});
        if (r.size() > 1 && r.front() == r.back()) r.pop_back();
        r = cleaned(r, 2e-5);
        if (r.size() >= 3 && std::fabs(signedArea(r)) > 1e-6) rings.push_back(r);
    }
    if (rings.empty()) fail("empty glyph " + std::to_string(unsigned(code)));

    if (code >= 'A' && code <= 'Z') {
        double bottom = 1e9, top = -1e9;
        for (const Ring& r : rings)
            for (const auto& p : r) bottom = std::min(bottom, p[1]), top = std::max(top, p[1]);
        for (Ring& r : rings)
            for (auto& p : r) {
                if (code == 'J') {
                    // The descending hook comes up onto the base line.
                    p[1] = -kCapitalBand + (p[1] - bottom) * 2 * kCapitalBand / (top - bottom);
                } else if (p[1] < -kCapitalBand && bottom < -kCapitalBand) {
                    // Curves and tails below the base line: the overshoot.
                    const double squeeze = (kCurvedOvershoot - kCapitalBand) / (-kCapitalBand - bottom);
                    p[1] = -kCapitalBand + (p[1] + kCapitalBand) * squeeze;
                } else if (p[1] > kCapitalBand && top > kCapitalBand) {
                    const double squeeze = (kCurvedOvershoot - kCapitalBand) / (top - kCapitalBand);
                    p[1] = kCapitalBand + (p[1] - kCapitalBand) * squeeze;
                }
            }
    }
    // Centre about x = 0.
    double lo = 1e9, hi = -1e9;
    for (const Ring& r : rings)
        for (const auto& p : r) {
            lo = std::min(lo, p[0]);
            hi = std::max(hi, p[0]);
        }
    for (Ring& r : rings)
        for (auto& p : r) p[0] -= (lo + hi) / 2;
    for (const GivenExtents& g : kGivenExtents) {
        if (g.code != code) continue;
        double x0 = 1e9, x1 = -1e9, z0 = 1e9, z1 = -1e9;
        for (const Ring& r : rings)
            for (const auto& p : r) {
                x0 = std::min(x0, p[0]), x1 = std::max(x1, p[0]);
                z0 = std::min(z0, p[1]), z1 = std::max(z1, p[1]);
            }
        for (Ring& r : rings)
            for (auto& p : r) {
                p[0] = g.xlo + (p[0] - x0) * (g.xhi - g.xlo) / (x1 - x0);
                p[1] = g.zlo + (p[1] - z0) * (g.zhi - g.zlo) / (z1 - z0);
            }
    }

    // Nesting: a ring inside an even number of others is a boundary, inside
    // an odd number a hole of the smallest boundary around it. Boundaries run
    // counter-clockwise in (x, z), holes clockwise.
    const size_t n = rings.size();
    std::vector<int> depth(n, 0), parent(n, -1);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j)
            if (i != j && contains(rings[j], rings[i][0])) {
                ++depth[i];
                if (parent[i] < 0 || std::fabs(signedArea(rings[j])) < std::fabs(signedArea(rings[size_t(parent[i])])))
                    parent[i] = int(j);
            }
    for (size_t i = 0; i < n; ++i) {
        const bool hole = depth[i] % 2 == 1;
        if ((signedArea(rings[i]) > 0) == hole) std::reverse(rings[i].begin(), rings[i].end());
    }

    // Walls: every ring extruded from y = -0.75 to 0 (the warning sign to
    // 0.010; ring point j at index offset + j below and offset + m + j above).
    const float thickness = code == 9888 ? 0.76f : 0.75f;
    EntityConstructor factory;
    Mesh* m = new Mesh();
    std::vector<int> offset(n);
    for (size_t i = 0; i < n; ++i) {
        std::vector<point> pts;
        for (const auto& p : rings[i]) pts.push_back(point(float(p[0]), -0.75f, float(p[1])));
        Mesh* wall = factory.make_extrusion(2, point(0, 1, 0), thickness, pts, true);
        if (!wall) fail("glyph wall");
        offset[i] = int(m->vertices.size());
        for (auto& f : wall->faces) f += Mesh::Face(offset[i], offset[i], offset[i]);
        m->vertices.insert(m->vertices.end(), wall->vertices.begin(), wall->vertices.end());
        m->faces.insert(m->faces.end(), wall->faces.begin(), wall->faces.end());
        delete wall;
    }
    // Caps: each boundary with its holes, ear-clipped in (x, z).
    for (size_t i = 0; i < n; ++i) {
        if (depth[i] % 2 == 1) continue;
        std::vector<size_t> members = {i};
        for (size_t j = 0; j < n; ++j)
            if (depth[j] % 2 == 1 && parent[j] == int(i)) members.push_back(j);
        std::vector<meshkernel::Ring2D> polygon;
        std::vector<std::pair<size_t, int>> index;  // ring, point
        for (size_t r : members) {
            meshkernel::Ring2D ring;
            for (size_t k = 0; k < rings[r].size(); ++k) {
                ring.push_back(rings[r][k]);
                index.push_back({r, int(k)});
            }
            polygon.push_back(ring);
        }
        // A polygon of n points with h holes falls into n + 2h - 2 triangles
        // when every point is used; fewer would leave a crack against the walls.
        const size_t expected = index.size() + 2 * (members.size() - 1) - 2;
        const std::vector<uint32_t> tris = meshkernel::earClipTriangulate(polygon);
        if (tris.size() != 3 * expected) fail("glyph cap " + std::to_string(unsigned(code)));
        for (size_t t = 0; t + 2 < tris.size(); t += 3) {
            int below[3], above[3];
            for (int k = 0; k < 3; ++k) {
                const auto [r, j] = index[tris[t + size_t(k)]];
                below[k] = offset[r] + j;
                above[k] = offset[r] + int(rings[r].size()) + j;
            }
            // Counter-clockwise in (x, z) faces -y: the bottom cap as it is,
            // the top cap reversed.
            m->faces.push_back(Mesh::Face(below[0], below[1], below[2]));
            m->faces.push_back(Mesh::Face(above[0], above[2], above[1]));
        }
    }
    // The walls turn with the caps when their winding disagrees.
    if (edgeStats(*m).nonManifold) {
        size_t wallFaces = 0;
        for (size_t i = 0; i < n; ++i) wallFaces += 2 * rings[i].size();
        for (size_t f = 0; f < wallFaces; ++f) std::swap(m->faces[f][0], m->faces[f][2]);
    }
    if (signedVolume(*m) < 0) flip(m);
    return m;
}

}  // namespace

void generateGlyphs(Writer& w)
{
    QRawFont font(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), 64.0);
    if (!font.isValid()) fail("DejaVu Sans is not installed (fonts-dejavu-core)");
    // Capital letters span 2.482 (z -1.241 to 1.241): the height of 'H'.
    const QList<quint32> h = font.glyphIndexesForString(QStringLiteral("H"));
    const double scale = 2.482 / font.pathForGlyph(h[0]).boundingRect().height();
    std::vector<char32_t> codes;
    for (char32_t c = 33; c <= 125; ++c)
        if (c != 123 && c != 125) codes.push_back(c);  // the braces use the square brackets' glyphs
    codes.push_back(8482);
    codes.push_back(9888);
    for (char32_t code : codes) {
        Mesh* m = glyph(font, code, scale);
        w.closed("glyphs/" + std::to_string(unsigned(code)), m);
        delete m;
    }
}

}  // namespace partgen
