/*
 * Checks that registerMetaTypes() lets Qt find the types behind the typedef names point and xform,
 * and that variants holding them compare by content: changing one matrix element makes two equal
 * variants differ.
 */
#include <gtest/gtest.h>

#include <QVariant>

#include "KernelMetaTypes.h"

using namespace meshkernel;

TEST(KernelMetaTypes, TypedefNamesResolveAndVariantsCompareByValue)
{
    registerMetaTypes();
    EXPECT_EQ(QMetaType::fromName("meshkernel::point"), QMetaType::fromType<point>());
    EXPECT_EQ(QMetaType::fromName("meshkernel::xform"), QMetaType::fromType<xform>());

    const xform a = xform::translation(1.0, 2.0, 3.0);
    xform b = a;
    EXPECT_EQ(QVariant::fromValue(a), QVariant::fromValue(b));
    b[0] = 2.0;
    EXPECT_NE(QVariant::fromValue(a), QVariant::fromValue(b));
    EXPECT_EQ(QVariant::fromValue(point(1, 2, 3)).value<point>(), point(1, 2, 3));
}
