// The Melvo shape editor: the template band between the upper and the lower
// boundary curve kept as three sections of 24 points (lower, middle, upper),
// one handle per point. The model is rebuilt open and smoothed while a handle
// moves, optionally coloured by its horizontal distance to the internal
// models; moves are kept for undo and redo without limit. Deleting the tool
// closes the template with caps and stores the 72 points as its definition
// "<name>_def", from which the next tool starts.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <array>
#include <memory>
#include <vector>

#include "MelvoTemplateGeometry.h"
#include "Vec.h"
#include "specialconstructor.h"

class Handler3D;
class Object3D;
namespace meshkernel {
class Mesh;
class rtEmbree;
}  // namespace meshkernel

class scMelvoEditor : public SpecialConstructor {
    Q_OBJECT
public:
    // The state of one handle: point, frame origin, frame centre, axes X, Y, Z.
    struct HEDef {
        meshkernel::point p[6];
    };
    struct HandlerChange {
        QString name;
        HEDef state;
    };

    scMelvoEditor(const QString& name, float offset, Object3D* upperInternal, Object3D* lowerInternal,
                  bool showDistances, CustomOpenGLScene* scene);
    ~scMelvoEditor() override;

    bool isChanged() const { return m_changed; }
    // False when the sections could not be made (no template then); the reason
    // in problem().
    bool isBuilt() const { return m_sections[0].size() == size_t(meshkernel::melvo::kSectionPoints); }
    QString problem() const { return m_problem; }
    void storeDef();
    void evalDistancesToRef(bool show);
    void rebuildHandlers();
    void buildModelfromCurves();
    void rebuildModel(bool closed);
    void addHandlerChange(const QString& name);

    const meshkernel::melvo::Sections& sections() const { return m_sections; }
    Handler3D* handle(int k) const { return k >= 0 && k < m_pointHandles.size() ? m_pointHandles[k] : nullptr; }
    int undoCount() const { return int(m_undoList.size()); }
    int redoCount() const { return int(m_redoList.size()); }

    static HEDef getEDefFromHandler(const Handler3D* h);
    static void setHandlerFromEDef(Handler3D* h, const HEDef& state);

signals:
    void undoEnabled(bool enabled);
    void redoEnabled(bool enabled);

public slots:
    void toggleDistances(bool show);
    void undoHandlerChange();
    void redoHandlerChange();
    void resetModel();
    void handlerSelected(QString) override {}
    void updateHandler(int index) override;
    void transformHandlerCompleted(int) override {}
    void updateHandler(QString) override {}
    void transformHandlerCompleted(QString handleName) override;

private:
    void refreshCommitted();
    // Takes the last change off from, puts the handle's committed state onto to,
    // and sets the handle, its section point and the model to the change's state.
    void replayHandlerChange(QList<HandlerChange>& from, QList<HandlerChange>& to);
    void emitHistoryState();
    void setPoint(int k, const meshkernel::point& p);

    QString m_name;
    Object3D* m_templateObject = nullptr;
    Object3D* m_definitionObject = nullptr;
    float m_offset = 3.0f;
    bool m_showDistances = false;
    bool m_changed = false;
    bool m_sectionsRemade = false;  // made from the curves (at start or by a reset)
    std::unique_ptr<meshkernel::Mesh> m_internalMesh;
    std::unique_ptr<meshkernel::rtEmbree> m_rayCaster;
    meshkernel::melvo::Sections m_sections;
    std::vector<meshkernel::point> m_definitionPoints;
    QList<Handler3D*> m_pointHandles;
    QMap<QString, Handler3D*> m_handlesByName;
    QMap<QString, HEDef> m_committedDefs;
    QList<HandlerChange> m_undoList;
    QList<HandlerChange> m_redoList;
    QString m_problem;
};
