// The one case of every cell: the workflow walked from the chooser to the
// export on the scan, the written files judged (RealScanKit.h). The cells are
// instantiated per workflow beside it.
#include <gtest/gtest.h>

#include "RealScanKit.h"

using realscan::RealScanCell;

TEST_P(RealScanCell, WalksToASoundExport) { walk(); }
