// The model loading job of the workflow's first step and of the main window's
// start-up and re-import: reads one model file off the GUI thread.
#pragma once

#include <QString>

namespace meshkernel {
class Mesh;
}

// Result of one model load: the slot it was asked for and the mesh read from the
// file (null when the file could not be read, error then says why). The receiver
// owns the record and, until it hands it on, the mesh.
struct WorkerDataDef {
    int slot = 0;
    meshkernel::Mesh* mesh = nullptr;
    QString error;
};

// Run function of the load, for the thread pool (and the re-import of a model):
// reads the file through readModelFile (an OBJ with the OBJ reader, any other file
// with the mesh kernel's reader; coordinates that are no finite numbers refused),
// removes singular vertices and refuses what holds no faces. Never touches
// widgets or the scene.
WorkerDataDef* workerDataDef(QString path, int slot);
