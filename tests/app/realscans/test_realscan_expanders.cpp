// The expander workflows with arms to banded molars, on every real scan of
// their jaw: orientation, the expander placed by the program, the bands
// painted round the first molars, each arm the scheme asks for drawn to its
// band, the supports, the framework built and exported with the arch model.
#include <gtest/gtest.h>

#include "RealScanKit.h"

using realscan::RealScanCell;

#define VD_EXPANDER_WORKFLOW(name, button, scheme, lower)                                               \
    INSTANTIATE_TEST_SUITE_P(name, RealScanCell,                                                        \
                             ::testing::ValuesIn(realscan::cellsOfJaw({#name, button, scheme, lower})), \
                             realscan::cellName)

VD_EXPANDER_WORKFLOW(K3282_4arms, 0, 0, false);
VD_EXPANDER_WORKFLOW(K3158_4arms, 1, 1, false);
VD_EXPANDER_WORKFLOW(Plenk_Expander, 2, 11, false);
VD_EXPANDER_WORKFLOW(K3164_2arms_upper, 5, 13, false);
VD_EXPANDER_WORKFLOW(K3164_2arms_lower, 5, 15, true);
VD_EXPANDER_WORKFLOW(K3282_2arms, 7, 19, false);
VD_EXPANDER_WORKFLOW(K3158Dxx_4arms, 8, 20, false);
VD_EXPANDER_WORKFLOW(Plenk_Self_Expander, 11, 12, false);
VD_EXPANDER_WORKFLOW(K4465_2arms, 13, 27, false);
VD_EXPANDER_WORKFLOW(K3177_2arms_lower, 14, 28, true);
VD_EXPANDER_WORKFLOW(K3349_4arms, 22, 49, false);
VD_EXPANDER_WORKFLOW(Plenk_Anatomica_4arms, 23, 50, false);
VD_EXPANDER_WORKFLOW(Mini_Plenk_Distalizer, 26, 55, false);
VD_EXPANDER_WORKFLOW(K3296_4arms, 27, 62, false);
VD_EXPANDER_WORKFLOW(K3296_2arms, 28, 63, false);
