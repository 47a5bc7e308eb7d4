// Scene mesh object: contact watch between objects (sub-boxes, partners,
// mutual reports and the name lists behind the red "colliding" colour).
#include <QStringList>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "Object3D.h"
#include "TestMeshes.h"

using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::xform;

namespace {

// Unit cube with its lower corner at `corner`.
std::unique_ptr<Object3D> cubeAt(const point& corner, const char* name)
{
    Mesh* m = testmesh::cube();
    for (point& v : m->vertices) v += corner;
    return std::make_unique<Object3D>(m, name, "", 1.0f, 1.0f, 1.0f, true);
}

std::unique_ptr<Object3D> pointAt(const point& p, const char* name)
{
    Mesh* m = new Mesh;
    m->vertices = {p};
    return std::make_unique<Object3D>(m, name, "", 1.0f, 1.0f, 1.0f, true);
}

}  // namespace

// The expander (boxes filling its unit cube) dragged between a one-way partner
// (the arch) and a mutual one, as the positioning command sets it up.
TEST(Object3DCollisions, DragIntoContactAndApart)
{
    auto expander = cubeAt({0, 0, 0}, "expander_model");
    auto arch = cubeAt({2.25f, 0.25f, 0.25f}, "archB");
    auto other = cubeAt({-1.25f, 0.25f, 0.25f}, "exp-c");

    expander->cleanCollisionWithObjects();
    expander->setCollider_name("expander");
    expander->addSubBox({0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f});
    expander->appendCollisionWithObject(arch.get(), false);
    expander->appendCollisionWithObject(other.get(), true);
    EXPECT_TRUE(expander->getCollisionNames().isEmpty());
    EXPECT_FALSE(expander->collisionFlag);

    struct Step {
        const char* what;
        float dx;  // drag step along x
        QStringList expanderNames;
        QStringList otherNames;
    } steps[] = {
        // Box [1.25, 2.25]: the arch's vertices at x = 2.25 lie on its face, not inside.
        {"touching face to face", 1.25f, {}, {}},
        {"overlapping the arch", 0.125f, {"archB"}, {}},
        {"overlapping the other expander", -2.875f, {"exp-c"}, {"expander"}},
        {"apart again", 1.5f, {}, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // The drag path: boxes follow, only the GPU copy of the vertices moves.
        expander->applyTransform(xform::translation(s.dx, 0.0f, 0.0f), false, true);
        EXPECT_EQ(expander->getCollisionNames(), s.expanderNames);
        EXPECT_EQ(expander->collisionFlag, !s.expanderNames.isEmpty());
        EXPECT_EQ(expander->getUniformColor() == QColor(Qt::red), !s.expanderNames.isEmpty());
        // The mutual partner hears this object's collider name; the one-way
        // partner never hears anything.
        EXPECT_EQ(other->getCollisionNames(), s.otherNames);
        EXPECT_EQ(other->collisionFlag, !s.otherNames.isEmpty());
        EXPECT_TRUE(arch->getCollisionNames().isEmpty());
        EXPECT_FALSE(arch->collisionFlag);
    }
}

TEST(Object3DCollisions, BoxesFollowTheMeshFrame)
{
    // Object centred on the origin; one thin box whose axes are the mesh frame,
    // turned 45 degrees about z.
    auto obj = cubeAt({-0.5f, -0.5f, -0.5f}, "turned");
    const float h = std::sqrt(0.5f);
    Mesh* m = obj->getMesh();
    m->xrefX = point(h, h, 0);
    m->xrefY = point(-h, h, 0);
    m->xrefZ = point(0, 0, 1);

    struct Case {
        const char* what;
        point p;
        bool inside;
    } cases[] = {
        {"on the turned X axis", {0.5f, 0.5f, 0.0f}, true},
        {"on the world X axis (outside the turned box)", {0.5f, 0.0f, 0.0f}, false},
        {"beyond the box along X", {0.75f, 0.75f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto partner = pointAt(c.p, "p");
        obj->cleanCollisionWithObjects();
        obj->setCollisionNames({});
        obj->addSubBox({0, 0, 0}, {1.0f, 0.125f, 1.0f});
        obj->appendCollisionWithObject(partner.get(), false);
        EXPECT_EQ(obj->collisionFlag, c.inside);
        EXPECT_EQ(obj->checkFastMultipleCollisions(), c.inside);
        obj->cleanCollisionWithObjects();
    }
}

TEST(Object3DCollisions, PartnersAndBoxesEdgeCases)
{
    auto obj = cubeAt({0, 0, 0}, "a");
    auto inside = cubeAt({0.25f, 0.25f, 0.25f}, "b");

    // A null partner is ignored: no partner, no test.
    obj->collisionDetected("stale", true);
    obj->appendCollisionWithObject(nullptr, true);
    EXPECT_TRUE(obj->collisionPartners.empty());
    EXPECT_EQ(obj->getCollisionNames(), QStringList{"stale"});
    EXPECT_FALSE(obj->checkFastMultipleCollisions());  // no partner: false

    // Without boxes nothing is ever inside: the partner's name goes away.
    obj->collisionDetected("b", true);
    obj->appendCollisionWithObject(inside.get(), true);
    EXPECT_EQ(obj->getCollisionNames(), QStringList{"stale"});
    // The flag takes the outcome of this test, whatever older names remain.
    EXPECT_FALSE(obj->collisionFlag);
    EXPECT_TRUE(inside->getCollisionNames().isEmpty());

    // With a box the partner is found and reported under the object's name
    // (the collider name is empty here).
    obj->addSubBox({0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f});
    EXPECT_TRUE(obj->checkFastMultipleCollisions());
    EXPECT_EQ(obj->getCollisionNames(), (QStringList{"stale", "b"}));
    EXPECT_EQ(inside->getCollisionNames(), QStringList{""});

    // Cleaning forgets boxes and partners, not the names: the object stays red.
    obj->cleanCollisionWithObjects();
    EXPECT_TRUE(obj->subBoxes.empty());
    EXPECT_TRUE(obj->collisionPartners.empty());
    EXPECT_TRUE(obj->collisionMutual.empty());
    EXPECT_EQ(obj->getCollisionNames().size(), 2);
    EXPECT_TRUE(obj->collisionFlag);
}

TEST(Object3DCollisions, NameListRules)
{
    auto obj = cubeAt({0, 0, 0}, "a");
    obj->collisionDetected("A", true);
    obj->collisionDetected("A", true);
    obj->collisionDetected("B", true);
    EXPECT_EQ(obj->getCollisionNames(), (QStringList{"A", "B"}));
    EXPECT_TRUE(obj->collisionFlag);
    obj->collisionDetected("A", false);
    EXPECT_EQ(obj->getCollisionNames(), QStringList{"B"});
    EXPECT_TRUE(obj->collisionFlag);
    obj->collisionDetected("B", false);
    EXPECT_TRUE(obj->getCollisionNames().isEmpty());
    EXPECT_FALSE(obj->collisionFlag);

    obj->setCollisionNames({"X"});
    EXPECT_TRUE(obj->collisionFlag);
    obj->setCollisionNames({});
    EXPECT_FALSE(obj->collisionFlag);

    // The flag setter is independent of the list.
    obj->setCollisionDetected(true);
    EXPECT_TRUE(obj->collisionFlag);
    EXPECT_TRUE(obj->getCollisionNames().isEmpty());
}
