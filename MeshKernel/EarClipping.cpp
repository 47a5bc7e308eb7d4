#include "EarClipping.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

namespace meshkernel {

namespace {

struct Node {
    uint32_t i;  // index of the point over all rings
    double x, y;
    Node* prev = nullptr;
    Node* next = nullptr;
    // z-order curve position and the links of the nodes sorted along it
    int32_t z = -1;
    Node* prevZ = nullptr;
    Node* nextZ = nullptr;
    // a hole of one point: kept even when it looks degenerate
    bool steiner = false;
    Node(uint32_t idx, double px, double py) : i(idx), x(px), y(py) {}
};

// Twice the signed area of (p, q, r): positive for a left (counter-clockwise) turn.
inline double cross(const Node* p, const Node* q, const Node* r)
{
    return (q->x - p->x) * (r->y - p->y) - (q->y - p->y) * (r->x - p->x);
}
inline double cross(double px, double py, double qx, double qy, double rx, double ry)
{
    return (qx - px) * (ry - py) - (qy - py) * (rx - px);
}
inline bool equals(const Node* a, const Node* b) { return a->x == b->x && a->y == b->y; }
inline int sign(double v) { return (v > 0) - (v < 0); }

// Point (px, py) inside or on the counter-clockwise triangle a, b, c.
inline bool pointInTriangle(double ax, double ay, double bx, double by, double cx, double cy, double px, double py)
{
    return cross(ax, ay, bx, by, px, py) >= 0 && cross(bx, by, cx, cy, px, py) >= 0 &&
           cross(cx, cy, ax, ay, px, py) >= 0;
}

class EarClipper {
public:
    std::vector<uint32_t> triangles;

    void run(const std::vector<Ring2D>& rings)
    {
        size_t total = 0;
        for (const Ring2D& r : rings) {
            for (const auto& q : r)
                if (!std::isfinite(q[0]) || !std::isfinite(q[1])) return;
            total += r.size();
        }
        if (rings.empty() || rings[0].size() < 3 || total > size_t(std::numeric_limits<uint32_t>::max())) return;
        Node* outer = linkedList(rings[0], 0, true);
        if (!outer || outer->next == outer->prev) return;
        if (rings.size() > 1) outer = eliminateHoles(rings, outer);

        if (total > 80) {
            double minX = rings[0][0][0], minY = rings[0][0][1], maxX = minX, maxY = minY;
            for (const auto& q : rings[0]) {
                minX = std::min(minX, q[0]);
                minY = std::min(minY, q[1]);
                maxX = std::max(maxX, q[0]);
                maxY = std::max(maxY, q[1]);
            }
            minX_ = minX;
            minY_ = minY;
            const double size = std::max(maxX - minX, maxY - minY);
            invSize_ = size != 0.0 ? 32767.0 / size : 0.0;
        }
        triangles.reserve(3 * (total + 2 * rings.size()));
        work_.push_back({outer, 0});
        while (!work_.empty()) {
            const Work w = work_.back();
            work_.pop_back();
            earcutLinked(w.ear, w.pass);
        }
    }

private:
    struct Work {
        Node* ear;
        int pass;
    };
    std::deque<Node> pool_;
    std::vector<Work> work_;
    double minX_ = 0.0, minY_ = 0.0, invSize_ = 0.0;

    Node* insertNode(uint32_t i, double x, double y, Node* last)
    {
        pool_.emplace_back(i, x, y);
        Node* p = &pool_.back();
        if (!last) {
            p->prev = p;
            p->next = p;
        } else {
            p->next = last->next;
            p->prev = last;
            last->next->prev = p;
            last->next = p;
        }
        return p;
    }

    static void removeNode(Node* p)
    {
        p->next->prev = p->prev;
        p->prev->next = p->next;
        if (p->prevZ) p->prevZ->nextZ = p->nextZ;
        if (p->nextZ) p->nextZ->prevZ = p->prevZ;
    }

    // Circular list of the ring, counter-clockwise when wantCcw, else clockwise.
    Node* linkedList(const Ring2D& ring, uint32_t first, bool wantCcw)
    {
        const size_t n = ring.size();
        if (n == 0) return nullptr;
        double area = 0.0;
        for (size_t i = 0, j = n - 1; i < n; j = i++) area += ring[j][0] * ring[i][1] - ring[i][0] * ring[j][1];
        Node* last = nullptr;
        if ((area > 0) == wantCcw) {
            for (size_t i = 0; i < n; ++i) last = insertNode(first + uint32_t(i), ring[i][0], ring[i][1], last);
        } else {
            for (size_t i = n; i-- > 0;) last = insertNode(first + uint32_t(i), ring[i][0], ring[i][1], last);
        }
        if (last && last != last->next && equals(last, last->next)) {
            removeNode(last);
            last = last->next;
        }
        return last;
    }

    // Drops repeated and collinear points between start and end.
    Node* filterPoints(Node* start, Node* end = nullptr)
    {
        if (!start) return start;
        if (!end) end = start;
        Node* p = start;
        bool again;
        do {
            again = false;
            if (!p->steiner && (equals(p, p->next) || cross(p->prev, p, p->next) == 0)) {
                removeNode(p);
                p = end = p->prev;
                if (p == p->next) break;
                again = true;
            } else {
                p = p->next;
            }
        } while (again || p != end);
        return end;
    }

    void emit(const Node* a, const Node* b, const Node* c)
    {
        triangles.push_back(a->i);
        triangles.push_back(b->i);
        triangles.push_back(c->i);
    }

    void earcutLinked(Node* ear, int pass)
    {
        if (!ear) return;
        if (pass == 0 && invSize_ != 0.0) indexCurve(ear);
        Node* stop = ear;
        while (ear->prev != ear->next) {
            Node* prev = ear->prev;
            Node* next = ear->next;
            if (invSize_ != 0.0 ? isEarHashed(ear) : isEar(ear)) {
                emit(prev, ear, next);
                removeNode(ear);
                // Skipping the next vertex gives fewer slivers.
                ear = next->next;
                stop = next->next;
                continue;
            }
            ear = next;
            if (ear == stop) {
                if (pass == 0) {
                    work_.push_back({filterPoints(ear), 1});
                } else if (pass == 1) {
                    work_.push_back({cureLocalIntersections(filterPoints(ear)), 2});
                } else {
                    splitEarcut(ear);
                }
                break;
            }
        }
    }

    bool isEar(const Node* ear) const
    {
        const Node *a = ear->prev, *b = ear, *c = ear->next;
        if (cross(a, b, c) <= 0) return false;
        const double x0 = std::min({a->x, b->x, c->x}), x1 = std::max({a->x, b->x, c->x});
        const double y0 = std::min({a->y, b->y, c->y}), y1 = std::max({a->y, b->y, c->y});
        for (const Node* p = c->next; p != a; p = p->next) {
            if (p->x >= x0 && p->x <= x1 && p->y >= y0 && p->y <= y1 && !equals(p, a) &&
                pointInTriangle(a->x, a->y, b->x, b->y, c->x, c->y, p->x, p->y) && cross(p->prev, p, p->next) <= 0)
                return false;
        }
        return true;
    }

    bool blocks(const Node* p, const Node* a, const Node* b, const Node* c, double x0, double y0, double x1,
                double y1) const
    {
        return p != a && p != c && p->x >= x0 && p->x <= x1 && p->y >= y0 && p->y <= y1 && !equals(p, a) &&
               pointInTriangle(a->x, a->y, b->x, b->y, c->x, c->y, p->x, p->y) && cross(p->prev, p, p->next) <= 0;
    }

    bool isEarHashed(const Node* ear) const
    {
        const Node *a = ear->prev, *b = ear, *c = ear->next;
        if (cross(a, b, c) <= 0) return false;
        const double x0 = std::min({a->x, b->x, c->x}), x1 = std::max({a->x, b->x, c->x});
        const double y0 = std::min({a->y, b->y, c->y}), y1 = std::max({a->y, b->y, c->y});
        const int32_t minZ = zOrder(x0, y0), maxZ = zOrder(x1, y1);
        const Node* p = ear->prevZ;
        const Node* n = ear->nextZ;
        while (p && p->z >= minZ && n && n->z <= maxZ) {
            if (blocks(p, a, b, c, x0, y0, x1, y1)) return false;
            p = p->prevZ;
            if (blocks(n, a, b, c, x0, y0, x1, y1)) return false;
            n = n->nextZ;
        }
        while (p && p->z >= minZ) {
            if (blocks(p, a, b, c, x0, y0, x1, y1)) return false;
            p = p->prevZ;
        }
        while (n && n->z <= maxZ) {
            if (blocks(n, a, b, c, x0, y0, x1, y1)) return false;
            n = n->nextZ;
        }
        return true;
    }

    // Cuts off the crossing of two consecutive short edges (a-p and p.next-b).
    Node* cureLocalIntersections(Node* start)
    {
        if (!start) return start;
        Node* p = start;
        do {
            Node* a = p->prev;
            Node* b = p->next->next;
            if (!equals(a, b) && intersects(a, p, p->next, b) && locallyInside(a, b) && locallyInside(b, a)) {
                if (cross(a, p, b) < 0)
                    emit(a, b, p);
                else
                    emit(a, p, b);
                removeNode(p);
                removeNode(p->next);
                p = start = b;
            }
            p = p->next;
        } while (p != start);
        return filterPoints(p);
    }

    // Splits the polygon along a valid diagonal and triangulates both halves.
    void splitEarcut(Node* start)
    {
        Node* a = start;
        do {
            Node* b = a->next->next;
            while (b != a->prev) {
                if (a->i != b->i && isValidDiagonal(a, b)) {
                    Node* c = splitPolygon(a, b);
                    a = filterPoints(a, a->next);
                    c = filterPoints(c, c->next);
                    work_.push_back({a, 0});
                    work_.push_back({c, 0});
                    return;
                }
                b = b->next;
            }
            a = a->next;
        } while (a != start);
    }

    Node* eliminateHoles(const std::vector<Ring2D>& rings, Node* outer)
    {
        std::vector<Node*> queue;
        uint32_t first = uint32_t(rings[0].size());
        for (size_t h = 1; h < rings.size(); ++h) {
            Node* list = linkedList(rings[h], first, false);
            first += uint32_t(rings[h].size());
            if (!list) continue;
            if (list == list->next) list->steiner = true;
            queue.push_back(leftmost(list));
        }
        std::sort(queue.begin(), queue.end(), [](const Node* a, const Node* b) {
            if (a->x != b->x) return a->x < b->x;
            return a->y < b->y;
        });
        for (Node* hole : queue) outer = eliminateHole(hole, outer);
        return outer;
    }

    Node* eliminateHole(Node* hole, Node* outer)
    {
        Node* bridge = findHoleBridge(hole, outer);
        if (!bridge) return outer;
        Node* bridgeReverse = splitPolygon(bridge, hole);
        filterPoints(bridgeReverse, bridgeReverse->next);
        return filterPoints(bridge, bridge->next);
    }

    // A boundary point visible from the hole's leftmost point.
    Node* findHoleBridge(Node* hole, Node* outer) const
    {
        Node* p = outer;
        const double hx = hole->x, hy = hole->y;
        double qx = -std::numeric_limits<double>::infinity();
        Node* m = nullptr;
        // The nearest edge to the left of the hole point along its horizontal
        // line; its endpoint of smaller x is the first candidate.
        do {
            if (hy <= p->y && hy >= p->next->y && p->next->y != p->y) {
                const double x = p->x + (hy - p->y) * (p->next->x - p->x) / (p->next->y - p->y);
                if (x <= hx && x > qx) {
                    qx = x;
                    m = p->x < p->next->x ? p : p->next;
                    if (x == hx) return m;  // the hole touches the boundary
                }
            }
            p = p->next;
        } while (p != outer);
        if (!m) return nullptr;
        // Points inside the triangle (hole point, crossing, candidate) hide the
        // candidate; the one of smallest angle to the line is then taken.
        Node* stop = m;
        const double mx = m->x, my = m->y;
        double tanMin = std::numeric_limits<double>::infinity();
        p = m;
        do {
            if (hx >= p->x && p->x >= mx && hx != p->x &&
                pointInTriangle(hy < my ? hx : qx, hy, mx, my, hy < my ? qx : hx, hy, p->x, p->y)) {
                const double tan = std::abs(hy - p->y) / (hx - p->x);
                if (locallyInside(p, hole) &&
                    (tan < tanMin || (tan == tanMin && (p->x > m->x || (p->x == m->x && sectorContainsSector(m, p)))))) {
                    m = p;
                    tanMin = tan;
                }
            }
            p = p->next;
        } while (p != stop);
        return m;
    }

    static bool sectorContainsSector(const Node* m, const Node* p)
    {
        return cross(m->prev, m, p->prev) > 0 && cross(p->next, m, m->next) > 0;
    }

    static Node* leftmost(Node* start)
    {
        Node* p = start;
        Node* best = start;
        do {
            if (p->x < best->x || (p->x == best->x && p->y < best->y)) best = p;
            p = p->next;
        } while (p != start);
        return best;
    }

    // Joins a to b by a pair of edges: a -> b in one part and b2 -> a2 (copies)
    // in the other. Returns b2.
    Node* splitPolygon(Node* a, Node* b)
    {
        pool_.emplace_back(a->i, a->x, a->y);
        Node* a2 = &pool_.back();
        pool_.emplace_back(b->i, b->x, b->y);
        Node* b2 = &pool_.back();
        Node* an = a->next;
        Node* bp = b->prev;
        a->next = b;
        b->prev = a;
        a2->next = an;
        an->prev = a2;
        b2->next = a2;
        a2->prev = b2;
        bp->next = b2;
        b2->prev = bp;
        return b2;
    }

    bool isValidDiagonal(const Node* a, const Node* b) const
    {
        return a->next->i != b->i && a->prev->i != b->i && !intersectsPolygon(a, b) &&
               ((locallyInside(a, b) && locallyInside(b, a) && middleInside(a, b) &&
                 (cross(a->prev, a, b->prev) != 0 || cross(a, b->prev, b) != 0)) ||
                (equals(a, b) && cross(a->prev, a, a->next) < 0 && cross(b->prev, b, b->next) < 0));
    }

    static bool onSegment(const Node* p, const Node* q, const Node* r)
    {
        return q->x <= std::max(p->x, r->x) && q->x >= std::min(p->x, r->x) && q->y <= std::max(p->y, r->y) &&
               q->y >= std::min(p->y, r->y);
    }

    static bool intersects(const Node* p1, const Node* q1, const Node* p2, const Node* q2)
    {
        const int o1 = sign(cross(p1, q1, p2));
        const int o2 = sign(cross(p1, q1, q2));
        const int o3 = sign(cross(p2, q2, p1));
        const int o4 = sign(cross(p2, q2, q1));
        if (o1 != o2 && o3 != o4) return true;
        if (o1 == 0 && onSegment(p1, p2, q1)) return true;
        if (o2 == 0 && onSegment(p1, q2, q1)) return true;
        if (o3 == 0 && onSegment(p2, p1, q2)) return true;
        if (o4 == 0 && onSegment(p2, q1, q2)) return true;
        return false;
    }

    static bool intersectsPolygon(const Node* a, const Node* b)
    {
        const Node* p = a;
        do {
            if (p->i != a->i && p->next->i != a->i && p->i != b->i && p->next->i != b->i &&
                intersects(p, p->next, a, b))
                return true;
            p = p->next;
        } while (p != a);
        return false;
    }

    // The diagonal a -> b leaves a into the polygon's inside.
    static bool locallyInside(const Node* a, const Node* b)
    {
        return cross(a->prev, a, a->next) > 0 ? cross(a, b, a->next) <= 0 && cross(a, a->prev, b) <= 0
                                               : cross(a, b, a->prev) > 0 || cross(a, a->next, b) > 0;
    }

    static bool middleInside(const Node* a, const Node* b)
    {
        const Node* p = a;
        bool inside = false;
        const double px = (a->x + b->x) / 2, py = (a->y + b->y) / 2;
        do {
            if (((p->y > py) != (p->next->y > py)) && p->next->y != p->y &&
                (px < (p->next->x - p->x) * (py - p->y) / (p->next->y - p->y) + p->x))
                inside = !inside;
            p = p->next;
        } while (p != a);
        return inside;
    }

    int32_t zOrder(double x, double y) const
    {
        auto q = [this](double v, double lo) {
            const double s = (v - lo) * invSize_;
            return uint32_t(std::clamp(s, 0.0, 32767.0));
        };
        uint32_t ix = q(x, minX_), iy = q(y, minY_);
        auto spread = [](uint32_t v) {
            v = (v | (v << 8)) & 0x00FF00FF;
            v = (v | (v << 4)) & 0x0F0F0F0F;
            v = (v | (v << 2)) & 0x33333333;
            v = (v | (v << 1)) & 0x55555555;
            return v;
        };
        return int32_t(spread(ix) | (spread(iy) << 1));
    }

    void indexCurve(Node* start)
    {
        Node* p = start;
        do {
            if (p->z < 0) p->z = zOrder(p->x, p->y);
            p->prevZ = p->prev;
            p->nextZ = p->next;
            p = p->next;
        } while (p != start);
        p->prevZ->nextZ = nullptr;
        p->prevZ = nullptr;
        sortLinked(p);
    }

    // Bottom-up merge sort of the z-links by z.
    static Node* sortLinked(Node* list)
    {
        int inSize = 1;
        int numMerges;
        do {
            Node* p = list;
            list = nullptr;
            Node* tail = nullptr;
            numMerges = 0;
            while (p) {
                ++numMerges;
                Node* q = p;
                int pSize = 0;
                for (int i = 0; i < inSize; ++i) {
                    ++pSize;
                    q = q->nextZ;
                    if (!q) break;
                }
                int qSize = inSize;
                while (pSize > 0 || (qSize > 0 && q)) {
                    Node* e;
                    if (pSize != 0 && (qSize == 0 || !q || p->z <= q->z)) {
                        e = p;
                        p = p->nextZ;
                        --pSize;
                    } else {
                        e = q;
                        q = q->nextZ;
                        --qSize;
                    }
                    if (tail)
                        tail->nextZ = e;
                    else
                        list = e;
                    e->prevZ = tail;
                    tail = e;
                }
                p = q;
            }
            tail->nextZ = nullptr;
            inSize *= 2;
        } while (numMerges > 1);
        return list;
    }
};

}  // namespace

std::vector<uint32_t> earClipTriangulate(const std::vector<Ring2D>& rings)
{
    EarClipper clipper;
    clipper.run(rings);
    return std::move(clipper.triangles);
}

}  // namespace meshkernel
