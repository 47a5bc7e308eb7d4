/*
 * Fills a record supplied by the caller with the design parameters and scene objects that
 * framework steps share, and appends the additional arm curves. The two functions are independent:
 * the first succeeds only when the undercut-free model has a mesh with faces, the second only adds
 * to the record's arm lists.
 */
#include "frameworkrecordfill.h"

#include <QStringList>

#include "Curve3D.h"
#include "Object3D.h"
#include "customopenglscene.h"
#include "preferences.h"
#include "wizard.h"
#include "workerrecords.h"

bool fillFrameworkDesign(WorkerMakeFramework* r, const Wizard* wizard, const Preferences* prefs,
                         CustomOpenGLScene* scene, QString* missing)
{
    const bool upper = wizard->isUpperWorkingArch();
    r->refinedArch = scene->getObjectByName(upper ? QStringLiteral("upper_refined") : QStringLiteral("lower_refined"));
    r->bandExternalOffset = wizard->getBandExternalOffset();
    r->extensionExternalOffset = wizard->getExtensionExternalOffset();
    r->bandInternalOffset = wizard->getBandInternalOffset();
    r->extensionInternalOffset = wizard->getExtensionInternalOffset();
    r->armsRadius = wizard->getArmsRadius();
    r->barRadius = wizard->getBarRadius();
    r->tadBarRadius = wizard->getTADBarRadius();
    r->tadArmsWidth = wizard->getTadsArmsWidth();
    r->cellSize = prefs ? double(prefs->getTessellation()) : 0.2;
    r->scheme = wizard->getWizardScheme();
    r->ringType = wizard->processPrefs().TRingType;
    r->ringExternalRadius = wizard->getRingExternalRadius();
    r->ringThickness = wizard->getRingThickness();
    r->upperWorkingArch = upper;
    r->bandSelections = scene->getAllObjectStartingWithNameVector(QStringLiteral("selection_"));
    const QString undercutFree = wizard->getWorkingUndercutFreeName();
    Object3D* model = scene->getObjectByName(undercutFree);
    if (!model || !model->getMesh() || model->getMesh()->faces.empty()) {
        // The parameters and band selections are already written by now, so a false result leaves
        // a partly filled record whose working arch was not set.
        if (missing) *missing = undercutFree;
        return false;
    }
    r->workingArch = model->getMesh();
    r->workingArchTree = model->getKdTree();
    // This arch is optional: when it is absent, seatArch keeps its value and the call still
    // succeeds.
    if (Object3D* seat = scene->getObjectByName(wizard->getWorkingArchName())) r->seatArch = seat->getMesh();
    return true;
}

void appendAdditionalArms(WorkerMakeFramework* r, CustomOpenGLScene* scene)
{
    for (Object3D* o : scene->getAllObjectStartingWithName(QStringLiteral("armAdd_def_"))) {
        QStringList parts = o->getName().split(QLatin1Char('_'));
        // Only a four-part name is completed: "armAdd_def_3_0.7" becomes five parts and gives arm
        // 3 with radius 0.7, while names of three or six parts are skipped.
        if (parts.size() == 4) parts << QStringLiteral("0.0");
        if (parts.size() != 5) continue;
        Curve3D* c = scene->getCurveByName(QStringLiteral("armAdd_%1").arg(parts[2].toInt()));
        // Skipped before either push, so each curve keeps the index of its radius.
        if (!c) continue;
        r->addArmCurves.push_back(c);
        r->addArmRadii.push_back(parts[3].toFloat());
    }
}
