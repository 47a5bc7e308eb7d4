// The SpaceMouse settings dialog on a recording controller: what it shows of a
// record, the live hand-over of every edit, the combined axis boxes, the LED,
// leaving with and without OK, the two resets behind their confirmation, and
// its layout.
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "../test_preferences_support.h"
#include "FakeSpaceMouse.h"
#include "modalseam.h"
#include "preferences.h"
#include "spacemousedialog.h"
#include "ui_spacemousedialog.h"

namespace {

// The record the controller holds when the dialog opens: nothing at its default.
SpaceMouseData opening()
{
    // The values differ from axis to axis and alternate in sign, so a control wired to the wrong
    // index shows up in the comparisons.
    SpaceMouseData d;
    d.vendorId = 0x256F;
    d.productId = 0xC635;
    d.manufacturerName = "3Dconnexion";
    d.productName = "SpaceMouse Compact";
    d.dominant = true;
    // The tests below pair true with the Forward/Backward radio button and false with Up/Down. Go
    // by that pairing, not by the field's name.
    d.zoomUpDown = true;
    d.led = false;
    d.axisSpeed = {10, -20, 30, -40, 50, -60};
    // The arrays run TX, TY, TZ, RX, RY, RZ. Only TY is off, which leaves "Pan/Zoom" unticked and
    // "Rotation" ticked when the dialog opens.
    d.axisActive = {true, false, true, true, true, true};
    d.axisSwap = {false, true, false, true, false, false};
    d.threshold = 12;
    // Each number is an index into the function list of the button boxes: 2 is "Previous step", 3
    // "Next step", 4 "Do nothing" and 0 "Preferences".
    d.buttonFunction = {2, 3, 4, 0, 3};
    return d;
}

// Puts the dialog between a fake controller that logs each call and real preferences on the test
// store, so a test can tell what was handed to the device from what was saved.
class SpaceMouseDialogTest : public EmptyStore {
protected:
    void SetUp() override
    {
        // The base class prepares the store first, because the Preferences object created next
        // works on it.
        EmptyStore::SetUp();
        prefs = std::make_unique<Preferences>();
        device = std::make_unique<FakeSpaceMouse>(opening());
        // The dialog gets plain pointers. The fixture owns the controller and the preferences and
        // has to keep both alive as long as the dialog.
        dialog = std::make_unique<SpaceMouseDialog>(device.get(), prefs.get(), nullptr);
        // The baseline for the checks that an edit or a way of leaving has stored nothing.
        storedBefore = prefs->getSpaceMouseData();
    }
    void TearDown() override
    {
        modal::setMessageBoxAnswerer(nullptr);
        // The dialog goes while the controller, the preferences and the store it works with still
        // exist.
        dialog.reset();
        EmptyStore::TearDown();
    }
    Ui_SpaceMouseDialog& ui() { return *dialog->form(); }
    // Confirmation boxes answered with `answer`; their main texts are kept.
    void answerBoxes(int answer)
    {
        // `asked` is not cleared when another answerer is installed, so texts add up over a test
        // and later checks look at the last one.
        modal::setMessageBoxAnswerer([this, answer](QMessageBox& box) {
            asked << box.text();
            return answer;
        });
    }
    QPushButton* button(QDialogButtonBox::StandardButton which) { return ui().buttonBox->button(which); }

    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<FakeSpaceMouse> device;
    std::unique_ptr<SpaceMouseDialog> dialog;
    SpaceMouseData storedBefore;
    QStringList asked;
};

}  // namespace

TEST_F(SpaceMouseDialogTest, ShowsTheControllersRecordWithoutTouchingIt)
{
    // Filling the controls from the record must not count as editing: building the dialog sends
    // the controller neither a record nor an LED report.
    EXPECT_TRUE(device->calls.empty());
    EXPECT_EQ(ui().lbDeviceName->text(), "SpaceMouse Compact");
    EXPECT_EQ(ui().lbManufacturerName->text(), "3Dconnexion");
    const auto active = ui().activeBoxes();
    const auto swap = ui().swapBoxes();
    const auto speed = ui().speedSliders();
    const SpaceMouseData d = opening();
    // Boxes, sliders and the record's arrays share one index order, so a single `i` addresses the
    // same axis in all of them.
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(active[i]->isChecked(), d.axisActive[i]) << i;
        EXPECT_EQ(swap[i]->isChecked(), d.axisSwap[i]) << i;
        EXPECT_EQ(speed[i]->value(), d.axisSpeed[i]) << i;
        // An inactive axis still shows its values, disabled.
        EXPECT_EQ(swap[i]->isEnabled(), d.axisActive[i]) << i;
        EXPECT_EQ(speed[i]->isEnabled(), d.axisActive[i]) << i;
    }
    EXPECT_FALSE(ui().cbPanAndZoom->isChecked());  // TY is inactive
    EXPECT_TRUE(ui().cbRotation->isChecked());
    EXPECT_TRUE(ui().cbDominant->isChecked());
    EXPECT_TRUE(ui().rbZoomForwardBackward->isChecked());  // the form's own default is Up/Down
    EXPECT_FALSE(ui().cbLed->isChecked());
    EXPECT_EQ(ui().hsMinTh->value(), 12);
    const auto combos = ui().buttonBoxes();
    const QStringList functions = {"Preferences", "Fit view", "Previous step", "Next step", "Do nothing"};
    for (size_t i = 0; i < 5; ++i) {
        // ASSERT, because the texts are read by index right after.
        ASSERT_EQ(combos[i]->count(), 5);
        for (int k = 0; k < 5; ++k) EXPECT_EQ(combos[i]->itemText(k), functions[k]);
        EXPECT_EQ(combos[i]->currentIndex(), d.buttonFunction[i]) << i;
    }
    EXPECT_EQ(dialog->windowTitle(), "Vistrada Designer");
}

TEST_F(SpaceMouseDialogTest, CombinedBoxesFollowTheirAxesAndDriveThemTogether)
{
    // Ticking the last inactive translation ticks "Pan/Zoom"; unticking one unticks it.
    ui().cbTYActive->click();
    // TX and TZ were active from the start, so TY completes the three.
    EXPECT_TRUE(ui().cbPanAndZoom->isChecked());
    EXPECT_TRUE(ui().hsTY->isEnabled());
    // Calling back() on an empty list is undefined, so the test stops here if nothing was sent.
    ASSERT_FALSE(device->calls.empty());
    EXPECT_EQ(device->calls.back().what, "set");
    EXPECT_TRUE(device->calls.back().data.axisActive[SpaceMouseData::TY]);
    ui().cbRZActive->click();
    EXPECT_FALSE(ui().cbRotation->isChecked());
    EXPECT_FALSE(ui().cbRZSwap->isEnabled());

    // "Rotation" on: the three rotations active at once, swaps and speeds as they were.
    ui().cbRotation->click();
    // Only RZ was off at this point. The click turns it on again and must leave RX and RY on.
    for (QCheckBox* box : {ui().cbRXActive, ui().cbRYActive, ui().cbRZActive}) EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(ui().hsRZ->isEnabled());
    // "Pan/Zoom" off: three translations inactive, their controls disabled but unchanged.
    ui().cbPanAndZoom->click();
    // The last record sent has to carry the whole change: active is now false for the three
    // translations and true for the three rotations.
    const SpaceMouseData pushed = device->calls.back().data;
    EXPECT_EQ(device->calls.back().what, "set");
    for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(pushed.axisActive[i]) << i;
    for (size_t i = 3; i < 6; ++i) EXPECT_TRUE(pushed.axisActive[i]) << i;
    EXPECT_EQ(pushed.axisSpeed, opening().axisSpeed);
    EXPECT_EQ(pushed.axisSwap, opening().axisSwap);
    EXPECT_FALSE(ui().hsTX->isEnabled());
    EXPECT_FALSE(ui().cbTYSwap->isEnabled());
    // TY's swap was ticked in the opening record and stays ticked while disabled, so switching the
    // axis on again brings its setting back.
    EXPECT_TRUE(ui().cbTYSwap->isChecked());
    EXPECT_EQ(ui().hsTZ->value(), 30);
}

TEST_F(SpaceMouseDialogTest, EveryEditReachesTheControllerAtOnce)
{
    // `act` makes one edit and `holds` recognises it in a record. The same check is run on what
    // the controller received and on what the dialog reports.
    struct Edit {
        const char* what;
        std::function<void()> act;
        std::function<bool(const SpaceMouseData&)> holds;
    };
    // Each edit has to change something, or no call would follow: speed RX goes from -40 to 77,
    // the threshold from 12 to 40. The order of the two radio rows matters too, since
    // Forward/Backward is already chosen until Up/Down has been clicked.
    const std::vector<Edit> edits = {
        {"speed RX", [&] { ui().hsRX->setValue(77); }, [](const SpaceMouseData& d) { return d.axisSpeed[3] == 77; }},
        {"swap TX", [&] { ui().cbTXSwap->click(); }, [](const SpaceMouseData& d) { return d.axisSwap[0]; }},
        {"dominant", [&] { ui().cbDominant->click(); }, [](const SpaceMouseData& d) { return !d.dominant; }},
        {"Up/Down", [&] { ui().rbZoomUpDown->click(); }, [](const SpaceMouseData& d) { return !d.zoomUpDown; }},
        {"Forward/Backward", [&] { ui().rbZoomForwardBackward->click(); },
         [](const SpaceMouseData& d) { return d.zoomUpDown; }},
        {"threshold", [&] { ui().hsMinTh->setValue(40); }, [](const SpaceMouseData& d) { return d.threshold == 40; }},
        {"button 2", [&] { ui().cbButton2->setCurrentIndex(1); },
         [](const SpaceMouseData& d) { return d.buttonFunction[1] == 1; }},
    };
    for (const Edit& e : edits) {
        // The log is not cleared between edits, so growth is measured from here. An edit may cause
        // more than one call, but the last must carry the new value.
        const size_t before = device->calls.size();
        e.act();
        ASSERT_GT(device->calls.size(), before) << e.what;
        EXPECT_EQ(device->calls.back().what, "set") << e.what;
        EXPECT_TRUE(e.holds(device->calls.back().data)) << e.what;
        EXPECT_TRUE(e.holds(dialog->getCurrentData())) << e.what;
    }
    // The LED follows at once: the record first, then the LED report.
    device->calls.clear();
    ui().cbLed->click();
    // The full list is compared, so an extra call or the reverse order fails.
    EXPECT_EQ(device->names(), QStringList({"set", "led"}));
    EXPECT_TRUE(device->data.led);
    // Nothing reached the preferences.
    EXPECT_EQ(prefs->getSpaceMouseData(), storedBefore);
}

TEST_F(SpaceMouseDialogTest, LeavingWithoutOkGivesTheControllerItsOpeningSettings)
{
    // Three ways to leave, all expected to end in the same rejection and the same restored
    // controller.
    const std::vector<std::pair<const char*, std::function<void(SpaceMouseDialog&)>>> ways = {
        {"Cancel", [](SpaceMouseDialog& d) { d.form()->buttonBox->button(QDialogButtonBox::Cancel)->click(); }},
        {"Escape",
         [](SpaceMouseDialog& d) {
             QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&d, &press);
         }},
        {"close", [](SpaceMouseDialog& d) { d.close(); }},
    };
    for (const auto& [name, leave] : ways) {
        // Each way starts from a fresh controller and dialog. The controller is declared first, so
        // it is destroyed after the dialog that points to it.
        FakeSpaceMouse controller(opening());
        SpaceMouseDialog d(&controller, prefs.get(), nullptr);
        d.show();
        // Two edits to undo: the TX speed goes from 10 to 90 and the LED from off to on.
        d.form()->hsTX->setValue(90);
        d.form()->cbLed->click();
        // Drops the calls made by the edits, so the list below holds just what leaving sends. One
        // record and one LED report also means the restore does not run twice.
        controller.calls.clear();
        leave(d);
        EXPECT_FALSE(d.isVisible()) << name;
        EXPECT_EQ(d.result(), int(QDialog::Rejected)) << name;
        ASSERT_EQ(controller.names(), QStringList({"set", "led"})) << name;
        EXPECT_EQ(controller.data, opening()) << name;
        EXPECT_EQ(prefs->getSpaceMouseData(), storedBefore) << name;
    }
    // A second Preferences object reads the store itself, so the check does not rest on the values
    // held in memory by `prefs`.
    EXPECT_EQ(Preferences(nullptr, Preferences::StoreAccess::ReadOnly).getSpaceMouseData(), storedBefore);
}

TEST_F(SpaceMouseDialogTest, OkStoresTheWholeRecordAndSavesIt)
{
    ui().hsRY->setValue(-5);
    ui().cbButton1->setCurrentIndex(4);
    device->calls.clear();
    button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
    EXPECT_TRUE(device->calls.empty());  // the controller already holds it

    // The expected record is the opening one with two changes: RY at index 4 goes from 50 to -5
    // and the first button from 2 to 4. The untouched fields must be stored along with them.
    SpaceMouseData want = opening();
    want.axisSpeed[4] = -5;
    want.buttonFunction[0] = 4;
    EXPECT_EQ(prefs->getSpaceMouseData(), want);
    // Saved: a fresh read of the store has it, the hidden buttons' codes too.
    Preferences reread(nullptr, Preferences::StoreAccess::ReadOnly);
    EXPECT_EQ(reread.getSpaceMouseData(), want);
    // The keys count from zero, so SP_B3 and SP_B4 belong to the fourth and fifth buttons, whose
    // opening codes were 0 and 3.
    EXPECT_EQ(getRaw("SP_B3").toInt(), 0);
    EXPECT_EQ(getRaw("SP_B4").toInt(), 3);
}

TEST_F(SpaceMouseDialogTest, ButtonsThreeToFiveAreNeverOffered)
{
    dialog->show();
    // Widgets on a tab that is not current are invisible anyway. Without this switch the checks
    // for hidden controls would pass for the wrong reason.
    ui().tabWidget->setCurrentWidget(ui().tab_2);
    QApplication::processEvents();
    EXPECT_TRUE(ui().cbButton1->isVisible());
    EXPECT_TRUE(ui().lbButton2->isVisible());
    // The list names its element type because labels and combo boxes are different pointer types,
    // from which none could be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{ui().lbButton3, ui().cbButton3, ui().lbButton4, ui().cbButton4,
                                                      ui().lbButton5, ui().cbButton5})
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
}

TEST_F(SpaceMouseDialogTest, RestoreDefaultsThenResetThenRefusal)
{
    answerBoxes(QMessageBox::Ok);
    button(QDialogButtonBox::RestoreDefaults)->click();
    EXPECT_EQ(asked, QStringList({"Restore parameters to default?"}));
    // Restoring defaults goes through the controller's own reset, whereas the Reset button further
    // down sends a full record. Both are followed by an LED report.
    EXPECT_EQ(device->names(), QStringList({"reset", "led"}));
    SpaceMouseData defaults = opening();
    // Starting from the opening record keeps whatever resetSettings() does not touch, such as
    // values that identify the device, if it leaves them alone.
    defaults.resetSettings();
    EXPECT_EQ(dialog->getCurrentData(), defaults);
    EXPECT_TRUE(ui().cbLed->isChecked());
    EXPECT_TRUE(ui().cbPanAndZoom->isChecked());
    EXPECT_EQ(ui().hsRZ->value(), 0);
    EXPECT_EQ(ui().cbButton1->currentIndex(), 0);
    EXPECT_EQ(ui().cbButton2->currentIndex(), 1);
    // Restoring defaults neither accepts the dialog nor stores anything. That is left to OK.
    EXPECT_TRUE(dialog->result() == 0 && prefs->getSpaceMouseData() == storedBefore);

    // Reset brings every control and the controller back to the opening values.
    device->calls.clear();
    button(QDialogButtonBox::Reset)->click();
    // Two questions have been asked by now, so only the newest is compared.
    EXPECT_EQ(asked.last(), "Reset parameters to initial values?");
    EXPECT_EQ(device->names(), QStringList({"set", "led"}));
    EXPECT_EQ(device->data, opening());
    EXPECT_EQ(dialog->getCurrentData(), opening());
    EXPECT_FALSE(ui().cbLed->isChecked());
    EXPECT_EQ(ui().hsRZ->value(), -60);

    // Refusing either box changes nothing.
    answerBoxes(QMessageBox::Cancel);
    // Cleared so that a call caused by either refused button would be the only entry and would
    // fail the check.
    device->calls.clear();
    button(QDialogButtonBox::RestoreDefaults)->click();
    button(QDialogButtonBox::Reset)->click();
    EXPECT_TRUE(device->calls.empty());
    EXPECT_EQ(dialog->getCurrentData(), opening());

    // Restore Defaults then OK saves the defaults.
    answerBoxes(QMessageBox::Ok);
    button(QDialogButtonBox::RestoreDefaults)->click();
    button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(prefs->getSpaceMouseData(), defaults);
    // Read by raw key, so the saved defaults are checked without going through the Preferences
    // getters.
    EXPECT_EQ(getRaw("SP_F1").toBool(), true);
    EXPECT_EQ(getRaw("SP_B1").toInt(), 1);
}

TEST_F(SpaceMouseDialogTest, LayoutOnTheBlueBackground)
{
    dialog->show();
    QApplication::processEvents();
    // boundedTo() takes the smaller of each dimension, so equality means neither exceeds 700. A
    // size of 650 by 720 would come back as 650 by 700 and fail.
    EXPECT_EQ(dialog->size().boundedTo(QSize(700, 700)), dialog->size());
    EXPECT_EQ(ui().tabWidget->tabText(0), "Axis");
    EXPECT_EQ(ui().tabWidget->tabText(1), "Buttons");
    EXPECT_EQ(ui().tabWidget->currentIndex(), 0);
    // Title above the device rows, the tabs, then the buttons.
    EXPECT_LT(ui().lbTitle->geometry().bottom(), ui().lbDeviceName->geometry().top());
    EXPECT_LT(ui().lbManufacturerName->geometry().bottom(), ui().tabWidget->geometry().top());
    EXPECT_LT(ui().tabWidget->geometry().bottom(), ui().buttonBox->geometry().top());
    // The six axis rows stand in order TX..RZ, each slider between its two boxes.
    const auto active = ui().activeBoxes();
    const auto speed = ui().speedSliders();
    const auto swap = ui().swapBoxes();
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_LT(active[i]->geometry().right(), speed[i]->geometry().left()) << i;
        EXPECT_LT(speed[i]->geometry().right(), swap[i]->geometry().left()) << i;
        // The index is unsigned, so the first row has to be skipped: i - 1 would wrap round at
        // zero.
        if (i > 0) EXPECT_GT(speed[i]->geometry().top(), speed[i - 1]->geometry().top()) << i;
    }
    EXPECT_GT(ui().hsMinTh->geometry().top(), speed[5]->geometry().top());
    // The whole set of flags is compared, so an added button fails just as a missing one does.
    EXPECT_EQ(ui().buttonBox->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                                     QDialogButtonBox::Reset | QDialogButtonBox::RestoreDefaults);

    const QImage shot = dialog->grab().toImage();
    // Stops before a pixel is read from an empty image.
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(QColor(shot.pixel(3, shot.height() / 2)), QColor(0, 100, 172));
}
