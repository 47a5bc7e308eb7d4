// The first workflow step in a real main window: the workflow chooser, the
// import of the scans into their slots, the scheme change with its questions and
// the clean-up of the previous design, and the questions that may discard the
// document.
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColor>
#include <QFile>
#include <QHelpEvent>
#include <QIcon>
#include <QImage>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolTip>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "AppMeshFiles.h"
#include "Axis3D.h"
#include "Curve3D.h"
#include "Marker3D.h"
#include "Mesh.h"
#include "MeshComponents.h"
#include "MainWindowTestKit.h"
#include "MessageOnScene.h"
#include "OverlayLogFrame.h"
#include "Object3D.h"
#include "SceneTestKit.h"
#include "TestMeshes.h"
#include "casedialogs.h"
#include "menu/cmdeditor.h"
#include "steps/cmdwizardchoice/cmdwizardchoice.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "modalseam.h"
#include "os_application.h"
#include "preferences.h"
#include "ui_casedialogs.h"
#include "ui_mainwindow.h"
#include "undoredoObject3D.h"
#include "wizard.h"

namespace {

using mainwindowtest::BoxSeen;
using mainwindowtest::Reply;

// Counts the emissions of a signal without arguments.
template <class Sender, class Signal>
std::shared_ptr<int> signalCounter(Sender* sender, Signal signal)
{
    auto count = std::make_shared<int>(0);
    QObject::connect(sender, signal, sender, [count] { ++*count; });
    return count;
}

Reply answerWith(QMessageBox::StandardButton button)
{
    return [button](QMessageBox&) { return int(button); };
}

// Answers the Mini Plenk configuration dialog: notes the configuration it opened
// on (the object name of the checked button), clicks `choice` (none: leaves it)
// and accepts.
mainwindowtest::DialogReply configure(const char* choice, QString* opened)
{
    return [choice, opened](QDialog& d) {
        auto* dialog = qobject_cast<K5537DDialog*>(&d);
        if (!dialog) {
            ADD_FAILURE() << "not the configuration dialog: " << d.metaObject()->className();
            return int(QDialog::Rejected);
        }
        Ui_K5537DDialog& form = *dialog->form();
        const QList<QToolButton*> buttons = {form.tbRight, form.tbSymmetric, form.tbLeft};
        for (QToolButton* b : buttons)
            if (opened && b->isChecked()) *opened = b->objectName();
        for (QToolButton* b : buttons)
            if (choice && b->objectName() == QLatin1String(choice)) b->click();
        return int(QDialog::Accepted);
    };
}

mainwindowtest::DialogReply refuseDialog()
{
    return [](QDialog&) { return int(QDialog::Rejected); };
}

// A mesh moved along x.
meshkernel::Mesh* shifted(meshkernel::Mesh* mesh, float dx)
{
    for (meshkernel::point& p : mesh->vertices) p[0] += dx;
    return mesh;
}

// Three separate pieces of clearly different sizes: a sphere, a cube, a tetrahedron.
meshkernel::Mesh* threePieces()
{
    meshkernel::Mesh* mesh = testmesh::sphere(5.0f, 16, 16);
    meshkernel::catMeshes(mesh, shifted(testmesh::cube(), 20.0f), true);
    meshkernel::catMeshes(mesh, shifted(testmesh::tetrahedron(), 30.0f), true);
    return mesh;
}

class WizardChoice : public mainwindowtest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasFatalFailure()) return;
        ui = window->getUI();
        wizard = window->getWizard();
        command = dynamic_cast<CmdWizardChoice*>(wizard->getCommand(0));
        ASSERT_NE(command, nullptr);
    }

    // Clicks a workflow button of the chooser.
    void choose(int id)
    {
        QToolButton* button = command->workflowButton(id);
        ASSERT_NE(button, nullptr);
        button->click();
    }
    QList<int> checkedWorkflowButtons() const
    {
        QList<int> ids;
        for (int id = 0; id < CmdWizardChoice::WorkflowButtonCount; ++id)
            if (command->workflowButton(id)->isChecked()) ids << id;
        return ids;
    }
    QToolButton* importButton(int slot) const
    {
        return slot == 0 ? ui->pbImportUpperArch : slot == 1 ? ui->pbImportLowerArch : ui->pbImportFace;
    }
    QToolButton* editButton(int slot) const
    {
        return slot == 0 ? ui->tbEditUpperModel : slot == 1 ? ui->tbEditLowerModel : ui->tbEditFaceModel;
    }
    // Runs the event loop until every load has completed.
    bool awaitImports(int ms = 60000)
    {
        return scenetest::waitFor([this] { return command->pendingImports() == 0; }, ms);
    }
    // Imports a file into a slot through the page's button and waits for it; the
    // model editor that a good file opens is left without changes.
    void importFile(int slot, const QString& path)
    {
        fileAnswers.push_back(path);
        importButton(slot)->click();
        ASSERT_TRUE(awaitImports());
        if (window->getEditorCommand()->isOpen()) ui->pbCancelEditorChanges->click();
        ASSERT_FALSE(window->getEditorCommand()->isOpen());
    }
    void addShell(const QString& name, meshkernel::Mesh* mesh = nullptr)
    {
        ASSERT_NE(scene->setObject(mesh ? mesh : testmesh::tetrahedron(), name), nullptr) << name.toStdString();
    }
    void addCurve(const QString& name)
    {
        ASSERT_NE(scene->setCurve({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, Qt::red, name, false), nullptr);
    }
    void addAxis(const QString& name)
    {
        const float from[3] = {0, 0, 0}, to[3] = {0, 0, 5};
        ASSERT_NE(scene->setAxis(from, to, Qt::green, 2, name), nullptr);
    }
    void addMarker(const QString& name)
    {
        const float at[3] = {1, 2, 3};
        ASSERT_NE(scene->setMarker(at, 0.5f, Qt::blue, name), nullptr);
    }
    // The usage tip the view shows.
    QString tip() const { return scene->getOverlayUI()->getMessage(); }
    QStringList shellNames() const
    {
        QStringList names;
        for (Object3D* shell : scene->getAllObject()) names << shell->getName();
        names.sort();
        return names;
    }

    Ui_MainWindow* ui = nullptr;
    Wizard* wizard = nullptr;
    CmdWizardChoice* command = nullptr;
};

// ---- the chooser ----

TEST_F(WizardChoice, WithoutSchemeThePageOpensOnTheChooser)
{
    EXPECT_EQ(wizard->getWizardScheme(), -1);
    EXPECT_TRUE(command->isStarted());
    EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), 1);
    EXPECT_EQ(ui->swWorkArea->currentIndex(), 1);
    EXPECT_TRUE(ui->pbWorkFlows->isChecked());
    EXPECT_TRUE(ui->pbWorkFlows->isHidden());
    EXPECT_EQ(ui->pbWorkFlows->text(), "Choose\nWorkflow");
    EXPECT_EQ(tip(), "Usage tip: Define the modeling type and import arch or faces models.");
    EXPECT_FALSE(ui->pbImportUpperArch->isEnabled());
    EXPECT_FALSE(ui->pbImportLowerArch->isEnabled());
    EXPECT_TRUE(checkedWorkflowButtons().isEmpty());
    EXPECT_EQ(ui->tbCurrentWorkFlow->text(), "Please select\na workflow");
    EXPECT_TRUE(ui->tbCurrentWorkFlow->toolTip().isEmpty());
    for (QToolButton* edit : {ui->tbEditUpperModel, ui->tbEditLowerModel, ui->tbEditFaceModel})
        EXPECT_TRUE(edit->isHidden());

    // A disabled import button does nothing, and its tool tip, shown on the
    // disabled button as well, says why.
    ui->pbImportUpperArch->click();
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(command->pendingImports(), 0);
    for (QToolButton* import : {ui->pbImportUpperArch, ui->pbImportLowerArch}) {
        QHelpEvent hover(QEvent::ToolTip, import->rect().center(), import->mapToGlobal(import->rect().center()));
        QCoreApplication::sendEvent(import, &hover);
        EXPECT_EQ(QToolTip::text(), "Choose a workflow first: the models are imported for it");
        QToolTip::hideText();
    }
    choose(2);
    EXPECT_TRUE(ui->pbImportUpperArch->toolTip().isEmpty());
    EXPECT_TRUE(ui->pbImportLowerArch->toolTip().isEmpty());
}

TEST_F(WizardChoice, ChoosingASchemeShowsItOnTheImportPage)
{
    struct Case {
        int id;
        int scheme;
        bool face;       // the face row instead of the arch rows
        bool archChoice; // the working-arch part is shown
    };
    const std::vector<Case> cases = {
        {2, 11, false, true},  {3, 10, false, true},   {17, 35, true, false}, {29, 64, false, false},
        {10, 23, false, false}, {20, 42, false, false}, {4, 2, false, true},   {6, 16, false, true},
        {9, 21, false, true},  {26, 55, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("button " + std::to_string(c.id));
        choose(c.id);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(wizard->getWizardScheme(), c.scheme);
        EXPECT_EQ(checkedWorkflowButtons(), QList<int>{c.id});
        // The import page shows the scheme.
        EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), 1);
        EXPECT_EQ(ui->tbCurrentWorkFlow->text(), Wizard::schemeDisplayName(c.scheme));
        EXPECT_EQ(ui->tbCurrentWorkFlow->toolTip(), "Click here to get detailed information about this product");
        const QImage expected = QPixmap(Wizard::schemeIconResource(c.scheme)).toImage();
        ASSERT_FALSE(expected.isNull());
        const QImage shown = ui->tbCurrentWorkFlowIcon->icon().pixmap(expected.size()).toImage();
        EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
        EXPECT_EQ(ui->tbInfoProduct->isVisibleTo(window.get()), wizard->haveProductLink());
        QString code;
        wizard->getCurrentKeyIcon(code);
        EXPECT_EQ(ui->tbCurrentKey->toolTip(), code);
        EXPECT_TRUE(ui->pbImportUpperArch->isEnabled());
        EXPECT_TRUE(ui->pbImportLowerArch->isEnabled());
        EXPECT_EQ(ui->frFaceModel->isVisibleTo(window.get()), c.face);
        EXPECT_EQ(ui->frUpperModel->isVisibleTo(window.get()), !c.face);
        EXPECT_EQ(ui->frLowerModel->isVisibleTo(window.get()), !c.face);
        EXPECT_EQ(ui->frWorkArch->isVisibleTo(window.get()), c.archChoice);
        // The alignment boxes stay open; a TAD-supported family starts with the
        // scan body where nothing else was ticked.
        EXPECT_TRUE(ui->cbTADS_ScanBody->isEnabled());
        EXPECT_TRUE(ui->cbTADS_ScanBody_DIST->isEnabled());
        if (c.id == 4) {
            EXPECT_TRUE(ui->cbTADS_ScanBody->isChecked());
        }
        if (c.id == 6) {
            EXPECT_TRUE(ui->cbTADS_ScanBody_DIST->isChecked());
        }
    }
    // "Change Workflow" toggles between the chooser and the 3D view, also after
    // the page was set up again.
    command->reInitUI();
    EXPECT_EQ(ui->swWorkArea->currentIndex(), 0);
    EXPECT_TRUE(ui->pbWorkFlows->isVisibleTo(window.get()));
    EXPECT_FALSE(ui->pbWorkFlows->isChecked());
    EXPECT_EQ(checkedWorkflowButtons(), QList<int>{cases.back().id});
    ui->pbWorkFlows->click();
    EXPECT_EQ(ui->swWorkArea->currentIndex(), 1);
    ui->pbWorkFlows->click();
    EXPECT_EQ(ui->swWorkArea->currentIndex(), 0);
}

// Once a workflow is chosen the chooser gives way to the view, the button to
// come back to it is there, the choice is a change to save (once there is a
// model to save it with), and the tip says which model to import next, then
// what follows.
TEST_F(WizardChoice, AfterTheChoiceThePageSaysWhatToDoNext)
{
    ASSERT_EQ(ui->swWorkArea->currentIndex(), 1);
    choose(2);  // scheme 11, upper working arch
    EXPECT_EQ(ui->swWorkArea->currentIndex(), 0);
    EXPECT_TRUE(ui->pbWorkFlows->isVisibleTo(window.get()));
    EXPECT_FALSE(ui->pbWorkFlows->isChecked());
    EXPECT_EQ(ui->pbWorkFlows->text(), "Change\nWorkflow");
    EXPECT_FALSE(window->isDocumentModified());  // nothing a project could hold yet
    EXPECT_EQ(tip(), "Usage tip: Import the upper arch model.");

    // Back on the chooser, a new choice closes it again; with a model in the
    // scene the new scheme is a change of the document. (A lower arch open in a
    // workflow of the upper arch is offered as the upper one: kept as it is.)
    answer = QMessageBox::Cancel;
    addShell("lowerArch");
    ui->pbWorkFlows->click();
    ASSERT_EQ(ui->swWorkArea->currentIndex(), 1);
    choose(3);  // retainer, scheme 10
    EXPECT_EQ(ui->swWorkArea->currentIndex(), 0);
    EXPECT_FALSE(ui->pbWorkFlows->isChecked());
    EXPECT_TRUE(window->isDocumentModified());
    // The working-arch radio changes the scheme, and so the model asked for.
    window->updateDocumentState(QString(), true);
    scene->removeObject(scene->getObjectByName("lowerArch"), false);
    addShell("face");
    ui->rbWorkLower->click();
    EXPECT_EQ(wizard->getWizardScheme(), 14);
    EXPECT_TRUE(window->isDocumentModified());
    EXPECT_EQ(tip(), "Usage tip: Import the lower arch model.");
    ui->rbWorkUpper->click();
    EXPECT_EQ(tip(), "Usage tip: Import the upper arch model.");

    // Per scheme, with what is imported: the tip.
    struct Case {
        int button;
        QStringList models;
        const char* tip;
    };
    const std::vector<Case> cases = {
        {10, {}, "Usage tip: Import the upper and the lower arch models."},  // Melvo
        {10, {"upperArch"}, "Usage tip: Import the lower arch model."},
        {10, {"lowerArch"}, "Usage tip: Import the upper arch model."},
        {10, {"upperArch", "lowerArch"}, "Usage tip: The models are in place. Save the project to keep them."},
        {29, {}, "Usage tip: Import the upper or the lower arch model."},  // bracket tray
        {17, {"upperArch"}, "Usage tip: Import the face model."},          // face mask
        {14, {"upperArch"}, "Usage tip: Import the lower arch model."},    // K3177D works on the lower arch
        {2, {"upperArch"}, "Usage tip: Press Next to go on with the workflow."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tip);
        for (const char* name : {"upperArch", "lowerArch", "face"})
            if (Object3D* shell = scene->getObjectByName(name)) scene->removeObject(shell, false);
        for (const QString& name : c.models) addShell(name);
        choose(c.button);
        EXPECT_EQ(command->usageTip(), c.tip);
    }
    // Only an arch open in a workflow of the other arch asked (and was refused).
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Use the open scan as the upper arch?");
    EXPECT_EQ(boxes[1].text, "Use the open scan as the lower arch?");
}

// A scan already open is the arch of the other jaw (a scan opened at start is
// the upper arch): on a workflow of one arch the user is asked whether it is
// that arch. Ok makes it that arch, with nothing imported again and nothing
// left under the other jaw's name; Cancel keeps it. Nothing is asked where the
// arch the workflow needs is there, where a design stands on the open arch, or
// in workflows of both arches.
TEST_F(WizardChoice, AnOpenScanBecomesTheArchOfTheChosenWorkflowWhenConfirmed)
{
    choose(5);  // K3164, scheme 13 on the upper arch
    importFile(0, writeMesh("scan.stl", testmesh::cube()));
    Object3D* scan = scene->getObjectByName("upperArch");
    ASSERT_NE(scan, nullptr);
    boxes.clear();
    answer = QMessageBox::Cancel;
    ui->rbWorkLower->click();
    ASSERT_EQ(wizard->getWizardScheme(), 15);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Use the open scan as the lower arch?");
    EXPECT_EQ(scene->getObjectByName("upperArch"), scan);
    EXPECT_FALSE(command->isDefined());

    ui->rbWorkUpper->click();
    answer = QMessageBox::Ok;
    ui->rbWorkLower->click();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(scene->getObjectByName("upperArch"), nullptr);
    EXPECT_EQ(scene->getObjectByName("lowerArch"), scan);
    EXPECT_EQ(command->getModel(1), scan);
    EXPECT_EQ(command->getModel(0), nullptr);
    EXPECT_TRUE(editButton(1)->isVisibleTo(window.get()));
    EXPECT_FALSE(editButton(0)->isVisibleTo(window.get()));
    EXPECT_TRUE(command->isDefined());
    EXPECT_TRUE(ui->tbNext->isEnabled());
    EXPECT_EQ(tip(), "Usage tip: Press Next to go on with the workflow.");
    // Back to the upper workflow: the same question the other way round.
    answer = QMessageBox::Ok;
    ui->rbWorkUpper->click();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2].text, "Use the open scan as the upper arch?");
    EXPECT_EQ(scene->getObjectByName("upperArch"), scan);

    // Nothing asked: both arches open, a design on the open arch, Melvo.
    const size_t asked = boxes.size();
    addShell("lowerArch");
    ui->rbWorkLower->click();
    ui->rbWorkUpper->click();
    scene->removeObject(scene->getObjectByName("lowerArch"), false);
    addShell("tooth_16");
    ui->rbWorkLower->click();
    ui->rbWorkUpper->click();
    EXPECT_EQ(boxes.size(), asked) << boxes.back().text.toStdString();
    EXPECT_NE(scene->getObjectByName("upperArch"), nullptr);
}

TEST_F(WizardChoice, GreyKeyAndConfigurationDialogs)
{
    // The grey-key warning: the K3158 question only for button 1; shown again for
    // the current scheme's button, which then changes nothing.
    struct Case {
        int id;
        QString question;
        int scheme;
    };
    const std::vector<Case> cases = {
        {0, "Are you sure you want to design a structure using the K3282-xxD with grey key?", 0},
        {1, "Are you sure you want to design a structure using the K3158-xxD with grey key?", 1},
        {7, "Are you sure you want to design a structure using the K3282-xxD with grey key?", 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("button " + std::to_string(c.id));
        QString question;
        QWidget* parent = nullptr;
        dialogs.clear();
        dialogReplies = {[&](QDialog& d) {
            auto* warning = qobject_cast<K3158xxDDialog*>(&d);
            if (warning) question = warning->form()->label->text();
            parent = d.parentWidget();
            return int(QDialog::Accepted);
        }};
        choose(c.id);
        EXPECT_EQ(dialogs, QStringList{"K3158xxDDialog"});
        EXPECT_EQ(question, c.question);
        EXPECT_EQ(parent, window.get());
        EXPECT_EQ(wizard->getWizardScheme(), c.scheme);
        dialogs.clear();
        choose(c.id);
        EXPECT_EQ(dialogs.size(), 1);
        EXPECT_EQ(wizard->getWizardScheme(), c.scheme);
        EXPECT_EQ(checkedWorkflowButtons(), QList<int>{c.id});
    }
    EXPECT_TRUE(boxes.empty());

    // The Mini Plenk self expander: the configuration dialog opens on the current
    // scheme's configuration and gives the first scheme of the chosen one.
    struct Choice {
        const char* choice;  // button clicked in the dialog; null: left as it opened
        const char* opened;  // the configuration checked when it opened
        int scheme;
    };
    const Choice choices[] = {
        {"tbLeft", "tbSymmetric", 56},
        {nullptr, "tbLeft", 56},
        {"tbRight", "tbLeft", 59},
        {"tbSymmetric", "tbRight", 51},
    };
    for (const Choice& c : choices) {
        SCOPED_TRACE(std::string(c.choice ? c.choice : "untouched") + " from " + c.opened);
        QString opened;
        dialogs.clear();
        dialogReplies = {configure(c.choice, &opened)};
        choose(24);
        EXPECT_EQ(dialogs, QStringList{"K5537DDialog"});
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(wizard->getWizardScheme(), c.scheme);
        EXPECT_TRUE(ui->cbTADS_ScanBody_DIST->isEnabled());
    }
    // The TAD-head variant of a configuration stays when the same one is chosen again.
    dialogReplies = {configure("tbLeft", nullptr)};
    choose(24);
    ui->cbTADS_Heads_DIST->click();
    ASSERT_EQ(wizard->getWizardScheme(), 57);
    QString opened;
    dialogReplies = {configure(nullptr, &opened)};
    choose(24);
    EXPECT_EQ(opened, "tbLeft");
    EXPECT_EQ(wizard->getWizardScheme(), 57);
    ui->cbTADS_ScanBody_DIST->click();
    EXPECT_EQ(wizard->getWizardScheme(), 56);
    EXPECT_TRUE(boxes.empty());
}

// ---- refused questions and the document ----

TEST_F(WizardChoice, RefusedQuestionDiscardsAChangedDocumentOnlyAfterAsking)
{
    choose(2);  // scheme 11
    importFile(0, writeMesh("upper.stl", testmesh::cube()));
    Object3D* arch = scene->getObjectByName("upperArch");
    ASSERT_NE(arch, nullptr);
    ASSERT_TRUE(window->isDocumentModified());

    // Refusals that keep the changed document: the grey-key warning of another
    // scheme, the configuration question, and the grey-key warning when clicking
    // the current scheme's button.
    struct Case {
        const char* what;
        int id;
    };
    const std::vector<Case> cases = {
        {"grey key", 0},
        {"configuration", 24},
        {"grey key, current scheme", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.id == 1) {
            // Scheme 1 first (its warning accepted), so that the button is the current one.
            choose(1);
            ASSERT_EQ(wizard->getWizardScheme(), 1);
        }
        const int scheme = wizard->getWizardScheme();
        boxes.clear();
        dialogReplies = {refuseDialog()};
        replies = {answerWith(QMessageBox::Cancel)};
        choose(c.id);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "New document");
        EXPECT_TRUE(boxes[0].informative.contains("Unsaved document changes")) << boxes[0].informative.toStdString();
        EXPECT_EQ(scene->getObjectByName("upperArch"), arch);
        EXPECT_EQ(wizard->getWizardScheme(), scheme);
        EXPECT_TRUE(window->isDocumentModified());
        QList<int> expected;
        for (int id = 0; id < CmdWizardChoice::WorkflowButtonCount; ++id)
            if (CmdWizardChoice::workflowButtonChecksScheme(id, scheme)) expected << id;
        EXPECT_EQ(checkedWorkflowButtons(), expected);
    }

    // Agreeing to the question discards the document.
    boxes.clear();
    dialogReplies = {refuseDialog()};
    replies = {answerWith(QMessageBox::Ok)};
    choose(0);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(scene->haveObjects(false));
    EXPECT_EQ(wizard->getWizardScheme(), -1);
    EXPECT_FALSE(window->isDocumentModified());
    EXPECT_TRUE(checkedWorkflowButtons().isEmpty());
    EXPECT_EQ(ui->swWorkArea->currentIndex(), 1);

    // The page works again after the discard.
    choose(2);
    EXPECT_EQ(wizard->getWizardScheme(), 11);
}

TEST_F(WizardChoice, RefusedQuestionDiscardsAnUnchangedDocumentAtOnce)
{
    choose(2);
    importFile(0, writeMesh("upper.stl", testmesh::cube()));
    window->updateDocumentState(QString(), true);  // saved
    boxes.clear();
    dialogReplies = {refuseDialog()};
    choose(7);
    EXPECT_EQ(dialogs.back(), "K3158xxDDialog");
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(scene->haveObjects(false));
    EXPECT_EQ(wizard->getWizardScheme(), -1);
}

// ---- import ----

TEST_F(WizardChoice, ImportPutsEachScanIntoItsSlot)
{
    struct Case {
        int slot;
        int button;  // workflow button of a scheme that imports this slot
        QString name;
        QString file;
        QByteArray bytes;  // empty: a binary file of the cube (8 vertices)
        size_t vertices;
        QString caption;
    };
    const std::vector<Case> cases = {
        {0, 2, "upperArch", "upper.stl", {}, 8, "Open upper arch model"},
        {1, 2, "lowerArch", "lower.obj",
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n", 4, "Open lower arch model"},
        {2, 17, "face", "face.ply", {}, 8, "Open face model"},
    };
    UndoRedoObject3DStack* undo = window->getUndoRedo();
    ASSERT_NE(undo, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        choose(c.button);
        window->updateDocumentState(QString(), true);
        requests.clear();
        const int undoEntries = undo->undoCount();
        const std::shared_ptr<int> added = signalCounter(command, &Command::definitionAdded);
        const QString path = c.bytes.isEmpty() ? writeMesh(c.file, testmesh::cube()) : writeBytes(c.file, c.bytes);

        fileAnswers.push_back(path);
        importButton(c.slot)->click();
        // While the file is read: one pending load, the busy page, the menu locked.
        EXPECT_EQ(command->pendingImports(), 1);
        EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), Ui_MainFrame::PageWaiterIndex);
        EXPECT_EQ(ui->labelWaitMessage->text(), "Importing\nmodel");
        EXPECT_FALSE(window->getMenuBar()->isEnabled());
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_FALSE(requests[0].save);
        EXPECT_EQ(requests[0].caption, c.caption);
        EXPECT_EQ(requests[0].filter, "Model files (*.stl *.ply *.obj *.off)");
        EXPECT_EQ(ui->swWorkArea->currentIndex(), 0);
        ASSERT_TRUE(awaitImports());

        Object3D* model = scene->getObjectByName(c.name);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->getMesh()->vertices.size(), c.vertices);
        EXPECT_TRUE(model->isVisible());
        EXPECT_EQ(command->getModel(c.slot), model);
        // The new model goes straight to the model editor, which returns to this
        // page when it is left.
        CmdEditor* editor = window->getEditorCommand();
        EXPECT_EQ(editor->workObject(), model);
        EXPECT_EQ(editor->modelKind(), c.slot);
        EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), Ui_PageEditor::PageEditorIndex);
        EXPECT_FALSE(window->getMenuBar()->isEnabled());
        ui->pbCancelEditorChanges->click();
        EXPECT_FALSE(editor->isOpen());
        EXPECT_TRUE(editButton(c.slot)->isVisibleTo(window.get()));
        // Arches are light grey; the face keeps the default colour.
        EXPECT_EQ(model->getUniformColor() == QColor(230, 230, 230), c.slot != 2);
        EXPECT_TRUE(window->isDocumentModified());
        EXPECT_EQ(*added, 1);
        // The import step pushes no undo entry of its own.
        EXPECT_EQ(undo->undoCount(), undoEntries);
        // The busy page is gone, the interface unlocked, the folder remembered.
        EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), 1);
        EXPECT_TRUE(window->getMenuBar()->isEnabled());
        EXPECT_EQ(window->getLastPath(), dir.path());
        EXPECT_TRUE(boxes.empty());
    }
    // In the face-mask scheme only the face completes the step.
    EXPECT_TRUE(command->isCompleted());
    EXPECT_TRUE(command->isDefined());
}

// A scan handed to the window from outside (the command line, a second
// instance) before any workflow is chosen: it becomes the upper arch model of
// this step, the user sees it and has the way to the chooser, and keeps it
// through the choice.
TEST_F(WizardChoice, AScanFromOutsideWaitsForItsWorkflow)
{
    ASSERT_EQ(wizard->getWizardScheme(), -1);
    window->openStartupModel(writeMesh("scan.stl", testmesh::cube()));
    ASSERT_TRUE(scenetest::waitFor([this] { return !window->isLoadingStartupModel(); }, 60000));
    Object3D* scan = scene->getObjectByName("upperArch");
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(command->getModel(0), scan);
    EXPECT_EQ(scan->getUniformColor(), QColor(230, 230, 230));
    EXPECT_TRUE(ui->tbEditUpperModel->isVisibleTo(window.get()));
    EXPECT_EQ(ui->swWorkArea->currentIndex(), 0);
    EXPECT_TRUE(ui->pbWorkFlows->isVisibleTo(window.get()));
    EXPECT_FALSE(ui->pbWorkFlows->isChecked());
    EXPECT_EQ(ui->pbWorkFlows->text(), "Choose\nWorkflow");
    EXPECT_EQ(tip(), "Usage tip: Choose the workflow for the model with \"Choose Workflow\".");
    EXPECT_TRUE(window->isDocumentModified());
    EXPECT_TRUE(boxes.empty());

    // The page set up again (a step left and entered) looks the same.
    command->reInitUI();
    EXPECT_EQ(ui->swWorkArea->currentIndex(), 0);
    EXPECT_TRUE(ui->pbWorkFlows->isVisibleTo(window.get()));
    EXPECT_TRUE(ui->tbEditUpperModel->isVisibleTo(window.get()));

    // To the chooser and a workflow: the scan stays the upper arch.
    ui->pbWorkFlows->click();
    ASSERT_EQ(ui->swWorkArea->currentIndex(), 1);
    choose(2);
    EXPECT_EQ(wizard->getWizardScheme(), 11);
    EXPECT_EQ(scene->getObjectByName("upperArch"), scan);
    EXPECT_EQ(command->getModel(0), scan);
    EXPECT_TRUE(command->isCompleted());
    EXPECT_EQ(ui->swWorkArea->currentIndex(), 0);
    EXPECT_EQ(ui->pbWorkFlows->text(), "Change\nWorkflow");
    EXPECT_EQ(tip(), "Usage tip: Press Next to go on with the workflow.");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(WizardChoice, ReimportAsksAndReplacesOnlyOnceTheNewFileIsRead)
{
    choose(2);
    importFile(0, writeMesh("first.stl", testmesh::tetrahedron()));
    Object3D* first = scene->getObjectByName("upperArch");
    ASSERT_NE(first, nullptr);
    const QString second = writeMesh("second.stl", testmesh::cube());
    const QString broken = writeBytes("broken.stl", QByteArray("not a mesh\n").repeated(20));
    const std::shared_ptr<int> changed = signalCounter(command, &Command::definitionChanged);

    // Cancel of the question: no file dialog.
    boxes.clear();
    requests.clear();
    replies = {answerWith(QMessageBox::Cancel)};
    ui->pbImportUpperArch->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Redefine element?");
    EXPECT_EQ(boxes[0].informative, "The upper arch is already defined. Are you sure to redefine this element?\n"
                                    "All elements built later using this element will be deleted.");
    EXPECT_TRUE(requests.empty());

    // Ok, then no file chosen, or a file that cannot be read: the model stays.
    boxes.clear();
    ui->pbImportUpperArch->click();  // Ok, then the file dialog is cancelled
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(command->pendingImports(), 0);
    window->updateDocumentState(QString(), true);
    importFile(0, broken);
    ASSERT_EQ(boxes.size(), 3u);  // two questions and the failure
    EXPECT_EQ(boxes[2].text, "Import model");
    EXPECT_EQ(scene->getObjectByName("upperArch"), first);
    EXPECT_EQ(command->getModel(0), first);
    EXPECT_TRUE(ui->tbEditUpperModel->isVisibleTo(window.get()));
    EXPECT_FALSE(window->isDocumentModified());
    EXPECT_EQ(*changed, 0);

    // Ok and a good file: the new model replaces the old one.
    importFile(0, second);
    QList<Object3D*> arches = scene->getAllObjectStartingWithName("upperArch");
    ASSERT_EQ(arches.size(), 1);
    EXPECT_EQ(arches[0]->getMesh()->vertices.size(), 8u);
    EXPECT_EQ(command->getModel(0), arches[0]);
    EXPECT_EQ(*changed, 1);
    EXPECT_TRUE(window->isDocumentModified());

    // The lower arch and the face ask with their own texts.
    importFile(1, second);
    boxes.clear();
    replies = {answerWith(QMessageBox::Cancel)};
    ui->pbImportLowerArch->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].informative, "The lower arch is already defined. Are you sure to redefine this element?\n"
                                    "All elements built later using this element will be deleted.");
}

namespace {

// A binary STL of two facets, each with a NaN corner.
QByteArray nanFacesStl()
{
    QByteArray bytes(80, ' ');
    const quint32 facets = 2;
    bytes.append(reinterpret_cast<const char*>(&facets), 4);
    for (int f = 0; f < 2; ++f) {
        const float facet[12] = {0, 0, 1, NAN, 0, 0, 1, float(f), 0, 0, 1, 0};
        bytes.append(reinterpret_cast<const char*>(facet), sizeof facet);
        bytes.append(2, '\0');
    }
    return bytes;
}

}  // namespace

TEST_F(WizardChoice, UnreadableFilesLeaveSceneAndDocumentAlone)
{
    choose(2);
    importFile(1, writeMesh("lower.stl", testmesh::cube()));
    Object3D* lower = scene->getObjectByName("lowerArch");
    ASSERT_NE(lower, nullptr);
    struct Case {
        QString name;
        QByteArray bytes;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"garbage.stl", QByteArray("this is not a mesh at all, only some words\n").repeated(4),
         "it is not a mesh file"},
        {"empty.ply", QByteArray(), "the file is empty"},
        {"negative.off", QByteArray("OFF\n-5 2 0\n"), "the file is damaged"},
        {"points.obj", QByteArray("v 0 0 0\nv 1 0 0\nv 0 1 0\n"), "the file holds points but no faces"},
        {"nan.off", QByteArray("OFF\n3 1 0\nnan 0 0\n1 0 0\n0 1 0\n3 0 1 2\n"),
         "the file holds invalid coordinates"},
        // The OBJ library would read these as 0 (a spike to the origin).
        {"nan.obj", QByteArray("v 0 0 0\nv nan 0 0\nv 0 1 0\nf 1 2 3\n"), "the file holds invalid coordinates"},
        {"comma.obj", QByteArray("v 0 0 0\nv 1,5 0 0\nv 0 1 0\nf 1 2 3\n"), "the file holds invalid coordinates"},
        // Every face holds a NaN corner: the coordinates are the reason, not the
        // faces the clean-up would drop.
        {"nanfaces.stl", nanFacesStl(), "the file holds invalid coordinates"},
        {"truncated.stl", QByteArray(80, 'x') + QByteArray("\xff\xff\xff\x0f", 4) + QByteArray(50, '\0'),
         "the file is truncated"},
        {"ascii.stl", QByteArray("solid arch\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n"
                                 "   vertex 0 1 0\n  endloop\n endfacet\nendsolid arch\n"),
         "ASCII STL is not supported, only binary STL"},
        {"index.off", QByteArray("OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 9\n"), "a face index is out of range"},
    };
    for (const auto& [name, bytes, reason] : cases) {
        for (int slot : {0, 1}) {
            SCOPED_TRACE(name.toStdString() + " into slot " + std::to_string(slot));
            window->updateDocumentState(QString(), true);
            const QStringList before = shellNames();
            boxes.clear();
            // Slot 1 holds a model: the redefinition is agreed first.
            importFile(slot, writeBytes(name, bytes));
            ASSERT_EQ(boxes.size(), slot == 1 ? 2u : 1u);
            const BoxSeen& failure = boxes.back();
            EXPECT_EQ(failure.text, "Import model");
            EXPECT_EQ(failure.icon, QMessageBox::Warning);
            EXPECT_TRUE(failure.informative.contains(name)) << failure.informative.toStdString();
            EXPECT_TRUE(failure.informative.contains("cannot be read as a 3D model.\nSupported files: STL, PLY, OBJ "
                                                    "and OFF meshes."))
                << failure.informative.toStdString();
            EXPECT_TRUE(failure.informative.endsWith(QStringLiteral("\nReason: %1.").arg(reason)))
                << failure.informative.toStdString();
            EXPECT_EQ(shellNames(), before);
            EXPECT_EQ(scene->getObjectByName("lowerArch"), lower);
            EXPECT_EQ(command->getModel(0), nullptr);
            EXPECT_EQ(command->getModel(1), lower);
            EXPECT_FALSE(window->isDocumentModified());
            EXPECT_EQ(ui->stackedWidgetCommandUI->currentIndex(), 1);
            EXPECT_TRUE(window->getMenuBar()->isEnabled());
        }
    }
    // A file that went missing says the same.
    boxes.clear();
    importFile(0, dir.filePath("nowhere.stl"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Import model");
    EXPECT_TRUE(boxes[0].informative.endsWith("\nReason: the file cannot be opened."));
    EXPECT_EQ(scene->getObjectByName("upperArch"), nullptr);
}

TEST_F(WizardChoice, SeveralComponents)
{
    const QString pieces = writeMesh("pieces.stl", threePieces());
    const QString single = writeMesh("single.stl", testmesh::sphere(5.0f, 16, 16));
    MessageOnScene* message = scene->getMessageItem();
    ASSERT_NE(message, nullptr);
    // What the loading job makes of the file.
    std::unique_ptr<WorkerDataDef> loaded(workerDataDef(pieces, 0));
    ASSERT_NE(loaded->mesh, nullptr);
    EXPECT_EQ(loaded->slot, 0);
    EXPECT_EQ(meshkernel::countClusters(loaded->mesh), 3);
    const size_t allFaces = loaded->mesh->faces.size();
    meshkernel::keepLargerCluster(loaded->mesh);
    const size_t largestFaces = loaded->mesh->faces.size();
    delete loaded->mesh;
    ASSERT_LT(largestFaces, allFaces);

    // Scheme 0: the whole scan, the short message.
    choose(0);
    ASSERT_EQ(wizard->getWizardScheme(), 0);
    message->setMessage(QString());
    importFile(0, pieces);
    Object3D* arch = scene->getObjectByName("upperArch");
    ASSERT_NE(arch, nullptr);
    EXPECT_EQ(arch->getMesh()->faces.size(), allFaces);
    EXPECT_EQ(scene->getObjectByName("upperArch_T_add"), nullptr);
    EXPECT_EQ(message->getMessage(), "Multiple components detected");

    // Manual TADs (scheme 4): the largest piece is the arch, the others the hidden
    // additional model.
    window->openNewScene(true);
    choose(4);
    ui->cbManualRings->click();
    ASSERT_EQ(wizard->getWizardScheme(), 4);
    message->setMessage(QString());
    importFile(0, pieces);
    arch = scene->getObjectByName("upperArch");
    ASSERT_NE(arch, nullptr);
    EXPECT_EQ(arch->getMesh()->faces.size(), largestFaces);
    EXPECT_TRUE(arch->isVisible());
    Object3D* additional = scene->getObjectByName("upperArch_T_add");
    ASSERT_NE(additional, nullptr);
    EXPECT_EQ(additional->getMesh()->faces.size(), allFaces - largestFaces);
    EXPECT_EQ(meshkernel::countClusters(additional->getMesh()), 2);
    EXPECT_FALSE(additional->isVisible());
    EXPECT_EQ(message->getMessage(),
              "Multiple components detected.\nThe smallest ones will be displayed as additional model.");

    // A single piece in the same scheme: the earlier additional model goes, no message.
    message->setMessage(QString());
    importFile(0, single);
    EXPECT_EQ(scene->getObjectByName("upperArch_T_add"), nullptr);
    EXPECT_TRUE(message->getMessage().isEmpty());
    ASSERT_NE(scene->getObjectByName("upperArch"), nullptr);
}

TEST_F(WizardChoice, LoadsStillRunningWhenTheWindowCloses)
{
    choose(2);
    fileAnswers.push_back(writeMesh("big.stl", testmesh::sphere(10.0f, 128, 128)));
    ui->pbImportUpperArch->click();
    EXPECT_EQ(command->pendingImports(), 1);
    window.reset();  // waits for the load and drops its mesh
    SUCCEED();
}

// ---- scheme change and clean-up ----

TEST_F(WizardChoice, SchemeChangeWithDesignEntitiesAsksAndCleans)
{
    choose(4);  // scheme 2: TAD-supported expander, upper working arch
    ASSERT_EQ(wizard->getWizardScheme(), 2);
    importFile(1, writeMesh("lower.stl", testmesh::cube()));
    // The TAD step kept the imported upper arch hidden and works on an edited one.
    addShell("upperArch");
    addShell("upperArch_orig");
    Object3D* original = scene->getObjectByName("upperArch_orig");
    Object3D* lower = scene->getObjectByName("lowerArch");
    original->setVisible(false);
    original->setOpacity(0.3f);

    const QStringList removedShells = {
        "frameWork", "frameWork_refined", "expander_K3282_08D", "exp-a_K5537", "connectors", "handlers", "con-a",
        "han-p", "supports-l", "screw_1", "my_custom_ring_0", "fastener_2", "tube_3", "label_4", "tube_left",
        "tube_right", "tubeg_left", "tubeg_right", "tooth_11", "jig_21", "cut_31", "bracket_41", "transfer_bite_1",
        "bite_2", "dd_arm_0", "connector_1", "DDBands_refined", "DDBands", "upper_undercut", "upper_refined",
        "lower_undercut", "lower_refined", "model_tag", "arm_def_0", "armAdd_def_1", "bar_def_0"};
    const QStringList keptShells = {"supports", "face", "tubeX", "upperArch_T_add"};
    const QStringList removedCurves = {"marginLine_11", "bite_3", "arm_0", "arm_3", "arm_6", "armAdd_1", "bar_0"};
    const QStringList keptCurves = {"arm_7", "curveX"};
    const QStringList removedAxes = {"tad_axis_0", "az_11", "model_axis"};
    const QStringList keptAxes = {"model_axis_2", "axisX"};
    const QStringList removedMarkers = {"bracketUsed_11", "toothUsed_12", "upperTable", "lowerTable", "cHand_0",
                                        "conHand_1", "DDscheme", "refFrontPt", "refPogonionPt"};
    const QStringList keptMarkers = {"expRefPts", "markerX"};
    for (const QString& name : removedShells + keptShells) addShell(name);
    for (const QString& name : removedCurves + keptCurves) addCurve(name);
    for (const QString& name : removedAxes + keptAxes) addAxis(name);
    for (const QString& name : removedMarkers + keptMarkers) addMarker(name);
    wizard->processPrefs().TRingExternalRadius = 3.0f;
    wizard->processPrefs().TRingThickness = 2.0f;
    const QStringList before = shellNames();

    // Cancel: scheme, scene and buttons stay.
    window->updateDocumentState(QString(), true);
    boxes.clear();
    replies = {answerWith(QMessageBox::Cancel)};
    choose(2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Change modeling workflow?");
    EXPECT_EQ(boxes[0].informative,
              "Are you sure to change the modeling workflow?\nMany elements already build using this element will be "
              "deleted.");
    EXPECT_EQ(wizard->getWizardScheme(), 2);
    EXPECT_EQ(shellNames(), before);
    EXPECT_EQ(checkedWorkflowButtons(), QList<int>{4});
    EXPECT_FALSE(window->isDocumentModified());

    // Ok: the design of the previous scheme goes, the scans stay.
    boxes.clear();
    choose(2);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(wizard->getWizardScheme(), 11);
    EXPECT_EQ(checkedWorkflowButtons(), QList<int>{2});
    for (const QString& name : removedShells) EXPECT_EQ(scene->getObjectByName(name), nullptr) << name.toStdString();
    for (const QString& name : keptShells) EXPECT_NE(scene->getObjectByName(name), nullptr) << name.toStdString();
    for (const QString& name : removedCurves) EXPECT_EQ(scene->getCurveByName(name), nullptr) << name.toStdString();
    for (const QString& name : keptCurves) EXPECT_NE(scene->getCurveByName(name), nullptr) << name.toStdString();
    for (const QString& name : removedAxes) EXPECT_EQ(scene->getAxisByName(name), nullptr) << name.toStdString();
    for (const QString& name : keptAxes) EXPECT_NE(scene->getAxisByName(name), nullptr) << name.toStdString();
    for (const QString& name : removedMarkers) EXPECT_EQ(scene->getMarkerByName(name), nullptr) << name.toStdString();
    for (const QString& name : keptMarkers) EXPECT_NE(scene->getMarkerByName(name), nullptr) << name.toStdString();
    // The arch the TAD step had replaced is back under the working arch's name.
    EXPECT_EQ(scene->getObjectByName("upperArch"), original);
    EXPECT_EQ(scene->getObjectByName("upperArch_orig"), nullptr);
    EXPECT_EQ(scene->getAllObjectStartingWithName("upperArch").size(), 2);  // with upperArch_T_add
    EXPECT_TRUE(original->isVisible());
    EXPECT_FLOAT_EQ(original->getOpacity(), 1.0f);
    EXPECT_EQ(command->getModel(0), original);
    EXPECT_EQ(scene->getObjectByName("lowerArch"), lower);
    EXPECT_EQ(command->getModel(1), lower);
    // The TAD ring of a new design, and the document changed.
    EXPECT_FLOAT_EQ(wizard->getLocalProcessPrefs().TRingExternalRadius, 2.15f);
    EXPECT_FLOAT_EQ(wizard->getLocalProcessPrefs().TRingThickness, 1.0f);
    EXPECT_TRUE(window->isDocumentModified());
}

TEST_F(WizardChoice, EachKindOfDesignEntityAsksBeforeTheChange)
{
    // Design entities: an expander body, a screw, an additional arm definition, a
    // tooth. Other shells (and a body name without catalogue code) ask nothing.
    struct Case {
        const char* shell;
        bool asks;
    };
    const std::vector<Case> cases = {
        {"expander_K3282_08D", true}, {"exp-r_K5537", true}, {"screw_0", true},  {"x_armAdd_def_1", true},
        {"tooth_11", true},           {"expander_", false},  {"frameWork", false}, {"upperArch", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shell);
        window->openNewScene(true);
        choose(2);
        addShell(c.shell);
        boxes.clear();
        replies = {answerWith(QMessageBox::Cancel)};
        choose(3);
        EXPECT_EQ(boxes.size(), c.asks ? 1u : 0u);
        EXPECT_EQ(wizard->getWizardScheme(), c.asks ? 11 : 10);
        EXPECT_NE(scene->getObjectByName(c.shell), nullptr);
    }
}

TEST_F(WizardChoice, TADAlignmentChoosesTheVariant)
{
    struct Case {
        int button;
        QCheckBox* Ui_PageWorkFlow::*box;
        int scheme;
    };
    const std::vector<Case> cases = {
        {15, &Ui_PageWorkFlow::cbTADS_Heads, 30},       {15, &Ui_PageWorkFlow::cbManualRings, 31},
        {4, &Ui_PageWorkFlow::cbTADS_Heads, 3},         {16, &Ui_PageWorkFlow::cbManualRings, 34},
        {21, &Ui_PageWorkFlow::cbTADS_Heads, 44},       {6, &Ui_PageWorkFlow::cbTADS_Heads_DIST, 17},
        {12, &Ui_PageWorkFlow::cbManualRings_DIST, 26}, {18, &Ui_PageWorkFlow::cbTADS_Heads_DIST, 37},
        {19, &Ui_PageWorkFlow::cbManualRings_DIST, 41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("button " + std::to_string(c.button) + " scheme " + std::to_string(c.scheme));
        choose(c.button);
        EXPECT_TRUE(CmdWizardChoice::workflowButtonChecksScheme(c.button, wizard->getWizardScheme()));
        (static_cast<Ui_PageWorkFlow*>(ui)->*c.box)->click();
        EXPECT_EQ(wizard->getWizardScheme(), c.scheme);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(checkedWorkflowButtons(), QList<int>{c.button});
    }

    // With screws in the scene the change asks; Cancel restores the boxes and
    // keeps the scheme and the screws.
    ui->cbTADS_ScanBody->click();  // the kind the next workflow starts with
    choose(15);
    ASSERT_EQ(wizard->getWizardScheme(), 29);
    addShell("screw_0");
    replies = {answerWith(QMessageBox::Cancel)};
    ui->cbTADS_Heads->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Change TADs modeling workflow?");
    EXPECT_EQ(boxes[0].informative, "Are you sure to change the TADs modeling workflow?\nMany elements already "
                                    "build using this element will be deleted.");
    EXPECT_EQ(wizard->getWizardScheme(), 29);
    EXPECT_TRUE(ui->cbTADS_ScanBody->isChecked());
    EXPECT_FALSE(ui->cbTADS_Heads->isChecked());
    EXPECT_NE(scene->getObjectByName("screw_0"), nullptr);
    // Ok: the screws go with the rest of the design.
    boxes.clear();
    ui->cbTADS_Heads->click();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(wizard->getWizardScheme(), 30);
    EXPECT_EQ(scene->getObjectByName("screw_0"), nullptr);
}

// The TAD kind is chosen with the workflow in one visit: ticked before the
// workflow, the workflow starts with it (the scan body where nothing else was
// ticked, as the schemes name it); ticked after, it takes effect at once.
TEST_F(WizardChoice, TheTadKindIsChosenWithTheWorkflowInOneVisit)
{
    struct Case {
        QCheckBox* Ui_PageWorkFlow::*box;  // ticked before the workflow (null: none)
        int button;
        int scheme;
    };
    const std::vector<Case> cases = {
        {nullptr, 4, 2},
        {&Ui_PageWorkFlow::cbManualRings, 4, 4},
        {&Ui_PageWorkFlow::cbTADS_Heads, 15, 30},
        {&Ui_PageWorkFlow::cbManualRings_DIST, 6, 18},
        {&Ui_PageWorkFlow::cbManualRings_DIST, 24, 53},  // the Mini Plenk's bilateral configuration
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("button " + std::to_string(c.button) + " scheme " + std::to_string(c.scheme));
        window->openNewScene(true);
        ASSERT_EQ(wizard->getWizardScheme(), -1);
        ASSERT_EQ(ui->swWorkArea->currentIndex(), 1);  // a new document opens on the chooser
        if (c.box) {
            QCheckBox* box = static_cast<Ui_PageWorkFlow*>(ui)->*c.box;
            ASSERT_TRUE(box->isEnabled());
            box->click();
            EXPECT_TRUE(box->isChecked());
        }
        choose(c.button);
        EXPECT_EQ(wizard->getWizardScheme(), c.scheme);
        if (c.box) {
            EXPECT_TRUE((static_cast<Ui_PageWorkFlow*>(ui)->*c.box)->isChecked());
        }
    }
    // Ticked once the workflow is chosen: at once, without opening the chooser.
    ASSERT_EQ(ui->swWorkArea->currentIndex(), 0);
    ui->cbTADS_Heads_DIST->click();
    EXPECT_EQ(wizard->getWizardScheme(), 52);
    ui->cbTADS_ScanBody_DIST->click();
    EXPECT_EQ(wizard->getWizardScheme(), 51);
}

TEST_F(WizardChoice, WorkingArchRadiosSwitchTheVariantWithoutQuestions)
{
    choose(9);  // 21
    importFile(0, writeMesh("upper.stl", testmesh::cube()));
    addShell("screw_0");
    EXPECT_TRUE(ui->rbWorkUpper->isEnabled());
    EXPECT_TRUE(ui->rbWorkUpper->isChecked());
    ui->rbWorkLower->click();
    EXPECT_EQ(wizard->getWizardScheme(), 22);
    ui->rbWorkUpper->click();
    EXPECT_EQ(wizard->getWizardScheme(), 21);
    EXPECT_TRUE(boxes.empty());
    EXPECT_NE(scene->getObjectByName("screw_0"), nullptr);
    EXPECT_NE(scene->getObjectByName("upperArch"), nullptr);

    // The radios follow the scheme when the page is set up.
    struct Case {
        int scheme;
        bool enabled;
        bool lower;
    };
    for (const Case& c : std::vector<Case>{{14, true, true}, {28, false, true}, {10, true, false}, {0, false, false}}) {
        SCOPED_TRACE(c.scheme);
        wizard->setWizardSchemeSilently(c.scheme);
        command->reInitUI();
        EXPECT_EQ(ui->rbWorkUpper->isEnabled(), c.enabled);
        EXPECT_EQ(ui->rbWorkLower->isEnabled(), c.enabled);
        EXPECT_EQ(ui->rbWorkLower->isChecked(), c.lower);
        EXPECT_EQ(ui->rbWorkUpper->isChecked(), !c.lower);
    }
}

// ---- hooks ----

TEST_F(WizardChoice, CompletionDependsOnTheScheme)
{
    struct Case {
        int scheme;
        QStringList shells;
        bool completed;
    };
    const std::vector<Case> cases = {
        {23, {"upperArch"}, false}, {23, {"upperArch", "lowerArch"}, true}, {64, {"lowerArch"}, true},
        {42, {"upperArch"}, true},  {64, {}, false},                        {35, {"upperArch", "lowerArch"}, false},
        {35, {"face"}, true},       {14, {"upperArch"}, false},             {14, {"lowerArch"}, true},
        {11, {"upperArch"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme);
        command->leave();
        scene->deleteAll();
        wizard->setWizardSchemeSilently(c.scheme);
        for (const QString& name : c.shells) addShell(name);
        EXPECT_EQ(command->isCompleted(), c.completed);
        EXPECT_EQ(command->isDefined(), c.completed);
    }
}

TEST_F(WizardChoice, LeavingDropsTheScanTheSchemeDoesNotUse)
{
    for (int scheme : {35, 11}) {
        SCOPED_TRACE(scheme);
        command->leave();
        scene->deleteAll();
        wizard->setWizardSchemeSilently(scheme);
        command->initialize();
        for (const char* name : {"upperArch", "lowerArch", "face"}) addShell(name);
        command->leave();
        EXPECT_FALSE(command->isStarted());
        EXPECT_EQ(ui->swWorkArea->currentIndex(), 0);
        EXPECT_EQ(scene->getObjectByName("upperArch") != nullptr, scheme != 35);
        EXPECT_EQ(scene->getObjectByName("lowerArch") != nullptr, scheme != 35);
        EXPECT_EQ(scene->getObjectByName("face") != nullptr, scheme == 35);
        // A second leave changes nothing.
        command->leave();
        EXPECT_EQ(scene->getAllObject().size(), scheme == 35 ? 1 : 2);
    }
    command->cleanResults();
    EXPECT_FALSE(scene->haveObjects(false));
}

TEST_F(WizardChoice, ReturningAfterTheTADStepShowsTheImportedArch)
{
    choose(4);
    command->leave();
    addShell("upperArch");
    addShell("upperArch_orig");
    addShell("lowerArch");
    addShell("frameWork");
    addCurve("arm_0");
    addMarker("refFrontPt");
    Object3D* original = scene->getObjectByName("upperArch_orig");
    original->setOpacity(0.4f);
    command->initialize();
    EXPECT_EQ(command->getModel(0), original);
    EXPECT_TRUE(original->isVisible());
    EXPECT_FLOAT_EQ(original->getOpacity(), 1.0f);
    EXPECT_FALSE(scene->getObjectByName("upperArch")->isVisible());
    EXPECT_TRUE(scene->getObjectByName("lowerArch")->isVisible());
    EXPECT_FALSE(scene->getObjectByName("frameWork")->isVisible());
    EXPECT_FALSE(scene->getCurveByName("arm_0")->isVisible());
    EXPECT_FALSE(scene->getMarkerByName("refFrontPt")->isVisible());
    EXPECT_TRUE(ui->tbEditUpperModel->isVisibleTo(window.get()));
    EXPECT_FALSE(ui->tbEditFaceModel->isVisibleTo(window.get()));
}

TEST_F(WizardChoice, AButtonWhoseSetHoldsTheSchemeChangesNothing)
{
    // The variants a button stands for (lower-arch twins, alignment variants,
    // configurations) count as its scheme: a click keeps the variant and, with a
    // design in the scene, asks nothing and deletes nothing.
    struct Case {
        int id;
        int scheme;
        const char* configuration;  // the choice in the configuration dialog, or null
    };
    const std::vector<Case> cases = {
        {3, 14, nullptr},  {5, 15, nullptr},  {9, 22, nullptr},  {4, 5, nullptr},
        {4, 9, nullptr},   {6, 18, nullptr},  {12, 25, nullptr}, {15, 31, nullptr},
        {16, 33, nullptr}, {18, 37, nullptr}, {19, 40, nullptr}, {21, 47, nullptr},
        {24, 52, "tbSymmetric"}, {24, 58, "tbLeft"}, {24, 60, "tbRight"},
    };
    addShell("tooth_11");
    for (const Case& c : cases) {
        SCOPED_TRACE("button " + std::to_string(c.id) + " scheme " + std::to_string(c.scheme));
        wizard->setWizardSchemeSilently(c.scheme);
        command->reInitUI();
        ASSERT_EQ(checkedWorkflowButtons(), QList<int>{c.id});
        boxes.clear();
        dialogs.clear();
        if (c.configuration) dialogReplies = {configure(c.configuration, nullptr)};
        choose(c.id);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(dialogs.size(), c.configuration ? 1 : 0);
        EXPECT_EQ(wizard->getWizardScheme(), c.scheme);
        EXPECT_EQ(checkedWorkflowButtons(), QList<int>{c.id});
        EXPECT_NE(scene->getObjectByName("tooth_11"), nullptr);
    }
}

TEST_F(WizardChoice, RedefiningTheWorkingArchDropsTheCopyTheTADStepKept)
{
    // After the TAD step the imported arch waits hidden as "upperArch_orig" and a
    // working copy is "upperArch". A redefinition replaces both once the new file
    // is read; a kept old copy would come back over the new scan at the next
    // scheme change.
    choose(4);
    importFile(0, writeMesh("first.stl", testmesh::tetrahedron()));
    Object3D* imported = scene->getObjectByName("upperArch");
    ASSERT_NE(imported, nullptr);
    imported->setName("upperArch_orig");
    imported->setVisible(false);
    addShell("upperArch", testmesh::tetrahedron());
    command->leave();
    command->initialize();
    ASSERT_EQ(command->getModel(0), imported);
    addShell("screw_0");

    importFile(0, writeMesh("second.stl", testmesh::cube()));  // Ok to "Redefine element?"
    EXPECT_EQ(scene->getObjectByName("upperArch_orig"), nullptr);
    const QList<Object3D*> arches = scene->getAllObjectStartingWithName("upperArch");
    ASSERT_EQ(arches.size(), 1);
    EXPECT_EQ(arches[0]->getMesh()->vertices.size(), 8u);
    EXPECT_EQ(command->getModel(0), arches[0]);

    choose(2);  // Ok to "Change modeling workflow?": the new scan stays the arch
    EXPECT_EQ(wizard->getWizardScheme(), 11);
    EXPECT_EQ(scene->getObjectByName("upperArch"), arches[0]);
    EXPECT_EQ(scene->getObjectByName("screw_0"), nullptr);
}

}  // namespace
