// The project's order record and annotations held by the wizard: state messages,
// editing lock, status answers of the ordering service and their notices, and
// the ownership of the notes with their scene parts.
#include <QColor>
#include <QMainWindow>
#include <QPointer>
#include <memory>

#include <gtest/gtest.h>

#include "Axis3D.h"
#include "Label3D.h"
#include "Mesh.h"
#include "customgraphicsview.h"
#include "customopenglscene.h"
#include "note.h"
#include "pyrelledata.h"
#include "ui_mainwindow.h"
#include "wizard.h"
#include "WizardTestKit.h"

namespace {

// Drives the wizard's order record and note list directly and reads the results back through its
// getters, its notice signal and the scene. The order tests feed states, ids, service answers and
// whole loaded records into the wizard, then look at the message text and the editing lock that
// follow from them. The note tests build notes with real scene parts and hand them over, so the
// list count and the number of parts left in the scene can be compared. Once added, a note belongs
// to the wizard and must not be deleted by the test.
class WizardOrder : public WizardOnForm {
protected:
    // Fills only the state of the answer; the other fields stay as the record's constructor leaves
    // them.
    static PyrelleOrderStatus status(QString const& state)
    {
        PyrelleOrderStatus s;
        s.orderState = state;
        return s;
    }
    // A note with its stem and label in the scene, named as the annotation tool
    // names them.
    note* noteInScene(QString const& title)
    {
        // Position and stem agree: the stem starts at the note's point (1, 2, 3) and rises 8 units
        // along z to (1, 2, 11), where the label sits.
        auto* n = new note(1, title, meshkernel::point(1, 2, 3));
        const float from[3] = {1, 2, 3};
        const float to[3] = {1, 2, 11};
        // The note keeps pointers to both parts, and through them the parts can be removed with
        // it. Unique names let several notes stand in the scene at once.
        n->axis = scene->setAxis(from, to, QColor(128, 128, 128), 3, scene->uniqueAxisName("NoteAxis"));
        n->label = scene->setLabel(to, title, scene->uniqueLabelName("NoteLabel"), Qt::white, Qt::black);
        return n;
    }
    int noteLabelsInScene() const { return int(scene->getAllLabelsStartingWithName("NoteLabel").size()); }
    // The search is by prefix, so the shorter "NoteAxi" also finds names that begin with
    // "NoteAxis".
    int noteAxesInScene() const { return int(scene->getAllAxisStartingWithName("NoteAxi").size()); }
};

// ---- order record ----

TEST_F(WizardOrder, AFreshProjectCanBeEditedAndInvitesToOrder)
{
    EXPECT_TRUE(wizard->editingEnabled());
    EXPECT_EQ(wizard->getPyrelleUpdateMessage(), QString("Try Pyrelle!"));
    const PyrelleData data = wizard->getPyrelleData();
    EXPECT_EQ(data.orderType, -1);
    EXPECT_TRUE(data.orderID.isEmpty());
    EXPECT_EQ(data.flag, 0);
    EXPECT_EQ(data.price, 0.0f);
}

TEST_F(WizardOrder, StateMessages)
{
    // A state outside the known ones is shown as it stands, as "State 7" is. The match is
    // case-sensitive, so "state 1" also comes back unchanged instead of giving "Taken into care."
    const std::pair<const char*, const char*> table[] = {
        {"", "Try Pyrelle!"},           {"State 1", "Taken into care."}, {"State 2", "Request for review."},
        {"State 3", "To be confirmed."}, {"State 4", "In progress."},     {"State 5", "Shipped."},
        {"State 6", "Completed."},       {"State 100", "REJECTED!"},     {"State 7", "State 7"},
        {"state 1", "state 1"},
    };
    // One wizard runs through all rows, so each message must depend on the latest state alone.
    for (auto const& [state, message] : table) {
        wizard->setPyrelleOrderStatus(state);
        EXPECT_EQ(wizard->getPyrelleOrderStatus(), QString(state));
        EXPECT_EQ(wizard->getPyrelleUpdateMessage(), QString(message)) << state;
    }
}

TEST_F(WizardOrder, EditingStopsOnceAnOrderHasAKnownState)
{
    struct Case {
        const char* id;
        const char* state;
        bool editing;
    };
    // The four rows are the four combinations of id and state. Only both together lock editing: a
    // state without an id, or an id without a state, leaves the project open.
    for (Case c : {Case{"", "", true}, Case{"", "State 4", true}, Case{"1234", "", true},
                   Case{"1234", "State 4", false}}) {
        wizard->setPyrelleOrderID(c.id);
        wizard->setPyrelleOrderStatus(c.state);
        EXPECT_EQ(wizard->editingEnabled(), c.editing) << c.id << " / " << c.state;
    }
}

TEST_F(WizardOrder, StatusAnswersAreAnnouncedOnChangeAndRejectionsAlways)
{
    int notices = 0;
    // A lambda connected without a context object runs directly inside the emit, so the counter is
    // up to date as soon as each call returns.
    QObject::connect(wizard.get(), &Wizard::notifyPyrelleUpdate, [&notices]() { ++notices; });
    wizard->onPyrelleOrderStatusReceived(true, status("State 2"), "ignored");
    wizard->onPyrelleOrderStatusReceived(true, status("State 2"), QString());
    // The first answer changes the empty state to "State 2" and is announced; the second brings
    // the same state and is not. The error text of a successful answer has no effect on this.
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(wizard->getPyrelleOrderStatus(), QString("State 2"));

    wizard->onPyrelleOrderStatusReceived(true, status("State 100"), QString());
    wizard->onPyrelleOrderStatusReceived(true, status("State 100"), QString());
    // The first rejection is a change and the second a repetition, yet both are announced: 1 + 2 =
    // 3.
    EXPECT_EQ(notices, 3);
    EXPECT_EQ(wizard->getPyrelleUpdateMessage(), QString("REJECTED!"));

    // A failed answer changes nothing and announces nothing.
    wizard->onPyrelleOrderStatusReceived(false, status("State 5"), "network down");
    EXPECT_EQ(notices, 3);
    EXPECT_EQ(wizard->getPyrelleOrderStatus(), QString("State 100"));

    // A pending notice is not left for the next scheme: setting a scheme after
    // the answers announces nothing more.
    wizard->setWizardScheme(35);
    EXPECT_EQ(notices, 3);
}

TEST_F(WizardOrder, LoadedRecordIsCopiedAndCleaningKeepsThePrice)
{
    // Each field gets a value other than its unset one, so a field missed while copying shows up
    // below.
    PyrelleData loaded;
    loaded.orderType = 3;
    loaded.orderName = "Case A";
    loaded.tubes = "T1;T2";
    loaded.orderID = "991";
    loaded.flag = 2;
    loaded.orderStatus = "State 4";
    loaded.price = 250.0f;
    loaded.priceUnit = "EUR";
    wizard->onChangePyrelleData(loaded);
    EXPECT_EQ(wizard->getPyrelleOrderType(), 3);
    EXPECT_EQ(wizard->getPyrelleOrderName(), QString("Case A"));
    EXPECT_EQ(wizard->getPyrelleOrderTubes(), QString("T1;T2"));
    EXPECT_EQ(wizard->getPyrelleOrderID(), QString("991"));
    EXPECT_EQ(wizard->getPyrelleData().flag, 2);
    EXPECT_EQ(wizard->getPyrelleOrderStatus(), QString("State 4"));
    EXPECT_EQ(wizard->getPyrelleOrderPrice(), 250.0f);
    EXPECT_EQ(wizard->getPyrelleOrderPriceUnit(), QString("EUR"));
    // The loaded record has both an id and a state, which is what locks editing.
    EXPECT_FALSE(wizard->editingEnabled());

    wizard->cleanPyrelleData();
    const PyrelleData cleaned = wizard->getPyrelleData();
    // Cleaning puts -1, 0 or empty text back, except in price and unit. With id and state gone,
    // editing is open again.
    EXPECT_EQ(cleaned.orderType, -1);
    EXPECT_TRUE(cleaned.orderName.isEmpty());
    EXPECT_TRUE(cleaned.tubes.isEmpty());
    EXPECT_TRUE(cleaned.orderID.isEmpty());
    EXPECT_EQ(cleaned.flag, 0);
    EXPECT_TRUE(cleaned.orderStatus.isEmpty());
    EXPECT_EQ(cleaned.price, 250.0f);
    EXPECT_EQ(cleaned.priceUnit, QString("EUR"));
    EXPECT_TRUE(wizard->editingEnabled());

    // The record is loaded once more so that the reset has an id and a state to clear.
    wizard->onChangePyrelleData(loaded);
    wizard->resetPyrelleCase();
    EXPECT_TRUE(wizard->getPyrelleOrderID().isEmpty());
    EXPECT_EQ(wizard->getPyrelleUpdateMessage(), QString("Try Pyrelle!"));
}

// ---- annotations ----

TEST_F(WizardOrder, AnnotationIndexesOutsideTheListAreIgnored)
{
    wizard->addAnnotation(noteInScene("A"));
    wizard->addAnnotation(noteInScene("B"));
    ASSERT_EQ(wizard->getAnnotationCount(), 2);
    // With two notes the valid indexes are 0 and 1, so -1 and 2 are the nearest ones outside on
    // either side.
    EXPECT_EQ(wizard->getAnnotation(-1), nullptr);
    EXPECT_EQ(wizard->getAnnotation(2), nullptr);
    EXPECT_EQ(wizard->getAnnotation(1)->getNoteTitle(), QString("B"));
    wizard->removeAnnotation(2);
    wizard->removeAnnotation(-1);
    EXPECT_EQ(wizard->getAnnotationCount(), 2);
    EXPECT_EQ(noteLabelsInScene(), 2);

    // The same note twice, or no note, is not taken (it would be deleted twice).
    note* first = wizard->getAnnotation(0);
    wizard->addAnnotation(first);
    wizard->addAnnotation(nullptr);
    EXPECT_EQ(wizard->getAnnotationCount(), 2);
}

TEST_F(WizardOrder, RemovingANoteRemovesItsSceneParts)
{
    wizard->addAnnotation(noteInScene("A"));
    wizard->addAnnotation(noteInScene("B"));
    // This note has neither stem nor label, so removal must also cope with a note without parts.
    // It also explains three notes with only two labels and two stems.
    wizard->addAnnotation(new note(0, "no parts", meshkernel::point(0, 0, 0)));
    ASSERT_EQ(noteLabelsInScene(), 2);
    ASSERT_EQ(noteAxesInScene(), 2);
    // The name is taken before the removal, because afterwards the second note moves from index 1
    // to 0. It proves later that the label left in the scene is B's and not A's.
    const QString secondLabel = wizard->getAnnotation(1)->label->getName();

    wizard->removeAnnotation(0);
    EXPECT_EQ(wizard->getAnnotationCount(), 2);
    EXPECT_EQ(wizard->getAnnotation(0)->getNoteTitle(), QString("B"));
    EXPECT_EQ(noteLabelsInScene(), 1);
    EXPECT_EQ(noteAxesInScene(), 1);
    EXPECT_NE(scene->getLabelByName(secondLabel), nullptr);

    wizard->cleanAnnotations();
    EXPECT_EQ(wizard->getAnnotationCount(), 0);
    EXPECT_EQ(noteLabelsInScene(), 0);
    EXPECT_EQ(noteAxesInScene(), 0);
}

TEST_F(WizardOrder, LoadedNotesReplaceTheList)
{
    wizard->addAnnotation(noteInScene("old"));
    // An empty list leaves no notes and no note parts in the scene.
    wizard->onLoadNotes({});
    EXPECT_EQ(wizard->getAnnotationCount(), 0);
    EXPECT_EQ(noteLabelsInScene(), 0);
    EXPECT_EQ(noteAxesInScene(), 0);

    QList<note*> loaded{new note(0, "one", meshkernel::point(0, 0, 0)), new note(1, "two", meshkernel::point(1, 1, 1))};
    wizard->onLoadNotes(loaded);
    // The lists hold pointers, so equality means the same note objects in the same order, not
    // copies.
    EXPECT_EQ(wizard->getNotes(), loaded);

    // Handing the wizard its own list again keeps those notes alive.
    loaded.append(new note(0, "three", meshkernel::point(2, 2, 2)));
    wizard->onLoadNotes(loaded);
    ASSERT_EQ(wizard->getAnnotationCount(), 3);
    // Reading the title goes through the pointer, so the first note must not have been deleted
    // when the list was replaced by one that also contains it.
    EXPECT_EQ(wizard->getAnnotation(0)->getNoteTitle(), QString("one"));
    EXPECT_EQ(wizard->getAnnotation(2)->getNoteTitle(), QString("three"));
}

TEST(Note, DeletingTheSceneParts)
{
    note bare;
    EXPECT_EQ(bare.getType(), 0);
    EXPECT_EQ(bare.getFlag(), 0);
    EXPECT_TRUE(bare.getNoteTitle().isNull());
    // A note without a label needs no scene for this call, so a null one is accepted.
    bare.deleteNoteLabel(nullptr);  // nothing to remove
    EXPECT_EQ(bare.label, nullptr);

    // This note lives on the stack, so it must not be given to the wizard, which deletes the notes
    // it holds.
    note pinned(1, "title", meshkernel::point(1, 2, 3));
    EXPECT_EQ(pinned.getType(), 1);
    EXPECT_EQ(pinned.getFlag(), 0);
    EXPECT_EQ(pinned.getPos(), meshkernel::point(1, 2, 3));
    EXPECT_EQ(pinned.getNormal(), meshkernel::point(0, 0, 0));
    EXPECT_TRUE(pinned.getNoteText().isEmpty());
}

}  // namespace
