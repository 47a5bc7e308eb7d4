// What a session writes to disk judged as the printer's software would read it.
#pragma once

#include <QString>
#include <memory>

#include <gtest/gtest.h>

#include "AppMeshFiles.h"
#include "Mesh.h"
#include "SolidCheck.h"
#include "cleaner.h"

namespace sessiontest {

// The mesh in a file as a reader of the print sees it: binary STL keeps every
// corner apart, welded first. Null when the file holds no mesh.
inline meshkernel::Mesh* readAsPrinted(const QString& path)
{
    std::unique_ptr<meshkernel::Mesh> m(readModelFile(path));
    if (!m || m->faces.empty()) return nullptr;
    return meshkernel::weldMesh(m.release(), false, false, 1e-6f);
}

// The mesh in a file as a reader of the print sees it, closed and
// edge-manifold as CGAL sees it; a `solid` is also free of self-intersections
// and faces outward.
inline ::testing::AssertionResult closedManifoldFile(const QString& path, bool solid = false)
{
    std::unique_ptr<meshkernel::Mesh> m(readAsPrinted(path));
    if (!m) return ::testing::AssertionFailure() << "no mesh in " << path.toStdString();
    return solid ? solidcheck::isSolid(m.get()) : solidcheck::isClosedManifold(m.get());
}

}  // namespace sessiontest
