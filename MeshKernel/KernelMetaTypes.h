// Qt meta-type registration of the kernel value types that travel through signals
// and slots under their typedef names (meshkernel::point, meshkernel::xform).
#pragma once

#include <QMetaType>

#include "Vec.h"

Q_DECLARE_METATYPE(meshkernel::point)
Q_DECLARE_METATYPE(meshkernel::xform)

namespace meshkernel {

// Registers both types under their typedef names; safe to call more than once.
void registerMetaTypes();

}  // namespace meshkernel
