// Arm definitions: the control points of one arm, laid out by the scheme and
// the arm's number from the expander's handle to a band point or a TAD (or from
// one TAD to another), stored as the hidden point mesh "arm_def<arm>_<scheme>"
// that the arm builders sweep their sections along.
#include <cmath>

#include "Mesh.h"
#include "Object3D.h"
#include "command.h"
#include "commandgeometry.h"
#include "customopenglscene.h"
#include "wizard.h"

using commandgeometry::acrossAxis;
using commandgeometry::rotateAbout;
using meshkernel::point;

namespace {

enum class ArmLayout {
    HandleToTad,
    HandleToTadTurned,
    HandleToTadReversed,
    HandleToTadSideStep,
    TadToTad,
    BandDirect,
    BandFromContact,
    BandOneProjected,
    BandThreeProjected
};

// Layout of the arm by the (mapped) scheme and the arm's number; `far` tells
// whether the anchor lies away from the handle in at least two coordinates.
ArmLayout layoutFor(int s, int arm, bool far)
{
    const int column = arm <= 1 ? 0 : arm <= 3 ? 1 : arm <= 9 ? 2 : 3;
    using L = ArmLayout;
    const auto pick = [column](L a, L b, L c, L d) { return column == 0 ? a : column == 1 ? b : column == 2 ? c : d; };
    if (s == 1) return pick(L::BandFromContact, L::BandThreeProjected, L::BandThreeProjected, L::BandFromContact);
    if ((s >= 2 && s <= 4) || (s >= 43 && s <= 45))
        return pick(L::HandleToTad, L::BandThreeProjected, L::BandThreeProjected, L::HandleToTad);
    if (s >= 6 && s <= 8)
        return pick(L::HandleToTad, far ? L::HandleToTadSideStep : L::HandleToTad, L::TadToTad, L::TadToTad);
    if (s == 10)
        return pick(L::HandleToTadSideStep, L::BandThreeProjected, L::BandThreeProjected, L::HandleToTadSideStep);
    if (s == 11 || s == 12 || s == 20) return L::BandFromContact;
    if (s == 15) return pick(L::BandDirect, L::BandThreeProjected, L::BandThreeProjected, L::BandDirect);
    if ((s >= 16 && s <= 18) || (s >= 24 && s <= 26))
        return pick(L::HandleToTadTurned, L::BandThreeProjected, L::BandThreeProjected, L::BandThreeProjected);
    if (s == 28) return L::BandDirect;
    if (s >= 32 && s <= 34) return pick(L::HandleToTad, L::HandleToTad, L::TadToTad, L::TadToTad);
    if ((s >= 36 && s <= 38) || (s >= 51 && s <= 53) || (s >= 56 && s <= 61))
        return pick(L::HandleToTadReversed, L::BandOneProjected, L::BandOneProjected, L::BandOneProjected);
    if (s >= 39 && s <= 41)
        return pick(L::HandleToTad, L::BandOneProjected, L::HandleToTadReversed, L::HandleToTadReversed);
    if (s == 55) return L::BandOneProjected;
    return L::BandThreeProjected;
}

// Ray from o along dir on the model; the hit point when there is one.
bool castRay(const Object3D* model, const point& o, const point& dir, point& hit)
{
    if (!model || !model->getMesh()) return false;
    float h[3];
    if (!model->IntersectWithRay(&o[0], &dir[0], h)) return false;
    hit = point(h[0], h[1], h[2]);
    return true;
}

// M moved onto the model along -N (or +N), 2.5 back along N; M when both rays miss.
point surfaceFollowing(const Object3D* model, const point& M, const point& N)
{
    point hit;
    if (castRay(model, M, -N, hit)) return hit - N * 2.5f;
    if (castRay(model, M, N, hit)) return hit - N * 2.5f;
    return M;
}

// Side direction of a band layout: the sign of the x offset from the anchor, or
// the offset itself when it has no x part.
point sideDirection(const point& Q, const point& T)
{
    const point v = Q - T;
    if (std::abs(v[0]) > 1e-6f) return point(v[0] > 0 ? 1.0f : -1.0f, 0, 0);
    return v;
}

// Whether the ray from o along dir first meets the model on its outer side. A
// scan is an open surface: a ray that passes beyond its edge (below the
// lingual gum of a lower arch, where an expander's handle may sit) meets the
// far wall from inside, and a point taken back from there lies within the jaw.
bool castRayFromOutside(const Object3D* model, const point& o, const point& dir, point& hit)
{
    if (!model || !model->getMesh()) return false;
    float h[3];
    int face = -1;
    if (!model->IntersectWithRay(&o[0], &dir[0], h, face) || face < 0) return false;
    const meshkernel::Mesh* m = model->getMesh();
    if (size_t(face) >= m->faces.size()) return false;
    const auto& f = m->faces[size_t(face)];
    const point& a = m->vertices[size_t(f[0])];
    const point n = meshkernel::cross(m->vertices[size_t(f[1])] - a, m->vertices[size_t(f[2])] - a);
    if (meshkernel::dot(n, dir) >= 0.0f) return false;
    hit = point(h[0], h[1], h[2]);
    return true;
}

// Pb of the band layouts: one step back along E, or 2 * clearance off the model
// when a ray from Pa along -E meets its outer side at a sensible distance.
point bandStepBack(const Object3D* model, const point& Pa, const point& E, float step, float clearance)
{
    point hit;
    if (castRayFromOutside(model, Pa, -E, hit)) {
        const float d = meshkernel::dist(hit, Pa);
        if (d > 2.0f * clearance && d < 15.0f) return hit + E * (2.0f * clearance);
    }
    return Pa - E * step;
}

}  // namespace

std::vector<point> Command::buildPointsHandlers(int arm, point P, point D, point T, float step, float clearance,
                                                point N, point* F, bool& isShort, int scheme, Object3D* model,
                                                float ringRadius)
{
    isShort = false;
    auto* mesh = new meshkernel::Mesh;
    const int currentScheme = wizard ? wizard->getWizardScheme() : -1;
    if (scheme < 0) scheme = currentScheme;
    if (scheme == 62) scheme = 0;
    else if (scheme == 63) scheme = 19;
    else if (scheme >= 46 && scheme <= 48) scheme -= 40;

    const bool far = (std::abs(T[0] - P[0]) > 5.0f) + (std::abs(T[1] - P[1]) > 5.0f) +
                         (std::abs(T[2] - P[2]) > 5.0f) >=
                     2;
    const ArmLayout layout = layoutFor(scheme, arm, far);
    const float R = ringRadius;
    const point zero(0, 0, 0);
    std::vector<point> pts, dirs;

    const bool onTad = layout == ArmLayout::HandleToTad || layout == ArmLayout::HandleToTadTurned ||
                       layout == ArmLayout::HandleToTadReversed || layout == ArmLayout::HandleToTadSideStep ||
                       layout == ArmLayout::TadToTad;
    if (onTad && !F) {
        delete mesh;
        return {};
    }
    if (onTad) {
        mesh->setXref(F[0], mesh->getXrefCenterOfRotation(), F[1], F[2], F[3]);
        if (layout != ArmLayout::TadToTad) mesh->setCenterOfRotation(P - D * 0.3f);
    }
    const point H = P + D * 0.1f;

    switch (layout) {
    case ArmLayout::HandleToTad: {
        const point Y = F[2];
        isShort = Wizard::is_TAD_arm_short(F[0], Y, zero, P - D * 0.3f, N, D, R);
        const point u = acrossAxis(P - T, Y);
        const point Q0 = T + u * (R + 0.3f);
        if (isShort) {
            pts = {Q0, P};
            dirs = {Y, N};
        } else {
            const point Q1 = Q0 + u * 0.4f;
            const point Q3 = H + D * 1.0f;
            pts = {Q0, Q1, (Q1 + Q3) * 0.5f, Q3, H};
            dirs = {Y, Y, Y, N, N};
        }
        break;
    }
    case ArmLayout::HandleToTadTurned: {
        const point Y = F[2];
        const point u = meshkernel::normalized(rotateAbout(acrossAxis(P - T, Y), Y, arm == 0 ? 0.2 : -0.2));
        const point Q0 = T + u * (R + 0.3f);
        const point Dt = rotateAbout(D, N, arm == 0 ? -0.25 : 0.25);
        const point Ht = P + Dt * 0.1f;
        const point Q1 = Q0 + u * (0.3f * meshkernel::dot(Ht - Q0, u));
        const point Q3 = Ht + Dt * (0.4f * meshkernel::dot(Q0 - Ht, Dt));
        pts = {Q0, Q1, (Q1 + Q3) * 0.5f, Q3, Ht};
        dirs = {Y, Y, Y, N, N};
        break;
    }
    case ArmLayout::HandleToTadReversed: {
        const point Y = F[2];
        const point w = D - Y * meshkernel::dot(D, Y);
        const point u = meshkernel::len2(w) == 0.0f ? point(1, 0, 0) : -meshkernel::normalized(w);
        const point Q0 = T + u * (R + 0.2f);
        const point Q1 = Q0 + u * 1.5f;
        const point Q3 = H + D * (0.3f * meshkernel::dot(Q0 - H, D));
        pts = {Q0, Q1, (Q1 + Q3) * 0.5f, Q3, H};
        dirs = {Y, Y, Y, N, N};
        break;
    }
    case ArmLayout::HandleToTadSideStep: {
        const point Y = F[2];
        const point B = H + D * 2.4f;
        const float s = arm == 2 ? -1.0f : 1.0f;
        const point C = B + meshkernel::cross(D, N) * (2.0f * s);
        const point u = acrossAxis(C - T, Y);
        const point Q0 = T + u * (R + 0.3f);
        const point Q1 = Q0 + u;
        pts = {Q0, Q1, C + (Q1 - C) * (2.0f / 3.0f), C + (Q1 - C) * (1.0f / 3.0f), C, B, H};
        dirs = {Y, Y, Y, Y, Y, N, N};
        break;
    }
    case ArmLayout::TadToTad: {
        const point O1 = F[0], Y1 = F[2], O2 = F[4], X2 = F[5], Y2 = F[6], Z2 = F[7];
        isShort = Wizard::is_TAD_arm_short(O1, Y1, zero, O2, Y2, zero, R);
        const point u1 = acrossAxis(O2 - O1, Y1);
        const point u2 = acrossAxis(O1 - O2, Y2);
        const point A1 = O1 + u1 * (R + 0.3f);
        const point A2 = O2 + u2 * (R + 0.3f);
        if (isShort) {
            pts = {A1, A2};
            dirs = {Y1, Y2, O2, X2, Y2, Z2};
        } else {
            point B1 = A1 + u1 * 0.4f, B2 = A2 + u2 * 0.4f;
            const float t1 = meshkernel::dot(B2 - A1, u1);
            const float t2 = meshkernel::dot(B1 - A2, u2);
            if (t1 < 0.5f) B1 = A1 + u1 * t1;
            if (t2 < 0.5f) B2 = A2 + u2 * t2;
            const point Ym = meshkernel::normalized(Y1 + Y2);
            pts = {A1, B1, (B1 + B2) * 0.5f, B2, A2};
            dirs = {Y1, Y1, Ym, Y2, Y2, O2, X2, Y2, Z2};
        }
        break;
    }
    case ArmLayout::BandDirect:
    case ArmLayout::BandOneProjected:
    case ArmLayout::BandThreeProjected: {
        const point E = sideDirection(P, T);
        const point Pa = P + D * step;
        const point K = T + E * (0.75f * clearance);
        const point Pb = bandStepBack(model, Pa, E, step, clearance);
        pts = {P, Pa, Pb};
        if (layout == ArmLayout::BandOneProjected) {
            pts.push_back(surfaceFollowing(model, Pb + (K - Pb) * 0.5f, N));
        } else if (layout == ArmLayout::BandThreeProjected) {
            for (int i = 1; i <= 3; ++i) pts.push_back(surfaceFollowing(model, Pb + (K - Pb) * (0.25f * i), N));
        }
        pts.push_back(K);
        pts.push_back(T);
        break;
    }
    case ArmLayout::BandFromContact: {
        point Pq = P + D * step;
        point hit;
        if (castRay(model, P, D, hit)) {
            // Walk from the handle towards the contact until a model vertex comes
            // within the clearance; the walk ends at the far side of the contact
            // at the latest, so wide triangles cannot let it run away.
            const float reach = 0.1f + clearance;
            const float limit = meshkernel::dist(P, hit) + reach;
            Pq = P + D * 0.1f;
            while (model->getNearestPointID(Pq, reach * reach) < 0 && meshkernel::dist(P, Pq) <= limit)
                Pq = Pq + D * 0.1f;
        }
        const point E = sideDirection(Pq, T);
        const point K = T + E * (0.75f * clearance);
        pts = {P, Pq};
        for (int i = 1; i <= 3; ++i) pts.push_back(surfaceFollowing(model, Pq + (K - Pq) * (0.25f * i), N));
        pts.push_back(K);
        pts.push_back(T);
        break;
    }
    }

    mesh->vertices = pts;
    for (const point& d : dirs) mesh->colors.emplace_back(d[0], d[1], d[2]);

    if (scene) {
        const QString name = QStringLiteral("arm_def%1_%2").arg(arm).arg(currentScheme);
        if (Object3D* old = scene->getObjectByName(name)) scene->removeObject(old, false);
        scene->setObject(mesh, name, false, true);
    } else {
        delete mesh;
    }
    return pts;
}
