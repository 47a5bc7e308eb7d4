// A GPU buffer whose contents live on the CPU side until drawn. Scene objects fill
// it at any time, with or without an OpenGL context; bind() (GUI thread, context
// current) creates the GL buffer on first use and uploads the data whenever it
// changed since the last upload. Queries read the CPU copy, never the GPU.
#pragma once

#include <QOpenGLBuffer>
#include <cstdint>
#include <cstring>
#include <vector>

class GpuBuffer {
public:
    explicit GpuBuffer(QOpenGLBuffer::Type type = QOpenGLBuffer::VertexBuffer) : buffer(type) {}
    ~GpuBuffer() { destroy(); }
    GpuBuffer(const GpuBuffer&) = delete;
    GpuBuffer& operator=(const GpuBuffer&) = delete;

    // Replaces the contents (count elements of T).
    template <typename T>
    void set(const T* data, size_t count)
    {
        bytes.resize(count * sizeof(T));
        if (count) std::memcpy(bytes.data(), data, bytes.size());
        dirty = true;
    }
    template <typename T>
    void set(const std::vector<T>& v)
    {
        set(v.data(), v.size());
    }
    // Takes the bytes over without a copy.
    void setBytes(std::vector<uint8_t>&& b)
    {
        bytes = std::move(b);
        dirty = true;
    }
    // Writes count elements at element offset `first` (the buffer keeps its size;
    // a write beyond the end is ignored). Only the changed range is uploaded when
    // nothing else changed.
    template <typename T>
    bool write(size_t first, const T* data, size_t count)
    {
        const size_t off = first * sizeof(T), len = count * sizeof(T);
        if (off + len > bytes.size()) return false;
        std::memcpy(bytes.data() + off, data, len);
        markRange(off, len);
        return true;
    }
    void clear()
    {
        bytes.clear();
        dirty = true;
    }

    // The CPU copy.
    const std::vector<uint8_t>& data() const { return bytes; }
    std::vector<uint8_t>& mutableData() { return bytes; }  // call markDirty() after changing it
    template <typename T>
    const T* as() const
    {
        return reinterpret_cast<const T*>(bytes.data());
    }
    template <typename T>
    size_t count() const
    {
        return bytes.size() / sizeof(T);
    }
    size_t size() const { return bytes.size(); }
    bool empty() const { return bytes.empty(); }
    void markDirty() { dirty = true; }
    // After changing bytes [off, off + len) through mutableData() (e.g. from a
    // parallel loop): only that range is uploaded, as with write().
    void markWritten(size_t off, size_t len)
    {
        if (len && off + len <= bytes.size()) markRange(off, len);
    }
    bool needsUpload() const { return dirty || partial; }

    // GUI thread, context current: creates the GL buffer when needed, uploads what
    // changed and binds it. False when no context is current or creation failed.
    bool bind();
    void release();
    // Destroys the GL buffer (its context must be current, or gone); the CPU copy stays.
    void destroy();
    bool isCreated() const { return buffer.isCreated(); }
    GLuint bufferId() const { return buffer.bufferId(); }
    // Number of full and partial uploads so far (tests check that a step uploads
    // only what it changed).
    int uploads() const { return fullUploads; }
    int partialUploads() const { return rangeUploads; }

private:
    void markRange(size_t off, size_t len);

    QOpenGLBuffer buffer;
    std::vector<uint8_t> bytes;
    bool dirty = true;
    bool partial = false;
    size_t rangeLo = 0, rangeHi = 0;
    size_t uploadedSize = 0;
    int fullUploads = 0, rangeUploads = 0;
};
