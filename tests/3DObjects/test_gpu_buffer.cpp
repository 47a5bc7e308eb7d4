/*
 * Checks how GpuBuffer tracks changes to its CPU copy, using its counters of full and partial
 * uploads, first with no current context and then on a live one for each GL profile.
 */
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <gtest/gtest.h>

#include "GLTestContext.h"
#include "GpuBuffer.h"

// Data can be filled without a context; binding needs one and uploads once.
TEST(GpuBuffer, FillsWithoutContextAndUploadsOnBind)
{
    GpuBuffer buf(QOpenGLBuffer::VertexBuffer);
    const std::vector<float> v{1, 2, 3, 4, 5, 6};
    buf.set(v);
    EXPECT_EQ(buf.count<float>(), 6u);
    EXPECT_TRUE(buf.needsUpload());
    EXPECT_FALSE(buf.bind());  // no current context here
    EXPECT_EQ(buf.uploads(), 0);
}

class GpuBufferGL : public testing::TestWithParam<GLProfile> {};

TEST_P(GpuBufferGL, UploadsOnlyWhatChanged)
{
    GLTestContext gl(GetParam());
    VD_REQUIRE_CONTEXT(gl);
    // Reading back the clear colour first shows that the context works before the buffer is tested
    // on it.
    ASSERT_TRUE(gl.beginFrame(8, 8, QColor(255, 0, 0)));
    const QImage img = gl.grab();
    EXPECT_EQ(img.pixelColor(4, 4), QColor(255, 0, 0));

    GpuBuffer buf(QOpenGLBuffer::VertexBuffer);
    std::vector<float> v(300, 1.0f);
    buf.set(v);
    ASSERT_TRUE(buf.bind());
    EXPECT_EQ(buf.uploads(), 1);
    ASSERT_TRUE(buf.bind());
    EXPECT_EQ(buf.uploads(), 1);  // nothing changed, nothing sent
    const float two[3] = {2, 2, 2};
    ASSERT_TRUE(buf.write(10, two, 3));
    ASSERT_TRUE(buf.bind());
    // Changing 3 of the 300 floats counts as a partial upload, so the full count stays at 1.
    EXPECT_EQ(buf.uploads(), 1);
    EXPECT_EQ(buf.partialUploads(), 1);
    // The offset counts floats, not bytes: 299 + 3 = 302 exceeds 300.
    EXPECT_FALSE(buf.write(299, two, 3));  // beyond the end
    buf.release();
    buf.destroy();
}

INSTANTIATE_TEST_SUITE_P(Profiles, GpuBufferGL, testing::Values(GLProfile::Core33, GLProfile::Compat21), glProfileName);
