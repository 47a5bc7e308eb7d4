// The project file: writer -> reader round trips of every entity kind, what is
// left out of the file, the record framing and skipping, the name rules and
// meshes derived for older projects, files of older versions and the older
// scene-only form.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "test_projectfile_kit.h"

using namespace pftest;

namespace {

// The three coordinates are compared with gtest's float tolerance of four units in the last place,
// so equal infinities pass and NaN fails. The checks are non-fatal and report the lines of this
// helper, so callers with several points set a SCOPED_TRACE to tell which object was being
// compared.
void expectPoint(point a, point b)
{
    EXPECT_FLOAT_EQ(a[0], b[0]);
    EXPECT_FLOAT_EQ(a[1], b[1]);
    EXPECT_FLOAT_EQ(a[2], b[2]);
}

// Searches in list order and returns the first shell of that exact, case-sensitive name. The
// pointer goes into the vector of d, so it holds only while d lives and its shell list is
// unchanged. Null means no such shell, which some tests expect, for example to show that no
// refined arch was made.
const ShellData* findShell(const WorkerDataIM& d, const char* name)
{
    for (const ShellData& e : d.shells)
        if (e.name == QLatin1String(name)) return &e;
    return nullptr;
}

// A project with every kind the file stores, and objects it must leave out.
struct FullProject : Project {
    // On each line the objects to be stored come first and the ones to be left out after them:
    // preview, displayPlane, tempAxis, tempMeasure, tempCurve and pick must not reach the file.
    // The tests compare read data with the live objects through these pointers.
    Object3D *arch, *expander, *preview;
    Plane3D *plane, *displayPlane;
    Axis3D *axis, *tempAxis, *measure, *tempMeasure;
    Curve3D *bar, *tempCurve;
    Marker3D *ref, *pick, *hole;

    // The order of the add calls matters, because records are written in list order: the tests
    // expect arch before expander and ref before hole. The left-out objects are mixed in, so a
    // filter that dropped or kept the wrong one would also shift the others.
    FullProject()
    {
        arch = addShell(richMesh(0), "upperArch");
        // The arch is made a reference model but never locked by hand, and the expander is locked
        // without being a reference model. So the round trip can show that the stored lock of the
        // arch comes from the reference state alone.
        arch->setReferenceModel(true);
        arch->setOpacity(0.5f);
        arch->setVisible(false);
        expander = addShell(richMesh(3), "expander_K5541D");
        expander->setLocked(true);
        expander->setUniformColor(QColor(200, 100, 50));
        preview = addShell(richMesh(6), "frameWork_preview");
        preview->setSavedInDocument(false);

        plane = addPlane("symmetryPlane", point(1, 2, 3));
        plane->enableGrid(true, 2.5f);
        plane->locked = true;
        plane->setAlwaysVisible(true);
        plane->setVisible(false);
        displayPlane = addPlane("YZ", point(0, 0, 0));
        displayPlane->savedInDocument = false;  // a command's reference plane, shown only

        axis = addAxis("axis_ref", point(1, 1, 1), point(0, 0, 1), 7.5f, false, true);
        axis->setAlwaysVisible(true);
        axis->locked = true;
        // The fifth argument decides between a plain axis and a measure axis, and the last one
        // whether it is stored. This one fails on the last flag only, so it must vanish from the
        // axis section without turning up among the measures.
        tempAxis = addAxis("NoteAxis", point(0, 0, 0), point(1, 0, 0), 8.0f, false, false);
        measure = addAxis("measure_0_axis", point(2, 2, 2), point(1, 0, 0), 3.25f, true, true);
        measure->setVisible(false);
        tempMeasure = addAxis("measure_1_axis", point(3, 3, 3), point(0, 1, 0), 1.0f, true, true);
        // Added as a stored measure and then cleared, so it differs from the stored measure above
        // in nothing that matters but this flag. Its name follows the same pattern, which shows
        // that the writer does not go by names.
        tempMeasure->persistent = false;

        bar = addCurve("bar_0", {point(0, 0, 0), point(1, 2, 3), point(4, 5, 6)}, true);
        bar->setThickness(3);
        bar->locked = true;
        bar->setVisible(false);
        tempCurve = addCurve("preview_curve", {point(0, 0, 0), point(1, 1, 1)}, false);

        ref = addMarker("ref_1", point(9, 8, 7), true);
        ref->setAlwaysVisible(true);
        ref->locked = true;
        pick = addMarker("pick", point(1, 1, 1), false);
        hole = addMarker("rhole_1_0.75", point(-1, -2, -3), true);
        hole->setVisible(false);

        addNote(0, 1, "Check the margin", "Too short\non the left", point(1, 2, 3), point(0, 0.6f, 0.8f));
        // Both texts are empty and the normal is the zero vector, so the note covers the smallest
        // values a note can hold. Nothing in the record may be dropped or normalised because of
        // them.
        note* bare = addNote(1, 2, "", "", point(-4, 5.5f, 6), point(0, 0, 0));
        bare->noteTitle = QString();  // never set: a null string

        em.scheme = 16;
        em.prefs = distinctPrefs();
        em.designerName = QStringLiteral("Ada Lovelace");
        em.designerEmail = QStringLiteral("ada@example.invalid");
        // Only these four order fields are set. The others keep their defaults, which the
        // byte-for-byte layout test expects as null strings and a zero flag, so setting another
        // field here means changing the order record there too. The price 99.5 has an exact binary
        // form, so it can be compared as a literal.
        em.pyrelle.orderType = 3;
        em.pyrelle.orderID = QStringLiteral("4711");
        em.pyrelle.orderStatus = QStringLiteral("State 2");
        em.pyrelle.price = 99.5f;
    }
};

TEST(ProjectFileRoundTrip, EveryStoredKindComesBackFieldByField)
{
    FullProject p;
    // The project is written to memory and read back from there, so this test does not depend on
    // the file system. The later checks index into the lists that were read, which is why each
    // size is asserted first: a wrong count ends the test before an index goes out of range.
    Loaded d = readBytes(assembleProject(p.em));
    ASSERT_FALSE(d->failed()) << d->error.toStdString();
    EXPECT_EQ(d->version, 25);

    // Shells: only the flagged ones, in snapshot order, with every table.
    ASSERT_EQ(d->shells.size(), 2u);
    const Object3D* sources[2] = {p.arch, p.expander};
    for (int i = 0; i < 2; ++i) {
        const ShellData& e = d->shells[size_t(i)];
        const Object3D* o = sources[i];
        const Mesh* src = o->getMesh();
        SCOPED_TRACE(e.name.toStdString());
        EXPECT_EQ(e.name, o->getName());
        EXPECT_EQ(e.color, o->getUniformColor());
        EXPECT_FLOAT_EQ(e.opacity, o->getOpacity());
        EXPECT_EQ(e.visible, o->isVisible());
        ASSERT_NE(e.mesh, nullptr);
        ASSERT_EQ(e.mesh->vertices.size(), src->vertices.size());
        for (size_t v = 0; v < src->vertices.size(); ++v) {
            expectPoint(e.mesh->vertices[v], src->vertices[v]);
            expectPoint(e.mesh->colors[v], src->colors[v]);
            EXPECT_FLOAT_EQ(e.mesh->values[v], src->values[v]);
            EXPECT_FLOAT_EQ(e.mesh->texcoords[v][0], src->texcoords[v][0]);
            EXPECT_FLOAT_EQ(e.mesh->texcoords[v][1], src->texcoords[v][1]);
        }
        EXPECT_EQ(e.mesh->faces, src->faces);
        expectPoint(e.mesh->getXrefO(), src->getXrefO());
        expectPoint(e.mesh->getXrefX(), src->getXrefX());
        expectPoint(e.mesh->getXrefY(), src->getXrefY());
        expectPoint(e.mesh->getXrefZ(), src->getXrefZ());
        expectPoint(e.mesh->getXrefCenterOfRotation(), src->getXrefCenterOfRotation());
        // Normals and the bounding sphere are not among the fields of a shell record, as the
        // layout test below shows. The reader has to compute them after loading the vertices and
        // faces, or the mesh would come back without them.
        EXPECT_EQ(e.mesh->normals.size(), src->vertices.size());
        EXPECT_TRUE(e.mesh->bsphere.valid);
    }
    // A reference model is stored locked as well.
    EXPECT_TRUE(d->shells[0].referenceModel);
    EXPECT_TRUE(d->shells[0].locked);
    EXPECT_FALSE(d->shells[1].referenceModel);
    EXPECT_TRUE(d->shells[1].locked);

    // Only the flagged planes.
    ASSERT_EQ(d->planes.size(), 1u);
    const PlaneData& pl = d->planes[0];
    EXPECT_EQ(pl.name, p.plane->getName());
    expectPoint(pl.origin, p.plane->getOrigin());
    expectPoint(pl.normal, p.plane->getNormal());
    expectPoint(pl.xAxis, p.plane->getXNorm());
    expectPoint(pl.yAxis, p.plane->getYNorm());
    EXPECT_FLOAT_EQ(pl.size, p.plane->getSize());
    EXPECT_FALSE(pl.visible);
    EXPECT_TRUE(pl.alwaysVisible);
    EXPECT_FLOAT_EQ(pl.opacity, p.plane->getOpacity());
    EXPECT_EQ(pl.color, p.plane->getUniformColor());
    EXPECT_TRUE(pl.gridEnabled);
    EXPECT_FLOAT_EQ(pl.gridSize, 2.5f);
    EXPECT_TRUE(pl.locked);
    // The plane record of a project has no field for the fit value, so it keeps its default of
    // zero here. The single payload test further down does bring a fit value back.
    EXPECT_EQ(pl.fitValue, 0.0);

    // Flagged plain axes and flagged measure axes, each in their own section.
    auto expectAxis = [](const AxisData& a, const Axis3D* src) {
        SCOPED_TRACE(a.name.toStdString());
        EXPECT_EQ(a.name, src->getName());
        expectPoint(a.origin, src->getOrigin());
        expectPoint(a.direction, src->getDir());
        EXPECT_FLOAT_EQ(a.length, src->getSize());
        EXPECT_EQ(a.color, src->getUniformColor());
        EXPECT_EQ(a.lineWidth, src->getThickness());
        EXPECT_EQ(a.visible, src->isVisible());
        EXPECT_EQ(a.alwaysVisible, src->isAlwaysVisible());
        EXPECT_EQ(a.locked, src->locked);
    };
    ASSERT_EQ(d->axes.size(), 1u);
    expectAxis(d->axes[0], p.axis);
    ASSERT_EQ(d->measures.size(), 1u);
    expectAxis(d->measures[0], p.measure);

    ASSERT_EQ(d->curves.size(), 1u);
    const CurveData& c = d->curves[0];
    EXPECT_EQ(c.name, QStringLiteral("bar_0"));
    ASSERT_EQ(c.points.size(), 3u);
    for (size_t i = 0; i < 3; ++i) expectPoint(c.points[i], p.bar->getPointById(int(i)));
    EXPECT_EQ(c.color, p.bar->getUniformColor());
    EXPECT_EQ(c.lineWidth, 3);
    EXPECT_FALSE(c.visible);
    EXPECT_FALSE(c.alwaysVisible);
    EXPECT_TRUE(c.locked);

    // Reference points only.
    ASSERT_EQ(d->markers.size(), 2u);
    const Marker3D* refs[2] = {p.ref, p.hole};
    for (int i = 0; i < 2; ++i) {
        const MarkerData& m = d->markers[size_t(i)];
        EXPECT_EQ(m.name, refs[i]->getName());
        expectPoint(m.position, refs[i]->getMarkerPoint());
        EXPECT_EQ(m.visible, refs[i]->isVisible());
        EXPECT_EQ(m.alwaysVisible, refs[i]->isAlwaysVisible());
        EXPECT_EQ(m.color, refs[i]->getUniformColor());
        EXPECT_EQ(m.locked, refs[i]->locked);
    }

    // Notes in list order, without scene parts.
    ASSERT_EQ(d->notes.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const note* n = d->notes[i];
        const note* src = p.notes[size_t(i)].get();
        EXPECT_EQ(n->getType(), src->getType());
        EXPECT_EQ(n->getFlag(), src->getFlag());
        EXPECT_EQ(n->getNoteTitle(), src->getNoteTitle());
        // Qt's comparison treats a null string and an empty one as equal, so the title check above
        // cannot tell them apart. This line makes sure that the null title of the second note
        // comes back null and not merely empty.
        EXPECT_EQ(n->getNoteTitle().isNull(), src->getNoteTitle().isNull());
        EXPECT_EQ(n->getNoteText(), src->getNoteText());
        expectPoint(n->getPos(), src->getPos());
        expectPoint(n->getNormal(), src->getNormal());
        EXPECT_EQ(n->label, nullptr);
        EXPECT_EQ(n->axis, nullptr);
    }

    // Design block, designer, and the order record after them.
    EXPECT_EQ(d->scheme, 16);
    EXPECT_EQ(d->prefs, p.em.prefs);
    EXPECT_EQ(d->designerName, p.em.designerName);
    EXPECT_EQ(d->designerEmail, p.em.designerEmail);
    EXPECT_EQ(d->pyrelle.orderType, 3);
    EXPECT_EQ(d->pyrelle.orderID, "4711");
    EXPECT_EQ(d->pyrelle.orderStatus, "State 2");
    EXPECT_FLOAT_EQ(d->pyrelle.price, 99.5f);
    EXPECT_TRUE(d->pyrelle.orderName.isEmpty());
}

TEST(ProjectFileRoundTrip, ScanSizedShellsComeBackExactly)
{
    // Arrays of scan size are encoded in parallel blocks: every number must land
    // in its place, in both shells and in every table.
    Project p;
    // Two shells of the same size are written so that a block that landed in the wrong shell would
    // be seen. The lower arch is raised by 1.0 in z; without that shift both meshes would hold the
    // same numbers and a swap would pass.
    for (const char* name : {"upperArch", "lowerArch"}) {
        Mesh* m = gridMesh(200, 0.37f);  // 40,401 vertices, 80,000 faces
        const size_t n = m->vertices.size();
        for (size_t i = 0; i < n; ++i) {
            const float f = float(i);
            // The numbers are derived from the vertex index, so a value that lands in a
            // neighbouring place differs from the one expected. Vertex 1000, for example, gets
            // about z = 1.0 in the upper arch and about 2.0 in the lower one, and the value 243.
            m->vertices[i][2] = 0.001f * f + (name[0] == 'l' ? 1.0f : 0.0f);
            m->colors.push_back(meshkernel::Color(f / n, 1.0f - f / n, 0.5f));
            m->texcoords.push_back(meshkernel::vec2(f / 3.0f, -f));
            m->values.push_back(f * 0.25f - 7.0f);
        }
        p.addShell(m, name);
    }
    // This has to come before assembleProject, because the thread count applies to the parallel
    // regions started after it. With a single thread the blocks would be encoded one after the
    // other and a mistake in their placement could stay hidden.
    omp_set_num_threads(4);  // other tests of this program run single-threaded
    const QByteArray bytes = assembleProject(p.em);
    Loaded d = readBytes(bytes);
    ASSERT_FALSE(d->failed()) << d->error.toStdString();
    ASSERT_EQ(d->shells.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        const Mesh* src = p.em.objects[qsizetype(k)]->getMesh();
        const Mesh* got = d->shells[k].mesh;
        ASSERT_NE(got, nullptr);
        // Exact equality is right here, unlike the tolerant checks elsewhere: floats are stored as
        // doubles, which hold each float value without loss, so narrowing them on reading gives
        // the same number back. A single misplaced or rounded element fails the whole comparison.
        EXPECT_EQ(got->vertices, src->vertices);
        EXPECT_EQ(got->faces, src->faces);
        EXPECT_EQ(got->colors, src->colors);
        EXPECT_EQ(got->texcoords, src->texcoords);
        EXPECT_EQ(got->values, src->values);
    }
}

TEST(ProjectFileRoundTrip, LeftOutObjectsLeaveNoBytes)
{
    // The same project without the objects that must not be stored gives the
    // very same file; a project without an order ends with its design block.
    FullProject full;
    Project bare;
    // Copying the worker data copies pointers to the same objects, so both projects describe
    // identical shells, axes, curves and markers. The lists are then cut down to the stored
    // objects, and a difference in the bytes can come only from an object that should have left no
    // trace.
    bare.em = full.em;
    bare.em.objects = {full.arch, full.expander};
    bare.em.axes = {full.axis, full.measure};
    bare.em.curves = {full.bar};
    bare.em.markers = {full.ref, full.hole};
    EXPECT_EQ(assembleProject(full.em), assembleProject(bare.em));
    // A default order record stands for no order. The file without it must be a true prefix of the
    // file with it, which shows that the order is appended after the design block and changes
    // nothing before it.
    bare.em.pyrelle = PyrelleData();
    const QByteArray withOrder = assembleProject(full.em), without = assembleProject(bare.em);
    EXPECT_TRUE(withOrder.startsWith(without));
    EXPECT_GT(withOrder.size(), without.size());
}

TEST(ProjectFileRoundTrip, HeaderAndRecordFramingBytes)
{
    FullProject p;
    const QByteArray bytes = assembleProject(p.em);
    const uchar* b = reinterpret_cast<const uchar*>(bytes.constData());
    // Four fixed bytes are followed by the version as a big-endian 32-bit number: 0x19 is 25. The
    // first section count therefore sits at byte 8 and the first record at byte 12.
    const uchar head[8] = {0xDA, 0xDA, 0xC0, 0xC0, 0x00, 0x00, 0x00, 0x19};
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(head), 8), bytes.left(8));
    EXPECT_EQ(qFromBigEndian<qint32>(b + 8), 2);  // flagged shells
    // Each record's length runs exactly to the next record.
    EXPECT_EQ(qFromBigEndian<qint32>(b + 12), 2);
    // A record opens with a 4-byte type and an 8-byte payload length, 12 bytes together. The first
    // record starts at byte 12, so its type is at 12, its length at 16 and its payload at 24.
    const qint64 first = qFromBigEndian<qint64>(b + 16);
    // Twelve bytes for the file header and shell count, twelve for the record header, then the
    // payload. With the payload of 528 bytes worked out below, the second record begins at byte
    // 552.
    const qint64 second = 12 + 12 + first;
    EXPECT_EQ(qFromBigEndian<qint32>(b + second), 2);
    const qint64 len2 = qFromBigEndian<qint64>(b + second + 4);
    // If the second length is right, this position is the end of the shell section, and the next
    // number is the count of planes. The project holds two planes but stores one, so the value is
    // 1 and not 2.
    EXPECT_EQ(qFromBigEndian<qint32>(b + second + 12 + len2), 1);  // the plane count
    // Every float takes 8 bytes: two meshes of 4 vertices, 4 colours, 4
    // texture coordinates (3 floats each) and 4 values, plus the frame.
    EXPECT_EQ(first, 4 + 2 * 9 + 4 + 4 * 24 + 4 + 2 * 12 + 4 + 4 * 24 + 4 + 4 * 24 + 4 + 4 * 8 + 5 * 24 + 11 + 8 + 3);
}

TEST(ProjectFileRoundTrip, SavesThroughTheFileAndReportsAFailedSave)
{
    QTemporaryDir dir;
    FullProject p;
    p.em.path = dir.filePath("case.vsp");
    // The writer reports through the object it was given: it returns the same pointer and sets its
    // saved flag. The caller must look at the flag, since the return value does not show whether
    // the save worked.
    EXPECT_EQ(workervsp(&p.em), &p.em);
    EXPECT_TRUE(p.em.saved);
    QFile f(p.em.path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), assembleProject(p.em));
    f.close();

    // The overload with a path reads the file. Its second argument has no effect on what is
    // checked here, and the result remembers the path it was loaded from.
    Loaded d(workervsp(p.em.path, QStringLiteral("ignored")));
    EXPECT_FALSE(d->failed());
    EXPECT_EQ(d->path, p.em.path);
    EXPECT_EQ(d->shells.size(), 2u);

    // A target that cannot be written: saved false.
    p.em.path = dir.filePath("missing/folder/case.vsp");
    // The flag is still true from the successful save above, so the failed save has to clear it
    // actively. If the writer only ever set it to true, the caller would take the old result for
    // the new one.
    workervsp(&p.em);
    EXPECT_FALSE(p.em.saved);
    p.em.path = dir.path();  // a folder
    workervsp(&p.em);
    EXPECT_FALSE(p.em.saved);

    Loaded missing(workervsp(dir.filePath("none.vsp"), QString()));
    EXPECT_TRUE(missing->failed());
    // A scheme of -1 means that no design block was read. A missing file must leave it that way
    // and yield no entries, so that a failed load cannot be taken for an empty project.
    EXPECT_EQ(missing->scheme, -1);
    EXPECT_FALSE(missing->hasEntries());
}

TEST(ProjectFileRoundTrip, NothingFlaggedGivesEmptySectionsAndNoDerivedMeshes)
{
    Project p;
    // The three names are those that would trigger derived meshes if the shells were stored: a
    // band is renamed and rebuilt, and an undercut calls for a refined arch. As none of them is in
    // the file, the reader has nothing to derive from and the shell list must stay empty.
    p.addShell(gridMesh(2, 1.0f), "upperArch")->setSavedInDocument(false);
    p.addShell(gridMesh(2, 1.0f), "band_0")->setSavedInDocument(false);
    p.addShell(gridMesh(2, 1.0f), "upper_undercut")->setSavedInDocument(false);
    p.addAxis("measure_0_axis", point(0, 0, 0), point(1, 0, 0), 1, true, false);
    p.addMarker("ref", point(1, 2, 3), true);
    const QByteArray bytes = assembleProject(p.em);
    // An empty section is still present as a count of zero right after the 8-byte header. Sections
    // have no tags of their own and are recognised by their order alone, so leaving out the zero
    // would make the next count be read as that of the shells.
    EXPECT_EQ(qFromBigEndian<qint32>(reinterpret_cast<const uchar*>(bytes.constData()) + 8), 0);
    Loaded d = readBytes(bytes);
    ASSERT_FALSE(d->failed()) << d->error.toStdString();
    EXPECT_TRUE(d->shells.empty());
    EXPECT_TRUE(d->measures.empty());
    // The reference point section starts right after the (empty) measure section.
    ASSERT_EQ(d->markers.size(), 1u);
    expectPoint(d->markers[0].position, point(1, 2, 3));
}

// ---------------------------------------------------------------- records of other types

// The design block as files of version v carry it (items in file order, each
// from its version on; the legacy flag in versions 8 to 18).
QByteArray designBlock(int v, int scheme, bool legacy, std::vector<double> const& values)
{
    Encoder e;
    size_t next = 0;
    // The index moves on even when the version lacks the item, so a given value always belongs to
    // the same item. Value 12, for instance, is the item that exists from version 12 on: version
    // 11 skips it, and later items still get 13, 14 and so on. The vector must hold all 28 values.
    auto real = [&](int from) {
        if (v >= from) e.f(values[next]);
        ++next;
    };
    e.i32(scheme);
    for (int i = 0; i < 6; ++i) real(5);  // items 2-7
    if (v >= 6) e.str(QStringLiteral("Designer"));
    if (v >= 7) e.str(QStringLiteral("d@example.invalid"));
    // The legacy flag exists only in this range of versions. From 19 on the ring type is stored as
    // a number further down, so the argument has no effect in older or newer files.
    if (v >= 8 && v <= 18) e.b(legacy);
    real(9);                              // 10
    for (int i = 0; i < 4; ++i) real(10); // 11-14
    if (v >= 11) e.b(true);               // 15
    real(12);                             // 16
    real(14);                             // 17
    real(14);                             // 18
    if (v >= 15) e.b(true);               // 19
    real(16);                             // 20
    real(17);                             // 21
    real(18);                             // 22
    real(18);                             // 23
    if (v >= 19) e.i32(2);                // 24
    real(20);                             // 25
    real(22);                             // 26
    for (int i = 0; i < 6; ++i) real(23); // 27-32
    real(24);                             // 33
    real(25);                             // 34
    return e.bytes;
}

// Values 1.0, 2.0, ... for the 28 float items in table order.
std::vector<double> itemValues()
{
    std::vector<double> v;
    for (int i = 1; i <= 28; ++i) v.push_back(double(i));
    return v;
}

TEST(ProjectFileRecords, UnknownTypesAreSkippedAndOldMeshRecordsLackTheReferenceFlag)
{
    using E = Encoder;
    const std::vector<point> tri = {point(0, 0, 0), point(1, 0, 0), point(0, 1, 0)};
    E e;
    // The count takes in every record of the section, also those the reader does not know. Four
    // records are announced and three shells are expected back; a reader that counted only known
    // records would run past the end of the section.
    e.header(25).i32(4);
    e.record(2, [&](E& r) { E::meshPayload(r, "a", tri, {{0, 1, 2}}, 2); });
    e.record(3, [](E& r) { r.raw(QByteArray("\x01\x02\x03\x04\x05", 5)); });  // a later kind
    e.record(1, [&](E& r) { E::meshPayload(r, "b", tri, {{0, 1, 2}}, 1); });
    // A known record that declares more than its known fields: the rest is skipped.
    e.record(2, [&](E& r) {
        // The payload is followed by 12 more bytes inside the declared length, 8 for the number
        // and 4 for the integer. The reader has to go on from the declared end of the record and
        // not from where its own fields stop, otherwise the plane count after it would be misread.
        E::meshPayload(r, "c", tri, {{0, 2, 1}}, 2);
        r.f(42.0).i32(7);
    });
    e.i32(2);  // planes: a later kind, then a plane
    e.record(9, [](E& r) { r.i32(1).i32(2); });
    e.record(1, [](E& r) {
        r.str("p").pt(point(0, 0, 0)).pt(point(0, 0, 1)).pt(point(1, 0, 0)).pt(point(0, 1, 0)).f(5).b(true).b(false);
        r.f(0.3).color(QColor(1, 2, 3)).b(false).f(5).b(false);
    });
    e.i32(0).i32(0).i32(0).i32(0).i32(0);  // axes, curves, measures, markers, notes
    const QByteArray bytes = e.bytes + designBlock(25, 7, false, itemValues());

    Loaded d = readBytes(bytes);
    ASSERT_FALSE(d->failed()) << d->error.toStdString();
    ASSERT_EQ(d->shells.size(), 3u);
    EXPECT_EQ(d->shells[0].name, QStringLiteral("a"));
    EXPECT_TRUE(d->shells[0].referenceModel);
    EXPECT_EQ(d->shells[1].name, QStringLiteral("b"));
    EXPECT_FALSE(d->shells[1].referenceModel);
    EXPECT_FALSE(d->shells[1].locked);
    EXPECT_EQ(d->shells[2].name, QStringLiteral("c"));
    // The third shell has its face wound the other way round from the first two. That shows it is
    // the record with the extra bytes that was read here, and that its own fields came through
    // unharmed.
    EXPECT_EQ(d->shells[2].mesh->faces[0], Mesh::Face(0, 2, 1));
    ASSERT_EQ(d->planes.size(), 1u);
    EXPECT_EQ(d->planes[0].color, QColor(1, 2, 3));
    EXPECT_EQ(d->scheme, 7);
}

// A curve drawn in pieces of different colours (an arm, red where it comes too
// close to the arch) keeps a colour per point after the fixed fields of its
// record; a curve of one colour writes the fixed fields only. Trailing bytes
// that are no such block are skipped as before.
TEST(ProjectFileRecords, ACurveDrawnInPiecesKeepsItsColours)
{
    const std::vector<point> line = {point(0, 0, 0), point(1, 0, 0), point(2, 0, 0)};
    const std::vector<point> pieces = {point(0, 0, 1), point(1, 0, 0), point(0, 0, 1)};
    Project p;
    const float red[3] = {1.0f, 0.0f, 0.0f};
    // The curve is built by hand because it needs a colour per point, given as points holding red,
    // green and blue. The project owns the curve, while the worker data gets only a raw pointer,
    // so the curve must be in the owning list before its address is taken.
    p.curves.push_back(std::make_unique<Curve3D>(line, pieces, red, QStringLiteral("arm_2"), false));
    p.curves.back()->persistent = true;
    p.em.curves.append(p.curves.back().get());
    p.addCurve("bar_0", line, true);
    Loaded d = readBytes(assembleProject(p.em));
    ASSERT_FALSE(d->failed()) << d->error.toStdString();
    ASSERT_EQ(d->curves.size(), 2u);
    EXPECT_EQ(d->curves[0].name, QStringLiteral("arm_2"));
    EXPECT_EQ(d->curves[0].points, line);
    EXPECT_EQ(d->curves[0].pointColors, pieces);
    EXPECT_EQ(d->curves[0].color, QColor(Qt::red));
    // A curve of one colour must come back with an empty list rather than three equal colours,
    // since the writer adds the block only for curves drawn in pieces.
    EXPECT_TRUE(d->curves[1].pointColors.empty());

    // The block by hand: its count and colours; after them, or instead of
    // them, bytes that are no such block.
    using E = Encoder;
    // Writes the fixed fields that all three hand-made curves share, with three points each. What
    // follows in each record is then the only difference between them.
    const auto fixed = [&line](E& r, const char* name) {
        r.str(name).i32(3);
        for (const point& q : line) r.pt(q);
        r.color(QColor(Qt::blue)).i32(2).b(true).b(false);
    };
    E e;
    e.header(25).i32(0).i32(0).i32(0).i32(3);  // shells, planes, axes; three curves
    e.record(1, [&](E& r) {
        fixed(r, "drawn");
        r.i32(3);
        for (const point& c : pieces) r.pt(c);
        r.i32(99);
    });
    e.record(1, [&](E& r) {
        fixed(r, "other count");
        // Two colours for three points: the count does not match, so the bytes are not taken as a
        // colour block. Accepting them would leave the last point without a colour.
        r.i32(2).pt(point(1, 0, 0)).pt(point(1, 0, 0));
    });
    e.record(1, [&](E& r) {
        fixed(r, "too short");
        // The count of three is right, but only one colour follows: 28 bytes where 76 are needed.
        // The reader has to check the remaining length of the record, or it would take its colours
        // from the next record or section.
        r.i32(3).pt(point(1, 0, 0));
    });
    e.i32(0).i32(0).i32(0);  // measures, markers, notes
    Loaded h = readBytes(e.bytes + designBlock(25, 19, false, itemValues()));
    ASSERT_FALSE(h->failed()) << h->error.toStdString();
    ASSERT_EQ(h->curves.size(), 3u);
    EXPECT_EQ(h->curves[0].pointColors, pieces);
    EXPECT_TRUE(h->curves[1].pointColors.empty());
    EXPECT_TRUE(h->curves[2].pointColors.empty());
    // Trailing bytes that are no colour block must cost only the colours. The points were read
    // before them and have to be complete in all three curves.
    for (const CurveData& c : h->curves) EXPECT_EQ(c.points, line) << c.name.toStdString();
}

TEST(ProjectFileRecords, SinglePayloadFunctions)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QDataStream s(&buffer);
        s.setVersion(17);
        PlaneData p;
        p.name = QStringLiteral("fit");
        p.origin = point(1, 2, 3);
        p.normal = point(0, 0, 1);
        p.size = 4;
        p.fitValue = 0.125;
        p.color = QColor(9, 8, 7);
        writePlaneData(s, p);
        // The header is written before the payload, when its length is not yet known, and
        // patchRecordLength fills it in afterwards. One 32-bit number follows here, so the length
        // read back below is 4.
        writeRecordHeader(s, 5);
        s << qint32(1);
        patchRecordLength(s);
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream s(&buffer);
    s.setVersion(17);
    PlaneData p;
    // The payload must be consumed exactly. The record header is read from the same stream
    // straight after it, so one byte too many or too few would show up as a wrong type and length
    // below.
    ASSERT_TRUE(readPlaneData(s, p));
    EXPECT_EQ(p.name, QStringLiteral("fit"));
    expectPoint(p.origin, point(1, 2, 3));
    EXPECT_EQ(p.fitValue, 0.125);
    EXPECT_EQ(p.color, QColor(9, 8, 7));
    int type = 0;
    EXPECT_EQ(readRecordHeader(s, 1, type), 4);  // a later kind: its length to skip
    EXPECT_EQ(type, 5);
}

// ---------------------------------------------------------------- name rules and derived meshes

TEST(ProjectFileDerived, BandsAreRenamedAndRebuiltAndUndercutsBringRefinedArches)
{
    Project p;
    p.addShell(gridMesh(4, 0.5f), "upperArch");
    p.addShell(gridMesh(4, 0.5f), "lowerArch");
    p.addShell(gridMesh(3, 1.0f), "band_0");
    p.addShell(gridMesh(3, 1.0f), "band_2");
    p.addShell(gridMesh(1, 1.0f), "upper_undercut");
    Loaded d = readBytes(assembleProject(p.em));
    ASSERT_FALSE(d->failed()) << d->error.toStdString();

    // The stored shells band_0 and band_2 come back under the names selection_0 and selection_2
    // and are hidden. The names band_0 and band_2 then belong to newly built meshes, so a lookup
    // by the old name finds a different shell than the one that was saved.
    const ShellData* sel0 = findShell(*d, "selection_0");
    const ShellData* sel2 = findShell(*d, "selection_2");
    ASSERT_TRUE(sel0 && sel2);
    EXPECT_FALSE(sel0->visible);
    EXPECT_FALSE(sel2->visible);
    const ShellData* band0 = findShell(*d, "band_0");
    const ShellData* band2 = findShell(*d, "band_2");
    ASSERT_TRUE(band0 && band2);
    EXPECT_EQ(band0->color, QColor(0, 0, 255));
    EXPECT_EQ(band2->color, QColor(0, 255, 255));
    EXPECT_TRUE(band0->visible);
    EXPECT_FLOAT_EQ(band0->opacity, 1.0f);
    // The grid of 3 by 3 squares has 18 triangles, and one Loop step splits each into four, which
    // gives 72.
    EXPECT_EQ(band0->mesh->faces.size(), 4 * sel0->mesh->faces.size());  // one Loop step

    const ShellData* upper = findShell(*d, "upper_refined");
    ASSERT_NE(upper, nullptr);
    // Only an upper undercut is stored, so only the upper arch is refined, although both arches
    // are in the project.
    EXPECT_EQ(findShell(*d, "lower_refined"), nullptr);
    EXPECT_FALSE(upper->visible);
    EXPECT_EQ(upper->color, QColor(230, 230, 230));
    EXPECT_LE(upper->mesh->stat(Mesh::StatOpMean, Mesh::StatValEdgeLength), 0.195f);
    // The 4 by 4 grid has 32 triangles with a mean edge of about 0.56. Each midpoint step halves
    // the edges and makes four triangles of one: 0.28 is still too long, 0.14 is below the limit
    // of 0.195, so the result has 32 times 16, or 512, triangles.
    EXPECT_EQ(upper->mesh->faces.size(), 32u * 16u);  // two midpoint steps from 0.5

    // Order: stored shells first, then bands, then refined arches.
    ASSERT_EQ(d->shells.size(), 8u);
    EXPECT_EQ(d->shells[5].name, QStringLiteral("band_0"));
    EXPECT_EQ(d->shells[7].name, QStringLiteral("upper_refined"));
}

TEST(ProjectFileDerived, ThreePartSelectionsNameTheBandAndRefineBothArches)
{
    Project p;
    p.addShell(gridMesh(2, 0.3f), "upperArch");
    p.addShell(gridMesh(2, 0.3f), "lowerArch");
    // The name falls into three parts at its underscores. It needs no renaming, its band keeps
    // both trailing parts, and unlike the two-part names in the test above it calls for both
    // refined arches without any undercut shell in the file.
    p.addShell(gridMesh(2, 1.0f), "selection_3_x");
    Loaded d = readBytes(assembleProject(p.em));
    ASSERT_FALSE(d->failed()) << d->error.toStdString();
    const ShellData* band = findShell(*d, "band_3_x");
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->color, QColor(0, 255, 255));
    EXPECT_NE(findShell(*d, "upper_refined"), nullptr);
    EXPECT_NE(findShell(*d, "lower_refined"), nullptr);
}

TEST(ProjectFileDerived, ANearlyDegenerateSelectionStillGivesAFiniteBand)
{
    // An edge 5e-20 long makes the kernel's vertex normal not a number, and
    // tangential smoothing with it: the band keeps those vertices where stored.
    Mesh* m = new Mesh;
    // Vertices 1 and 3 are almost the same point, so both triangles are valid by their indices
    // while the first has practically no area. Nothing in the file itself is out of order; the
    // trouble appears only when the band is computed from it.
    m->vertices = {point(0, 0, 0), point(1, 0, 0), point(0, 1, 0), point(1, 5.42101e-20f, 0)};
    m->faces = {Mesh::Face(0, 1, 3), Mesh::Face(0, 3, 2)};
    Project p;
    p.addShell(m, "selection_1_3");
    Loaded d = readBytes(assembleProject(p.em));
    ASSERT_FALSE(d->failed()) << d->error.toStdString();
    const ShellData* band = findShell(*d, "band_1_3");
    ASSERT_NE(band, nullptr);
    ASSERT_FALSE(band->mesh->vertices.empty());
    for (const point& q : band->mesh->vertices)
        EXPECT_TRUE(std::isfinite(q[0]) && std::isfinite(q[1]) && std::isfinite(q[2]));
}

TEST(ProjectFileDerived, AHugeCoarseArchIsRefinedWithinBounds)
{
    // One triangle a kilometre wide: refining it down to 0.195 mm would need
    // billions of faces; the reader stops after a few rounds.
    Project p;
    p.addShell(gridMesh(1, 900000.0f), "upperArch");
    p.addShell(gridMesh(1, 1.0f), "upper_undercut");
    Loaded d = readBytes(assembleProject(p.em));
    ASSERT_FALSE(d->failed());
    const ShellData* upper = findShell(*d, "upper_refined");
    ASSERT_NE(upper, nullptr);
    // The arch starts with two triangles and each round multiplies them by four, so 256 stands for
    // at most four rounds. Without such a limit the edge length alone would decide, and memory
    // would run out long before it was reached.
    EXPECT_LE(upper->mesh->faces.size(), 2u * 256u);
}

// ---------------------------------------------------------------- older versions

QByteArray olderFile(int v, bool legacy, bool withMarker)
{
    Encoder e;
    // The five zeros are the empty shell, plane, axis, curve and measure sections, which every
    // version used with this helper has. The marker section follows as a count of zero or one
    // record.
    e.header(v).i32(0).i32(0).i32(0).i32(0).i32(0);
    if (withMarker) {
        e.i32(1).record(1, [](Encoder& r) {
            r.str("ref").pt(point(1, 2, 3)).b(true).b(false).color(QColor(0, 255, 0)).b(false);
        });
    } else {
        e.i32(0);
    }
    // The section of notes exists from version 12 on. Writing its count into an older file would
    // shift the design block by four bytes, and the zero would be read as the scheme.
    if (v >= 12) e.i32(0);
    return e.bytes + designBlock(v, 5, legacy, itemValues());
}

TEST(ProjectFileVersions, OlderDesignBlocksAreReadWithTheirConversions)
{
    struct Case {
        int version;
        bool legacy;
        std::function<void(const ProcessPrefs&)> check;
    };
    // Stored values: BandExternalOffset 1, BandInternalOffset 2, ArmsRadius 3,
    // ArmDistanceFromRef 4, ArmMaxPathRadius 5, BarRadius 6, ArmPlenk 7,
    // Retainer 8-10, ArmsTBLowerArchRadius 11, ArmsTBRadius 12, Extension 13-14,
    // TArmsWidth2 15, FaceOffset 16, FaceFrontal 17, FaceChin 18, TArmsWidth4 19,
    // TRingExternalRadius 20, tube 21-26, TRingThickness 27, TADBarRadius 28.
    const std::vector<Case> cases = {
        {5, false,
         [](const ProcessPrefs& p) {
             EXPECT_EQ(p.BarRadius, 6);
             EXPECT_EQ(p.ArmPlenkDistanceFromRef, -1);
             EXPECT_EQ(p.ExtensionExternalOffset, 1);  // from the band offsets
             EXPECT_EQ(p.ExtensionInternalOffset, 2);
             EXPECT_EQ(p.TRingType, 0);
             EXPECT_EQ(p.TRingExternalRadius, 2.15f);
         }},
        {10, true,
         [](const ProcessPrefs& p) {
             EXPECT_EQ(p.TRingType, 1);  // the legacy flag
             EXPECT_EQ(p.ArmsTBLowerArchRadius, 11);
             EXPECT_FALSE(p.DisabledSecurityChecks);
             EXPECT_EQ(p.ArmsTBRadius, -1);
         }},
        {11, false,
         [](const ProcessPrefs& p) {
             EXPECT_TRUE(p.DisabledSecurityChecks);
             EXPECT_EQ(p.TRingType, 0);
         }},
        {13, false,
         [](const ProcessPrefs& p) {
             EXPECT_EQ(p.ArmsTBRadius, 12);
             EXPECT_EQ(p.ExtensionExternalOffset, 1);
             EXPECT_EQ(p.ExtensionInternalOffset, 2);
         }},
        {17, true,
         [](const ProcessPrefs& p) {
             EXPECT_EQ(p.ExtensionExternalOffset, 13);
             EXPECT_TRUE(p.DisabledUndercuts);
             EXPECT_EQ(p.TArmsWidth2, 15);
             EXPECT_EQ(p.TArmsWidth4, 15);  // takes the value of TArmsWidth2
             EXPECT_EQ(p.FaceOffset, 16);
             EXPECT_EQ(p.FaceFrontalThickness, -1);
             EXPECT_EQ(p.TRingType, 1);
         }},
        {19, false,
         [](const ProcessPrefs& p) {
             EXPECT_EQ(p.TRingType, 2);  // stored from 19 on
             EXPECT_EQ(p.TArmsWidth4, 15);
             EXPECT_EQ(p.FaceChinThickness, 18);
         }},
        {20, false,
         [](const ProcessPrefs& p) {
             EXPECT_EQ(p.TArmsWidth4, 19);
             EXPECT_EQ(p.TRingExternalRadius, 2.15f);
             EXPECT_EQ(p.TRingThickness, 1.0f);
         }},
        {23, false,
         [](const ProcessPrefs& p) {
             EXPECT_EQ(p.TRingExternalRadius, 20);
             EXPECT_EQ(p.TubeLenght, 21);
             EXPECT_EQ(p.TubeHoleHeight, 26);
             EXPECT_EQ(p.TRingThickness, 1.0f);
             EXPECT_EQ(p.TADBarRadius, -1);
         }},
        {24, false,
         [](const ProcessPrefs& p) {
             EXPECT_EQ(p.TRingThickness, 27);
             EXPECT_EQ(p.TADBarRadius, -1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // Each version is read with an empty and with a filled marker section. The design block
        // has to be found in both cases, although it starts at a different place.
        for (bool withMarker : {false, true}) {
            Loaded d = readBytes(olderFile(c.version, c.legacy, withMarker));
            ASSERT_FALSE(d->failed()) << d->error.toStdString();
            EXPECT_EQ(d->version, c.version);
            EXPECT_EQ(d->scheme, 5);
            EXPECT_EQ(d->markers.size(), withMarker ? 1u : 0u);
            EXPECT_EQ(d->prefs.BandExternalOffset, 1);
            EXPECT_EQ(d->designerName, c.version >= 6 ? QStringLiteral("Designer") : QString());
            c.check(d->prefs);
        }
    }
}

TEST(ProjectFileVersions, BeforeVersionFiveOnlyTheSchemeIsStored)
{
    Encoder e;
    // The six zeros are the empty sections from shells to reference points, and 42 is the scheme,
    // with which the file ends. There is no count of notes and no parameter, so the reader must
    // stop there without reporting a failure.
    e.header(4).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(42);
    Loaded d = readBytes(e.bytes);
    ASSERT_FALSE(d->failed()) << d->error.toStdString();
    EXPECT_EQ(d->scheme, 42);
    ProcessPrefs expected;
    expected.TRingType = 0;  // no legacy flag before version 8: ring type 0
    EXPECT_EQ(d->prefs, expected);
}

TEST(ProjectFileVersions, ANewerVersionIsReadAsFarAsKnown)
{
    WorkerDataEM em;
    em.scheme = 12;
    em.prefs = distinctPrefs();
    QByteArray bytes = assembleProject(em);
    // The version is big-endian, so byte 7 is its lowest byte and the change turns 25 into 26. The
    // project has no order, so the extra bytes come directly after the design block, where a later
    // version would add its own items.
    bytes[7] = char(26);
    Encoder extra;
    extra.f(3.5).str("a later item");
    Loaded d = readBytes(bytes + extra.bytes);
    ASSERT_FALSE(d->failed()) << d->error.toStdString();
    EXPECT_EQ(d->version, 26);
    EXPECT_EQ(d->prefs, em.prefs);
}

// ---------------------------------------------------------------- scene-only form

TEST(ProjectFileSceneOnly, WrittenWithVersionFourAndReadByBothReaders)
{
    FullProject p;
    QTemporaryDir dir;
    p.em.path = dir.filePath("scene.vsb");
    workervsb(&p.em);
    ASSERT_TRUE(p.em.saved);
    const QByteArray bytes = assembleScene(p.em);
    EXPECT_EQ(qFromBigEndian<qint32>(reinterpret_cast<const uchar*>(bytes.constData()) + 4), 4);
    // Nothing after the reference points: notes and design block are absent.
    EXPECT_EQ(assembleProject(p.em).left(bytes.size()).mid(8), bytes.mid(8));

    Loaded scene(workervsb(p.em.path, QString()));
    ASSERT_FALSE(scene->failed()) << scene->error.toStdString();
    EXPECT_EQ(scene->scheme, -1);
    EXPECT_EQ(scene->shells.size(), 2u);
    EXPECT_EQ(scene->measures.size(), 1u);
    EXPECT_EQ(scene->markers.size(), 2u);

    // The project reader takes it too (it ends before the design block).
    Loaded project = readBytes(bytes);
    ASSERT_FALSE(project->failed()) << project->error.toStdString();
    // The scheme and the parameters stay at -1 because the file stops before they would begin. The
    // project reader has to take that early end as a complete file and keep the scene objects it
    // has already read.
    EXPECT_EQ(project->scheme, -1);
    EXPECT_EQ(project->markers.size(), 2u);
    EXPECT_EQ(project->prefs.BandExternalOffset, -1);
}

TEST(ProjectFileSceneOnly, VersionsBeforeFourHaveNoMeasuresOrReferencePoints)
{
    Encoder e;
    // After the curve there is nothing more, not even a count of zero. The reader has to decide
    // from version 3 that no measure or marker section follows; trying to read a count would run
    // into the end of the data.
    e.header(3).i32(0).i32(0).i32(0).i32(1);
    e.record(1, [](Encoder& r) {
        r.str("curve").i32(2).pt(point(0, 0, 0)).pt(point(1, 1, 1)).color(QColor(1, 1, 1)).i32(2).b(true).b(false);
    });
    Loaded d = readSceneBytes(e.bytes);
    ASSERT_FALSE(d->failed()) << d->error.toStdString();
    ASSERT_EQ(d->curves.size(), 1u);
    EXPECT_EQ(d->curves[0].points.size(), 2u);
}

// ---------------------------------------------------------------- the file as described

// Design parameters holding 1, 2, ... 28 in the order of the float items of the
// design block, the ring type 2 and both flags set: what designBlock() encodes
// from itemValues().
ProcessPrefs prefsOfItems()
{
    ProcessPrefs p;
    float v = 1.0f;
    // The list follows the order of the items in the file, which need not be the order of the
    // members in the struct. It has to stay in step with designBlock: the twelfth entry gets 12,
    // the same number the twelfth float item is written with. Entries swapped here would make the
    // layout test fail without any fault in the writer.
    for (float* f : {&p.BandExternalOffset, &p.BandInternalOffset, &p.ArmsRadius, &p.ArmDistanceFromRef,
                     &p.ArmMaxPathRadius, &p.BarRadius, &p.ArmPlenkDistanceFromRef, &p.RetainerExternalOffset,
                     &p.RetainerInternalOffset, &p.RetainerSupportRadius, &p.ArmsTBLowerArchRadius, &p.ArmsTBRadius,
                     &p.ExtensionExternalOffset, &p.ExtensionInternalOffset, &p.TArmsWidth2, &p.FaceOffset,
                     &p.FaceFrontalThickness, &p.FaceChinThickness, &p.TArmsWidth4, &p.TRingExternalRadius,
                     &p.TubeLenght, &p.TubeWidth, &p.TubeHeight, &p.TubeFilletRadius, &p.TubeHoleWidth,
                     &p.TubeHoleHeight, &p.TRingThickness, &p.TADBarRadius}) {
        *f = v;
        v += 1.0f;
    }
    p.TRingType = 2;
    p.DisabledSecurityChecks = true;
    p.DisabledUndercuts = true;
    return p;
}

// Where two byte strings first differ, for a readable failure.
qsizetype firstDifference(QByteArray const& a, QByteArray const& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i]) return i;
    return a.size() == b.size() ? -1 : n;
}

TEST(ProjectFileLayout, TheWriterLaysOutEveryRecordFieldByField)
{
    // The writer's bytes against the format encoded field by field by hand: a
    // field written out of order, with another type or in another section
    // would still read back through the program's own reader.
    FullProject p;
    p.em.prefs = prefsOfItems();
    p.em.scheme = 16;
    p.em.designerName = QStringLiteral("Designer");
    p.em.designerEmail = QStringLiteral("d@example.invalid");

    using E = Encoder;
    E e;
    e.header(25);
    e.i32(2);
    for (Object3D* o : {p.arch, p.expander}) {
        e.record(2, [o](E& r) {
            const Mesh* m = o->getMesh();
            r.str(o->getName()).i32(int(m->vertices.size()));
            for (const point& v : m->vertices) r.pt(v);
            r.i32(int(m->faces.size()));
            for (const Mesh::Face& f : m->faces) r.i32(f[0]).i32(f[1]).i32(f[2]);
            r.i32(int(m->colors.size()));
            for (const meshkernel::Color& c : m->colors) r.f(c[0]).f(c[1]).f(c[2]);
            r.i32(int(m->texcoords.size()));
            // Texture coordinates have two components in memory but three in the file, the third
            // always written as zero. Leaving it out would shorten each entry by 8 bytes and shift
            // everything after it.
            for (const auto& t : m->texcoords) r.f(t[0]).f(t[1]).f(0.0);
            r.i32(int(m->values.size()));
            for (float v : m->values) r.f(v);
            r.pt(m->getXrefO()).pt(m->getXrefX()).pt(m->getXrefY()).pt(m->getXrefZ());
            r.pt(m->getXrefCenterOfRotation());
            r.color(o->getUniformColor()).f(o->getOpacity()).b(o->isVisible());
            // The lock flag is the lock or the reference state, as the arch is a reference model
            // that was never locked itself. The reference flag comes last, which is what sets this
            // record type 2 apart from type 1.
            r.b(o->isLocked() || o->isReferenceModel()).b(o->isReferenceModel());
        });
    }
    e.i32(1).record(1, [&p](E& r) {
        Plane3D* pl = p.plane;
        r.str(pl->getName()).pt(pl->getOrigin()).pt(pl->getNormal()).pt(pl->getXNorm()).pt(pl->getYNorm());
        r.f(pl->getSize()).b(false).b(true).f(pl->getOpacity()).color(pl->getUniformColor());
        r.b(true).f(2.5).b(true);
    });
    // Returns a function that writes one axis, so that the axis and the measure section can use
    // the same layout. The pointer is captured by value, because the parameter is gone by the time
    // the record is written.
    auto axis = [](Axis3D* a) {
        return [a](E& r) {
            r.str(a->getName()).pt(a->getOrigin()).pt(a->getDir()).f(a->getSize()).color(a->getUniformColor());
            r.i32(a->getThickness()).b(a->isVisible()).b(a->isAlwaysVisible()).b(a->locked);
        };
    };
    e.i32(1).record(1, axis(p.axis));
    e.i32(1).record(1, [&p](E& r) {
        r.str("bar_0").i32(3).pt(point(0, 0, 0)).pt(point(1, 2, 3)).pt(point(4, 5, 6));
        r.color(p.bar->getUniformColor()).i32(3).b(false).b(true);
    });
    e.i32(1).record(1, axis(p.measure));
    e.i32(2);
    for (Marker3D* m : {p.ref, p.hole}) {
        e.record(1, [m](E& r) {
            r.str(m->getName()).pt(m->getMarkerPoint()).b(m->isVisible()).b(m->isAlwaysVisible());
            r.color(m->getUniformColor()).b(m->locked);
        });
    }
    e.i32(2);
    // Notes are stored bare after their count, without the type and length that precede every
    // other kind. Type and flag come first, then title, position and normal, and the text last.
    // Because there is no length to go by, a reader cannot skip a note it does not know.
    e.i32(0).i32(1).str("Check the margin").pt(point(1, 2, 3)).pt(point(0, 0.6f, 0.8f)).str("Too short\non the left");
    const note* bare = p.notes[1].get();  // a null title
    e.i32(1).i32(2).str(bare->getNoteTitle()).pt(point(-4, 5.5f, 6)).pt(point(0, 0, 0)).str(bare->getNoteText());
    // The order record follows the design block: type, name, tubes, id, flag,
    // state, price, currency.
    Encoder order;
    // The unset fields are null strings and not empty ones. The two are stored differently, as the
    // null title that survives the round trip shows, so an empty literal would not give the
    // expected bytes.
    order.record(3, [](E& r) { r.i32(3).str(QString()).str(QString()).str("4711").i32(0).str("State 2").f(99.5).str(QString()); });
    const QByteArray expected = e.bytes + designBlock(25, 16, false, itemValues()) + order.bytes;

    const QByteArray written = assembleProject(p.em);
    EXPECT_EQ(firstDifference(written, expected), -1) << written.size() << " bytes written, " << expected.size()
                                                      << " expected";
}

TEST(ProjectFileLayout, EveryVersionReadsTheDesignItemsItCarries)
{
    // Each float item of the design block with the first version that stores
    // it, in file order (the values 1, 2, ... of itemValues()).
    struct Item {
        float ProcessPrefs::*field;
        int from;
    };
    const Item items[] = {
        {&ProcessPrefs::BandExternalOffset, 5},     {&ProcessPrefs::BandInternalOffset, 5},
        {&ProcessPrefs::ArmsRadius, 5},             {&ProcessPrefs::ArmDistanceFromRef, 5},
        {&ProcessPrefs::ArmMaxPathRadius, 5},       {&ProcessPrefs::BarRadius, 5},
        {&ProcessPrefs::ArmPlenkDistanceFromRef, 9}, {&ProcessPrefs::RetainerExternalOffset, 10},
        {&ProcessPrefs::RetainerInternalOffset, 10}, {&ProcessPrefs::RetainerSupportRadius, 10},
        {&ProcessPrefs::ArmsTBLowerArchRadius, 10}, {&ProcessPrefs::ArmsTBRadius, 12},
        {&ProcessPrefs::ExtensionExternalOffset, 14}, {&ProcessPrefs::ExtensionInternalOffset, 14},
        {&ProcessPrefs::TArmsWidth2, 16},           {&ProcessPrefs::FaceOffset, 17},
        {&ProcessPrefs::FaceFrontalThickness, 18},  {&ProcessPrefs::FaceChinThickness, 18},
        {&ProcessPrefs::TArmsWidth4, 20},           {&ProcessPrefs::TRingExternalRadius, 22},
        {&ProcessPrefs::TubeLenght, 23},            {&ProcessPrefs::TubeWidth, 23},
        {&ProcessPrefs::TubeHeight, 23},            {&ProcessPrefs::TubeFilletRadius, 23},
        {&ProcessPrefs::TubeHoleWidth, 23},         {&ProcessPrefs::TubeHoleHeight, 23},
        {&ProcessPrefs::TRingThickness, 24},        {&ProcessPrefs::TADBarRadius, 25},
    };
    const ProcessPrefs stored = prefsOfItems();
    for (int v = 1; v <= 25; ++v) {
        for (bool legacy : {false, true}) {
            SCOPED_TRACE(testing::Message() << "version " << v << (legacy ? ", legacy flag set" : ""));
            Encoder e;
            // In the project form all six counts are present even in versions 1 to 3, unlike the
            // scene form, where versions before 4 end with the curves. The scheme of 9 is checked
            // first after reading, as it would come out wrong if the sections were read
            // differently.
            e.header(v).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0);
            if (v >= 12) e.i32(0);
            Loaded d = readBytes(e.bytes + designBlock(v, 9, legacy, itemValues()));
            ASSERT_FALSE(d->failed()) << d->error.toStdString();
            EXPECT_EQ(d->scheme, 9);

            // What the version carries, the defaults of a new project for the
            // rest, then the conversions of older files.
            ProcessPrefs expected;
            // Items that the version does not carry keep the default of a new project. In version
            // 13, for example, the first twelve items get their stored values and the other
            // sixteen stay as they are until the conversions below.
            for (const Item& item : items)
                if (v >= item.from) expected.*item.field = stored.*item.field;
            expected.DisabledSecurityChecks = v >= 11;
            expected.DisabledUndercuts = v >= 15;
            // From version 19 on the stored number 2 counts, from 8 to 18 the legacy flag gives 1
            // or 0, and before 8 the type is 0. Both loops run with the flag set as well, which
            // shows that it has no influence outside its own range.
            expected.TRingType = v >= 19 ? 2 : (v >= 8 && legacy ? 1 : 0);
            if (v < 14) {
                expected.ExtensionExternalOffset = expected.BandExternalOffset;
                expected.ExtensionInternalOffset = expected.BandInternalOffset;
            }
            // Versions 16 to 19 store only one of the two widths, so the second takes the value of
            // the first, 15. Before 16 neither is stored and both keep their defaults; from 20 on
            // the second has its own value, 19.
            if (v >= 16 && v <= 19) expected.TArmsWidth4 = expected.TArmsWidth2;
            if (v < 24) expected.TRingThickness = 1.0f;
            EXPECT_EQ(d->prefs, expected);
            EXPECT_EQ(d->designerName, v >= 6 ? QStringLiteral("Designer") : QString());
            EXPECT_EQ(d->designerEmail, v >= 7 ? QStringLiteral("d@example.invalid") : QString());
        }
    }
}

// ---------------------------------------------------------------- fuzz seeds

// The seeds of the project reader's fuzz target: small valid files of every
// kind, each of which must read back. They land in the folder named by
// VD_WRITE_PROJECT_SEEDS, otherwise in a temporary folder.
TEST(ProjectFileSeeds, EveryKindReadsBack)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    // With the variable set, the files stay in that folder after the run. Otherwise they go into
    // the temporary folder, which is removed when the test ends.
    QString folder = qEnvironmentVariable("VD_WRITE_PROJECT_SEEDS");
    if (folder.isEmpty()) folder = scratch.path();
    QDir().mkpath(folder);
    auto save = [&folder](const char* name, QByteArray const& bytes) {
        // The suffix of the name decides which reader has to take the bytes, so a new scene seed
        // must end in .vsb.
        const bool scene = QByteArray(name).endsWith(".vsb");
        EXPECT_TRUE(scene ? readSceneBytes(bytes) != nullptr : readBytes(bytes) != nullptr) << name;
        QFile f(QDir(folder).filePath(QLatin1String(name)));
        // A fatal check in a lambda leaves only the lambda, not the test. If one file cannot be
        // opened, the remaining seeds are still written and the test is reported as failed.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_EQ(f.write(bytes), bytes.size()) << name;
    };

    Project every;
    Mesh* tri = new Mesh;
    tri->vertices = {point(0, 0, 0), point(1, 0, 0), point(0, 1, 0)};
    tri->faces = {Mesh::Face(0, 1, 2)};
    tri->colors = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    tri->values = {1, 2, 3};
    // The shell gets colours and values but no texture coordinates, so the seed also holds an
    // empty table between two filled ones.
    every.addShell(tri, "upperArch")->setReferenceModel(true);
    every.addPlane("p", point(0, 0, 0))->enableGrid(true, 2);
    every.addAxis("a", point(0, 0, 0), point(0, 0, 1), 2, false, true);
    every.addCurve("c", {point(0, 0, 0), point(1, 0, 0)}, true);
    every.addAxis("m_axis", point(0, 0, 0), point(1, 0, 0), 1, true, true);
    every.addMarker("rhole_1_0.75", point(1, 2, 3), true);
    every.addNote(1, 2, "A", "", point(0.5f, 0.5f, 0), point(0, 0, 1));
    every.em.scheme = 16;
    every.em.prefs = distinctPrefs();
    every.em.designerName = QStringLiteral("D");
    save("every_kind.vsp", assembleProject(every.em));

    Project derived;
    derived.addShell(gridMesh(2, 0.5f), "upperArch");
    derived.addShell(gridMesh(1, 0.5f), "lowerArch");
    // The names cover both ways to a band: band_2 is renamed and rebuilt, while selection_1_3 gets
    // a band of its own. Small grids keep the seed and the work of deriving the meshes small.
    derived.addShell(gridMesh(1, 1.0f), "band_2");
    derived.addShell(gridMesh(1, 1.0f), "selection_1_3");
    derived.addShell(gridMesh(1, 1.0f), "upper_undercut");
    save("derived_meshes.vsp", assembleProject(derived.em));

    save("scene_only_v4.vsb", assembleScene(every.em));
    // Version 11 is the last one without a section of notes and carries the legacy flag and a
    // marker. Version 17 has the count of notes but no marker, so the two seeds take different
    // paths through the older format.
    save("version_11.vsp", olderFile(11, true, true));
    save("version_17.vsp", olderFile(17, false, false));

    Encoder skip;
    // Two records are announced: one of a type the reader skips by its length, and an older mesh
    // record without the reference flag. The six zeros further down close the remaining sections,
    // so that the design block is found where it belongs.
    skip.header(25).i32(2);
    skip.record(3, [](Encoder& r) { r.raw(QByteArray("later", 5)); });
    skip.record(1, [](Encoder& r) {
        Encoder::meshPayload(r, "b", {point(0, 0, 0), point(1, 0, 0), point(0, 1, 0)}, {{0, 1, 2}}, 1);
    });
    skip.i32(0).i32(0).i32(0).i32(0).i32(0).i32(0);
    save("unknown_record.vsp", skip.bytes + designBlock(25, 2, false, itemValues()));
}

}  // namespace
