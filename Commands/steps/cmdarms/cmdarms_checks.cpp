// The arms step: the definitions kept in step with the arm editor (TAD arm ends
// held on their screws' circles), control points inserted and removed by picks,
// and the check that repairs and completes the arms when the step starts.
#include <QCoreApplication>
#include <QFrame>
#include <QPushButton>
#include <QStringList>

#include "Curve3D.h"
#include "KDtree.h"
#include "MessageOnScene.h"
#include "Mesh.h"
#include "Object3D.h"
#include "armnames.h"
#include "cmdarms.h"
#include "tadsides.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "preferences.h"
#include "tools/sceditablecurve.h"
#include "ui_mainwindow.h"
#include "wizard.h"
#include "commandkit.h"

using meshkernel::point;

namespace {

using cmdkit::latin;

// p - o without its part along the axis, as a unit vector ((1, 0, 0) when zero).
point across(const point& p, const point& o, const point& axis)
{
    point v = p - o;
    // The axis must have unit length for this to take out the whole part along it. With the axis
    // (0, 0, 1), an offset of (3, 4, 5) becomes (3, 4, 0) and then (0.6, 0.8, 0).
    v = v - axis * meshkernel::dot(v, axis);
    return meshkernel::normalized(v);
}

}  // namespace

// ---------------------------------------------------------------- editor changes

void CmdArms::curveChanged()
{
    // Copies the edited main arm's control points into its definition, after holding the ends of a
    // TAD arm on their rings. An end out of place is moved and the method returns; the definition
    // takes the points in a pass that finds both ends where they belong.
    if (!wizard || wizard->isFrameWork() || !editor || currentArm < 0) return;
    Object3D* D = scene->getObjectByName(armnames::armDefinitionName(currentArm, wizard->getWizardScheme()));
    if (!D || !D->getMesh()) return;
    meshkernel::Mesh* m = D->getMesh();
    const float r = referenceRingRadius;
    if (editor->getCurveName().contains(latin("arm_")) && (isTadArm(currentArm) || isRoundedTadArm(currentArm))) {
        const std::vector<point> cp = editor->getHandlerPoints();
        // How far past the ring radius the first point lies from the screw's axis. With a ring
        // radius of 2.0, a TAD arm starts at 2.6 and an arm that is just a rounded TAD arm at 2.2.
        const float base = isRoundedTadArm(currentArm) && !isTadArm(currentArm) ? 0.2f : 0.6f;
        // An end may stand raised up the screw's axis, by as much as the ring
        // is high (where it leaves the ring clear of the palate): it keeps
        // that height.
        const float height = probingEnds ? 5.0f : tadRingHeight(currentArm);
        // Keeps the part of the end's offset that leads out of the arch, held between 0 and the
        // height. With a height of 1.0, an end at 1.4 comes down to 1.0 and one at -0.3 goes back
        // to 0.
        const auto raised = [this, height](const point& p, const point& O, const point& Y) {
            const point out = outOfTheArch(O, Y);
            return out * std::clamp(meshkernel::dot(p - O, out), 0.0f, height);
        };
        if (cp.size() >= 2) {
            const point O = m->getXrefO(), Y = m->getXrefY();
            // The end faces its neighbour: the direction comes from the second control point, so
            // dragging that point makes the end slide round the ring.
            const point target = O + raised(cp[0], O, Y) + across(cp[1], O, Y) * (base + r);
            // The limit is a squared distance, 0.01 mm in length. An end this close is left alone,
            // so that rounding does not make it be corrected over and over.
            if (meshkernel::dist2(cp[0], target) > 1e-4f) {
                editor->changeDefPoint(0, target);
                return;
            }
        }
        const size_t k = cp.size();
        // The definition's colors hold one vector per control point and then the frame of the
        // second ring: its origin at index k and its axis at k + 2. With 5 points these are
        // colors[5] and colors[7], so at least 8 entries are needed. Shorter colors mean that
        // there is no second ring to hold the last point on.
        if (k >= 2 && m->colors.size() > m->vertices.size() && m->colors.size() > k + 2) {
            const point O2(m->colors[k]), Y2(m->colors[k + 2]);
            // Mirrors the first end: the last point faces the one before it, at the ring radius
            // plus 0.3.
            const point target = O2 + raised(cp[k - 1], O2, Y2) + across(cp[k - 2], O2, Y2) * (r + 0.3f);
            if (meshkernel::dist2(cp[k - 1], target) > 1e-4f) {
                editor->changeDefPoint(int(k - 1), target);
                return;
            }
        }
    }
    m->vertices = editor->getHandlerPoints();
}

QString CmdArms::stretchReport(int arm, const std::vector<meshkernel::CollisionStretch>& all) const
{
    // An empty text tells the callers that there is nothing to report.
    if (all.empty() || arm < 0 || arm > 5) return QString();
    // The stretch that reaches deepest into its clearance.
    const meshkernel::CollisionStretch* worst = &all.front();
    // Of stretches equally deep, the first along the list is kept.
    for (const meshkernel::CollisionStretch& c : all)
        if (c.depth > worst->depth) worst = &c;
    const int row = armnames::armRow(arm, wizard->isLowerWorkingArch(), wizard->schemeHaveOneExpander());
    // The caption is translated in the main window's context, where the page's own texts belong;
    // simplified() turns line breaks and repeated spaces into single spaces, so the name fits in a
    // sentence.
    const QString name = QCoreApplication::translate("MainWindow", armnames::armRowCaption(row)).simplified();
    const QString what = worst->model ? tr("the arch model") : tr("the expander");
    // The middle of the stretch: from 4 to 6 mm along the line it is given as 5.0.
    const QString where = QString::number(0.5 * double(worst->startLength + worst->endLength), 'f', 1);
    // A collision of 0.04 mm would be shown as 0.0, so at least 0.1 is told.
    const QString depth = QString::number(std::max(0.1, double(worst->depth)), 'f', 1);
    // Where it leaves its TAD ring: the end was already tried raised up the
    // screw and turned round the ring.
    const float needed = ringHeightNeeded[arm];
    if (blockedAtRing(arm, all)) {
        const QString line = tr("Arm \"%1\" comes %2 mm too close to the arch model where it leaves its TAD ring (shown "
                                "in red), also raised up the screw as high as the ring and turned round the ring.")
                                 .arg(name, depth);
        // A positive value is the ring height that would clear the arm; -1 means no height does,
        // and moving the TAD is the advice left.
        if (needed > 0.0f)
            return line + QLatin1Char(' ') +
                   tr("Give the TAD's ring a height of at least %1 mm in the TADs step (the arm is made again), or "
                      "place the TAD farther from the slope of the palate.")
                       .arg(QString::number(double(needed), 'f', 1));
        return line + QLatin1Char(' ') + tr("Place the TAD farther from the slope of the palate in the TADs step.");
    }
    // The stretch begins at the very start of the line, at the end that is held in place, so the
    // advice is to drag its neighbours and not the point itself.
    if (worst->from == 0)
        return tr("Arm \"%1\" comes %2 mm too close to %3 where it starts (shown in red). Its first point is held "
                  "on the expander's handle or the TAD: drag the control points next to it away, or place the "
                  "expander or the TAD farther from the arch model.")
            .arg(name, depth, what);
    return tr("Arm \"%1\" comes %2 mm too close to %3, %4 mm from its start (shown in red).").arg(name, depth, what,
                                                                                                  where);
}

bool CmdArms::blockedAtRing(int arm, const std::vector<meshkernel::CollisionStretch>& all) const
{
    // Zero means that the arm leaves its rings clear, so collisions near its ends are ordinary
    // ones.
    if (arm < 0 || arm > 5 || ringHeightNeeded[arm] == 0.0f) return false;
    // Counts collisions with the arch model within 3.5 mm of either end. On a line of 20 mm, a
    // stretch starting at 2 or ending at 17 counts, and one from 5 to 12 does not.
    for (const meshkernel::CollisionStretch& c : all)
        if (c.model && (c.startLength < 3.5f || c.endLength > c.lineLength - 3.5f)) return true;
    return false;
}

QString CmdArms::collisionReport() const
{
    if (!editor || currentArm < 0) return QString();
    const QString line = stretchReport(currentArm, editor->collisions());
    // At a ring the line already says what to change in the TADs step, and dragging points would
    // not help, so that hint is left out.
    if (line.isEmpty() || blockedAtRing(currentArm, editor->collisions())) return line;
    return line + QLatin1Char('\n') + tr("Drag the control points there away from it, or redefine the arm.");
}

QString CmdArms::armsReport() const
{
    // With the security checks disabled, a red arm is not reported.
    if (!wizard || !scene || wizard->disabledSecurityChecks()) return QString();
    const int scheme = wizard->getWizardScheme();
    QStringList lines;
    bool draggable = false;  // some arm is cleared by dragging its points
    for (const QString& name : armnames::requiredArms(scheme)) {
        Curve3D* curve = scene->getCurveByName(name);
        // The curve's uniform red is the mark of a collision, so the scene itself tells which arms
        // to report.
        if (!curve || curve->getUniformColor() != QColor(Qt::red)) continue;
        const int arm = armnames::numberAfter(name, 4);
        if (arm < 0 || arm > 5) continue;
        // What the editor last found is more exact than the estimate below, so it is used where
        // there is any. An arm blocked at its ring does not ask for the advice on dragging.
        if (!armReports[arm].isEmpty()) {
            lines << armReports[arm];
            draggable = draggable || !armAtRing[arm];
            continue;
        }
        // Not seen in an editor since the step started (an arm kept from
        // before): where its samples turn red and, for a round arm, how deep
        // the deepest of them reaches into its distance from the arch model.
        const Object3D* def = scene->getObjectByName(armnames::armDefinitionName(arm, scheme));
        // Entries in colors mark an arm with a flat section. Its depth is not estimated here,
        // since the clearance below is that of a round one.
        const bool round = !def || !def->getMesh() || def->getMesh()->colors.empty();
        // Measured from the centre line: a distance of 0.5 and a radius of 0.7 give 1.2.
        const float clearance = wizard->getArmDistanceFromRef() + wizard->getArmsRadius();
        const meshkernel::KDtree* tree = arch ? arch->getKdTree() : nullptr;
        float along = 0.0f, at = -1.0f, depth = 0.0f;
        const point red(1, 0, 0);
        // Walks the samples and adds up the length so far; `at` keeps the length at the first red
        // sample, with -1 for none yet.
        for (int i = 0; i < curve->getPointsCount(); ++i) {
            const point s(curve->getPointById(i));
            if (i > 0) along += meshkernel::dist(point(curve->getPointById(i - 1)), s);
            if (!(point(curve->getPointColorById(i)) == red)) continue;
            if (at < 0.0f) at = along;
            // The search stops at the clearance, so no point found means no depth from this
            // sample. With a clearance of 1.2, a sample 0.9 from the model is 0.3 too deep.
            if (round && tree)
                if (const float* v = tree->closest_to_pt(s, clearance * clearance))
                    depth = std::max(depth, clearance - meshkernel::dist(s, point(v[0], v[1], v[2])));
        }
        const int row = armnames::armRow(arm, wizard->isLowerWorkingArch(), wizard->schemeHaveOneExpander());
        const QString caption = QCoreApplication::translate("MainWindow", armnames::armRowCaption(row)).simplified();
        const QString where = QString::number(double(std::max(at, 0.0f)), 'f', 1);
        draggable = true;
        // Depth stays 0 for a flat arm, without a search tree of the arch, or where no red sample
        // is near the model. The text then names both the arch model and the expander and gives no
        // depth.
        if (depth > 0.0f)
            lines << tr("Arm \"%1\" comes %2 mm too close to %3, %4 mm from its start (shown in red).")
                         .arg(caption, QString::number(std::max(0.1, double(depth)), 'f', 1), tr("the arch model"),
                              where);
        else
            lines << tr("Arm \"%1\" comes too close to the arch model or the expander, %2 mm from its start (shown "
                        "in red).")
                         .arg(caption, where);
    }
    if (lines.isEmpty()) return QString();
    // An arm that cannot leave its TAD ring clear is told what to change in the TADs step.
    if (draggable)
        lines << tr("Click the arm's Edit button and drag its control points there away from it, or redefine the "
                    "arm.");
    return lines.join(QLatin1Char('\n'));
}

void CmdArms::reportCollisions()
{
    // The open arm's result is stored first, so that armsReport can still tell it after the editor
    // is closed. An arm that has become clear stores an empty text.
    if (editor) {
        const int arm = armnames::numberAfter(editor->getCurveName(), 4);
        // The underscore in the prefix keeps additional arms ("armAdd_") out of the main arms'
        // arrays.
        if (editor->getCurveName().startsWith(latin("arm_")) && arm >= 0 && arm < 6) {
            armReports[arm] = stretchReport(arm, editor->collisions());
            armAtRing[arm] = blockedAtRing(arm, editor->collisions());
        }
    }
    // The arm being edited comes first; the other required arms are reported when it has nothing
    // to tell.
    QString text = collisionReport();
    if (text.isEmpty()) text = armsReport();
    if (!text.isEmpty()) {
        scene->showMessage(text, true, false, false);
        shownCollisionReport = text;
    } else if (!shownCollisionReport.isEmpty()) {
        // Hides the message if it is still the one shown from here; a message put up since then
        // stays.
        if (scene->getMessageItem() && scene->getMessageItem()->getMessage() == shownCollisionReport)
            scene->hideMessage();
        shownCollisionReport.clear();
    }
}

void CmdArms::onPickCurvePoint(point p, const QString& curveName)
{
    if (!scene || !wizard) return;
    // While an additional arm waits for its points, a click on a curve is one of them. On a hook
    // the last point of its mesh is taken, wherever along the hook the user clicked.
    if (pickAlongArm) {
        if (curveName.contains(latin("hook")))
            if (Object3D* hook = scene->getObjectByName(curveName); hook && hook->getMesh() &&
                                                                    !hook->getMesh()->vertices.empty())
                p = hook->getMesh()->vertices.back();
        onPointPickedOnMesh(p, 0, latin("on_arm"));
        return;
    }
    // With an arm open in the editor, a click on its own curve adds a control point there. The
    // definition gets the new points before the curve is rebuilt.
    if (editor && currentAdditionalArm >= 0 && curveName == armnames::additionalArmCurveName(currentAdditionalArm)) {
        editor->insertPoint(p);
        if (Object3D* def = additionalDefinition(currentAdditionalArm); def && def->getMesh())
            def->getMesh()->vertices = editor->getHandlerPoints();
        editor->rebuild(true);
        return;
    }
    if (editor && currentArm >= 0 && curveName == armnames::armCurveName(currentArm)) {
        Object3D* def = scene->getFirstObjectStartingWithName(armnames::armDefinitionPrefix(currentArm));
        if (!def || !def->getMesh()) return;
        const int g = editor->insertPoint(p);
        def->getMesh()->vertices = editor->getHandlerPoints();
        // A main arm's colors are read by point index, and curveChanged looks for the second
        // ring's frame by the number of points. The new point's index is therefore handed on for
        // the definition to be fixed. A negative index means there is nothing to fix.
        if (g >= 0) armnames::fixDefArm(def->getMesh(), true, g);
        editor->rebuild(true);
        return;
    }
    // With an editor open, a click on some other curve does nothing; otherwise it is treated as a
    // point picked on a band.
    if (editor) return;
    onPointPickedOnMesh(p, 0, latin("band"));
}

void CmdArms::onPickHandlerPoint(const QString& handleName, Qt::KeyboardModifiers modifiers)
{
    // Shift alone removes the control point; Shift together with another modifier does not.
    if (modifiers != Qt::ShiftModifier || !editor) return;
    bool ok = false;
    // The handle's name ends in the point's index in three digits: "012" gives 12.
    int f = handleName.right(3).toInt(&ok, 10);
    if (!ok) f = 0;
    if (currentAdditionalArm >= 0) {
        editor->removePoint(f);
        editor->rebuild(true);
        if (Object3D* def = additionalDefinition(currentAdditionalArm); def && def->getMesh())
            def->getMesh()->vertices = editor->getHandlerPoints();
        return;
    }
    if (currentArm < 0) return;
    Object3D* def = scene->getFirstObjectStartingWithName(armnames::armDefinitionPrefix(currentArm));
    if (!def || !def->getMesh()) return;
    editor->removePoint(f);
    meshkernel::Mesh* m = def->getMesh();
    m->vertices = editor->getHandlerPoints();
    // The point's vector goes with it, or those behind it would belong to the wrong points. It
    // also keeps the second ring's frame in place: with 6 points its origin is at colors[6], and
    // after the removal it is at colors[5], where curveChanged looks for it.
    if (!m->colors.empty() && f >= 0 && size_t(f) < m->colors.size()) m->colors.erase(m->colors.begin() + f);
    m->need_normals(true);
    editor->rebuild(true);
}

Command::ExpanderConfig CmdArms::getRPEforArm(int arm)
{
    // The order of the tests matters: a distalizer with two expanders also passes the plain test
    // for two, so it has to come first to get right and left instead of anterior and posterior.
    if (wizard->schemeHaveOneExpander()) return ExpanderSingle;
    if (arm < 0 || arm > 5) return ExpanderOfScheme;
    if (wizard->schemeHaveTwoExpanders() && wizard->isDistalizer()) {
        // Even arms start from the right expander and odd ones from the left; arms 4 and 5 belong
        // to the scheme as a whole.
        static const ExpanderConfig t[6] = {ExpanderRight, ExpanderLeft, ExpanderRight,
                                            ExpanderLeft,  ExpanderOfScheme, ExpanderOfScheme};
        return t[arm];
    }
    if (wizard->schemeHaveTwoExpanders()) {
        static const ExpanderConfig t[6] = {ExpanderAnterior, ExpanderAnterior, ExpanderPosterior,
                                            ExpanderPosterior, ExpanderSingle, ExpanderSingle};
        return t[arm];
    }
    if (wizard->schemeHaveThreeExpanders()) {
        // Arms 0 and 1 share the anterior expander; of the rest, the even ones go to the right and
        // the odd ones to the left.
        static const ExpanderConfig t[6] = {ExpanderThreeAnterior, ExpanderThreeAnterior, ExpanderThreeRight,
                                            ExpanderThreeLeft,     ExpanderThreeRight,    ExpanderThreeLeft};
        return t[arm];
    }
    return ExpanderSingle;
}

// ---------------------------------------------------------------- end-point tests

bool CmdArms::isOnBand(const point& q)
{
    for (int i = 0; i < 4; ++i) {
        Object3D* band = scene->getObjectByName(QStringLiteral("band_%1").arg(i));
        if (!band || !band->getMesh()) continue;
        band->getMesh()->need_adjacentfaces(false);
        point c;
        // The limit is a squared distance: 0.04 accepts a point up to 0.2 mm from the band's
        // surface.
        if (band->getNearestPoint(q, c, 0.04f, true)) return true;
    }
    return false;
}

bool CmdArms::isOnExpanderHandlers(const point& q)
{
    std::vector<ExpanderConfig> list;
    // The handles tested are those of the expanders in the current scheme, so an arm left from
    // another scheme does not count as anchored to them.
    if (wizard->schemeHaveOneExpander())
        list = {getSingleRPEExpanderConfig()};
    else if (wizard->schemeHaveTwoExpanders())
        list = wizard->isParlo() ? std::vector<ExpanderConfig>{ExpanderAnterior, ExpanderPosterior}
                                 : std::vector<ExpanderConfig>{ExpanderLeft, ExpanderRight};
    else if (wizard->schemeHaveThreeExpanders())
        list = {ExpanderThreeAnterior, ExpanderThreeLeft, ExpanderThreeRight};
    for (ExpanderConfig e : list) {
        Object3D* h = getHandlers(e);
        point c;
        if (h && h->getMesh() && h->getNearestPoint(q, c, 0.04f, false)) return true;
    }
    return false;
}

bool CmdArms::isOnScrew(const point& q)
{
    for (int i = 0; i <= 5; ++i) {
        Object3D* screw = scene->getObjectByName(QStringLiteral("screw_%1").arg(i));
        // Tests the distance from the screw's origin. curveChanged places an arm's end up to 0.6
        // past the ring radius, and 0.61 leaves 0.01 for its tolerance: with a ring radius of 2.0,
        // an end level with the origin passes at 2.6.
        if (screw && screw->getMesh() &&
            meshkernel::dist(screw->getMesh()->getXrefO(), q) < referenceRingRadius + 0.61f)
            return true;
    }
    return false;
}

bool CmdArms::anchored(const point& q) { return isOnBand(q) || isOnExpanderHandlers(q) || isOnScrew(q); }

// ---------------------------------------------------------------- the check

void CmdArms::check_arms()
{
    // Runs in two parts: the first matches curves with definitions and redraws or drops what no
    // longer fits, the second builds the TAD arms that are still missing. The order counts, since
    // the second part makes again the TAD arms whose definitions the first has removed.
    const int scheme = wizard->getWizardScheme();
    QStringList dropped;
    // Part A: curves and definitions of the main arms.
    for (int i = 0; i < 6; ++i) {
        Curve3D* C = scene->getCurveByName(armnames::armCurveName(i));
        Object3D* D = scene->getObjectByName(armnames::armDefinitionName(i, scheme));
        // Without its definition a curve has no control points to edit, so it is removed.
        if (C && !D) {
            scene->removeCurve(C);
            emit definitionAdded();
            markModified();
            continue;
        }
        // Goes on just for a definition that has points but no curve; a complete arm is left as it
        // is.
        if (!D || C || !D->getMesh() || D->getMesh()->vertices.empty()) continue;
        const meshkernel::Mesh* m = D->getMesh();
        const bool s = anchored(m->vertices.front());
        const bool e = anchored(m->vertices.back());
        if (s && e) {
            // The colors may hold a second ring's frame behind the vectors of the points: 5 points
            // with 8 colors give 5 up vectors. With no colors n is 0, and the zero section sizes
            // then mean a round arm.
            const size_t n = std::min(m->vertices.size(), m->colors.size());
            std::vector<point> ups;
            for (size_t k = 0; k < n; ++k) ups.push_back(point(m->colors[k]));
            initEditor(QString::number(i), m->vertices, armnames::armCurveName(i), -1.0f, ups,
                       n ? tadSectionWidth() : 0.0f, n ? wizard->getRingThickness() : 0.0f);
            // Closing the editor leaves the curve it has drawn in the scene.
            deleteEditor();
            emit definitionAdded();
            markModified();
            continue;
        }
        // The last point and the kind of arm are read before the definition is removed, because
        // the mesh they come from belongs to it.
        const point L = m->vertices.back();
        const bool tadArm = !m->colors.empty();
        scene->removeObject(D, true);
        if (e && !s && !tadArm) {
            // The expander moved: the arm comes again from its handle.
            currentExpander = getRPEforArm(i);
            const float distance = wizard->getArmDistanceFromRef() + wizard->getArmsRadius();
            const point normal = getConnectorNormal(ExpanderOfScheme);
            currentArm = i;
            point h(0, 0, 0), d(1, 0, 0);
            getHandlerPointAndDir(handleIndexForArm(i, currentExpander), h, d, currentExpander, normal);
            bool isShort = false;
            // The new line runs from the expander's handle to the old last point, which is still
            // anchored.
            const std::vector<point> pts =
                buildPointsHandlers(i, h, d, L, 1.0f, distance, normal, nullptr, isShort, -1, arch,
                                    referenceRingRadius);
            initEditor(QString::number(i), pts, armnames::armCurveName(i), -1.0f, {}, 0.0f, 0.0f);
            // Conforming follows the user's preference and is skipped for an arm the builder found
            // to be short.
            if (editor && prefs && prefs->conformRPEsArms() && !isShort)
                editor->conformeCurve(true, true, true, true, true, false);
            refresh_arms();
            deleteEditor();
        } else if (!tadArm || !wizard->schemeHaveTADS()) {
            dropped << tr("Arm %1").arg(i);
        }
    }
    // The user gets one message for all dropped arms after the loop.
    if (!dropped.isEmpty())
        warningMessage(tr("Arms to define again"),
                       tr("These arms no longer start and end on a band, an expander handle or a TAD, and were "
                          "removed:\n%1")
                           .arg(dropped.join(QStringLiteral(", "))));

    // Part B: the TAD arms the scheme needs.
    if (wizard->schemeHaveTADS()) {
        bool created = false;
        // An arm is built to the TAD of its side only where that TAD stands:
        // TADs placed on swapped sides would give arms across each other.
        QStringList swapped;
        const auto show = [this, scheme](int i, QWidget* frame) {
            // An arm without a definition under this scheme stays as it is, and its frame is not
            // enabled.
            if (!scene->getObjectByName(armnames::armDefinitionName(i, scheme))) return;
            if (Curve3D* c = scene->getCurveByName(armnames::armCurveName(i))) c->setVisible(true);
            if (frame) frame->setEnabled(true);
        };
        const auto handlerArm = [&](int i, int handle, int screw, ExpanderConfig e, QPushButton* button,
                                    QWidget* frame) {
            // An arm that already has its curve is shown and not built again, so the user's edits
            // are kept.
            if (scene->getCurveByName(armnames::armCurveName(i))) {
                show(i, frame);
                return;
            }
            Object3D* tad = scene->getObjectByName(QStringLiteral("screw_%1").arg(screw));
            // Without its TAD the arm is left out silently; a later check can build it once the
            // TAD is there.
            if (!tad || !tad->getMesh()) return;
            const QString problem =
                tadsides::armToTadProblem(tadsides::sideOfSlot(screw), screw, tad->getMesh()->getXrefO());
            if (!problem.isEmpty()) {
                // Two arms can lead to the same TAD, so the same text is listed once.
                if (!swapped.contains(problem)) swapped << problem;
                return;
            }
            currentArm = i;  // the editor's points go into the definition
            buildHandlerTadArm(i, handle, screw, e);
            deleteEditor();
            if (button) button->setText(tr("Redefine"));
            if (frame) frame->setEnabled(true);
            created = true;
        };
        const auto twoTads = [&](int i, int c, int d, QPushButton* button, QWidget* frame) {
            if (scene->getCurveByName(armnames::armCurveName(i))) {
                show(i, frame);
                return;
            }
            currentArm = i;
            // On failure the current arm is reset, so that later changes in an editor are not
            // taken for this arm's.
            if (!buildTwoTadsArm(i, c, d, scheme)) {
                currentArm = -1;
                return;
            }
            deleteEditor();
            if (button) button->setText(tr("Redefine"));
            if (frame) frame->setEnabled(true);
            created = true;
        };
        if (wizard->schemeHaveOneExpander()) {
            const ExpanderConfig e = getSingleRPEExpanderConfig();
            // Fewer than four TADs: one arm to each side, with arm, handle and screw of the same
            // number.
            if (e == ExpanderSingle && !wizard->schemeHaveFourTADS()) {
                handlerArm(0, 0, 0, e, ui->pbArm0, ui->frArm0);
                handlerArm(1, 1, 1, e, ui->pbArm1, ui->frArm1);
            } else if (e == ExpanderSingle) {
                QPushButton* b[4] = {ui->pbArm0, ui->pbArm1, ui->pbArm2, ui->pbArm3};
                QWidget* f[4] = {ui->frArm0, ui->frArm1, ui->frArm2, ui->frArm3};
                for (int k = 0; k < 4; ++k) handlerArm(k, k, k, e, b[k], f[k]);
                // The arms that join two TADs have their buttons in other rows here: arms 4 and 5
                // use pbArm6 and pbArm7, while with two expanders they use pbArm4 and pbArm5.
                twoTads(4, 2, 4, ui->pbArm6, ui->frArm6);
                twoTads(5, 3, 5, ui->pbArm7, ui->frArm7);
            } else if (e == ExpanderRight) {
                handlerArm(0, 0, 0, e, ui->pbArm0, ui->frArm0);
            } else {
                handlerArm(1, 1, 1, e, ui->pbArm1, ui->frArm1);
            }
        } else if (wizard->schemeHaveTwoExpanders() && wizard->isDistalizer()) {
            handlerArm(0, 0, 0, ExpanderRight, ui->pbArm0, ui->frArm0);
            handlerArm(1, 1, 1, ExpanderLeft, ui->pbArm1, ui->frArm1);
        } else if (wizard->schemeHaveTwoExpanders()) {
            // Arm and handle numbers differ here: the anterior expander gives its handles 2 and 3
            // to TADs 0 and 1, the posterior one its handles 0 and 1 to TADs 2 and 3.
            handlerArm(0, 2, 0, ExpanderAnterior, ui->pbArm0, ui->frArm0);
            handlerArm(1, 3, 1, ExpanderAnterior, ui->pbArm1, ui->frArm1);
            handlerArm(2, 0, 2, ExpanderPosterior, ui->pbArm2, ui->frArm2);
            handlerArm(3, 1, 3, ExpanderPosterior, ui->pbArm3, ui->frArm3);
            twoTads(4, 0, 2, ui->pbArm4, ui->frArm4);
            twoTads(5, 1, 3, ui->pbArm5, ui->frArm5);
        } else if (wizard->schemeHaveThreeExpanders()) {
            handlerArm(0, 0, 0, ExpanderThreeAnterior, ui->pbArm0, ui->frArm0);
            handlerArm(1, 1, 1, ExpanderThreeAnterior, ui->pbArm1, ui->frArm1);
            // Each TAD takes two arms: arms 0 and 4 both lead to screw_0, arms 1 and 5 to screw_1.
            // Arms 2 and 3 do not go to a TAD and are not built here.
            handlerArm(4, 0, 0, ExpanderThreeRight, ui->pbArm4, ui->frArm4);
            handlerArm(5, 1, 1, ExpanderThreeLeft, ui->pbArm5, ui->frArm5);
        }
        const bool distalizerTwoTads = wizard->isDistalizer() && wizard->schemeHaveTwoTADS() &&
                                       (wizard->schemeHaveOneExpander() || wizard->schemeHaveTwoExpanders());
        // The curve of arm 6 shows that the TADs are already joined, so the question below is not
        // put again.
        if (distalizerTwoTads && !scene->getCurveByName(armnames::armCurveName(6)) && existTAD(0) && existTAD(1)) {
            // The arm between the TADs replaces the TAD bar and the built
            // framework: the user says yes first.
            const bool replaces = scene->getCurveByName(latin("bar_0")) || scene->getObjectByName(latin("frameWork")) ||
                                  scene->getObjectByName(latin("frameWork_refined"));
            // The user is asked just when something would be deleted. After a no, bar and
            // framework stay.
            if (!replaces ||
                confirmAction(tr("Join the TADs with an arm?"),
                              tr("The arm between the two TADs replaces the support bar between them and the built "
                                 "framework, which will be deleted.\nAre you sure?"))) {
                if (buildTwoTadsArm(6, 0, 1, 32)) {
                    // Arm 6 has no member: the editor's curve stays as drawn.
                    deleteEditor();
                    // The bar and the framework go after the new arm has been built, so a failed
                    // build loses nothing.
                    if (Curve3D* bar = scene->getCurveByName(latin("bar_0"))) scene->removeCurve(bar);
                    for (const char* name : {"frameWork", "frameWork_refined"})
                        if (Object3D* o = scene->getObjectByName(latin(name))) scene->removeObject(o, false);
                    created = true;
                }
            }
        }
        // One signal stands for all arms built in this part, however many there were.
        if (created) {
            emit definitionAdded();
            markModified();
        }
        if (!swapped.isEmpty())
            scene->showMessage(tr("The arms to these TADs are not built:\n%1").arg(swapped.join(QLatin1Char('\n'))),
                               true);
    }
    refresh_arms();
}
