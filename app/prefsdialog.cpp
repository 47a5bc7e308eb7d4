/*
 * Copies the stored settings into form fields, collects edits there and writes them back only
 * after OK and a confirmation. The constructor fills the fields before connecting their signals,
 * and later refills block those signals, so filling does not raise the changed flag, which decides
 * whether OK does anything. Filling, storing and resetting each hand the construction parameters
 * to table-driven methods of the same class. Import, factory reset and the SpaceMouse switch reach
 * the preferences without waiting for OK, and the first two then refresh the fields. After a
 * confirmed OK the wizard, if there is one, is told last, once the new values are stored.
 */
#include "prefsdialog.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QStandardPaths>

#include "modalseam.h"
#include "os_application.h"
#include "preferences.h"
#include "spacemousecontroller.h"
#include "ui_prefsdialog.h"
#include "wizard.h"

PrefsDialog::PrefsDialog(Preferences* p, SpaceMouseController* device, Wizard* w, QWidget* parent)
    : QDialog(parent), ui(new Ui_PrefsDialog), prefs(p), spaceMouse(device), wizard(w)
{
    // Creates the widgets that the ui pointers refer to, so it must run before any other use of
    // ui.
    ui->setupUi(this);

    // The style sheet is a compiled-in resource; if it cannot be opened, the dialog simply keeps
    // the style it inherits.
    QFile style(QStringLiteral(":/styles/Resources/styles/quarnel_PrefsDialog.qss"));
    if (style.open(QIODevice::ReadOnly | QIODevice::Text)) setStyleSheet(QString::fromUtf8(style.readAll()));
    setWindowTitle(QStringLiteral("Vistrada Designer"));

    // The toggle is not connected to onArmRanges yet, so unchecking the box would not hide the
    // frame; it is hidden explicitly.
    ui->cbCustomArmsDiametersRanges->setChecked(false);
    ui->frArmsDiameterRanges->hide();
    changed = false;

    {
        const QSignalBlocker b1(ui->rbEnglish_prefs), b2(ui->rbItalian_prefs), b3(ui->rb2ButtonsMouse),
            b4(ui->rb3ButtonsMouse);
        ui->rbEnglish_prefs->setChecked(prefs->getLanguagePref() == 0);
        ui->rbItalian_prefs->setChecked(prefs->getLanguagePref() == 1);
        ui->rb3ButtonsMouse->setChecked(prefs->use3ButtonsMouse());
        ui->rb2ButtonsMouse->setChecked(!prefs->use3ButtonsMouse());
    }

    // Without a controller, or with one that is not running, the switch and its label are hidden,
    // though the switch still takes the stored value below.
    const bool reading = spaceMouse && spaceMouse->isRunning();
    ui->rbSpaceMouse->setVisible(reading);
    ui->l_spacemouse->setVisible(reading);
    {
        const QSignalBlocker blocker(ui->rbSpaceMouse);
        ui->rbSpaceMouse->setChecked(prefs->useSpaceMouse());
    }

    updateParameters();

    // Connections follow the filling above: from here on a signal means an edit or a command.
    connect(ui->pbResetToFactory, &QPushButton::clicked, this, &PrefsDialog::on_ResetToFactory);
    connect(ui->pbExportPrefs, &QPushButton::clicked, this, &PrefsDialog::onExportPrefs);
    connect(ui->pbImportPrefs, &QPushButton::clicked, this, &PrefsDialog::onImportPrefs);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &PrefsDialog::on_accepted);
    connect(ui->leDesignerName, &QLineEdit::textChanged, this, &PrefsDialog::on_changeString);
    connect(ui->leDesignerEmail, &QLineEdit::textChanged, this, &PrefsDialog::on_changeString);
    // The radio buttons report clicked, not toggled: setChecked never emits clicked, and choosing
    // one of a pair gives one signal instead of two.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{ui->rbItalian_prefs, ui->rbEnglish_prefs,
                                                                       ui->rb2ButtonsMouse, ui->rb3ButtonsMouse})
        connect(b, &QAbstractButton::clicked, this, &PrefsDialog::on_change);
    connect(ui->cbAutomaticSave, &QCheckBox::toggled, this, &PrefsDialog::on_changeToggle);
    connect(ui->rbSpaceMouse, &QToolButton::toggled, this, &PrefsDialog::on_SpaceMouseToggle);
    connect(ui->cbSimplifiedFileDialogs, &QCheckBox::toggled, this, &PrefsDialog::on_changeDToggle);
    connectParameters();
}

PrefsDialog::~PrefsDialog()
{
    // Frees only the structure of widget pointers; the widgets are children of the dialog and go
    // with it.
    delete ui;
}

void PrefsDialog::updateParameters()
{
    {
        const QSignalBlocker b1(ui->leDesignerName), b2(ui->leDesignerEmail), b3(ui->cbAutomaticSave),
            b4(ui->cbSimplifiedFileDialogs);
        ui->leDesignerName->setText(prefs->getDesignerName());
        ui->leDesignerEmail->setText(prefs->getDesignerEmail());
        ui->cbAutomaticSave->setChecked(prefs->isAutoSaveActive());
        ui->cbSimplifiedFileDialogs->setChecked(prefs->simplifiedDialogs());
    }
    fillParameters();
}

void PrefsDialog::storeChanges()
{
    // Two separate tests, so that with neither button checked the stored language stays as it is.
    if (ui->rbEnglish_prefs->isChecked()) prefs->setLanguagePref(0);
    if (ui->rbItalian_prefs->isChecked()) prefs->setLanguagePref(1);
    prefs->set3ButtonsMouse(ui->rb3ButtonsMouse->isChecked());
    storeParameters();
    prefs->setAutoSaveActive(ui->cbAutomaticSave->isChecked());
    prefs->setSimplifiedDialogs(ui->cbSimplifiedFileDialogs->isChecked());
    prefs->setDesignerName(ui->leDesignerName->text());
    prefs->setDesignerEmail(ui->leDesignerEmail->text());
}

bool PrefsDialog::askConfirmation(const QString& text, const QString& informative, bool okOnly)
{
    QMessageBox box(this);
    box.setStyleSheet(OS_application::getQMessageBoxCommonStyle());
    box.setWindowTitle(QStringLiteral("Vistrada Designer"));
    box.setText(text);
    box.setInformativeText(informative);
    box.setIcon(QMessageBox::Warning);
    box.setStandardButtons(okOnly ? QMessageBox::Ok : (QMessageBox::Ok | QMessageBox::Cancel));
    box.setDefaultButton(QMessageBox::Ok);
    // OK is also the default button, so Enter confirms; Cancel gives false and the callers then
    // stop before changing anything.
    return modal::exec(box) == QMessageBox::Ok;
}

void PrefsDialog::showMessage(const QString& text, const QString& informative)
{
    QMessageBox box(this);
    box.setStyleSheet(OS_application::getQMessageBoxCommonStyle());
    box.setWindowTitle(QStringLiteral("Vistrada Designer"));
    box.setText(text);
    box.setInformativeText(informative);
    box.setIcon(QMessageBox::Warning);
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    modal::exec(box);
}

// ---------------------------------------------------------------- OK

void PrefsDialog::on_accepted()
{
    // With no edit recorded, OK asks nothing, stores nothing and leaves the wizard alone.
    if (!changed) return;
    if (!askConfirmation(tr("Are you sure you want to change your preferences?"),
                         tr("Some changes of preference will be active at next run."), false))
        return;
    storeChanges();
    // The preferences are already stored at this point; a null wizard only means that nobody has
    // to be told.
    if (!wizard) return;
    // At step 0 the wizard resets its own preferences; at any other step it updates for the
    // changed ones instead.
    if (wizard->getCurrentStep() != 0)
        wizard->updateAfterPreferenceChanges();
    else
        wizard->resetPrefs(false);
}

// ---------------------------------------------------------------- exchange file

void PrefsDialog::onExportPrefs()
{
    const QString proposed =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/preferences.ini");
    const QString path = OS_application::getSaveFileName(nullptr, tr("Export preferences"), proposed,
                                                         QStringLiteral("ini files (*.ini)"));
    // An empty path means that the file dialog was cancelled, which is not an error and gives no
    // message.
    if (path.isEmpty()) return;
    if (!exportFields(path))
        showMessage(tr("The preferences could not be exported."),
                    tr("The file cannot be written:\n%1").arg(QDir::toNativeSeparators(path)));
}

void PrefsDialog::onImportPrefs()
{
    // The question comes before the file choice because the import overwrites the preferences
    // directly, without waiting for OK.
    if (!askConfirmation(tr("Import parameters?"),
                         tr("Are you sure you want to import new build parameters?\nThis operation is not undoable."),
                         false))
        return;
    const QString path =
        OS_application::getOpenFileName(nullptr, tr("Import preferences"),
                                        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                        tr("ini files (*.ini)"));
    if (path.isEmpty()) return;
    // A file without parameters would set every one of them to its default.
    const QString problem = importProblem(path);
    if (!problem.isEmpty()) {
        showMessage(tr("Nothing was imported."), problem);
        return;
    }
    prefs->importPreferences(path);
    // Refills the name, the e-mail and the two options as well, so edits not yet stored in those
    // fields are replaced by the preferences' values.
    updateParameters();
}

// ---------------------------------------------------------------- factory reset

void PrefsDialog::on_ResetToFactory()
{
    if (!askConfirmation(tr("Reset parameters?"),
                         tr("Are you sure you want to reset the build parameters to factory defaults?"), false))
        return;
    // -1 is none of the single groups 0 to 3, so every group is reset and saved. This must precede
    // the next call, which reads most fields back from the preferences.
    prefs->resetWizardPreferencesGroup(-1);
    resetParametersToFactory();

    // The two options are cleared in the form only and reach the preferences on OK. Name, e-mail,
    // mouse and language return to their stored values, which drops edits not yet stored.
    const QSignalBlocker b1(ui->cbAutomaticSave), b2(ui->cbSimplifiedFileDialogs), b3(ui->leDesignerName),
        b4(ui->leDesignerEmail), b5(ui->rb2ButtonsMouse), b6(ui->rb3ButtonsMouse), b7(ui->rbEnglish_prefs),
        b8(ui->rbItalian_prefs);
    ui->cbAutomaticSave->setChecked(false);
    ui->cbSimplifiedFileDialogs->setChecked(false);
    ui->leDesignerName->setText(prefs->getDesignerName());
    ui->leDesignerEmail->setText(prefs->getDesignerEmail());
    ui->rb3ButtonsMouse->setChecked(prefs->use3ButtonsMouse());
    ui->rb2ButtonsMouse->setChecked(!prefs->use3ButtonsMouse());
    ui->rbEnglish_prefs->setChecked(prefs->getLanguagePref() == 0);
    ui->rbItalian_prefs->setChecked(prefs->getLanguagePref() == 1);
    // The refills above ran with signals blocked, so the flag is set by hand; otherwise OK would
    // skip storing the values that exist only in the fields.
    changed = true;
}

// ---------------------------------------------------------------- edits

void PrefsDialog::on_change() { changed = true; }
void PrefsDialog::on_changeString(QString) { changed = true; }
void PrefsDialog::on_changeDouble(double) { changed = true; }
void PrefsDialog::on_changeToggle(bool) { changed = true; }
void PrefsDialog::on_changeInt(int) { changed = true; }

void PrefsDialog::on_changeDToggle(bool checked)
{
    // With signals blocked, setting the box cannot enter this slot again.
    const QSignalBlocker blocker(ui->cbSimplifiedFileDialogs);
    ui->cbSimplifiedFileDialogs->setChecked(checked);
    changed = true;
}

void PrefsDialog::on_SpaceMouseToggle(bool checked)
{
    // Stored before the null test, so the choice is kept even when there is no controller to start
    // or pause. The changed flag is left alone, since nothing waits for OK.
    prefs->setSpaceMouse(checked);
    if (!spaceMouse) return;
    if (ui->rbSpaceMouse->isChecked())
        spaceMouse->start();
    else
        spaceMouse->pause();
}
