// The entity selector (rows reported, fill, append, clean, selection modes,
// insertion into and removal from a layout) and the auto-select combo box
// (validity colour while typing, first match at the end of editing or when the
// pop-up closes, exact picks, fallback to the last item).
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "autoselectcombobox.h"
#include "entityselector.h"

// ---------------------------------------------------------------- entity selector

TEST(EntitySelector, ReportsRowsWhenFilledAppendedAndCleaned)
{
    EntitySelector selector;
    std::vector<int> rows;
    QObject::connect(&selector, &EntitySelector::selectionChanged, [&rows](int row) { rows.push_back(row); });
    EXPECT_EQ(selector.groupBox()->title(), "Group");
    EXPECT_EQ(selector.currentRow(), -1);

    selector.fillWithEntityList({"tooth_11", "tooth_12", "tooth_13"});
    EXPECT_EQ(selector.currentRow(), 0);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), 0);
    EXPECT_EQ(selector.listWidget()->item(2)->text(), "tooth_13");

    // Row 0 current already: a refill still reports it (emptying clears it first).
    rows.clear();
    selector.fillWithEntityList({"a", "b"});
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), 0);

    selector.listWidget()->setCurrentRow(1);
    selector.appendEntityToList("c");
    EXPECT_EQ(selector.currentRow(), 0);
    EXPECT_EQ(rows.back(), 0);
    EXPECT_EQ(selector.listWidget()->count(), 3);

    selector.cleanEntityList();
    EXPECT_EQ(selector.currentRow(), -1);
    EXPECT_EQ(rows.back(), -1);

    selector.fillWithEntityList({});
    EXPECT_EQ(selector.currentRow(), -1);
}

TEST(EntitySelector, SelectionModesAndLayoutMembership)
{
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    layout->addWidget(new QWidget(&page));
    layout->addWidget(new QWidget(&page));
    auto* selector = new EntitySelector(&page, "Teeth");
    EXPECT_EQ(selector->groupBox()->title(), "Teeth");
    EXPECT_EQ(selector->groupBox()->maximumWidth(), 270);
    EXPECT_EQ(selector->listWidget()->maximumWidth(), 254);
    EXPECT_EQ(selector->listWidget()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(selector->listWidget()->selectionMode(), QAbstractItemView::SingleSelection);

    selector->fillWithEntityList({"a", "b", "c"});
    selector->setMultiSelectionMode(true);
    EXPECT_EQ(selector->listWidget()->selectionMode(), QAbstractItemView::MultiSelection);
    selector->listWidget()->item(2)->setSelected(true);
    EXPECT_EQ(selector->currentRow(), 0);
    selector->setMultiSelectionMode(false);
    EXPECT_EQ(selector->listWidget()->selectionMode(), QAbstractItemView::SingleSelection);

    selector->insertInLayout(1, layout);
    EXPECT_EQ(layout->indexOf(selector), 1);
    EXPECT_EQ(selector->parentWidget(), &page);
    QPointer<EntitySelector> watch(selector);
    selector->removeFromLayout();
    EXPECT_EQ(layout->indexOf(selector), -1);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());

    // Never inserted: it is only deleted.
    auto* loose = new EntitySelector(&page);
    QPointer<EntitySelector> looseWatch(loose);
    loose->removeFromLayout();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(looseWatch.isNull());
}

// ---------------------------------------------------------------- auto-select combo box

namespace {

class AutoSelect : public ::testing::Test {
protected:
    void SetUp() override
    {
        box = std::make_unique<AutoSelectComboBox>();
        box->addItems({"TUBE-A 4mm", "TUBE-B 5mm", "HOOK-C", "tube-d"});
        box->show();
        QApplication::setActiveWindow(box.get());
        box->setFocus();
    }
    // As the user types: the line edit's text and its textEdited signal.
    void type(const QString& text)
    {
        box->lineEdit()->setText(text);
        emit box->lineEdit()->textEdited(text);
    }
    void finishEditing() { emit box->lineEdit()->editingFinished(); }
    QString valid() const { return box->property("valid").toString(); }

    std::unique_ptr<AutoSelectComboBox> box;
};

}  // namespace

TEST_F(AutoSelect, ValidityFollowsTheTypedText)
{
    EXPECT_TRUE(box->isEditable());
    EXPECT_EQ(box->insertPolicy(), QComboBox::NoInsert);
    struct Case {
        const char* text;
        const char* valid;
    };
    const Case cases[] = {{"zzz", "false"}, {"", "true"}, {"hook", "true"}, {"   ", "true"},
                          {"5mm", "true"},  {"6mm", "false"}};
    for (const Case& c : cases) {
        type(c.text);
        EXPECT_EQ(valid(), c.valid) << c.text;
    }
}

TEST_F(AutoSelect, EndOfEditingSelectsTheFirstContainingItemOrFallsBack)
{
    struct Case {
        const char* typed;
        int current;  // index expected after the edit ends
    };
    // From index 2 each time; case-insensitive containment, first in item order.
    const Case cases[] = {
        {"HOOK-C", 2},       // exact
        {"tube-b", 1},       // another case: not exact, found by the scan
        {"tube", 0},         // several: the first
        {"  d  ", 3},        // trimmed
        {"nothing here", 2}, // none: the last current index comes back
    };
    for (const Case& c : cases) {
        box->setCurrentIndex(2);
        type(c.typed);
        finishEditing();
        EXPECT_EQ(box->currentIndex(), c.current) << c.typed;
        EXPECT_EQ(box->count(), 4) << c.typed;  // typed text never becomes an item
        EXPECT_EQ(valid(), "true") << c.typed;
    }
}

TEST_F(AutoSelect, PopupPickIsExactAndEscapeSelectsTheFirstMatch)
{
    QCompleter* completer = box->completer();
    ASSERT_NE(completer, nullptr);
    EXPECT_EQ(completer->filterMode(), Qt::MatchContains);
    EXPECT_EQ(completer->caseSensitivity(), Qt::CaseInsensitive);

    // Typing "5mm" offers only the one item that contains it.
    box->setCurrentIndex(3);
    type("5mm");
    completer->setCompletionPrefix("5mm");
    completer->complete();
    EXPECT_EQ(completer->completionCount(), 1);
    EXPECT_EQ(completer->currentCompletion(), "TUBE-B 5mm");

    // Closing the list with Escape while "tube" matches several: the first, after the event loop.
    box->setCurrentIndex(2);
    type("tube");
    completer->setCompletionPrefix("tube");
    completer->complete();
    ASSERT_TRUE(completer->popup()->isVisible());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(completer->popup(), &esc);
    EXPECT_FALSE(completer->popup()->isVisible());
    QApplication::processEvents();
    EXPECT_EQ(box->currentIndex(), 0);

    // A pick in the list selects that exact item and no later first-match scan overrides it.
    box->setCurrentIndex(2);
    type("tube");
    completer->setCompletionPrefix("tube");
    completer->complete();
    emit completer->activated(QStringLiteral("tube-d"));
    completer->popup()->hide();
    QApplication::processEvents();
    EXPECT_EQ(box->currentIndex(), 3);
    EXPECT_EQ(valid(), "true");
}

TEST(AutoSelectEmpty, EndOfEditingWithoutItemsLeavesNoCurrentItem)
{
    AutoSelectComboBox box;
    box.lineEdit()->setText("x");
    emit box.lineEdit()->editingFinished();
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.property("valid").toString(), "true");
}
