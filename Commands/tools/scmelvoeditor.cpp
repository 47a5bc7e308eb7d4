/*
 * Edits a template band held as three point sections, with one handle driving one point. The
 * constructor cuts the sections out of a stored definition mesh if its vertex count fits, else
 * builds them from the two boundary curves, then makes the handles and the open model. While a
 * handle moves, updateHandler copies its point into m_sections and rebuilds the mesh; when the
 * move ends, the handle's state before it goes onto the undo list. Without sections there are
 * neither handles nor model, so the steps test isBuilt first. The destructor still writes to the
 * scene, which must therefore outlive the editor.
 */
#include "scmelvoeditor.h"

#include <QCoreApplication>
#include <limits>

#include "Curve3D.h"
#include "Handler3D.h"
#include "Mesh.h"
#include "MeshComponents.h"
#include "Object3D.h"
#include "customopenglscene.h"
#include "rt/basicraytracing.h"

using meshkernel::Mesh;
using meshkernel::point;
namespace melvo = meshkernel::melvo;

// The slot numbers are shared with setHandlerFromEDef, origin in 1 and centre in 2, so the two
// functions must change together.
scMelvoEditor::HEDef scMelvoEditor::getEDefFromHandler(const Handler3D* h)
{
    HEDef d;
    d.p[0] = h->getHandlerPoint();
    d.p[1] = h->getXrefO();
    d.p[2] = h->getXrefCr();
    d.p[3] = h->getXrefX();
    d.p[4] = h->getXrefY();
    d.p[5] = h->getXrefZ();
    return d;
}

// The origin is written last, so it ends at its stored value whatever the setters before it do to
// the frame.
void scMelvoEditor::setHandlerFromEDef(Handler3D* h, const HEDef& d)
{
    h->setPos(d.p[0]);
    h->setBase(d.p[3], d.p[4], d.p[5]);
    h->setXrefCr(d.p[2]);
    h->setXrefO(d.p[1]);
}

scMelvoEditor::scMelvoEditor(const QString& name, float offset, Object3D* upperInternal, Object3D* lowerInternal,
                             bool showDistances, CustomOpenGLScene* scene)
    : SpecialConstructor(name, scene), m_name(name), m_offset(offset), m_showDistances(showDistances)
{
    m_templateObject = scene->getObjectByName(m_name);
    m_definitionObject = scene->getObjectByName(m_name + QStringLiteral("_def"));
    m_internalMesh = std::make_unique<Mesh>();
    std::vector<Mesh*> models;
    // Either internal model may be null or have no mesh; the joined mesh then holds only the other
    // one, or nothing.
    for (Object3D* o : {upperInternal, lowerInternal})
        if (o && o->getMesh()) models.push_back(o->getMesh());
    meshkernel::catMeshes(m_internalMesh.get(), models, false);
    m_internalMesh->need_adjacentfaces(true);
    // Without faces there is no ray caster, and evalDistancesToRef then finds no hits and paints
    // the whole template green.
    if (!m_internalMesh->faces.empty()) m_rayCaster = std::make_unique<meshkernel::rtEmbree>(m_internalMesh.get());
    scene->removeSpecialConstructorHandlers(this);
    const size_t n = melvo::kSectionPoints;
    // Only a definition of exactly 3 * 24 = 72 vertices is taken; section 1, for example, gets
    // vertices 24 to 47. Any other count falls back to the curves.
    if (m_definitionObject && m_definitionObject->getMesh() && m_definitionObject->getMesh()->vertices.size() == 3 * n) {
        const std::vector<point>& v = m_definitionObject->getMesh()->vertices;
        for (size_t s = 0; s < 3; ++s) m_sections[s].assign(v.begin() + long(s * n), v.begin() + long((s + 1) * n));
        m_definitionPoints = v;
    } else {
        buildModelfromCurves();
    }
    rebuildHandlers();
    rebuildModel(false);
}

scMelvoEditor::~scMelvoEditor()
{
    // An editor without sections leaves the template and definition objects in the scene as they
    // were.
    if (isBuilt()) {
        rebuildModel(true);
        storeDef();
    }
    // The ray caster was built on a raw pointer to the internal mesh, so it goes first.
    m_rayCaster.reset();
    m_internalMesh.reset();
    scene->removeSpecialConstructorHandlers(this);
}

// Clears the sections before the checks, so each early return leaves isBuilt false and a reason in
// m_problem. On success the points are appended to m_definitionPoints, which is why resetModel
// empties that list before calling here.
void scMelvoEditor::buildModelfromCurves()
{
    Curve3D* lower = scene->getCurveByName(m_name + QStringLiteral("_cl"));
    Curve3D* upper = scene->getCurveByName(m_name + QStringLiteral("_cu"));
    m_changed = true;
    m_sectionsRemade = true;
    for (auto& s : m_sections) s.clear();
    if (!lower || !upper) {
        m_problem = tr("Both boundary curves are needed to make the template.");
        return;
    }
    const std::vector<point> low = melvo::boundarySection(lower->getTessellation(false), m_offset);
    const std::vector<point> up = melvo::boundarySection(upper->getTessellation(false), m_offset);
    // The handles address the points as section * 24 + index: a boundary that
    // does not give exactly 24 points makes no template.
    const bool lowOk = low.size() == size_t(melvo::kSectionPoints);
    const bool upOk = up.size() == size_t(melvo::kSectionPoints);
    if (!lowOk || !upOk) {
        m_problem = (!lowOk && !upOk) ? tr("Neither boundary runs around the arch.")
                    : !upOk           ? tr("The upper boundary does not run around the arch.")
                                      : tr("The lower boundary does not run around the arch.");
        m_problem += QLatin1Char('\n') +
                     tr("Draw a boundary along the inner side of the teeth from one end of the arch to the other "
                        "and back along the outer side, so that it crosses the middle of the arch twice in front, "
                        "and end it next to its first point.");
        return;
    }
    m_problem.clear();
    m_sections = melvo::sectionsBetween(low, up);
    for (const auto& s : m_sections) m_definitionPoints.insert(m_definitionPoints.end(), s.begin(), s.end());
}

void scMelvoEditor::rebuildHandlers()
{
    scene->removeSpecialConstructorHandlers(this);
    m_pointHandles.clear();
    if (!isBuilt()) return;
    const float colour[3] = {0, 0, 1}, highlight[3] = {0, 0, 0.5f};
    for (int k = 0; k < 3 * melvo::kSectionPoints; ++k) {
        // The flat index runs through the sections in turn: k = 30 is section 30 / 24 = 1, point
        // 30 % 24 = 6.
        const point p = m_sections[size_t(k / melvo::kSectionPoints)][size_t(k % melvo::kSectionPoints)];
        // The index is padded to three digits, 7 giving _007, because replayHandlerChange reads it
        // back from the last three characters of the handle's name.
        Handler3D* h = scene->setSpecialConstructorHandler(this, HANDLERTYPE(0),
                                                           QStringLiteral("_%1").arg(k, 3, 10, QLatin1Char('0')), p,
                                                           point(1, 0, 0), point(0, 1, 0), point(0, 0, 1), p, 0.4f,
                                                           false, point(0, 0, 0));
        if (!h) continue;
        m_handlesByName[h->getName()] = h;
        // Recording the state at creation gives the first move something to be undone to.
        m_committedDefs[h->getName()] = getEDefFromHandler(h);
        h->setColor(colour, highlight);
        m_pointHandles.push_back(h);
    }
    scene->update();
}

void scMelvoEditor::setPoint(int k, const point& p)
{
    if (k < 0 || k >= 3 * melvo::kSectionPoints || !isBuilt()) return;
    m_sections[size_t(k / melvo::kSectionPoints)][size_t(k % melvo::kSectionPoints)] = p;
}

void scMelvoEditor::rebuildModel(bool closed)
{
    if (!isBuilt()) return;
    Mesh* mesh = melvo::templateMesh(m_sections, closed);
    // Returning before the old object is removed keeps the last model in the scene when no mesh
    // could be made.
    if (!mesh) return;
    scene->removeObject(m_templateObject);
    m_templateObject = scene->setObject(mesh, m_name, false, false);
    if (!m_templateObject) return;
    m_templateObject->setUniformColor(QColor(Qt::green));
    if (m_showDistances) {
        // The closed model gets no distance colours: show is false for it and the colours are
        // cleaned instead.
        evalDistancesToRef(!closed);
        m_templateObject->setOpacity(0.6f);
    } else {
        m_templateObject->setOpacity(0.8f);
    }
}

void scMelvoEditor::evalDistancesToRef(bool show)
{
    if (!m_templateObject || !m_templateObject->getMesh()) return;
    if (!show) {
        m_templateObject->cleanMeshColors();
        return;
    }
    Mesh* m = m_templateObject->getMesh();
    m->need_normals(false);
    // Normals and colours are sized before the parallel loop, so each pass only reads shared data
    // and writes its own element.
    m->colors.resize(m->vertices.size(), meshkernel::Color(1.0f, 1.0f, 1.0f));
    const int n = int(m->vertices.size());
    const meshkernel::rtEmbree* rt = m_rayCaster.get();
    const float offset = m_offset;
#pragma omp parallel for schedule(static)
    for (int i = 0; i < n; ++i) {
        const point v = m->vertices[size_t(i)];
        const point nv = m->normals[size_t(i)];
        float f = std::numeric_limits<float>::max();
        point h;
        // The ray runs against the normal, and leaving out y makes the distance horizontal. With
        // normal (1,0,0), a vertex at x = 5 and a hit at x = 3, f is 2, which is red for an offset
        // of 3; a hit at x = 6 gives -1 and green. No hit leaves f at the largest float, also
        // green.
        if (rt && rt->hit(v, -nv, h, -offset, offset, false)) f = -meshkernel::dot(h - v, point(nv[0], 0.0f, nv[2]));
        m->colors[size_t(i)] = f > 0.0f && f < offset ? meshkernel::Color::red() : meshkernel::Color::green();
    }
    m_templateObject->showColors(true, true);
}

// Writes the sections one after the other as bare vertices, the same layout the constructor cuts
// apart.
void scMelvoEditor::storeDef()
{
    scene->removeObject(m_definitionObject);
    m_definitionObject = nullptr;
    auto* def = new Mesh;
    for (const auto& s : m_sections) def->vertices.insert(def->vertices.end(), s.begin(), s.end());
    m_definitionObject = scene->setObject(def, m_name + QStringLiteral("_def"), false, true);
}

void scMelvoEditor::updateHandler(int index)
{
    if (index < 0 || index >= m_pointHandles.size()) return;
    setPoint(index, m_pointHandles[index]->getHandlerPoint());
    rebuildModel(false);
}

void scMelvoEditor::transformHandlerCompleted(QString handleName) { addHandlerChange(handleName); }

void scMelvoEditor::refreshCommitted()
{
    for (auto it = m_committedDefs.begin(); it != m_committedDefs.end(); ++it)
        if (Handler3D* h = m_handlesByName.value(it.key())) it.value() = getEDefFromHandler(h);
}

// Runs when the handle already stands at its new place, while m_committedDefs still holds the
// state before the move. That old state must go onto the undo list before refreshCommitted
// overwrites it. A new move also drops the redo list, whose states belong to the moves just
// undone.
void scMelvoEditor::addHandlerChange(const QString& name)
{
    if (!m_handlesByName.contains(name)) return;
    m_undoList.append({name, m_committedDefs.value(name)});
    refreshCommitted();
    m_redoList.clear();
    m_changed = true;
    emitHistoryState();
}

void scMelvoEditor::replayHandlerChange(QList<HandlerChange>& from, QList<HandlerChange>& to)
{
    const HandlerChange change = from.takeLast();
    // The state to return to is read before refreshCommitted. After a move from A to B the undo
    // list holds A; undoing puts B onto the redo list and the handle back at A.
    to.append({change.name, m_committedDefs.value(change.name)});
    if (Handler3D* h = m_handlesByName.value(change.name)) {
        setHandlerFromEDef(h, change.state);
        refreshCommitted();
        bool ok = false;
        int k = change.name.right(3).toInt(&ok, 10);
        if (!ok) k = 0;
        setPoint(k, h->getHandlerPoint());
        rebuildModel(false);
        scene->update();
    }
}

void scMelvoEditor::emitHistoryState()
{
    emit undoEnabled(!m_undoList.isEmpty());
    emit redoEnabled(!m_redoList.isEmpty());
}

void scMelvoEditor::undoHandlerChange()
{
    if (!m_undoList.isEmpty()) {
        replayHandlerChange(m_undoList, m_redoList);
        // A template made from the curves or reset stays changed whatever is undone.
        m_changed = !m_undoList.isEmpty() || m_sectionsRemade;
    }
    emitHistoryState();
}

void scMelvoEditor::redoHandlerChange()
{
    if (!m_redoList.isEmpty()) {
        replayHandlerChange(m_redoList, m_undoList);
        // A move done again changes the template again.
        m_changed = true;
    }
    emitHistoryState();
}

void scMelvoEditor::resetModel()
{
    m_definitionPoints.clear();
    buildModelfromCurves();
    rebuildHandlers();
    rebuildModel(false);
}

// The colours are set while the model is built, so switching them means building it again.
void scMelvoEditor::toggleDistances(bool show)
{
    m_showDistances = show;
    rebuildModel(false);
}
