// The Melvo workflow on the upper and the lower arch of each mouth among the
// real scans: as scanned (the program must say that they overlap), and with
// the lower arch posed in occlusion: the unloading areas painted over the
// first molars, the two bars, the internal models, the boundaries
// double-clicked round the crowns, the appliance built and exported with the
// models, the project saved, opened again and exported again to the same
// files (RealScanKit.h).
#include <gtest/gtest.h>

#include "RealScanKit.h"

using realscan::RealScanCell;

INSTANTIATE_TEST_SUITE_P(Melvo, RealScanCell,
                         ::testing::ValuesIn(realscan::melvoCells({"Melvo", 10, 23})),
                         realscan::cellName);
