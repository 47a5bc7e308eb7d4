/*
 * Tracks which bytes of the CPU copy the GL buffer still lacks and sends them on bind(). A change
 * is recorded either as dirty, meaning everything, or as one pending byte range. Both flags are
 * cleared only once the GL buffer is bound, so a failed bind() loses no change.
 */
#include "GpuBuffer.h"

#include <QOpenGLContext>
#include <algorithm>

void GpuBuffer::markRange(size_t off, size_t len)
{
    if (dirty) return;  // a full upload is pending anyway
    if (!partial) {
        rangeLo = off;
        rangeHi = off + len;
        partial = true;
    } else {
        // Ranges merge into one span: writes to bytes 0..12 and 96..108 upload 0..108, gap
        // included.
        rangeLo = std::min(rangeLo, off);
        rangeHi = std::max(rangeHi, off + len);
    }
}

bool GpuBuffer::bind()
{
    if (!QOpenGLContext::currentContext()) return false;
    if (!buffer.isCreated()) {
        if (!buffer.create()) return false;
        buffer.setUsagePattern(QOpenGLBuffer::StaticDraw);
        dirty = true;
    }
    if (!buffer.bind()) return false;
    // A range fits only a GL store of the same size, so a changed byte count forces a full
    // allocation.
    if (dirty || (partial && uploadedSize != bytes.size())) {
        buffer.allocate(bytes.empty() ? nullptr : bytes.data(), int(bytes.size()));
        uploadedSize = bytes.size();
        ++fullUploads;
    } else if (partial && rangeHi > rangeLo) {
        buffer.write(int(rangeLo), bytes.data() + rangeLo, int(rangeHi - rangeLo));
        ++rangeUploads;
    }
    dirty = partial = false;
    return true;
}

void GpuBuffer::release()
{
    if (buffer.isCreated() && QOpenGLContext::currentContext()) buffer.release();
}

void GpuBuffer::destroy()
{
    if (buffer.isCreated()) {
        // Without its context the name cannot be freed; QOpenGLBuffer then only
        // forgets it (the context's destruction frees it).
        buffer.destroy();
    }
    dirty = true;
    partial = false;
    uploadedSize = 0;
}
