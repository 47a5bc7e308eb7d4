// Tooth templates: sixteen crowns (upper and lower, teeth 1 to 8, in the
// shape of quadrants 1 and 3) and their landmark points.
//
// Each crown is built from mean crown dimensions of the tooth type (crown
// height, mesio-distal and bucco-lingual diameters at the height of contour
// and at the cervix, the rise of the cervical line on the proximal sides) and
// its form: a blade with rounded incisal angles and a lingual fossa over a
// cingulum for incisors, a cusp with a shorter mesial ridge for canines, a
// buccal and a lingual cusp for premolars, four or five cusps around a central
// fossa for molars (a rhomboid outline and a single lingual cusp on upper
// second molars), buccal grooves between the buccal cusps of molars.
//
// The surface is a disc: an occlusal cap (a height field over the occlusal
// table or the incisal blade) and a wall lofted from the cap's rim down over
// the height of contour (buccal and lingual) and the contact areas (mesial and
// distal) to the scalloped cervical line, the open border. Rings of vertices
// around the cap's centre are joined ring to ring; their counts are chosen so
// that every crown has exactly the vertex and face counts of the catalogue,
// with the border ring as dense as the catalogue's border.
//
// Design coordinates: x bucco-lingual (buccal at -x), y mesio-distal (distal
// at +y), w along the axis (occlusal at +w, w = 0 at the lowest point of the
// cervical line). The template frame keeps x, has y = +distal for the upper
// set and -distal for the lower set (so that landmark kind 1, the distal
// extreme, lies on +y upper and -y lower), and z = -(w - w0) for upper teeth
// and w - w0 for lower teeth, with the origin at height w0 inside the crown.
// The rows the catalogue gives (upper 6 extents and landmarks, upper 4 cusp
// tips, lower 1 incisal landmarks) are kept exactly.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>

#include "gen.h"

namespace partgen {

namespace {

enum class Form { Incisor, Canine, Premolar, Molar };

struct Cusp {
    double x, y, w;  // tip (design coordinates)
    int kind;        // landmark kind of the tip, 0 for none
};

struct Crown {
    Form form;
    double height;          // cervical line (lowest point) to the occlusal end
    double bl, md;          // diameters at the height of contour / contact areas
    double blCervix, mdCervix;
    double buccalShare;     // share of bl on the buccal side of the axis
    double riseMesial, riseDistal;      // rise of the cervical line at the contact areas
    double contactMesial, contactDistal;  // heights of the contact areas (share of height)
    double contourBuccal, contourLingual;  // heights of contour (share of height)
    double taper;           // convergence of the outline towards lingual
    double shear;           // rhomboid outline: y += shear * x
    double squareness;      // superellipse exponent of the outline
    std::vector<Cusp> cusps;     // premolars and molars
    double edgeMesial = 0, edgeDistal = 0;  // incisal edge / cusp ridges: extent from the tip along y
    double cornerMesial = 0.6, cornerDistal = 1.0;  // rounding of the incisal angles
    double slopeMesial = 0, slopeDistal = 0;        // canine cusp ridges (height per mm)
    double fossa = 0;       // depth of the lingual fossa (anterior teeth)
    double origin = 0;      // w of the template origin
    int vertices = 0, faces = 0;
};

struct P3 {
    double x, y, w;
};
P3 operator+(P3 a, P3 b) { return {a.x + b.x, a.y + b.y, a.w + b.w}; }
P3 operator-(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.w - b.w}; }
P3 operator*(P3 a, double s) { return {a.x * s, a.y * s, a.w * s}; }
double length(P3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.w * a.w); }

// Mean crown dimensions (mm) of the permanent teeth, with the forms above.
// Cusps: (x, y, w) of each tip; kinds 4/5 premolar buccal/lingual, 6/7 buccal
// distal/mesial, 8/9 lingual distal/mesial, 5 the single lingual cusp of the
// upper second molar.
Crown upperCrown(int tooth)
{
    switch (tooth) {
    case 1: {
        Crown c{Form::Incisor, 10.5, 7.0, 8.6, 6.0, 7.0, 0.46, 3.5, 2.5, 0.86, 0.74, 0.20, 0.26, 0.38, 0, 2.3, {}};
        c.edgeMesial = 4.2, c.edgeDistal = 4.1, c.cornerMesial = 0.5, c.cornerDistal = 1.3, c.fossa = 0.9;
        c.origin = 4.2, c.vertices = 483, c.faces = 826;
        return c;
    }
    case 2: {
        Crown c{Form::Incisor, 9.0, 6.0, 6.6, 5.0, 5.0, 0.46, 3.0, 2.0, 0.82, 0.70, 0.20, 0.27, 0.36, 0, 2.2, {}};
        c.edgeMesial = 3.1, c.edgeDistal = 3.0, c.cornerMesial = 0.7, c.cornerDistal = 1.6, c.fossa = 0.8;
        c.origin = 3.6, c.vertices = 485, c.faces = 831;
        return c;
    }
    case 3: {
        Crown c{Form::Canine, 10.0, 8.0, 7.6, 7.0, 5.5, 0.46, 2.5, 1.5, 0.74, 0.62, 0.22, 0.30, 0.34, 0, 2.3, {}};
        c.edgeMesial = 3.4, c.edgeDistal = 4.0, c.slopeMesial = 0.40, c.slopeDistal = 0.48, c.fossa = 0.5;
        c.cornerMesial = 0.8, c.cornerDistal = 1.0;
        c.origin = 4.0, c.vertices = 946, c.faces = 1711;
        return c;
    }
    case 4: {
        Crown c{Form::Premolar, 8.5, 9.0, 7.0, 8.0, 5.0, 0.50, 1.0, 0.7, 0.74, 0.70, 0.22, 0.42, 0.12, 0, 2.4,
                {{-2.45, -0.08, 8.5, 4}, {3.54, -0.18, 6.77, 5}}};
        c.origin = 2.594, c.vertices = 786, c.faces = 1395;
        return c;
    }
    case 5: {
        Crown c{Form::Premolar, 8.0, 9.0, 6.8, 8.0, 5.0, 0.50, 1.0, 0.7, 0.74, 0.70, 0.22, 0.42, 0.10, 0, 2.4,
                {{-2.3, 0.0, 8.0, 4}, {2.9, 0.05, 7.6, 5}}};
        c.origin = 3.0, c.vertices = 1423, c.faces = 2670;
        return c;
    }
    case 6: {
        Crown c{Form::Molar, 7.72, 11.59, 9.3, 10.0, 8.0, 0.50, 1.0, 0.6, 0.82, 0.73, 0.24, 0.45, 0.05, 0.12, 3.0,
                {{-2.50, 2.08, 7.69, 6}, {-3.02, -2.00, 7.36, 7}, {3.98, 2.54, 7.05, 8}, {3.63, -1.88, 7.40, 9}}};
        c.origin = 2.96, c.vertices = 967, c.faces = 1743;
        return c;
    }
    case 7: {
        Crown c{Form::Molar, 7.0, 11.0, 9.0, 10.0, 7.0, 0.50, 1.0, 0.6, 0.80, 0.72, 0.24, 0.45, 0.22, 0.16, 2.8,
                {{-2.6, -2.0, 7.0, 7}, {-2.6, 1.9, 6.5, 6}, {3.3, -0.6, 6.9, 5}}};
        c.origin = 2.7, c.vertices = 1298, c.faces = 2352;
        return c;
    }
    default: {
        Crown c{Form::Molar, 6.5, 10.0, 8.5, 9.5, 6.5, 0.50, 1.0, 0.6, 0.80, 0.72, 0.24, 0.45, 0.15, 0.10, 2.6,
                {{-2.4, -1.8, 6.5, 7}, {-2.3, 1.8, 6.0, 6}, {2.8, -1.6, 6.3, 9}, {2.6, 1.9, 5.6, 8}}};
        c.origin = 2.5, c.vertices = 1313, c.faces = 2373;
        return c;
    }
    }
}

Crown lowerCrown(int tooth)
{
    switch (tooth) {
    case 1: {
        Crown c{Form::Incisor, 9.0, 6.0, 4.4, 5.3, 3.5, 0.44, 3.0, 2.0, 0.92, 0.90, 0.22, 0.28, 0.22, 0, 2.4, {}};
        c.edgeMesial = 2.25, c.edgeDistal = 1.95, c.cornerMesial = 0.35, c.cornerDistal = 0.4, c.fossa = 0.4;
        c.origin = 3.85, c.vertices = 399, c.faces = 680;
        return c;
    }
    case 2: {
        Crown c{Form::Incisor, 9.5, 6.5, 5.5, 5.8, 4.0, 0.44, 3.0, 2.0, 0.90, 0.84, 0.22, 0.28, 0.22, 0, 2.4, {}};
        c.edgeMesial = 2.6, c.edgeDistal = 2.6, c.cornerMesial = 0.4, c.cornerDistal = 0.8, c.fossa = 0.4;
        c.origin = 3.8, c.vertices = 403, c.faces = 692;
        return c;
    }
    case 3: {
        Crown c{Form::Canine, 11.0, 7.5, 7.0, 7.0, 5.5, 0.46, 2.5, 1.0, 0.80, 0.66, 0.22, 0.30, 0.28, 0, 2.3, {}};
        c.edgeMesial = 2.8, c.edgeDistal = 3.8, c.slopeMesial = 0.32, c.slopeDistal = 0.42, c.fossa = 0.4;
        c.cornerMesial = 0.7, c.cornerDistal = 1.0;
        c.origin = 4.4, c.vertices = 535, c.faces = 843;
        return c;
    }
    case 4: {
        Crown c{Form::Premolar, 8.5, 7.5, 7.0, 6.5, 5.0, 0.52, 1.0, 0.5, 0.74, 0.70, 0.24, 0.48, 0.22, 0, 2.3,
                {{-1.0, -0.1, 8.5, 4}, {2.3, 0.2, 6.3, 5}}};
        c.origin = 3.2, c.vertices = 617, c.faces = 1089;
        return c;
    }
    case 5: {
        Crown c{Form::Premolar, 8.0, 8.0, 7.0, 7.0, 5.0, 0.50, 1.0, 0.5, 0.74, 0.70, 0.24, 0.48, 0.12, 0, 2.5,
                {{-1.3, 0.0, 8.0, 4}, {2.4, -0.3, 7.3, 5}}};
        c.origin = 3.0, c.vertices = 753, c.faces = 1370;
        return c;
    }
    case 6: {
        Crown c{Form::Molar, 7.5, 10.5, 11.0, 9.0, 9.0, 0.50, 1.0, 0.6, 0.80, 0.76, 0.24, 0.50, 0.0, 0, 3.0,
                {{-2.6, -3.0, 7.35, 7},
                 {-2.9, 0.7, 7.15, 6},
                 {-1.9, 3.8, 6.7, 0},
                 {2.8, -2.6, 7.5, 9},
                 {2.8, 1.9, 7.3, 8}}};
        c.origin = 2.9, c.vertices = 1560, c.faces = 2833;
        return c;
    }
    case 7: {
        Crown c{Form::Molar, 7.0, 10.0, 10.5, 9.0, 8.0, 0.50, 1.0, 0.6, 0.80, 0.76, 0.24, 0.50, 0.0, 0, 3.0,
                {{-2.5, -2.4, 6.9, 7}, {-2.4, 2.4, 6.65, 6}, {2.7, -2.4, 7.0, 9}, {2.6, 2.4, 6.8, 8}}};
        c.origin = 2.7, c.vertices = 835, c.faces = 1459;
        return c;
    }
    default: {
        Crown c{Form::Molar, 7.0, 9.5, 10.0, 9.0, 7.5, 0.50, 1.0, 0.6, 0.78, 0.74, 0.24, 0.50, 0.05, 0, 2.7,
                {{-2.3, -2.3, 6.9, 7}, {-2.2, 2.3, 6.45, 6}, {2.5, -2.3, 6.9, 9}, {2.4, 2.3, 6.55, 8}}};
        c.origin = 2.7, c.vertices = 837, c.faces = 1465;
        return c;
    }
    }
}

// A closed outline in the plan: superellipse half-axes per side (buccal,
// lingual, mesial, distal), converging towards lingual by `taper`, sheared.
struct Outline {
    double buccal, lingual, mesial, distal, n, taper, shear;
    std::array<double, 2> at(double t) const
    {
        const double c = std::cos(t), s = std::sin(t), e = 2.0 / n;
        double x = (c < 0 ? buccal : lingual) * std::copysign(std::pow(std::fabs(c), e), c);
        double y = (s > 0 ? distal : mesial) * std::copysign(std::pow(std::fabs(s), e), s);
        if (x > 0) y *= 1.0 - taper * x / lingual;
        y += shear * x;
        return {x, y};
    }
};

double sq(double v) { return v * v; }

// The crown as a function of (s, t): s from the cap's centre (0) over the rim
// (sRim) down to the cervical line (1), t the angle about the axis.
class CrownSurface {
public:
    explicit CrownSurface(const Crown& c) : c_(c)
    {
        contour_ = {c.bl * c.buccalShare, c.bl * (1 - c.buccalShare), c.md / 2, c.md / 2, c.squareness, c.taper,
                    c.shear};
        cervix_ = {c.blCervix * c.buccalShare, c.blCervix * (1 - c.buccalShare), c.mdCervix / 2, c.mdCervix / 2,
                   2.0, c.taper * 0.6, c.shear * 0.6};
        if (c.form == Form::Incisor || c.form == Form::Canine) {
            // The cap is the blade along the incisal edge (or the cusp ridges).
            rim_ = {0.55, 0.65, c.edgeMesial, c.edgeDistal, 2.0, 0, 0};
            centre_ = {0.05, 0.0};
        } else {
            double b = 0, l = 0, m = 0, d = 0, cx = 0, cy = 0;
            for (const Cusp& k : c.cusps) {
                b = std::max(b, -k.x), l = std::max(l, k.x), m = std::max(m, -k.y), d = std::max(d, k.y);
                cx += k.x / double(c.cusps.size()), cy += k.y / double(c.cusps.size());
            }
            // A premolar's cusps lie on the axis: its table reaches out to
            // the marginal ridges.
            const double ridge = c.form == Form::Premolar ? 0.30 * c.md : 1.1;
            rim_ = {b + 0.7 + cx, l + 0.6 - cx, m + ridge + cy, d + ridge - cy, 2.2, 0, c.shear};
            centre_ = {cx, cy};
            // Cusps as bumps on a bowl: the fossa about 2 mm below the lowest
            // cusp, the table's rim as high as the marginal ridges; amplitudes
            // solved so that each tip reaches its height.
            double lowest = 1e9;
            for (const Cusp& k : c.cusps) lowest = std::min(lowest, k.w);
            fossa_ = lowest - (c.form == Form::Molar ? 2.2 : 1.8);
            double mean = 0;
            for (const Cusp& k : c.cusps) mean += k.w / double(c.cusps.size());
            lift_ = (c.form == Form::Molar ? lowest - 1.2 : mean - 1.4) - fossa_;
            sigma_ = c.form == Form::Molar ? 1.45 : 1.6;
            const size_t n = c.cusps.size();
            std::vector<double> a(n * n), r(n);
            for (size_t j = 0; j < n; ++j) {
                r[j] = c.cusps[j].w - bowl(c.cusps[j].x, c.cusps[j].y);
                for (size_t i = 0; i < n; ++i)
                    a[j * n + i] = std::exp(-(sq(c.cusps[j].x - c.cusps[i].x) + sq(c.cusps[j].y - c.cusps[i].y)) /
                                            sq(sigma_));
            }
            amplitude_ = solve(a, r, n);
        }
    }

    // Height of the occlusal cap over the plan.
    double occlusal(double x, double y) const
    {
        const Crown& c = c_;
        if (c.form == Form::Incisor || c.form == Form::Canine) {
            double w = c.height - 0.9 * sq(x - centre_[0]);
            if (c.form == Form::Canine) w -= (y < 0 ? c.slopeMesial : c.slopeDistal) * std::fabs(y);
            // Rounded incisal angles (the canine's ridges end in them too).
            const double reachM = c.edgeMesial - c.cornerMesial, reachD = c.edgeDistal - c.cornerDistal;
            if (y < -reachM) w -= 0.8 * sq(-y - reachM) / c.cornerMesial;
            if (y > reachD) w -= 0.8 * sq(y - reachD) / c.cornerDistal;
            return w;
        }
        double w = bowl(x, y);
        for (size_t i = 0; i < c.cusps.size(); ++i)
            w += amplitude_[i] * std::exp(-(sq(x - c.cusps[i].x) + sq(y - c.cusps[i].y)) / sq(sigma_));
        return w;
    }

    // The rim of the cap, about the cap's centre.
    std::array<double, 2> rimAt(double t) const
    {
        const auto r = rim_.at(t);
        return {centre_[0] + r[0], centre_[1] + r[1]};
    }

    double sRim() const { return sRim_; }
    void setSRim(double s) { sRim_ = s; }

    P3 at(double s, double t) const
    {
        const auto r = rimAt(t);
        if (s <= sRim_) {
            const double rho = s / sRim_;
            const double x = centre_[0] + rho * (r[0] - centre_[0]), y = centre_[1] + rho * (r[1] - centre_[1]);
            return {x, y, occlusal(x, y)};
        }
        return wall((s - sRim_) / (1 - sRim_), t);
    }

    // The wall below the rim at parameter u (0 rim, 1 cervical line).
    P3 wall(double u, double t) const
    {
        const Crown& c = c_;
        const double h = c.height;
        const double cs = std::cos(t), sn = std::sin(t);
        const double wb = sq(std::max(0.0, -cs)), wl = sq(std::max(0.0, cs));
        const double wm = sq(std::max(0.0, -sn)), wd = sq(std::max(0.0, sn));
        const auto r = rimAt(t);
        const auto hc = contour_.at(t);
        const auto cv = cervix_.at(t);
        const P3 top{r[0], r[1], occlusal(r[0], r[1])};
        P3 mid{hc[0], hc[1],
                     h * (wb * c.contourBuccal + wl * c.contourLingual + wm * c.contactMesial +
                          wd * c.contactDistal)};
        // The cervical line rises towards the contact areas, more sharply on
        // anterior teeth.
        const double pw = (c.form == Form::Incisor || c.form == Form::Canine) ? 3.0 : 1.5;
        const P3 bottom{cv[0], cv[1],
                        c.riseMesial * std::pow(std::max(0.0, -sn), 2 * pw) +
                            c.riseDistal * std::pow(std::max(0.0, sn), 2 * pw)};
        // The contact areas lie below the marginal ridges.
        mid.w = std::min(mid.w, top.w - 0.6);
        const double la = length(mid - top), lb = length(bottom - mid);
        const double split = la / (la + lb);
        P3 p;
        if (u <= split) {
            // Rim to height of contour: leaving the rim outwards and down,
            // arriving vertically.
            const double v = u / split;
            const double out = c.form == Form::Molar || c.form == Form::Premolar ? 0.9 : 0.3;
            double dx = r[0] - centre_[0], dy = r[1] - centre_[1];
            const double dl = std::hypot(dx, dy);
            dx /= dl, dy /= dl;
            const P3 t0 = P3{dx * out, dy * out, -1.0} * la, t1 = P3{0, 0, -1.0} * la;
            p = hermite(top, t0, mid, t1, v);
            // Lingual fossa between the marginal ridges of anterior teeth.
            if (c.fossa > 0 && cs > 0) {
                const double across = std::max(0.0, 1.0 - sq(p.y / (0.8 * std::max(c.edgeMesial, c.edgeDistal))));
                p.x -= c.fossa * std::sin(M_PI * v) * sq(across) * wl;
            }
            // Buccal grooves of molars between the buccal cusps.
            if (c.form == Form::Molar && cs < 0) {
                const double y = buccalGroove();
                p.x += 0.35 * std::exp(-sq(p.y - y) / 0.5) * std::sin(M_PI * std::min(1.0, 1.3 * v)) * wb;
            }
        } else {
            const double v = (u - split) / (1 - split);
            const P3 chord = bottom - mid;
            p = hermite(mid, P3{0, 0, -1.0} * lb, bottom, chord * 1.0, v);
        }
        return p;
    }

private:
    static P3 hermite(P3 p0, P3 m0, P3 p1, P3 m1, double v)
    {
        const double v2 = v * v, v3 = v2 * v;
        return p0 * (2 * v3 - 3 * v2 + 1) + m0 * (v3 - 2 * v2 + v) + p1 * (-2 * v3 + 3 * v2) + m1 * (v3 - v2);
    }

    // The occlusal table as a bowl: the fossa at its centre, rising to the
    // marginal ridges at the rim (radius 1 in the rim's own norm).
    double bowl(double x, double y) const
    {
        const double nx = std::fabs(x - centre_[0]) / (x < centre_[0] ? rim_.buccal : rim_.lingual);
        const double ny = std::fabs(y - centre_[1]) / (y < centre_[1] ? rim_.mesial : rim_.distal);
        const double r = std::pow(std::pow(nx, rim_.n) + std::pow(ny, rim_.n), 1.0 / rim_.n);
        return fossa_ + lift_ * std::min(1.2, r * r);
    }

    double buccalGroove() const
    {
        double a = -1e9, b = 1e9;
        for (const Cusp& k : c_.cusps)
            if (k.x < 0) a = std::max(a, k.y), b = std::min(b, k.y);
        return (a + b) / 2;
    }

    static std::vector<double> solve(std::vector<double> a, std::vector<double> r, size_t n)
    {
        for (size_t k = 0; k < n; ++k) {
            size_t p = k;
            for (size_t i = k + 1; i < n; ++i)
                if (std::fabs(a[i * n + k]) > std::fabs(a[p * n + k])) p = i;
            for (size_t j = 0; j < n; ++j) std::swap(a[k * n + j], a[p * n + j]);
            std::swap(r[k], r[p]);
            for (size_t i = k + 1; i < n; ++i) {
                const double f = a[i * n + k] / a[k * n + k];
                for (size_t j = k; j < n; ++j) a[i * n + j] -= f * a[k * n + j];
                r[i] -= f * r[k];
            }
        }
        std::vector<double> x(n);
        for (size_t k = n; k-- > 0;) {
            double v = r[k];
            for (size_t j = k + 1; j < n; ++j) v -= a[k * n + j] * x[j];
            x[k] = v / a[k * n + k];
        }
        return x;
    }

    const Crown& c_;
    Outline rim_{}, contour_{}, cervix_{};
    std::array<double, 2> centre_{0, 0};
    double fossa_ = 0, lift_ = 0, sigma_ = 1;
    std::vector<double> amplitude_;
    double sRim_ = 0.3;
};

// Rings of vertices around the cap's centre, joined ring to ring: a disc with
// exactly `vertices` vertices, `border` of them on the cervical line.
struct Rings {
    std::vector<double> s;  // parameter of each ring (the centre vertex excluded)
    std::vector<int> count;
};

Rings planRings(const CrownSurface& surface, int vertices, int border)
{
    const int angles = 96;
    // Mean arc length along the meridians, sampled in s.
    const int steps = 600;
    std::vector<double> arc(steps + 1, 0.0);
    for (int a = 0; a < angles; ++a) {
        const double t = 2 * M_PI * a / angles;
        P3 prev = surface.at(0, t);
        double acc = 0;
        for (int i = 1; i <= steps; ++i) {
            const P3 p = surface.at(double(i) / steps, t);
            acc += length(p - prev);
            arc[size_t(i)] += acc / angles;
            prev = p;
        }
    }
    const double total = arc.back();
    auto sAt = [&](double length) {
        const auto it = std::lower_bound(arc.begin(), arc.end(), length);
        const size_t i = size_t(std::max<long>(1, it - arc.begin()));
        if (i >= arc.size()) return 1.0;
        const double f = (length - arc[i - 1]) / std::max(1e-12, arc[i] - arc[i - 1]);
        return (double(i - 1) + f) / steps;
    };
    auto circumference = [&](double s) {
        double c = 0;
        P3 prev = surface.at(s, 0);
        for (int a = 1; a <= angles; ++a) {
            const P3 p = surface.at(s, 2 * M_PI * a / angles);
            c += length(p - prev);
            prev = p;
        }
        return c;
    };
    const int target = vertices - 1 - border;
    auto plan = [&](double spacing) {
        Rings r;
        const int n = std::max(3, int(std::lround(total / (0.87 * spacing))));
        for (int k = 1; k <= n; ++k) {
            // Rings closer together towards the border, where the counts grow.
            const double f = double(k) / n;
            r.s.push_back(sAt(total * (1.0 - std::pow(1.0 - f, 1.25))));
            r.count.push_back(k == n ? border : std::max(6, int(std::lround(circumference(r.s.back()) / spacing))));
        }
        for (size_t k = r.count.size() - 1; k-- > 0;)
            r.count[k] = std::max(r.count[k], (r.count[k + 1] * 11 + 19) / 20);
        return r;
    };
    auto inner = [](const Rings& r) {
        int n = 0;
        for (size_t k = 0; k + 1 < r.count.size(); ++k) n += r.count[k];
        return n;
    };
    // The spacing whose plan comes nearest to the target, then the rest of
    // the difference spread over the rings next to the border.
    Rings best;
    int bestDiff = 1 << 30;
    for (double spacing = 2.0; spacing > 0.08; spacing *= 0.99) {
        Rings r = plan(spacing);
        const int diff = std::abs(inner(r) - target);
        if (diff < bestDiff || (diff == bestDiff && r.count.size() < best.count.size())) best = r, bestDiff = diff;
    }
    int diff = target - inner(best);
    for (size_t guard = 0; diff != 0 && guard < 100000; ++guard) {
        for (size_t k = best.count.size() - 1; k-- > 0 && diff != 0;) {
            const int step = diff > 0 ? 1 : -1;
            const int next = best.count[k] + step;
            const bool fits = next >= 6 && next * 20 >= best.count[k + 1] * 11 - 19 &&
                              (k == 0 || best.count[k - 1] * 20 >= next * 11 - 19);
            if (!fits) continue;
            best.count[k] = next;
            diff -= step;
        }
    }
    if (diff != 0) fail("tooth rings: cannot reach the vertex count");
    return best;
}

Mesh* ringMesh(const CrownSurface& surface, const Rings& rings)
{
    Mesh* m = new Mesh();
    auto put = [&](const P3& p) { m->vertices.push_back(point(float(p.x), float(p.y), float(p.w))); };
    put(surface.at(0, 0));
    std::vector<int> first;
    std::vector<double> phase;
    for (size_t k = 0; k < rings.s.size(); ++k) {
        first.push_back(int(m->vertices.size()));
        phase.push_back(k % 2 ? 0.5 : 0.0);
        const int n = rings.count[k];
        for (int j = 0; j < n; ++j) put(surface.at(rings.s[k], 2 * M_PI * (j + phase[k]) / n));
    }
    auto angle = [&](size_t k, long j) { return 2 * M_PI * (double(j) + phase[k]) / rings.count[k]; };
    auto index = [&](size_t k, long j) { return first[k] + int(j % rings.count[k]); };
    for (int j = 0; j < rings.count[0]; ++j) m->faces.push_back(Mesh::Face(0, index(0, j), index(0, j + 1)));
    for (size_t k = 0; k + 1 < rings.s.size(); ++k) {
        const long na = rings.count[k], nb = rings.count[k + 1];
        long i = 0, j = 0;
        while (i < na || j < nb) {
            const bool advanceOuter = i >= na || (j < nb && angle(k + 1, j + 1) < angle(k, i + 1));
            if (advanceOuter) {
                m->faces.push_back(Mesh::Face(index(k, i), index(k + 1, j), index(k + 1, j + 1)));
                ++j;
            } else {
                m->faces.push_back(Mesh::Face(index(k, i), index(k + 1, j), index(k, i + 1)));
                ++i;
            }
        }
    }
    return m;
}

struct Built {
    Mesh* mesh;
    std::map<int, point> landmarks;
};

// Moves the vertex nearest to p onto p, its surroundings along with it
// (fading out over about a millimetre), so that p lies on the surface on a
// vertex. The crowns are designed to pass near the catalogue's rows: a pin
// that would move the surface by a millimetre or more is refused.
void pinPoint(Mesh* m, const point& p)
{
    size_t best = 0;
    for (size_t i = 1; i < m->vertices.size(); ++i)
        if (dist2(m->vertices[i], p) < dist2(m->vertices[best], p)) best = i;
    const point anchor = m->vertices[best], shift = p - anchor;
    if (len(shift) >= 1.0f) fail("tooth landmark far from the crown");
    for (point& v : m->vertices) {
        const float d2 = dist2(v, anchor);
        if (d2 < 1.44f * 4) v += shift * std::exp(-d2 / 0.5f);
    }
    m->vertices[best] = p;
}

Built buildCrown(bool upper, int tooth)
{
    const Crown c = upper ? upperCrown(tooth) : lowerCrown(tooth);
    CrownSurface surface(c);
    // The rim's place along the meridians: the cap's share of their length.
    {
        double capLength = 0, wallLength = 0;
        for (int a = 0; a < 48; ++a) {
            const double t = 2 * M_PI * a / 48;
            P3 prev = surface.at(0, t);
            for (int i = 1; i <= 40; ++i) {
                const double rho = i / 40.0;
                surface.setSRim(1.0);
                const P3 p = surface.at(rho, t);
                capLength += length(p - prev);
                prev = p;
            }
            for (int i = 1; i <= 40; ++i) {
                const P3 p = surface.wall(i / 40.0, t);
                wallLength += length(p - prev);
                prev = p;
            }
        }
        surface.setSRim(capLength / (capLength + wallLength));
    }
    const int border = 2 * c.vertices - 2 - c.faces;
    const Rings rings = planRings(surface, c.vertices, border);
    Mesh* m = ringMesh(surface, rings);
    if (int(m->vertices.size()) != c.vertices || int(m->faces.size()) != c.faces)
        fail("tooth " + std::to_string(tooth) + ": counts " + std::to_string(m->vertices.size()) + "/" +
             std::to_string(m->faces.size()));

    // Landmarks on the design crown: the mesio-distal extremes on the plane
    // x = 0, the incisal point, the cusp tips, the buccal surface point.
    Built out{m, {}};
    auto extreme = [&](const std::function<bool(const point&)>& near, const std::function<float(const point&)>& score) {
        int best = -1;
        for (size_t i = 0; i < m->vertices.size(); ++i)
            if (near(m->vertices[i]) && (best < 0 || score(m->vertices[i]) > score(m->vertices[size_t(best)])))
                best = int(i);
        if (best < 0) fail("tooth landmark");
        return m->vertices[size_t(best)];
    };
    auto onMidPlane = [](const point& p) { return std::fabs(p[0]) < 0.3f; };
    out.landmarks[1] = extreme(onMidPlane, [](const point& p) { return p[1]; });
    out.landmarks[2] = extreme(onMidPlane, [](const point& p) { return -p[1]; });
    if (c.form == Form::Incisor || c.form == Form::Canine)
        out.landmarks[3] = extreme([](const point& p) { return std::fabs(p[1]) < 0.35f; },
                                   [](const point& p) { return p[2]; });
    for (const Cusp& k : c.cusps) {
        if (!k.kind) continue;
        out.landmarks[k.kind] =
            extreme([&](const point& p) { return std::hypot(p[0] - k.x, p[1] - k.y) < 0.9; },
                    [](const point& p) { return p[2]; });
    }
    if (c.form == Form::Molar && tooth <= 7) {
        double ya = -1e9, yb = 1e9;
        for (const Cusp& k : c.cusps)
            if (k.x < 0) ya = std::max(ya, k.y), yb = std::min(yb, k.y);
        const double y10 = (ya + yb) / 2, w10 = 0.82 * c.height;
        out.landmarks[10] = extreme([](const point& p) { return p[0] < -1.0f; },
                                    [&](const point& p) { return -float(sq(p[1] - y10) + sq(p[2] - w10)); });
    }

    // Into the template frame.
    const float sy = upper ? 1.0f : -1.0f, sz = upper ? -1.0f : 1.0f;
    auto frame = [&](point p) { return point(p[0], sy * p[1], sz * (p[2] - float(c.origin))); };
    for (point& v : m->vertices) v = frame(v);
    for (auto& [kind, p] : out.landmarks) p = frame(p);
    // Outward: the cap's first fan faces the occlusal end.
    const Mesh::Face& f0 = m->faces[0];
    const point n0 = cross(m->vertices[size_t(f0[1])] - m->vertices[size_t(f0[0])],
                           m->vertices[size_t(f0[2])] - m->vertices[size_t(f0[0])]);
    if (n0[2] * sz < 0) flip(m);
    return out;
}

// Rows the catalogue gives: (set 0 upper / 1 lower, tooth, kind) -> point.
const std::map<std::array<int, 3>, point>& givenLandmarks()
{
    static const std::map<std::array<int, 3>, point> rows = {
        {{0, 6, 1}, point(-0.0368444f, 3.86619f, -2.68229f)},   {{0, 6, 2}, point(-0.0368444f, -4.08125f, -3.37675f)},
        {{0, 6, 6}, point(-2.49571f, 2.07912f, -4.73478f)},     {{0, 6, 7}, point(-3.02153f, -1.99642f, -4.39596f)},
        {{0, 6, 8}, point(3.98367f, 2.54243f, -4.09014f)},      {{0, 6, 9}, point(3.63314f, -1.88122f, -4.44292f)},
        {{0, 6, 10}, point(-3.41855f, 0.0598261f, -3.3789f)},   {{0, 4, 4}, point(-2.45288f, -0.0770258f, -5.90574f)},
        {{0, 4, 5}, point(3.54039f, -0.178522f, -4.17484f)},    {{1, 1, 1}, point(0.0349843f, -1.72542f, 5.14987f)},
        {{1, 1, 2}, point(0.0349843f, 2.07456f, 5.04393f)},     {{1, 1, 3}, point(-0.0246462f, 0.0785375f, 5.12791f)},
    };
    return rows;
}

// The upper first molar's extents, as the catalogue gives them.
const box kUpperSixExtents{point(-5.80f, -4.92f, -4.76f), point(5.79f, 4.63f, 2.96f)};

void setExtents(Mesh* m, const box& b)
{
    for (int k = 0; k < 3; ++k) {
        size_t lo = 0, hi = 0;
        for (size_t i = 0; i < m->vertices.size(); ++i) {
            if (m->vertices[i][k] < m->vertices[lo][k]) lo = i;
            if (m->vertices[i][k] > m->vertices[hi][k]) hi = i;
        }
        const float a = m->vertices[lo][k], bb = m->vertices[hi][k];
        for (point& v : m->vertices) v[k] = b.min[k] + (v[k] - a) * (b.max[k] - b.min[k]) / (bb - a);
        m->vertices[lo][k] = b.min[k];
        m->vertices[hi][k] = b.max[k];
    }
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
            Built c = buildCrown(upper, tooth);
            if (upper && tooth == 6) setExtents(c.mesh, kUpperSixExtents);
            // The given rows, pinned onto the surface; the landmarks found on
            // the crown follow the fit above.
            for (const auto& [key, p] : givenLandmarks()) {
                if (key[0] != set || key[1] != tooth) continue;
                pinPoint(c.mesh, p);
                c.landmarks[key[2]] = p;
            }
            if (upper && tooth == 6) {
                // The pins stay inside the box; its faces keep their vertices.
                for (point& v : c.mesh->vertices)
                    for (int k = 0; k < 3; ++k)
                        v[k] = std::clamp(v[k], kUpperSixExtents.min[k], kUpperSixExtents.max[k]);
                for (int k = 0; k < 3; ++k) {
                    size_t lo = 0, hi = 0;
                    for (size_t i = 0; i < c.mesh->vertices.size(); ++i) {
                        if (c.mesh->vertices[i][k] < c.mesh->vertices[lo][k]) lo = i;
                        if (c.mesh->vertices[i][k] > c.mesh->vertices[hi][k]) hi = i;
                    }
                    c.mesh->vertices[lo][k] = kUpperSixExtents.min[k];
                    c.mesh->vertices[hi][k] = kUpperSixExtents.max[k];
                }
            }
            for (auto& [kind, p] : c.landmarks) {
                // Landmarks found on the crown before the fit: back onto their vertex.
                bool given = givenLandmarks().count({set, tooth, kind}) > 0;
                if (given) continue;
                size_t best = 0;
                for (size_t i = 1; i < c.mesh->vertices.size(); ++i)
                    if (dist2(c.mesh->vertices[i], p) < dist2(c.mesh->vertices[best], p)) best = i;
                p = c.mesh->vertices[best];
            }
            const std::string name = std::string("teeth/") + (upper ? "upper_" : "lower_") + std::to_string(tooth);
            w.open(name, c.mesh, 2 * int(c.mesh->vertices.size()) - 2 - int(c.mesh->faces.size()));
            for (const auto& [kind, p] : c.landmarks) records.push_back({set, tooth, kind, p[0], p[1], p[2]});
            delete c.mesh;
        }
    if (records.size() != 73) fail("landmark count " + std::to_string(records.size()));
    w.raw("teeth/landmarks", records.data(), records.size() * sizeof(Record));
}

}  // namespace partgen
