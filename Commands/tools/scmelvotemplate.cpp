/*
 * Shapes a library shell through a spine of sections, each with a point, a tangent and four
 * offsets, inside a frame of a centre and six extents. The definition mesh stores these as one
 * flat list of points, which the constructor splits and storeDef writes back. A dragged handle
 * reaches updateHandler, which picks by the number in its name whether the whole template, an
 * extent or one section changes. The drag methods compare the handle with the stored points,
 * update both, hand transforms to the shell's vertex groups and then evaluate the shell once. Undo
 * puts one handle back and runs the same path.
 */
#include "scmelvotemplate.h"

#include <QStringList>

#include "Axis3D.h"
#include "Curve3D.h"
#include "Frames.h"
#include "Handler3D.h"
#include "MelvoTemplateGeometry.h"
#include "Mesh.h"
#include "Object3D.h"
#include "QuarnelMelvoConstructor.h"
#include "customopenglscene.h"
#include "utils.h"

using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::xform;
namespace melvo = meshkernel::melvo;

namespace {

// A zero vector has no direction and gives (1,0,0), so handle axes stay defined for the zero
// points that getCurrentDefPoints pads with.
point unit(const point& v) { return meshkernel::len2(v) > 0.0f ? meshkernel::normalized(v) : point(1, 0, 0); }

// The slot order must match restoreHandle, which reads the six points back by number.
scMelvoTemplate::HandleState stateOf(const Handler3D* h)
{
    scMelvoTemplate::HandleState s;
    s.p[0] = h->getHandlerPoint();
    s.p[1] = h->getXrefO();
    s.p[2] = h->getXrefCr();
    s.p[3] = h->getXrefX();
    s.p[4] = h->getXrefY();
    s.p[5] = h->getXrefZ();
    return s;
}

// The index field of a handle name (third "_" field), 0 when it is no int.
int indexOf(const QString& name)
{
    // A name such as a_TRNY_003 splits into a, TRNY and 003 and gives 3; the base of 10 keeps the
    // leading zeros harmless.
    const QStringList fields = name.split(QLatin1Char('_'));
    if (fields.size() < 3) return 0;
    bool ok = false;
    const int v = fields[2].toInt(&ok, 10);
    return ok ? v : 0;
}

QString kindOf(const QString& name)
{
    const QStringList fields = name.split(QLatin1Char('_'));
    return fields.size() > 1 ? fields[1] : QString();
}

// Accepts null because makeHandle can return null. Extent drags move their handles through this
// one, whole-template drags through apply, and the two differ only in the flag passed on.
void shift(Handler3D* h, const xform& M)
{
    if (h) h->applyTransform(M, true);
}

void apply(Handler3D* h, const xform& M)
{
    if (h) h->applyTransform(M, false);
}

}  // namespace

// Replaces both objects together, since the definition's points and the shell's sections belong to
// each other. It returns nothing: the constructor finds the results again by name, with the suffix
// _def as the link between them.
void createTemplateObjects(const QString& name, const QColor& colour, CustomOpenGLScene* scene, float opacity)
{
    scene->removeObject(scene->getObjectByName(name), false);
    scene->removeObject(scene->getObjectByName(name + QStringLiteral("_def")), false);
    QuarnelMelvoConstructor library;
    Object3D* shell = scene->setObject(library.melvo(), name, true, false);
    scene->setObject(library.getMelvoEditMesh(), name + QStringLiteral("_def"), false, true);
    if (!shell) return;
    shell->setOpacity(opacity);
    shell->setUniformColor(colour);
    shell->setFlatShaded(false);
}

scMelvoTemplate::scMelvoTemplate(const QString& name, QColor colour, float opacity, CustomOpenGLScene* scene)
    : SpecialConstructor(name, scene)
{
    m_templateObject = scene->getObjectByName(name);
    m_definitionObject = scene->getObjectByName(name + QStringLiteral("_def"));
    // If either object is missing or the definition has another point count, both are made anew,
    // even a shell that was there.
    if (!m_templateObject || !m_definitionObject || !m_definitionObject->getMesh() ||
        m_definitionObject->getMesh()->vertices.size() != size_t(QuarnelMelvoConstructor::kDefinitionPointCount)) {
        createTemplateObjects(name, colour, scene, opacity);
        m_templateObject = scene->getObjectByName(name);
        m_definitionObject = scene->getObjectByName(name + QStringLiteral("_def"));
    }
    if (m_templateObject) m_templateObject->setOpacity(opacity);
    const std::vector<point> def = m_definitionObject ? m_definitionObject->getMesh()->vertices : std::vector<point>();
    // Seven frame points come first, then six lists of equal length: 49 points give (49 - 7) / 6 =
    // 7 sections. The test for 7 keeps the unsigned subtraction from wrapping on a short list.
    const size_t n = def.size() >= 7 ? (def.size() - 7) / 6 : 0;
    m_framePoints.assign(def.begin(), def.begin() + long(std::min<size_t>(7, def.size())));
    // The order of the lists is the storage order and must match getCurrentDefPoints. With 7
    // sections the top offsets, list 2, start at 7 + 2 * 7 = 21.
    std::vector<point>* lists[6] = {&m_spinePoints,  &m_spineTangents,  &m_topOffsets,
                                    &m_innerOffsets, &m_bottomOffsets, &m_outerOffsets};
    for (size_t l = 0; l < 6; ++l) lists[l]->assign(def.begin() + long(7 + l * n), def.begin() + long(7 + (l + 1) * n));
    m_rotateYZEnabled = m_rotateZXEnabled = m_rotateXYEnabled = true;
    rebuildHandlers();

    if (m_templateObject && m_templateObject->getMesh()) {
        m_templateObject->makeDeformable();
        // One label per shell vertex tells the deformer which group moves it; -1 stays on vertices
        // that no section names.
        std::vector<int32_t> labels(m_templateObject->getMesh()->vertices.size(), -1);
        QuarnelMelvoConstructor library;
        // Each section owns four vertex groups, so section 3 has 3, 13, 23 and 33. The drags below
        // show their places: +0 is top inner, +10 top outer, +20 bottom outer and +30 bottom
        // inner. The groups are labelled one after another, so a vertex named by two of them keeps
        // the later id.
        for (int s = 0; s < 7; ++s)
            for (int id : {s, s + 10, s + 20, s + 30}) {
                const std::vector<int> indices = library.getSectionIndices(id);
                const int count = int(indices.size());
#pragma omp parallel for schedule(static)
                for (int k = 0; k < count; ++k)
                    if (indices[size_t(k)] >= 0 && size_t(indices[size_t(k)]) < labels.size())
                        labels[size_t(indices[size_t(k)])] = id;
            }
        m_templateObject->addHandlersOnly(labels);
    }
    // Starts with the whole-template handles active. This needs the centre handle made by
    // rebuildHandlers, because the reference axes are drawn from its frame.
    showAsDeformer(false);
    updateSpineCurve();
}

scMelvoTemplate::~scMelvoTemplate()
{
    deleteTransformReferences();
    if (m_spineCurve) scene->removeCurve(m_spineCurve, true);
    m_spineCurve = nullptr;
    if (m_templateObject && scene->getObjectByName(m_templateObject->getName()) == m_templateObject)
        m_templateObject->makeUndeformable(true, false);
    storeDef();
    cleanSupportEntites();
}

// Uses base as both the origin and the centre of the handle's frame, with offset as the distance
// of the handle from it. The handle is entered by name together with its first state, so undo can
// reach it from the first drag on. The highlight is read only when a colour is given; returns null
// when the scene makes no handle.
Handler3D* scMelvoTemplate::makeHandle(int kind, const QString& given, const point& base, const point& offset,
                                       const point& X, const point& Y, const point& Z, const float* colour,
                                       const float* highlight)
{
    Handler3D* h = scene->setSpecialConstructorHandler(this, HANDLERTYPE(kind), given, base, X, Y, Z, base, 0.4f,
                                                       false, offset);
    if (!h) return nullptr;
    m_handlesByName[h->getName()] = h;
    m_committedStates[h->getName()] = stateOf(h);
    h->setAlwaysVisible(true);
    if (colour) h->setColor(colour, highlight);
    return h;
}

void scMelvoTemplate::rebuildHandlers()
{
    scene->removeSpecialConstructorHandlers(this);
    for (auto* list : {&m_sectionHandles, &m_heightHandles, &m_widthHandles, &m_sectionRotateYZHandles,
                       &m_sectionRotateZXHandles, &m_sectionRotateXYHandles})
        list->clear();
    if (m_framePoints.size() < 7) return;
    const point C = m_framePoints[0];
    // Z is the cross product of the first two extents and so stands at right angles to both:
    // (20,0,0) and (0,12,0) give (0,0,240), that is (0,0,1).
    const point X = unit(m_framePoints[1]), Y = unit(m_framePoints[2]),
                Z = unit(meshkernel::cross(m_framePoints[1], m_framePoints[2]));
    const float black[3] = {0, 0, 0}, darkBlue[3] = {0, 0, 0.5f};
    const float yellow[3] = {1, 1, 0}, yellowHighlight[3] = {0.5f, 0.5f, 0};
    const float red[3] = {1, 0, 0}, darkRed[3] = {0.5f, 0, 0};
    const float blue[3] = {0, 0, 1};
    // The numbers 99, 98 and 97 tell updateHandler that a handle belongs to the whole template or
    // to an extent. Section handles count up from 0 to 2n - 1, so the two ranges stay apart only
    // while there are fewer than 49 sections.
    const QString whole = QStringLiteral("_99");
    m_centreHandle = makeHandle(VIEWPAN, whole, C, point(0, 0, 0), X, Y, Z, black, darkBlue);
    // The distance of 5 is subtracted again in dragWhole, so the two must stay equal or the
    // template would jump at the first drag.
    m_moveXHandle = makeHandle(TRNX, whole, C, 5.0f * X, X, Y, Z, nullptr, nullptr);
    m_moveYHandle = makeHandle(TRNY, whole, C, 5.0f * Y, X, Y, Z, nullptr, nullptr);
    m_moveZHandle = makeHandle(TRNZ, whole, C, 5.0f * Z, X, Y, Z, nullptr, nullptr);
    m_rotateYZHandle = makeHandle(ROTYZ, whole, C, 10.0f * Z, X, Y, Z, nullptr, nullptr);
    m_rotateZXHandle = makeHandle(ROTZX, whole, C, 10.0f * X, X, Y, Z, nullptr, nullptr);
    m_rotateXYHandle = makeHandle(ROTXY, whole, C, 10.0f * Y, X, Y, Z, nullptr, nullptr);
    // The extent handles' highlight is a darker yellow, like every other pair.
    m_extentHandle1 = makeHandle(TRNX, QStringLiteral("_98"), C, m_framePoints[1], X, Y, Z, yellow, yellowHighlight);
    m_extentHandle2 = makeHandle(TRNY, QStringLiteral("_98"), C, m_framePoints[2], X, Y, Z, yellow, yellowHighlight);
    m_extentHandle5 = makeHandle(TRNZ, QStringLiteral("_98"), C, m_framePoints[5], X, Y, Z, yellow, yellowHighlight);
    m_extentHandle3 = makeHandle(TRNX, QStringLiteral("_97"), C, m_framePoints[3], X, Y, Z, yellow, yellowHighlight);
    m_extentHandle4 = makeHandle(TRNY, QStringLiteral("_97"), C, m_framePoints[4], X, Y, Z, yellow, yellowHighlight);
    m_extentHandle6 = makeHandle(TRNZ, QStringLiteral("_97"), C, m_framePoints[6], X, Y, Z, yellow, yellowHighlight);

    const size_t n = m_spinePoints.size();
    m_sectionHandles.resize(n);
    // The first n entries are the top or inner handles, the next n the bottom or outer ones. With
    // 7 sections, height handle 10 is the bottom of section 3.
    m_heightHandles.resize(2 * n);
    m_widthHandles.resize(2 * n);
    if (m_rotateYZEnabled) m_sectionRotateYZHandles.resize(n);
    if (m_rotateZXEnabled) m_sectionRotateZXHandles.resize(n);
    if (m_rotateXYEnabled) m_sectionRotateXYHandles.resize(n);
    auto given = [](size_t i) { return QStringLiteral("_%1").arg(int(i), 3, 10, QLatin1Char('0')); };
    for (size_t i = 0; i < n; ++i) {
        const point S = m_spinePoints[i];
        // The section frame has X along the spine, Y towards the top and Z towards the inner side,
        // so bottom and outer lie on the negative axes.
        const point Xi = unit(m_spineTangents[i]), Yi = unit(m_topOffsets[i]), Zi = unit(m_innerOffsets[i]);
        m_sectionHandles[i] = makeHandle(VIEWPAN, given(i), S, point(0, 0, 0), Xi, Yi, Zi, nullptr, nullptr);
        m_heightHandles[i] = makeHandle(TRNY, given(i), S, m_topOffsets[i], Xi, Yi, Zi, red, darkRed);
        m_heightHandles[n + i] = makeHandle(TRNY, given(n + i), S, m_bottomOffsets[i], Xi, Yi, Zi, red, darkRed);
        m_widthHandles[i] = makeHandle(TRNZ, given(i), S, m_innerOffsets[i], Xi, Yi, Zi, red, darkRed);
        m_widthHandles[n + i] = makeHandle(TRNZ, given(n + i), S, m_outerOffsets[i], Xi, Yi, Zi, red, darkRed);
        // The rotation handles stand 1.5 beyond the inner and top handles and 4.5 along the
        // tangent. dragSection uses the same distances when it puts them back.
        if (m_rotateYZEnabled)
            m_sectionRotateYZHandles[i] = makeHandle(ROTYZ, given(i), S, m_innerOffsets[i] + 1.5f * unit(m_innerOffsets[i]),
                                                     Xi, Yi, Zi, blue, darkBlue);
        if (m_rotateZXEnabled)
            m_sectionRotateZXHandles[i] =
                makeHandle(ROTZX, given(i), S, 4.5f * unit(m_spineTangents[i]), Xi, Yi, Zi, blue, darkBlue);
        if (m_rotateXYEnabled)
            m_sectionRotateXYHandles[i] = makeHandle(ROTXY, given(i), S, m_topOffsets[i] + 1.5f * unit(m_topOffsets[i]),
                                                     Xi, Yi, Zi, blue, darkBlue);
    }
    scene->update();
}

Handler3D* scMelvoTemplate::moveHandle(int axis) const
{
    return axis == 0 ? m_moveXHandle : axis == 1 ? m_moveYHandle : m_moveZHandle;
}

Handler3D* scMelvoTemplate::rotateHandle(int kind) const
{
    return kind == ROTXY ? m_rotateXYHandle : kind == ROTYZ ? m_rotateYZHandle : m_rotateZXHandle;
}

// Handle j stands at the offset m_framePoints[j] from the centre. Point 0 is the centre itself, so
// 0 gives null, as does a number above 6.
Handler3D* scMelvoTemplate::extentHandle(int j) const
{
    Handler3D* const all[7] = {nullptr,         m_extentHandle1, m_extentHandle2, m_extentHandle3,
                               m_extentHandle4, m_extentHandle5, m_extentHandle6};
    return j >= 1 && j <= 6 ? all[j] : nullptr;
}

const std::vector<Handler3D*>& scMelvoTemplate::sectionRotateHandles(int kind) const
{
    return kind == ROTXY ? m_sectionRotateXYHandles : kind == ROTYZ ? m_sectionRotateYZHandles : m_sectionRotateZXHandles;
}

// Switches between two exclusive modes: either the whole-template and extent handles respond, or
// the section handles do. The centre handle is off in both, but it is still needed as the holder
// of the template's frame.
void scMelvoTemplate::showAsDeformer(bool deformer)
{
    if (deformer)
        deleteTransformReferences();
    else
        createTransformReferences();
    if (m_centreHandle) m_centreHandle->setEnabled(false);
    for (Handler3D* h : {m_moveXHandle, m_moveYHandle, m_moveZHandle, m_rotateYZHandle, m_rotateZXHandle,
                         m_rotateXYHandle, m_extentHandle1, m_extentHandle5, m_extentHandle2, m_extentHandle3,
                         m_extentHandle6, m_extentHandle4})
        if (h) h->setEnabled(!deformer);
    for (const auto* list : {&m_sectionHandles, &m_heightHandles, &m_widthHandles, &m_sectionRotateYZHandles,
                             &m_sectionRotateZXHandles, &m_sectionRotateXYHandles})
        for (Handler3D* h : *list)
            if (h) h->setEnabled(deformer);
    scene->update();
}

// The mode is not stored anywhere; it is read from the X move handle, which showAsDeformer enables
// only for transforming.
bool scMelvoTemplate::isShowAsTransformer() const { return m_moveXHandle && m_moveXHandle->isEnabled(); }

// Draws three axes through the centre handle, 30 to each side. They are found by name rather than
// kept as pointers, so the old ones are removed first and a repeated call leaves just one set.
void scMelvoTemplate::createTransformReferences()
{
    deleteTransformReferences();
    if (!m_centreHandle) return;
    const point P = m_centreHandle->getHandlerPoint();
    const struct {
        const char* name;
        point axis;
        QColor colour;
    } axes[3] = {{"AX", m_centreHandle->getXrefX(), QColor(Qt::green)},
                 {"AY", m_centreHandle->getXrefY(), QColor(Qt::red)},
                 {"AZ", m_centreHandle->getXrefZ(), QColor(Qt::blue)}};
    for (const auto& a : axes) {
        const point from = P - 30.0f * a.axis, to = P + 30.0f * a.axis;
        if (Axis3D* axis = scene->setAxis(from.v, to.v, a.colour, 3, QLatin1String(a.name))) axis->setAlwaysVisible(true);
    }
}

void scMelvoTemplate::deleteTransformReferences()
{
    for (const char* n : {"AX", "AY", "AZ"})
        if (Axis3D* a = scene->getAxisByName(QLatin1String(n))) scene->removeAxis(a, false);
}

void scMelvoTemplate::updateTransformReferences(xform& transform)
{
    for (const char* n : {"AX", "AY", "AZ"})
        if (Axis3D* a = scene->getAxisByName(QLatin1String(n))) a->applyTransform(transform);
}

// A curve needs two points; with fewer, the old one is removed and none takes its place. The
// pointer is cleared before that test so it cannot outlive the removed curve.
void scMelvoTemplate::updateSpineCurve()
{
    if (m_spineCurve) scene->removeCurve(m_spineCurve, true);
    m_spineCurve = nullptr;
    if (m_spinePoints.size() < 2) return;
    m_spineCurve = scene->setCurve(resampleCurveWithTangents(m_spinePoints, m_spineTangents, false, 0.1f),
                                   QColor(Qt::red), m_spineCurveName, false);
    if (m_spineCurve) m_spineCurve->setAlwaysVisible(true);
}

// Writes 7 points per list whatever its length and fills gaps with zeros, so a frame of 7 gives 7
// + 6 * 7 = 49 points. The constructor relies on this fixed layout.
std::vector<point> scMelvoTemplate::getCurrentDefPoints() const
{
    std::vector<point> out = m_framePoints;
    for (const auto* list :
         {&m_spinePoints, &m_spineTangents, &m_topOffsets, &m_innerOffsets, &m_bottomOffsets, &m_outerOffsets})
        for (size_t i = 0; i < 7; ++i) out.push_back(i < list->size() ? (*list)[i] : point(0, 0, 0));
    return out;
}

void scMelvoTemplate::storeDef()
{
    if (m_definitionObject && m_definitionObject->getMesh() &&
        scene->getObjectByName(m_definitionObject->getName()) == m_definitionObject)
        m_definitionObject->getMesh()->vertices = getCurrentDefPoints();
}

void scMelvoTemplate::cleanSupportEntites()
{
    scene->removeSpecialConstructorHandlers(this);
    for (auto* list : {&m_sectionHandles, &m_heightHandles, &m_widthHandles, &m_sectionRotateYZHandles,
                       &m_sectionRotateZXHandles, &m_sectionRotateXYHandles})
        list->clear();
}

// One drag carries many other handles along, so the committed states are renewed for all of them
// and not just for the one that was dragged.
void scMelvoTemplate::refreshCommitted()
{
    for (auto it = m_committedStates.begin(); it != m_committedStates.end(); ++it)
        if (Handler3D* h = m_handlesByName.value(it.key())) it.value() = stateOf(h);
}

// The committed state is still the one before the drag here, so it must be appended before
// refreshCommitted replaces it.
void scMelvoTemplate::addTemplateChange(const QString& handleName)
{
    if (!m_handlesByName.contains(handleName)) return;
    m_undoList.append({handleName, m_committedStates.value(handleName)});
    refreshCommitted();
    m_redoList.clear();
    emit undoEnabled(!m_undoList.isEmpty());
    emit redoEnabled(!m_redoList.isEmpty());
}

// Restores only the one handle, then treats it as if it had been dragged there: updateHandler
// works out the step back from the stored points and carries the rest along. The handle must be
// fully set before that call, and the committed states are taken only after it.
void scMelvoTemplate::restoreHandle(const TemplateChange& change)
{
    Handler3D* h = m_handlesByName.value(change.name);
    if (!h) return;
    h->setPos(change.state.p[0]);
    h->setBase(change.state.p[3], change.state.p[4], change.state.p[5]);
    h->setXrefCr(change.state.p[2]);
    h->setXrefO(change.state.p[1]);
    updateHandler(change.name);
    refreshCommitted();
    scene->update();
}

bool scMelvoTemplate::undoTemplateChange()
{
    if (!m_undoList.isEmpty()) {
        const TemplateChange e = m_undoList.takeLast();
        // The current committed state goes onto the other list before restoreHandle renews it, or
        // redo would lead back to the undone state.
        m_redoList.append({e.name, m_committedStates.value(e.name)});
        restoreHandle(e);
    }
    emit undoEnabled(!m_undoList.isEmpty());
    emit redoEnabled(!m_redoList.isEmpty());
    return !m_undoList.isEmpty();
}

bool scMelvoTemplate::redoTemplateChange()
{
    if (!m_redoList.isEmpty()) {
        const TemplateChange e = m_redoList.takeLast();
        m_undoList.append({e.name, m_committedStates.value(e.name)});
        restoreHandle(e);
    }
    emit undoEnabled(!m_undoList.isEmpty());
    emit redoEnabled(!m_redoList.isEmpty());
    return !m_redoList.isEmpty();
}

// The committed states stay, so the next drag can be undone as usual.
void scMelvoTemplate::cleanUndoRedo()
{
    m_undoList.clear();
    m_redoList.clear();
    emit undoEnabled(false);
    emit redoEnabled(false);
}

void scMelvoTemplate::transformHandlerCompleted(int index)
{
    if (index < 0) scene->updateMessage(QString());
}

void scMelvoTemplate::transformHandlerCompleted(QString handleName)
{
    addTemplateChange(handleName);
    // While the template is being moved, dragWhole does not touch the axes; they are drawn afresh
    // from the centre handle once the drag has ended.
    if (handleName.split(QLatin1Char('_')).size() >= 3 && indexOf(handleName) == 99) createTransformReferences();
}

// Only hands the transform to the deformer. The drags call it for all the groups concerned and
// then evaluateShell once, which saves evaluating the shell per group.
void scMelvoTemplate::moveGroup(int group, const xform& transform)
{
    if (m_templateObject) m_templateObject->updateParentDeformer(group, transform);
}

void scMelvoTemplate::evaluateShell()
{
    if (m_templateObject) m_templateObject->evalDeformation(true, false, 2);
}

void scMelvoTemplate::updateHandler(QString handleName)
{
    if (!m_centreHandle) return;
    const QString kind = kindOf(handleName);
    const int index = indexOf(handleName);
    if (index == 99)
        dragWhole(kind);
    else if (index == 98 || index == 97)
        dragExtent(index, kind);
    else
        dragSection(index, kind);
}

// Finds the step M since the last call from the dragged handle and the centre handle, then applies
// it to whatever has not moved yet. The centre handle keeps the old frame until M is known, so
// each call yields only the new part of the drag.
void scMelvoTemplate::dragWhole(const QString& kind)
{
    const point C = m_centreHandle->getHandlerPoint();
    const point X = m_centreHandle->getXrefX(), Y = m_centreHandle->getXrefY(), Z = m_centreHandle->getXrefZ();
    xform M;
    const bool rotation = kind.contains(QStringLiteral("ROT"));
    // The handle should stand 5 from the centre, and the excess is the step. With the centre at x
    // = 0 and the handle dragged to 8, M moves by 3; the centre is then at 3 and a repeated call
    // gives 0.
    if (kind.contains(QStringLiteral("TRNX")))
        M = xform::translation(m_moveXHandle->getHandlerPoint() - (C + 5.0f * X));
    else if (kind.contains(QStringLiteral("TRNY")))
        M = xform::translation(m_moveYHandle->getHandlerPoint() - (C + 5.0f * Y));
    else if (kind.contains(QStringLiteral("TRNZ")))
        M = xform::translation(m_moveZHandle->getHandlerPoint() - (C + 5.0f * Z));
    else if (rotation) {
        Handler3D* h = kind.contains(QStringLiteral("ROTYZ"))   ? m_rotateYZHandle
                       : kind.contains(QStringLiteral("ROTZX")) ? m_rotateZXHandle
                                                                : m_rotateXYHandle;
        const point Ro = h->getXrefO(), Rx = h->getXrefX(), Ry = h->getXrefY(), Rz = h->getXrefZ();
        // The centre takes over the turned axes, so the next call measures from this step. X, Y
        // and Z above are copies of the old axes and still serve to form M.
        m_centreHandle->setXref(m_centreHandle->getXrefO(), Rx, Ry, Rz, h->getXrefCr(), m_centreHandle->getXrefSize());
        if (h == m_rotateYZHandle)
            M = meshkernel::WCStoWCS(Ro, X, Y, Ro, Rx, Ry);
        else if (h == m_rotateZXHandle)
            M = meshkernel::WCStoWCS(Ro, Y, Z, Ro, Ry, Rz);
        else
            M = meshkernel::WCStoWCS(Ro, Z, X, Ro, Rz, Rx);
    }
    // After a rotation the centre handle already has its new frame, so M must not be applied to it
    // again. A translation moves it here and stores the new centre.
    if (rotation) {
        updateTransformReferences(M);
    } else {
        apply(m_centreHandle, M);
        m_framePoints[0] = m_centreHandle->getHandlerPoint();
    }
    const struct {
        Handler3D* h;
        const char* word;
    } wholeHandles[6] = {{m_moveXHandle, "TRNX"},    {m_moveYHandle, "TRNY"},    {m_moveZHandle, "TRNZ"},
                         {m_rotateYZHandle, "ROTYZ"}, {m_rotateZXHandle, "ROTZX"}, {m_rotateXYHandle, "ROTXY"}};
    // The dragged handle already stands at its new place; applying M would move it twice.
    for (const auto& w : wholeHandles)
        if (!kind.contains(QLatin1String(w.word))) apply(w.h, M);
    for (Handler3D* h : {m_extentHandle1, m_extentHandle5, m_extentHandle2, m_extentHandle3, m_extentHandle6,
                         m_extentHandle4})
        apply(h, M);
    if (m_spineCurve) m_spineCurve->applyTransform(M, false);
    const size_t n = m_sectionHandles.size();
    for (size_t i = 0; i < m_spinePoints.size() && i < n; ++i) {
        apply(m_sectionHandles[i], M);
        m_spinePoints[i] = m_sectionHandles[i]->getHandlerPoint();
        for (Handler3D* h : {m_heightHandles[i], m_heightHandles[n + i], m_widthHandles[i], m_widthHandles[n + i]})
            apply(h, M);
        for (const auto* list : {&m_sectionRotateYZHandles, &m_sectionRotateZXHandles, &m_sectionRotateXYHandles})
            if (i < list->size()) apply((*list)[i], M);
        // Offsets are differences from the spine point, so a translation leaves them as they are.
        // A rotation turns them, and the tangent follows as top cross inner, the X axis of the
        // section frame.
        if (rotation) {
            const point S = m_spinePoints[i];
            m_topOffsets[i] = m_heightHandles[i]->getHandlerPoint() - S;
            m_innerOffsets[i] = m_widthHandles[i]->getHandlerPoint() - S;
            m_bottomOffsets[i] = m_heightHandles[n + i]->getHandlerPoint() - S;
            m_outerOffsets[i] = m_widthHandles[n + i]->getHandlerPoint() - S;
            m_spineTangents[i] = unit(meshkernel::cross(m_topOffsets[i], m_innerOffsets[i]));
        }
        for (int g : {0, 10, 20, 30}) moveGroup(int(i) + g, M);
    }
    evaluateShell();
}

void scMelvoTemplate::dragExtent(int index, const QString& kind)
{
    const point C = m_centreHandle->getHandlerPoint();
    const size_t n = m_sectionHandles.size();
    int j = 0;
    Handler3D* h = nullptr;
    // Turns axis and number into the index of the frame point: TRNX_98 is extent 1, TRNZ_97 is
    // extent 6. This must agree with the offsets given in rebuildHandlers.
    if (kind.contains(QStringLiteral("TRNX"))) {
        j = index == 98 ? 1 : 3;
    } else if (kind.contains(QStringLiteral("TRNY"))) {
        j = index == 98 ? 2 : 4;
    } else if (kind.contains(QStringLiteral("TRNZ"))) {
        j = index == 98 ? 5 : 6;
    } else {
        return;
    }
    h = extentHandle(j);
    if (!h) return;
    const point v = h->getHandlerPoint() - C;
    float s = 1.0f;
    // An extent on the centre has no length to scale by: the step is refused
    // and the handle stays where the stored extent puts it.
    if (!melvo::extentFactor(v, m_framePoints[size_t(j)], s)) {
        h->setPos(C + m_framePoints[size_t(j)]);
        return;
    }
    // Stored only after the factor has been formed from the old value, so the next step scales
    // from here.
    m_framePoints[size_t(j)] = v;
    if (j <= 4) {
        // The sections each side extent acts on, by extent number; entry 0 is empty because
        // extents count from 1. The sets overlap, so section 2 follows both extent 2 and extent 3.
        static const std::vector<int> acted[5] = {{}, {0, 1, 5, 6}, {0, 1, 2}, {2, 3, 4}, {4, 5, 6}};
        const xform M = melvo::worldAxisScaling(C, (j == 1 || j == 3) ? 2 : 0, s);
        for (int k : acted[j]) {
            if (size_t(k) >= n) continue;
            shift(m_sectionHandles[size_t(k)], M);
            const point p = m_sectionHandles[size_t(k)]->getHandlerPoint();
            // The scaling about the centre places only the spine point; the rest of the section is
            // translated along, so its cross-section keeps its size. A point 10 from the centre on
            // the scaled axis with s = 1.1 goes to 11, and L moves the section by 1.
            const xform L = xform::translation(p - m_spinePoints[size_t(k)]);
            m_spinePoints[size_t(k)] = p;
            for (Handler3D* o : {m_heightHandles[size_t(k)], m_heightHandles[n + size_t(k)], m_widthHandles[size_t(k)],
                                 m_widthHandles[n + size_t(k)]})
                shift(o, L);
            for (const auto* list : {&m_sectionRotateYZHandles, &m_sectionRotateZXHandles, &m_sectionRotateXYHandles})
                if (size_t(k) < list->size()) shift((*list)[size_t(k)], L);
            for (int g : {0, 10, 20, 30}) moveGroup(k + g, L);
        }
        evaluateShell();
        updateSpineCurve();
        return;
    }
    const bool top = j == 5;
    for (size_t k = 0; k < n && k < m_topOffsets.size(); ++k) {
        std::vector<point>& offsets = top ? m_topOffsets : m_bottomOffsets;
        // The shift must come from the old offset, before the next line scales it: a length of 4
        // with s = 1.25 moves the handle by 1 to the new length of 5.
        const xform L = xform::translation((s - 1.0f) * offsets[k]);
        offsets[k] = s * offsets[k];
        if (top) {
            shift(m_heightHandles[k], L);
            // The XY rotation handle stands above the top handle and takes the same shift, which
            // keeps the gap between them.
            if (k < m_sectionRotateXYHandles.size()) shift(m_sectionRotateXYHandles[k], L);
        } else {
            shift(m_heightHandles[n + k], L);
        }
        const Handler3D* sh = m_sectionHandles[k];
        const xform S = melvo::sectionScaling(sh->getXrefO(), sh->getXrefY(), sh->getXrefZ(), s, true);
        for (int g : {top ? 0 : 20, top ? 10 : 30})
            moveGroup(int(k) + g, S);
    }
    evaluateShell();
}

// Handles one section's pan, height, width or rotation. Numbers from n to 2n - 1 exist only for
// bottom and outer handles, so pan and rotation refuse them.
void scMelvoTemplate::dragSection(int idx, const QString& kind)
{
    const int n = int(m_sectionHandles.size());
    if (idx < 0 || idx >= 2 * n) return;
    if (kind.contains(QStringLiteral("VIEWPAN"))) {
        if (idx >= n) return;
        const size_t i = size_t(idx);
        Handler3D* sh = m_sectionHandles[i];
        const point P = sh->getHandlerPoint();
        // The step is the distance from the stored spine point, which is then overwritten so that
        // the next call counts from here.
        const xform M = xform::translation(P - m_spinePoints[i]);
        m_spinePoints[i] = P;
        const point O = sh->getXrefO();
        // Puts a handle back at the moved origin plus its unchanged offset. Rotation handles also
        // get their frame centre moved, so that they turn about the new section point.
        auto place = [&O](Handler3D* h, const point& at, bool centre) {
            if (!h) return;
            h->setXrefO(O);
            if (centre) h->setXrefCr(O);
            h->setPos(at);
        };
        place(m_heightHandles[i], O + m_topOffsets[i], false);
        place(m_heightHandles[size_t(n) + i], O + m_bottomOffsets[i], false);
        place(m_widthHandles[i], O + m_innerOffsets[i], false);
        place(m_widthHandles[size_t(n) + i], O + m_outerOffsets[i], false);
        if (i < m_sectionRotateYZHandles.size())
            place(m_sectionRotateYZHandles[i], O + m_innerOffsets[i] + 1.5f * unit(m_innerOffsets[i]), true);
        if (i < m_sectionRotateZXHandles.size())
            place(m_sectionRotateZXHandles[i], O + 4.5f * unit(m_spineTangents[i]), true);
        if (i < m_sectionRotateXYHandles.size())
            place(m_sectionRotateXYHandles[i], O + m_topOffsets[i] + 1.5f * unit(m_topOffsets[i]), true);
        for (int g : {0, 10, 20, 30}) moveGroup(idx + g, M);
        evaluateShell();
        updateSpineCurve();
        return;
    }
    // Both halves lead to the same section: with n = 7, numbers 3 and 10 are the top and bottom of
    // section 3.
    const size_t i = size_t(idx < n ? idx : idx - n);
    const Handler3D* sh = m_sectionHandles[i];
    const point Oi = sh->getXrefO(), Pi = sh->getHandlerPoint(), Yi = sh->getXrefY(), Zi = sh->getXrefZ();
    const point Si = m_spinePoints[i];
    if (kind.contains(QStringLiteral("TRNY"))) {
        Handler3D* h = m_heightHandles[size_t(idx)];
        const point Q = h->getHandlerPoint();
        const float d = meshkernel::dot(Q - Oi, Yi);
        const bool top = idx < n;
        float s = 1.0f;
        // A refused height puts the handle half a unit out on its own side. The stored offset and
        // the factor 1 remain, so the next accepted step is still measured from the last good
        // offset.
        if (!melvo::offsetAccepted(d, top)) {
            h->setPos(top ? Oi + 0.5f * Yi : Oi - 0.5f * Yi);
        } else if (top) {
            // The old length is read before the offset is replaced, as the factor is new by old:
            // from 4 to 6 gives 1.5. An old length of 0 gives 1 instead of a division by zero.
            const float old = meshkernel::len(m_topOffsets[i]);
            m_topOffsets[i] = Q - Si;
            if (i < m_sectionRotateXYHandles.size())
                m_sectionRotateXYHandles[i]->setPos(Oi + m_topOffsets[i] + 1.5f * unit(m_topOffsets[i]));
            s = old > 0.0f ? meshkernel::len(m_topOffsets[i]) / old : 1.0f;
        } else {
            const float old = meshkernel::len(m_bottomOffsets[i]);
            m_bottomOffsets[i] = Q - Si;
            s = old > 0.0f ? meshkernel::len(m_bottomOffsets[i]) / old : 1.0f;
        }
        const xform S = melvo::sectionScaling(Oi, Yi, Zi, s, true);
        // Height scales the two groups on the dragged side only, so top and bottom change
        // independently.
        for (int g : {top ? 0 : 20, top ? 10 : 30})
            moveGroup(int(i) + g, S);
        evaluateShell();
        return;
    }
    if (kind.contains(QStringLiteral("TRNZ"))) {
        Handler3D* h = m_widthHandles[size_t(idx)];
        const point Q = h->getHandlerPoint();
        const bool inner = idx < n;
        const float d = meshkernel::dot(Q - (inner ? Pi : Oi), Zi);
        float s = 1.0f;
        if (!melvo::offsetAccepted(d, inner)) {
            h->setPos(inner ? Oi + 0.5f * Zi : Oi - 0.5f * Zi);
        } else if (inner) {
            const float old = meshkernel::len(m_innerOffsets[i]);
            m_innerOffsets[i] = Q - Si;
            if (i < m_sectionRotateYZHandles.size())
                m_sectionRotateYZHandles[i]->setPos(Oi + m_innerOffsets[i] + 1.5f * unit(m_innerOffsets[i]));
            s = old > 0.0f ? meshkernel::len(m_innerOffsets[i]) / old : 1.0f;
        } else {
            const float old = meshkernel::len(m_outerOffsets[i]);
            m_outerOffsets[i] = Q - Si;
            s = old > 0.0f ? meshkernel::len(m_outerOffsets[i]) / old : 1.0f;
        }
        const xform S = melvo::sectionScaling(Oi, Yi, Zi, s, false);
        // The inner groups are +0 and +30, the outer ones +10 and +20, so this pairing differs
        // from the one used for height.
        for (int g : {inner ? 0 : 10, inner ? 30 : 20})
            moveGroup(int(i) + g, S);
        evaluateShell();
        return;
    }
    const bool yz = kind.contains(QStringLiteral("ROTYZ")), zx = kind.contains(QStringLiteral("ROTZX")),
               xy = kind.contains(QStringLiteral("ROTXY"));
    // The code from here on indexes all three rotation lists whichever kind is dragged, so all
    // three must be filled; the constructor enables them all.
    if (!(yz || zx || xy) || idx >= n) return;
    Handler3D* h = yz ? m_sectionRotateYZHandles[i] : zx ? m_sectionRotateZXHandles[i] : m_sectionRotateXYHandles[i];
    // Another rotation handle still has the frame from before this step, since only the dragged
    // one has turned. The step R is the turn from that frame to the new one about the section's
    // origin.
    const Handler3D* oldFrame = zx ? m_sectionRotateYZHandles[i] : m_sectionRotateZXHandles[i];
    const point Xn = h->getXrefX(), Yn = h->getXrefY(), Zn = h->getXrefZ();
    const xform R = meshkernel::WCStoWCS(Oi, oldFrame->getXrefX(), oldFrame->getXrefY(), Oi, Xn, Yn);
    for (Handler3D* o : {m_sectionHandles[i], m_heightHandles[i], m_widthHandles[i], m_heightHandles[size_t(n) + i],
                         m_widthHandles[size_t(n) + i]})
        o->setBase(Xn, Yn, Zn);
    // Handles are placed by the stored lengths along the new axes, so a rotation cannot change a
    // section's size; bottom and outer go along the negative axes.
    m_heightHandles[i]->setPos(Oi + meshkernel::len(m_topOffsets[i]) * Yn);
    m_widthHandles[i]->setPos(Oi + meshkernel::len(m_innerOffsets[i]) * Zn);
    m_heightHandles[size_t(n) + i]->setPos(Oi - meshkernel::len(m_bottomOffsets[i]) * Yn);
    m_widthHandles[size_t(n) + i]->setPos(Oi - meshkernel::len(m_outerOffsets[i]) * Zn);
    for (Handler3D* o : {m_sectionRotateYZHandles[i], m_sectionRotateZXHandles[i], m_sectionRotateXYHandles[i]}) {
        // The dragged handle already has the new axes. Giving them to the other two makes them the
        // old frame for the next step.
        if (o == h) continue;
        o->setBase(Xn, Yn, Zn);
    }
    m_sectionRotateYZHandles[i]->setPos(Oi + (meshkernel::len(m_innerOffsets[i]) + 1.5f) * Zn);
    m_sectionRotateZXHandles[i]->setPos(Oi + 4.5f * Xn);
    m_sectionRotateXYHandles[i]->setPos(Oi + (meshkernel::len(m_topOffsets[i]) + 1.5f) * Yn);
    // Read back after the handles have been placed, and the tangent after the offsets, because
    // updateSpineCurve below bends the curve by the new tangent.
    m_topOffsets[i] = m_heightHandles[i]->getHandlerPoint() - Si;
    m_innerOffsets[i] = m_widthHandles[i]->getHandlerPoint() - Si;
    m_bottomOffsets[i] = m_heightHandles[size_t(n) + i]->getHandlerPoint() - Si;
    m_outerOffsets[i] = m_widthHandles[size_t(n) + i]->getHandlerPoint() - Si;
    m_spineTangents[i] = unit(meshkernel::cross(m_topOffsets[i], m_innerOffsets[i]));
    for (int g : {0, 10, 20, 30}) moveGroup(int(i) + g, R);
    evaluateShell();
    updateSpineCurve();
}
