// Fuzzes the mesh record reader (readMeshData) over a data stream on the input
// bytes: version 17, big-endian; the first byte picks double or single precision
// and whether the device tells its length. Up to four records are read in a row,
// as the preview export holds them.
#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "AppMeshFiles.h"
#include "Mesh.h"

namespace {

// A device that cannot tell how much is left, like a socket.
class SequentialBytes : public QIODevice {
public:
    SequentialBytes(const char* data, qint64 size) : data_(data), size_(size) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        const qint64 n = max < size_ - pos_ ? max : size_ - pos_;
        std::memcpy(out, data_ + pos_, size_t(n));
        pos_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const char* data_;
    qint64 size_;
    qint64 pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    meshkernel::Mesh::set_verbose(false);
    if (size < 1) return 0;
    const uint8_t mode = data[0];
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const qint64 n = qint64(size - 1);

    QByteArray array = QByteArray::fromRawData(bytes, n);
    QBuffer buffer(&array);
    buffer.open(QIODevice::ReadOnly);
    SequentialBytes sequential(bytes, n);
    QDataStream in((mode & 2) ? static_cast<QIODevice*>(&sequential) : static_cast<QIODevice*>(&buffer));
    in.setVersion(QDataStream::Qt_5_6);
    in.setFloatingPointPrecision((mode & 1) ? QDataStream::SinglePrecision : QDataStream::DoublePrecision);

    for (int record = 0; record < 4; ++record) {
        meshkernel::Mesh mesh;
        const bool ok = readMeshData(in, &mesh);
        const int nv = int(mesh.vertices.size());
        for (const auto& face : mesh.faces)
            for (int k = 0; k < 3; ++k)
                if (face[k] < 0 || face[k] >= nv) std::abort();
        if (!ok) {
            if (!mesh.vertices.empty() || !mesh.faces.empty()) std::abort();
            break;
        }
    }
    return 0;
}
