// The vertex undo stack: brush strokes inside one mesh.
#include "undoredoLocalChanges.h"

#include <utility>

#include "Mesh.h"
#include "Object3D.h"

using meshkernel::point;

UndoRedoLocalDataStack::UndoRedoLocalDataStack(Object3D* shell) : QObject(nullptr), object(shell) {}

UndoRedoLocalDataStack::~UndoRedoLocalDataStack()
{
    cleanUndoRedo();
}

void UndoRedoLocalDataStack::insertChange(const std::vector<int>& indices, const std::vector<point>& positions,
                                          const std::vector<point>& normals)
{
    // An entry that cannot be played back faithfully is not recorded: the three
    // arrays must pair up. Within an entry an index outside the mesh would write
    // past the vertex array, and a repeated one would be written by two threads;
    // both are left out (the first occurrence of an index holds the value from
    // before the stroke, like any later one).
    if (indices.size() != positions.size() || indices.size() != normals.size()) return;
    const meshkernel::Mesh* mesh = object ? object->getMesh() : nullptr;
    const size_t nv = mesh ? mesh->vertices.size() : 0;

    LocalDataChange entry;
    entry.indices.reserve(indices.size());
    entry.positions.reserve(indices.size());
    entry.normals.reserve(indices.size());
    std::vector<bool> seen(nv, false);
    for (size_t i = 0; i < indices.size(); ++i) {
        const int v = indices[i];
        if (v < 0 || size_t(v) >= nv || seen[size_t(v)]) continue;
        seen[size_t(v)] = true;
        entry.indices.push_back(v);
        entry.positions.push_back(positions[i]);
        entry.normals.push_back(normals[i]);
    }
    undoStack.push_back(std::move(entry));
    redoStack.clear();
    if (stackLimit > 0 && int(undoStack.size()) > stackLimit) undoStack.erase(undoStack.begin());
    emit canUndoSignal(true);
    emit canRedoSignal(false);
}

bool UndoRedoLocalDataStack::undoLastChange()
{
    if (undoStack.empty()) {
        emit canUndoSignal(false);
        emit canRedoSignal(canRedo());
        return false;
    }
    LocalDataChange entry = std::move(undoStack.back());
    undoStack.pop_back();
    LocalDataChange inverse;
    playUndoRedoChange(&entry, &inverse);
    redoStack.push_back(std::move(inverse));
    emit canUndoSignal(canUndo());
    emit canRedoSignal(canRedo());
    return true;
}

bool UndoRedoLocalDataStack::redoLastChange()
{
    if (redoStack.empty()) {
        emit canUndoSignal(canUndo());
        emit canRedoSignal(false);
        return false;
    }
    LocalDataChange entry = std::move(redoStack.back());
    redoStack.pop_back();
    LocalDataChange inverse;
    playUndoRedoChange(&entry, &inverse);
    undoStack.push_back(std::move(inverse));
    emit canUndoSignal(canUndo());
    emit canRedoSignal(canRedo());
    return true;
}

void UndoRedoLocalDataStack::cleanUndoStack()
{
    while (!undoStack.empty()) undoStack.pop_back();
    emit canUndoSignal(false);
}

void UndoRedoLocalDataStack::cleanRedoStack()
{
    while (!redoStack.empty()) redoStack.pop_back();
}

void UndoRedoLocalDataStack::cleanUndoRedo()
{
    cleanUndoStack();
    cleanRedoStack();
}

void UndoRedoLocalDataStack::changeObject(Object3D* shell)
{
    cleanUndoRedo();
    object = shell;
}

void UndoRedoLocalDataStack::setStackLimit(int n)
{
    stackLimit = n > 0 ? n : -1;
    checkStackSizeLimits();
}

void UndoRedoLocalDataStack::checkStackSizeLimits()
{
    if (stackLimit > 0 && int(undoStack.size()) > stackLimit) undoStack.erase(undoStack.begin());
}

void UndoRedoLocalDataStack::playUndoRedoChange(LocalDataChange* entry, LocalDataChange* inverse)
{
    meshkernel::Mesh* mesh = object ? object->getMesh() : nullptr;
    inverse->indices.clear();
    inverse->positions.clear();
    inverse->normals.clear();
    if (!mesh) return;

    // The mesh may have changed size since the entry was recorded (its owner
    // should have emptied the stack): indices it no longer has are skipped, so
    // nothing is written outside it, and they drop out of the inverse.
    const int nv = int(mesh->vertices.size());
    if (mesh->normals.size() != mesh->vertices.size()) mesh->need_normals(true);
    std::vector<int> idx;
    std::vector<point> pos, nrm;
    const size_t n = entry->indices.size();
    idx.reserve(n);
    pos.reserve(n);
    nrm.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        if (entry->indices[i] < 0 || entry->indices[i] >= nv) continue;
        idx.push_back(entry->indices[i]);
        pos.push_back(entry->positions[i]);
        nrm.push_back(entry->normals[i]);
    }

    // The exchange: each iteration writes one distinct vertex and one slot of
    // the overwritten arrays.
    const int m = int(idx.size());
    std::vector<point> oldPos(static_cast<size_t>(m)), oldNrm(static_cast<size_t>(m));
    point* verts = mesh->vertices.data();
    point* norms = mesh->normals.data();
#pragma omp parallel for schedule(static) if (m > 4096)
    for (int i = 0; i < m; ++i) {
        const int v = idx[size_t(i)];
        oldPos[size_t(i)] = verts[v];
        verts[v] = pos[size_t(i)];
        oldNrm[size_t(i)] = norms[v];
        norms[v] = nrm[size_t(i)];
    }

    // Normals, bounding sphere, search structures and GPU buffers follow the
    // changed positions.
    object->forceMeshUpdate(true, nullptr, false);

    inverse->indices = std::move(idx);
    inverse->positions = std::move(oldPos);
    inverse->normals = std::move(oldNrm);
}
