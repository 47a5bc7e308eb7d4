// The design pages inside the real main window's 300-pixel command column, in
// the smallest window and a wide one: nothing sticks out of its page, the scrolling pages
// scroll only vertically, and the sizes the Parts fix hold.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <ostream>

#include <gtest/gtest.h>

#include "GLTestContext.h"
#include "MainWindowTestKit.h"
#include "ui_mainwindow.h"

// Readable window sizes in the test names' traces.
inline void PrintTo(const QSize& size, std::ostream* os) { *os << size.width() << "x" << size.height(); }

namespace {

// The window at a given size, with the application style sheet the program
// starts with (it sizes the buttons).
class DesignPagesGeometry : public mainwindowtest::MainWindowTest, public ::testing::WithParamInterface<QSize> {
protected:
    void SetUp() override
    {
        savedSheet = qApp->styleSheet();
        QFile sheet(QStringLiteral(":/styles/Resources/styles/quarnel.qss"));
        ASSERT_TRUE(sheet.open(QIODevice::ReadOnly | QIODevice::Text));
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
        MainWindowTest::SetUp();
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        qApp->setStyleSheet(savedSheet);
    }

    // Shows command page `index` and lets the layouts settle.
    void showPage(int index)
    {
        ui->stackedWidgetCommandUI->setCurrentIndex(index);
        QApplication::processEvents();
    }
    // Visible widgets under `root` that stick out of their parent. A scroll area's
    // contents may be larger than its viewport: that is what scrolling is for.
    static QStringList outside(QWidget* root)
    {
        QStringList found;
        for (QWidget* w : root->findChildren<QWidget*>()) {
            if (!w->isVisible() || w->isWindow() || w->objectName().startsWith(QLatin1String("qt_"))) continue;
            QWidget* parent = w->parentWidget();
            if (parent && parent->parentWidget() && qobject_cast<QAbstractScrollArea*>(parent->parentWidget()) &&
                parent == static_cast<QAbstractScrollArea*>(parent->parentWidget())->viewport())
                continue;
            if (!parent->rect().contains(w->geometry()))
                found << w->objectName() + QStringLiteral(" in ") + parent->objectName();
        }
        return found;
    }

    const Ui_MainWindow* ui = nullptr;
    QString savedSheet;
};

TEST_P(DesignPagesGeometry, PagesFitTheColumn)
{
    VD_REQUIRE_DISPLAY(QGuiApplication::platformName() != QLatin1String("offscreen"),
                       "needs a display with OpenGL (run under Xvfb)");
    ui = window->getUI();
    window->resize(GetParam());
    window->show();
    QApplication::processEvents();
    ASSERT_EQ(window->size(), GetParam());
    ASSERT_EQ(ui->stackedWidgetCommandUI->width(), 300);

    const int pages[] = {2, 4, 5, 6, 8, 9, 12, 13, 14, 15, 17, 18, 19, 21, 22, 23, 25};
    for (int index : pages) {
        showPage(index);
        QWidget* page = ui->stackedWidgetCommandUI->widget(index);
        SCOPED_TRACE(page->objectName().toStdString());
        EXPECT_EQ(page->width(), 300);
        EXPECT_EQ(outside(page), QStringList());
    }
    // The bracket panel on the teeth segmentation page, both of its pages.
    ui->frBrackets->show();
    for (int sub : {0, 1}) {
        ui->frBrackets->setCurrentIndex(sub);
        showPage(16);
        EXPECT_EQ(outside(ui->frBrackets), QStringList()) << sub;
        EXPECT_FALSE(ui->scrollAreaTeethSegmenter->horizontalScrollBar()->isVisible()) << sub;
    }

    // Scrolling pages scroll vertically only; the arm frames keep within 290.
    showPage(5);
    EXPECT_FALSE(ui->scrollAreaArms->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(ui->lwAdditionalsArms->horizontalScrollBar()->isVisible());
    for (QWidget* frame : {ui->frArms, ui->frArmsParams, ui->frAdditionalsArms})
        EXPECT_LE(frame->width(), 290) << frame->objectName().toStdString();
    EXPECT_GE(ui->pbAddArm->height(), 47);
    EXPECT_GE(ui->pbFlexibilityAdd->height(), 34);
    showPage(12);
    EXPECT_FALSE(ui->scrollAreaTads->horizontalScrollBar()->isVisible());
    EXPECT_EQ(ui->scrollAreaWidgetTads->width(), ui->scrollAreaTads->viewport()->width());
    showPage(6);
    EXPECT_FALSE(ui->scrollAreaSupports->horizontalScrollBar()->isVisible());
    showPage(9);
    EXPECT_FALSE(ui->scrollArea->horizontalScrollBar()->isVisible());
    for (QPushButton* exportButton : {ui->pbExportFrameWork, ui->pbExportVSP})
        EXPECT_GE(exportButton->height(), 34) << exportButton->objectName().toStdString();
    showPage(4);
    EXPECT_LE(ui->lwRetainerHoles->height(), 250);
    EXPECT_GE(ui->pbRemoveAllRetainerHoles->height(), 34);
    showPage(23);
    for (QPushButton* b : {ui->pbPreviewDDTransferBite, ui->pbExportDD, ui->pbExportDDWebGL})
        EXPECT_GE(b->height(), 34) << b->objectName().toStdString();
    // The retainer picture shows without its text.
    showPage(13);
    EXPECT_EQ(ui->tbRetainerIcon->toolButtonStyle(), Qt::ToolButtonIconOnly);
    window->hide();
}

// The smallest window, and a wide one on a full-HD screen.
INSTANTIATE_TEST_SUITE_P(WindowSizes, DesignPagesGeometry, ::testing::Values(QSize(1150, 700), QSize(1920, 1000)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

}  // namespace
