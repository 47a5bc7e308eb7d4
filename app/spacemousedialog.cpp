/*
 * Lets the user edit the space mouse settings with immediate effect. Each edit goes from its
 * widget into currentData and from there, as a whole record, to the controller through push.
 * initialData keeps the record found at opening, which Reset and rejecting the dialog send back to
 * the controller; accepting hands currentData to the preferences and saves them. fill_ui goes the
 * other way, from record to widgets, with their signals blocked so that showing a record never
 * counts as an edit. Controller and preferences may each be null, and the steps that need them are
 * then skipped.
 */
#include "spacemousedialog.h"

#include <QDebug>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>

#include "modalseam.h"
#include "os_application.h"
#include "preferences.h"
#include "spacemousecontroller.h"
#include "ui_spacemousedialog.h"

namespace {

// A partially checked box counts as not ticked.
bool ticked(int state) { return state == Qt::Checked; }

}  // namespace

SpaceMouseDialog::SpaceMouseDialog(SpaceMouseController* c, Preferences* p, QWidget* parent)
    : QDialog(parent), ui(new Ui_SpaceMouseDialog), preferences(p), controller(c)
{
    ui->setupUi(this);

    QFile style(QStringLiteral(":/styles/Resources/styles/quarnel_SpaceMouseDialog.qss"));
    if (style.open(QIODevice::ReadOnly | QIODevice::Text)) setStyleSheet(QString::fromUtf8(style.readAll()));
    setWindowTitle(QStringLiteral("Vistrada Designer"));

    // Without a controller both records keep their initial state, and edits change only
    // currentData.
    if (controller) {
        initialData = controller->getParameters();
        currentData = controller->getParameters();
    }

    // The position in this list is the code stored in buttonFunction: 0 is "Preferences", 4 is "Do
    // nothing". Reordering the entries would change the meaning of records already saved. The
    // boxes must be filled before fill_ui, which selects by index.
    const QStringList functions = {tr("Preferences"), tr("Fit view"), tr("Previous step"), tr("Next step"),
                                   tr("Do nothing")};
    for (QComboBox* combo : ui->buttonBoxes()) {
        const QSignalBlocker blocker(combo);
        combo->addItems(functions);
    }

    fill_ui(initialData);

    // Buttons 3 to 5 keep their codes in the record but are not offered.
    for (int i = 2; i < SpaceMouseData::kButtons; ++i) {
        ui->buttonLabels()[size_t(i)]->hide();
        ui->buttonBoxes()[size_t(i)]->hide();
    }

    for (QCheckBox* box : ui->activeBoxes())
        connect(box, &QCheckBox::stateChanged, this, &SpaceMouseDialog::on_ActiveStateChanged);
    for (QCheckBox* box : ui->swapBoxes())
        connect(box, &QCheckBox::stateChanged, this, &SpaceMouseDialog::on_SwapStateChanged);
    for (QSlider* slider : ui->speedSliders())
        connect(slider, &QSlider::valueChanged, this, &SpaceMouseDialog::on_SpeedChanged);
    connect(ui->cbPanAndZoom, &QCheckBox::stateChanged, this, &SpaceMouseDialog::on_PanZoomChanged);
    connect(ui->cbRotation, &QCheckBox::stateChanged, this, &SpaceMouseDialog::on_RotationChanged);
    connect(ui->cbDominant, &QCheckBox::stateChanged, this, &SpaceMouseDialog::on_DominantChanged);
    // One radio button is enough here: toggled fires when it is switched on and when it is
    // switched off, and the two buttons are expected to exclude each other.
    connect(ui->rbZoomUpDown, &QRadioButton::toggled, this, &SpaceMouseDialog::on_ZoomUpDown);
    connect(ui->cbLed, &QCheckBox::stateChanged, this, &SpaceMouseDialog::on_LedChanged);
    connect(ui->hsMinTh, &QSlider::valueChanged, this, &SpaceMouseDialog::on_ThresholdChanged);
    for (QComboBox* combo : ui->buttonBoxes())
        connect(combo, &QComboBox::currentIndexChanged, this, &SpaceMouseDialog::on_ChangeButtonFunction);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &SpaceMouseDialog::on_accepted);
    // Cancel, Escape and the window's close button all end in reject().
    connect(this, &QDialog::rejected, this, &SpaceMouseDialog::on_rejected);

    // The form's button box must contain both RestoreDefaults and Reset, since button() returns
    // null for a missing one. Neither button triggers accepted or rejected, so their clicks are
    // connected separately.
    QPushButton* restore = ui->buttonBox->button(QDialogButtonBox::RestoreDefaults);
    restore->setStyleSheet(QStringLiteral("QPushButton { min-width:9em;}"));
    connect(ui->buttonBox->button(QDialogButtonBox::Reset), &QPushButton::clicked, this, &SpaceMouseDialog::on_Reset);
    connect(restore, &QPushButton::clicked, this, &SpaceMouseDialog::on_ResetDefaults);
}

SpaceMouseDialog::~SpaceMouseDialog()
{
    delete ui;
}

// ---------------------------------------------------------------- showing a record

void SpaceMouseDialog::fill_ui(SpaceMouseData& data)
{
    const auto active = ui->activeBoxes();
    const auto swap = ui->swapBoxes();
    const auto speed = ui->speedSliders();

    {
        const QSignalBlocker b1(ui->lbManufacturerName), b2(ui->lbDeviceName);
        ui->lbManufacturerName->setText(data.manufacturerName);
        ui->lbDeviceName->setText(data.productName);
    }
    for (size_t i = 0; i < size_t(SpaceMouseData::kAxes); ++i) {
        const QSignalBlocker b1(active[i]), b2(swap[i]), b3(speed[i]);
        active[i]->setChecked(data.axisActive[i]);
        swap[i]->setChecked(data.axisSwap[i]);
        // An inactive axis keeps its swap and speed values in the record; its widgets are only
        // greyed out, so the values are back in use once the axis is activated again.
        swap[i]->setEnabled(data.axisActive[i]);
        speed[i]->setValue(data.axisSpeed[i]);
        speed[i]->setEnabled(data.axisActive[i]);
    }
    update();

    // The two group boxes have no field of their own in the record. Each is derived from three
    // neighbouring axes, starting at 0 or 3, and is ticked only when all three are active.
    const auto all = [&data](size_t first) {
        return data.axisActive[first] && data.axisActive[first + 1] && data.axisActive[first + 2];
    };
    {
        // Blocking matters most here: with one of three axes off, unticking the group box would
        // otherwise run on_PanZoomChanged and switch the other two off as well.
        const QSignalBlocker b1(ui->cbPanAndZoom), b2(ui->cbRotation);
        ui->cbPanAndZoom->setChecked(all(0));
        ui->cbRotation->setChecked(all(3));
    }

    const QSignalBlocker b1(ui->cbDominant), b2(ui->rbZoomForwardBackward), b3(ui->rbZoomUpDown), b4(ui->cbLed),
        b5(ui->hsMinTh);
    ui->cbDominant->setChecked(data.dominant);
    // A true zoomUpDown selects the forward/backward button. on_ZoomUpDown applies the same
    // mapping when reading the buttons, so the two places must change together.
    if (data.zoomUpDown)
        ui->rbZoomForwardBackward->setChecked(true);
    else
        ui->rbZoomUpDown->setChecked(true);
    ui->cbLed->setChecked(data.led);
    // A slider limits the value to its own range. With signals blocked, a threshold outside it is
    // shown at the nearest end while the record keeps its number.
    ui->hsMinTh->setValue(data.threshold);
    const auto combos = ui->buttonBoxes();
    for (size_t i = 0; i < combos.size(); ++i) {
        const QSignalBlocker blocker(combos[i]);
        combos[i]->setCurrentIndex(data.buttonFunction[i]);
    }
}

void SpaceMouseDialog::dumpSettings(const SpaceMouseData& d)
{
    const QString line(57, QLatin1Char('-'));
    qDebug().noquote() << line;
    qDebug() << "Device" << d.manufacturerName << d.productName << d.vendorId << d.productId << "\n";
    qDebug().noquote() << "Settings:\nDominant" << d.dominant << "\nZoom UpDown" << d.zoomUpDown << "\nLED" << d.led;
    // These names give the index order of the axis arrays: 0 to 2 belong to the pan and zoom box,
    // 3 to 5 to the rotation box.
    const char* axes[SpaceMouseData::kAxes] = {"Axis TX", "Axis TY", "Axis TZ", "Axis RX", "Axis RY", "Axis RZ"};
    for (size_t i = 0; i < size_t(SpaceMouseData::kAxes); ++i)
        qDebug().noquote() << axes[i] << d.axisActive[i] << d.axisSpeed[i] << d.axisSwap[i];
    qDebug().noquote() << "Threshold" << d.threshold;
    for (int i = 0; i < SpaceMouseData::kButtons; ++i)
        qDebug().noquote() << QStringLiteral("Button %1").arg(i) << d.buttonFunction[size_t(i)];
    qDebug().noquote() << line;
}

// True only when Ok was chosen. Ok is also the default button, so Enter confirms; with both
// buttons present, Escape counts as Cancel and gives false.
bool SpaceMouseDialog::askConfirmation(const QString& text, const QString& informative, bool okOnly)
{
    QMessageBox box(this);
    box.setStyleSheet(OS_application::getQMessageBoxCommonStyle());
    box.setWindowTitle(QStringLiteral("Vistrada Designer"));
    box.setText(text);
    box.setInformativeText(informative);
    box.setIcon(QMessageBox::Warning);
    box.setStandardButtons(okOnly ? QMessageBox::Ok : (QMessageBox::Ok | QMessageBox::Cancel));
    box.setDefaultButton(QMessageBox::Ok);
    return modal::exec(box) == QMessageBox::Ok;
}

// ---------------------------------------------------------------- live edits

template <typename List>
int SpaceMouseDialog::senderIndex(const List& widgets) const
{
    // sender() is set only while a slot runs in response to a signal. The position found is also
    // the index into the record's arrays, so the third box gives 2. A direct call of a slot gives
    // -1, and the callers then return without changing anything.
    const QObject* from = sender();
    for (size_t i = 0; i < widgets.size(); ++i)
        if (widgets[i] == from) return int(i);
    return -1;
}

void SpaceMouseDialog::push()
{
    if (controller) controller->setParameters(currentData);
}

void SpaceMouseDialog::on_ActiveStateChanged(int state)
{
    const int i = senderIndex(ui->activeBoxes());
    if (i < 0) return;
    currentData.axisActive[size_t(i)] = ticked(state);
    push();
    // Refreshes what depends on the axis: its swap and speed widgets and the group box. Unticking
    // axis 0 while 1 and 2 are on also unticks the pan and zoom box, but leaves 1 and 2 active.
    fill_ui(currentData);
}

void SpaceMouseDialog::on_SwapStateChanged(int state)
{
    const int i = senderIndex(ui->swapBoxes());
    if (i < 0) return;
    currentData.axisSwap[size_t(i)] = ticked(state);
    push();
}

void SpaceMouseDialog::on_SpeedChanged(int value)
{
    const int i = senderIndex(ui->speedSliders());
    if (i < 0) return;
    currentData.axisSpeed[size_t(i)] = value;
    push();
}

void SpaceMouseDialog::on_PanZoomChanged(int state)
{
    // Sets all three axes in the record first. fill_ui then updates their boxes silently, so the
    // controller receives one complete record rather than three partial ones.
    for (size_t i = 0; i < 3; ++i) currentData.axisActive[i] = ticked(state);
    fill_ui(currentData);
    push();
}

void SpaceMouseDialog::on_RotationChanged(int state)
{
    for (size_t i = 3; i < 6; ++i) currentData.axisActive[i] = ticked(state);
    fill_ui(currentData);
    push();
}

void SpaceMouseDialog::on_DominantChanged(int state)
{
    currentData.dominant = ticked(state);
    push();
}

void SpaceMouseDialog::on_ZoomUpDown(bool)
{
    // Reads the button itself rather than the signal's argument.
    currentData.zoomUpDown = !ui->rbZoomUpDown->isChecked();
    push();
}

void SpaceMouseDialog::on_LedChanged(int state)
{
    currentData.led = ticked(state);
    push();
    // Comes after push, so the controller has already been given the new led value.
    if (controller) controller->refreshLED();
}

void SpaceMouseDialog::on_ThresholdChanged(int value)
{
    currentData.threshold = value;
    push();
}

void SpaceMouseDialog::on_ChangeButtonFunction(int index)
{
    const int i = senderIndex(ui->buttonBoxes());
    if (i < 0) return;
    currentData.buttonFunction[size_t(i)] = index;
    push();
}

// ---------------------------------------------------------------- leaving and resetting

void SpaceMouseDialog::on_accepted()
{
    // The controller needs nothing here, as it received every edit when it was made. Without
    // preferences the edits stay in effect there but are not saved from here.
    if (!preferences) return;
    preferences->setSpaceMouseData(currentData);
    preferences->savePreferences();
}

void SpaceMouseDialog::on_rejected()
{
    if (!controller) return;
    // Takes back all live edits, including a restore to defaults, because no slot changes
    // initialData. The preferences need no undoing: this dialog writes them only on acceptance.
    controller->setParameters(initialData);
    controller->refreshLED();
}

void SpaceMouseDialog::on_Reset()
{
    if (!askConfirmation(tr("Reset parameters to initial values?"),
                         tr("All settings and buttons preferences will be resetted at the initial values.\n"
                            "Are you sure you want to reset parameters?"),
                         false))
        return;
    if (!controller) return;
    controller->setParameters(initialData);
    controller->refreshLED();
    // Reads the record back from the controller, so the widgets and a later acceptance use what it
    // really holds. The dialog stays open, and nothing is saved until it is accepted.
    currentData = controller->getParameters();
    fill_ui(currentData);
}

void SpaceMouseDialog::on_ResetDefaults()
{
    if (!askConfirmation(tr("Restore parameters to default?"),
                         tr("All settings and buttons preferences will be restored to default.\n"
                            "Are you sure you want to restore the parameters?\n"),
                         false))
        return;
    if (!controller) return;
    // The default values come from the controller, so currentData is outdated until it is read
    // back below. Cancelling afterwards still returns to initialData, not to these defaults.
    controller->resetDefaultParameters();
    controller->refreshLED();
    currentData = controller->getParameters();
    fill_ui(currentData);
}
