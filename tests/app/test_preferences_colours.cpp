#include <gtest/gtest.h>

#include "os_application.h"
#include "preferences.h"

TEST(PreferencesColours, DefaultsReachTheSceneAsFloats)
{
    Preferences* p = OS_application::preferences();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getSelectionColorMeshes(), QColor(255, 170, 0));
    const QVector3D v = p->getDefaultBackColorMeshesVec();
    EXPECT_NEAR(v.x(), 152 / 255.0, 1e-6);
    EXPECT_NEAR(v.y(), 25 / 255.0, 1e-6);
}
