// Lettering of the framework step: the model tag and the frame label on a
// support bar, and the model label kept as a hidden marker for the export.
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "Curve3D.h"
#include "Frames.h"
#include "Lettering.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "MeshTransforms.h"
#include "Object3D.h"
#include "cmdmakeorthoframe.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "wizard.h"
#include "commandkit.h"

using meshkernel::Mesh;
using meshkernel::point;

namespace {

// Appended by buildLabel when the label is forced, so that even an empty text produces lettering.
const QString kWarningSign = QString(QChar(0x26A0));

using cmdkit::unitOr;

}  // namespace

// Maps the text's X axis onto the bar and its Z axis onto the upward direction u, moving the
// centre of the text box to a point 2 units from the bar. Side 1 is above and -1 below: a bar
// centred at the origin along X with side -1 puts the text at (0,0,-2). For an upper working arch
// the text runs the opposite way along the bar.
meshkernel::xform letteringOnBar(const BarAnchor& bar, const point& boxCentre, bool upperWorkingArch, float side)
{
    const point z(0, 0, 1);
    const point d = bar.direction;
    // Removes from Z its part along the bar, leaving the upward direction perpendicular to it. For
    // a level bar this is Z itself.
    const point u = unitOr(z - meshkernel::dot(d, z) * d);
    return meshkernel::WCStoWCS(boxCentre, point(1, 0, 0), point(0, 0, 1), bar.centre + (2.0f * side) * u,
                                upperWorkingArch ? -d : d, u);
}

// Finds where lettering can sit on a bar: centre, direction and usable length. The definition mesh
// comes first, and the curve serves when the definition is missing, too short or the scheme has
// four TADs. Callers must test `found`, because with neither source the other members are not
// filled.
BarAnchor CmdMakeOrthoFrame::barAnchor(int bar) const
{
    BarAnchor a;
    point d;
    Object3D* def = scene->getObjectByName(QStringLiteral("bar_def_%1").arg(bar));
    const Mesh* dm = def ? def->getMesh() : nullptr;
    // A definition needs its two middle points; with fewer than two the curve
    // is used instead.
    if (dm && dm->vertices.size() >= 2 && !wizard->schemeHaveFourTADS()) {
        // The middle pair of vertices is used: 2 and 3 out of six, 0 and 1 out of two.
        const size_t n = dm->vertices.size();
        const point A = dm->vertices[n / 2 - 1], B = dm->vertices[n / 2];
        d = A - B;
        a.centre = 0.5f * (A + B);
        // Keeps 5 units free: middle points 20 apart leave 15 for text.
        a.usableLength = meshkernel::len(A - B) - 5.0f;
        a.found = true;
    } else if (Curve3D* c = scene->getCurveByName(QStringLiteral("bar_%1").arg(bar)); c && c->getPointsCount() >= 2) {
        const int n = c->getPointsCount();
        if (n == 2) {
            d = c->getPointById(0) - c->getPointById(1);
            a.centre = 0.5f * (c->getPointById(0) + c->getPointById(1));
        } else {
            // With three or more points the centre is a curve point and the direction comes from
            // its neighbours. Five points give centre 2 and the direction between points 1 and 3.
            const int k = n / 2;
            d = c->getPointById(k - 1) - c->getPointById(k + 1);
            a.centre = c->getPointById(k);
        }
        // This is the straight distance between the end points, not the length along the curve,
        // less the same 5 units.
        a.usableLength = meshkernel::len(c->getPointById(0) - c->getPointById(n - 1)) - 5.0f;
        a.found = true;
    }
    if (!a.found) return a;
    d = unitOr(d);
    // Direction never points towards negative X, so the text does not turn round when the bar's
    // points are stored in the opposite order.
    if (d[0] < 0) d = -d;
    a.direction = d;
    return a;
}

// Removing the old tag comes first, so an empty text simply clears it. The same holds when no
// lettering can be made or the bar is not found: the scene is then left without a tag.
void CmdMakeOrthoFrame::buildModelTag(QString text)
{
    scene->removeObject(scene->getObjectByName(QStringLiteral("model_tag")));
    if (text.isEmpty()) return;
    QString tag;
    if (text.contains(QStringLiteral("expander_"))) {
        // Drops the nine characters of the prefix, so "expander_A12" becomes "A12".
        tag = text.mid(9);
    } else if (text.contains(QStringLiteral("exp-a_")) && text.contains(QStringLiteral("exp-l_"))) {
        // Two expanders give a tag of two parts separated by a carriage return: "exp-a_A1
        // exp-l_B2" becomes "A1" and "B2".
        tag = text;
        tag.remove(QStringLiteral("exp-a_"));
        tag.remove(QStringLiteral("exp-l_"));
        tag.replace(QLatin1Char(' '), QLatin1Char('\r'));
    } else {
        // Any other name loses its first six characters, the length of a prefix such as "exp-a_".
        tag = text.mid(6);
    }
    tag.replace(QLatin1Char('_'), QLatin1Char('-'));
    if (tag.endsWith(QLatin1Char('p'))) tag.replace(QLatin1Char('p'), QStringLiteral(" (p)"));

    meshkernel::box box;
    std::unique_ptr<Mesh> mesh(labelMesh(tag, box, 0.6f, true, wizard->schemeHaveFourTADS()));
    if (!mesh) return;
    const BarAnchor bar = barAnchor(wizard->isParlo() ? 0 : 1);
    if (!bar.found) return;
    const point centre = box.valid ? 0.5f * (box.min + box.max) : point(0, 0, 0);
    // Side 1 puts the tag above the bar, while buildLabel uses -1, so both can share bar 1.
    meshkernel::apply_xform(mesh.get(), letteringOnBar(bar, centre, wizard->isUpperWorkingArch(), 1.0f), true, true);
    // Ownership of the mesh passes on here; on the early returns above the unique_ptr frees it.
    if (Object3D* o = scene->setObject(mesh.release(), QStringLiteral("model_tag"), false, false)) {
        o->setUniformColor(QColor(100, 100, 100));
        o->setOpacity(0.5f);
    }
}

bool CmdMakeOrthoFrame::mustLabelBeForced() const { return wizard->disabledSecurityChecks(); }

void CmdMakeOrthoFrame::cleanLabel()
{
    for (Object3D* o : scene->getAllObjectStartingWithName(QStringLiteral("label"))) scene->removeObject(o);
    scene->update();
}

// Letters the user's text below bar 1. An empty result returns before anything is removed, so
// callers run cleanLabel first. The object's name keeps the plain text without the warning sign,
// for instance "label_ABC".
void CmdMakeOrthoFrame::buildLabel(QString text)
{
    const QString shown = mustLabelBeForced() ? text + kWarningSign : text;
    if (shown.isEmpty()) return;
    meshkernel::box box;
    std::unique_ptr<Mesh> mesh(labelMesh(shown, box, 1.0f, false, wizard->schemeHaveFourTADS()));
    if (!mesh) return;
    const float width = box.valid ? box.max[0] - box.min[0] : 0.0f;
    const point centre = box.valid ? 0.5f * (box.min + box.max) : point(0, 0, 0);
    const BarAnchor bar = barAnchor(1);
    scene->removeObject(scene->getFirstObjectStartingWithName(QStringLiteral("label_")));
    if (!bar.found) return;
    // A text exactly as wide as the usable length does not fit. It is still placed, but in red and
    // with a message, so that the user sees what has to be shortened.
    const bool fits = bar.usableLength > width;
    meshkernel::apply_xform(mesh.get(), letteringOnBar(bar, centre, wizard->isUpperWorkingArch(), -1.0f), true, true);
    if (Object3D* o = scene->setObject(mesh.release(), QStringLiteral("label_%1").arg(text), false, false)) {
        o->setUniformColor(fits ? QColor(100, 100, 100) : QColor(202, 53, 83));
        o->setOpacity(0.5f);
    }
    if (!fits) scene->showMessage(tr("Label too long!\nPlease reduce the number of characters"), false, false, false);
}

void CmdMakeOrthoFrame::onLabelChanges(QString text)
{
    // A forced label keeps the button enabled even with an empty text.
    if (m_pbRemoveLabel) m_pbRemoveLabel->setEnabled(!text.isEmpty() || mustLabelBeForced());
    cleanLabel();
    buildLabel(m_leLabel ? m_leLabel->text() : text);
    emit definitionChanged();
    markModified();
}

void CmdMakeOrthoFrame::onRemoveLabel(bool)
{
    if (!m_leLabel || m_leLabel->text().isEmpty()) return;
    if (!confirmAction(tr("Remove the label"), tr("Are you sure you want to delete the label?"))) return;
    cleanLabel();
    // With the checks disabled the label cannot vanish entirely: building from an empty text
    // brings back the warning sign alone.
    if (mustLabelBeForced()) buildLabel(QString());
    m_leLabel->clear();
    emit definitionChanged();
    markModified();
}

// The text lives in the name of a single marker, "name_ABC" for "ABC". Later changes rename that
// marker instead of adding another, and an empty text removes it.
void CmdMakeOrthoFrame::setModelLabel(QString text)
{
    Marker3D* marker = scene->getFirstMarkerStartingWithName(QStringLiteral("name_"));
    if (text.isEmpty()) {
        if (marker) scene->removeMarker(marker);
        return;
    }
    if (marker) {
        marker->setName(QStringLiteral("name_%1").arg(text));
        return;
    }
    const float origin[3] = {0, 0, 0};
    marker = scene->setMarker(origin, 1.0f, QColor(Qt::red), QStringLiteral("name_%1").arg(text), QString(), QString(),
                              1.0f);
    if (marker) {
        marker->setVisible(false);
        marker->setRefPoint(true);
    }
}

void CmdMakeOrthoFrame::onModelLabelChanges(QString text)
{
    if (m_pbRemoveModelLabel) m_pbRemoveModelLabel->setEnabled(!text.isEmpty());
    setModelLabel(m_leModelLabel ? m_leModelLabel->text() : text);
    markModified();
}

void CmdMakeOrthoFrame::onRemoveModelLabel(bool)
{
    if (!m_leModelLabel || m_leModelLabel->text().isEmpty()) return;
    if (!confirmAction(tr("Remove the model label"), tr("Are you sure you want to delete the model label?"))) return;
    setModelLabel(QString());
    {
        // Blocked so that clearing the field does not run onModelLabelChanges. That is why the
        // button is disabled and the change marked by hand below.
        const QSignalBlocker block(m_leModelLabel);
        m_leModelLabel->clear();
    }
    if (m_pbRemoveModelLabel) m_pbRemoveModelLabel->setEnabled(false);
    markModified();
}
