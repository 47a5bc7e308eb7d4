// Files the application tests write into their temporary folder.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "AppMeshFiles.h"
#include "Mesh.h"

namespace testfiles {

// Writes the mesh (which it deletes) as `name` in the folder; returns the path.
inline QString writeMesh(const QTemporaryDir& dir, const QString& name, meshkernel::Mesh* mesh)
{
    const QString path = dir.filePath(name);
    EXPECT_TRUE(writeMeshFile(path, mesh));
    delete mesh;
    return path;
}

// Writes the bytes as `name` in the folder; returns the path.
inline QString writeBytes(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

}  // namespace testfiles
