// Fixtures of the project file tests: a scene with every entity kind the file
// stores (and some it must not store), reading of bytes, and a hand-written
// encoder for files of older versions.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QtEndian>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <omp.h>
#include <vector>

#include <gtest/gtest.h>

#include "Axis3D.h"
#include "Curve3D.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "Object3D.h"
#include "Plane3D.h"
#include "note.h"
#include "documents/projectfile.h"

namespace pftest {

using meshkernel::Mesh;
using meshkernel::point;

// The tests read thousands of tiny files: with one thread the kernel's parallel
// loops over their few vertices cost no thread wake-ups (which dominate on a
// busy machine).
inline void singleThreaded()
{
    omp_set_num_threads(1);
}

struct IMDeleter {
    void operator()(WorkerDataIM* d) const
    {
        if (!d) return;
        d->discardContents();
        delete d;
    }
};
using Loaded = std::unique_ptr<WorkerDataIM, IMDeleter>;

inline Loaded readBytes(QByteArray bytes)
{
    singleThreaded();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return Loaded(readProject(buffer, QStringLiteral("memory.vsp")));
}

inline Loaded readSceneBytes(QByteArray bytes)
{
    singleThreaded();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return Loaded(readScene(buffer, QStringLiteral("memory.vsb")));
}

// A mesh with every per-vertex table the record carries and a non-standard frame.
inline Mesh* richMesh(float shift)
{
    Mesh* m = new Mesh;
    m->vertices = {{shift, 0, 0}, {shift + 1, 0, 0}, {shift + 1, 1, 0}, {shift, 1, 0.5f}};
    m->faces = {{0, 1, 2}, {0, 2, 3}};
    m->colors = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.25f, 0.5f, 0.75f}};
    m->texcoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m->values = {0.5f, -1.5f, 2.25f, 8.0f};
    m->setXref(point(shift, 2, 3), point(4, 5, 6), point(0, 1, 0), point(-1, 0, 0), point(0, 0, 1));
    return m;
}

// A plain (edge length about 1) grid of n x n quads, for the refined arches.
inline Mesh* gridMesh(int n, float spacing)
{
    Mesh* m = new Mesh;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) m->vertices.push_back(point(i * spacing, j * spacing, 0));
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            m->faces.push_back(Mesh::Face(a, b, d));
            m->faces.push_back(Mesh::Face(a, d, c));
        }
    return m;
}

// The scene objects of one saved project. Owns everything.
struct Project {
    std::vector<std::unique_ptr<Object3D>> objects;
    std::vector<std::unique_ptr<Plane3D>> planes;
    std::vector<std::unique_ptr<Axis3D>> axes;
    std::vector<std::unique_ptr<Curve3D>> curves;
    std::vector<std::unique_ptr<Marker3D>> markers;
    std::vector<std::unique_ptr<note>> notes;
    WorkerDataEM em;

    Object3D* addShell(Mesh* m, const char* name)
    {
        objects.push_back(std::make_unique<Object3D>(m, QString::fromLatin1(name), QString(), 0.8f, 0.7f, 0.6f, true));
        em.objects.append(objects.back().get());
        return objects.back().get();
    }
    Axis3D* addAxis(const char* name, point o, point dir, float length, bool measure, bool persistent)
    {
        float color[3] = {0.2f, 0.4f, 0.6f};
        axes.push_back(std::make_unique<Axis3D>(o.data(), dir.data(), length, color, 4, QString::fromLatin1(name)));
        Axis3D* a = axes.back().get();
        a->setMeasure(measure);
        a->persistent = persistent;
        em.axes.append(a);
        return a;
    }
    Curve3D* addCurve(const char* name, std::vector<point> pts, bool persistent)
    {
        float color[3] = {1.0f, 0.5f, 0.0f};
        curves.push_back(std::make_unique<Curve3D>(pts, color, QString::fromLatin1(name), false));
        Curve3D* c = curves.back().get();
        c->persistent = persistent;
        em.curves.append(c);
        return c;
    }
    Marker3D* addMarker(const char* name, point p, bool reference)
    {
        float color[3] = {0.0f, 1.0f, 0.0f};
        markers.push_back(std::make_unique<Marker3D>(p.data(), 0.5f, color, QString::fromLatin1(name), 1.0f));
        Marker3D* m = markers.back().get();
        m->setRefPoint(reference);
        em.markers.append(m);
        return m;
    }
    Plane3D* addPlane(const char* name, point o)
    {
        planes.push_back(std::make_unique<Plane3D>(o, point(0, 0, 1), point(1, 0, 0), point(0, 1, 0), 12.5f, 0.4f,
                                                   QString::fromLatin1(name), point(0.1f, 0.2f, 0.3f)));
        Plane3D* p = planes.back().get();
        em.planes.append(p);
        return p;
    }
    note* addNote(int type, int flag, const char* title, const char* text, point pos, point dir)
    {
        notes.push_back(std::make_unique<note>(type, QString::fromUtf8(title), pos));
        note* n = notes.back().get();
        n->setFlag(flag);
        n->setNoteText(QString::fromUtf8(text));
        n->setNormal(dir[0], dir[1], dir[2]);
        em.notes.append(n);
        return n;
    }
};

// Design parameters with a distinct value in every stored field.
inline ProcessPrefs distinctPrefs()
{
    ProcessPrefs p;
    float v = 0.25f;
    for (float* f : {&p.BandExternalOffset, &p.BandInternalOffset, &p.ExtensionExternalOffset,
                     &p.ExtensionInternalOffset, &p.ArmsRadius, &p.TArmsWidth2, &p.TArmsWidth4, &p.ArmMaxPathRadius,
                     &p.ArmDistanceFromRef, &p.ArmPlenkDistanceFromRef, &p.BarRadius, &p.TADBarRadius,
                     &p.RetainerExternalOffset, &p.RetainerInternalOffset, &p.RetainerSupportRadius,
                     &p.ArmsTBLowerArchRadius, &p.ArmsTBRadius, &p.FaceOffset, &p.FaceFrontalThickness,
                     &p.FaceChinThickness, &p.TRingExternalRadius, &p.TRingThickness, &p.TubeLenght, &p.TubeWidth,
                     &p.TubeFilletRadius, &p.TubeHeight, &p.TubeHoleWidth, &p.TubeHoleHeight}) {
        *f = v;
        v += 0.125f;
    }
    p.TRingType = 2;
    p.DisabledSecurityChecks = true;
    p.DisabledUndercuts = true;
    return p;
}

// ---------------------------------------------------------------- hand encoder

// Writes the bytes of the format directly (big-endian, doubles), without the
// program's writer: for files of older versions and for damaged records.
class Encoder {
public:
    Encoder() : buffer(&bytes), s(&buffer)
    {
        buffer.open(QIODevice::WriteOnly);
        s.setVersion(17);
        s.setByteOrder(QDataStream::BigEndian);
        s.setFloatingPointPrecision(QDataStream::DoublePrecision);
    }
    QByteArray bytes;
    QBuffer buffer;
    QDataStream s;

    Encoder& i32(qint32 v) { s << v; return *this; }
    Encoder& i64(qint64 v) { s << v; return *this; }
    Encoder& b(bool v) { s << v; return *this; }
    Encoder& f(double v) { s << v; return *this; }
    Encoder& pt(point p) { return f(p[0]).f(p[1]).f(p[2]); }
    Encoder& str(QString const& t) { s << t; return *this; }
    Encoder& color(QColor const& c) { s << c; return *this; }
    Encoder& raw(QByteArray const& r) { s.writeRawData(r.constData(), int(r.size())); return *this; }
    Encoder& header(int version) { return i32(qint32(0xDADAC0C0u)).i32(version); }

    // A framed record with the payload produced by fill; length as written, or
    // the given one.
    Encoder& record(int type, std::function<void(Encoder&)> fill, qint64 forcedLength = -1)
    {
        Encoder payload;
        fill(payload);
        i32(type).i64(forcedLength >= 0 ? forcedLength : payload.bytes.size());
        return raw(payload.bytes);
    }

    // A mesh payload: one triangle of the given vertices (type 2 adds the
    // reference flag).
    static void meshPayload(Encoder& e, QString const& name, std::vector<point> const& v,
                            std::vector<std::array<int, 3>> const& faces, int type)
    {
        e.str(name).i32(int(v.size()));
        for (const point& p : v) e.pt(p);
        e.i32(int(faces.size()));
        for (const auto& fc : faces) e.i32(fc[0]).i32(fc[1]).i32(fc[2]);
        e.i32(0).i32(0).i32(0);  // colours, texture coordinates, values
        e.pt(point(0, 0, 0)).pt(point(1, 0, 0)).pt(point(0, 1, 0)).pt(point(0, 0, 1)).pt(point(0, 0, 0));
        e.color(QColor(10, 20, 30)).f(0.75).b(true).b(false);
        if (type > 1) e.b(true);
    }
};

}  // namespace pftest
