// Signed-distance node trees: the node base with its domain box, the shape nodes
// (analytic primitives, distances and offset shells of meshes, sections swept
// along curves), the combinators and modifiers, and the registry that owns all
// nodes of one build.
//
// Sign convention: eval(p) is a distance in millimetres, negative inside the
// solid, positive outside, zero on its surface. Outside its domain box a node
// answers a fixed positive value (1.0 for most classes) without evaluating
// anything else; shape nodes pad their domain by 0.1 beyond the shape.
//
// Nodes borrow their children and the meshes and KD-trees they read (plain
// pointers, never freed by the node); what a node creates for itself it owns.
// Domains are shaped while the tree is built: a combinator reads its children's
// domains when it is constructed or a child is added. eval and evalBounds are
// const, write nothing shared and may be called from many threads at once.
//
// evalMany(lo, hi, p, n, out) gives eval at n points of the box [lo, hi] at once,
// bit for bit the values eval gives: combinators leave out, point by point, the
// children that the box's bounds show cannot change a value, and the nodes that
// search meshes and point sets start each search from the answer for the point
// before (the mesher passes grid neighbours one after the other).
//
// evalBounds(lo, hi) gives an interval that holds eval(p) for every p of the
// closed box [lo, hi]; the mesher uses it to skip blocks that cannot hold the
// surface. Nodes whose value is a true distance inside their domain derive it
// from one evaluation at the box centre; nodes with clamped or jumping values
// give wide intervals or, by default, (-inf, +inf), which makes the mesher
// evaluate every grid node there. A node class of another unit that does not
// override it is therefore always correct, only slower to mesh.
#pragma once

#include <limits>
#include <memory>
#include <vector>

#include "Vec.h"

namespace meshkernel {
class Mesh;
class KDtree;
class meshDistance;
using Box3d = Box<3, double>;
using Vec3f = Vec<3, float>;
using Vec2f = Vec<2, float>;
}  // namespace meshkernel

namespace sdf_detail {
struct SampledPath;
struct SweptSection;
}  // namespace sdf_detail

// Closed box origin <= p <= origin + size; a negative size component makes it empty.
struct SDF_Rect3 {
    meshkernel::dvec3 origin;
    meshkernel::dvec3 size;
};

// Closed interval of node values.
struct SDF_Range {
    double lo = -std::numeric_limits<double>::infinity();
    double hi = std::numeric_limits<double>::infinity();

    static SDF_Range all() { return SDF_Range(); }
    static SDF_Range point(double v) { return {v, v}; }
    SDF_Range& include(double v);
    SDF_Range& include(const SDF_Range& r);
};

class SDF_Base {
public:
    SDF_Base();
    virtual ~SDF_Base();
    SDF_Base(const SDF_Base&) = delete;
    SDF_Base& operator=(const SDF_Base&) = delete;

    // Signed distance at p; the base class answers 1.0 (no shape).
    virtual double eval(const meshkernel::dvec3& p) const;
    virtual SDF_Rect3 getDomain() const;
    virtual void setDomain(const meshkernel::dvec3& origin, const meshkernel::dvec3& size);
    // Interval holding eval over the closed box [lo, hi] (see the file comment).
    virtual SDF_Range evalBounds(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi) const;
    // out[i] := eval(p[i]) for the n points p, all inside the closed box [lo, hi]
    // (see the file comment); the base evaluates them one by one.
    virtual void evalMany(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi, const meshkernel::dvec3* p,
                          size_t n, double* out) const;

    // True when p lies beyond the closed domain box on some axis.
    bool isOutside(const meshkernel::dvec3& p) const;
    void setDomainAs(const SDF_Rect3& r);
    void domainUnionWith(const SDF_Rect3& r);
    void domainIntersectionWith(const SDF_Rect3& r);
    void domainEnlarge(double m);

protected:
    // Bounds of a node that answers `outside` beyond its domain and whose value
    // inside the domain lies in inner(clo, chi) over the part [clo, chi] of the
    // box that overlaps the domain.
    template <class Inner>
    SDF_Range boundsInDomain(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi, double outside,
                             Inner inner) const;

    SDF_Rect3 domain;
};

// While one is open on a thread, the combinators' evalMany calls on that thread
// keep the values they give and give them again when asked for the same points:
// a node under two parents is then evaluated once per point. The mesher opens
// one around each evalMany of the root. Values are found again when the points
// of a call come in increasing (x, y, z) order, as the grid's nodes do; other
// calls are simply evaluated. Scopes nest (the outermost one counts).
class SDF_SharedValues {
public:
    SDF_SharedValues();
    ~SDF_SharedValues();
    SDF_SharedValues(const SDF_SharedValues&) = delete;
    SDF_SharedValues& operator=(const SDF_SharedValues&) = delete;

private:
    bool outermost;
};

// Owns every node of one build and deletes them together.
class SDFGarbageCollector {
public:
    SDFGarbageCollector();
    ~SDFGarbageCollector();
    SDFGarbageCollector(const SDFGarbageCollector&) = delete;
    SDFGarbageCollector& operator=(const SDFGarbageCollector&) = delete;

    // Registers n unless it is registered already.
    void append(const SDF_Base* n);
    // Forgets the first entry equal to n without deleting it.
    void remove(const SDF_Base* n);
    // Deletes every registered node in registration order and empties the list.
    void clean();
    void dump() const;
    size_t size() const { return nodes.size(); }

private:
    std::vector<const SDF_Base*> nodes;
};

// Box of the segment a-b grown by r on every side.
meshkernel::Box<3, float> capsuleBounds(const meshkernel::point& a, const meshkernel::point& b, float r);
// Box of the cone from a (radius ra) to b (radius rb).
meshkernel::Box<3, float> ConeAABB(const meshkernel::point& a, const meshkernel::point& b, float ra, float rb);

// ===================================================================== primitives

class SDF_Sphere_Unit : public SDF_Base {
public:
    SDF_Sphere_Unit();
    ~SDF_Sphere_Unit() override;
    double eval(const meshkernel::dvec3& p) const override;
    SDF_Range evalBounds(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi) const override;
};

class SDF_Sphere : public SDF_Base {
public:
    SDF_Sphere(const meshkernel::point& centre, float radius);
    ~SDF_Sphere() override;
    double eval(const meshkernel::dvec3& p) const override;
    SDF_Range evalBounds(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi) const override;

private:
    meshkernel::dvec3 centre;
    double radius;
};

class SDF_Box : public SDF_Base {
public:
    SDF_Box(const meshkernel::point& centre, const meshkernel::point& size);
    ~SDF_Box() override;
    double eval(const meshkernel::dvec3& p) const override;
    SDF_Range evalBounds(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi) const override;

private:
    meshkernel::dvec3 centre;
    meshkernel::dvec3 half;
};

class SDF_Box_Oriented : public SDF_Base {
public:
    SDF_Box_Oriented(const meshkernel::point& centre, const meshkernel::point& size, const meshkernel::xform& xf);
    ~SDF_Box_Oriented() override;
    double eval(const meshkernel::dvec3& p) const override;
    SDF_Range evalBounds(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi) const override;

private:
    meshkernel::dvec3 centre;
    meshkernel::dvec3 half;
    meshkernel::XForm<double> toLocal;
    double lipschitz;  // largest stretch of toLocal
};

class SDF_Box_rounded : public SDF_Base {
public:
    SDF_Box_rounded(const meshkernel::point& centre, const meshkernel::point& size, float radius);
    ~SDF_Box_rounded() override;
    double eval(const meshkernel::dvec3& p) const override;
    SDF_Range evalBounds(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi) const override;

private:
    double radius;
    meshkernel::dvec3 centre;
    meshkernel::dvec3 inner;
};

class SDF_Box_rounded_Oriented : public SDF_Base {
public:
    SDF_Box_rounded_Oriented(const meshkernel::point& centre, const meshkernel::point& size, float radius,
                             const meshkernel::xform& xf);
    ~SDF_Box_rounded_Oriented() override;
    double eval(const meshkernel::dvec3& p) const override;
    SDF_Range evalBounds(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi) const override;

private:
    double radius;
    meshkernel::dvec3 centre;
    meshkernel::dvec3 inner;
    meshkernel::XForm<double> toLocal;
    double lipschitz;
};

class SDF_Capsule : public SDF_Base {
public:
    SDF_Capsule(const meshkernel::point& a, const meshkernel::point& b, float radius);
    ~SDF_Capsule() override;
    double eval(const meshkernel::dvec3& p) const override;
    SDF_Range evalBounds(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi) const override;

private:
    meshkernel::dvec3 a, b;
    double radius;
    meshkernel::dvec3 ba;
    double baba;
};

// Capped cylinder; coincident ends make it the sphere of the radius around them.
class SDF_Cylinder : public SDF_Base {
public:
    SDF_Cylinder(const meshkernel::point& a, const meshkernel::point& b, float radius);
    ~SDF_Cylinder() override;
    double eval(const meshkernel::dvec3& p) const override;
    SDF_Range evalBounds(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi) const override;

private:
    meshkernel::dvec3 a, b;
    double radius;
    meshkernel::dvec3 ba;
    double baba;
};

// Capped cylinder whose rims are rounded by `rim`, ending where the sharp one would.
class SDF_Cylinder_Rounded : public SDF_Base {
public:
    SDF_Cylinder_Rounded(const meshkernel::point& a, const meshkernel::point& b, float radius, float rim);
    ~SDF_Cylinder_Rounded() override;
    double eval(const meshkernel::dvec3& p) const override;
    SDF_Range evalBounds(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi) const override;

private:
    meshkernel::dvec3 a, b;  // ends moved inward by the rim
    double core;
    double rim;
    meshkernel::dvec3 ba;
    double baba;
};

// Capped cone from a (radius ra) to b (radius rb); coincident ends make it the
// sphere of the larger radius.
class SDF_Cone : public SDF_Base {
public:
    SDF_Cone(const meshkernel::point& a, const meshkernel::point& b, float ra, float rb);
    ~SDF_Cone() override;
    double eval(const meshkernel::dvec3& p) const override;
    SDF_Range evalBounds(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi) const override;

private:
    meshkernel::dvec3 a, b;
    double ra, rb;
    meshkernel::dvec3 ba;
    double rba;
    double baba;
};

// Tube of a radius along a sampled path: the distance to the tangent line at the
// nearest path point (to the point itself at the two ends), minus the radius.
class SDF_Tube : public SDF_Base {
public:
    SDF_Tube(const std::vector<meshkernel::point>& path, float radius);
    ~SDF_Tube() override;
    double eval(const meshkernel::dvec3& p) const override;
    SDF_Range evalBounds(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi) const override;
    void evalMany(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi, const meshkernel::dvec3* p, size_t n,
                  double* out) const override;

private:
    std::unique_ptr<sdf_detail::SampledPath> path;
    double radius;
};

// Hollow tube whose wall lies between the radii r2 and r1 around the path.
class SDF_TubeSolid : public SDF_Base {
public:
    SDF_TubeSolid(const std::vector<meshkernel::point>& path, float r1, float r2);
    ~SDF_TubeSolid() override;
    double eval(const meshkernel::dvec3& p) const override;
    SDF_Range evalBounds(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi) const override;

private:
    std::unique_ptr<sdf_detail::SampledPath> path;
    double r2;
    double r1;
    float switchDist;
};

// ===================================================================== mesh distances, offsets, sweeps

// Distance to the nearest mesh vertex minus the offset.
class SDF_Offset : public SDF_Base {
public:
    SDF_Offset(meshkernel::Mesh* mesh, const meshkernel::KDtree* tree, float offset);
    ~SDF_Offset() override;
    double eval(const meshkernel::dvec3& p) const override;
    SDF_Range evalBounds(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi) const override;

private:
    meshkernel::Mesh* mesh;
    const meshkernel::KDtree* tree;
    double offset;
};

// Height of a point above the surface along the local vertex normal, minus the
// offset; trusted near the surface only (1.0 away from it, -1.0 deep below).
class SDF_SurfDist : public SDF_Base {
public:
    SDF_SurfDist(meshkernel::Mesh* mesh, const meshkernel::KDtree* tree, float offset);
    ~SDF_SurfDist() override;
    double eval(const meshkernel::dvec3& p) const override;
    SDF_Range evalBounds(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi) const override;
    void evalMany(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi, const meshkernel::dvec3* p, size_t n,
                  double* out) const override;

private:
    meshkernel::Mesh* mesh;
    const meshkernel::KDtree* tree;
    float offset;
};

// Signed distance to an owned copy of the mesh moved along its normals.
class SDF_OffsetSurfDist : public SDF_Base {
public:
    SDF_OffsetSurfDist(meshkernel::Mesh* mesh, float offset);
    ~SDF_OffsetSurfDist() override;
    double eval(const meshkernel::dvec3& p) const override;
    SDF_Range evalBounds(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi) const override;

private:
    meshkernel::Mesh* copy;
    meshkernel::KDtree* tree;
};

// Shell of balls of diameter `thickness` whose centres float gap + thickness / 2
// above the mesh's inner vertices: it lies between gap and gap + thickness above
// the surface.
class SDF_OffsetCustom : public SDF_Base {
public:
    SDF_OffsetCustom(meshkernel::Mesh* mesh, float thickness, float gap);
    ~SDF_OffsetCustom() override;
    double eval(const meshkernel::dvec3& p) const override;
    SDF_Range evalBounds(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi) const override;
    void evalMany(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi, const meshkernel::dvec3* p, size_t n,
                  double* out) const override;
    size_t sampleCount() const { return samples.size(); }

private:
    std::vector<meshkernel::Vec3f> samples;
    meshkernel::KDtree* tree;
    float radius;
};

// Surface distance of the mesh swept along a direction, in steps of about 0.2.
class SDF_SweepSurfDist : public SDF_Base {
public:
    SDF_SweepSurfDist(meshkernel::Mesh* mesh, const meshkernel::KDtree* tree, const meshkernel::point& dir,
                      float offset);
    ~SDF_SweepSurfDist() override;
    double eval(const meshkernel::dvec3& p) const override;
    SDF_Range evalBounds(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi) const override;

private:
    meshkernel::Mesh* mesh;
    const meshkernel::KDtree* tree;
    int steps;
    meshkernel::Vec3f step;
    double offset;
};

// Rounded rectangle section swept along sampled curve frames.
class SDF_Sweep_Rectangle : public SDF_Base {
public:
    SDF_Sweep_Rectangle(const meshkernel::point& size, float cornerRadius, const std::vector<meshkernel::point>& path,
                        const std::vector<meshkernel::point>& tangents, const std::vector<meshkernel::point>& normals);
    ~SDF_Sweep_Rectangle() override;
    double eval(const meshkernel::dvec3& p) const override;
    SDF_Range evalBounds(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi) const override;
    void evalMany(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi, const meshkernel::dvec3* p, size_t n,
                  double* out) const override;

private:
    std::unique_ptr<sdf_detail::SweptSection> sweep;
};

// The same with per-sample scales of the two half extents.
class SDF_Sweep_Rectangle2 : public SDF_Base {
public:
    SDF_Sweep_Rectangle2(const meshkernel::point& size, float cornerRadius, const std::vector<meshkernel::point>& path,
                         const std::vector<meshkernel::point>& tangents,
                         const std::vector<meshkernel::point>& normals, const std::vector<meshkernel::Vec2f>& scales);
    ~SDF_Sweep_Rectangle2() override;
    double eval(const meshkernel::dvec3& p) const override;
    SDF_Range evalBounds(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi) const override;
    void evalMany(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi, const meshkernel::dvec3* p, size_t n,
                  double* out) const override;

private:
    std::unique_ptr<sdf_detail::SweptSection> sweep;
};

// Exact signed distance to a closed, outward-oriented mesh.
class SDF_SurfClosedDist : public SDF_Base {
public:
    SDF_SurfClosedDist(meshkernel::Mesh* mesh, const meshkernel::KDtree* tree, float pad);
    ~SDF_SurfClosedDist() override;
    double eval(const meshkernel::dvec3& p) const override;
    SDF_Range evalBounds(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi) const override;
    void evalMany(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi, const meshkernel::dvec3* p, size_t n,
                  double* out) const override;

private:
    meshkernel::Mesh* mesh;
    const meshkernel::KDtree* tree;
    meshkernel::meshDistance* dist;
    float pad;
};

// The mesh's boundary vertices (order by vertex index).
std::vector<meshkernel::point> getBoundsPoints_parallel(meshkernel::Mesh* mesh);
// True when the tree holds a point within d of p.
bool too_near(const meshkernel::point& p, double d, const meshkernel::KDtree* tree);
// Componentwise maximum.
meshkernel::Vec2f maxVec2f(const meshkernel::Vec2f& a, const meshkernel::Vec2f& b);

// ===================================================================== combinators and modifiers

class SDF_union : public SDF_Base {
public:
    SDF_union();
    SDF_union(const SDF_Base& a, const SDF_Base& b);
    explicit SDF_union(const std::vector<const SDF_Base*>& list);
    ~SDF_union() override;
    double eval(const meshkernel::dvec3& p) const override;
    SDF_Range evalBounds(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi) const override;
    void evalMany(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi, const meshkernel::dvec3* p, size_t n,
                  double* out) const override;
    virtual void addSDF(SDF_Base& n);
    void updateDomain();
    bool isValid() const { return !children.empty(); }

protected:
    // evalMany of the union, smooth with blend radius kd > 0, else plain.
    void unionMany(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi, const meshkernel::dvec3* p, size_t n,
                   double* out, double kd) const;

    std::vector<const SDF_Base*> children;
};

// Smooth union with blend radius k (k <= 0: the plain union).
class SDF_union_rounded : public SDF_union {
public:
    explicit SDF_union_rounded(float k);
    SDF_union_rounded(const SDF_Base& a, const SDF_Base& b, float k);
    SDF_union_rounded(const std::vector<const SDF_Base*>& list, float k);
    ~SDF_union_rounded() override;
    double eval(const meshkernel::dvec3& p) const override;
    SDF_Range evalBounds(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi) const override;
    void evalMany(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi, const meshkernel::dvec3* p, size_t n,
                  double* out) const override;
    // Grows n's own domain by k, then adds it.
    void addSDF(SDF_Base& n) override;

private:
    float k;
};

class SDF_difference : public SDF_Base {
public:
    SDF_difference(const SDF_Base& base, const SDF_Base& cut);
    ~SDF_difference() override;
    double eval(const meshkernel::dvec3& p) const override;
    SDF_Range evalBounds(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi) const override;
    void evalMany(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi, const meshkernel::dvec3* p, size_t n,
                  double* out) const override;

protected:
    const SDF_Base* base;
    const SDF_Base* cut;
};

// Smooth difference with blend radius k (k <= 0: the plain difference).
class SDF_difference_rounded : public SDF_difference {
public:
    SDF_difference_rounded(const SDF_Base& base, const SDF_Base& cut, float k);
    ~SDF_difference_rounded() override;
    double eval(const meshkernel::dvec3& p) const override;
    SDF_Range evalBounds(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi) const override;
    void evalMany(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi, const meshkernel::dvec3* p, size_t n,
                  double* out) const override;

private:
    float k;
};

class SDF_intersection : public SDF_Base {
public:
    SDF_intersection();
    SDF_intersection(const SDF_Base& a, const SDF_Base& b);
    explicit SDF_intersection(const std::vector<const SDF_Base*>& list);
    ~SDF_intersection() override;
    double eval(const meshkernel::dvec3& p) const override;
    SDF_Range evalBounds(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi) const override;
    void addSDF(SDF_Base& n);
    void updateDomain();

protected:
    std::vector<const SDF_Base*> children;
};

// Smooth intersection with blend radius k (k <= 0: the plain intersection).
class SDF_intersection_rounded : public SDF_intersection {
public:
    explicit SDF_intersection_rounded(float k);
    SDF_intersection_rounded(const SDF_Base& a, const SDF_Base& b, float k);
    SDF_intersection_rounded(const std::vector<const SDF_Base*>& list, float k);
    ~SDF_intersection_rounded() override;
    double eval(const meshkernel::dvec3& p) const override;
    SDF_Range evalBounds(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi) const override;

private:
    float k;
};

// The child placed by xf (the child's value is not rescaled).
class SDF_transform : public SDF_Base {
public:
    SDF_transform(const SDF_Base& child, const meshkernel::xform& xf);
    ~SDF_transform() override;
    double eval(const meshkernel::dvec3& p) const override;
    SDF_Range evalBounds(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi) const override;

private:
    const SDF_Base* child;
    meshkernel::XForm<double> toChild;
};

// The child grown by a radius, with rounded edges.
class SDF_Round : public SDF_Base {
public:
    SDF_Round(const SDF_Base& child, float radius);
    ~SDF_Round() override;
    double eval(const meshkernel::dvec3& p) const override;
    SDF_Range evalBounds(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi) const override;
    void evalMany(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi, const meshkernel::dvec3* p, size_t n,
                  double* out) const override;

private:
    const SDF_Base* child;
    double radius;
};

// The child raised by a smooth bump of the given height around a centre (a
// negative height adds material). Grows the child's domain to hold the bump.
class SDF_LocalAdd : public SDF_Base {
public:
    SDF_LocalAdd(SDF_Base& child, const meshkernel::point& centre, float radius, float height);
    ~SDF_LocalAdd() override;
    double eval(const meshkernel::dvec3& p) const override;
    SDF_Range evalBounds(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi) const override;

private:
    SDF_Base* child;
    meshkernel::dvec3 centre;
    double radius;
    double height;
};

// ===================================================================== helpers shared by the node units

namespace sdf_detail {

inline meshkernel::dvec3 toD(const meshkernel::point& p) { return meshkernel::dvec3(p[0], p[1], p[2]); }
inline meshkernel::point toF(const meshkernel::dvec3& p)
{
    return meshkernel::point(float(p[0]), float(p[1]), float(p[2]));
}
// Domain from a float box widened by m on every side (the zero corner when empty).
SDF_Rect3 rectFromBox(const meshkernel::Box<3, float>& b, double m);
// Centre and half diagonal of a box.
void boxCentre(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi, meshkernel::dvec3& c, double& r);
// Smallest and largest distance from q to a point of the box.
void boxDistances(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi, const meshkernel::dvec3& q, double& dmin,
                  double& dmax);

// evalMany of the combinators works through the points in chunks of at most
// this many, in arrays on the stack.
constexpr size_t kChunk = 128;
// Box of n >= 1 points.
void pointsBox(const meshkernel::dvec3* p, size_t n, meshkernel::dvec3& lo, meshkernel::dvec3& hi);
// out[j] := node.eval(p[idx[j]]) for j < m, by one evalMany over the points
// gathered into `gathered` (room for m) and their box.
void evalAt(const SDF_Base& node, const meshkernel::dvec3* p, const int* idx, size_t m, meshkernel::dvec3* gathered,
            double* out);
// True, with v, when the bounds hold one value other than zero: the node's
// value everywhere in their box.
bool knownValue(const SDF_Range& r, double& v);

}  // namespace sdf_detail

template <class Inner>
SDF_Range SDF_Base::boundsInDomain(const meshkernel::dvec3& lo, const meshkernel::dvec3& hi, double outside,
                                   Inner inner) const
{
    meshkernel::dvec3 clo, chi;
    bool inside = true;
    for (int a = 0; a < 3; ++a) {
        const double dlo = domain.origin[a], dhi = domain.origin[a] + domain.size[a];
        clo[a] = lo[a] > dlo ? lo[a] : dlo;
        chi[a] = hi[a] < dhi ? hi[a] : dhi;
        if (!(clo[a] <= chi[a])) return SDF_Range::point(outside);
        if (lo[a] < dlo || hi[a] > dhi) inside = false;
    }
    SDF_Range r = inner(clo, chi);
    if (!inside) r.include(outside);
    return r;
}
