// Contact watch between mesh objects: partner vertices found inside this
// object's sub-boxes (oriented by the mesh frame) mark both sides as colliding.
// Cheap enough for every step of a drag: one KD-tree radius query per box around
// its centre, three dot products per candidate, and an early stop at the first hit.
// Probes add tests of the owner's own (a part the boxes do not cover).
#include <QDebug>
#include <cmath>
#include <vector>

#include "KDtree.h"
#include "SubBoxContact.h"
#include "Object3D.h"

using meshkernel::point;

void Object3D::setCollider_name(QString const& n) { collider_name = n; }

void Object3D::setCollisionDetected(bool on) { collisionFlag = on; }

QStringList Object3D::getCollisionNames() const { return collisionNames; }

void Object3D::setCollisionNames(QList<QString> names)
{
    collisionNames = std::move(names);
    collisionFlag = !collisionNames.isEmpty();
}

void Object3D::addSubBox(Vec3 centre, Vec3 halfSize) { subBoxes.push_back(SubBox{centre, halfSize}); }

void Object3D::appendCollisionWithObject(Object3D* partner, bool mutual)
{
    if (!partner) return;
    collisionPartners.push_back(partner);
    collisionMutual.push_back(mutual);
    collisionFlag = checkFastMultipleCollisions();
}

void Object3D::addCollisionProbe(QString const& name, CollisionProbe probe)
{
    if (!probe) return;
    collisionProbes.emplace_back(name, std::move(probe));
    collisionFlag = checkFastMultipleCollisions();
}

bool Object3D::checkFastMultipleCollisions()
{
    if (collisionPartners.empty() && collisionProbes.empty()) return false;
    bool result = false;
    for (const auto& [probeName, probe] : collisionProbes) {
        const bool hit = mesh && probe(*mesh);
        collisionDetected(probeName, hit);
        if (hit) result = true;
    }
    const point X = mesh ? mesh->getXrefX() : point(1, 0, 0);
    const point Y = mesh ? mesh->getXrefY() : point(0, 1, 0);
    const point Z = mesh ? mesh->getXrefZ() : point(0, 0, 1);
    const point centre = mesh ? mesh->bsphere.center : point();
    const float radius = mesh ? 1.5f * mesh->bsphere.r : 0.0f;

    std::vector<const float*> scratch;
    for (size_t i = 0; i < collisionPartners.size(); ++i) {
        Object3D* partner = collisionPartners[i];
        // Only the partner's vertices near a box are looked at.
        bool hit = partner->kdTree && meshkernel::subBoxesTouch(*partner->kdTree, centre, radius, subBoxes, X, Y, Z,
                                                                point(0, 0, 0), scratch);
        // A body that stands behind the model's surface (inside the model, or
        // hidden behind the palate) touches none of its vertices, and collides
        // all the same: a box centre on the inner side of the nearest vertex.
        if (!hit && partner->kdTree && partner->mesh && !(i < collisionMutual.size() && collisionMutual[i]))
            hit = boxCentreBehind(*partner);
        collisionDetected(partner->name, hit);
        if (i < collisionMutual.size() && collisionMutual[i]) partner->collisionDetected(collider_name, hit);
        if (hit) result = true;
    }
    return result;
}

bool Object3D::boxCentreBehind(const Object3D& partner) const
{
    const meshkernel::Mesh* m = partner.mesh;
    if (!m || m->normals.size() != m->vertices.size() || m->vertices.empty()) return false;
    for (const SubBox& box : subBoxes) {
        const point c = box.centre;
        const float* q = partner.kdTree->closest_to_pt(&c[0], 30.0f * 30.0f);
        if (!q) continue;
        const ptrdiff_t v = (q - &m->vertices[0][0]) / 3;
        if (v < 0 || size_t(v) >= m->vertices.size()) continue;
        if (meshkernel::dot(c - m->vertices[size_t(v)], m->normals[size_t(v)]) < 0.0f) return true;
    }
    return false;
}

void Object3D::collisionDetected(QString const& otherName, bool colliding)
{
    if (colliding) {
        if (!collisionNames.contains(otherName)) collisionNames.append(otherName);
    } else {
        collisionNames.removeAll(otherName);
    }
    collisionFlag = !collisionNames.isEmpty();
}

void Object3D::cleanCollisionWithObjects()
{
    subBoxes.clear();
    collisionProbes.clear();
    collisionPartners.clear();
    collisionMutual.clear();
    collisionFlag = !collisionNames.isEmpty();
}

void Object3D::debugCollisions(QString const& title) const
{
    qDebug() << "\nCollision report" << title;
    qDebug() << collider_name << "---" << name << collisionNames;
    for (const Object3D* partner : collisionPartners) qDebug() << partner->name << partner->collisionNames;
    qDebug() << "\n\n";
}
