// The files an export wrote, judged as a lab judges a print: each file read
// with CGAL's own reader (fitcheck::readWithCgal: points merged only where
// they are identical) and judged a solid (edge-manifold, closed, free of
// self-intersections, outward), counted in pieces, and, for the appliance's
// parts, fitted against the closed model of the arch it was designed on
// (FitCheck.h): no vertex deeper inside the model than 0.1 mm.
//
// Which file is what comes from the workflow (RealScanKit.h lists them): a
// model (the arch model the export writes, judged a solid but not fitted),
// a part (framework, arms, bars, rings, distalizer metal: rests nowhere, so
// nothing of it may lie inside the model), or a resting part (the transfer
// bites, the tray, the Melvo plate: their inner surface is the model's surface
// grown by the design's clearance, so they are fitted the same way, and where
// a design grips the model, pressing its surface in by a set amount, that
// amount is added to the limit: the model grown by it). The surfaces meant to
// rest are therefore told by the file they are in, never by guessing which
// vertices touch.
#pragma once

#include <QElapsedTimer>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "FitCheck.h"
#include "Mesh.h"
#include "SolidCheck.h"

namespace realscan {

// What a file of the export is: a model the parts are fitted against, a part
// designed on it (none of it inside), a part resting on it (pressing in by its
// grip), or a part laid out for printing away from the model (a solid in its
// pieces, not fitted).
enum class Role { Model, Part, RestingPart, LaidOut };

struct ExpectedFile {
    QString name;          // the file name the export writes
    Role role = Role::Part;
    int pieces = 1;        // how many pieces the design has in this file
    float grip = 0.0f;     // how far a resting part is meant to press into the model (mm)
    QStringList models;    // the model files it is fitted against (empty: the arch's own closed model)
};

// The verdict on one file.
struct FileVerdict {
    QString name;
    bool read = false;
    std::string solid;             // empty when it is a solid, else what it is not
    std::vector<std::size_t> pieceFaces;  // faces per piece, largest first
    fitcheck::Depth depth;         // deepest inside its model (parts)
    QString fittedOn;              // the model it was fitted against
    QString nearPart;              // the design part nearest to the deepest point
    std::string fitWhy;            // why it could not be fitted
    double limit = 0.1;
    QStringList faults;            // empty when sound

    QString line() const
    {
        QString s = name + QLatin1Char(' ');
        if (!read) return s + QStringLiteral("unreadable");
        s += solid.empty() ? QStringLiteral("solid") : QString::fromStdString(solid);
        if (pieceFaces.size() != 1) {
            QStringList sizes;
            for (std::size_t i = 0; i < pieceFaces.size() && i < 5; ++i) sizes << QString::number(pieceFaces[i]);
            s += QStringLiteral(", %1 pieces of %2 faces").arg(pieceFaces.size()).arg(sizes.join(QStringLiteral(" + ")));
        }
        if (!fittedOn.isEmpty()) {
            if (depth.deepest <= 0.0)
                s += QStringLiteral(", nothing inside %1").arg(fittedOn);
            else
                s += QStringLiteral(", deepest %1 mm inside %2 at (%3, %4, %5)%6, %7 of %8 vertices deeper than %9")
                         .arg(depth.deepest, 0, 'f', 2)
                         .arg(fittedOn)
                         .arg(depth.at[0], 0, 'f', 1)
                         .arg(depth.at[1], 0, 'f', 1)
                         .arg(depth.at[2], 0, 'f', 1)
                         .arg(nearPart.isEmpty() ? QString() : QStringLiteral(" by ") + nearPart)
                         .arg(depth.over)
                         .arg(depth.vertices)
                         .arg(limit, 0, 'f', 2);
        } else if (!fitWhy.empty()) {
            s += QStringLiteral(", not fitted: %1").arg(QString::fromStdString(fitWhy));
        }
        return s;
    }
};

// Reads a file as CGAL does; null with the reason when it cannot.
inline std::unique_ptr<meshkernel::Mesh> readFile(const QString& path, std::string* why)
{
    auto m = std::make_unique<meshkernel::Mesh>();
    if (!fitcheck::readWithCgal(path.toStdString(), *m, why)) return nullptr;
    return m;
}

// The faces of each piece (faces joined where they share an edge), largest first.
inline std::vector<std::size_t> piecesOf(const meshkernel::Mesh& m)
{
    const std::size_t nf = m.faces.size();
    std::vector<std::size_t> parent(nf);
    for (std::size_t f = 0; f < nf; ++f) parent[f] = f;
    auto root = [&](std::size_t f) {
        while (parent[f] != f) f = parent[f] = parent[parent[f]];
        return f;
    };
    std::unordered_map<std::uint64_t, std::size_t> firstOnEdge;
    firstOnEdge.reserve(nf * 2);
    for (std::size_t f = 0; f < nf; ++f)
        for (int k = 0; k < 3; ++k) {
            const std::uint64_t a = std::uint32_t(m.faces[f][k]), b = std::uint32_t(m.faces[f][(k + 1) % 3]);
            const std::uint64_t key = a < b ? (a << 32 | b) : (b << 32 | a);
            auto [it, fresh] = firstOnEdge.emplace(key, f);
            if (!fresh) parent[root(f)] = root(it->second);
        }
    std::unordered_map<std::size_t, std::size_t> faces;
    for (std::size_t f = 0; f < nf; ++f) ++faces[root(f)];
    std::vector<std::size_t> out;
    for (const auto& [r, n] : faces) out.push_back(n);
    std::sort(out.rbegin(), out.rend());
    return out;
}

// A model the parts are fitted against, read and built once.
struct FitModel {
    QString name;
    std::unique_ptr<fitcheck::Model> model;
    std::string why;
};

// Judges a file: read, solid, pieces; a part or resting part fitted against
// each of its models (the deepest counts).
inline FileVerdict judgeFile(const QString& path, const ExpectedFile& expected, const std::vector<const FitModel*>& models)
{
    FileVerdict v;
    v.name = QFileInfo(path).fileName();
    QElapsedTimer clock;
    clock.start();
    auto lap = [&](const char* what) {
        if (qEnvironmentVariableIsSet("VD_SUITE_TRACE"))
            std::printf("[judge] %s %s: %.2f s\n", qPrintable(v.name), what, clock.nsecsElapsed() / 1e9);
        clock.restart();
    };
    std::string why;
    std::unique_ptr<meshkernel::Mesh> m = readFile(path, &why);
    lap("read");
    if (!m) {
        v.faults << QStringLiteral("%1 unreadable: %2").arg(v.name, QString::fromStdString(why));
        return v;
    }
    v.read = true;
    const ::testing::AssertionResult solid = solidcheck::isSolid(m.get());
    if (!solid) v.solid = solid.message();
    lap("solid");
    v.pieceFaces = piecesOf(*m);
    lap("pieces");
    if (!v.solid.empty()) v.faults << QStringLiteral("%1 %2").arg(v.name, QString::fromStdString(v.solid));
    if (!v.pieceFaces.empty() && int(v.pieceFaces.size()) != expected.pieces)
        v.faults << QStringLiteral("%1 in %2 pieces, not %3").arg(v.name).arg(v.pieceFaces.size()).arg(expected.pieces);
    if (expected.role == Role::Model || expected.role == Role::LaidOut) return v;
    v.limit = 0.1 + double(expected.grip);
    for (const FitModel* fm : models) {
        if (!fm->model || !fm->model->valid()) {
            v.fitWhy = fm->why.empty() && fm->model ? fm->model->why() : fm->why;
            v.faults << QStringLiteral("%1 not fitted: %2").arg(v.name, QString::fromStdString(v.fitWhy));
            continue;
        }
        const fitcheck::Depth d = fm->model->depthOf(*m, v.limit);
        lap("fit");
        if (v.fittedOn.isEmpty() || d.deepest > v.depth.deepest) {
            v.depth = d;
            v.fittedOn = fm->name;
        }
    }
    if (qEnvironmentVariableIsSet("VD_SUITE_TRACE"))
        std::printf("[judge] %s: %zu faces, deepest %.3f mm inside %s\n", qPrintable(v.name), m->faces.size(),
                    v.fittedOn.isEmpty() ? 0.0 : v.depth.deepest, v.fittedOn.isEmpty() ? "nothing (not fitted)" : qPrintable(v.fittedOn));
    if (!v.fittedOn.isEmpty() && !v.depth.seats(v.limit))
        v.faults << QStringLiteral("%1 %2 mm inside %3").arg(v.name).arg(v.depth.deepest, 0, 'f', 2).arg(v.fittedOn);
    return v;
}

}  // namespace realscan
