// Tooth templates and tooth identification by template fitting.
//
// For every FDI position (quadrant 1 to 4, tooth 1 to 8) the library holds a
// template crown: an open surface (the cervical border is its boundary)
// wound outward, in the tooth's own frame (millimetres): origin inside the
// crown, x bucco-lingual with the buccal side at -x, y mesio-distal, z along
// the crown's axis with the occlusal end at -z for upper teeth and +z for
// lower teeth. Sixteen templates are stored, in the shape of quadrants 1 and
// 3; quadrants 2 and 4 use their mirror image in y. Landmark points (kinds 1
// to 10) are stored on the stored templates and follow the template to its
// side, so a landmark always lies on the template of its quadrant.
//
// One object serves a pair of arch scans (borrowed, with KD-trees over their
// vertices; either may be absent). A fixed placement carries template
// coordinates into the arch frame: template z goes onto the up direction and
// template x stays x (for up (0, 1, 0) a template point (x, y, z) goes to
// (x, z, -y)). identifyTooth places the template between a buccal and a
// lingual pick on the tooth's gum line, traces the tooth's margin line on the
// arch, cuts the tooth out inside it and fits the template onto the cut surface
// by ICP (rigid, then with uniform scale); the results stay in the object until
// the next identification.
//
// The object borrows the arch meshes and writes their neighbour tables,
// flags and selections: use it on one thread, with nothing else using the
// arches meanwhile.
#pragma once

#include <utility>
#include <vector>

#include "KDtree.h"
#include "Mesh.h"
#include "Vec.h"

class TeethTemplates {
public:
    enum LandmarkType {
        LandmarkMesioDistal1 = 1,   // mesio-distal extreme: +y upper, -y lower (stored side)
        LandmarkMesioDistal2 = 2,   // the other mesio-distal extreme
        LandmarkIncisal = 3,        // incisal point or cusp tip on the axis (teeth 1-3)
        LandmarkBuccalCusp = 4,     // premolar buccal cusp tip
        LandmarkLingualCusp = 5,    // premolar (and upper 7) lingual cusp tip
        LandmarkBuccalCusp1 = 6,    // buccal cusp tip on kind 1's side
        LandmarkBuccalCusp2 = 7,    // buccal cusp tip on kind 2's side
        LandmarkLingualCusp1 = 8,   // lingual cusp tip on kind 1's side
        LandmarkLingualCusp2 = 9,   // lingual cusp tip on kind 2's side
        LandmarkBuccalSurface = 10, // buccal surface point between the buccal cusps
        LandmarkLingualPick = 11,   // the lingual pick (snapped: the lingual margin point)
        LandmarkBuccalPick = 12,    // the buccal pick (snapped: the buccal margin point)
    };

    TeethTemplates(meshkernel::Mesh* upperArch, meshkernel::KDtree* upperTree, meshkernel::Mesh* lowerArch,
                   meshkernel::KDtree* lowerTree, meshkernel::point up);
    ~TeethTemplates();
    TeethTemplates(const TeethTemplates&) = delete;
    TeethTemplates& operator=(const TeethTemplates&) = delete;

    // A new template mesh placed in the arch frame (the caller owns it), or
    // null for a quadrant outside 1-4 or a tooth outside 1-8.
    meshkernel::Mesh* getTemplateTooth(int quadrant, int tooth) const;

    // Landmark of the kind, placed in the arch frame, with the fitted
    // transform when applyFit or snap is set; with snap, the nearest arch
    // vertex within 1 mm (false, out holding the unsnapped point, when there
    // is none). Kinds 11 and 12 are the picks (snap: the margin points).
    // False, out untouched, for bad numbers or a kind the tooth does not have.
    bool getTemplateLandmark(int quadrant, int tooth, LandmarkType kind, meshkernel::point& out, bool applyFit,
                             bool snap) const;
    // (kind, point) for each of the kinds 1 to 10 the tooth has, in order.
    std::vector<std::pair<int, meshkernel::point>> getTemplateLandmarks(int quadrant, int tooth, bool applyFit) const;
    // Axis 0 (x), 1 (y) or 2 (towards the occlusal end; any other value: x)
    // through the template origin, placed, and with the fitted transform when
    // asked. False for bad numbers.
    bool getTemplateAxis(int quadrant, int tooth, int axis, meshkernel::point& origin, meshkernel::point& direction,
                         bool applyFit) const;
    // The right-handed tooth frame: a buccal, b along the arch, c occlusal.
    bool getTemplateWCS(int quadrant, int tooth, meshkernel::point& origin, meshkernel::point& a, meshkernel::point& b,
                        meshkernel::point& c, bool applyFit) const;

    // Copies of the last identification's results (the caller owns meshes).
    meshkernel::Mesh* getTooth(bool applyFit) const;
    meshkernel::Mesh* getSegmentedTooth() const;
    meshkernel::xform getToothXform(bool initial) const { return initial ? initialFit : fittedTransform; }
    std::vector<meshkernel::point> getMarginLine() const { return marginLine; }
    // The fit error: the largest float before any fit, 100 after a failed
    // fit, otherwise the fit distance limited to 100.
    float getFitRMS() const { return fitRMS; }
    bool reproject(const meshkernel::point&, meshkernel::point&) const { return false; }
    void cleanResults();

    // Identifies one tooth between a buccal and a lingual pick, both on the
    // tooth's gum line (where the crown meets the gum), halfway along the
    // tooth. The template is turned with its buccal side towards the buccal
    // pick and placed with its cervical border between the picks. An empty
    // margin line is traced on the arch around the template: a path on either
    // side of the plane through the picks along the up direction, each
    // following the strongest curvature of a valley (a ridge's counts three
    // tenths), joined at the picks (when both picks
    // lie on one border loop of a scan that holds little more than the crown,
    // the margin line is that border). A given margin line (read only) is used
    // as the user's. The tooth is the part of the arch the margin line
    // encloses, up to the line itself (where the scan runs through a tunnel
    // under a contact, so that the line encloses nothing, the part inside the
    // line seen along its axis); the template is fitted onto it (rigid,
    // then with uniform scale) from the picks' pose, from that pose stood up
    // along the crown's axis (the normal of the margin line's mean plane) and
    // from the picks' pose turned 15 degrees each way about three axes (where
    // the scaled fit fails, the rigid one stands). A fit must agree with the
    // arch: its occlusal axis within 45 degrees of the arch's (up for lower
    // teeth, down for upper ones) or of the crown's own axis (for a crown
    // leaning far, as proclined incisors do) and, for a fit closer than 0.1
    // mm, its buccal side within 60 degrees of the picks' about it; of those
    // that do, the closest is kept. It is then stood on the crown (its cervical border turned into
    // the margin line's plane, weighted three to one against where the fit
    // had it) and turned about its axis to face the buccal pick (seen along
    // that axis: for a front tooth the picks' own direction, for a back tooth
    // their horizontal one). A tooth whose
    // axis, or whose margin line, then leans more than 65 degrees from the
    // arch's is not taken.
    // Reference points A and B, when they differ, align the template's
    // mesio-distal landmarks instead of the picks.
    // False when the quadrant's arch or tree is missing, there is no template,
    // no tooth could be cut out inside the margin line, no fit agrees with the
    // arch or the tooth leans too far; the object then holds no segmented
    // tooth (or a failed fit: the identity and RMS 100).
    bool identifyTooth(int quadrant, int tooth, meshkernel::point buccal, meshkernel::point lingual,
                       std::vector<meshkernel::point>& marginLine, meshkernel::point referenceA,
                       meshkernel::point referenceB);
    // The tooth cut out of the quadrant's arch inside the given margin line
    // (the caller owns it), or null. The points are replaced by the arch
    // vertices they snap to (within 0.316 mm; points without one are
    // dropped). The stored results do not change.
    meshkernel::Mesh* getSegmentedToothRedefined(int quadrant, int tooth, std::vector<meshkernel::point>& marginLine);
    // Judges the stored identification: the margin line must cross the
    // tooth's mesio-distal section plane at exactly two places (crossings
    // less than 2 mm apart along the line are one place; the first of each
    // becomes the buccal or lingual margin point) and both fitted mesio-distal
    // landmarks must lie within 1 mm of the arch.
    bool isValid();

private:
    meshkernel::Mesh* archOf(int quadrant, meshkernel::KDtree** tree) const;
    bool storedLandmark(bool upper, int tooth, int kind, meshkernel::point& p) const;
    meshkernel::Mesh* cutInsideLoop(meshkernel::Mesh* arch, const std::vector<int>& loop,
                                    const meshkernel::point& centre, float reach) const;
    void resetFit();
    bool fitTemplate(int quadrant, int tooth, const meshkernel::point& buccal, const meshkernel::point& lingual);

    meshkernel::Mesh* upperArch = nullptr;
    meshkernel::Mesh* lowerArch = nullptr;
    meshkernel::KDtree* upperTree = nullptr;
    meshkernel::KDtree* lowerTree = nullptr;
    meshkernel::point up;
    meshkernel::xform placement;
    meshkernel::xform placementDirections;
    int quadrant = 0;
    int tooth = 0;
    meshkernel::point lingualPick, buccalPick;
    meshkernel::point lingualMarginPoint, buccalMarginPoint;
    meshkernel::Mesh* templateTooth = nullptr;
    meshkernel::Mesh* segmentedTooth = nullptr;
    meshkernel::xform initialFit;
    meshkernel::xform fittedTransform;
    std::vector<meshkernel::point> marginLine;
    float fitRMS;
};

// The normal matrix of a transform: the transpose of the 3x3 part of its
// inverse (LU with partial pivoting; the identity for a singular matrix),
// no translation, the inverse's fourth row kept.
meshkernel::xform normalMatrix(const meshkernel::xform& m);
