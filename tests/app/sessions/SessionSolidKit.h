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

// The mesh in a file as a reader of the print sees it (binary STL keeps every
// corner apart: welded first), closed and edge-manifold as CGAL sees it; a
// `solid` is also free of self-intersections and faces outward.
inline ::testing::AssertionResult closedManifoldFile(const QString& path, bool solid = false)
{
    std::unique_ptr<meshkernel::Mesh> m(readModelFile(path));
    if (!m || m->faces.empty()) return ::testing::AssertionFailure() << "no mesh in " << path.toStdString();
    m.reset(meshkernel::weldMesh(m.release(), false, false, 1e-6f));
    return solid ? solidcheck::isSolid(m.get()) : solidcheck::isClosedManifold(m.get());
}

}  // namespace sessiontest
