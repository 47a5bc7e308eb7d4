/*
 * Checks that colours held by the application's preferences object arrive, as floats from 0 to 1,
 * in the vectors the scene draws with. Both tests take the object that
 * OS_application::preferences() returns, so a colour changed here would stay changed for later
 * users unless it is put back. The second test walks a table of member pointers: it sets a probe
 * colour, asks SceneStyle::current() again, then restores the old colour and checks that the style
 * follows back.
 */
#include <gtest/gtest.h>

#include "SceneStyle.h"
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

// Every colour the scene objects draw with reaches the scene style as soon as the
// application's preferences change it, and only those.
TEST(PreferencesColours, SceneStyleFollowsEachDrawnColour)
{
    Preferences* p = OS_application::preferences();
    ASSERT_NE(p, nullptr);
    // Ties a setter and getter of Preferences to the SceneStyle field that has to follow them. A
    // colour without a row here is not checked.
    struct Row {
        const char* what;
        void (Preferences::*set)(const QColor&);
        QColor (Preferences::*get)() const;
        QVector3D SceneStyle::*field;
    };
    const Row rows[] = {
        {"default mesh", &Preferences::setDefaultColorMeshes, &Preferences::getDefaultColorMeshes,
         &SceneStyle::defaultMesh},
        {"default back", &Preferences::setDefaultBackColorMeshes, &Preferences::getDefaultBackColorMeshes,
         &SceneStyle::defaultMeshBack},
        {"selected mesh", &Preferences::setSelectionColorMeshes, &Preferences::getSelectionColorMeshes,
         &SceneStyle::selectedMesh},
        {"selected back", &Preferences::setSelectionBackColorMeshes, &Preferences::getSelectionBackColorMeshes,
         &SceneStyle::selectedMeshBack},
        {"partial", &Preferences::setSelectionColorMeshesPartial, &Preferences::getSelectionColorMeshesPartial,
         &SceneStyle::selectedMeshPartial},
        {"partial back", &Preferences::setSelectionBackColorMeshesPartial,
         &Preferences::getSelectionBackColorMeshesPartial, &SceneStyle::selectedMeshPartialBack},
        {"plane", &Preferences::setSelectionColorPlanes, &Preferences::getSelectionColorPlanes,
         &SceneStyle::selectedPlane},
        {"axis", &Preferences::setSelectionColorAxis, &Preferences::getSelectionColorAxis, &SceneStyle::selectedAxis},
        {"curve", &Preferences::setSelectionColorCurves, &Preferences::getSelectionColorCurves,
         &SceneStyle::selectedCurve},
    };
    // The three channels differ, so a mix-up of channels would show. Divided by 255 they give the
    // components of probeVec: 51/255 = 0.2, 102/255 = 0.4, 204/255 = 0.8.
    const QColor probe(51, 102, 204);
    const QVector3D probeVec(0.2f, 0.4f, 0.8f);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const QColor before = (p->*r.get)();
        // A copy from before the change; the fields of the other rows are compared with it to show
        // that the setter moved one field only.
        const SceneStyle styleBefore = SceneStyle::current();
        (p->*r.set)(probe);
        EXPECT_EQ(SceneStyle::current().*r.field, probeVec);
        for (const Row& other : rows)
            if (other.field != r.field) EXPECT_EQ(SceneStyle::current().*other.field, styleBefore.*other.field);
        (p->*r.set)(before);
        EXPECT_EQ(SceneStyle::current().*r.field, styleBefore.*r.field);
    }
}
