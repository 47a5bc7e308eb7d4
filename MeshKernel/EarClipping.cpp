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
    // cut off the polygon (the grid index still lists it)
    bool removed = false;
    // a hole of one point: kept even when it looks degenerate
    bool steiner = false;
    // the list of candidate ears
    bool candidate = false;
    Node* cprev = nullptr;
    Node* cnext = nullptr;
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

        triangles.reserve(3 * (total + 2 * rings.size()));
        work_.push_back({outer, 0});
        while (!work_.empty()) {
            const Work w = work_.back();
            work_.pop_back();
            clipLinked(w.ear, w.pass);
        }
    }

private:
    struct Work {
        Node* ear;
        int pass;
    };
    std::deque<Node> pool_;
    std::vector<Work> work_;
    // Uniform grid over the nodes of the polygon being clipped, so that an ear
    // test looks only at the points near the candidate triangle.
    struct Grid {
        double x0 = 0, y0 = 0, inv = 0;
        int nx = 0, ny = 0;
        std::vector<int> start;
        std::vector<Node*> nodes;
        bool active() const { return nx > 0; }
        int cx(double x) const { return std::clamp(int((x - x0) * inv), 0, nx - 1); }
        int cy(double y) const { return std::clamp(int((y - y0) * inv), 0, ny - 1); }
    } grid_;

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
        p->removed = true;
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

    // The outline turns straight back at p (or p repeats its predecessor): no
    // triangle that is not flat can have p as a corner.
    static bool isSpike(const Node* p)
    {
        return cross(p->prev, p, p->next) == 0 &&
               (p->x - p->prev->x) * (p->next->x - p->x) + (p->y - p->prev->y) * (p->next->y - p->y) <= 0;
    }

    // Drops repeated points and spikes between start and end. A point on a
    // straight run between its neighbours stays: it is the corner of the
    // triangles beside it, and without it the triangulation would leave a crack
    // (an edge passing through the point) where walls built on the same rings
    // meet it.
    Node* filterPoints(Node* start, Node* end = nullptr)
    {
        if (!start) return start;
        if (!end) end = start;
        Node* p = start;
        bool again;
        do {
            again = false;
            if (!p->steiner && (equals(p, p->next) || isSpike(p))) {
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

    // Candidate ears: the convex vertices, in their own circular list in polygon
    // order. A reflex or flat vertex can only become convex when a neighbour is
    // cut, so the walk skips the long reflex chains instead of crossing them on
    // every round.
    static void insertCandidateBefore(Node* q, Node*& head, Node* before)
    {
        q->candidate = true;
        if (!head) {
            q->cprev = q->cnext = q;
            head = q;
            return;
        }
        if (!before) before = head;
        q->cnext = before;
        q->cprev = before->cprev;
        before->cprev->cnext = q;
        before->cprev = q;
    }
    static void removeCandidate(Node* q, Node*& head)
    {
        q->candidate = false;
        if (q->cnext == q) {
            head = nullptr;
        } else {
            q->cprev->cnext = q->cnext;
            q->cnext->cprev = q->cprev;
            if (head == q) head = q->cnext;
        }
        q->cprev = q->cnext = nullptr;
    }

    void clipLinked(Node* ear, int pass)
    {
        if (!ear) return;
        buildGrid(ear);
        Node* head = nullptr;
        {
            Node* p = ear;
            do {
                p->candidate = false;
                if (cross(p->prev, p, p->next) > 0) insertCandidateBefore(p, head, nullptr);
                p = p->next;
            } while (p != ear);
        }
        Node* polygon = ear;  // some node still in the polygon
        Node* c = head;
        Node* stop = c;
        while (polygon->prev != polygon->next) {
            if (!c) break;
            Node* prev = c->prev;
            Node* next = c->next;
            if (grid_.active() ? isEarIndexed(c) : isEar(c)) {
                emit(prev, c, next);
                Node* after = c->cnext == c ? nullptr : c->cnext;
                removeCandidate(c, head);
                removeNode(c);
                polygon = next;
                // The neighbours may have become convex.
                if (!prev->candidate && cross(prev->prev, prev, prev->next) > 0)
                    insertCandidateBefore(prev, head, after);
                if (!next->candidate && cross(next->prev, next, next->next) > 0)
                    insertCandidateBefore(next, head, after);
                // Go on after the next vertex: skipping it gives fewer slivers.
                c = next->candidate ? next->cnext : (after && after->candidate ? after : head);
                stop = c;
                continue;
            }
            c = c->cnext;
            if (c == stop) break;
        }
        if (polygon->prev == polygon->next) return;
        // No ear left: clean up, cure, or split, one stage after the other.
        Node* start = c ? c : polygon;
        if (pass == 0) {
            work_.push_back({filterPoints(start), 1});
        } else if (pass == 1) {
            work_.push_back({cureLocalIntersections(filterPoints(start)), 2});
        } else {
            splitAndClip(start);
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

    bool isEarIndexed(const Node* ear) const
    {
        const Node *a = ear->prev, *b = ear, *c = ear->next;
        if (cross(a, b, c) <= 0) return false;
        const double x0 = std::min({a->x, b->x, c->x}), x1 = std::max({a->x, b->x, c->x});
        const double y0 = std::min({a->y, b->y, c->y}), y1 = std::max({a->y, b->y, c->y});
        const int j0 = grid_.cy(y0), j1 = grid_.cy(y1);
        for (int j = j0; j <= j1; ++j) {
            // The cells of this row that the triangle reaches: the x-extent of
            // its edges clipped to the row's band.
            const double lo = std::max(y0, grid_.y0 + j / grid_.inv), hi = std::min(y1, grid_.y0 + (j + 1) / grid_.inv);
            double rx0 = x1, rx1 = x0;
            auto clip = [&](const Node* u, const Node* v) {
                double ya = u->y, yb = v->y, xa = u->x, xb = v->x;
                if (ya > yb) {
                    std::swap(ya, yb);
                    std::swap(xa, xb);
                }
                if (yb < lo || ya > hi) return;
                if (yb == ya) {
                    rx0 = std::min({rx0, xa, xb});
                    rx1 = std::max({rx1, xa, xb});
                    return;
                }
                const double ta = std::max(0.0, (lo - ya) / (yb - ya)), tb = std::min(1.0, (hi - ya) / (yb - ya));
                const double p0 = xa + (xb - xa) * ta, p1 = xa + (xb - xa) * tb;
                rx0 = std::min({rx0, p0, p1});
                rx1 = std::max({rx1, p0, p1});
            };
            clip(a, b);
            clip(b, c);
            clip(c, a);
            if (rx0 > rx1) {
                rx0 = x0;
                rx1 = x1;
            }
            const int i0 = grid_.cx(rx0), i1 = grid_.cx(rx1);
            for (int i = i0; i <= i1; ++i) {
                const int cell = j * grid_.nx + i;
                for (int k = grid_.start[size_t(cell)]; k < grid_.start[size_t(cell) + 1]; ++k) {
                    const Node* p = grid_.nodes[size_t(k)];
                    if (p->removed || p == a || p == b || p == c) continue;
                    if (p->x >= x0 && p->x <= x1 && p->y >= y0 && p->y <= y1 && !equals(p, a) &&
                        pointInTriangle(a->x, a->y, b->x, b->y, c->x, c->y, p->x, p->y) &&
                        cross(p->prev, p, p->next) <= 0)
                        return false;
                }
            }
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
    void splitAndClip(Node* start)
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

    // Indexes the polygon's nodes in a grid of about one cell per two points;
    // small polygons go without.
    void buildGrid(Node* start)
    {
        grid_.nx = grid_.ny = 0;
        size_t n = 0;
        double minX = start->x, maxX = start->x, minY = start->y, maxY = start->y;
        Node* p = start;
        do {
            ++n;
            minX = std::min(minX, p->x);
            maxX = std::max(maxX, p->x);
            minY = std::min(minY, p->y);
            maxY = std::max(maxY, p->y);
            p = p->next;
        } while (p != start);
        if (n <= 80) return;
        const double w = maxX - minX, h = maxY - minY;
        const double cell = std::sqrt(std::max(w * h, std::max(w, h) * std::max(w, h) / double(n)) * 2.0 / double(n));
        if (!(cell > 0.0) || !std::isfinite(cell)) return;
        grid_.x0 = minX;
        grid_.y0 = minY;
        grid_.inv = 1.0 / cell;
        grid_.nx = std::clamp(int(w / cell) + 1, 1, 1 << 15);
        grid_.ny = std::clamp(int(h / cell) + 1, 1, 1 << 15);
        while (double(grid_.nx) * grid_.ny > 4.0 * double(n) + 16) {
            grid_.inv *= 0.5;
            grid_.nx = std::max(1, (grid_.nx + 1) / 2);
            grid_.ny = std::max(1, (grid_.ny + 1) / 2);
        }
        grid_.start.assign(size_t(grid_.nx) * size_t(grid_.ny) + 1, 0);
        p = start;
        do {
            ++grid_.start[size_t(grid_.cy(p->y) * grid_.nx + grid_.cx(p->x)) + 1];
            p = p->next;
        } while (p != start);
        for (size_t c = 1; c < grid_.start.size(); ++c) grid_.start[c] += grid_.start[c - 1];
        grid_.nodes.assign(n, nullptr);
        std::vector<int> fill(grid_.start.begin(), grid_.start.end() - 1);
        p = start;
        do {
            grid_.nodes[size_t(fill[size_t(grid_.cy(p->y) * grid_.nx + grid_.cx(p->x))]++)] = p;
            p = p->next;
        } while (p != start);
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
