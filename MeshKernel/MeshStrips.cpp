// Triangle strips (building them greedily from the faces, converting between the
// length-prefixed and the -1-terminated list forms, unpacking them into faces) and
// the triangulation of a range grid.
#include <cstdint>
#include <vector>

#include "Mesh.h"
#include "MeshRemove.h"

namespace meshkernel {

namespace {

// Gives the position of v in the face, or -1 when the face does not use it; callers check for -1
// before indexing with the result.
inline int corner_of(const Mesh::Face& f, int v)
{
    if (f[0] == v) return 0;
    if (f[1] == v) return 1;
    if (f[2] == v) return 2;
    return -1;
}

}  // namespace

// Grows one strip at a time through across_edge, starting where possible from faces with a single
// free neighbour, so that they are not left over as strips of their own. The list is built in the
// -1-terminated form and converted at the end.
void Mesh::need_tstrips()
{
    lazy_build(
        LT_TSTRIPS, false, [this] { return !tstrips.empty(); },
        [this] {
            if (!tstrips.empty() || faces.empty()) return;
            dprintf("Building triangle strips... ");
            need_across_edge();
            // across_edge is indexed by face below, so a table of another length is rebuilt by
            // force. If it still does not match, the strips stay empty.
            if (across_edge.size() != faces.size()) need_across_edge(true);
            if (across_edge.size() != faces.size()) return;

            const int nf = int(faces.size());
            // Per face: neighbours not yet in a strip, or -1 once the face is placed.
            std::vector<signed char> count(nf);
            std::vector<int> pending;
            pending.reserve(nf);
            for (int f = 0; f < nf; ++f) {
                int n = 0;
                for (int j = 0; j < 3; ++j)
                    if (across_edge[f][j] != -1) ++n;
                count[f] = static_cast<signed char>(n);
                // Used as a stack: the face that most recently fell to one free neighbour is tried
                // first.
                if (n == 1) pending.push_back(f);
            }

            // A strip of t triangles takes t + 2 indexes and a terminator, so this is enough when
            // strips average three triangles or more; shorter ones make the vector grow.
            tstrips.reserve(2 * size_t(nf));
            int next = 0, nstrips = 0;
            auto placed = [&count](int f) { return count[f] == -1; };
            // Marks c as placed and tells its free neighbours they lost one option.
            auto place = [&](int c) {
                count[c] = -1;
                for (int j = 0; j < 3; ++j) {
                    const int n = across_edge[c][j];
                    // Skips mesh borders, placed faces and faces whose count is already 0, so a
                    // count cannot slip to -1 and pass for placed.
                    if (n == -1 || count[n] < 1) continue;
                    if (--count[n] == 1) pending.push_back(n);
                }
            };

            // next steps through the face numbers one by one and each face it meets is placed, so
            // none is missed even if entries remain in pending when the loop ends.
            while (next < nf) {
                int c;
                if (!pending.empty()) {
                    c = pending.back();
                    pending.pop_back();
                } else {
                    c = next++;
                }
                // A face can wait in pending while another strip takes it, so stale entries are
                // dropped here.
                if (placed(c)) continue;

                // With no free neighbour the face becomes a strip of its own. There is nobody to
                // tell, so the mark is set directly instead of through place.
                if (count[c] == 0) {
                    tstrips.push_back(faces[c][0]);
                    tstrips.push_back(faces[c][1]);
                    tstrips.push_back(faces[c][2]);
                    tstrips.push_back(-1);
                    count[c] = -1;
                    ++nstrips;
                    continue;
                }

                // Leave c by the edge whose face is best placed to continue the strip.
                int best = 0, bestScore = -1;
                // across_edge[c][j] is the face across the edge opposite corner j. Score 0 means
                // no free face there, 1 that the strip would end after n, 2 that it can go on, and
                // 3 that it can go on and n has just two free neighbours. Ties keep the lowest j.
                for (int j = 0; j < 3; ++j) {
                    const int n = across_edge[c][j];
                    int score = 0;
                    if (n != -1 && !placed(n)) {
                        const int h = faces[c][(j + 1) % 3];
                        const int k = corner_of(faces[n], h);
                        // m is the face the strip would enter after n: the strip drops h next and
                        // leaves n by the edge opposite it.
                        const int m = k < 0 ? -1 : across_edge[n][k];
                        if (m == -1 || placed(m))
                            score = 1;
                        else if (count[n] == 2)
                            score = 3;
                        else
                            score = 2;
                    }
                    if (score > bestScore) {
                        bestScore = score;
                        best = j;
                    }
                }

                // The corners are rotated, not reordered, so the first triangle keeps the winding
                // of its face. x is the corner opposite the edge by which the strip leaves.
                int x = faces[c][best], y = faces[c][(best + 1) % 3], z = faces[c][(best + 2) % 3];
                tstrips.push_back(x);
                tstrips.push_back(y);
                // Winding alternates along a strip, so s flips between 1 and -1 to find the new
                // corner after or before y in the next face.
                int s = 1;
                for (;;) {
                    tstrips.push_back(z);
                    place(c);
                    const int cx = corner_of(faces[c], x);
                    const int cn = cx < 0 ? -1 : across_edge[c][cx];
                    if (cn == -1 || placed(cn)) break;
                    int p = corner_of(faces[cn], y);
                    if (p < 0) p = (s + 2) % 3;
                    // Adding 3 keeps the index in range when p is 0 and s is -1. From face (0, 1,
                    // 2) into (2, 1, 3), y = 1 sits at p = 1, and s = 1 picks corner 2, which is
                    // vertex 3; the strip reads 0 1 2 3.
                    const int w = faces[cn][((p + s) % 3 + 3) % 3];
                    x = y;
                    y = z;
                    z = w;
                    c = cn;
                    s = -s;
                }
                tstrips.push_back(-1);
                ++nstrips;
            }

            convert_strips(LENGTH_PREFIXED);
            dprintf("Done.\n  %d strips (Avg. length %.1f)\n", nstrips, double(float(nf) / float(nstrips)));
        });
}

// Tells the present form by the last entry, which is -1 only in the terminated form, and does
// nothing if the list already has the wanted form. A strip takes len + 1 entries either way, so
// the conversion works in place.
void Mesh::convert_strips(TstripRep rep)
{
    if (tstrips.empty()) return;
    const size_t n = tstrips.size();
    const bool terminated = tstrips.back() == -1;
    if (rep == MINUS_ONE_TERMINATED && !terminated) {
        size_t i = 0;
        while (i < n) {
            const int len = tstrips[i];
            if (len < 0 || size_t(len) >= n - i) {
                // A length running past the end (foreign data): end the list with
                // empty strips rather than read beyond it.
                for (size_t k = i; k < n; ++k) tstrips[k] = -1;
                break;
            }
            // Shifts the strip down over its length and puts the terminator in the freed slot: 3 5
            // 6 7 becomes 5 6 7 -1.
            for (int k = 0; k < len; ++k) tstrips[i + k] = tstrips[i + k + 1];
            tstrips[i + len] = -1;
            i += size_t(len) + 1;
        }
    } else if (rep == LENGTH_PREFIXED && terminated) {
        int len = 0;
        // Walks from the back because entries move up by one, into slots already read. In 5 6 7 -1
        // 8 9 1 2 -1, the inner -1 is replaced by the length 4 and the result is 3 5 6 7 4 8 9 1
        // 2.
        for (size_t i = n - 1; i-- > 0;) {
            if (tstrips[i] == -1) {
                tstrips[i + 1] = len;
                len = 0;
            } else {
                tstrips[i + 1] = tstrips[i];
                ++len;
            }
        }
        // The first strip has no terminator before it, so its length goes into the slot freed at
        // the front.
        tstrips[0] = len;
    }
}

void Mesh::unpack_tstrips()
{
    // Expects the length-prefixed form. Existing faces are never added to, so the triangles cannot
    // be doubled.
    if (tstrips.empty() || !faces.empty()) return;
    dprintf("Unpacking triangle strips... ");

    // Count first; a length running past the end of the list ends the walk.
    const size_t n = tstrips.size();
    size_t ntris = 0;
    for (size_t i = 0; i < n;) {
        const int len = tstrips[i];
        if (len < 0 || size_t(len) >= n - i) break;
        // A strip of 5 indexes holds 3 triangles; one with fewer than 3 holds none. The sum is an
        // upper bound, as invalid triangles are skipped later.
        if (len > 2) ntris += size_t(len) - 2;
        i += size_t(len) + 1;
    }
    faces.reserve(ntris);

    const int nv = int(vertices.size());
    auto valid = [nv](int v) { return v >= 0 && v < nv; };
    for (size_t i = 0; i < n;) {
        const int len = tstrips[i];
        if (len < 0 || size_t(len) >= n - i) break;
        const int* s = &tstrips[i + 1];
        for (int k = 0; k + 2 < len; ++k) {
            // Triangles naming a vertex that does not exist are left out.
            if (!valid(s[k]) || !valid(s[k + 1]) || !valid(s[k + 2])) continue;
            // Odd triangles swap their first two corners to undo the alternating winding: 0 1 2 3
            // gives (0, 1, 2) and (2, 1, 3).
            if (k & 1)
                faces.push_back(Face(s[k + 1], s[k], s[k + 2]));
            else
                faces.push_back(Face(s[k], s[k + 1], s[k + 2]));
        }
        i += size_t(len) + 1;
    }
    dprintf("Done.\n  %d triangles\n", int(faces.size()));
}

// Appends to the faces already there, and changes the grid itself by setting unusable cells to -1.
void Mesh::triangulate_grid(bool removeSlivers)
{
    dprintf("Triangulating... ");
    const int nv = int(vertices.size());
    for (int& g : grid) {
        // A vertex exactly at the origin counts as an empty cell. The range tests come first, so
        // the lookup stays inside the vertex table.
        if (g < 0 || g >= nv || vertices[g] == point(0, 0, 0)) g = -1;
    }

    const int w = gridWidth, h = gridHeight;
    // The product is taken in 64 bits, since 50000 by 50000 already exceeds a 32-bit int. A grid
    // shorter than its stated size gives no faces.
    const bool usable = w >= 2 && h >= 2 && int64_t(w) * int64_t(h) <= int64_t(grid.size());
    auto cell = [this, w](int r, int c) { return grid[size_t(r) * size_t(w) + size_t(c)]; };

    size_t count = 0;
    if (usable) {
        for (int r = 0; r < h - 1; ++r)
            for (int c = 0; c < w - 1; ++c) {
                // Counts with the same rule as the second pass: two triangles for a full cell, one
                // for three corners, none for fewer.
                const int nvalid = (cell(r, c) >= 0) + (cell(r, c + 1) >= 0) + (cell(r + 1, c) >= 0) +
                                   (cell(r + 1, c + 1) >= 0);
                if (nvalid == 4)
                    count += 2;
                else if (nvalid == 3)
                    count += 1;
            }
    }
    faces.reserve(faces.size() + count);

    if (usable) {
        for (int r = 0; r < h - 1; ++r)
            for (int c = 0; c < w - 1; ++c) {
                const int ll = cell(r, c), lr = cell(r, c + 1), ul = cell(r + 1, c), ur = cell(r + 1, c + 1);
                const int nvalid = (ll >= 0) + (lr >= 0) + (ul >= 0) + (ur >= 0);
                if (nvalid < 3) continue;
                if (nvalid == 4) {
                    const float d_lrul = dist2(vertices[lr], vertices[ul]);
                    const float d_llur = dist2(vertices[ll], vertices[ur]);
                    // Splits along the shorter diagonal, and along lr-ul when both are equal. In a
                    // grid 3 wide, a first cell with vertices 0, 1, 3 and 4 then gives (0, 1, 3)
                    // and (1, 4, 3).
                    if (!(d_lrul > d_llur)) {
                        faces.push_back(Face(ll, lr, ul));
                        faces.push_back(Face(lr, ur, ul));
                    } else {
                        faces.push_back(Face(ll, lr, ur));
                        faces.push_back(Face(ll, ur, ul));
                    }
                } else if (ll < 0) {
                    faces.push_back(Face(lr, ur, ul));
                } else if (lr < 0) {
                    faces.push_back(Face(ll, ur, ul));
                } else if (ul < 0) {
                    faces.push_back(Face(ll, lr, ur));
                } else {
                    faces.push_back(Face(ll, lr, ul));
                }
            }
    }
    dprintf("%lu faces.\n", (unsigned long)count);

    // Checks the whole face list, including faces that were there before the call. The count
    // printed above is taken before this step.
    if (removeSlivers && !faces.empty()) remove_sliver_faces(this);
    dprintf("  ");
}

}  // namespace meshkernel
