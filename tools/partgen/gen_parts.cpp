// The S6604 molar tube with its cut volume, and the order plate.
#include "gen.h"

namespace partgen {

Mesh* s6604Tube()
{
    // Channel housing around the wire channel along z through (0, 0.7), and
    // the bonding base on the +x side.
    Mesh* housing = bar(point(0, 0.7f, -2.75f), point(0, 0.7f, 2.75f), point(1, 0, 0), 0.95f, 1.42f, 0.3f, 3, 6);
    Mesh* base = bar(point(1.75f, 0.7f, -2.6f), point(1.75f, 0.7f, 2.6f), point(1, 0, 0), 0.875f, 1.2f, 0.25f, 3, 6);
    Mesh* channel = bar(point(0, 0.7f, -3.5f), point(0, 0.7f, 3.5f), point(1, 0, 0), 0.36f, 0.28f, 0.05f, 2, 1);
    Mesh* tube = subtract(unite(housing, base), channel);
    fitBox(tube, point(-0.950f, -0.724f, -2.750f), point(2.625f, 2.127f, 2.750f));
    return tube;
}

Mesh* s6604Cut()
{
    Mesh* cut = bar(point(0, 0.575f, -2.85f), point(0, 0.575f, 2.85f), point(1, 0, 0), 1.05f, 1.554f, 0.2f, 3, 4);
    fitBox(cut, point(-1.050f, -0.979f, -2.850f), point(1.050f, 2.129f, 2.850f));
    return cut;
}

void generateTubesAndPlate(Writer& w)
{
    Mesh* tube = s6604Tube();
    w.closed("parts/S6604", tube);
    delete tube;
    Mesh* cut = s6604Cut();
    w.closed("parts/S6604_cut", cut);
    delete cut;

    // Order plate: two hexagonal prisms side by side (24 vertices, 40 faces).
    // Hexagon caps as four triangles each, so the plate keeps 24 vertices.
    auto hexPrism = [](float cx, float r) {
        Mesh* m = new Mesh();
        for (float y : {-0.75f, 0.75f})
            for (const point& p : circle(point(cx, y, 0), point(1, 0, 0), point(0, 0, -1), r, 6)) m->vertices.push_back(p);
        for (int j = 0; j < 6; ++j) {
            const int j1 = (j + 1) % 6;
            m->faces.push_back(Mesh::Face(j, j1, 6 + j1));
            m->faces.push_back(Mesh::Face(j, 6 + j1, 6 + j));
        }
        for (int base : {0, 6}) {
            m->faces.push_back(Mesh::Face(base + 0, base + 1, base + 2));
            m->faces.push_back(Mesh::Face(base + 0, base + 2, base + 3));
            m->faces.push_back(Mesh::Face(base + 0, base + 3, base + 4));
            m->faces.push_back(Mesh::Face(base + 0, base + 4, base + 5));
        }
        // Bottom cap faces -y, top +y.
        for (size_t f = 12; f < 16; ++f) std::swap(m->faces[f][0], m->faces[f][2]);
        if (signedVolume(*m) < 0) flip(m);
        return m;
    };
    Mesh* plate = append({hexPrism(-0.35f, 0.7f), hexPrism(1.0f, 0.6f)});
    fitBox(plate, point(-1.065f, -0.748f, -1.311f), point(1.598f, 0.751f, 1.302f));
    if (plate->vertices.size() != 24 || plate->faces.size() != 40) fail("order plate counts");
    w.closed("parts/pyrelle", plate);
    delete plate;
}

}  // namespace partgen
