// The workflows without an expander of their own and those borne by TADs, on
// every real scan of their jaw: the retainer (bands, a hole in each, the two
// supports), the bands-only framework (bands and an additional arm across the
// palate), and the expanders and frameworks on TADs placed by hand on the
// palate (no scan body is on the real scans), each to the export.
#include <gtest/gtest.h>

#include "RealScanKit.h"

using realscan::RealScanCell;
using realscan::Workflow;

#define VD_FRAMEWORK_WORKFLOW(name, button, scheme, lower, tads)                                              \
    INSTANTIATE_TEST_SUITE_P(name, RealScanCell,                                                              \
                             ::testing::ValuesIn(realscan::cellsOfJaw({#name, button, scheme, lower, tads})), \
                             realscan::cellName)

VD_FRAMEWORK_WORKFLOW(Retainer_upper, 3, 10, false, Workflow::NoTads);
VD_FRAMEWORK_WORKFLOW(Retainer_lower, 3, 14, true, Workflow::NoTads);
VD_FRAMEWORK_WORKFLOW(Loomset_upper, 9, 21, false, Workflow::NoTads);
VD_FRAMEWORK_WORKFLOW(Loomset_lower, 9, 22, true, Workflow::NoTads);
VD_FRAMEWORK_WORKFLOW(K3282_TADs, 4, 4, false, Workflow::ManualTads);
VD_FRAMEWORK_WORKFLOW(Plenk_Distalizer_TADs, 6, 18, false, Workflow::ManualTadsDistalizer);
VD_FRAMEWORK_WORKFLOW(Plenk_Self_Distalizer_TADs, 12, 26, false, Workflow::ManualTadsDistalizer);
VD_FRAMEWORK_WORKFLOW(Loomset_TADs, 15, 31, false, Workflow::ManualTads);
VD_FRAMEWORK_WORKFLOW(PARLO_K3282_TADs, 16, 34, false, Workflow::ManualTads);
VD_FRAMEWORK_WORKFLOW(K4465_Distalizer_TADs, 18, 38, false, Workflow::ManualTadsDistalizer);
VD_FRAMEWORK_WORKFLOW(K3282_K4465_TADs, 19, 41, false, Workflow::ManualTadsDistalizer);
VD_FRAMEWORK_WORKFLOW(K3349_TADs, 21, 45, false, Workflow::ManualTads);
VD_FRAMEWORK_WORKFLOW(Mini_Plenk_TADs, 24, 53, false, Workflow::ManualTadsDistalizer);

// The Loomset of a lower arch as a lab prints it: a band and its arms on each
// side, joined only by the support bar drawn from band to band, exported with
// "Export compacted loomset" as the review offers it (ticked): the two halves
// laid out close and joined by a new bar in one solid.
class RealScanCompactedCell : public realscan::RealScanCell {};
TEST_P(RealScanCompactedCell, JoinsItsHalvesInOneSolid) { walkOrSkip(); }
INSTANTIATE_TEST_SUITE_P(Loomset_lower_compacted, RealScanCompactedCell,
                         ::testing::ValuesIn(realscan::cellsOfJaw({"Loomset_lower_compacted", 9, 22, true,
                                                                   Workflow::NoTads, true})),
                         realscan::cellName);
