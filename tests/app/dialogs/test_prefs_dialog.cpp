// The preferences dialog on a preferences object of its own: filling without
// marking changes, OK with and without the confirmation, the design parameters
// shown as diameters of stored radii, the per-row resets and the arm-diameter
// limits, the exchange file (export of what the fields show, import refusing
// unusable files), the factory reset, the SpaceMouse switch, the hand-over to the
// open project, and the layout.
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "../WizardTestKit.h"
#include "../test_preferences_support.h"
#include "FakeSpaceMouse.h"
#include "modalseam.h"
#include "os_application.h"
#include "preferences.h"
#include "prefsdialog.h"
#include "ui_prefsdialog.h"

namespace {

// Each test stores starting values through prefs, opens a dialog on them, drives the form's
// widgets as a user would, and compares the fields, prefs and the raw store. Questions and file
// choices never reach a user: two answerers installed in SetUp record each request and return the
// canned answer or filePath, so a test sets those before the click that needs them. A dialog works
// on the prefs it was opened with, and a new open() replaces it. A second fixture at the end runs
// the dialog against a wizard and the application's shared preferences instead.
class PrefsDialogTest : public EmptyStore {
protected:
    // The base set-up comes first so that Preferences is constructed only after it. Both answerers
    // capture this and read answer and filePath when called, so a test may change them between
    // clicks.
    void SetUp() override
    {
        EmptyStore::SetUp();
        prefs = std::make_unique<Preferences>();
        modal::setMessageBoxAnswerer([this](QMessageBox& box) {
            asked << box.text();
            informative << box.informativeText();
            return answer;
        });
        modal::setFileAnswerer([this](const modal::FileRequest& request) {
            requests.push_back(request);
            return filePath;
        });
    }
    // The dialog holds a raw pointer to prefs, so it goes first. The answerers point into this
    // fixture and are installed globally; left in place they would be called on a destroyed object
    // by a later test.
    void TearDown() override
    {
        dialog.reset();
        modal::setMessageBoxAnswerer(nullptr);
        modal::setFileAnswerer(nullptr);
        EmptyStore::TearDown();
    }
    // The new dialog is built before the old one is destroyed, and unaccepted edits of the old one
    // go with it. Reopening is therefore how the tests start again from the stored values.
    void open(SpaceMouseController* device = nullptr, Wizard* wizard = nullptr)
    {
        dialog = std::make_unique<PrefsDialog>(prefs.get(), device, wizard, nullptr);
    }
    // The form belongs to the current dialog, so a reference kept across open() would dangle; the
    // tests call ui() afresh each time.
    Ui_PrefsDialog& ui() { return *dialog->form(); }
    void ok() { ui().buttonBox->button(QDialogButtonBox::Ok)->click(); }
    // The whole store as it stands, to see that nothing was written.
    static QMap<QString, QString> store()
    {
        // Values are flattened to strings in a key-sorted map, so two snapshots compare with ==
        // and a key added, removed or altered makes them differ.
        QMap<QString, QString> out;
        auto s = rawStore();
        for (const QString& key : s->allKeys()) out[key] = s->value(key).toString();
        return out;
    }

    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<PrefsDialog> dialog;
    // Returned for every message box, so OK is confirmed unless a test sets Cancel first.
    int answer = QMessageBox::Ok;
    // Both lists grow across dialogs within a test; a test that counts questions clears asked
    // first.
    QStringList asked, informative;
    // Handed back for save and open requests alike, which lets an import read the file just
    // exported.
    QString filePath;
    std::vector<modal::FileRequest> requests;
    QTemporaryDir dir;
};

}  // namespace

TEST_F(PrefsDialogTest, OkWithoutEditsOrWithARefusedConfirmationWritesNothing)
{
    prefs->setDesignerName("Ada");
    // Taken after the name is stored, so the snapshot already holds "Ada" and any later difference
    // comes from the dialog.
    const auto before = store();
    open();
    EXPECT_FALSE(dialog->isChanged());
    EXPECT_EQ(ui().leDesignerName->text(), "Ada");
    ok();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(store(), before);

    // An edit asks on OK; Cancel in the question stores nothing.
    open();
    ui().leDesignerName->setText("Grace");
    EXPECT_TRUE(dialog->isChanged());
    answer = QMessageBox::Cancel;
    ok();
    EXPECT_EQ(asked, QStringList({"Are you sure you want to change your preferences?"}));
    EXPECT_EQ(informative.last(), "Some changes of preference will be active at next run.");
    EXPECT_EQ(store(), before);
    EXPECT_EQ(prefs->getDesignerName(), "Ada");

    // Confirmed: every field goes in.
    open();
    ui().leDesignerName->setText("Grace");
    ui().rbItalian_prefs->click();
    ui().rb3ButtonsMouse->click();
    ui().cbAutomaticSave->click();
    ui().dsbExtOffset_prefs->setValue(1.1);
    // The block above left Cancel as the answer; without this line the edits would be refused
    // again.
    answer = QMessageBox::Ok;
    ok();
    Preferences reread(nullptr, Preferences::StoreAccess::ReadOnly);
    EXPECT_EQ(reread.getDesignerName(), "Grace");
    EXPECT_EQ(reread.getLanguagePref(), 1);
    EXPECT_TRUE(reread.use3ButtonsMouse());
    EXPECT_TRUE(reread.isAutoSaveActive());
    EXPECT_FLOAT_EQ(reread.getBandExternalOffset(), 1.1f);
}

TEST_F(PrefsDialogTest, DesignParametersShowDiametersAndStoreRadii)
{
    // Three values are set here: radius 0.6 must show as 1.20 and 2.5 as 5.00, while the offset
    // 0.02 is not a diameter and shows unchanged.
    prefs->setBarRadius(0.6f);
    prefs->setRetainerInternalOffset(0.02f);  // the retainer's own default, below 0.03
    prefs->setRingExternalRadius(2.5f);
    open();
    // A pointer to member names the field without tying the row to one dialog; it is resolved
    // against the current form when used.
    struct Row {
        QDoubleSpinBox* Ui_PrefsDialog::*field;
        double shown;
    };
    // The rows not set above show defaults. The gap reads 0.00 here, yet its reset button gives
    // 0.10 in the next test: unset and factory are different values for it.
    const Row rows[] = {
        {&Ui_PrefsDialog::dsbExtOffset_prefs, 0.80},
        {&Ui_PrefsDialog::dsbSupportsDiameter_prefs, 1.20},
        {&Ui_PrefsDialog::dsbRetainerIntOffset_prefs, 0.02},
        {&Ui_PrefsDialog::dsbTadsExtDiameter_prefs, 5.00},
        {&Ui_PrefsDialog::dsbArmsTBDiameter_prefs, 1.50},
        {&Ui_PrefsDialog::dsbDDGap_prefs, 0.00},
    };
    // The tight tolerance relies on the spin box rounding to its decimals: 2 * 0.6f is about
    // 1.20000005, which would miss 1.20 by more than 1e-9 if kept as it is.
    for (const Row& r : rows) EXPECT_NEAR((ui().*r.field)->value(), r.shown, 1e-9) << (ui().*r.field)->objectName().toStdString();
    EXPECT_EQ(ui().dsbExtOffset_prefs->text(), "0.80mm");
    EXPECT_FALSE(dialog->isChanged());
    // The dialog is not shown in this test, so isVisible() would be false for every child;
    // isVisibleTo tells whether the widget would appear with the dialog.
    EXPECT_FALSE(ui().frArmsDiameterRanges->isVisibleTo(dialog.get()));
    EXPECT_FALSE(ui().dsbTessellation_prefs->isVisibleTo(dialog.get()));

    ui().dsbSupportsDiameter_prefs->setValue(1.30);
    // Stores directly, without the question that OK asks. All fields are written, not only the
    // edited one: 1.30 becomes radius 0.65, and the untouched 5.00 must go back to 2.5.
    dialog->storeChanges();
    EXPECT_FLOAT_EQ(prefs->getBarRadius(), 0.65f);
    // The 0.02 that was shown is what is stored again, not a clamped 0.03.
    EXPECT_FLOAT_EQ(prefs->getRetainerInternalOffset(), 0.02f);
    EXPECT_FLOAT_EQ(prefs->getRingExternalRadius(), 2.5f);
}

TEST_F(PrefsDialogTest, RowResetsReachTheirFactoryValues)
{
    // Away from the factory 0.02, so the last dialog of this test opens on 0.07 and its reset has
    // something to change.
    prefs->setRetainerInternalOffset(0.07f);
    open();
    // Already at factory: nothing changes.
    ui().tbExtOffset_prefs->click();
    EXPECT_FALSE(dialog->isChanged());

    struct Row {
        QDoubleSpinBox* Ui_PrefsDialog::*field;
        QToolButton* Ui_PrefsDialog::*reset;
        double edited, factory;
    };
    const Row rows[] = {
        {&Ui_PrefsDialog::dsbExtOffset_prefs, &Ui_PrefsDialog::tbExtOffset_prefs, 1.2, 0.80},
        {&Ui_PrefsDialog::dsbRetainerIntOffset_prefs, &Ui_PrefsDialog::tbRetainerIntOffset_prefs, 0.07, 0.02},
        {&Ui_PrefsDialog::dsbDDGap_prefs, &Ui_PrefsDialog::tbDDGap_prefs, 0.05, 0.10},
        {&Ui_PrefsDialog::dsbSupportsTADSDiameter_prefs, &Ui_PrefsDialog::tbSupportsTADSDiameter_prefs, 1.4, 0.90},
        {&Ui_PrefsDialog::dsbTubeLenght, &Ui_PrefsDialog::tbTubeLenght_prefs, 5.0, 3.65},
    };
    for (const Row& r : rows) {
        // A fresh dialog for each row drops the previous row's edit, since nothing is accepted
        // with OK.
        open();
        (ui().*r.field)->setValue(r.edited);
        (ui().*r.reset)->click();
        EXPECT_NEAR((ui().*r.field)->value(), r.factory, 1e-9) << (ui().*r.field)->objectName().toStdString();
    }
    // The reset itself marks the dialog changed when it alters a value.
    open();
    // Still unchanged and still showing the stored 0.07, as the loop stored nothing; the change
    // seen next can only come from the reset button.
    EXPECT_FALSE(dialog->isChanged());
    ui().tbRetainerIntOffset_prefs->click();
    EXPECT_TRUE(dialog->isChanged());
    EXPECT_NEAR(ui().dsbRetainerIntOffset_prefs->value(), 0.02, 1e-9);

    // Percent and check rows.
    ui().sbManualSelectionPref1->setValue(70);
    ui().tbManualSelectionPref1->click();
    EXPECT_EQ(ui().sbManualSelectionPref1->value(), 25);
    ui().cbAddModelTag->setChecked(false);
    ui().tbAddModelTag->click();
    EXPECT_TRUE(ui().cbAddModelTag->isChecked());
}

TEST_F(PrefsDialogTest, ArmDiameterRangesLimitTheirFieldsAndEachOther)
{
    open();
    ui().cbCustomArmsDiametersRanges->click();
    EXPECT_TRUE(ui().frArmsDiameterRanges->isVisibleTo(dialog.get()));
    ui().dsbArmsTBDiameterMin_prefs->setValue(1.50);
    ui().dsbArmsTBDiameterMax_prefs->setValue(1.60);
    EXPECT_NEAR(ui().dsbArmsTBDiameter_prefs->minimum(), 1.50, 1e-9);
    EXPECT_NEAR(ui().dsbArmsTBDiameter_prefs->maximum(), 1.60, 1e-9);
    EXPECT_NEAR(ui().dsbArmsTBDiameter_prefs->value(), 1.50, 1e-9);  // 1.50 already inside
    EXPECT_NEAR(ui().dsbArmsTBDiameterMin_prefs->maximum(), 1.60, 1e-9);
    EXPECT_NEAR(ui().dsbArmsTBDiameterMax_prefs->minimum(), 1.50, 1e-9);
    // The minimum's own upper limit is now 1.60, the current maximum, so 2.0 is clamped to 1.60
    // and the range cannot turn inside out.
    ui().dsbArmsTBDiameterMin_prefs->setValue(2.0);
    EXPECT_NEAR(ui().dsbArmsTBDiameterMin_prefs->value(), 1.60, 1e-9);

    // The range reset reaches both factory values whatever the editors showed.
    ui().dsbArmsTBDiameterMax_prefs->setValue(1.60);
    ui().dsbArmsTBDiameterMin_prefs->setValue(1.55);
    ui().tbArmsDiameterRange_prefs->click();
    EXPECT_NEAR(ui().dsbArmsTBDiameterMin_prefs->value(), 1.40, 1e-9);
    EXPECT_NEAR(ui().dsbArmsTBDiameterMax_prefs->value(), 1.70, 1e-9);
    // Now the whole range lies below the factory one. The minimum must go down first, because the
    // maximum cannot pass below it. A reset has the opposite problem: setting the minimum to 1.40
    // while the maximum is still 1.30 would clamp it to 1.30.
    ui().dsbArmsTBDiameterMin_prefs->setValue(1.10);
    ui().dsbArmsTBDiameterMax_prefs->setValue(1.30);
    ui().tbArmsDiameterRange_prefs->click();
    EXPECT_NEAR(ui().dsbArmsTBDiameterMin_prefs->value(), 1.40, 1e-9);
    EXPECT_NEAR(ui().dsbArmsTBDiameterMax_prefs->value(), 1.70, 1e-9);
    // The arm field's own limit follows the reset as well, from 1.10 back to 1.40.
    EXPECT_NEAR(ui().dsbArmsTBDiameter_prefs->minimum(), 1.40, 1e-9);
}

TEST_F(PrefsDialogTest, ExportWritesWhatTheFieldsShowAndImportReadsItBack)
{
    prefs->setDesignerName("Ada");
    const auto before = store();
    open();
    ui().dsbExtOffset_prefs->setValue(1.25);
    ui().dsbSupportsDiameter_prefs->setValue(1.30);
    ui().cbConformRPEsArms->setChecked(false);
    ui().leDesignerName->setText("not exported");
    // This path also serves the import further down, which therefore reads the exported file.
    filePath = dir.filePath("out.ini");
    ui().pbExportPrefs->click();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].save);
    EXPECT_EQ(requests[0].caption, "Export preferences");
    EXPECT_EQ(requests[0].filter, "ini files (*.ini)");
    EXPECT_TRUE(requests[0].directory.endsWith("/preferences.ini"));

    // The file holds the 39 construction parameters as the fields show them...
    QSettings file(filePath, QSettings::IniFormat);
    file.beginGroup("Preferences");
    EXPECT_EQ(file.childKeys().size(), 39);
    EXPECT_FLOAT_EQ(file.value("BandExternalOffset").toFloat(), 1.25f);
    // The file keeps radii as the store does: the shown 1.30 is written as 0.65.
    EXPECT_FLOAT_EQ(file.value("BarRadius").toFloat(), 0.65f);
    EXPECT_FALSE(file.value("ConformRPEsArms").toBool());
    EXPECT_FLOAT_EQ(file.value("AnalogHoleCompensation").toFloat(), prefs->getAnalogHoleCompensation());
    EXPECT_FALSE(file.contains("DesignerName"));
    file.endGroup();
    // ...the preferences are untouched, and stay so after Escape.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    dialog->show();
    // Escape rejects the dialog, so the edited fields must leave no trace in the store.
    QApplication::sendEvent(dialog.get(), &escape);
    EXPECT_EQ(store(), before);
    EXPECT_FLOAT_EQ(prefs->getBandExternalOffset(), 0.8f);

    // Import into a dialog on defaults: the fields and the preferences get the file's values.
    open();
    asked.clear();
    ui().pbImportPrefs->click();
    EXPECT_EQ(asked, QStringList({"Import parameters?"}));
    EXPECT_EQ(requests.back().caption, "Import preferences");
    EXPECT_FALSE(requests.back().save);
    EXPECT_NEAR(ui().dsbExtOffset_prefs->value(), 1.25, 1e-6);
    EXPECT_NEAR(ui().dsbSupportsDiameter_prefs->value(), 1.30, 1e-6);
    EXPECT_FALSE(ui().cbConformRPEsArms->isChecked());
    // The import reaches the preferences at once, without OK, which is why the dialog does not
    // count as changed afterwards.
    EXPECT_FLOAT_EQ(prefs->getBarRadius(), 0.65f);
    // The name is not among the exported keys, so the field shows the stored one and not the text
    // typed before the export.
    EXPECT_EQ(ui().leDesignerName->text(), "Ada");
    EXPECT_FALSE(dialog->isChanged());
    // Import then OK: no question, the project is not told.
    asked.clear();
    ok();
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(PrefsDialogTest, ImportRefusesUnusableFilesAndChangesNothing)
{
    // Neither value is a default, so an import that fell back to defaults for missing keys would
    // be noticed, for example as 0.8 in place of 1.3.
    prefs->setBandExternalOffset(1.3f);
    prefs->setTubeWidth(4.0f);
    const auto before = store();
    QFile empty(dir.filePath("empty.ini"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    QFile other(dir.filePath("other.ini"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    // A well-formed ini file without the Preferences group: readable, but with nothing to import.
    other.write("[General]\nsomething=1\n");
    other.close();

    // Four ways to be unusable: no such file, a file of zero bytes, a foreign group, and a
    // directory in place of a file.
    for (const QString& path : {dir.filePath("missing.ini"), dir.filePath("empty.ini"), dir.filePath("other.ini"),
                                dir.path()}) {
        open();
        asked.clear();
        filePath = path;
        ui().pbImportPrefs->click();
        // The first question is the import's own, the second the refusal. The assertion stops the
        // test before asked[1] could be read out of range.
        ASSERT_EQ(asked.size(), 2) << path.toStdString();
        EXPECT_EQ(asked[1], "Nothing was imported.") << path.toStdString();
        EXPECT_NEAR(ui().dsbExtOffset_prefs->value(), 1.3, 1e-6);
        EXPECT_FLOAT_EQ(prefs->getBandExternalOffset(), 1.3f);
        EXPECT_FLOAT_EQ(prefs->getTubeWidth(), 4.0f);
        EXPECT_EQ(store(), before);
    }
    // Refusing the question asks for no file at all.
    open();
    // The loop above left its requests in the list, so it is emptied to show that a refused
    // question adds none.
    requests.clear();
    answer = QMessageBox::Cancel;
    ui().pbImportPrefs->click();
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(store(), before);
}

TEST_F(PrefsDialogTest, FactoryResetResetsTheParametersAndDropsGeneralEdits)
{
    prefs->setBandExternalOffset(1.3f);
    prefs->setAdditionalArmRadius(0.7f);
    prefs->setPreviewArchesOpacity(80);
    prefs->setAutoSaveActive(true);
    prefs->setDesignerName("Ada");
    open();
    ui().leDesignerName->setText("edited");
    ui().pbResetToFactory->click();
    EXPECT_EQ(asked.last(), "Reset parameters?");
    // At once in the preferences.
    EXPECT_FLOAT_EQ(Preferences(nullptr, Preferences::StoreAccess::ReadOnly).getBandExternalOffset(), 0.8f);
    EXPECT_NEAR(ui().dsbExtOffset_prefs->value(), 0.80, 1e-9);
    // The additional arm radius is left out of the reset: the stored 0.7 still shows as 1.40 and
    // survives OK below.
    EXPECT_NEAR(ui().dsbAdditionalArmsDiameter_prefs->value(), 1.40, 1e-6);  // kept
    EXPECT_EQ(ui().sbPreviewArchesOpacity->value(), 50);
    EXPECT_NEAR(ui().dsbDDGap_prefs->value(), 0.10, 1e-9);
    EXPECT_NEAR(ui().dsbRetainerIntOffset_prefs->value(), 0.02, 1e-9);
    EXPECT_FALSE(ui().cbAutomaticSave->isChecked());
    // The unsaved "edited" gives way to the stored name, so the reset rereads the general fields
    // instead of keeping their edits.
    EXPECT_EQ(ui().leDesignerName->text(), "Ada");
    // The band offset is already stored, yet the dialog still counts as changed, so OK goes on to
    // ask and store what the fields show.
    EXPECT_TRUE(dialog->isChanged());

    ok();
    Preferences reread(nullptr, Preferences::StoreAccess::ReadOnly);
    EXPECT_EQ(reread.getPreviewArchesOpacity(), 50);
    EXPECT_EQ(reread.getSelectionRadiusPref2(), 50);
    EXPECT_FLOAT_EQ(reread.getDigitalDistalizerConnectionGap(), 0.1f);
    EXPECT_FLOAT_EQ(reread.getTransferBiteHoleOffset(), 0.03f);
    EXPECT_FLOAT_EQ(reread.getRetainerInternalOffset(), 0.02f);
    EXPECT_FLOAT_EQ(reread.getAdditionalArmRadius(), 0.7f);
    EXPECT_FALSE(reread.isAutoSaveActive());
}

TEST_F(PrefsDialogTest, SpaceMouseSwitchActsAtOnceAndOnlyWithARunningReader)
{
    FakeSpaceMouse running(SpaceMouseData(), true);
    open(&running);
    EXPECT_TRUE(ui().rbSpaceMouse->isVisibleTo(dialog.get()));
    EXPECT_TRUE(ui().rbSpaceMouse->isChecked());
    // One click turns the checked button off, pauses the reader and stores the choice, all before
    // OK and without marking the dialog changed.
    ui().rbSpaceMouse->click();
    EXPECT_EQ(running.names(), QStringList({"pause"}));
    EXPECT_FALSE(Preferences(nullptr, Preferences::StoreAccess::ReadOnly).useSpaceMouse());
    EXPECT_FALSE(dialog->isChanged());
    // Rejecting does not bring the switch back, as it was stored by the click.
    dialog->reject();
    EXPECT_FALSE(prefs->useSpaceMouse());
    // The fake's pause() leaves isRunning() true, so this second dialog still offers the switch.
    // It opens switched off, and the click starts the reader; the same fake keeps both calls in
    // order.
    open(&running);
    ui().rbSpaceMouse->click();
    EXPECT_EQ(running.names(), QStringList({"pause", "start"}));

    // A controller is present but not reading: that alone hides the switch and its label.
    FakeSpaceMouse idle(SpaceMouseData(), false);
    open(&idle);
    EXPECT_FALSE(ui().rbSpaceMouse->isVisibleTo(dialog.get()));
    EXPECT_FALSE(ui().l_spacemouse->isVisibleTo(dialog.get()));
}

TEST_F(PrefsDialogTest, LayoutFromTitleToButtons)
{
    open();
    // Positions and size are meaningful only once the dialog has been shown and its layout has run
    // in the event loop.
    dialog->show();
    QApplication::processEvents();
    EXPECT_EQ(dialog->size(), QSize(820, 650));
    EXPECT_EQ(dialog->windowTitle(), "Vistrada Designer");
    EXPECT_EQ(ui().lbTitle->text(), "General preferences");
    // The widgets sit in different parents, so their positions are mapped to the dialog before
    // they are compared.
    const auto top = [&](QWidget* w) { return w->mapTo(dialog.get(), QPoint(0, 0)).y(); };
    EXPECT_LT(top(ui().lbTitle), top(ui().rbEnglish_prefs));
    EXPECT_LT(top(ui().rbEnglish_prefs), top(ui().leDesignerName));
    EXPECT_LT(top(ui().leDesignerName), top(ui().scrollArea));
    EXPECT_LT(top(ui().scrollArea), top(ui().pbExportPrefs));
    EXPECT_LT(top(ui().pbExportPrefs), top(ui().buttonBox));
    EXPECT_EQ(top(ui().pbResetToFactory), top(ui().pbImportPrefs));
    EXPECT_EQ(ui().buttonBox->standardButtons(), QDialogButtonBox::Ok);
    // Label, field and reset button side by side in the parameter grids.
    const auto left = [&](QWidget* w) { return w->mapTo(dialog.get(), QPoint(0, 0)).x(); };
    EXPECT_LT(left(ui().l1_prefs), left(ui().dsbExtOffset_prefs));
    EXPECT_LT(left(ui().dsbExtOffset_prefs), left(ui().tbExtOffset_prefs));
    // The reset button of one column lies left of the next column's field, so the parameters stand
    // in two columns side by side.
    EXPECT_LT(left(ui().tbExtOffset_prefs), left(ui().dsbArmsTBDiameter_prefs));
    EXPECT_EQ(ui().tbExtOffset_prefs->toolTip(), "Reset to factory default");

    const QImage shot = dialog->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // Samples the left edge halfway down, two pixels in, and expects exactly this colour there.
    EXPECT_EQ(QColor(shot.pixel(2, shot.height() / 2)), QColor(0, 100, 172));
}

// The open project takes the accepted values: all defaults at its first step,
// only the arm-diameter limits later on. The wizard works on the application's
// preferences, so this dialog does too.
class PrefsDialogProject : public WizardOnForm {
protected:
    // The application's preferences outlive the test, so what it stored is reset here, and the
    // global answerer is removed before the wizard goes.
    void TearDown() override
    {
        modal::setMessageBoxAnswerer(nullptr);
        OS_application::preferences()->resetWizardPreferencesGroup(-1);
        WizardOnForm::TearDown();
    }
};

TEST_F(PrefsDialogProject, FirstStepTakesEveryDefaultLaterStepsOnlyTheLimits)
{
    Preferences* prefs = OS_application::preferences();
    modal::setMessageBoxAnswerer([](QMessageBox&) { return int(QMessageBox::Ok); });

    wizard->setCurrentStep(0);
    {
        PrefsDialog dialog(prefs, nullptr, wizard.get(), nullptr);
        dialog.form()->dsbSupportsDiameter_prefs->setValue(1.50);
        dialog.form()->buttonBox->button(QDialogButtonBox::Ok)->click();
    }
    // 1.50 as a diameter reaches the project as radius 0.75.
    EXPECT_FLOAT_EQ(wizard->processPrefs().BarRadius, 0.75f);

    wizard->setCurrentStep(1);
    // Seeds the project with values that tell the outcomes apart: an arm radius of 0.75, diameter
    // 1.50, below the coming minimum of 1.60, and a bar radius that matches neither the earlier
    // 0.75 nor the coming 0.55.
    wizard->processPrefs().ArmsTBRadius = 0.75f;
    wizard->processPrefs().BarRadius = 0.6f;
    {
        PrefsDialog dialog(prefs, nullptr, wizard.get(), nullptr);
        dialog.form()->dsbSupportsDiameter_prefs->setValue(1.10);
        dialog.form()->dsbArmsTBDiameterMax_prefs->setValue(1.80);
        dialog.form()->dsbArmsTBDiameterMin_prefs->setValue(1.60);
        dialog.form()->buttonBox->button(QDialogButtonBox::Ok)->click();
    }
    // The arm is raised just to the new minimum, 1.60 / 2 = 0.80. The bar keeps its 0.6 in the
    // project, while the preferences take the new 1.10 / 2 = 0.55.
    EXPECT_FLOAT_EQ(wizard->processPrefs().ArmsTBRadius, 0.80f);
    EXPECT_FLOAT_EQ(wizard->processPrefs().BarRadius, 0.6f);
    EXPECT_FLOAT_EQ(prefs->getBarRadius(), 0.55f);
}
