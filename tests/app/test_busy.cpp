// The main window's busy page, progress ring, page switches and notices on a real
// window: what the busy page hides, disables and restores, the ring's animation,
// the annotations and measures page switches, the end of an update check, the
// order-state notice, the expander pictures, the status labels, the review
// e-mail handed to the system and the style-sheet dumps.
#include <QApplication>
#include <QDate>
#include <QDesktopServices>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMovie>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrlQuery>
#include <memory>

#include <gtest/gtest.h>

#include "MeasureLegend.h"
#include "Mesh.h"
#include "Object3D.h"
#include "SceneTestKit.h"
#include "TestMeshes.h"
#include "customgraphicsview.h"
#include "OverlayLogFrame.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "menudialogs.h"
#include "modalseam.h"
#include "os_application.h"
#include "preferences.h"
#include "qroundprogressbar.h"
#include "ui_mainwindow.h"
#include "wizard.h"

namespace {

class Busy : public ::testing::Test {
protected:
    void SetUp() override
    {
        meshkernel::Mesh::set_verbose(false);
        modal::setMessageBoxAnswerer([this](QMessageBox& box) {
            boxTexts.push_back(box.text());
            boxInformative.push_back(box.informativeText());
            boxButtons.push_back(box.standardButtons());
            return int(answer);
        });
        window = std::make_unique<MainWindow>(OS_application::preferences());
        ui = window->getUI();
    }
    void TearDown() override
    {
        window.reset();
        modal::setMessageBoxAnswerer(nullptr);
    }

    bool animationRunning() const
    {
        for (QPropertyAnimation* a : window->findChildren<QPropertyAnimation*>())
            if (a->state() == QAbstractAnimation::Running) return true;
        return false;
    }
    QMovie* movie() const { return ui->lbWaitAnimation->movie(); }

    std::unique_ptr<MainWindow> window;
    Ui_MainWindow* ui = nullptr;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    QStringList boxTexts, boxInformative;
    std::vector<QMessageBox::StandardButtons> boxButtons;
};

TEST_F(Busy, BusyPageLocksTheInterfaceAndReturnsToThePageItReplaced)
{
    QStackedWidget* pages = ui->stackedWidgetCommandUI;
    ASSERT_EQ(pages->currentIndex(), 1);
    window->showWaiter(true, "Computing the framework...", true, false);
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(pages->currentWidget(), ui->pageWaiter);
    EXPECT_EQ(ui->labelWaitMessage->text(), "Computing the framework...");
    EXPECT_TRUE(ui->frameNavigation->isHidden());
    EXPECT_FALSE(ui->wizardframe->isEnabled());
    EXPECT_FALSE(window->getMenuBar()->isEnabled());
    ASSERT_NE(movie(), nullptr);
    // The animation runs when its picture is there to run.
    if (movie()->isValid()) {
        EXPECT_EQ(movie()->state(), QMovie::Running);
    }
    // The 3D view stays usable.
    EXPECT_TRUE(ui->OGLWidget->isEnabled());
    // A locked menu bar refuses to close the window.
    EXPECT_FALSE(window->close());

    window->showWaiter(false, QString(), true, false);
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_FALSE(ui->frameNavigation->isHidden());
    EXPECT_TRUE(ui->wizardframe->isEnabled());
    EXPECT_TRUE(window->getMenuBar()->isEnabled());
    EXPECT_NE(movie()->state(), QMovie::Running);
}

TEST_F(Busy, KeepingTheInterfaceLeavesStepBarMenuAndNavigationAlone)
{
    window->showWaiter(true, "Saving", true, true);
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), 0);
    EXPECT_FALSE(ui->frameNavigation->isHidden());
    EXPECT_TRUE(ui->wizardframe->isEnabled());
    EXPECT_TRUE(window->getMenuBar()->isEnabled());
    window->showWaiter(false, QString(), true, true);
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), 1);

    // Also not when the interface was locked by someone else meanwhile.
    window->setMenuEnabled(false);
    window->showWaiter(true, "Saving", true, true);
    window->showWaiter(false, QString(), true, true);
    EXPECT_FALSE(window->getMenuBar()->isEnabled());
    window->setMenuEnabled(true);
}

TEST_F(Busy, PageSavedByTheLastSwitchingCall)
{
    QStackedWidget* pages = ui->stackedWidgetCommandUI;
    pages->setCurrentIndex(3);
    window->showWaiter(true, "one", true, false);
    // A second busy call that switches while the busy page shows keeps page 3.
    window->showWaiter(true, "two", true, false);
    EXPECT_EQ(ui->labelWaitMessage->text(), "two");
    window->showWaiter(false, QString(), true, false);
    EXPECT_EQ(pages->currentIndex(), 3);

    // A busy call that does not switch keeps the page; the end still returns to
    // the page of the last switching call, whatever its own flag says.
    pages->setCurrentIndex(5);
    window->showWaiter(true, "three", false, false);
    EXPECT_EQ(pages->currentIndex(), 5);
    window->showWaiter(false, QString(), false, false);
    EXPECT_EQ(pages->currentIndex(), 3);
}

// The busy page of a scope that holds the GUI thread: on for its life, the page
// it replaced back at its end; within a busy page another job owns (a model
// being read) it leaves that page on, with its text and the locks.
TEST_F(Busy, BusyScopeCoversItsLifeAndLeavesAnOuterBusyPageOn)
{
    QStackedWidget* pages = ui->stackedWidgetCommandUI;
    pages->setCurrentIndex(3);
    {
        const MainWindow::BusyScope busy(window.get(), QStringLiteral("Bands creation"));
        EXPECT_EQ(pages->currentIndex(), 0);
        EXPECT_EQ(ui->labelWaitMessage->text(), "Bands creation");
        EXPECT_FALSE(ui->wizardframe->isEnabled());
    }
    EXPECT_EQ(pages->currentIndex(), 3);
    EXPECT_TRUE(ui->wizardframe->isEnabled());
    EXPECT_TRUE(window->getMenuBar()->isEnabled());

    window->showWaiter(true, QStringLiteral("Loading file"), true, false);
    { const MainWindow::BusyScope busy(window.get(), QStringLiteral("Bands creation")); }
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(ui->labelWaitMessage->text(), "Loading file");
    EXPECT_FALSE(ui->wizardframe->isEnabled());
    EXPECT_FALSE(window->getMenuBar()->isEnabled());
    window->showWaiter(false, QString(), true, false);
    EXPECT_EQ(pages->currentIndex(), 3);
}

TEST_F(Busy, ProgressRingAnimatesToTheNewValue)
{
    QRoundProgressBar* ring = ui->qrpProgress;
    ASSERT_EQ(ring->value(), 0.0);
    window->updateProgress(40.0f);
    EXPECT_TRUE(animationRunning());
    EXPECT_LT(ring->value(), 40.0);
    EXPECT_TRUE(scenetest::waitFor([&] { return ring->value() == 40.0; }, 3000));
    EXPECT_TRUE(scenetest::waitFor([&] { return !animationRunning(); }, 1000));

    // The same value starts nothing.
    window->updateProgress(40.0f);
    EXPECT_FALSE(animationRunning());

    // A newer value takes over from an animation still running.
    window->updateProgress(90.0f);
    window->updateProgress(20.0f);
    EXPECT_TRUE(scenetest::waitFor([&] { return !animationRunning(); }, 3000));
    EXPECT_EQ(ring->value(), 20.0);
}

TEST_F(Busy, MeasuresAndAnnotationsPagesLockTheInterfaceAndRestoreThePage)
{
    for (bool measures : {true, false}) {
        auto toggle = [&](bool on) {
            if (measures) window->toggleMeasuresPage(on);
            else window->toggleAnnotationsPage(on);
        };
        QStackedWidget* pages = ui->stackedWidgetCommandUI;
        pages->setCurrentIndex(1);
        const QString pageTip = QStringLiteral("Usage tip: the page the tool covers.");
        window->getScene()->showCommandTip(pageTip);
        toggle(true);
        EXPECT_NE(window->getScene()->getOverlayUI()->getMessage(), pageTip);
        EXPECT_FALSE(ui->wizardframe->isEnabled());
        EXPECT_FALSE(window->getMenuBar()->isEnabled());
        EXPECT_TRUE(ui->frameNavigation->isHidden());
        EXPECT_TRUE(ui->frameNavigation->sizePolicy().retainSizeWhenHidden());
        pages->setCurrentIndex(4);  // the page the command shows
        toggle(false);
        EXPECT_EQ(pages->currentIndex(), 1);
        EXPECT_EQ(window->getScene()->getOverlayUI()->getMessage(), pageTip);
        EXPECT_TRUE(ui->wizardframe->isEnabled());
        EXPECT_TRUE(window->getMenuBar()->isEnabled());
        EXPECT_FALSE(ui->frameNavigation->isHidden());
        EXPECT_FALSE(ui->frameNavigation->sizePolicy().retainSizeWhenHidden());
    }
}

TEST_F(Busy, FinishedUpdateCheckRecordsTheDay)
{
    Preferences* prefs = window->getPrefs();
    prefs->setLastUpdateDateCheck("2001-02-03");
    ASSERT_TRUE(prefs->canIcheckUpdates());
    window->UpdaterCompleted("https://updates.invalid/vistradadesigner/VSD_updates.json");
    EXPECT_EQ(prefs->getLastUpdateDataCheck(), QDate::currentDate().toString("yyyy-MM-dd"));
    EXPECT_FALSE(prefs->canIcheckUpdates());
}

TEST_F(Busy, OrderStateNoticeOffersOkForAnUpdate)
{
    Wizard* wizard = window->getWizard();
    wizard->setPyrelleOrderStatus("State 3");
    // The wizard's signal reaches the window's notice.
    emit wizard->notifyPyrelleUpdate();
    ASSERT_EQ(boxTexts.size(), 1);
    EXPECT_EQ(boxTexts[0], "Pyrelle notification");
    EXPECT_EQ(boxInformative[0], "The status of this order has been updated!\n\n" + wizard->getPyrelleUpdateMessage());
    EXPECT_EQ(boxButtons[0], QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(wizard->getPyrelleOrderStatus(), "State 3");
    EXPECT_FALSE(window->isDocumentModified());
}

TEST_F(Busy, RejectedOrderUnlocksTheProjectOnYesOnly)
{
    Wizard* wizard = window->getWizard();
    wizard->setPyrelleOrderStatus("State 100");
    wizard->setPyrelleOrderID("A-17");
    answer = QMessageBox::No;
    window->onNotifyPyrelleUpdate();
    ASSERT_EQ(boxButtons.size(), 1u);
    EXPECT_EQ(boxButtons[0], QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(wizard->getPyrelleOrderStatus(), "State 100");
    EXPECT_FALSE(window->isDocumentModified());

    answer = QMessageBox::Yes;
    window->onNotifyPyrelleUpdate();
    EXPECT_TRUE(wizard->getPyrelleOrderStatus().isEmpty());
    EXPECT_TRUE(wizard->getPyrelleOrderID().isEmpty());
    EXPECT_TRUE(window->isDocumentModified());
    EXPECT_TRUE(window->windowTitle().endsWith("*"));
}

TEST_F(Busy, ExpanderPictureCaptionOnTheThreePages)
{
    // The pages that carry the pictures join the form with their steps; stand-ins
    // with the same object names serve until then.
    QList<QToolButton*> buttons;
    for (const char* name : {"tbRPEIcon_Arms", "tbRPEIcon_Bars", "tbRPEIcon_TADS"}) {
        QToolButton* b = window->findChild<QToolButton*>(name);
        if (!b) {
            b = new QToolButton(window.get());
            b->setObjectName(name);
        }
        buttons << b;
    }
    window->setExpanderModel("K3282-08Dp");
    const bool pictureExists = QFile::exists(":/icons/Resources/Icons/K3282D.png");
    for (QToolButton* b : buttons) {
        EXPECT_EQ(b->text(), "K3282-08D (p)") << b->objectName().toStdString();
        EXPECT_EQ(!b->icon().isNull(), pictureExists) << b->objectName().toStdString();
    }
    window->setExpanderModel("K5541");
    // A long caption in two lines, so that the button keeps within its column.
    for (QToolButton* b : buttons) EXPECT_EQ(b->text(), "Plenk Self\nExpander Anatomico");
    window->setExpanderModel("no such model");
    for (QToolButton* b : buttons) {
        EXPECT_EQ(b->text(), "no such model");
        EXPECT_TRUE(b->icon().isNull());
    }
}

TEST_F(Busy, StatusLabels)
{
    auto label = [this](const char* name) {
        QLabel* l = window->findChild<QLabel*>(name);
        if (!l) {
            l = new QLabel(window.get());
            l->setObjectName(name);
        }
        return l;
    };
    QLabel* designer = label("lbDesigner");
    QLabel* model = label("lbExpanderModel");
    QLabel* status = label("lbProjectStatus");
    window->setVisibleUserName(QString());
    EXPECT_EQ(designer->text(), "Not defined");
    window->setVisibleUserName("Ann Rossi");
    EXPECT_EQ(designer->text(), "Ann Rossi");
    window->setVisibletModelType(QString());
    EXPECT_EQ(model->text(), "Not defined");
    window->setVisibletModelType("K3282");
    EXPECT_EQ(model->text(), "K3282");
    window->setProjectStatusCompleted(true);
    EXPECT_EQ(status->text(), "Completed");
    window->setProjectStatusCompleted(false);
    EXPECT_EQ(status->text(), "Incompleted");
}

TEST_F(Busy, ReviewMailGoesToTheSystemWithEverythingEncoded)
{
    // The handler of "mailto:" links records the address instead of opening a
    // mail client.
    QTextBrowser receiver;
    QDesktopServices::setUrlHandler("mailto", &receiver, "setSource");
    window->setCurrentFileUserMail("lab@example.com");
    window->setCurrentFileUserName("Eve&cc=evil@example.org\nBcc: x@y.z %41");
    EXPECT_EQ(window->getCurrentFileUserName(), "Eve&cc=evil@example.org\nBcc: x@y.z %41");
    window->sendFeedBackByEmail(false);
    QDesktopServices::unsetUrlHandler("mailto");

    const QUrl sent = receiver.source();
    EXPECT_EQ(sent, menudialogs::reviewMailUrl("lab@example.com", "Eve&cc=evil@example.org\nBcc: x@y.z %41",
                                               QString(), false));
    const auto items = QUrlQuery(sent).queryItems(QUrl::FullyDecoded);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].second, "Project  changes request");
    EXPECT_TRUE(items[1].second.startsWith("Hi Eve&cc=evil@example.org\nBcc: x@y.z %41,\n\n"));
}

TEST_F(Busy, StyleSheetDumps)
{
    auto* probe = new QLabel(ui->pageWaiter);
    probe->setObjectName("probe");
    probe->setStyleSheet("  color: red  ");
    auto* nested = new QLabel(probe);
    nested->setStyleSheet("QLabel { font: 9pt; }");

    window->exportStylesheetsToFile();
    QFile flat(MainWindow::styleDumpFolder() + "/exported_styles.qss");
    ASSERT_TRUE(flat.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(flat.readAll());
    EXPECT_TRUE(text.startsWith("/* ==================================================\n   DUMP STYLESHEETS - "));
    EXPECT_TRUE(text.contains("/* Widget: probe (QLabel) */\nQLabel#probe {\n  color: red\n}\n\n"));
    EXPECT_TRUE(text.contains("/* Widget: Unnamed (QLabel) */\nQLabel { font: 9pt; }\n\n"));

    window->startFullDump();
    QFile deep(MainWindow::styleDumpFolder() + "/deep_exported_styles.qss");
    ASSERT_TRUE(deep.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString tree = QString::fromUtf8(deep.readAll());
    EXPECT_TRUE(tree.startsWith("/* DUMP GERARCHICO STYLESHEETS */\n\n"));
    // The nested label sits one level below the probe.
    const int at = tree.indexOf("- Widget: probe (QLabel) */");
    ASSERT_GE(at, 0);
    const int lineStart = tree.lastIndexOf('\n', at) + 1;
    const QString indent(tree.indexOf("/* Livello", lineStart) - lineStart, ' ');
    ASSERT_FALSE(indent.isEmpty());
    EXPECT_TRUE(tree.contains(indent + "QLabel#probe {\n" + indent + "  color: red\n" + indent + "}\n\n"));
    EXPECT_TRUE(tree.contains(indent + "  QLabel { font: 9pt; }\n\n"));
}

TEST_F(Busy, StructureDistanceMapToggles)
{
    CustomOpenGLScene* scene = window->getScene();
    meshkernel::Mesh* arch = testmesh::sphere(10.0f, 24, 12);
    scene->setObject(arch, window->getWizard()->getWorkingArchName());
    Object3D* frame = scene->setObject(testmesh::sphere(11.0f, 24, 12), "frameWork");
    ASSERT_FALSE(frame->haveMeshColors());
    window->toggleStructureModelDistanceMap();
    EXPECT_TRUE(frame->haveMeshColors());
    // The legend comes up over the range the map spread its colours on (the
    // framework lies 1 mm outside the arch: -1 to 1), not a fixed one.
    MeasureLegend* legend = scene->getLegend();
    EXPECT_TRUE(legend->isVisible());
    EXPECT_NEAR(legend->getMinimum(), -1.0f, 0.05f);
    EXPECT_NEAR(legend->getMaximum(), 1.0f, 0.05f);
    window->toggleStructureModelDistanceMap();
    EXPECT_FALSE(frame->haveMeshColors());
    EXPECT_FALSE(legend->isVisible());
}

}  // namespace
