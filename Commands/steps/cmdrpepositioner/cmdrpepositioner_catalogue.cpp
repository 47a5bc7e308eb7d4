// The expander step's catalogue: which catalogue entries a scheme offers, the
// library meshes behind each entry (body, collision sub-boxes, connector,
// handle quad, supports), the preactivation text, the names that join list
// entries, scene objects and selector texts, and the scheme's default entry and
// first expander.
#include <QComboBox>
#include <QSignalBlocker>

#include "MeshTransforms.h"
#include "Object3D.h"
#include "QuarnelConstructor.h"
#include "cmdrpepositioner.h"
#include "customopenglscene.h"
#include "ui_mainwindow.h"
#include "wizard.h"

using meshkernel::Mesh;
using meshkernel::point;
using Q = QuarnelConstructor;

namespace {

// ---- the library members behind an entry, with the flag of the turnable and
//      sided families (ignored by the others) ----

using MeshFn = Mesh* (*)(Q&, bool flag);
using BoxFn = Q::SubBoxes (*)(Q&, float margin, bool flag);

// The member pointer is a template argument, so each instantiation is an ordinary function that
// fits MeshFn and can stand in a constant table. The flag is accepted for the common signature and
// dropped.
template <Mesh* (Q::*F)()>
Mesh* plain(Q& q, bool)
{
    return (q.*F)();
}
// Same signature as plain, but the flag reaches the library. Swapping one wrapper for the other in
// a table does not compile, since the member's parameter list has to match.
template <Mesh* (Q::*F)(bool)>
Mesh* flagged(Q& q, bool flag)
{
    return (q.*F)(flag);
}
// The counterpart of plain for the collision boxes: the margin is passed on, the flag is dropped.
template <Q::SubBoxes (Q::*F)(float)>
Q::SubBoxes boxes(Q& q, float margin, bool)
{
    return (q.*F)(margin);
}
template <Q::SubBoxes (Q::*F)(float, bool)>
Q::SubBoxes flaggedBoxes(Q& q, float margin, bool flag)
{
    return (q.*F)(margin, flag);
}

// One catalogue row. Its position in its table is the index that the selector, schemeSetup and the
// getters by ID share, so inserting or reordering rows changes default entries and the
// preactivation text.
struct Entry {
    // Starts with the nine characters "expander_", which the selector and the applied objects'
    // names cut off with mid(9): "expander_K3282_08D" gives "K3282_08D".
    const char* name;
    MeshFn body;
    BoxFn boxes;
    MeshFn connector;
    MeshFn handles;
};

// clang-format off
const Entry kK3282[] = {
    {"expander_K3282_08D", plain<&Q::K3282_08D>, boxes<&Q::getCollisionSubBoxesK3282_08D>, plain<&Q::K3282_supp>, plain<&Q::K3282_handlers>},
    {"expander_K3282_10D", plain<&Q::K3282_10D>, boxes<&Q::getCollisionSubBoxesK3282_10D>, plain<&Q::K3282_supp>, plain<&Q::K3282_handlers>},
    {"expander_K3282_12D", plain<&Q::K3282_12D>, boxes<&Q::getCollisionSubBoxesK3282_12D>, plain<&Q::K3282_supp>, plain<&Q::K3282_handlers>},
    {"expander_K3282_08Dp", plain<&Q::K3282_08D_5p>, boxes<&Q::getCollisionSubBoxesK3282_08D_5p>, plain<&Q::K3282_supp_5p>, plain<&Q::K3282_handlers_5p>},
    {"expander_K3282_10Dp", plain<&Q::K3282_10D_5p>, boxes<&Q::getCollisionSubBoxesK3282_10D_5p>, plain<&Q::K3282_supp_5p>, plain<&Q::K3282_handlers_5p>},
    {"expander_K3282_12Dp", plain<&Q::K3282_12D_5p>, boxes<&Q::getCollisionSubBoxesK3282_12D_5p>, plain<&Q::K3282_supp_5p>, plain<&Q::K3282_handlers_5p>},
};
// The sizes share one connector and one handle quad; body and collision boxes differ. Scheme 1
// starts on index 2, the 11D.
const Entry kK3158[] = {
    {"expander_K3158_08D", plain<&Q::K3158_08D>, boxes<&Q::getCollisionSubBoxesK3158_08D>, plain<&Q::K3158_supp>, plain<&Q::K3158_handlers>},
    {"expander_K3158_09D", plain<&Q::K3158_09D>, boxes<&Q::getCollisionSubBoxesK3158_09D>, plain<&Q::K3158_supp>, plain<&Q::K3158_handlers>},
    {"expander_K3158_11D", plain<&Q::K3158_11D>, boxes<&Q::getCollisionSubBoxesK3158_11D>, plain<&Q::K3158_supp>, plain<&Q::K3158_handlers>},
    {"expander_K3158_13D", plain<&Q::K3158_13D>, boxes<&Q::getCollisionSubBoxesK3158_13D>, plain<&Q::K3158_supp>, plain<&Q::K3158_handlers>},
};
// The two families alternate within a size, so the default index 3 is expander_K5726_09D. One row
// yields two forms of its parts: scheme 11 passes the flag as false, schemes 16 to 18 as true.
const Entry kK5718K5726[] = {
    {"expander_K5718_06D", flagged<&Q::K5718_06D>, flaggedBoxes<&Q::getCollisionSubBoxesK5718_06D>, flagged<&Q::K5718_06D_supp>, flagged<&Q::K5718_06D_handlers>},
    {"expander_K5726_06D", flagged<&Q::K5726_06D>, flaggedBoxes<&Q::getCollisionSubBoxesK5726_06D>, flagged<&Q::K5726_06D_supp>, flagged<&Q::K5726_06D_handlers>},
    {"expander_K5718_09D", flagged<&Q::K5718_09D>, flaggedBoxes<&Q::getCollisionSubBoxesK5718_09D>, flagged<&Q::K5718_09D_supp>, flagged<&Q::K5718_09D_handlers>},
    {"expander_K5726_09D", flagged<&Q::K5726_09D>, flaggedBoxes<&Q::getCollisionSubBoxesK5726_09D>, flagged<&Q::K5726_09D_supp>, flagged<&Q::K5726_09D_handlers>},
};
const Entry kK5739K5743[] = {
    {"expander_K5739_06D", flagged<&Q::K5739_06D>, flaggedBoxes<&Q::getCollisionSubBoxesK5739_06D>, flagged<&Q::K5739_06D_supp>, flagged<&Q::K5739_06D_handlers>},
    {"expander_K5743_06D", flagged<&Q::K5743_06D>, flaggedBoxes<&Q::getCollisionSubBoxesK5743_06D>, flagged<&Q::K5743_06D_supp>, flagged<&Q::K5743_06D_handlers>},
    {"expander_K5739_09D", flagged<&Q::K5739_09D>, flaggedBoxes<&Q::getCollisionSubBoxesK5739_09D>, flagged<&Q::K5739_09D_supp>, flagged<&Q::K5739_09D_handlers>},
    {"expander_K5743_09D", flagged<&Q::K5743_09D>, flaggedBoxes<&Q::getCollisionSubBoxesK5743_09D>, flagged<&Q::K5743_09D_supp>, flagged<&Q::K5743_09D_handlers>},
};
const Entry kK3164[] = {
    {"expander_K3164_08D", plain<&Q::K3164_08D>, boxes<&Q::getCollisionSubBoxesK3164_08D>, plain<&Q::K3164_supp>, plain<&Q::K3164_handlers>},
    {"expander_K3164_11D", plain<&Q::K3164_11D>, boxes<&Q::getCollisionSubBoxesK3164_11D>, plain<&Q::K3164_supp>, plain<&Q::K3164_handlers>},
};
const Entry kK3158D[] = {
    {"expander_K3158D08", plain<&Q::K3158D08>, boxes<&Q::getCollisionSubBoxesK3158D08>, plain<&Q::K3158D_supp>, plain<&Q::K3158D_handlers>},
    {"expander_K3158D09", plain<&Q::K3158D09>, boxes<&Q::getCollisionSubBoxesK3158D09>, plain<&Q::K3158D_supp>, plain<&Q::K3158D_handlers>},
    {"expander_K3158D11", plain<&Q::K3158D11>, boxes<&Q::getCollisionSubBoxesK3158D11>, plain<&Q::K3158D_supp>, plain<&Q::K3158D_handlers>},
    {"expander_K3158D13", plain<&Q::K3158D13>, boxes<&Q::getCollisionSubBoxesK3158D13>, plain<&Q::K3158D_supp>, plain<&Q::K3158D_handlers>},
};
const Entry kK4465[] = {
    {"expander_K4465_08D", plain<&Q::K4465_08D>, boxes<&Q::getCollisionSubBoxesK4465_08D>, plain<&Q::K4465_supp>, plain<&Q::K4465_handlers>},
    {"expander_K4465_11D", plain<&Q::K4465_11D>, boxes<&Q::getCollisionSubBoxesK4465_11D>, plain<&Q::K4465_supp>, plain<&Q::K4465_handlers>},
    {"expander_K4465_13D", plain<&Q::K4465_13D>, boxes<&Q::getCollisionSubBoxesK4465_13D>, plain<&Q::K4465_supp>, plain<&Q::K4465_handlers>},
};
const Entry kK3177[] = {
    {"expander_K3177_08D", plain<&Q::K3177_08D>, boxes<&Q::getCollisionSubBoxesK3177_08D>, plain<&Q::K3177_supp>, plain<&Q::K3177_handlers>},
    {"expander_K3177_11D", plain<&Q::K3177_11D>, boxes<&Q::getCollisionSubBoxesK3177_11D>, plain<&Q::K3177_supp>, plain<&Q::K3177_handlers>},
};
// The three plain sizes have to stay ahead of the three "p" ones: scheme 49 takes just the first
// three rows, and the preactivation text is chosen by indices 3 to 5.
const Entry kK3349[] = {
    {"expander_K3349_10D", plain<&Q::K3349_10D>, boxes<&Q::getCollisionSubBoxesK3349_10D>, plain<&Q::K3349_10D_supp>, plain<&Q::K3349_10D_handlers>},
    {"expander_K3349_14D", plain<&Q::K3349_14D>, boxes<&Q::getCollisionSubBoxesK3349_14D>, plain<&Q::K3349_14D_supp>, plain<&Q::K3349_14D_handlers>},
    {"expander_K3349_18D", plain<&Q::K3349_18D>, boxes<&Q::getCollisionSubBoxesK3349_18D>, plain<&Q::K3349_18D_supp>, plain<&Q::K3349_18D_handlers>},
    {"expander_K3349_10Dp", plain<&Q::K3349_10D_4p>, boxes<&Q::getCollisionSubBoxesK3349_10D_4p>, plain<&Q::K3349_10D_supp_4p>, plain<&Q::K3349_10D_handlers_4p>},
    {"expander_K3349_14Dp", plain<&Q::K3349_14D_4p>, boxes<&Q::getCollisionSubBoxesK3349_14D_4p>, plain<&Q::K3349_14D_supp_4p>, plain<&Q::K3349_14D_handlers_4p>},
    {"expander_K3349_18Dp", plain<&Q::K3349_18D_4p>, boxes<&Q::getCollisionSubBoxesK3349_18D_4p>, plain<&Q::K3349_18D_supp_4p>, plain<&Q::K3349_18D_handlers_4p>},
};
const Entry kK5541[] = {
    {"expander_K5541_06D", plain<&Q::K5541_6D>, boxes<&Q::getCollisionSubBoxesK5541_06D>, plain<&Q::K5541_6D_supp>, plain<&Q::K5541_6D_handlers>},
    {"expander_K5541_09D", plain<&Q::K5541_9D>, boxes<&Q::getCollisionSubBoxesK5541_09D>, plain<&Q::K5541_9D_supp>, plain<&Q::K5541_9D_handlers>},
};
// A mixed row: body and connector depend on the flag, while boxes and handle quad are the same for
// both values.
const Entry kK5537[] = {
    {"expander_K5537_06D", flagged<&Q::K5537_6D>, boxes<&Q::getCollisionSubBoxesK5537_6D>, flagged<&Q::K5537_6D_supp>, plain<&Q::K5537_6D_handlers>},
};
const Entry kK3296[] = {
    {"expander_K3296D08", plain<&Q::K3296_08D>, boxes<&Q::getCollisionSubBoxesK3296_08D>, plain<&Q::K3296_supp>, plain<&Q::K3296_handlers>},
    {"expander_K3296D10", plain<&Q::K3296_10D>, boxes<&Q::getCollisionSubBoxesK3296_10D>, plain<&Q::K3296_supp>, plain<&Q::K3296_handlers>},
    {"expander_K3296D12", plain<&Q::K3296_12D>, boxes<&Q::getCollisionSubBoxesK3296_12D>, plain<&Q::K3296_supp>, plain<&Q::K3296_handlers>},
};
// clang-format on

enum class Margin { Arms, Zero, ArmsOnUpperArch };

// One list of entries with how its members are called.
struct Group {
    const Entry* entries = nullptr;
    // May be smaller than the table, which is how a scheme offers just its leading rows; lookup
    // checks the index against this count and not against the array's size.
    int count = 0;
    Margin margin = Margin::Arms;
    bool turnOnLowerArch = false;  // the K3164 pieces, turned half round about z
};

// The array is taken by reference so that N is deduced and the count follows the table when rows
// are added. Groups that offer part of a table are built by hand with an explicit count.
template <size_t N>
Group group(const Entry (&entries)[N], Margin margin = Margin::Arms, bool turn = false)
{
    return Group{entries, int(N), margin, turn};
}

// Both ends are included: in(s, 16, 18) holds for 16, 17 and 18.
bool in(int s, int lo, int hi) { return s >= lo && s <= hi; }

// The group of a scheme; side: a side expander of a three-expander scheme.
Group groupOf(int s, bool side)
{
    // The first match wins, and a scheme that no test names, 0 included, reaches the K3282 group
    // at the end. Moving a scheme here also means revisiting schemeSetup, libraryFlag and the
    // preactivation text, which test the same numbers.
    if (s == 1) return group(kK3158);
    if (s == 11 || in(s, 16, 18)) return group(kK5718K5726);
    if (s == 12 || in(s, 24, 26)) return group(kK5739K5743);
    if (s == 13 || s == 15) return group(kK3164, Margin::ArmsOnUpperArch, true);
    if (s == 20) return group(kK3158D);
    if (s == 27 || in(s, 36, 38)) return group(kK4465, Margin::Zero);
    if (s == 28) return group(kK3177);
    // The side matters for these schemes alone. In scheme 40 a side expander has the three K4465
    // entries, while the anterior one has the first three of K3282; both use a zero margin.
    if (in(s, 39, 41)) {
        if (side) return group(kK4465, Margin::Zero);
        // The three screws without preactivation.
        return Group{kK3282, 3, Margin::Zero, false};
    }
    if (in(s, 43, 48)) return group(kK3349);
    if (s == 49) return Group{kK3349, 3, Margin::Arms, false};
    if (s == 50) return group(kK5541);
    // 54 is left out of the range on purpose of the two tests and falls through to K3282.
    // getExpanderSupportsByID repeats this condition and has to agree with it.
    if (in(s, 51, 53) || in(s, 55, 61)) return group(kK5537);
    if (s == 62 || s == 63) return group(kK3296);
    return group(kK3282);
}

}  // namespace

// ---------------------------------------------------------------- scheme lists

QStringList CmdRPEPositioner::catalogueEntries(int scheme, bool sideExpanders)
{
    // groupOf ignores the side outside the three-expander schemes and would return the main list,
    // so a request for side entries is answered with an empty list here.
    if (sideExpanders && !Wizard::schemeHas(Wizard::SchemeTrait::HaveThreeExpanders, scheme)) return {};
    const Group g = groupOf(scheme, sideExpanders);
    QStringList names;
    for (int i = 0; i < g.count; ++i) names << QString::fromLatin1(g.entries[i].name);
    return names;
}

CmdRPEPositioner::SchemeSetup CmdRPEPositioner::schemeSetup(int s)
{
    // Default entry (list index) and the expander edited first.
    if (s == 1 || s == 20) return {2, ExpanderSingle};
    // Index 3 is the last row of both four-row tables: expander_K5726_09D or expander_K5743_09D.
    if (s == 11 || in(s, 16, 18) || s == 12 || in(s, 24, 26)) return {3, ExpanderSingle};
    if (s == 13 || s == 15 || s == 27 || s == 28 || s == 50) return {0, ExpanderSingle};
    // These schemes use the K3282 group, so index 1 is expander_K3282_10D; they differ from the
    // final default in starting with the anterior expander.
    if (in(s, 32, 34)) return {1, ExpanderAnterior};
    if (in(s, 36, 38)) return {0, ExpanderLeft};
    if (in(s, 39, 41)) return {0, ExpanderThreeAnterior};
    if (in(s, 43, 49) || s == 62 || s == 63) return {1, ExpanderSingle};
    if (in(s, 51, 53) || s == 55 || in(s, 56, 58)) return {0, ExpanderLeft};
    if (in(s, 59, 61)) return {0, ExpanderRight};
    return {1, ExpanderSingle};
}

// ---------------------------------------------------------------- the meshes of an entry

namespace {

// The flag passed to the library by scheme and configuration.
bool libraryFlag(int s, Command::ExpanderConfig config)
{
    if (in(s, 16, 18) || in(s, 24, 26)) return true;  // screws serving as distalizers
    // Here the flag tells the two sides apart: true for the left expander, false for any other
    // configuration. The configuration is compared as given, so ExpanderOfScheme counts as not
    // left.
    if (in(s, 51, 53) || s == 55) return config == Command::ExpanderLeft;
    if (in(s, 56, 58)) return true;
    return false;  // 11, 12, 59-61 and the families without a flag
}

// The half turn about z of the K3164 pieces on a lower working arch.
const meshkernel::xform kHalfTurnZ = meshkernel::xform::rotation(M_PI, 0.0, 0.0, 1.0);

}  // namespace

const QStringList& CmdRPEPositioner::applicableList(ExpanderConfig config) const
{
    // ExpanderOfScheme stands for the configuration being edited and has to be resolved before the
    // side test below.
    if (config == ExpanderOfScheme) config = currentConfig;
    // The same side test as in lookup, so that a position in the name list and a row in the mesh
    // table are chosen by one rule. Without a wizard the main list is returned.
    if (wizard && wizard->schemeHaveThreeExpanders() && config != ExpanderThreeAnterior) return sideModelNames;
    return modelNames;
}

namespace {

// A null entry is the sign of failure, and callers test it before anything else. With an index out
// of range the scheme and group are already filled in, but flag and lower still hold their
// defaults.
struct Lookup {
    const Entry* entry = nullptr;
    Group group;
    int scheme = 0;
    bool flag = false;
    bool lower = false;
};

Lookup lookup(Wizard* wizard, Command::ExpanderConfig config, int index)
{
    Lookup l;
    if (!wizard) return l;
    l.scheme = wizard->getWizardScheme();
    const bool side = wizard->schemeHaveThreeExpanders() && config != Command::ExpanderThreeAnterior;
    l.group = groupOf(l.scheme, side);
    // Also catches the -1 of a selector without a current item.
    if (index < 0 || index >= l.group.count) return l;
    l.entry = &l.group.entries[index];
    l.flag = libraryFlag(l.scheme, config);
    l.lower = wizard->isLowerWorkingArch();
    return l;
}

// Turns the mesh in place and passes null through. Body, connector and handles all go through
// here, because placedFrame derives one transform from the body and applies it to the other parts:
// one left unturned would stand apart from the body.
Mesh* turned(Mesh* mesh, const Lookup& l)
{
    if (mesh && l.group.turnOnLowerArch && l.lower) meshkernel::apply_xform(mesh, kHalfTurnZ, true, true);
    return mesh;
}

}  // namespace

// Builds a mesh in the catalogue frame, not at the placed position. The caller owns it, as the
// placement code shows by holding it in a unique_ptr; null means no wizard or no such entry.
Mesh* CmdRPEPositioner::getExpanderModelByID(int index)
{
    const Lookup l = lookup(wizard, currentConfig, index);
    if (!l.entry) return nullptr;
    Q q;
    return turned(l.entry->body(q, l.flag), l);
}

std::vector<CmdRPEPositioner::CollisionSubBox> CmdRPEPositioner::getExpanderModelBoxesByID(int index)
{
    const Lookup l = lookup(wizard, currentConfig, index);
    if (!l.entry) return {};
    float margin = wizard->getArmsRadius();
    // Scheme 13 gets the arms' radius on the upper arch and 0 on the lower; scheme 27 gets 0 on
    // both; a group with Margin::Arms keeps the radius.
    if (l.group.margin == Margin::Zero || (l.group.margin == Margin::ArmsOnUpperArch && l.lower)) margin = 0.0f;
    Q q;
    std::vector<CollisionSubBox> result;
    for (const Q::SubBox& b : l.entry->boxes(q, margin, l.flag)) {
        point centre = b.first;
        // The boxes follow the half turn that turned gives the body. Moving the centre is enough,
        // (2, 3, 5) becoming (-2, -3, 5), since a half turn leaves the box edges parallel to the
        // same axes and the half sizes unchanged.
        if (l.group.turnOnLowerArch && l.lower) centre = kHalfTurnZ * centre;
        result.push_back({centre, b.second});
    }
    return result;
}

Mesh* CmdRPEPositioner::getExpanderConnectorByID(int index)
{
    const Lookup l = lookup(wizard, currentConfig, index);
    if (!l.entry) return nullptr;
    Q q;
    return turned(l.entry->connector(q, l.flag), l);
}

// The order of the quad's vertices carries meaning: clearTadArmLine takes vertex 1 for the left
// side expander and vertex 0 for the right.
Mesh* CmdRPEPositioner::getExpanderHandlersByID(int index)
{
    const Lookup l = lookup(wizard, currentConfig, index);
    if (!l.entry) return nullptr;
    Q q;
    return turned(l.entry->handles(q, l.flag), l);
}

// The index is ignored because the K5537 group has a single entry. Null is the normal answer for
// the other schemes and means that there are no supports. No half turn is needed, as this group
// does not ask for one.
Mesh* CmdRPEPositioner::getExpanderSupportsByID(int)
{
    if (!wizard) return nullptr;
    const int s = wizard->getWizardScheme();
    if (!(in(s, 51, 53) || in(s, 55, 61))) return nullptr;
    Q q;
    return q.K5537_6D_supports(libraryFlag(s, currentConfig));
}

QString CmdRPEPositioner::getExpanderModelPreactivationByID(int index)
{
    const int s = wizard ? wizard->getWizardScheme() : 0;
    // Indices 3 to 5 are the "p" rows of K3282 and K3349. Four-row tables also reach index 3, so
    // the scheme is tested as well: scheme 1 with index 3 gives "None".
    if (index >= 3 && index <= 5) {
        if (in(s, 43, 48)) return tr("4 activations = 1mm");
        // Apart from 62 and 63, whose list ends at index 2, these are the schemes that groupOf
        // leaves to its final K3282 default. Without a wizard s is 0 and counts among them.
        if (s == 0 || in(s, 2, 10) || s == 14 || s == 19 || in(s, 21, 23) || in(s, 29, 35) || s == 42 || s == 54 ||
            s > 61)
            return tr("5 activations = 1mm");
    }
    return tr("None");
}

// ---------------------------------------------------------------- names

QString CmdRPEPositioner::getExpanderModelNameByID(int index)
{
    const QStringList& list = applicableList(currentConfig);
    // An empty name is the answer for a bad index; the callers' mid(9) then yields an empty string
    // too.
    if (index < 0 || index >= list.size()) return QString();
    return list.at(index);
}

// The inverse of getExpanderModelNameByID within the current configuration's list. It needs the
// full entry name, prefix included, and gives -1 for an empty or unknown one.
int CmdRPEPositioner::getExpanderModelFromName(const QString& name)
{
    if (name.isEmpty()) return -1;
    return int(applicableList(currentConfig).indexOf(name));
}

QString CmdRPEPositioner::modelEntryName(const QString& objectName)
{
    if (objectName.contains(QLatin1String("expander_"))) return objectName;
    // The cut is at the first underscore because entry names contain their own: "abc_K3282_08D"
    // becomes "expander_K3282_08D". A name without any underscore simply gets the prefix.
    const int cut = int(objectName.indexOf(QLatin1Char('_')));
    return QStringLiteral("expander_") + (cut < 0 ? objectName : objectName.mid(cut + 1));
}

void CmdRPEPositioner::updateExpanderSelector(ExpanderConfig config)
{
    if (!ui) return;
    if (config == ExpanderOfScheme) config = currentConfig;
    QComboBox* box = ui->cbExpanderSelector;
    // Clearing, filling and selecting would each let the box signal an index change; blocked until
    // return, the rebuild does not look like a choice by the user.
    const QSignalBlocker block(box);
    box->clear();
    const QStringList& list = applicableList(config);
    for (const QString& entry : list) {
        // Rows are added in list order, so the box's current index can be used directly as the
        // catalogue index, as applyRPE does. The shown text is shortened and cannot be looked up
        // as an entry name.
        QString text = entry.mid(9);
        // "K3282_08Dp" is shown as "K3282_08D (p)". The replacement affects every "p" in the text,
        // which works because the catalogue names have just the one at the end.
        if (text.endsWith(QLatin1Char('p'))) text.replace(QLatin1Char('p'), QStringLiteral(" (p)"));
        box->addItem(text);
    }
    // Stays -1, an empty selection, when this configuration has no body yet or its name is not in
    // the list; applyRPE does nothing in that state.
    int current = -1;
    if (Object3D* body = getExpander(config)) current = int(list.indexOf(modelEntryName(body->getName())));
    box->setCurrentIndex(current);
}
