/*
 * Registers two types by name at run time, as queued signals need.
 */
#include "KernelMetaTypes.h"

namespace meshkernel {

void registerMetaTypes()
{
    qRegisterMetaType<meshkernel::point>("meshkernel::point");
    qRegisterMetaType<meshkernel::xform>("meshkernel::xform");
}

}  // namespace meshkernel
