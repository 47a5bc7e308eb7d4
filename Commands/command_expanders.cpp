// Names of the placed expanders, distalizers and their shells, the lookups on
// them and what the arms and the interface derive from them (catalogue code,
// activation text, attachment points, plane normal).
#include "Mesh.h"
#include "Object3D.h"
#include "command.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "wizard.h"
#include "commandkit.h"

using meshkernel::point;

namespace {

// Finds the expander parts in the scene by name alone and derives from them what the arms and the
// interface need. A configuration goes through namesOf to a row of kNames; getExpander searches
// with that row's prefix, while the connector, support and handler lookups ask for an exact name.
// Nothing is cached, so a lookup reflects the scene at the moment of the call and gives null or an
// empty text when the part is absent. The geometry methods read the handler mesh, and the
// interface text comes from the body's name together with the wizard's scheme.
struct ExpanderNames {
    // A prefix, because the catalogue code follows it in the object's name; the other three fields
    // are complete names.
    const char* body;
    const char* connector;
    const char* support;
    const char* handles;
};

// Configurations 0 to 7; every other value (8 included) is named like 0.
const ExpanderNames kNames[8] = {
    {"expander_", "connectors", "supports", "handlers"}, {"exp-a_", "con-a", "supports", "han-a"},
    {"exp-p_", "con-p", "supports", "han-p"},            {"exp-l_", "con-l", "supports-l", "han-l"},
    {"exp-r_", "con-r", "supports-r", "han-r"},          {"exp-a_", "con-a", "supports", "han-a"},
    {"exp-l_", "con-l", "supports", "han-l"},            {"exp-r_", "con-r", "supports", "han-r"}};

const ExpanderNames& namesOf(Command::ExpanderConfig config)
{
    const int i = int(config);
    return (i >= 0 && i < 8) ? kNames[i] : kNames[0];
}

using cmdkit::latin;

}  // namespace

Command::ExpanderConfig Command::getSingleRPEExpanderConfig()
{
    // Right is tested before left, and without a wizard the answer is the single expander. The
    // geometry methods call this to turn ExpanderOfScheme into a concrete configuration before
    // they look anything up.
    if (wizard && wizard->isRightMiniPlenkDistalizer()) return ExpanderRight;
    if (wizard && wizard->isLeftMiniPlenkDistalizer()) return ExpanderLeft;
    return ExpanderSingle;
}

QString Command::getExpanderWildCard(ExpanderConfig config) { return latin(namesOf(config).body); }

// Configurations that share a prefix in kNames find the same object, so the name alone cannot tell
// them apart.
Object3D* Command::getExpander(ExpanderConfig config)
{
    return scene ? scene->getFirstObjectStartingWithName(getExpanderWildCard(config)) : nullptr;
}

QString Command::getExpanderName(ExpanderConfig config)
{
    Object3D* body = getExpander(config);
    return body ? body->getName() : QString();
}

QString Command::getExpanderModel(ExpanderConfig config)
{
    const QString name = getExpanderName(config);
    if (name.isEmpty()) return QString();
    // Cuts off the prefix: "expander_" has 9 characters, "exp-a_" and its siblings have 6. A
    // single body named "expander_K3282_10" gives "K3282-10".
    QString code = name.mid(config == ExpanderSingle ? 9 : 6);
    return code.replace(QLatin1Char('_'), QLatin1Char('-'));
}

void Command::removeExpander(ExpanderConfig config)
{
    if (Object3D* body = getExpander(config)) scene->removeObject(body, false);
}

void Command::setConnectorsVisible(bool visible)
{
    if (!scene) return;
    // The short prefix covers "connectors" as well as "con-a", "con-p", "con-l" and "con-r", so
    // the shells of all configurations switch together. A new object whose name starts with "con"
    // would be switched too.
    for (Object3D* shell : scene->getAllObjectStartingWithName(latin("con"))) shell->setVisible(visible);
}

void Command::setConnectorsOpacity(float opacity)
{
    if (!scene) return;
    for (Object3D* shell : scene->getAllObjectStartingWithName(latin("con"))) shell->setOpacity(opacity);
}

QString Command::getConnectorName(ExpanderConfig config) { return latin(namesOf(config).connector); }
// Several configurations share the name "supports", so their support lookups return one and the
// same object.
QString Command::getConnectorSupportName(ExpanderConfig config) { return latin(namesOf(config).support); }
QString Command::getHandlersName(ExpanderConfig config) { return latin(namesOf(config).handles); }

Object3D* Command::getConnector(ExpanderConfig config)
{
    return scene ? scene->getObjectByName(getConnectorName(config)) : nullptr;
}

Object3D* Command::getConnectorSupport(ExpanderConfig config)
{
    return scene ? scene->getObjectByName(getConnectorSupportName(config)) : nullptr;
}

Object3D* Command::getHandlers(ExpanderConfig config)
{
    return scene ? scene->getObjectByName(getHandlersName(config)) : nullptr;
}

bool Command::haveConnector(ExpanderConfig config) { return getConnector(config) != nullptr; }
bool Command::haveHandlers(ExpanderConfig config) { return getHandlers(config) != nullptr; }

void Command::removeConnector(ExpanderConfig config)
{
    if (Object3D* shell = getConnector(config)) scene->removeObject(shell, false);
}

void Command::removeHandlers(ExpanderConfig config)
{
    if (Object3D* shell = getHandlers(config)) scene->removeObject(shell, false);
}

// Gives the handler vertex at index and its normal. When the mesh is missing or the index is out
// of range, out and direction keep the values they came with, so the caller has to set them
// beforehand.
void Command::getHandlerPointAndDir(int index, point& out, point& direction, ExpanderConfig config, point ref)
{
    if (config == ExpanderOfScheme) config = getSingleRPEExpanderConfig();
    Object3D* handles = getHandlers(config);
    meshkernel::Mesh* mesh = handles ? handles->getMesh() : nullptr;
    if (!mesh || index < 0 || index >= int(mesh->vertices.size())) return;
    // The normals are rebuilt when their count differs from the vertices, so that the same index
    // is valid in both arrays below.
    if (mesh->normals.size() != mesh->vertices.size()) mesh->need_normals();
    out = mesh->vertices[index];
    direction = mesh->normals[index];

    const int s = wizard ? wizard->getWizardScheme() : -1;
    // Schemes 2 to 4 and 39 to 41 correct only the vertices 0 and 1; the other schemes listed
    // correct every index.
    const bool corrected = (index <= 1 && s >= 2 && s <= 4) || s == 6 || s == 7 || s == 8 ||
                           (s >= 32 && s <= 34) || (s >= 43 && s <= 48) || (index <= 1 && s >= 39 && s <= 41);
    if (!corrected || meshkernel::len(ref) == 0.0f || !wizard) return;
    const float t = wizard->getRingThickness();
    // Shifts the point against ref by half of what the ring thickness exceeds 1.3: a thickness of
    // 2.3 gives 0.5 times ref. The length of ref scales the shift, as it is not normalized here.
    if (t > 1.0f) out = out - ref * ((t - 1.3f) / 2.0f);
}

// Averages the handler vertices. Without a handler mesh the result is the origin, which a caller
// cannot tell from a real centre lying there.
point Command::getConnectorCenter(ExpanderConfig config)
{
    if (config == ExpanderOfScheme) config = getSingleRPEExpanderConfig();
    Object3D* handles = getHandlers(config);
    const meshkernel::Mesh* mesh = handles ? handles->getMesh() : nullptr;
    if (!mesh || mesh->vertices.empty()) return point(0, 0, 0);
    meshkernel::dvec3 sum(0, 0, 0);
    for (const point& p : mesh->vertices) sum += meshkernel::dvec3(p[0], p[1], p[2]);
    sum /= double(mesh->vertices.size());
    return point(float(sum[0]), float(sum[1]), float(sum[2]));
}

point Command::getConnectorNormal(ExpanderConfig config)
{
    if (config == ExpanderOfScheme) config = getSingleRPEExpanderConfig();
    Object3D* handles = getHandlers(config);
    const meshkernel::Mesh* mesh = handles ? handles->getMesh() : nullptr;
    // The normal comes from the first three vertices, so their order decides its sign: (0,0,0),
    // (1,0,0), (0,1,0) give (0,0,1).
    if (mesh && mesh->vertices.size() > 3) {
        const point& a = mesh->vertices[0];
        return meshkernel::normalized(meshkernel::cross(mesh->vertices[1] - a, mesh->vertices[2] - a));
    }
    // Without a usable handler mesh the body's own Y axis stands in, and without a body the world
    // Y axis.
    if (Object3D* body = getExpander(config); body && body->getMesh()) return body->getMesh()->getXrefY();
    return point(0, 1, 0);
}

void Command::setExpanderModelIcons()
{
    if (!mainWindow || !wizard) return;
    const int s = wizard->getWizardScheme();
    if (!wizard->schemeHaveExpander()) {
        mainWindow->setExpanderModel(QString());
        return;
    }
    if (wizard->schemeHaveOneExpander()) {
        const QString name = getExpanderName(getSingleRPEExpanderConfig());
        // Cutting 9 characters fits the "expander_" prefix. The left and right distalizers have
        // shorter prefixes, but their code is replaced below.
        QString code = name.isEmpty() ? latin("K3282") : name.mid(9).replace(QLatin1Char('_'), QLatin1Char('-'));
        if (s >= 16 && s <= 18) code = latin("EXPANDER_DISTALIZER");
        else if (s >= 24 && s <= 26) code = latin("SELFEXPANDER_DISTALIZER");
        else if (s >= 43 && s <= 48) code = latin("K3349");
        // Runs after the scheme ranges, so the side of the distalizer overrides any code chosen by
        // scheme number.
        if (wizard->isLeftMiniPlenkDistalizer()) code = latin("DIST_K5537D_L");
        if (wizard->isRightMiniPlenkDistalizer()) code = latin("DIST_K5537D_R");
        mainWindow->setExpanderModel(code);
    }
    if (wizard->schemeHaveTwoExpanders()) {
        if (wizard->isParlo()) mainWindow->setExpanderModel(latin("PARLO K3282"));
        if (wizard->isDistalizer() && !wizard->isDistoExpander())
            mainWindow->setExpanderModel(wizard->isMiniPlenkDistalizer() ? latin("DISTALIZER K5537D")
                                                                         : latin("DISTALIZER K4465D"));
    }
    if (wizard->schemeHaveThreeExpanders()) mainWindow->setExpanderModel(latin("K3282D K4465D"));
}

QString Command::getPreactivationDescription(ExpanderConfig config)
{
    const QString name = getExpanderName(config);
    QString result = tr("None");
    // Only a body whose name ends in "p" gets an activation text; every other one, a missing body
    // included, stays at "None". If a name held both numbers, "349" would win as the later test.
    if (name.endsWith(QLatin1Char('p'))) {
        if (name.contains(latin("282"))) result = tr("5 activations = 1mm");
        if (name.contains(latin("349"))) result = tr("4 activations = 1mm");
    }
    return result;
}
