#include "workerdatadef.h"

#include <QCoreApplication>
#include <exception>

#include "AppMeshFiles.h"
#include "Mesh.h"
#include "cleaner.h"

namespace {

// Why a loaded mesh is no model the program can work with (it needs faces; the
// reader has refused coordinates that are no finite numbers); empty when it is one.
QString unusableMeshReason(const meshkernel::Mesh* mesh)
{
    if (mesh->vertices.empty()) return modelReadErrorText(meshkernel::ReadError::NoVertices);
    if (mesh->faces.empty()) return QCoreApplication::translate("ModelFiles", "the file holds points but no faces");
    return QString();
}

}  // namespace

WorkerDataDef* workerDataDef(QString path, int slot)
{
    auto* record = new WorkerDataDef;
    record->slot = slot;
    meshkernel::ReadError error = meshkernel::ReadError::None;
    meshkernel::Mesh* mesh = readModelFile(path, &error);
    if (!mesh) record->error = modelReadErrorText(error);
    try {
        if (mesh) meshkernel::cleanAllSingularVertices(mesh);
    } catch (const std::exception&) {
        // A mesh too large to clean counts as unreadable.
        delete mesh;
        mesh = nullptr;
        record->error = QCoreApplication::translate("ModelFiles", "the model is too large for the memory available");
    }
    // Whatever cannot become a model (no faces left) is not handed on.
    if (mesh) {
        record->error = unusableMeshReason(mesh);
        if (!record->error.isEmpty()) {
            delete mesh;
            mesh = nullptr;
        }
    }
    record->mesh = mesh;
    return record;
}
