/*
 * Steers the opacity of named groups of scene objects through rows of a label and a slider, and
 * runs the annotation, measure and help buttons. A moved slider calls its slot, which looks the
 * group up by name, may snap the value, and then sets opacity and visibility and repaints. Code
 * can take the same path through enabledElements, or bypass the slots with setOpacity and
 * updateTree, which move sliders silently. Objects are looked up anew on each use rather than
 * kept. Measuring and annotation editing exclude each other, and their buttons follow the scene's
 * interaction state.
 */
#include "TreeViewFrame.h"

#include <QCursor>
#include <QDesktopServices>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QRect>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>

#include "Axis3D.h"
#include "Label3D.h"
#include "Object3D.h"
#include "customopenglscene.h"
#include "ui_treeviewframe.h"

namespace {

QString latin(const char* text) { return QString::fromLatin1(text); }

// A jig flagged as colliding answers this colour.
bool drawnAsColliding(const Object3D* object) { return object->getUniformColor() == QColor(Qt::red); }

}  // namespace

void updateSliderToolTip(QSlider* slider, bool show)
{
    // The tip takes the slider's current value, so callers that snap must do so first.
    if (!slider) return;
    slider->setToolTip(QStringLiteral("%1").arg(slider->value()));
    if (show) QToolTip::showText(QCursor::pos(), slider->toolTip(), slider, QRect(), -1);
}

// ---------------------------------------------------------------------------
// Construction

TreeViewFrame::TreeViewFrame(CustomOpenGLScene* scene_)
    : QWidget(nullptr), ui(new Ui_TreeViewFrame), scene(scene_), upperName(latin("upperArch")),
      lowerName(latin("lowerArch"))
{
    setAttribute(Qt::WA_TranslucentBackground, true);
    setWindowOpacity(0.99);
    ui->setupUi(this);

    QFile sheet(QStringLiteral(":/styles/Resources/styles/quarnel_TreeView.qss"));
    if (sheet.open(QIODevice::ReadOnly | QIODevice::Text)) setStyleSheet(QString::fromUtf8(sheet.readAll()));

    // The rows of the arches, expander, framework, TADs, fasteners and supports
    // are shown; the brackets, jigs, discharge areas and bars wait for their steps.
    showElements(true, true, true, true, true, true, true, false, false, false, false, false, false, false, false);
    // No group exists yet: the rows wait, disabled, for the first step to set
    // them (a click on a disabled row reaches the view below).
    for (int element = 0; element < ElementCount; ++element) setRowEnabled(element, false);

    // Connected after the form is built, so values set during construction reach no slot.
    connect(ui->hsUpperOpacity, &QSlider::valueChanged, this, &TreeViewFrame::onUpperChange);
    connect(ui->hsUpperBracketsOpacity, &QSlider::valueChanged, this, &TreeViewFrame::onUpperBracketsChange);
    connect(ui->hsUpperJigsOpacity, &QSlider::valueChanged, this, &TreeViewFrame::onUpperJigsChange);
    connect(ui->hsLowerOpacity, &QSlider::valueChanged, this, &TreeViewFrame::onLowerChange);
    connect(ui->hsLowerBracketsOpacity, &QSlider::valueChanged, this, &TreeViewFrame::onLowerBracketsChange);
    connect(ui->hsLowerJigsOpacity, &QSlider::valueChanged, this, &TreeViewFrame::onLowerJigsChange);
    connect(ui->hsExpanderOpacity, &QSlider::valueChanged, this, &TreeViewFrame::onExpanderChange);
    connect(ui->hsFrameWorkOpacity, &QSlider::valueChanged, this, &TreeViewFrame::onFrameWorkChange);
    connect(ui->hsSupportsOpacity, &QSlider::valueChanged, this, &TreeViewFrame::onSupportsChange);
    connect(ui->hsTADS, &QSlider::valueChanged, this, &TreeViewFrame::onTADSChange);
    connect(ui->hsFastener, &QSlider::valueChanged, this, &TreeViewFrame::onFastenerChange);
    // The toggled signal also fires when code changes the button, hence the signal blockers around
    // setChecked further down. The clicked signal of the other tools comes from a click and not
    // from setChecked.
    connect(ui->tbToggleAnnotations, &QToolButton::toggled, this, &TreeViewFrame::onToggleAnnotations);
    connect(ui->tbEditAnnotations, &QToolButton::clicked, this, &TreeViewFrame::onEditAnnotations);
    connect(ui->tbHelp, &QToolButton::clicked, this, &TreeViewFrame::onHelp);
    connect(ui->tbMeasures, &QToolButton::clicked, this, &TreeViewFrame::onMeasures);
    connect(ui->hsUpperDischargesOpacity, &QSlider::valueChanged, this, &TreeViewFrame::onUpperDischargedChange);
    connect(ui->hsLowerDischargesOpacity, &QSlider::valueChanged, this, &TreeViewFrame::onLowerDischargedChange);
    connect(ui->hsUpperLeftBarOpacity, &QSlider::valueChanged, this, &TreeViewFrame::onUpperLeftBarChange);
    connect(ui->hsUpperRightBarOpacity, &QSlider::valueChanged, this, &TreeViewFrame::onUpperRightBarChange);
    connect(ui->hsLowerLeftBarOpacity, &QSlider::valueChanged, this, &TreeViewFrame::onLowerLeftBarChange);
    connect(ui->hsLowerRightBarOpacity, &QSlider::valueChanged, this, &TreeViewFrame::onLowerRightBarChange);
    // The frame also works without a scene: lookups then find nothing and the rows drive no
    // object.
    if (scene)
        connect(scene, &CustomOpenGLScene::interactionModeChanged, this,
                &TreeViewFrame::onSceneInteractionModeChanged);
}

TreeViewFrame::~TreeViewFrame() { delete ui; }

// ---------------------------------------------------------------------------
// Rows

QSlider* TreeViewFrame::slider(int element) const
{
    // Null for an index out of range, so a caller with an unchecked index must test it before
    // using the pointer.
    return validElement(element) ? ui->sliders[size_t(element)] : nullptr;
}

QLabel* TreeViewFrame::label(int element) const
{
    return validElement(element) ? ui->labels[size_t(element)] : nullptr;
}

void TreeViewFrame::setRowEnabled(int element, bool enabled)
{
    if (!validElement(element)) return;
    label(element)->setEnabled(enabled);
    slider(element)->setEnabled(enabled);
}

void TreeViewFrame::setRowVisible(int element, bool visible)
{
    if (!validElement(element)) return;
    label(element)->setVisible(visible);
    slider(element)->setVisible(visible);
}

void TreeViewFrame::setSliderSilently(QSlider* s, int value)
{
    // With its signals blocked the slider moves on screen but its slot does not run. The objects
    // stay as they are, and a slot that snaps its own slider does not call itself again.
    const QSignalBlocker blocker(s);
    s->setValue(value);
}

void TreeViewFrame::setElementVisibile(TreeElement element, bool visible)
{
    if (!validElement(element)) return;
    slider(element)->setVisible(visible);
    label(element)->setVisible(visible);
}

void TreeViewFrame::setElementEnabled(TreeElement element, bool enabled)
{
    if (!validElement(element)) return;
    slider(element)->setEnabled(enabled);
    label(element)->setEnabled(enabled);
}

bool TreeViewFrame::isElementEnabled(TreeElement element) const
{
    return validElement(element) && slider(element)->isEnabled();
}

bool TreeViewFrame::isElementVisible(TreeElement element) const
{
    // Judged by the slider's value, not by whether the row is shown: a hidden row with its slider
    // at 40 still counts as visible.
    return validElement(element) && slider(element)->value() > 0;
}

float TreeViewFrame::getElementOpacity(TreeElement element) const
{
    // The slider's value unscaled, so 40 gives 40.0 and not 0.4; an invalid element gives 1.0.
    return validElement(element) ? float(slider(element)->value()) : 1.0f;
}

// ---------------------------------------------------------------------------
// Group members

QList<Object3D*> TreeViewFrame::containing(std::initializer_list<const char*> texts) const
{
    QList<Object3D*> members;
    if (!scene) return members;
    // The results are joined in the order of the texts, and an object found by two of them appears
    // twice.
    for (const char* text : texts) members += scene->getAllObjectStartingWithName(latin(text));
    return members;
}

QList<Object3D*> TreeViewFrame::expanderShells() const
{
    // The expander bodies: "expander_<code>" and the "exp-a_", "exp-p_",
    // "exp-l_", "exp-r_" bodies of the multi-part configurations. Other names
    // that merely contain "exp" (the reference-point marker "expRefPts",
    // "upper_export", ...) are not expander parts.
    QList<Object3D*> members;
    if (!scene) return members;
    // The lookup is wider than the group, so the names are checked again here.
    for (Object3D* shell : scene->getAllObjectStartingWithName(latin("exp"))) {
        const QString& name = shell->getName();
        if (name.startsWith(QLatin1String("expander_")) || name.startsWith(QLatin1String("exp-")))
            members.append(shell);
    }
    return members;
}

QString TreeViewFrame::tadsText() const
{
    // An empty alternative name means the default group, which is how resetTADSModels returns to
    // it.
    return alternativeTadsName.isEmpty() ? latin("screw_") : alternativeTadsName;
}

QList<Object3D*> TreeViewFrame::tadShells() const
{
    return scene ? scene->getAllObjectStartingWithName(tadsText()) : QList<Object3D*>();
}

// Chooses the one object the framework row drives. A preview name wins and has no fallback: if no
// such object exists the result is null, even with a framework in the scene. Next comes the
// refined framework, then the plain one. With hidePlain the lookup also has a side effect, hiding
// the plain framework when the refined one is found.
Object3D* TreeViewFrame::frameworkMember(bool hidePlain) const
{
    if (!scene) return nullptr;
    if (!structurePreviewName.isEmpty()) return scene->getObjectByName(structurePreviewName);
    if (Object3D* refined = scene->getObjectByName(latin("frameWork_refined"))) {
        if (hidePlain)
            if (Object3D* plain = scene->getObjectByName(latin("frameWork"))) plain->setVisible(false);
        return refined;
    }
    return scene->getObjectByName(latin("frameWork"));
}

Object3D* TreeViewFrame::supportsMember() const
{
    if (!scene) return nullptr;
    // As with the framework, a preview name replaces the default one without falling back to it.
    return scene->getObjectByName(supportsPreviewName.isEmpty() ? latin("supports") : supportsPreviewName);
}

// ---------------------------------------------------------------------------
// Opacity from code

void TreeViewFrame::updateObjectView(Object3D* object, int percent, bool setVisibility)
{
    if (!object) return;
    // Percent becomes a fraction, 40 giving 0.4. At 0 the object is also hidden, unless
    // setVisibility is false; then its visibility stays whatever it was.
    object->setOpacity(float(percent) / 100.0f);
    if (setVisibility) object->setVisible(percent > 0);
}

void TreeViewFrame::updateObjectsView(QList<Object3D*>& objects, int percent)
{
    for (Object3D* object : objects) updateObjectView(object, percent, true);
}

// Sets one bracket or jig. The last two characters of its name select a marker, so "bracket_11"
// looks for "bracketUsed_11". Without that marker the opacity still changes, but the object is
// neither shown nor hidden.
void TreeViewFrame::applyToBracket(Object3D* member, int percent, bool jigs) const
{
    if (!member) return;
    // A colliding jig ignores values below 40 and keeps its last opacity: 39 leaves it alone, 40
    // is applied.
    if (jigs && collidingJigsAlwaysVisible && percent < 40 && drawnAsColliding(member)) return;
    const bool used = scene && scene->getMarkerByName(latin("bracketUsed_") + member->getName().right(2));
    updateObjectView(member, percent, used);
}

// Sets a row from code with the exact percent given. The slot does not run, so there is no
// snapping, no tip, no change to the teeth, and no effect of the framework on the supports or the
// reverse. With apply false only the slider moves.
void TreeViewFrame::setOpacity(TreeElement element, int percent, bool apply)
{
    if (!validElement(element)) return;
    setSliderSilently(slider(element), percent);
    if (!apply || !scene) return;

    // Each text stands for one object, the first the scene finds for it; a text without a match is
    // skipped by the null test in updateObjectView.
    const auto extended = [this, percent](const QList<QString>& texts) {
        for (const QString& text : texts) updateObjectView(scene->getFirstObjectStartingWithName(text), percent, true);
    };
    QList<Object3D*> members;
    switch (element) {
    case UPPER_ARCH:
        updateObjectView(scene->getObjectByName(upperName), percent, true);
        extended(upperExtendedEntities);
        break;
    case LOWER_ARCH:
        updateObjectView(scene->getObjectByName(lowerName), percent, true);
        extended(lowerExtendedEntities);
        break;
    case EXPANDER:
        members = expanderShells();
        updateObjectsView(members, percent);
        break;
    case FRAMEWORK:
        // Passing false leaves the plain framework's visibility alone, unlike the slider slot and
        // updateTree.
        updateObjectView(frameworkMember(false), percent, true);
        break;
    case TADS:
        members = tadShells();
        updateObjectsView(members, percent);
        break;
    case FASTENERS:
        members = containing({"fastener"});
        updateObjectsView(members, percent);
        break;
    case SUPPORTS:
        updateObjectView(supportsMember(), percent, true);
        break;
    case UPPER_BRACKETS:
    case LOWER_BRACKETS:
    case UPPER_JIGS:
    case LOWER_JIGS: {
        // The digit after the underscore separates the arches: 1 and 2 are upper, 3 and 4 lower.
        // LOWER_JIGS thus collects "jig_3" and "jig_4".
        const bool jigs = element == UPPER_JIGS || element == LOWER_JIGS;
        const bool upper = element == UPPER_BRACKETS || element == UPPER_JIGS;
        const char* first = jigs ? (upper ? "jig_1" : "jig_3") : (upper ? "bracket_1" : "bracket_3");
        const char* second = jigs ? (upper ? "jig_2" : "jig_4") : (upper ? "bracket_2" : "bracket_4");
        for (Object3D* member : containing({first, second})) applyToBracket(member, percent, jigs);
        break;
    }
    case UPPER_DISCHARGES:
        updateObjectView(scene->getObjectByName(latin("udisc")), percent, true);
        break;
    // The bar numbers do not follow the row order: upper left is 1, upper right 0, lower left 2
    // and lower right 3. The slots and updateTree use the same mapping, so change them together.
    case UPPER_LEFT_BAR:
        updateObjectView(scene->getObjectByName(latin("bar_1")), percent, true);
        break;
    case UPPER_RIGHT_BAR:
        updateObjectView(scene->getObjectByName(latin("bar_0")), percent, true);
        break;
    case LOWER_DISCHARGES:
        updateObjectView(scene->getObjectByName(latin("ldisc")), percent, true);
        break;
    case LOWER_LEFT_BAR:
        updateObjectView(scene->getObjectByName(latin("bar_2")), percent, true);
        break;
    case LOWER_RIGHT_BAR:
        updateObjectView(scene->getObjectByName(latin("bar_3")), percent, true);
        break;
    }
    repaintScene();
}

// The mode is stored per group, not per row: setting it for SUPPORTS sets it for FRAMEWORK as
// well. It takes effect at the next slider change; nothing is snapped here.
void TreeViewFrame::setOpacityOnOffMode(TreeElement element, bool on)
{
    switch (int(element)) {
    case LOWER_ARCH:
        lowerOnOffMode = on;
        break;
    case EXPANDER:
        expanderOnOffMode = on;
        break;
    case FRAMEWORK:
    case TADS:
    case FASTENERS:
    case SUPPORTS:
        structureOnOffMode = on;
        break;
    default:
        upperOnOffMode = on;
        break;
    }
}

// ---------------------------------------------------------------------------
// Group definitions

void TreeViewFrame::setStructureNamePreview(const QString& name)
{
    structurePreviewName = name;
    // During a preview the row's off position is 40 instead of 0, so snapping leaves the object
    // faintly visible. Slider and object stay untouched until the row is next set.
    structureLow = 40.0;
    structureHigh = 100.0;
}

void TreeViewFrame::setSupportsNamePreview(const QString& name)
{
    supportsPreviewName = name;
    supportsLow = 40.0;
    supportsHigh = 100.0;
}

void TreeViewFrame::resetStructureName()
{
    structurePreviewName.clear();
    // Back to full hiding: the off position is 0 again.
    structureLow = 0.0;
    structureHigh = 100.0;
}

void TreeViewFrame::resetSupportsName()
{
    supportsPreviewName.clear();
    supportsLow = 0.0;
    supportsHigh = 100.0;
}

void TreeViewFrame::useAlternativeTADS(const QString& toolTip, const QString& name)
{
    // One name for the row wherever it stands: what it drives is told in its tip.
    ui->lbTADS->setText(tr("TADs"));
    ui->lbTADS->setToolTip(name.isEmpty() ? QString() : toolTip);
    // This tip lasts until the slider next changes, when updateSliderToolTip replaces it with the
    // value; the label keeps its tip.
    ui->hsTADS->setToolTip(name.isEmpty() ? QString() : toolTip);
    alternativeTadsName = name;
}

void TreeViewFrame::resetTADSModels() { useAlternativeTADS(QString(), QString()); }

void TreeViewFrame::setExtendedEntites(const QList<QString>& upper, const QList<QString>& lower, bool hideCurrent)
{
    // The old entities must be hidden before the lists are replaced, because afterwards their
    // names are gone.
    if (hideCurrent && scene) {
        for (const QList<QString>* texts : {&upperExtendedEntities, &lowerExtendedEntities})
            for (const QString& text : *texts) updateObjectView(scene->getFirstObjectStartingWithName(text), 0, true);
    }
    upperExtendedEntities = upper;
    lowerExtendedEntities = lower;
}

void TreeViewFrame::cleanExtendedEntites()
{
    // Forgets the names without touching the objects, which keep their present opacity.
    upperExtendedEntities.clear();
    lowerExtendedEntities.clear();
}

// ---------------------------------------------------------------------------
// Slider slots

int TreeViewFrame::snapPlain(int element, int value) const
{
    // 50 becomes 0 and 51 becomes 100. The caller must go on with the returned value, since the
    // silent move triggers no second slot call.
    const int snapped = value < 51 ? 0 : 100;
    setSliderSilently(slider(element), snapped);
    return snapped;
}

int TreeViewFrame::snapPair(int element, int value, double low, double high) const
{
    // The midpoint itself goes to the low end. With 40 and 100 it is 70, so 70 gives 40 and 71
    // gives 100; with 0 and 100 the split is the same as in snapPlain.
    const int snapped = int(double(value) > (low + high) / 2.0 ? high : low);
    setSliderSilently(slider(element), snapped);
    return snapped;
}

bool TreeViewFrame::archChange(int element, const QString& modelName, const QList<QString>& extended,
                               bool onOffMode, const char* teethA, const char* teethB, int value)
{
    if (!scene) return false;
    Object3D* model = scene->getObjectByName(modelName);
    // Without the arch model the extended entities and the teeth are left alone too.
    if (!model) return false;
    // Snapping comes first so that the tip, the model, its extended entities and the teeth all use
    // the final value.
    if (onOffMode) value = snapPlain(element, value);
    updateSliderToolTip(slider(element), showValueTip);
    updateObjectView(model, value, true);
    for (const QString& text : extended) updateObjectView(scene->getFirstObjectStartingWithName(text), value, true);
    if (teethEnabled) {
        // The teeth are a faint overlay on a fully opaque arch only.
        for (Object3D* tooth : containing({teethA, teethB})) {
            // At 100 the teeth appear at 0.15; at 99 they are already hidden.
            tooth->setOpacity(value == 100 ? 0.15f : 0.0f);
            tooth->setVisible(value == 100);
        }
    }
    repaintScene();
    return true;
}

void TreeViewFrame::onUpperChange(int value)
{
    archChange(UPPER_ARCH, upperName, upperExtendedEntities, upperOnOffMode, "tooth_1", "tooth_2", value);
}

void TreeViewFrame::onLowerChange(int value)
{
    archChange(LOWER_ARCH, lowerName, lowerExtendedEntities, lowerOnOffMode, "tooth_3", "tooth_4", value);
}

void TreeViewFrame::bracketsChange(int element, const char* first, const char* second, bool jigs, int value)
{
    const QList<Object3D*> members = containing({first, second});
    // With no members the slider stays where it was put, without a snap or a tip.
    if (members.isEmpty()) return;
    // Brackets and jigs follow the expander's on-off mode.
    if (expanderOnOffMode) value = snapPlain(element, value);
    updateSliderToolTip(slider(element), showValueTip);
    for (Object3D* member : members) applyToBracket(member, value, jigs);
    repaintScene();
}

void TreeViewFrame::onUpperBracketsChange(int value)
{
    bracketsChange(UPPER_BRACKETS, "bracket_1", "bracket_2", false, value);
}

void TreeViewFrame::onUpperJigsChange(int value) { bracketsChange(UPPER_JIGS, "jig_1", "jig_2", true, value); }

void TreeViewFrame::onLowerBracketsChange(int value)
{
    bracketsChange(LOWER_BRACKETS, "bracket_3", "bracket_4", false, value);
}

void TreeViewFrame::onLowerJigsChange(int value) { bracketsChange(LOWER_JIGS, "jig_3", "jig_4", true, value); }

// Shared by the groups whose members are all treated alike. The caller does the lookup, so a new
// group needs just a member list and its mode.
void TreeViewFrame::containingChange(int element, const QList<Object3D*>& members, bool onOffMode, int value)
{
    if (members.isEmpty()) return;
    if (onOffMode) value = snapPlain(element, value);
    updateSliderToolTip(slider(element), showValueTip);
    for (Object3D* member : members) updateObjectView(member, value, true);
    repaintScene();
}

void TreeViewFrame::onExpanderChange(int value)
{
    containingChange(EXPANDER, expanderShells(), expanderOnOffMode, value);
}

// Passes false, as the fasteners do, so this row slides freely even while the structure's on-off
// mode is set.
void TreeViewFrame::onTADSChange(int value) { containingChange(TADS, tadShells(), false, value); }

void TreeViewFrame::onFastenerChange(int value) { containingChange(FASTENERS, containing({"fastener_"}), false, value); }

// Serves the rows that drive a single object; these never snap.
void TreeViewFrame::exactChange(int element, const char* name, int value)
{
    Object3D* member = scene ? scene->getObjectByName(latin(name)) : nullptr;
    if (!member) return;
    updateSliderToolTip(slider(element), showValueTip);
    updateObjectView(member, value, true);
    repaintScene();
}

void TreeViewFrame::onUpperDischargedChange(int value) { exactChange(UPPER_DISCHARGES, "udisc", value); }
void TreeViewFrame::onLowerDischargedChange(int value) { exactChange(LOWER_DISCHARGES, "ldisc", value); }
void TreeViewFrame::onUpperLeftBarChange(int value) { exactChange(UPPER_LEFT_BAR, "bar_1", value); }
void TreeViewFrame::onUpperRightBarChange(int value) { exactChange(UPPER_RIGHT_BAR, "bar_0", value); }
void TreeViewFrame::onLowerLeftBarChange(int value) { exactChange(LOWER_LEFT_BAR, "bar_2", value); }
void TreeViewFrame::onLowerRightBarChange(int value) { exactChange(LOWER_RIGHT_BAR, "bar_3", value); }

// This slot and onSupportsChange call each other directly in opposite cases: the framework
// reaching 0 takes the supports along, and supports rising from 0 bring the framework back. The
// condition on the value in each keeps the calls from going round endlessly.
void TreeViewFrame::onFrameWorkChange(int value)
{
    Object3D* member = frameworkMember(true);
    if (!member) return;
    // With a preview range of 40 to 100 a snapped value never reaches 0, so the supports are then
    // not hidden from here.
    if (structureOnOffMode) value = snapPair(FRAMEWORK, value, structureLow, structureHigh);
    updateSliderToolTip(ui->hsFrameWorkOpacity, showValueTip);
    updateObjectView(member, value, true);
    repaintScene();
    // Hiding the framework hides its supports too.
    if (value == 0) onSupportsChange(0);
}

void TreeViewFrame::onSupportsChange(int value)
{
    Object3D* member = supportsMember();
    if (!member) return;
    // Read before the update overwrites it, because it tells a return from nothing apart from an
    // ordinary change. Without snapping, going from 0 to 60 sets the framework to 60 too, while
    // going from 60 to 80 leaves it alone.
    const float before = member->getOpacity();
    if (structureOnOffMode) value = snapPair(SUPPORTS, value, supportsLow, supportsHigh);
    updateSliderToolTip(ui->hsSupportsOpacity, showValueTip);
    updateObjectView(member, value, true);
    // The test is optional, so it is checked before being called. The scene needs no check here:
    // without one supportsMember gives null and the slot has already returned.
    if (frameStepTest && frameStepTest()) {
        // On the frame step the model tag and the first label go with the supports.
        if (Object3D* tag = scene->getObjectByName(latin("model_tag"))) tag->setVisible(value > 0);
        if (Object3D* text = scene->getFirstObjectStartingWithName(latin("label_"))) text->setVisible(value > 0);
    }
    repaintScene();
    // Bringing invisible supports back brings the framework back with them.
    if (before == 0.0f && value > 0) onFrameWorkChange(value);
}

// ---------------------------------------------------------------------------
// Rows as a whole

void TreeViewFrame::showElements(bool upper, bool lower, bool expander, bool framework, bool tads, bool fasteners,
                                 bool supports, bool upperBrackets, bool upperJigs, bool lowerBrackets,
                                 bool lowerJigs, bool upperDischarges, bool lowerDischarges, bool upperBars,
                                 bool lowerBars)
{
    // Fifteen flags cover seventeen rows, as each bar flag drives a left and a right row. The
    // flags come in parameter order, which differs from the order of the rows here. Values and
    // enabled states are not changed.
    setRowVisible(UPPER_ARCH, upper);
    setRowVisible(UPPER_BRACKETS, upperBrackets);
    setRowVisible(UPPER_JIGS, upperJigs);
    setRowVisible(UPPER_DISCHARGES, upperDischarges);
    setRowVisible(UPPER_LEFT_BAR, upperBars);
    setRowVisible(UPPER_RIGHT_BAR, upperBars);
    setRowVisible(LOWER_ARCH, lower);
    setRowVisible(LOWER_BRACKETS, lowerBrackets);
    setRowVisible(LOWER_JIGS, lowerJigs);
    setRowVisible(LOWER_DISCHARGES, lowerDischarges);
    setRowVisible(LOWER_LEFT_BAR, lowerBars);
    setRowVisible(LOWER_RIGHT_BAR, lowerBars);
    setRowVisible(EXPANDER, expander);
    setRowVisible(FRAMEWORK, framework);
    setRowVisible(SUPPORTS, supports);
    setRowVisible(TADS, tads);
    setRowVisible(FASTENERS, fasteners);
}

// Brings the rows in line with what the scene holds. The sliders move silently, so the opacity of
// the objects is not applied; the one object this changes is the plain framework, hidden when a
// refined one exists.
void TreeViewFrame::updateTree(bool showTadsAndFasteners, bool showDischargesAndBars)
{
    // An existing group gets its full value and a missing one its empty value with the row
    // disabled. For a framework preview that is not in the scene, the slider rests at 40.
    const auto row = [this](int element, bool exists, int full, int empty) {
        setRowEnabled(element, exists);
        setSliderSilently(slider(element), exists ? full : empty);
        updateSliderToolTip(slider(element), false);
    };
    const auto exact = [this](const char* name) { return scene && scene->getObjectByName(latin(name)); };
    const auto any = [this](const char* first, const char* second) {
        return scene && (scene->getFirstObjectStartingWithName(latin(first)) ||
                         scene->getFirstObjectStartingWithName(latin(second)));
    };
    const auto contains = [this](const char* text) {
        return scene && scene->getFirstObjectStartingWithName(latin(text));
    };
    row(UPPER_ARCH, scene && scene->getObjectByName(upperName), 100, 0);
    row(UPPER_BRACKETS, any("bracket_1", "bracket_2"), 100, 0);
    row(UPPER_JIGS, any("jig_1", "jig_2"), 100, 0);
    row(UPPER_DISCHARGES, contains("udisc"), 100, 0);
    row(UPPER_LEFT_BAR, exact("bar_1"), 100, 0);
    row(UPPER_RIGHT_BAR, exact("bar_0"), 100, 0);
    row(LOWER_ARCH, scene && scene->getObjectByName(lowerName), 100, 0);
    row(LOWER_BRACKETS, any("bracket_3", "bracket_4"), 100, 0);
    row(LOWER_JIGS, any("jig_3", "jig_4"), 100, 0);
    row(LOWER_DISCHARGES, contains("ldisc"), 100, 0);
    row(LOWER_LEFT_BAR, exact("bar_2"), 100, 0);
    row(LOWER_RIGHT_BAR, exact("bar_3"), 100, 0);
    row(EXPANDER, !expanderShells().isEmpty(), 100, 0);
    // The refined framework stands for the plain one, which is hidden.
    row(FRAMEWORK, frameworkMember(true) != nullptr, int(structureHigh), int(structureLow));
    row(SUPPORTS, supportsMember() != nullptr, int(supportsHigh), int(supportsLow));
    row(TADS, !tadShells().isEmpty(), 100, 0);
    row(FASTENERS, contains("fastener_"), 100, 0);

    // Visibility follows the two arguments alone: a shown row may still be disabled because its
    // group is missing.
    setRowVisible(TADS, showTadsAndFasteners);
    setRowVisible(FASTENERS, showTadsAndFasteners);
    for (int element : {UPPER_DISCHARGES, UPPER_LEFT_BAR, UPPER_RIGHT_BAR, LOWER_DISCHARGES, LOWER_LEFT_BAR,
                        LOWER_RIGHT_BAR})
        setRowVisible(element, showDischargesAndBars);
    // Together with the rows enabled above, this undoes freeze.
    ui->frTools->setEnabled(true);
}

// Unlike updateTree this moves the sliders with their signals on, so the slots apply the values to
// the objects. For most rows the flag counts only if the group also exists in the scene. With
// setValues false it just enables or disables the rows.
void TreeViewFrame::enabledElements(bool upper, bool lower, bool expander, bool framework, bool tads,
                                    bool fasteners, bool supports, bool upperBrackets, bool upperJigs,
                                    bool lowerBrackets, bool lowerJigs, bool upperDischarges, bool lowerDischarges,
                                    bool upperBars, bool lowerBars, bool setValues)
{
    // Keeps the slots from popping up a value tip at the cursor for each row set here; it must be
    // turned on again at the end.
    showValueTip = false;
    // Rows are set in order; each slider's slot runs when its value changes, so
    // a later row sees what an earlier one did.
    const auto row = [this, setValues](int element, bool flag, int value) {
        setRowEnabled(element, flag);
        // Qt signals a change only when the value differs: a slider already at 100 runs no slot,
        // and its objects are not set again.
        if (setValues) slider(element)->setValue(value);
    };
    const auto plain = [&row](int element, bool flag) { row(element, flag, flag ? 100 : 0); };
    const auto any = [this](const char* first, const char* second) {
        return scene && (scene->getFirstObjectStartingWithName(latin(first)) ||
                         scene->getFirstObjectStartingWithName(latin(second)));
    };
    // An enabled jig row keeps its current value, so the opacity chosen by the user survives; a
    // disabled one goes to 0.
    const auto jigRow = [this, &row](int element, bool flag) { row(element, flag, flag ? slider(element)->value() : 0); };

    plain(UPPER_ARCH, upper && scene && scene->getObjectByName(upperName));
    plain(UPPER_BRACKETS, upperBrackets && any("bracket_1", "bracket_2"));
    jigRow(UPPER_JIGS, upperJigs && any("jig_1", "jig_2"));
    // Discharge areas and bars are not checked against the scene; if the object is missing, their
    // slot returns without doing anything.
    plain(UPPER_DISCHARGES, upperDischarges);
    plain(UPPER_LEFT_BAR, upperBars);
    plain(UPPER_RIGHT_BAR, upperBars);
    plain(LOWER_ARCH, lower && scene && scene->getObjectByName(lowerName));
    plain(LOWER_BRACKETS, lowerBrackets && any("bracket_3", "bracket_4"));
    jigRow(LOWER_JIGS, lowerJigs && any("jig_3", "jig_4"));
    plain(LOWER_DISCHARGES, lowerDischarges);
    plain(LOWER_LEFT_BAR, lowerBars);
    plain(LOWER_RIGHT_BAR, lowerBars);
    plain(EXPANDER, expander && !expanderShells().isEmpty());
    {
        // The name decides whether the row is enabled; which object then takes the value is chosen
        // by the slot through frameworkMember.
        const QString name = structurePreviewName.isEmpty() ? latin("frameWork") : structurePreviewName;
        const bool flag = framework && scene && scene->getObjectByName(name);
        row(FRAMEWORK, flag, int(flag ? structureHigh : structureLow));
    }
    {
        const bool flag = supports && supportsMember();
        row(SUPPORTS, flag, int(flag ? supportsHigh : supportsLow));
    }
    plain(TADS, tads && !tadShells().isEmpty());
    plain(FASTENERS, fasteners && scene && scene->getFirstObjectStartingWithName(latin("fastener_")));

    showValueTip = true;
    ui->frTools->setEnabled(true);
}

void TreeViewFrame::freeze()
{
    // Values and objects stay as they are. The rows come back through updateTree or
    // enabledElements, which also enable the tools again.
    for (int element = 0; element < ElementCount; ++element) setRowEnabled(element, false);
    ui->frTools->setEnabled(false);
}

void TreeViewFrame::resetVisibility()
{
    // Shows these seven rows again but hides none: brackets, jigs, discharge areas and bars keep
    // their state.
    for (int element : {UPPER_ARCH, LOWER_ARCH, EXPANDER, FRAMEWORK, SUPPORTS, TADS, FASTENERS})
        setRowVisible(element, true);
}

// ---------------------------------------------------------------------------
// Annotations

void TreeViewFrame::setAnnotationsVisible(bool visible) { ui->frTools->setVisible(visible); }

void TreeViewFrame::setAnnotationsEnabled(bool on)
{
    // Remembered because refreshModeButtons reads it; otherwise the next change of mode would
    // enable the edit button again.
    annotationsEnabled = on;
    ui->tbEditAnnotations->setEnabled(on);
    ui->tbToggleAnnotations->setEnabled(on);
    if (!on) {
        // Called directly, so the annotations are hidden and the signal is sent even if the button
        // was already unchecked.
        onToggleAnnotations(false);
        // Back in its initial state; the annotations stay hidden.
        const QSignalBlocker blocker(ui->tbToggleAnnotations);
        ui->tbToggleAnnotations->setChecked(true);
    }
}

// Holds until the next refreshModeButtons, which sets the button from the current modes.
void TreeViewFrame::enableEditAnnotation(bool enable) { ui->tbEditAnnotations->setEnabled(enable); }

void TreeViewFrame::setEditAnnotationVisibile(bool visible) { ui->tbEditAnnotations->setVisible(visible); }

void TreeViewFrame::enableToggleAnnotation(bool enable, bool alsoShow)
{
    ui->tbToggleAnnotations->setEnabled(enable);
    if (!alsoShow) return;
    ui->tbToggleAnnotations->setVisible(enable);
    // The button is shown as checked without running its slot, so the annotations themselves are
    // not made visible here.
    const QSignalBlocker blocker(ui->tbToggleAnnotations);
    ui->tbToggleAnnotations->setChecked(true);
}

void TreeViewFrame::onToggleAnnotations(bool visible)
{
    if (scene) {
        for (Axis3D* axis : scene->getAllAxisStartingWithName(latin("NoteAxi"))) axis->setVisible(visible);
        for (Label3D* label : scene->getAllLabelsStartingWithName(latin("NoteLabel"))) label->setVisible(visible);
        repaintScene();
    }
    // Sent without a scene as well, so listeners always learn of the change.
    emit toggleAnnotation(visible);
}

// ---------------------------------------------------------------------------
// Measures, annotation editing and help

bool TreeViewFrame::sceneInteractionBusy() const
{
    // No scene, or one that reports no objects, counts as busy, which keeps both modes from
    // starting on an empty view.
    if (!scene || !scene->haveObjects(false)) return true;
    return scene->haveHandlers() || scene->getPickMode() || scene->getPickContinuosly() ||
           scene->getActiveMeshPicking() || scene->getActiveCurvePicking() || scene->getSelectionMode();
}

void TreeViewFrame::refreshModeButtons()
{
    const bool busy = sceneInteractionBusy();
    // The button of a running mode stays enabled even if the scene is busy, since it is the way to
    // end that mode; the other button is disabled meanwhile. With neither running, both need an
    // idle scene, and editing needs the annotations enabled too.
    if (editingAnnotations)
        ui->tbEditAnnotations->setEnabled(true);
    else
        ui->tbEditAnnotations->setEnabled(!measuring && !busy && annotationsEnabled);
    ui->tbMeasures->setEnabled(measuring || (!busy && !editingAnnotations));
}

void TreeViewFrame::onSceneInteractionModeChanged() { refreshModeButtons(); }

// Starts or ends one of the two modes and returns whether the request was accepted. The mode
// parameter refers to the member flag itself, so assigning it changes the state that
// refreshModeButtons reads.
bool TreeViewFrame::switchExclusiveMode(bool on, bool& mode, bool otherMode, QToolButton* button,
                                       const QString& refusal)
{
    // Only a real start can be refused; ending a mode, or asking again for one already running,
    // passes.
    if (on && !mode && (otherMode || sceneInteractionBusy())) {
        {
            const QSignalBlocker blocker(button);
            // The click has already checked the button, so a refusal has to turn it back.
            button->setChecked(false);
        }
        if (scene) scene->appendOverlayLogMessage(refusal, true);
        return false;
    }
    // Must be set before the refresh, which would otherwise judge the buttons by the old mode.
    mode = on;
    refreshModeButtons();
    if (on) {
        {
            const QSignalBlocker blocker(ui->tbToggleAnnotations);
            // Checked silently and followed by a direct call, so the annotations are shown exactly
            // once, whether or not the button was checked before.
            ui->tbToggleAnnotations->setChecked(true);
        }
        onToggleAnnotations(true);
    } else {
        const QSignalBlocker blocker(button);
        // Needed when the mode is ended from code rather than by a click on the button.
        button->setChecked(false);
    }
    // While measuring or editing the annotations stay visible.
    ui->tbToggleAnnotations->setEnabled(!on);
    return true;
}

void TreeViewFrame::onMeasures(bool on)
{
    // The page signal is sent only after the switch is accepted, so a refused start opens nothing.
    if (switchExclusiveMode(on, measuring, editingAnnotations, ui->tbMeasures,
                            tr("Finish the current operation before starting Measures")))
        emit measuresPageToggled(on);
}

void TreeViewFrame::onEditAnnotations(bool on)
{
    if (switchExclusiveMode(on, editingAnnotations, measuring, ui->tbEditAnnotations,
                            tr("Finish the current operation before starting Annotations")))
        emit annotationsPageToggled(on);
}

void TreeViewFrame::enabledMeasures(bool enable)
{
    // The enabled state may be changed again by the next refreshModeButtons, but the visibility
    // set here stays.
    ui->tbMeasures->setEnabled(enable);
    ui->tbMeasures->setVisible(enable);
}

void TreeViewFrame::enabledHelp(bool enable, const QString& address)
{
    ui->tbHelp->setEnabled(enable);
    ui->tbHelp->setVisible(enable);
    helpUrl = address;
}

void TreeViewFrame::onHelp()
{
    // Without an address the button does nothing; otherwise the desktop's own handler opens it,
    // after a tolerant parse that corrects small mistakes in the text.
    if (helpUrl.isEmpty()) return;
    QDesktopServices::openUrl(QUrl(helpUrl, QUrl::TolerantMode));
}

void TreeViewFrame::repaintScene() const
{
    if (scene) scene->update();
}
