// The supports step: the bar curves rebuilt from their definitions at the step
// start, the bar diameter, the design defaults and the TAD ring kind.
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QStringList>

#include "Curve3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "cmdsupports.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"
#include "utils.h"
#include "wizard.h"
#include "commandkit.h"

using meshkernel::point;

namespace {

using cmdkit::latin;

// How far a definition's end may lie from a band's surface.
constexpr float kOnBand = 0.04f;

}  // namespace

// Restores the bar curves that are absent while their definitions are still in the scene, then
// renews the member pointers. A definition is trusted only while both its ends still touch a band;
// otherwise it is removed and the bar has to be drawn again.
void CmdSupports::check_supports()
{
    Object3D* bands[4];
    for (int i = 0; i < 4; ++i) {
        bands[i] = scene->getObjectByName(QStringLiteral("band_%1").arg(i));
        if (bands[i] && bands[i]->getMesh()) bands[i]->getMesh()->need_adjacentfaces(false);
    }
    // Without the first two bands the ends cannot be judged, so the definitions are neither
    // rebuilt nor removed.
    if (bands[0] && bands[1]) {
        // An end may rest on any of the four bands, and missing ones are skipped. A point 0.03
        // from a surface passes, one 0.05 away does not.
        const auto onBand = [&bands](const point& q) {
            for (Object3D* band : bands) {
                if (!band || !band->getMesh()) continue;
                // The nearest vertex is sought within 2 mm; the surface point
                // near it decides.
                point c;
                if (band->getNearestPoint(q, c, 4.0f, true) && meshkernel::dist(q, c) <= kOnBand) return true;
            }
            return false;
        };
        for (int i = 0; i < 2; ++i) {
            // An existing curve is kept as it is, even if its definition no longer touches the
            // bands.
            if (scene->getCurveByName(QStringLiteral("bar_%1").arg(i))) continue;
            Object3D* def = scene->getObjectByName(QStringLiteral("bar_def_%1").arg(i));
            if (!def) continue;
            // A definition without a mesh becomes an empty list, fails the size test and is
            // removed like one that has left the bands.
            const std::vector<point> D = def->getMesh() ? def->getMesh()->vertices : std::vector<point>();
            if (D.size() >= 4 && onBand(D[0]) && onBand(D[3])) {
                std::vector<point> pts = pointsOnSegment(false, D[0], D[1], 0.2f);
                for (const point& p : pointsOnSegment(false, D[1], D[2], 0.2f)) pts.push_back(p);
                for (const point& p : pointsOnSegment(true, D[2], D[3], 0.2f)) pts.push_back(p);
                scene->setCurve(pts, QColor(Qt::green), QStringLiteral("bar_%1").arg(i), false);
                emit definitionAdded();
                markModified();
            } else {
                // Its ends left the bands (the bands were defined again): the
                // support is drawn anew in this step.
                scene->removeObject(def, false);
            }
        }
    }
    // Read from the scene on every path, so the members also match curves that were there before
    // or are gone.
    support0Curve = scene->getCurveByName(latin("bar_0"));
    support1Curve = scene->getCurveByName(latin("bar_1"));
    // With support 0 absent, generateDistalizerSupport takes "arm_6" as its base instead.
    if (support1Curve && !support0Curve && (wizard->isDistalizer() || wizard->schemeHaveThreeExpanders()))
        generateDistalizerSupport();
}

// One spin box serves two settings; this picks the one it shows, matching the choice onPrefChanged
// makes when storing.
float CmdSupports::editedDiameter() const
{
    return fourTadFramework() ? wizard->getTADBarDiameter() : wizard->getBarDiameter();
}

void CmdSupports::onPrefChanged(double value)
{
    // The question is asked only when a framework exists and the document has no unsaved changes,
    // so a run of spin box steps does not ask each time once the first has marked the document
    // modified.
    if (scene->getObjectByName(latin("frameWork")) && mainWindow && !mainWindow->isDocumentModified() &&
        !confirmAction(tr("Redefine this parameter?"),
                       tr("This parameter is used by elements already defined.\nAre you sure to redefine this "
                          "parameter?\nAll elements built later using this parameter will be deleted."))) {
        // Putting the old value back would otherwise emit a change and enter this slot again.
        const QSignalBlocker block(ui->dsbSupportsDiameter_Supports);
        ui->dsbSupportsDiameter_Supports->setValue(editedDiameter());
        return;
    }
    if (fourTadFramework())
        wizard->setTADBarDiameter(float(value));
    else
        wizard->setBarDiameter(float(value));
    // Both meshes were built with the previous diameter and no longer match the setting.
    removeNamed({latin("frameWork"), latin("frameWork_refined")});
    markModified();
    emit definitionChanged();
    scene->update();
}

void CmdSupports::onSavePrefs()
{
    if (confirmAction(tr("Save preferences values?"), tr("Are you sure you want to save the values in the preferences?")))
        wizard->storePrefs();
}

// The first question can cancel the reset. The second only selects its source: a refusal there
// still resets, with false passed to resetPrefs.
void CmdSupports::onResetPrefs()
{
    const bool built = scene->getObjectByName(latin("frameWork")) != nullptr;
    if (!confirmAction(tr("Reset preferences values?"),
                       built ? tr("These values are used by elements already defined.\nAre you sure to reset the "
                                  "parameters?\nAll elements built later using the parameters will be deleted.")
                             : tr("Are you sure you want to reset the preference values?")))
        return;
    const bool factory =
        confirmAction(tr("Reset to factory defaults?"), tr("Do you want to reset the parameters to factory defaults?"));
    wizard->resetPrefs(factory);
    {
        // Blocked so that showing the reset value does not run onPrefChanged, with its own
        // question and a second store.
        const QSignalBlocker block(ui->dsbSupportsDiameter_Supports);
        ui->dsbSupportsDiameter_Supports->setValue(editedDiameter());
    }
    removeNamed({latin("frameWork"), latin("frameWork_refined")});
    emit definitionChanged();
    markModified();
}

void CmdSupports::onChangeRing()
{
    QObject* s = sender();
    // The ring kind follows from the box that sent the signal; a sender other than these two, or
    // none, means 0.
    const int type = s == ui->cbRingTolerant_supports ? 1 : s == ui->cbRingOvalized_supports ? 2 : 0;
    // Choosing the current kind again keeps the preview and leaves the document unmodified.
    if (type == wizard->processPrefs().TRingType) return;
    cleanPreview();
    wizard->processPrefs().TRingType = type;
    emit definitionChanged();
    markModified();
}
