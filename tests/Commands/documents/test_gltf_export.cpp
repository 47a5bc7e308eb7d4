// glTF export: the Khronos validator on the .gltf, .glb and decrypted .gle output,
// the Draco primitives decoded back and compared with the source meshes, the model
// the writer builds, failures, file naming, and read_glTF on good and hostile files.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <tiny_gltf.h>

#include <draco/attributes/attribute_quantization_transform.h>
#include <draco/compression/decode.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "TestMeshes.h"
#include "TestPaths.h"
#include "documents/gltfcontainer.h"
#include "documents/gltfexport.h"

namespace {

using meshkernel::Mesh;
using meshkernel::point;
using MeshPtr = std::unique_ptr<Mesh>;
using nlohmann::json;

QString validatorScript()
{
    return QDir(QString::fromUtf8(vdtest::sourceDir())).filePath(QStringLiteral("scripts/gltf-validate.js"));
}

// Runs the Khronos validator; a missing validator or node is a failure, not a skip.
void expectValid(const QString& file)
{
    QProcess node;
    node.start(QStringLiteral("node"), {validatorScript(), file});
    // A fatal assertion returns from this helper only, so the calling test goes on to its next
    // statement after a failure here.
    ASSERT_TRUE(node.waitForStarted(10000)) << "node is missing: install nodejs (scripts/install-deps.sh)";
    ASSERT_TRUE(node.waitForFinished(120000));
    const QString out = QString::fromUtf8(node.readAllStandardOutput());
    const QString err = QString::fromUtf8(node.readAllStandardError());
    // Exit code 2 is kept apart as "the validator did not run", so that a broken installation is
    // not reported as a fault in the file.
    ASSERT_NE(node.exitCode(), 2) << "the glTF validator did not run: " << err.toStdString();
    EXPECT_EQ(node.exitCode(), 0) << file.toStdString() << "\n" << out.toStdString() << err.toStdString();
    // Checked besides the exit code, so a script that ends with 0 but prints no report still
    // fails.
    EXPECT_TRUE(out.startsWith(QStringLiteral("errors=0 "))) << out.toStdString();
}

// Two distinct shapes: a sphere 60 mm across and a box away from the origin.
MeshPtr arch()
{
    // The radius of 30 gives the extent of 60 that, at the default tolerance of 0.005, needs 13
    // bits per coordinate.
    return MeshPtr(testmesh::sphere(30.0f, 48, 24));
}

MeshPtr block()
{
    MeshPtr m(testmesh::cube());
    // Each axis has its own scale and shift, so swapped axes or a lost offset show up in the
    // bounds and positions.
    for (point& p : m->vertices) p = point(p[0] * 8.0f + 40.0f, p[1] * 3.0f - 5.0f, p[2] * 2.0f + 1.5f);
    return m;
}

// The arguments of one export as parallel lists: entry i of each list describes mesh i. The raw
// pointers in meshes point at the objects held by owned, so an edit through either is seen by
// both. Tests break single lists on purpose to provoke failures.
struct Scene {
    std::vector<MeshPtr> owned;
    std::vector<Mesh*> meshes;
    QStringList names;
    QList<QColor> colours;
    QList<float> opacities;
    QList<float> tolerances;
    GltfExtras extras;

    void add(MeshPtr m, const QString& name, QColor colour, float opacity, float tolerance = 0.005f)
    {
        // The raw pointer must be taken before the move below, which leaves m null. It stays valid
        // when owned grows, because only the unique_ptr moves and not the mesh.
        meshes.push_back(m.get());
        owned.push_back(std::move(m));
        names << name;
        colours << colour;
        opacities << opacity;
        tolerances << tolerance;
    }
    bool write(const QString& path, QString* error = nullptr) const
    {
        return write_glTF(path, meshes, names, colours, opacities, tolerances, extras, error);
    }
};

Scene twoMeshes()
{
    Scene s;
    s.add(arch(), "DD_model", QColor(160, 160, 164), 1.0f);
    s.add(block(), "DD_left_metal", QColor(207, 218, 218), 0.5f);
    // WorkID is given twice on purpose: the written extras must hold one entry with the later
    // value, "last".
    s.extras = {{"WorkID", "abc"}, {"WorkMaterial", "Metal"}, {"WorkID", "last"}};
    return s;
}

// A file that cannot be opened gives an empty array, just like an empty file, so callers notice it
// through their next check on the content.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A short write counts as a failure too. The file is closed when f goes out of scope, so its bytes
// are on disk for whoever reads the path next.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// What the writer produced, read independently of the writer's glTF library: the
// JSON document and the bytes of every buffer (GLB binary chunk or base64 data URI).
struct Written {
    json doc;
    std::vector<QByteArray> buffers;
};

// Returns false at the first departure from the expected layout. The document in w is replaced but
// buffers are appended, so a reused Written keeps its earlier entries.
bool loadWritten(const QString& path, Written& w)
{
    const QByteArray bytes = fileBytes(path);
    // A text file is parsed whole; for a binary one this is replaced below by its JSON chunk.
    QByteArray text = bytes;
    QByteArray bin;
    if (bytes.startsWith("glTF")) {
        // Twenty bytes are the least a GLB can have here: a 12-byte file header, whose last field
        // is the total length, and the 8-byte header of the first chunk.
        if (bytes.size() < 20 || qFromLittleEndian<quint32>(bytes.constData() + 8) != quint32(bytes.size())) return false;
        const quint32 jsonLength = qFromLittleEndian<quint32>(bytes.constData() + 12);
        if (qFromLittleEndian<quint32>(bytes.constData() + 16) != 0x4E4F534Au || 20 + jsonLength > quint32(bytes.size()))
            return false;
        text = bytes.mid(20, jsonLength);
        // Chunks start and end on 4-byte boundaries; the JSON chunk is padded with spaces.
        const qsizetype close = text.lastIndexOf('}');
        if (jsonLength % 4 != 0 || close < 0 || text.mid(close + 1) != QByteArray(text.size() - close - 1, ' '))
            return false;
        // After the JSON chunk comes either one binary chunk that ends exactly at the end of the
        // file, or nothing. Any other trailing bytes are refused.
        const qsizetype at = 20 + jsonLength;
        if (at + 8 <= bytes.size() && qFromLittleEndian<quint32>(bytes.constData() + at + 4) == 0x004E4942u) {
            const quint32 binLength = qFromLittleEndian<quint32>(bytes.constData() + at);
            if (binLength % 4 != 0 || at + 8 + binLength != quint32(bytes.size())) return false;
            bin = bytes.mid(at + 8, binLength);
        } else if (at != bytes.size()) {
            return false;
        }
    }
    // With exceptions turned off the parser returns a discarded value for bad JSON, which the next
    // line turns into false.
    w.doc = json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    if (w.doc.is_discarded()) return false;
    const std::string prefix = "data:application/octet-stream;base64,";
    // A document without buffers, as the empty scene gives, skips the loop and still loads.
    for (const json& b : w.doc.value("buffers", json::array())) {
        QByteArray data;
        if (b.contains("uri")) {
            const std::string uri = b["uri"].get<std::string>();
            if (uri.rfind(prefix, 0) != 0) return false;
            data = QByteArray::fromBase64(QByteArray::fromStdString(uri.substr(prefix.size())));
        } else {
            if (!w.buffers.empty() || bin.isEmpty()) return false;  // only the first may live in the GLB chunk
            // The buffer may be shorter than its chunk, which is rounded up to 4 bytes: a
            // byteLength of 70 sits in a chunk of 72 and leaves two zeros.
            data = bin.left(qsizetype(b["byteLength"].get<size_t>()));
            // The chunk pads the buffer with at most three zero bytes.
            const QByteArray padding = bin.mid(data.size());
            if (padding.size() > 3 || padding.count('\0') != padding.size()) return false;
        }
        // For a data URI this is the check that the base64 text decodes to exactly the stated
        // number of bytes.
        if (data.size() != qsizetype(b["byteLength"].get<size_t>())) return false;
        w.buffers.push_back(data);
    }
    return true;
}

// The Draco bytes of mesh i's primitive and its POSITION attribute id.
draco::DecoderBuffer dracoBytes(const Written& w, const json& primitive, int& positionId)
{
    // A missing key makes at() throw, which fails the running test. The returned buffer points
    // into w.buffers without copying, so w must outlive it.
    const json& ext = primitive.at("extensions").at("KHR_draco_mesh_compression");
    positionId = ext.at("attributes").at("POSITION").get<int>();
    const json& view = w.doc.at("bufferViews").at(ext.at("bufferView").get<size_t>());
    const QByteArray& data = w.buffers.at(view.at("buffer").get<size_t>());
    const size_t offset = view.value("byteOffset", size_t(0));
    const size_t length = view.at("byteLength").get<size_t>();
    draco::DecoderBuffer buffer;
    // A view that runs past its buffer leaves the decoder buffer empty, so the decoding fails and
    // the caller's ok() check reports it.
    if (offset + length <= size_t(data.size())) buffer.Init(data.constData() + offset, length);
    return buffer;
}

// Decodes every primitive and compares it with the source meshes: the same triangles
// over the same positions, each within one quantisation step, at the expected bits.
void expectDracoMatchesSources(const Written& w, const Scene& scene)
{
    const json& meshes = w.doc.at("meshes");
    ASSERT_EQ(meshes.size(), scene.meshes.size());
    for (size_t i = 0; i < scene.meshes.size(); ++i) {
        SCOPED_TRACE(scene.names.at(qsizetype(i)).toStdString());
        const Mesh& source = *scene.meshes[i];
        const json& primitive = meshes[i].at("primitives").at(0);
        int id = -1;

        // Without the dequantisation the quantisation parameters stay readable.
        draco::DecoderBuffer raw = dracoBytes(w, primitive, id);
        draco::Decoder rawDecoder;
        rawDecoder.SetSkipAttributeTransform(draco::GeometryAttribute::POSITION);
        auto rawResult = rawDecoder.DecodeMeshFromBuffer(&raw);
        ASSERT_TRUE(rawResult.ok());
        draco::AttributeQuantizationTransform q;
        // The attribute is looked up by the unique id that the glTF extension names, not by its
        // place in the mesh, as a reader of the file would do it.
        const draco::PointAttribute* rawAtt = rawResult.value()->GetAttributeByUniqueId(uint32_t(id));
        ASSERT_TRUE(rawAtt && q.InitFromAttribute(*rawAtt));
        const int bits = q.quantization_bits();

        // A second buffer is needed because decoding moves the read position of the first. This
        // pass applies the dequantisation and gives real coordinates.
        draco::DecoderBuffer buffer = dracoBytes(w, primitive, id);
        draco::Decoder decoder;
        auto result = decoder.DecodeMeshFromBuffer(&buffer);
        ASSERT_TRUE(result.ok());
        std::unique_ptr<draco::Mesh> decoded = std::move(result).value();
        const draco::PointAttribute* att = decoded->GetAttributeByUniqueId(uint32_t(id));
        ASSERT_TRUE(att);
        EXPECT_EQ(att->attribute_type(), draco::GeometryAttribute::POSITION);

        // The bounds start inverted, so the first vertex sets all six. They take in every source
        // vertex, also those no face uses.
        float lo[3] = {1e30f, 1e30f, 1e30f};
        float hi[3] = {-1e30f, -1e30f, -1e30f};
        for (const point& p : source.vertices)
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], p[a]);
                hi[a] = std::max(hi[a], p[a]);
            }
        // Draco quantises the three axes over one common range, the largest extent, so the step
        // below holds for x, y and z alike.
        const float extent = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
        EXPECT_EQ(bits, gltfPositionQuantisationBits(extent, scene.tolerances.at(qsizetype(i))));
        // For the 60 mm sphere at 13 bits the step is 60 / 8191, about 0.0073. Half of it, the
        // rounding error, is 0.0037 and within the tolerance of 0.005; 12 bits would give 0.0073.
        const float step = extent / float((1 << bits) - 1);

        // Accessors agree with the decoded data and the source's bounds.
        const json& pos = w.doc.at("accessors").at(primitive.at("attributes").at("POSITION").get<size_t>());
        const json& idx = w.doc.at("accessors").at(primitive.at("indices").get<size_t>());
        // The count is compared with Draco's points and not with the source's vertices, since
        // merged or unused vertices make the two differ.
        EXPECT_EQ(pos.at("count").get<size_t>(), decoded->num_points());
        EXPECT_EQ(idx.at("count").get<size_t>(), size_t(decoded->num_faces()) * 3);
        std::vector<Mesh::Face> faces;  // those with three distinct corners
        std::copy_if(source.faces.begin(), source.faces.end(), std::back_inserter(faces),
                     [](const Mesh::Face& f) { return f[0] != f[1] && f[1] != f[2] && f[2] != f[0]; });
        ASSERT_EQ(decoded->num_faces(), faces.size());
        for (size_t a = 0; a < 3; ++a) {
            // The stated bounds are those of the exact source positions, not of the rounded ones
            // that Draco gives back.
            EXPECT_FLOAT_EQ(pos.at("min").at(a).get<float>(), lo[a]);
            EXPECT_FLOAT_EQ(pos.at("max").at(a).get<float>(), hi[a]);
        }

        // Each decoded point lies within one step of a source vertex.
        std::vector<int> match(decoded->num_points(), -1);
        // Searches all source vertices for each point, with the largest difference on one axis as
        // the distance. A tie keeps the lower index. The triangle comparison below needs source
        // vertices far enough apart for the nearest one to be the right one.
        for (draco::PointIndex p(0); p < decoded->num_points(); ++p) {
            std::array<float, 3> xyz{};
            att->GetMappedValue(p, xyz.data());
            float best = 1e30f;
            for (size_t v = 0; v < source.vertices.size(); ++v) {
                float d = 0;
                for (int a = 0; a < 3; ++a) d = std::max(d, std::fabs(xyz[size_t(a)] - source.vertices[v][a]));
                if (d < best) {
                    best = d;
                    match[p.value()] = int(v);
                }
            }
            EXPECT_LE(best, step) << "decoded point " << p.value();
        }

        // The same triangles in the same orientation (rotations of the corner order).
        auto key = [](int a, int b, int c) {
            // Turns the corners until the smallest index is first: (5, 9, 2) becomes (2, 5, 9).
            // The cyclic order is kept, so the flipped triangle (5, 2, 9) becomes (2, 9, 5) and
            // does not match.
            std::array<int, 3> k{a, b, c};
            std::rotate(k.begin(), std::min_element(k.begin(), k.end()), k.end());
            return k;
        };
        // Multisets, because a triangle that occurs twice in the source must also come back twice,
        // while the order in which Draco returns the faces does not matter.
        std::multiset<std::array<int, 3>> want;
        for (const Mesh::Face& f : faces) want.insert(key(f[0], f[1], f[2]));
        std::multiset<std::array<int, 3>> got;
        for (draco::FaceIndex f(0); f < decoded->num_faces(); ++f) {
            const draco::Mesh::Face& face = decoded->face(f);
            // The decoded corners are translated to source vertex numbers through match, since
            // Draco numbers its points in its own way.
            got.insert(key(match[face[0].value()], match[face[1].value()], match[face[2].value()]));
        }
        EXPECT_TRUE(got == want);
    }
}

// Collects what goes to Qt's debug channel while it lives.
class DebugChannel {
public:
    // The handler goes in while previous_ is initialised, before lines_ is set; a message arriving
    // in between is dropped by the null check in collect. The member lines is declared first and
    // so already exists.
    DebugChannel() : previous_(qInstallMessageHandler(&DebugChannel::collect)) { lines_ = &lines; }
    ~DebugChannel()
    {
        // The old handler comes back before the pointer is cleared and the list destroyed, so
        // later messages no longer reach this object.
        qInstallMessageHandler(previous_);
        lines_ = nullptr;
    }
    QStringList lines;

private:
    // Qt takes a plain function pointer as handler, so the list is reached through a static
    // pointer and one DebugChannel at a time can collect. The message type is ignored: warnings
    // are gathered as well, and nothing is passed on to the previous handler.
    static void collect(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        if (lines_) lines_->append(text);
    }
    static inline QStringList* lines_ = nullptr;
    QtMessageHandler previous_;
};

// googletest builds a new fixture for each test, so each one starts with an empty folder of its
// own, which QTemporaryDir removes at the end.
class GltfExport : public testing::Test {
protected:
    QTemporaryDir dir;
    QString file(const QString& name) const { return dir.filePath(name); }
};

}  // namespace

TEST_F(GltfExport, ValidatorFindsNoErrorInEveryKind)
{
    const Scene scene = twoMeshes();
    for (const char* name : {"case.gltf", "case.glb"}) {
        SCOPED_TRACE(name);
        QString error;
        ASSERT_TRUE(scene.write(file(name), &error)) << error.toStdString();
        expectValid(file(name));
    }
    // The container holds a valid binary glTF.
    ASSERT_TRUE(scene.write(file("case.gle")));
    // The validator cannot read the encrypted form, so the payload is decrypted with the export's
    // own key and checked as a .glb file.
    QByteArray plain;
    ASSERT_TRUE(decryptPayload(fileBytes(file("case.gle")), exportCipherKey(), plain));
    ASSERT_TRUE(writeBytes(file("plain.glb"), plain));
    expectValid(file("plain.glb"));
}

TEST_F(GltfExport, DracoPrimitivesDecodeToTheSourceMeshes)
{
    Scene scene = twoMeshes();
    // A mesh 0.05 mm wide gets the fewest bits, one 10 m wide the most.
    MeshPtr tiny(testmesh::tetrahedron());
    for (point& p : tiny->vertices) p = p * 0.05f;
    scene.add(std::move(tiny), "tiny", Qt::red, 1.0f);
    MeshPtr huge(testmesh::grid(6));
    for (point& p : huge->vertices) p = p * (10000.0f / 6.0f);
    scene.add(std::move(huge), "huge", Qt::blue, 1.0f);
    // Two tetrahedra sharing one vertex (not manifold there), vertices no face uses and
    // a face without area: the accessors follow what Draco decodes.
    MeshPtr bowtie(testmesh::tetrahedron());
    // The negated copies of vertices 1 to 3 become vertices 4 to 6. Together with the shared
    // vertex 0 they form the second tetrahedron, whose four faces are added next.
    for (int c = 1; c < 4; ++c) bowtie->vertices.push_back(bowtie->vertices[size_t(c)] * -1.0f);
    for (const Mesh::Face f : std::vector<Mesh::Face>{{0, 5, 4}, {0, 4, 6}, {0, 6, 5}, {4, 5, 6}}) bowtie->faces.push_back(f);
    bowtie->vertices.push_back(point(0.5f, 0.5f, 0.5f));
    bowtie->vertices.push_back(point(0.25f, 0.5f, 0.5f));
    bowtie->faces.push_back(Mesh::Face(1, 2, 2));  // no area: Draco drops it
    // The tolerance of 0.001 differs from the default, so the check of the bits also shows that
    // each mesh is written with its own tolerance.
    scene.add(std::move(bowtie), "bowtie", Qt::yellow, 1.0f, 0.001f);

    for (const char* name : {"decode.gltf", "decode.glb"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(scene.write(file(name)));
        Written w;
        ASSERT_TRUE(loadWritten(file(name), w));
        expectDracoMatchesSources(w, scene);
    }
    EXPECT_EQ(gltfPositionQuantisationBits(60.0, 0.005), 13);
    // Nine bits is the floor: 0.05 mm would need far fewer for this tolerance, and an extent of
    // zero gives nine as well.
    EXPECT_EQ(gltfPositionQuantisationBits(0.05, 0.005), 9);
    // Seventeen bits is the ceiling, even where it misses the tolerance: 10000 / 131071 is a step
    // of about 0.076.
    EXPECT_EQ(gltfPositionQuantisationBits(10000.0, 0.005), 17);
    EXPECT_EQ(gltfPositionQuantisationBits(0.0, 0.005), 9);
    // A tolerance of zero, below zero or not a number asks for no usable precision, so the finest
    // setting is expected.
    EXPECT_EQ(gltfPositionQuantisationBits(60.0, 0.0), 17);
    EXPECT_EQ(gltfPositionQuantisationBits(60.0, -1.0), 17);
    EXPECT_EQ(gltfPositionQuantisationBits(60.0, std::nan("")), 17);
}

TEST_F(GltfExport, ModelCarriesNamesMaterialsNodesAndExtras)
{
    Scene scene = twoMeshes();
    scene.add(block(), "DD_model", QColor(10, 20, 30), 2.0f);  // same name again; opacity kept in range
    ASSERT_TRUE(scene.write(file("m.gltf")));
    Written w;
    ASSERT_TRUE(loadWritten(file("m.gltf"), w));
    const json& doc = w.doc;

    EXPECT_EQ(doc.at("asset").at("version"), "2.0");
    EXPECT_FALSE(doc.at("asset").contains("generator"));
    // The extra parentheses keep the preprocessor from splitting the braces at their commas into
    // several macro arguments.
    EXPECT_EQ(doc.at("asset").at("extras"), (json{{"WorkID", "last"}, {"WorkMaterial", "Metal"}}));
    EXPECT_EQ(doc.at("extensionsUsed"), json::array({"KHR_draco_mesh_compression"}));
    EXPECT_EQ(doc.at("extensionsRequired"), json::array({"KHR_draco_mesh_compression"}));
    EXPECT_EQ(doc.at("scenes"), (json::array({{{"name", "Scene"}, {"nodes", {0, 1, 2}}}})));
    EXPECT_EQ(doc.at("scene"), 0);
    ASSERT_EQ(doc.at("meshes").size(), 3u);
    EXPECT_EQ(doc.at("buffers").size(), 3u);

    const char* names[] = {"DD_model", "DD_left_metal", "DD_model"};
    // The expected factors are the 8-bit channels divided by 255, so 160 becomes about 0.627 with
    // no gamma conversion. The third alpha is 1.0 because the opacity of 2.0 is cut to the valid
    // range.
    const std::vector<double> colours[] = {{160 / 255.0, 160 / 255.0, 164 / 255.0, 1.0},
                                           {207 / 255.0, 218 / 255.0, 218 / 255.0, 0.5},
                                           {10 / 255.0, 20 / 255.0, 30 / 255.0, 1.0}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const json& mesh = doc.at("meshes").at(i);
        EXPECT_EQ(mesh.at("name"), names[i]);
        // Nodes refer to meshes by index, so the two meshes named DD_model stay separate although
        // their node names are equal.
        EXPECT_EQ(doc.at("nodes").at(i), (json{{"name", std::string(names[i]) + "_Node"}, {"mesh", i}}));
        ASSERT_EQ(mesh.at("primitives").size(), 1u);
        const json& p = mesh.at("primitives").at(0);
        // The mode may be left out of the file, in which case glTF takes 4, triangles.
        EXPECT_EQ(p.value("mode", 4), 4);
        const json& ext = p.at("extensions").at("KHR_draco_mesh_compression");
        EXPECT_EQ(ext.at("attributes"), (json{{"POSITION", 0}}));
        const json& view = doc.at("bufferViews").at(ext.at("bufferView").get<size_t>());
        EXPECT_EQ(view.at("buffer"), ext.at("bufferView"));  // one buffer per mesh
        EXPECT_EQ(view.value("byteOffset", 0), 0);
        EXPECT_EQ(view.at("byteLength"), doc.at("buffers").at(i).at("byteLength"));

        const json& mat = doc.at("materials").at(p.at("material").get<size_t>());
        EXPECT_FALSE(mat.contains("name"));
        // Without this field glTF treats a material as opaque, so the opacity of 0.5 is carried by
        // the alpha of the base colour alone.
        EXPECT_FALSE(mat.contains("alphaMode"));
        const json& factor = mat.at("pbrMetallicRoughness").at("baseColorFactor");
        ASSERT_EQ(factor.size(), 4u);
        for (size_t c = 0; c < 4; ++c) EXPECT_NEAR(factor[c].get<double>(), colours[i][c], 1e-6);

        const json& pos = doc.at("accessors").at(p.at("attributes").at("POSITION").get<size_t>());
        const json& idx = doc.at("accessors").at(p.at("indices").get<size_t>());
        // The accessors have no view of their own: they only describe type and count, while the
        // data comes from the Draco extension's view.
        EXPECT_FALSE(pos.contains("bufferView"));
        EXPECT_EQ(pos.at("componentType"), TINYGLTF_COMPONENT_TYPE_FLOAT);
        EXPECT_EQ(pos.at("type"), "VEC3");
        EXPECT_FALSE(idx.contains("bufferView"));
        EXPECT_EQ(idx.at("componentType"), TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT);
        EXPECT_EQ(idx.at("type"), "SCALAR");
        EXPECT_EQ(idx.at("count").get<size_t>(), scene.meshes[i]->faces.size() * 3);
    }
}

TEST_F(GltfExport, EqualPositionsMergeIntoOnePoint)
{
    // A cube with every face's corners of its own: 36 vertices, 8 positions.
    MeshPtr split(new Mesh);
    MeshPtr cube(testmesh::cube());
    for (const Mesh::Face& f : cube->faces) {
        // Each triangle gets three new vertices starting at base, so no two faces share an index
        // and only equal positions can join them again.
        const int base = int(split->vertices.size());
        for (int c = 0; c < 3; ++c) split->vertices.push_back(cube->vertices[size_t(f[c])]);
        split->faces.push_back(Mesh::Face(base, base + 1, base + 2));
    }
    Scene scene;
    scene.add(std::move(split), "split", Qt::gray, 1.0f);
    ASSERT_TRUE(scene.write(file("split.glb")));
    Written w;
    ASSERT_TRUE(loadWritten(file("split.glb"), w));
    // Accessor 0 holds the positions and accessor 1 the indices. Merging brings the points from 36
    // down to 8, while the 12 triangles keep their 36 indices.
    EXPECT_EQ(w.doc.at("accessors").at(0).at("count"), 8);
    EXPECT_EQ(w.doc.at("accessors").at(1).at("count"), 36);
}

TEST_F(GltfExport, FailuresWriteNothingAndSayWhy)
{
    // An existing file stays as it was when a write fails.
    ASSERT_TRUE(writeBytes(file("keep.glb"), "previous"));

    struct Case {
        const char* what;
        std::function<void(Scene&)> spoil;
    };
    // The scene spoiled here holds arch, block, block, arch. The edits go through owned and reach
    // the writer because meshes points at the same objects. An index equal to the vertex count is
    // the first one out of range.
    const std::vector<Case> cases = {
        {"four meshes, three names", [](Scene& s) { s.names.removeLast(); }},
        {"a colour missing", [](Scene& s) { s.colours.removeLast(); }},
        {"an opacity missing", [](Scene& s) { s.opacities.removeLast(); }},
        {"a tolerance missing", [](Scene& s) { s.tolerances.removeLast(); }},
        {"a face beyond the vertices", [](Scene& s) { s.owned[0]->faces[5][1] = int(s.owned[0]->vertices.size()); }},
        {"a negative index", [](Scene& s) { s.owned[0]->faces[0][2] = -1; }},
        {"no face with an area", [](Scene& s) { for (Mesh::Face& f : s.owned[1]->faces) f[1] = f[0]; }},
        {"a coordinate that is not a number", [](Scene& s) { s.owned[3]->vertices[2][1] = std::nanf(""); }},
    };
    for (const Case& c : cases) {
        // The first target exists already and must keep its content; the other two, one text and
        // one encrypted, must not appear at all.
        for (const char* name : {"keep.glb", "new.gltf", "new.gle"}) {
            SCOPED_TRACE(std::string(c.what) + " " + name);
            // A new scene each round, because spoil changes the meshes themselves and the damage
            // would otherwise carry over.
            Scene s = twoMeshes();
            s.add(block(), "third", Qt::green, 1.0f);
            s.add(arch(), "fourth", Qt::green, 1.0f);
            c.spoil(s);
            QString error;
            EXPECT_FALSE(s.write(file(name), &error));
            EXPECT_FALSE(error.isEmpty());
        }
        EXPECT_EQ(fileBytes(file("keep.glb")), QByteArray("previous"));
        EXPECT_FALSE(QFile::exists(file("new.gltf")));
        EXPECT_FALSE(QFile::exists(file("new.gle")));
    }

    // A folder that does not exist, and a target that is a folder.
    QString error;
    EXPECT_FALSE(twoMeshes().write(file("missing/case.glb"), &error));
    EXPECT_FALSE(error.isEmpty());
    // A folder takes the very name the writer wants, so the write must fail although the parent
    // folder exists.
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken.gle"));
    EXPECT_FALSE(twoMeshes().write(file("taken.gle")));
}

TEST_F(GltfExport, MeshesWithNothingToDrawAreSkipped)
{
    Scene scene = twoMeshes();
    scene.add(block(), "no_faces", Qt::green, 1.0f);
    // Emptying the mesh after add works because the list of raw pointers refers to the same
    // object.
    scene.owned.back()->faces.clear();
    scene.add(MeshPtr(new Mesh), "no_vertices", Qt::green, 1.0f);
    scene.add(block(), "null", Qt::green, 1.0f);
    // Only the pointer handed to the writer becomes null; owned still holds the mesh and frees it.
    scene.meshes.back() = nullptr;
    scene.add(block(), "last", Qt::cyan, 1.0f);
    {
        DebugChannel channel;
        QString error;
        ASSERT_TRUE(scene.write(file("skip.glb"), &error)) << error.toStdString();
        // The whole list is compared, so the order counts and no other message may appear. The
        // numbers are places in the input list. Skipping is no failure: the write above returns
        // true.
        EXPECT_EQ(channel.lines, (QStringList{"write_glTF: mesh 2 (no_faces) skipped: empty vertices or faces.",
                                              "write_glTF: mesh 3 (no_vertices) skipped: empty vertices or faces.",
                                              "write_glTF: mesh 4 (null) skipped: empty vertices or faces."}));
    }
    expectValid(file("skip.glb"));
    Written w;
    ASSERT_TRUE(loadWritten(file("skip.glb"), w));
    // The meshes that remain are numbered without gaps: "last" was entry 5 of the input and is
    // mesh 2 in the file.
    EXPECT_EQ(w.doc.at("nodes"), (json::array({{{"name", "DD_model_Node"}, {"mesh", 0}},
                                               {{"name", "DD_left_metal_Node"}, {"mesh", 1}},
                                               {{"name", "last_Node"}, {"mesh", 2}}})));
    EXPECT_EQ(w.doc.at("meshes").at(2).at("name"), "last");
    EXPECT_EQ(w.doc.at("materials").size(), 3u);
    EXPECT_EQ(w.buffers.size(), 3u);

    // With no mesh left (or none given) the file holds the empty scene and still
    // names the extension.
    Scene none;  // a list whose only mesh is skipped
    none.add(block(), "only", Qt::green, 1.0f);
    none.owned.back()->faces.clear();
    const Scene noList;
    for (const Scene* s : std::initializer_list<const Scene*>{&none, &noList}) {
        for (const char* name : {"empty.gltf", "empty.gle"}) {
            SCOPED_TRACE(std::string(name) + (s == &none ? " skipped" : " no list"));
            ASSERT_TRUE(s->write(file(name)));
            QString readable = file(name);
            // An encrypted file has to be opened first; the decrypted copy takes its place for
            // both the loader and the validator.
            if (QString(name).endsWith(".gle")) {
                QByteArray plain;
                ASSERT_TRUE(decryptPayload(fileBytes(file(name)), exportCipherKey(), plain));
                ASSERT_TRUE(writeBytes(file("empty.glb"), plain));
                readable = file("empty.glb");
            }
            ASSERT_TRUE(loadWritten(readable, w));
            // The scene has no "nodes" key at all, since glTF does not allow an empty list there.
            EXPECT_EQ(w.doc.at("scenes"), (json::array({{{"name", "Scene"}}})));
            EXPECT_EQ(w.doc.at("scene"), 0);
            EXPECT_EQ(w.doc.at("extensionsUsed"), json::array({"KHR_draco_mesh_compression"}));
            EXPECT_EQ(w.doc.at("extensionsRequired"), json::array({"KHR_draco_mesh_compression"}));
            EXPECT_FALSE(w.doc.contains("meshes"));
            EXPECT_FALSE(w.doc.contains("nodes"));
            expectValid(readable);
        }
    }
}

TEST_F(GltfExport, TargetNameChoosesTheKind)
{
    const Scene scene = twoMeshes();
    ASSERT_TRUE(scene.write(file("model.final.gle")));
    // The .gle name is cut at its first dot before the ending is added, so "model.final" becomes
    // "model".
    EXPECT_TRUE(QFile::exists(file("model.gle")));
    EXPECT_FALSE(QFile::exists(file("model.final.gle")));
    QByteArray plain;
    ASSERT_TRUE(decryptPayload(fileBytes(file("model.gle")), exportCipherKey(), plain));
    EXPECT_TRUE(plain.startsWith("glTF"));

    // The ending is matched without regard to case, and the file keeps the name as it was given.
    ASSERT_TRUE(scene.write(file("Model.GLB")));
    EXPECT_TRUE(fileBytes(file("Model.GLB")).startsWith("glTF"));
    // An ending the writer does not know falls back to the text form with embedded buffers, under
    // the name as given.
    for (const char* name : {"model.gltf", "model.txt"}) {
        ASSERT_TRUE(scene.write(file(name)));
        const QByteArray text = fileBytes(file(name));
        EXPECT_TRUE(text.startsWith("{")) << name;
        EXPECT_TRUE(text.contains("data:application/octet-stream;base64,")) << name;
    }
}

// ---- read_glTF ----

namespace {

// One buffer of `data`: `points` float positions followed by `indexCount`
// indices of the given type; its two views and two accessors (positions 0,
// indices 1), positions bounded by [0, maxValue].
void addPositionsAndIndices(tinygltf::Model& model, std::vector<unsigned char> data, size_t points, double maxValue,
                            int indexType, size_t indexCount)
{
    tinygltf::Buffer buffer;
    buffer.data = std::move(data);
    const size_t positionBytes = points * 12;
    // The size is read from the buffer, because data has been moved from by now.
    const size_t total = buffer.data.size();
    model.buffers.push_back(std::move(buffer));
    tinygltf::BufferView pv;
    pv.buffer = 0;
    pv.byteLength = positionBytes;
    tinygltf::BufferView iv;
    iv.buffer = 0;
    iv.byteOffset = positionBytes;
    // The index view takes all that follows the positions, so the caller must supply exactly the
    // index bytes there.
    iv.byteLength = total - positionBytes;
    // Views and accessors are assigned, not appended, and both refer to buffer 0, so the model
    // must have no buffers before the call.
    model.bufferViews = {pv, iv};
    tinygltf::Accessor pa;
    pa.bufferView = 0;
    pa.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
    pa.type = TINYGLTF_TYPE_VEC3;
    pa.count = points;
    // The lower bound is fixed at zero, so the positions passed in must not be negative.
    pa.minValues = {0, 0, 0};
    pa.maxValues = {maxValue, maxValue, maxValue};
    tinygltf::Accessor ia;
    ia.bufferView = 1;
    ia.componentType = indexType;
    ia.type = TINYGLTF_TYPE_SCALAR;
    ia.count = indexCount;
    model.accessors = {pa, ia};
}

// An uncompressed glTF: one triangle mesh per entry (name, with or without a material).
QByteArray plainGltf(const std::vector<std::pair<std::string, bool>>& entries, bool binary)
{
    tinygltf::Model model;
    model.asset.version = "2.0";
    const float xyz[] = {0, 0, 0, 10, 0, 0, 0, 10, 0, 0, 0, 10};
    const uint16_t idx[] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    // 12 floats and 12 shorts make 48 + 24 = 72 bytes. Later tests search the JSON for these byte
    // lengths, so a change to the shape has to be followed there.
    std::vector<unsigned char> data(sizeof xyz + sizeof idx);
    std::memcpy(data.data(), xyz, sizeof xyz);
    std::memcpy(data.data() + sizeof xyz, idx, sizeof idx);
    addPositionsAndIndices(model, std::move(data), 4, 10.0, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, 12);
    tinygltf::Material mat;
    mat.pbrMetallicRoughness.baseColorFactor = {0.2, 0.4, 0.6, 0.25};
    model.materials.push_back(mat);
    tinygltf::Scene scene;
    // All entries use the same two accessors; they differ only in name and in whether they have a
    // material.
    for (const auto& [name, withMaterial] : entries) {
        tinygltf::Primitive p;
        p.attributes["POSITION"] = 0;
        p.indices = 1;
        p.mode = TINYGLTF_MODE_TRIANGLES;
        p.material = withMaterial ? 0 : -1;
        tinygltf::Mesh m;
        m.name = name;
        m.primitives.push_back(p);
        tinygltf::Node n;
        // The index is taken before the mesh is appended below, so it is the place the mesh is
        // about to get. The node index on the next line works the same way.
        n.mesh = int(model.meshes.size());
        scene.nodes.push_back(int(model.nodes.size()));
        model.nodes.push_back(n);
        model.meshes.push_back(m);
    }
    model.scenes.push_back(scene);
    model.defaultScene = 0;
    std::ostringstream out;
    tinygltf::TinyGLTF writer;
    // The text form is indented and has a space after each colon, while the JSON inside the binary
    // form is compact. The edits in the tests below search for the one or the other spelling.
    writer.WriteGltfSceneToStream(&model, out, true, binary);
    const std::string s = out.str();
    return QByteArray(s.data(), qsizetype(s.size()));
}

struct ReadResult {
    bool ok = false;
    std::vector<MeshPtr> meshes;
    QStringList names;
    QList<QColor> colours;
    QList<float> opacities;
    QString message;
};

ReadResult readBack(const QString& path)
{
    ReadResult r;
    std::vector<Mesh*> meshes;
    r.ok = read_glTF(path, meshes, r.names, r.colours, r.opacities, r.message);
    // Takes ownership of the meshes also when reading failed, so none is leaked whatever the
    // result.
    for (Mesh* m : meshes) r.meshes.emplace_back(m);
    return r;
}

}  // namespace

TEST_F(GltfExport, ReadsUncompressedPrimitivesAndSkipsDraco)
{
    // Our own output: loaded, but every primitive is Draco-compressed.
    ASSERT_TRUE(twoMeshes().write(file("own.glb")));
    // A file with nothing but Draco primitives still counts as read: the result is true with an
    // empty list.
    ReadResult own = readBack(file("own.glb"));
    EXPECT_TRUE(own.ok);
    EXPECT_TRUE(own.meshes.empty());

    ASSERT_TRUE(writeBytes(file("one.gltf"), plainGltf({{"", true}}, false)));
    ReadResult one = readBack(file("one.gltf"));
    ASSERT_TRUE(one.ok) << one.message.toStdString();
    ASSERT_EQ(one.meshes.size(), 1u);
    // A mesh without a name becomes "no_name"; with several meshes in the file, as below, a number
    // is added to keep them apart.
    EXPECT_EQ(one.names, QStringList{"no_name"});
    EXPECT_EQ(one.meshes[0]->vertices.size(), 4u);
    EXPECT_EQ(one.meshes[0]->faces.size(), 4u);
    // The second index triple is 0, 1, 3, so this shows that faces keep their order and their
    // orientation.
    EXPECT_EQ(one.meshes[0]->faces[1], Mesh::Face(0, 1, 3));
    EXPECT_EQ(one.meshes[0]->normals.size(), 4u);
    // QColor stores its channels as integers, so the factors come back only approximately.
    EXPECT_NEAR(one.colours[0].redF(), 0.2, 1e-3);
    EXPECT_NEAR(one.colours[0].blueF(), 0.6, 1e-3);
    EXPECT_FLOAT_EQ(one.opacities[0], 0.25f);

    ASSERT_TRUE(writeBytes(file("three.glb"), plainGltf({{"", false}, {"", true}, {"", false}}, true)));
    ReadResult three = readBack(file("three.glb"));
    ASSERT_TRUE(three.ok) << three.message.toStdString();
    EXPECT_EQ(three.names, (QStringList{"no_name-0", "no_name-1", "no_name-2"}));
    // A primitive without a material gets a light grey and full opacity.
    EXPECT_EQ(three.colours[0], QColor(200, 200, 200));
    EXPECT_FLOAT_EQ(three.opacities[0], 1.0f);

    // The container of an uncompressed binary glTF.
    ASSERT_TRUE(writeBytes(file("named.gle"), encryptPayload(plainGltf({{"DD_model", true}}, true), exportCipherKey())));
    ReadResult named = readBack(file("named.gle"));
    ASSERT_TRUE(named.ok) << named.message.toStdString();
    EXPECT_EQ(named.names, QStringList{"DD_model"});
}

TEST_F(GltfExport, HostileFilesAreRejectedWithAMessage)
{
    const QByteArray good = plainGltf({{"a", true}}, true);
    const QByteArray container = encryptPayload(good, exportCipherKey());
    QByteArray tampered = container;
    // Byte 60 lies past the 48 header bytes, so this changes the ciphertext and leaves vector and
    // digest alone.
    tampered[60] = char(tampered.at(60) ^ 0x10);

    // The same binary glTF with one edit of its JSON chunk (same length) or its header.
    auto editedJson = [&](const char* from, const char* to) {
        // Works on a copy. The replacement must have the same length, or the lengths in the
        // headers would no longer fit and the file would be refused for another reason than the
        // one under test.
        QByteArray b = good;
        const qsizetype at = b.indexOf(from);
        EXPECT_GT(at, 0) << from;
        EXPECT_EQ(qstrlen(from), qstrlen(to));
        if (at > 0) b.replace(at, qstrlen(from), to);
        return b;
    };
    // Overwrites a little-endian length field: offset 12 is the length of the JSON chunk, and
    // binAt is that of the binary chunk.
    auto setLength = [&](qsizetype at, quint32 value) {
        QByteArray b = good;
        qToLittleEndian(value, b.data() + at);
        return b;
    };
    // The binary chunk's header starts after the first 20 bytes and the JSON text, and its first
    // field is the length read on the next line.
    const qsizetype binAt = 20 + qFromLittleEndian<quint32>(good.constData() + 12);
    const quint32 binLength = qFromLittleEndian<quint32>(good.constData() + binAt);
    QByteArray deep = plainGltf({{"a", true}}, false);
    // Puts 100000 nested arrays into the asset object, in front of its version. The brackets are
    // balanced, so the text is still well-formed JSON and the depth alone must cause the refusal.
    deep.replace("\"version\"", "\"extras\": " + QByteArray(100000, '[') + QByteArray(100000, ']') + ", \"version\"");

    const QString tooShort = QStringLiteral("Buffer troppo piccolo o corrotto.");
    const QString integrity = QStringLiteral("ERRORE: Integrità fallita. La chiave è errata o il file è corrotto.");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;  // when given, the exact text
        QString debugLine;  // when given, what the debug channel must receive
    };
    // For damaged containers the caller gets the general text while the debug channel names the
    // cause. An empty third field means that any message will do. The .obj entry holds valid glTF
    // bytes, so its ending is what gets it refused.
    const std::vector<Case> refused = {
        {"empty.gle", QByteArray(), "No data", {}},
        {"short.gle", container.left(47), "Decryption failed", tooShort},
        {"cut.gle", container.left(container.size() - 16), "Decryption failed", integrity},
        {"partial.gle", container.left(container.size() - 5), "Decryption failed", integrity},
        {"tampered.gle", tampered, "Decryption failed", integrity},
        {"otherkey.gle", encryptPayload(good, QByteArray(32, 'k')), "Decryption failed", integrity},
        {"garbage.gle", encryptPayload(QByteArray(300, 'x'), exportCipherKey()), {}, {}},
        {"truncated.glb", good.left(good.size() / 2), {}, {}},
        {"lying.glb", setLength(12, 0xffff), {}, {}},  // JSON chunk longer than the file
        // The binary chunk claims 4 bytes more than the file holds (within its stated
        // length, as the glTF library checks it).
        {"overrun.glb", setLength(binAt, binLength + 4), {}, {}},
        // Nested far deeper than any glTF: the glTF library converts by recursion.
        {"deep.gltf", deep, {}, {}},
        // A buffer of no bytes inside the binary chunk: the glTF library throws.
        {"emptybuffer.glb", editedJson("\"byteLength\":72", "\"byteLength\":0 "), {}, {}},
        {"notjson.gltf", QByteArray("{\"asset\": ["), {}, {}},
        {"model.obj", good, {}, {}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeBytes(file(c.name), c.bytes));
        // Created for each case after the file is written, so it holds only what this one read
        // reports.
        DebugChannel channel;
        ReadResult r = readBack(file(c.name));
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.message.isEmpty());
        if (!c.message.isEmpty()) {
            EXPECT_EQ(r.message, c.message);
        }
        if (!c.debugLine.isEmpty()) {
            EXPECT_TRUE(channel.lines.contains(c.debugLine)) << channel.lines.join('\n').toStdString();
        }
        EXPECT_TRUE(r.meshes.empty());
    }
    EXPECT_FALSE(readBack(file("absent.glb")).ok);

    // Larger than any export: refused before reading (sparse file).
    {
        QFile big(file("big.glb"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // Setting the size moves the end of the file without writing the bytes, one byte beyond
        // the limit.
        ASSERT_TRUE(big.resize(kGltfMaxReadBytes + 1));
    }
    EXPECT_FALSE(readBack(file("big.glb")).ok);
}

TEST_F(GltfExport, MalformedAccessorsSkipThePrimitive)
{
    // Edit the JSON of a valid uncompressed glTF; each case must load without a
    // crash and convert nothing.
    const std::string base = plainGltf({{"a", true}}, false).toStdString();
    // Changes the first occurrence only: "count": 4 belongs to the positions, as the index
    // accessor has 12. The length may change here, because a text glTF has no chunk lengths to
    // keep in step.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = base;
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
        return QByteArray::fromStdString(s);
    };
    // Cutting the positions to 2 leaves indices up to 3 pointing past them. 3000 short indices
    // need 6000 bytes from a view of 24, and with a stride of 252 the fourth point would start at
    // byte 756 of a 48-byte view.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"huge count", replaced("\"count\": 4", "\"count\": 400000000")},
        {"positions as VEC2", replaced("\"VEC3\"", "\"VEC2\"")},
        {"index beyond the vertices", replaced("\"count\": 4", "\"count\": 2")},
        {"indices beyond their view", replaced("\"count\": 12", "\"count\": 3000")},
        {"huge stride", replaced("\"byteLength\": 48", "\"byteLength\": 48, \"byteStride\": 252")},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(writeBytes(file("bad.gltf"), bytes));
        ReadResult r = readBack(file("bad.gltf"));
        EXPECT_TRUE(r.meshes.empty());
    }

    // An external buffer outside the document's folder is not read.
    QTemporaryDir outside;
    QFile secret(outside.filePath("secret.bin"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    // Exactly the 72 bytes the document states for its buffer, so the size cannot be the reason
    // for refusing it and only the location is left.
    secret.write(QByteArray(72, '\1'));
    secret.close();
    const QString uri = QDir(dir.path()).relativeFilePath(outside.filePath("secret.bin"));
    const size_t at = base.find("data:application/octet-stream;base64,");
    ASSERT_NE(at, std::string::npos);
    std::string external = base;
    // Replaces everything up to the closing quote, so the whole data URI gives way to the relative
    // path.
    external.replace(at, external.find('"', at) - at, uri.toStdString());
    ASSERT_TRUE(writeBytes(file("external.gltf"), QByteArray::fromStdString(external)));
    ReadResult r = readBack(file("external.gltf"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.meshes.empty());
}

TEST_F(GltfExport, SharedAccessorsCannotMultiplyTheMemory)
{
    // A binary glTF of about 12 MB: one position accessor of a million points and one
    // triangle, used by 40 primitives. Converting them all would take 40 copies.
    constexpr size_t points = 1000000;
    tinygltf::Model model;
    model.asset.version = "2.0";
    // A million points of 12 bytes each, followed by the 12 bytes of one triangle with 32-bit
    // indices.
    std::vector<unsigned char> data(points * 12 + 12);
    for (size_t i = 0; i < points * 3; ++i) {
        // The values run from 0 to 999 and repeat, which agrees with the bounds of 0 and 999
        // passed on below.
        const float v = float(i % 1000);
        std::memcpy(data.data() + i * 4, &v, 4);
    }
    const uint32_t triangle[] = {0, 1, 2};
    std::memcpy(data.data() + points * 12, triangle, 12);
    addPositionsAndIndices(model, std::move(data), points, 999.0, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, 3);
    tinygltf::Mesh mesh;
    mesh.name = "shared";
    // Each primitive names the same accessors, so it adds a few bytes to the file but 12 MB of
    // positions once converted, about 480 MB for all 40.
    for (int i = 0; i < 40; ++i) {
        tinygltf::Primitive p;
        p.attributes["POSITION"] = 0;
        p.indices = 1;
        p.mode = TINYGLTF_MODE_TRIANGLES;
        mesh.primitives.push_back(p);
    }
    model.meshes.push_back(mesh);
    std::ostringstream out;
    tinygltf::TinyGLTF writer;
    ASSERT_TRUE(writer.WriteGltfSceneToStream(&model, out, false, true));
    const std::string bytes = out.str();
    ASSERT_TRUE(writeBytes(file("shared.glb"), QByteArray(bytes.data(), qsizetype(bytes.size()))));

    ReadResult r = readBack(file("shared.glb"));
    ASSERT_TRUE(r.ok);
    // The read succeeds and still carries a message, so a caller has to look at the text to learn
    // that the result is partial.
    EXPECT_TRUE(r.message.contains("reuse more data than the file holds")) << r.message.toStdString();
    // The first primitives are converted whole, within four times the file's bytes
    // plus the fixed allowance; the rest are left out.
    ASSERT_GE(r.meshes.size(), 5u);
    EXPECT_LT(r.meshes.size(), 40u);
    for (const MeshPtr& m : r.meshes) {
        EXPECT_EQ(m->vertices.size(), points);
        EXPECT_EQ(m->faces.size(), 1u);
    }
    // For a file of about 12 MB the limit is 4 * (24 MB + 64 MiB), about 364 MB of positions. That
    // lies above the five meshes required and below the 40 in the file.
    EXPECT_LE(r.meshes.size() * points * sizeof(point), size_t(4) * (2 * bytes.size() + (size_t(64) << 20)));
}
