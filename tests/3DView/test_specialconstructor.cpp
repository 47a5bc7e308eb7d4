// The construction-tool base: its name rule and the six handle slots that the
// scene's handle manager calls (directly or through Qt's meta-object system).
#include <QMetaMethod>
#include <QStringList>

#include <gtest/gtest.h>

#include "RecordingTool.h"
#include "specialconstructor.h"

using scenetest::RecordingTool;

// Checks a construction tool without a real scene, from its stored state to its slots. The first
// tests build the base class directly and read back its name, scene and parent, then call its
// slots to show that they leave the name alone. The later ones go through a recording subclass and
// the meta-object, so the slot signatures and their declaration order are pinned too.
TEST(SpecialConstructor, NameReplacesEveryUnderscore)
{
    const struct {
        const char* given;
        const char* expected;
    } cases[] = {
        {"my_curve_1", "my-curve-1"},
        {"DigitalDistalizerSC", "DigitalDistalizerSC"},
        {"__", "--"},
        {"", ""},
        {"a-b_c", "a-b-c"},
    };
    for (const auto& c : cases) {
        SpecialConstructor tool(QString::fromUtf8(c.given), nullptr);
        EXPECT_EQ(tool.getName(), QString::fromUtf8(c.expected)) << c.given;
        EXPECT_FALSE(tool.getName().contains('_'));
    }
}

TEST(SpecialConstructor, KeepsTheSceneAndHasNoParent)
{
    // The address is only compared, never dereferenced here, so the constructor must store the
    // pointer without calling into the scene.
    auto* fakeScene = reinterpret_cast<CustomOpenGLScene*>(0x1000);
    SpecialConstructor tool("t", fakeScene);
    EXPECT_EQ(tool.getScene(), fakeScene);
    EXPECT_EQ(tool.parent(), nullptr);
}

TEST(SpecialConstructor, BaseSlotsAcceptEveryCallAndDoNothing)
{
    SpecialConstructor tool("base_tool", nullptr);
    tool.handlerSelected("x");
    tool.handlerSelected(QString());
    tool.updateHandler(3);
    tool.updateHandler(QString("x"));
    tool.highlightedHandler("x", true);
    tool.transformHandlerCompleted(3);
    tool.transformHandlerCompleted(QString("x"));
    EXPECT_EQ(tool.getName(), "base-tool");
}

TEST(SpecialConstructor, SlotsAreVirtualThroughBasePointerAndMetaObject)
{
    RecordingTool tool("rec", nullptr);
    SpecialConstructor* base = &tool;
    base->updateHandler(7);
    base->updateHandler(QString("rec_TRNX007"));

    // The slots are reachable by signature, as a queued or scripted caller would use them.
    ASSERT_TRUE(QMetaObject::invokeMethod(base, "highlightedHandler", Q_ARG(QString, "rec_TRNX007"), Q_ARG(bool, true)));
    ASSERT_TRUE(QMetaObject::invokeMethod(base, "transformHandlerCompleted", Q_ARG(int, 7)));
    ASSERT_TRUE(QMetaObject::invokeMethod(base, "transformHandlerCompleted", Q_ARG(QString, "rec_TRNX007")));
    // A null QString still counts as an argument, so the recorded entry is "selected:" with
    // nothing after the colon.
    ASSERT_TRUE(QMetaObject::invokeMethod(base, "handlerSelected", Q_ARG(QString, QString())));

    // Tool and caller share a thread, so invokeMethod runs each slot directly and the list is
    // complete here, in call order.
    EXPECT_EQ(tool.calls, (QStringList{"update:7", "update:rec_TRNX007", "highlight:rec_TRNX007:1", "completed:7",
                                       "completed:rec_TRNX007", "selected:"}));
}

TEST(SpecialConstructor, DeclaresTheSixSlotsInProtocolOrder)
{
    const QMetaObject& mo = SpecialConstructor::staticMetaObject;
    QStringList found;
    // Starting at methodOffset() skips the methods inherited from QObject.
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i)
        if (mo.method(i).methodType() == QMetaMethod::Slot) found << QString::fromLatin1(mo.method(i).methodSignature());
    // Signatures are in Qt's normalized form, where a const QString& parameter reads QString.
    EXPECT_EQ(found, (QStringList{"handlerSelected(QString)", "updateHandler(int)", "transformHandlerCompleted(int)",
                                  "updateHandler(QString)", "highlightedHandler(QString,bool)",
                                  "transformHandlerCompleted(QString)"}));
}
