// The bracket positions table over the 3D view: the chart of both arches with
// its fixed heights, the highlighted row (bordered header, bold grey heights),
// collapsing and expanding, the separator between the two charts, and the
// scene that builds the panel hidden in the top right corner.
#include <QCheckBox>
#include <QFrame>
#include <QGraphicsProxyWidget>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <memory>

#include <gtest/gtest.h>

#include "BondingForm.h"
#include "customopenglscene.h"
#include "glwidget.h"
#include "ui_bondingform.h"

namespace {

const QString kHeaderStyle = "border: 2px solid rgb(0, 100, 172); border-radius: 10px;";

QString highlighted(const QString& plain)
{
    return QStringLiteral("<P><b><font color='#606060'>%1</font></b></P></br>").arg(plain);
}

QStringList rowTexts(const Ui_BondingForm& ui, bool upper, int row)
{
    QStringList out;
    const auto cells = ui.cells(upper);
    for (QLabel* cell : cells[size_t(row)]) out << cell->text();
    return out;
}

class Bonding : public ::testing::Test {
protected:
    void SetUp() override { form = std::make_unique<BondingForm>(nullptr); }
    Ui_BondingForm& ui() { return *form->form(); }

    // Every header and cell of an arch as (style, text), to compare whole states.
    QStringList archState(bool upper)
    {
        QStringList out;
        for (QLabel* h : ui().headers(upper)) out << h->styleSheet();
        for (const auto& row : ui().cells(upper))
            for (QLabel* c : row) out << c->text();
        return out;
    }

    std::unique_ptr<BondingForm> form;
};

}  // namespace

TEST_F(Bonding, ChartHoldsTheStandardHeightsInToothOrder)
{
    // Cell i stands in column i + 1 and is tooth 7 - i; rows are A..E.
    struct Row {
        bool upper;
        int row;
        QStringList texts;
    };
    const Row rows[] = {
        {true, 0, {"2", "4", "5", "5,5", "6", "5,5", "6"}},
        {true, 3, {"2", "2,5", "3,5", "4", "4,5", "4", "4,5"}},
        {true, 4, {"2", "2", "3", "3,5", "4", "3,5", "4"}},
        {false, 0, {"3,5", "3,5", "4,5", "5", "5,5", "5", "5"}},
        {false, 2, {"2,5", "2,5", "3,5", "4", "4,5", "4", "4"}},
        {false, 4, {"2", "2", "2,5", "3", "3,5", "3", "3"}},
    };
    for (const Row& r : rows) EXPECT_EQ(rowTexts(ui(), r.upper, r.row), r.texts) << r.upper << " row " << r.row;

    // Placement in the grids: the upper chart has its teeth below, the lower above.
    EXPECT_EQ(ui().gridLayout_28->itemAtPosition(1, 1)->widget(), ui().lbUA0);
    EXPECT_EQ(ui().gridLayout_28->itemAtPosition(5, 7)->widget(), ui().lbUE6);
    EXPECT_EQ(ui().gridLayout_28->itemAtPosition(3, 0)->widget(), ui().tbTabUC);
    EXPECT_EQ(ui().gridLayout_28->itemAtPosition(6, 1)->widget(), ui().lbBU7);
    EXPECT_EQ(ui().gridLayout_28->itemAtPosition(6, 7)->widget(), ui().lbBU1);
    EXPECT_EQ(ui().gridLayout->itemAtPosition(0, 1)->widget(), ui().lbBL7);
    EXPECT_EQ(ui().gridLayout->itemAtPosition(6, 0)->widget(), ui().lbLowerJaw);
    EXPECT_EQ(ui().tbTabLD->text(), "D");
    EXPECT_EQ(ui().lbUpperJaw->text(), "Upper arch");
    EXPECT_EQ(ui().cbPositionsTable->text(), "Brackets positions table");
    EXPECT_EQ(ui().lbBU4->size(), QSize(20, 20));
    EXPECT_EQ(ui().lbLA3->alignment(), Qt::AlignCenter);
}

TEST_F(Bonding, HighlightMovesBetweenRowsAndNegativeRowClearsTheArch)
{
    const QStringList plainUpper = archState(true);
    const QStringList plainLower = archState(false);

    form->highlight(true, 1);  // B
    form->highlight(true, 3);  // then D
    const auto headers = ui().headers(true);
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(headers[size_t(r)]->styleSheet(), r == 3 ? kHeaderStyle : QString("border: none;")) << r;
        const QStringList plain = QStringList(plainUpper.mid(5 + 7 * r, 7));
        QStringList expected = plain;
        if (r == 3)
            for (QString& t : expected) t = highlighted(t);
        EXPECT_EQ(rowTexts(ui(), true, r), expected) << r;
    }
    EXPECT_EQ(ui().lbUD0->text(), highlighted("2"));

    // The other arch was not touched by any of it.
    EXPECT_EQ(archState(false), plainLower);

    // Row -1: no border anywhere, every cell back to its plain text.
    form->highlight(true, -1);
    QStringList cleared = plainUpper;
    for (int r = 0; r < 5; ++r) cleared[r] = "border: none;";
    EXPECT_EQ(archState(true), cleared);

    // Highlighting the same row twice gives the same markup once.
    form->highlight(false, 0);
    form->highlight(false, 0);
    EXPECT_EQ(ui().lbLA3->text(), highlighted("5"));
}

TEST_F(Bonding, NewPanelIsCollapsedAndTheBoxExpandsIt)
{
    form->resize(255, 340);
    form->QWidget::show();
    EXPECT_FALSE(ui().cbPositionsTable->isChecked());
    EXPECT_FALSE(ui().frTable->isVisible());
    EXPECT_TRUE(ui().cbPositionsTable->isVisible());

    // show(false) on an unchecked box leaves the chart alone, even one shown by hand.
    ui().frTable->setVisible(true);
    form->show(false);
    EXPECT_TRUE(ui().frTable->isVisible());
    ui().frTable->setVisible(false);

    form->show(true);
    EXPECT_TRUE(ui().cbPositionsTable->isChecked());
    EXPECT_TRUE(ui().frTable->isVisible());
    form->show(false);
    EXPECT_FALSE(ui().frTable->isVisible());
}

TEST_F(Bonding, SeparatorFollowsTheTwoChartsAlsoWhenShownWhileCollapsed)
{
    // Collapsed and off screen: showing both charts must still give the line once
    // the chart is expanded.
    form->setTableVisibile(true, true);
    form->setTableVisibile(false, true);
    form->QWidget::show();
    form->show(true);
    EXPECT_TRUE(ui().line->isVisible());

    form->setTableVisibile(false, false);
    EXPECT_FALSE(ui().line->isVisible());
    EXPECT_FALSE(ui().frLowerTable->isVisible());
    EXPECT_TRUE(ui().frUpperTable->isVisible());

    form->show(false);
    form->setTableVisibile(false, true);
    form->show(true);
    EXPECT_TRUE(ui().line->isVisible());
    EXPECT_TRUE(ui().frLowerTable->isVisible());
}

TEST_F(Bonding, ExpandedPanelPaintsBothChartsWithTheHighlightedRowInGrey)
{
    form->highlight(true, 0);
    form->resize(255, 340);
    form->QWidget::show();
    form->show(true);
    const QImage shot = form->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The upper chart stands above the lower one, the check box on top of both.
    const QRect box = ui().cbPositionsTable->geometry();
    const QRect upper = ui().frUpperTable->geometry().translated(ui().frTable->pos());
    const QRect lower = ui().frLowerTable->geometry().translated(ui().frTable->pos());
    EXPECT_LT(box.bottom(), upper.top());
    EXPECT_LT(upper.bottom(), lower.top());
    EXPECT_LE(lower.bottom(), form->height());

    // Bold grey text of row A: pixels of that grey inside the cell of tooth 3.
    const QRect cell = ui().lbUA4->geometry().translated(upper.topLeft());
    int grey = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.alpha() > 200 && std::abs(c.red() - 0x60) < 24 && std::abs(c.green() - 0x60) < 24 &&
                std::abs(c.blue() - 0x60) < 24)
                ++grey;
        }
    EXPECT_GT(grey, 3);
}

TEST(BondingOnScene, SceneBuildsThePanelHiddenAndPlacesItTopRight)
{
    glWidget widget;
    CustomOpenGLScene scene(&widget);
    BondingForm* panel = scene.getBondingForm();
    ASSERT_NE(panel, nullptr);
    QGraphicsProxyWidget* proxy = scene.getBondingFormProxy();
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->widget(), panel);
    EXPECT_FALSE(proxy->isVisible());

    scene.resize(800, 600);
    EXPECT_DOUBLE_EQ(proxy->pos().x(), 800 - proxy->size().width() - 10);
    EXPECT_DOUBLE_EQ(proxy->pos().y(), 0);

    scene.setBondingFormVisible(true, true);
    EXPECT_TRUE(proxy->isVisible());
    EXPECT_TRUE(panel->form()->cbPositionsTable->isChecked());
    scene.setBondingFormVisible(false, false);
    EXPECT_FALSE(proxy->isVisible());
    EXPECT_FALSE(panel->form()->cbPositionsTable->isChecked());
}
