// The Melvo workflow on the upper and the lower arch of one mouth: the
// unloading areas painted over the first molars, the two bars, the internal
// models, the boundaries double-clicked round the crowns, the appliance built
// and exported with the models, the project saved, opened again and exported
// again to the same files (RealScanKit.h).
#include <gtest/gtest.h>

#include "RealScanKit.h"

using realscan::RealScanCell;

INSTANTIATE_TEST_SUITE_P(Melvo, RealScanCell,
                         ::testing::Values(realscan::Cell{{"Melvo", 10, 23}, &realscan::kUpperA, &realscan::kLowerA}),
                         realscan::cellName);
