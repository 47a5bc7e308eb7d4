// The bracket placement engine of indirect bonding. Given the segmented teeth of
// an arch it chooses the row of the standard bracket-height table that fits the
// patient, finds on every tooth the frame in which its bracket sits on the
// surface, builds the bracket, its positioning jig and its tray cut from the part
// library at that frame, rebuilds them after a height change, and defines the
// transfer bites that carry them to the patient.
//
// A plain object made on the stack for one operation: it keeps no scene object
// and no mesh of its own. It reads the scene by entity name; the meshes it builds
// belong to the caller, except for the height update, the digital distalizer's
// temporary offset tooth and the transfer-bite definitions, which write into the
// scene themselves.
//
// Tooth numbers are two-character FDI strings: the first character is the
// quadrant (below 3 is the upper arch; a character that is not a digit counts as
// 0), the last the tooth index from the midline (0 when not a digit); a tooth is
// a molar for template purposes when its number contains "6". A tooth shell's
// frame has Z from the root toward the incisal edge, X out of the arch and Y
// mesio-distal. Every placed bracket, jig and cut carries the bracket frame as
// its mesh frame: origin on the tooth surface, X along the tooth axis made
// tangent to the surface, Y outward (where the base faces), Z = X x Y.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <vector>

#include "Mesh.h"
#include "Vec.h"

class CustomOpenGLScene;
class Marker3D;
class Object3D;
class QColor;
namespace meshkernel {
class rtCore;
}

class scBracketPositioner {
    Q_DECLARE_TR_FUNCTIONS(scBracketPositioner)
public:
    enum BracketFamily : int {
        Step = 0,               // Step brackets (indirect bonding)
        Roth = 1,               // Roth brackets (indirect bonding)
        DigitalDistalizer = 2,  // hooks, molar parts, hook bases and jigs of the digital distalizer
        MBT018 = 3,             // the bracket-tray families: no jigs, brackets at mid tooth
        MBT022 = 4,
        Roth018 = 5,
        Roth022 = 6,
    };

    // Template elements of the part library.
    enum Element : int { BracketElement = 0, BaseElement = 1, JigElement = 2, CutElement = 3 };

    // What a transfer-bite definition came to; anything but Built left the
    // scene as it was.
    enum class BiteResult {
        Built,
        TooFewTeeth,     // fewer than 3 tooth shells: no reference plane
        NoUsedBrackets,  // no tooth of the arch carries a bracket (or none of the span has its shell)
        NoJigs,          // no used bracket has a jig: nothing sets the bite's level
        MissingMolar,    // the distalizer's molar or its jig is missing
    };

    // The variant goes to the library for the cut template of the placement loops;
    // the molar offset moves the digital distalizer's first molars out first.
    scBracketPositioner(CustomOpenGLScene* scene, BracketFamily family, int variant, float molarOffset);
    ~scBracketPositioner();
    scBracketPositioner(const scBracketPositioner&) = delete;
    scBracketPositioner& operator=(const scBracketPositioner&) = delete;

    // Jigs are built by default for families 0 to 2.
    void enableJigs(bool on) { jigsEnabled = on; }
    bool areJigsEnabled() const { return jigsEnabled; }
    BracketFamily getFamily() const { return family; }
    // Families 3 to 6 centre their brackets at half the crown height and ignore
    // the height tables.
    bool usesMidToothPositioning() const;

    // Standard height of table row 0..4 and column 0..6 (tooth index - 1) of one
    // arch; NaN for a row or column outside the table.
    float getStandardHeight(bool upper, int row, int column) const;

    // A new template mesh (caller owns it) in template coordinates, or null when
    // the family or the library has none: element 0 bracket, 1 base, 2 jig, 3 cut
    // (any other value counts as 0).
    meshkernel::Mesh* getBracketTemplateModel(int element, const QString& tooth, int variant,
                                              bool alternateMolar) const;
    // Unit direction in which the base faces away from the tooth, in template
    // coordinates; (1, 0, 0) when there is none.
    meshkernel::point getBracketTemplateModelBaseNormal(const QString& tooth) const;

    // Half the distance along the tooth axis from the outer margin point of the
    // tooth to its incisal extreme; false when the margin line is missing or the
    // tooth's mid plane does not cross it on the outer side.
    bool crownHalfHeight(const QString& tooth, Object3D* toothObject, float& halfHeight) const;
    // The row (0..4) that the used teeth ("toothUsed_%1") of the arch vote for;
    // ties go to the lower row, no vote gives 0.
    int getBestTableMatch(bool upper) const;
    // The row whose value for the tooth is nearest to the height; ties go to the
    // higher row; -1 when none compares (a height that is not a number, a tooth
    // index outside 1..7).
    int getBestTableToothMatch(const QString& tooth, float height) const;

    // Bracket frame of the tooth `height` mm below its incisal extreme (a negative
    // height asks for the crown half-height), on the surface of `rt`. False, the
    // outputs untouched, when the ray misses or a negative height cannot be measured.
    // With `centre` the frame sits in the middle of the crown's buccal face
    // along the arch at that height (else on the tooth frame's axis), moved by
    // `along` mm along the tooth's Y, on the tooth's own surface (the scan's
    // where the ray misses the tooth).
    bool evalBracketWCS(const QString& tooth, Object3D* toothObject, meshkernel::rtCore* rt, float height,
                        meshkernel::point& origin, meshkernel::point& xAxis, meshkernel::point& zAxis,
                        float along = 0.0f, bool centre = true) const;
    // Transform that carries the tooth's templates onto the frame and into contact
    // with the surface of `rt` (translationOnly: the contact translation alone).
    // *ok (when given) is false, with the identity returned, when the base
    // template is missing or no base vertex meets the surface within 30 mm.
    meshkernel::xform getBracketPosition(const QString& tooth, meshkernel::rtCore* rt, meshkernel::point origin,
                                         meshkernel::point xAxis, meshkernel::point zAxis, bool translationOnly,
                                         bool* ok = nullptr) const;

    // Places teeth 1..6 of one arch with table row `row` against the arch scan;
    // appends to the parallel lists (jigs and jigCollisions only while jigs are
    // enabled). False, the lists untouched, for a row outside 0..4 or a missing
    // arch shell. A tooth that cannot be placed gets no entry. Two brackets
    // that would meet (crowded teeth) are moved apart along the arch, each by
    // up to a millimetre on its crown.
    bool getBracketsPositioned(bool upper, int row, std::vector<QString>& teeth,
                               std::vector<meshkernel::Mesh*>& brackets, std::vector<meshkernel::Mesh*>& jigs,
                               std::vector<meshkernel::Mesh*>& cuts, std::vector<bool>& jigCollisions);
    // Places the family's parts on the listed teeth at their crown half-height,
    // on the tooth alone; every placed tooth adds one entry to each list (a
    // missing jig or cut as null).
    bool getDigitalDistalizerPositioned(const std::vector<QString>& teeth, std::vector<meshkernel::Mesh*>& brackets,
                                        std::vector<meshkernel::Mesh*>& jigs, std::vector<meshkernel::Mesh*>& cuts,
                                        std::vector<bool>& jigCollisions);
    // Moves every other bracket of the arch (teeth 1..6 but skipTooth) by
    // heightDelta along its tooth axis, re-seats it on its tooth and replaces its
    // bracket, jig and cut shells.
    bool updateBracketsPositions(bool upper, float heightDelta, const QString& skipTooth);

    // The transfer-bite definition of one arch ("bite_def_upper"/"lower") and its
    // preview solid ("bite_upper"/"lower"); with occlusalPlane the horizontal
    // plane of the oriented models is the reference instead of the plane fitted
    // through the teeth.
    BiteResult buildTransferBite(bool upper, bool occlusalPlane);
    // The transfer bite of one side of the digital distalizer ("bite_def_upp_left"
    // from "tooth_26" and "jig_26", "..._upp_right" from 16), its preview shown
    // as asked.
    BiteResult buildDigitalDistalizerTransferBite(bool left, bool visible);
    // Why a definition was not built, for the user; empty for Built.
    static QString biteResultText(BiteResult result);

    // True when a vertex of the tooth lies inside the closed jig.
    static bool jigCollides(const meshkernel::Mesh* jig, const meshkernel::Mesh* tooth);
    // True when a vertex of either closed bracket lies inside the other.
    static bool bracketsMeet(const meshkernel::Mesh* a, const meshkernel::Mesh* b);

    // Templates from elsewhere than the part library (tests use boxes of known
    // size): every family then asks these; null restores the library.
    struct TemplateSource {
        virtual ~TemplateSource() = default;
        virtual meshkernel::Mesh* model(int element, const QString& tooth, int variant, bool alternateMolar) const = 0;
        virtual meshkernel::point baseNormal(const QString& tooth) const = 0;
    };
    static void setTemplateSource(const TemplateSource* source);

    // Tooth number rules shared with the bracket commands.
    static bool isUpperTooth(const QString& tooth);
    static int toothIndex(const QString& tooth);

private:
    // A tooth of one arch placed at `height` against `rt`: new bracket, jig (when
    // wanted) and cut meshes, all framed; false (nothing returned) when it fails.
    struct Placed {
        meshkernel::Mesh* bracket = nullptr;
        meshkernel::Mesh* jig = nullptr;
        meshkernel::Mesh* cut = nullptr;
    };
    bool placeTemplates(const QString& tooth, meshkernel::rtCore* rt, const meshkernel::point& origin,
                        const meshkernel::point& xAxis, const meshkernel::point& zAxis, bool withJig,
                        bool jigRequired, bool cutRequired, Placed& out) const;
    // Writes the definition into the scene under "bite_def_<suffix>" and builds its
    // preview solid "bite_<suffix>".
    void storeBiteDefinition(const QString& suffix, const std::vector<meshkernel::point>& definition);

    CustomOpenGLScene* scene = nullptr;  // borrowed
    BracketFamily family;
    bool jigsEnabled;
    int variant;
    float molarOffset;
};

namespace bracketbite {

// The seven blocks of a bite definition (positions, tangents, first side vectors,
// first height vectors, second side vectors, second height vectors, corner
// values), M entries each, concatenated in that order.
struct Section {
    meshkernel::point position, tangent, side1, height1, side2, height2, corner;
};
std::vector<meshkernel::point> definitionBlocks(const std::vector<Section>& sections);

// The tooth order along an arch from the patient's right to the left (upper) or
// from the left to the right (lower): 14 entries, no third molars.
const std::vector<QString>& toothOrder(bool upper);

}  // namespace bracketbite

// The design flags and values the bracket steps keep in the document: hidden, not
// pickable reference-point markers (the project file saves them) whose x holds
// an integer ("bracketScheme", "upperTable", "lowerTable"; the flags
// "bracketUsed_%1" and "toothUsed_%1" at the origin, present meaning true).
namespace bracketmarkers {

// The marker of that name at (x, 0, 0): created when missing, moved otherwise.
Marker3D* place(CustomOpenGLScene* scene, const QString& name, float x, const QColor& colour);
// Its x truncated to an integer; `missing` when there is no such marker.
int value(const CustomOpenGLScene* scene, const QString& name, int missing = -1);

}  // namespace bracketmarkers
