#include <gtest/gtest.h>

#include "os_application.h"
#include "preferences.h"

TEST(PreferencesColours, DefaultsReachTheSceneAsFloats)
{
    Preferences* p = OS_application::preferences();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getSelectionColorMeshes(), QColor(255, 170, 0));
    // The back colour of meshes is fixed at every start.
    const QVector3D v = p->getDefaultBackColorMeshesVec();
    EXPECT_NEAR(v.x(), 0.0, 1e-6);
    EXPECT_NEAR(v.y(), 141 / 255.0, 1e-6);
    EXPECT_NEAR(v.z(), 211 / 255.0, 1e-6);
}
