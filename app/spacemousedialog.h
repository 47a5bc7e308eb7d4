// The SpaceMouse settings dialog: active, swapped and speed of each of the six
// axes, the dominant-axis mode, which translation zooms, the device LED, the
// movement threshold and the function of each device button. Every edit goes to
// the reader at once (the user tries it on the view while the dialog is open);
// OK stores the record in the preferences and saves them, leaving any other way
// gives the reader back the settings it had when the dialog opened.
#pragma once

#include <QDialog>
#include <QString>

#include "spacemousedata.h"

class Preferences;
class SpaceMouseController;
struct Ui_SpaceMouseDialog;

class SpaceMouseDialog : public QDialog {
    Q_OBJECT
public:
    // Both pointers must stay valid while the dialog lives.
    SpaceMouseDialog(SpaceMouseController* controller, Preferences* preferences, QWidget* parent);
    ~SpaceMouseDialog() override;
    SpaceMouseDialog(const SpaceMouseDialog&) = delete;
    SpaceMouseDialog& operator=(const SpaceMouseDialog&) = delete;

    // Shows a record without letting any control emit a signal.
    void fill_ui(SpaceMouseData& data);
    // Writes a record to the debug output (a diagnostic aid; nothing calls it).
    static void dumpSettings(const SpaceMouseData& data);
    // The confirmation box of the two resets; true when the user answers OK.
    bool askConfirmation(const QString& text, const QString& informative, bool okOnly);

    const SpaceMouseData& getInitialData() const { return initialData; }
    const SpaceMouseData& getCurrentData() const { return currentData; }
    Ui_SpaceMouseDialog* form() const { return ui; }

private slots:
    void on_ActiveStateChanged(int state);
    void on_SwapStateChanged(int state);
    void on_SpeedChanged(int value);
    void on_PanZoomChanged(int state);
    void on_RotationChanged(int state);
    void on_DominantChanged(int state);
    void on_ZoomUpDown(bool checked);
    void on_LedChanged(int state);
    void on_ThresholdChanged(int value);
    void on_ChangeButtonFunction(int index);
    void on_accepted();
    void on_rejected();
    void on_Reset();
    void on_ResetDefaults();

private:
    void push();
    // Index of the sending widget in a list of six (axes) or five (buttons), or -1.
    template <typename List>
    int senderIndex(const List& widgets) const;

    Ui_SpaceMouseDialog* ui = nullptr;
    Preferences* preferences = nullptr;        // not owned
    SpaceMouseController* controller = nullptr;  // not owned
    SpaceMouseData initialData;
    SpaceMouseData currentData;
};
