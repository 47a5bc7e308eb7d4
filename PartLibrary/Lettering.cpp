/*
 * Turns a string into solid letter meshes, sets them on a plate, or cuts them into a model. layOut
 * builds one mesh per line of text, and textMesh and labelMesh merge those lines. findSupport
 * takes its letters from textMesh, places them with a single matrix and subtracts them from the
 * model. Boolean inputs stay with their owner, while joined and refill use up the meshes handed to
 * them. Each boolean result is checked before it replaces anything.
 */
#include "Lettering.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "EntityConstructor.h"
#include "MeshBooleans.h"
#include "MeshComponents.h"
#include "MeshTransforms.h"
#include "ModelBase.h"
#include "QuarnelConstructor.h"
#include "RotationBetween.h"
#include "rt/basicraytracing.h"
#include "subdiv.h"

using meshkernel::box;
using meshkernel::Mesh;
using meshkernel::point;
using meshkernel::xform;

namespace {

// The laid-out lines of a text.
struct Layout {
    // One owned mesh per line, in reading order; whoever receives the layout has to join them,
    // because the struct frees nothing.
    std::vector<Mesh*> lines;
    // Where the next glyph of the last line would start, including the gap; labelMesh uses it to
    // measure a trailing space.
    float cursor = 0.0f;
    // Set by any carriage return, even one at the end of the text.
    bool lineBreak = false;
};

// Merges the parts into a new mesh and deletes them; the vector is emptied so that no dangling
// pointer remains.
Mesh* joined(std::vector<Mesh*>& parts)
{
    Mesh* mesh = new Mesh();
    meshkernel::catMeshes(mesh, parts, true);
    parts.clear();
    return mesh;
}

// Walks the text with a cursor along x. With size 1 and glyphs 0.8 and 0.6 wide, the first moves
// the cursor to 0.4 + 0.3 = 0.7, the second is placed at 0.7 + 0.3 = 1.0, and the cursor ends at
// 0.7 + 0.6 + 0.3 = 1.6.
Layout layOut(const QString& text, float size, float scaleY, float lineStep)
{
    QuarnelConstructor library;
    Layout layout;
    std::vector<Mesh*> line;
    const float gap = 0.3f * size;
    float lineOffset = 0.0f;
    const bool scaled = !(size == 1.0f && scaleY == 1.0f);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int code = text[i].unicode();
        if (code == 13) {
            // An empty line still adds an empty mesh, so a text made only of carriage returns does
            // not count as an empty layout.
            layout.lines.push_back(joined(line));
            layout.lineBreak = true;
            lineOffset += lineStep;
            layout.cursor = 0.0f;
            continue;
        }
        if (code == 32) {
            layout.cursor += size + gap;
            continue;
        }
        Mesh* glyph = library.charModel(code);
        if (!glyph) continue;
        if (scaled) meshkernel::scale(glyph, size, scaleY, size);
        glyph->need_bbox(false);
        const float w = glyph->bbox.valid ? glyph->bbox.max[0] - glyph->bbox.min[0] : 0.0f;
        // This tests the position in the text, not the first glyph found: after a leading space
        // the first glyph takes the other branch and is shifted by the cursor.
        if (i == 0) {
            layout.cursor += w / 2 + gap;
        } else {
            meshkernel::trans(glyph, point(layout.cursor + w / 2, 0, lineOffset));
            layout.cursor += w + gap;
        }
        line.push_back(glyph);
    }
    if (!line.empty()) layout.lines.push_back(joined(line));
    if (layout.lines.size() >= 2)
        for (Mesh* m : layout.lines) {
            // Centring uses the box of the glyphs alone, so spaces at either end of a line do not
            // shift it. A single line keeps its place.
            m->need_bbox(true);
            if (m->bbox.valid) meshkernel::trans(m, point(-m->bbox.center()[0], 0, 0));
        }
    return layout;
}

// The pieces of a boolean joined into one new mesh, or null when it failed.
Mesh* booleanJoined(int op, Mesh* a, Mesh* b)
{
    std::vector<Mesh*> pieces = meshkernel::booleanMeshes(op, a, nullptr, b, nullptr);
    // An empty result counts as a failure too, so a difference that removes everything is reported
    // as null.
    if (pieces.empty()) return nullptr;
    return joined(pieces);
}

// Replaces the model's contents by the mesh's (which is deleted).
void refill(Mesh* model, Mesh* result)
{
    // Callers come here only with a finished result, which is why a failed boolean cannot leave
    // the model cleared.
    model->clear();
    meshkernel::catMeshes(model, result, true);
}

}  // namespace

Mesh* textMesh(const QString& text, float size, bool lineDirection, float depth)
{
    Layout layout = layOut(text, size, depth / 1.5f, lineDirection ? 3.5f * size : -3.5f * size);
    if (layout.lines.empty()) return nullptr;
    return joined(layout.lines);
}

Mesh* labelMesh(const QString& text, box& plateBox, float size, bool turn, bool notches)
{
    Layout layout = layOut(text, size, 1.0f, 3.5f * size);
    if (layout.lines.empty()) return nullptr;
    const float s = 0.3f * size;

    std::unique_ptr<Mesh> letters(joined(layout.lines));
    letters->need_bbox(true);
    box t = letters->bbox;
    // The plate's z range covers at least -1.5 to 1.5, so low characters do not give a lower
    // plate.
    t += point(0, 0, 1.5f);
    t += point(0, 0, -1.5f);
    // A trailing space has no geometry, so the box is stretched by hand. With size 1 and one glyph
    // 0.8 wide plus a space, the cursor is 0.7 + 1.3 = 2.0 and the box reaches x = 1.7.
    if (!text.isEmpty() && text.back() == QLatin1Char(' ')) t += point(layout.cursor - s, 0, 0);

    plateBox += point(t.min[0] - 2 * s, t.min[1] + 0.5f, t.min[2] - s);
    plateBox += point(t.max[0] + 2 * s, t.max[1] + 0.25f, t.max[2] + 2 * s);
    const box plateArea = plateBox;
    EntityConstructor factory;
    std::unique_ptr<Mesh> plate(factory.make_bbox(plateArea));
    // Scheme 0 keeps the shape; three passes turn each face into 64.
    for (int i = 0; i < 3; ++i) meshkernel::subdiv(plate.get(), 0);

    if (notches) {
        const float w = plateArea.valid ? plateArea.max[0] - plateArea.min[0] : 0.0f;
        const float h = plateArea.valid ? plateArea.max[1] - plateArea.min[1] : 0.0f;
        const float cx = plateArea.valid ? plateArea.center()[0] : plateArea.max[0];
        std::vector<float> positions;
        if (plateArea.valid) {
            positions.push_back(cx);
            // Notches sit at the centre and every 1.5 to both sides until a pair reaches or passes
            // the edge. A plate 5 wide gets offsets 0, 1.5 and 3.0: the loop stops because 3.0 is
            // not below 2.5.
            for (float previous = 0.0f; previous < w / 2;) {
                const float g = previous + 1.5f;
                positions.push_back(cx + g);
                positions.push_back(cx - g);
                previous = g;
            }
        }
        if (!positions.empty()) {
            std::vector<Mesh*> boxes;
            // Each cutter is 1 wide and goes 0.65 into the top edge. It overshoots the plate by
            // 0.1 in y and at the top, so no cutter face coincides with a plate face there.
            for (const float x : positions)
                boxes.push_back(factory.make_bbox(box(point(x - 0.5f, plateArea.max[1] - h - 0.1f, plateArea.max[2] - 0.65f),
                                                      point(x + 0.5f, plateArea.max[1] + 0.1f, plateArea.max[2] + 0.1f))));
            std::unique_ptr<Mesh> notchMesh(joined(boxes));
            Mesh* notched = booleanJoined(meshkernel::BOOL_DIFFERENCE, plate.get(), notchMesh.get());
            if (!notched) return nullptr;
            plate.reset(notched);
        }
    }

    Mesh* label = booleanJoined(meshkernel::BOOL_UNION, letters.get(), plate.get());
    if (!label) return nullptr;

    if (turn) {
        const point c = plateArea.valid ? plateArea.center() : point(0, 0, 0);
        const float e = layout.lineBreak ? 1.5f * size : 0.0f;
        // Negating both x and z is a rotation, not a reflection, so the winding stays valid. The
        // translation of twice the centre keeps the centre fixed: with c[0] = 2, x = 3 goes to 1.
        xform half;
        half(0, 0) = -1;
        half(2, 2) = -1;
        half(0, 3) = 2.0 * c[0];
        half(2, 3) = 2.0 * c[2] + e;
        meshkernel::apply_xform(label, half, true, true);
    } else {
        meshkernel::trans(label, point(0, 0, -0.2f));
    }
    return label;
}

// Expects d to have unit length, since it is used both for projections and for stepping along the
// ray. The letters' thickness runs along y and is never turned onto d, so d should lie along y.
bool findSupport(Mesh* model, const QString& text, bool keepOrientation, point d)
{
    if (!model) return false;

    // Top point and the placement point above the box centre.
    model->need_bsphere(true);
    point top(0, 0, 0);
    float best = -std::numeric_limits<float>::infinity();
    for (const point& v : model->vertices) {
        const float projection = dot(v - model->bsphere.center, d);
        if (projection > best) {
            best = projection;
            top = v;
        }
    }
    model->need_bbox(true);
    const point centre = model->bbox.valid ? model->bbox.center() : point(0, 0, 0);
    // The box centre lifted along d to the level of the top point, which itself may lie off to one
    // side.
    point placement = centre + d * dot(top - centre, d);

    // Support ray down onto the model.
    point n = d;
    bool support = false;
    {
        // The block ends the caster before refill changes the model it was built on.
        meshkernel::rtCore caster(model);
        if (caster.hit(placement + d * 20.0f, -d, 0.0f, 1e30f, false)) {
            Mesh::dprintf("Found support\n");
            n = model->trinorm(caster.getFace());
            // The ray starts 20 above the placement point, so a hit at distance 23 lowers the
            // point by 3 along d.
            placement = placement + d * (20.0f - caster.getDistance());
            support = dot(n, d) > 0.0f;
        } else {
            Mesh::dprintf("Missing support!\n");
        }
    }

    // One word per line.
    QString words = text;
    // Each space becomes a carriage return, so textMesh starts a new line for every word.
    words.replace(QLatin1Char(' '), QLatin1Char('\r'));
    std::unique_ptr<Mesh> letters(textMesh(words, 1.75f, false, 1.5f));
    if (!letters) return true;
    letters->need_bbox(true);
    const box t = letters->bbox;

    // Scale down to 0.7 of the model's width and z extent.
    const box& m = model->bbox;
    const double textWidth = double(t.max[0]) - t.min[0], textHeight = double(t.max[2]) - t.min[2];
    const double modelWidth = double(m.max[0]) - m.min[0], modelHeight = double(m.max[2]) - m.min[2];
    double s = 1.0;
    if (textWidth > 0.7 * modelWidth || textHeight > 0.7 * modelHeight) {
        const double sx = 0.7 * modelWidth / textWidth, sz = 0.7 * modelHeight / textHeight;
        // The smaller factor makes both extents fit: text 30 by 10 on a model 20 by 20 gives 14/30
        // and 14/10, so s is about 0.467. A NaN comes from 0/0, when text and model are both flat
        // in that direction, and the other factor is then used.
        s = std::isnan(sx) ? sz : std::isnan(sz) ? sx : std::min(sx, sz);
    }

    // Placement: centred, scaled, optionally turned about z, turned onto the
    // support face, moved to the placement point.
    xform placeText = xform::scaling(s, 1.0, s) * xform::translation(-t.center());
    if (!keepOrientation) placeText = xform::scaling(-1.0, -1.0, 1.0) * placeText;
    if (support) {
        bool differs = false;
        for (int i = 0; i < 3; ++i) differs = differs || std::fabs(d[i] - n[i]) > 1e-5f;
        if (differs) placeText = meshkernel::rotationBetween(d[0], d[1], d[2], n[0], n[1], n[2], 1e-6) * placeText;
    }
    placeText = xform::translation(placement) * placeText;
    meshkernel::apply_xform(letters.get(), placeText, true, true);
    meshkernel::subdiv(letters.get(), 0);
    meshkernel::subdiv(letters.get(), 0);

    if (support) {
        Mesh* engraved = booleanJoined(meshkernel::BOOL_DIFFERENCE, model, letters.get());
        if (!engraved) return false;
        refill(model, engraved);
    } else {
        // Pedestal in the text's frame, widened to reach the model's sides.
        const float fs = float(s);
        box b(point(fs * t.min[0] - 2, t.min[1], fs * t.min[2] - 2), point(fs * t.max[0] + 2, t.max[1], fs * t.max[2] + 2));
        // With letters 1.5 thick, spanning -0.75 to 0.75 along d, the pedestal spans -1.875 to
        // -0.375.
        const xform placePedestal = xform::translation(d * (-0.75f * (b.max[1] - b.min[1]))) * placeText;
        const float w = b.max[0] - b.min[0];
        float reach = 0.0f;
        {
            meshkernel::rtCore caster(model);
            const point origins[2] = {placePedestal * b.max - point(w / 2, 0, 0), placePedestal * b.min + point(w / 2, 0, 0)};
            for (const point& o : origins)
                for (const float sign : {1.0f, -1.0f})
                    if (caster.hit(o, point(sign, 0, 0), 0.0f, 1e30f, false)) {
                        const float distance = caster.getDistance();
                        if (!std::isnan(distance)) reach = std::max(reach, distance);
                    }
        }
        // Brings the half width to reach + 0.5: width 10 and reach 12 give 7.5 more on each side.
        // A negative value names a point inside the box, which leaves it unchanged.
        const float grow = reach + 0.5f - w / 2;
        b += point(b.max[0] + grow, b.max[1], b.max[2]);
        b += point(b.min[0] - grow, b.min[1], b.min[2]);
        EntityConstructor factory;
        std::unique_ptr<Mesh> pedestal(factory.make_bbox(b));
        meshkernel::apply_xform(pedestal.get(), placePedestal, true, true);
        Mesh* withPedestal = booleanJoined(meshkernel::BOOL_UNION, model, pedestal.get());
        if (!withPedestal) return false;
        refill(model, withPedestal);

        // Sinks the letters into the pedestal; in the example above they now reach down to -1.0,
        // cutting 0.625 deep.
        meshkernel::trans(letters.get(), d * -0.25f);
        Mesh* engraved = booleanJoined(meshkernel::BOOL_DIFFERENCE, model, letters.get());
        // The pedestal is already part of the model here, so this failure leaves it there without
        // text.
        if (!engraved) return false;
        refill(model, engraved);
    }
    meshkernel::closeHoles(model, true, true, 5);
    return true;
}
