// The preferences dialog: interface language, mouse scheme, use of the
// SpaceMouse, the designer's name and e-mail, two options, and the default
// construction parameters every new project starts from (with customisable arm
// diameter ranges and a reset button per parameter). The fields are copies: they
// reach the preferences on a confirmed OK, and then the open project is told.
// The SpaceMouse switch and the factory reset act at once; the export writes what
// the fields show to an exchange file without storing it; the import loads an
// exchange file into the preferences and shows it.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class Preferences;
class SpaceMouseController;
class Wizard;
struct Ui_PrefsDialog;

class PrefsDialog : public QDialog {
    Q_OBJECT
public:
    // The three pointers are borrowed; the controller and the wizard may be null.
    PrefsDialog(Preferences* prefs, SpaceMouseController* spaceMouse, Wizard* wizard, QWidget* parent);
    ~PrefsDialog() override;
    PrefsDialog(const PrefsDialog&) = delete;
    PrefsDialog& operator=(const PrefsDialog&) = delete;

    // Fills every field from the preferences without marking the dialog changed.
    void updateParameters();
    // Writes every field into the preferences (each setter saves them all); the
    // SpaceMouse switch is not among them.
    void storeChanges();
    // A warning box with OK and Cancel (OK alone when okOnly); true for OK.
    bool askConfirmation(const QString& text, const QString& informative, bool okOnly);

    // Writes the construction parameters as the fields show them to an exchange
    // file (INI, section "Preferences"), the preferences untouched; false when the
    // file could not be written.
    bool exportFields(const QString& path) const;
    // Why an exchange file cannot be imported: empty when it can; otherwise the
    // file cannot be read, or it holds none of the construction parameters.
    static QString importProblem(const QString& path);
    // The forty construction-parameter keys an exchange file may hold.
    static QStringList exchangeKeys();

    bool isChanged() const { return changed; }
    Ui_PrefsDialog* form() const { return ui; }

private slots:
    void on_accepted();
    void onArmRanges(bool checked);
    void on_ResetToFactory();
    void onExportPrefs();
    void onImportPrefs();
    void on_change();
    void on_changeString(QString text);
    void on_changeDouble(double value);
    void on_changeToggle(bool checked);
    void on_changeInt(int value);
    void on_changeDToggle(bool checked);
    void on_restParameter();
    void on_changeArmsLimits(double value);
    void on_SpaceMouseToggle(bool checked);

private:
    // ---- the construction-parameter section (prefsdialog_params.cpp) ----
    void connectParameters();
    void fillParameters();
    void storeParameters();
    void resetParametersToFactory();
    // Opens the arm-diameter fields and range editors to their full ranges, so a
    // refill writes the values as they are, then narrows them to the editors.
    void openArmLimits();
    void applyArmLimits();
    void showMessage(const QString& text, const QString& informative);

    Ui_PrefsDialog* ui = nullptr;
    Preferences* prefs = nullptr;               // borrowed
    SpaceMouseController* spaceMouse = nullptr;  // borrowed
    Wizard* wizard = nullptr;                   // borrowed
    bool changed = false;
};
