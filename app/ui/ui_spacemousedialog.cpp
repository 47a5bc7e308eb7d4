/*
 * Builds the SpaceMouse settings dialog in code: a device header, a tab widget with an axis page
 * and a button page, and a row of standard buttons. setupUi creates everything from top to bottom
 * with a few small factory helpers, fills the repeated axis and button rows from parallel tables,
 * and then calls retranslateUi for the texts. retranslateUi dereferences the members, so it may
 * run only after setupUi has built the widgets, but can then be repeated. The accessors at the end
 * return the repeated widgets as arrays, in the same order as the tables.
 */
#include "ui_spacemousedialog.h"

#include <QCoreApplication>
#include <QSpacerItem>

namespace {

// Adjacent literals join into one style sheet for the tab widget. The hover rule excludes the
// selected tab, so pointing at that tab leaves its colour alone. The alpha of 30 out of 255 gives
// a faint tint of about 12 percent. The arrow images come from the Qt resources, so those paths
// must match the resource file.
constexpr const char* kSpaceMouseTabStyle =
    "QTabWidget::pane {\n  background-color: rgba(0, 0, 0, 30);\n  border: none;\n  border-radius: 5px;\n}\n"
    "QTabWidget::tab-bar {\n  alignment: center;\n}\n"
    "QTabBar::tab {\n  color: white;\n  background-color: rgba(0, 0, 0, 30);\n  padding: 4px 16px;\n"
    "  border-top-left-radius: 5px;\n  border-top-right-radius: 5px;\n}\n"
    "QTabBar::tab:selected {\n  color: rgb(19, 153, 199);\n  background-color: white;\n}\n"
    "QTabBar::tab:hover:!selected {\n  color: rgb(80, 80, 80);\n  background-color: white;\n}\n"
    "QTabBar::tab:disabled {\n  color: rgb(200, 200, 200);\n}\n"
    "QTabBar::scroller {\n  width: 20px;\n}\n"
    "QTabBar QToolButton::left-arrow {\n  image: url(:/svg/Resources/svg/arrow_left.svg);\n}\n"
    "QTabBar QToolButton::right-arrow {\n  image: url(:/svg/Resources/svg/arrow_right.svg);\n}\n";

// The parent owns the label from the start, so callers never delete it. The text stays empty here
// because retranslateUi supplies it.
QLabel* spaceMouseLabel(QWidget* parent, const QString& name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    return l;
}

// A new check box starts unchecked; a caller that wants another default sets it afterwards, as is
// done for cbLed.
QCheckBox* makeBox(QWidget* parent, const QString& name)
{
    auto* b = new QCheckBox(parent);
    b->setObjectName(name);
    return b;
}

QSlider* speedSlider(QWidget* parent, const QString& name)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(name);
    // The symmetric range puts 0 in the middle of the groove, under the centred heading of that
    // column. Values outside are clamped, so 120 would become 99.
    s->setRange(-99, 99);
    s->setValue(0);
    // With tracking on, valueChanged fires continuously during a drag and not just on release, so
    // connected slots should expect many calls.
    s->setTracking(true);
    s->setTickPosition(QSlider::TicksAbove);
    // The sliders take no focus by click or Tab, which is why they do not appear in the tab order
    // set up at the end of setupUi.
    s->setFocusPolicy(Qt::NoFocus);
    return s;
}

}  // namespace

// Meant to run once per dialog. A second call would overwrite the members with new widgets while
// the old ones stay in the dialog, and Qt refuses to install a second top-level layout.
void Ui_SpaceMouseDialog::setupUi(QDialog* SpaceMouseDialog)
{
    // A name given by the caller is kept, so style sheets or lookups that rely on it go on
    // working.
    if (SpaceMouseDialog->objectName().isEmpty()) SpaceMouseDialog->setObjectName(QStringLiteral("SpaceMouseDialog"));
    SpaceMouseDialog->resize(575, 545);
    SpaceMouseDialog->setMaximumSize(700, 700);
    // This title is a fixed literal outside the translation lookup; retranslateUi leaves it as it
    // is.
    SpaceMouseDialog->setWindowTitle(QStringLiteral("Vistrada Designer"));

    verticalLayout = new QVBoxLayout(SpaceMouseDialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(12, 12, 12, 12);

    lbTitle = spaceMouseLabel(SpaceMouseDialog, QStringLiteral("lbTitle"));
    verticalLayout->addWidget(lbTitle);

    // Device grid: names in column 1 (which stretches), the picture over both rows.
    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    label_2 = spaceMouseLabel(SpaceMouseDialog, QStringLiteral("label_2"));
    lbDeviceName = spaceMouseLabel(SpaceMouseDialog, QStringLiteral("lbDeviceName"));
    label_4 = spaceMouseLabel(SpaceMouseDialog, QStringLiteral("label_4"));
    lbManufacturerName = spaceMouseLabel(SpaceMouseDialog, QStringLiteral("lbManufacturerName"));
    label = spaceMouseLabel(SpaceMouseDialog, QStringLiteral("label"));
    // The picture is stretched to exactly 50 by 50 pixels whatever its own size, without keeping
    // its proportions, so a square image is needed to avoid distortion.
    label->setFixedSize(50, 50);
    label->setScaledContents(true);
    label->setPixmap(QPixmap(QStringLiteral(":/icons/Resources/Icons/SpaceMouse_pressed.png")));
    gridLayout->addWidget(label_2, 0, 0);
    gridLayout->addWidget(lbDeviceName, 0, 1);
    gridLayout->addWidget(label_4, 1, 0);
    gridLayout->addWidget(lbManufacturerName, 1, 1);
    // Starts at row 0, column 2 and spans two rows and one column, beside both name rows.
    gridLayout->addWidget(label, 0, 2, 2, 1);
    gridLayout->setColumnStretch(1, 1);
    // The grid was created without a parent; addLayout hands it to the outer layout, which owns it
    // from here on.
    verticalLayout->addLayout(gridLayout);

    tabWidget = new QTabWidget(SpaceMouseDialog);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->setStyleSheet(QLatin1String(kSpaceMouseTabStyle));

    // ---- page "Axis" ----
    tab_1 = new QWidget();
    tab_1->setObjectName(QStringLiteral("tab_1"));
    horizontalLayout = new QHBoxLayout(tab_1);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    verticalLayout_2 = new QVBoxLayout();
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));

    gbNavigation = new QGroupBox(tab_1);
    gbNavigation->setObjectName(QStringLiteral("gbNavigation"));
    verticalLayout_3 = new QVBoxLayout(gbNavigation);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    cbPanAndZoom = makeBox(gbNavigation, QStringLiteral("cbPanAndZoom"));
    cbRotation = makeBox(gbNavigation, QStringLiteral("cbRotation"));
    cbDominant = makeBox(gbNavigation, QStringLiteral("cbDominant"));
    verticalLayout_3->addWidget(cbPanAndZoom);
    verticalLayout_3->addWidget(cbRotation);
    verticalLayout_3->addWidget(cbDominant);
    verticalLayout_2->addWidget(gbNavigation);

    gbZoom = new QGroupBox(tab_1);
    gbZoom->setObjectName(QStringLiteral("gbZoom"));
    verticalLayout_4 = new QVBoxLayout(gbZoom);
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    rbZoomForwardBackward = new QRadioButton(gbZoom);
    rbZoomForwardBackward->setObjectName(QStringLiteral("rbZoomForwardBackward"));
    rbZoomUpDown = new QRadioButton(gbZoom);
    rbZoomUpDown->setObjectName(QStringLiteral("rbZoomUpDown"));
    // Both radio buttons have gbZoom as parent and so exclude each other. Checking this one gives
    // the group a defined starting choice.
    rbZoomUpDown->setChecked(true);
    verticalLayout_4->addWidget(rbZoomForwardBackward);
    verticalLayout_4->addWidget(rbZoomUpDown);
    verticalLayout_2->addWidget(gbZoom);

    gb = new QGroupBox(tab_1);
    gb->setObjectName(QStringLiteral("gb"));
    verticalLayout_5 = new QVBoxLayout(gb);
    verticalLayout_5->setObjectName(QStringLiteral("verticalLayout_5"));
    cbLed = makeBox(gb, QStringLiteral("cbLed"));
    cbLed->setChecked(true);
    verticalLayout_5->addWidget(cbLed);
    verticalLayout_2->addWidget(gb);
    // The expanding spacer takes the spare height, which keeps the three groups together at the
    // top of the left column.
    verticalLayout_2->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    horizontalLayout->addLayout(verticalLayout_2);

    gbSpeed = new QGroupBox(tab_1);
    gbSpeed->setObjectName(QStringLiteral("gbSpeed"));
    verticalLayout_6 = new QVBoxLayout(gbSpeed);
    verticalLayout_6->setObjectName(QStringLiteral("verticalLayout_6"));
    grSpeed = new QGridLayout();
    grSpeed->setObjectName(QStringLiteral("grSpeed"));
    lbActive = spaceMouseLabel(gbSpeed, QStringLiteral("lbActive"));
    label_3 = spaceMouseLabel(gbSpeed, QStringLiteral("label_3"));
    label_3->setAlignment(Qt::AlignCenter);
    lbSwap = spaceMouseLabel(gbSpeed, QStringLiteral("lbSwap"));
    grSpeed->addWidget(lbActive, 0, 1);
    grSpeed->addWidget(label_3, 0, 2);
    grSpeed->addWidget(lbSwap, 0, 3);
    const char* axes[6] = {"TX", "TY", "TZ", "RX", "RY", "RZ"};
    // The tables hold addresses of the member pointers, so the loop can fill the named members.
    // All five tables share one index: reordering one alone would tie an axis to another axis's
    // widgets.
    QLabel** icons[6] = {&lbTX, &lbTY, &lbTZ, &lbRX, &lbRY, &lbRZ};
    QCheckBox** actives[6] = {&cbTXActive, &cbTYActive, &cbTZActive, &cbRXActive, &cbRYActive, &cbRZActive};
    QSlider** sliders[6] = {&hsTX, &hsTY, &hsTZ, &hsRX, &hsRY, &hsRZ};
    QCheckBox** swaps[6] = {&cbTXSwap, &cbTYSwap, &cbTZSwap, &cbRXSwap, &cbRYSwap, &cbRZSwap};
    for (int i = 0; i < 6; ++i) {
        // For i = 3 the axis is RX: the loop creates lbRX, cbRXActive, hsRX and cbRXSwap, loads
        // RX.png and places them in grid row 4, since row 0 holds the headings.
        const QString axis = QString::fromLatin1(axes[i]);
        QLabel* icon = spaceMouseLabel(gbSpeed, QStringLiteral("lb") + axis);
        icon->setFixedSize(30, 30);
        icon->setScaledContents(true);
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(QPixmap(QStringLiteral(":/icons/Resources/Icons/%1.png").arg(axis)));
        *icons[i] = icon;
        *actives[i] = makeBox(gbSpeed, QStringLiteral("cb%1Active").arg(axis));
        *sliders[i] = speedSlider(gbSpeed, QStringLiteral("hs") + axis);
        *swaps[i] = makeBox(gbSpeed, QStringLiteral("cb%1Swap").arg(axis));
        grSpeed->addWidget(icon, i + 1, 0, Qt::AlignCenter);
        grSpeed->addWidget(*actives[i], i + 1, 1);
        grSpeed->addWidget(*sliders[i], i + 1, 2);
        grSpeed->addWidget(*swaps[i], i + 1, 3);
    }
    // A grid column is as wide as its most demanding cell, so this one minimum widens all six
    // sliders. It has to follow the loop, because hsTX is null before it.
    hsTX->setMinimumWidth(200);
    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    label_16 = spaceMouseLabel(gbSpeed, QStringLiteral("label_16"));
    hsMinTh = new QSlider(Qt::Horizontal, gbSpeed);
    hsMinTh->setObjectName(QStringLiteral("hsMinTh"));
    // The threshold runs from 0 to 100 and has no negative side, so speedSlider with its symmetric
    // range does not fit. A tick every 20 gives six marks, from 0 to 100.
    hsMinTh->setRange(0, 100);
    hsMinTh->setSingleStep(1);
    hsMinTh->setPageStep(10);
    hsMinTh->setTickPosition(QSlider::TicksAbove);
    hsMinTh->setTickInterval(20);
    hsMinTh->setTracking(true);
    hsMinTh->setFocusPolicy(Qt::NoFocus);
    horizontalLayout_2->addWidget(label_16);
    horizontalLayout_2->addWidget(hsMinTh, 1);
    // Row 7 is the first one free below the axis rows 1 to 6; the threshold spans all four
    // columns.
    grSpeed->addLayout(horizontalLayout_2, 7, 0, 1, 4);
    // Spare height goes to this row, so the axis rows stay close together when the dialog grows.
    grSpeed->setRowStretch(7, 1);
    verticalLayout_6->addLayout(grSpeed);
    horizontalLayout->addWidget(gbSpeed, 1);
    // addTab takes ownership of the parentless page. The title is left empty until retranslateUi
    // sets it.
    tabWidget->addTab(tab_1, QString());

    // ---- page "Buttons" ----
    tab_2 = new QWidget();
    tab_2->setObjectName(QStringLiteral("tab_2"));
    verticalLayout_7 = new QVBoxLayout(tab_2);
    verticalLayout_7->setObjectName(QStringLiteral("verticalLayout_7"));
    lbDescription = spaceMouseLabel(tab_2, QStringLiteral("lbDescription"));
    lbDescription->setAlignment(Qt::AlignCenter);
    verticalLayout_7->addWidget(lbDescription);
    horizontalLayout_3 = new QHBoxLayout();
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    // This spacer and its twin after the grid share the spare width and so centre the button grid.
    horizontalLayout_3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    gridLayout_2 = new QGridLayout();
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    QLabel** labels[5] = {&lbButton1, &lbButton2, &lbButton3, &lbButton4, &lbButton5};
    QComboBox** combos[5] = {&cbButton1, &cbButton2, &cbButton3, &cbButton4, &cbButton5};
    // Grid rows count from 0 but names from 1: i = 0 yields lbButton1 and cbButton1 in row 0. The
    // combo boxes stay empty here, so their entries have to be added after setupUi.
    for (int i = 0; i < 5; ++i) {
        *labels[i] = spaceMouseLabel(tab_2, QStringLiteral("lbButton%1").arg(i + 1));
        auto* combo = new QComboBox(tab_2);
        combo->setObjectName(QStringLiteral("cbButton%1").arg(i + 1));
        *combos[i] = combo;
        gridLayout_2->addWidget(*labels[i], i, 0);
        gridLayout_2->addWidget(combo, i, 1);
    }
    cbButton1->setMinimumWidth(200);
    horizontalLayout_3->addLayout(gridLayout_2);
    horizontalLayout_3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout_7->addLayout(horizontalLayout_3);
    verticalLayout_7->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    label_5 = spaceMouseLabel(tab_2, QStringLiteral("label_5"));
    // Without wrapping, this long hint would demand its full width on one line, in a dialog
    // limited to 700 pixels.
    label_5->setWordWrap(true);
    verticalLayout_7->addWidget(label_5);
    tabWidget->addTab(tab_2, QString());
    verticalLayout->addWidget(tabWidget);

    buttonBox = new QDialogButtonBox(SpaceMouseDialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    // Reset and RestoreDefaults have the reset role, which triggers neither accepted nor rejected.
    // They do nothing through the two connections below and must be handled through the clicked
    // signal or the individual buttons.
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Reset |
                                  QDialogButtonBox::RestoreDefaults);
    verticalLayout->addWidget(buttonBox);

    // Qt links two widgets in the tab order only if they are in the same window, so this has to
    // come after both pages were added to the tab widget.
    QWidget::setTabOrder(tabWidget, cbPanAndZoom);
    QWidget* order[] = {cbPanAndZoom, cbRotation, cbDominant, rbZoomForwardBackward, rbZoomUpDown, cbLed,
                        cbTXActive, cbTXSwap, cbTYActive, cbTYSwap, cbTZActive, cbTZSwap,
                        cbRXActive, cbRXSwap, cbRYActive, cbRYSwap, cbRZActive, cbRZSwap,
                        cbButton1, cbButton2, cbButton3, cbButton4, cbButton5};
    // Links each widget to its predecessor, starting at 1 so that order[i - 1] exists: 23 widgets
    // give 22 links. Focus goes along each axis row, active box before swap box.
    for (size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);

    // Has to wait until every widget exists and both pages are in the tab widget, as the tab
    // titles are set by page position.
    retranslateUi(SpaceMouseDialog);
    tabWidget->setCurrentIndex(0);
    // Ok closes the dialog with the result Accepted and Cancel with Rejected; saving or discarding
    // the settings is not done here.
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, SpaceMouseDialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, SpaceMouseDialog, &QDialog::reject);
}

// Can be called again after a language change. Context and English source text together form the
// lookup key, so editing either one loses the existing translation, and Qt then falls back to the
// source text.
void Ui_SpaceMouseDialog::retranslateUi(QDialog*)
{
    lbTitle->setText(QCoreApplication::translate("SpaceMouseDialog", "Space Mouse Preferences"));
    label_2->setText(QCoreApplication::translate("SpaceMouseDialog", "Device Name:"));
    // A placeholder, like the manufacturer name below. Every call writes it again, so the real
    // device data has to be filled in after this function, also after a language change.
    lbDeviceName->setText(QCoreApplication::translate("SpaceMouseDialog", "device name"));
    label_4->setText(QCoreApplication::translate("SpaceMouseDialog", "Manufacturer:"));
    lbManufacturerName->setText(QCoreApplication::translate("SpaceMouseDialog", "manufacturer name"));
    gbNavigation->setTitle(QCoreApplication::translate("SpaceMouseDialog", "Axes navigation"));
    cbPanAndZoom->setText(QCoreApplication::translate("SpaceMouseDialog", "Pan/Zoom"));
    cbRotation->setText(QCoreApplication::translate("SpaceMouseDialog", "Rotation"));
    cbDominant->setText(QCoreApplication::translate("SpaceMouseDialog", "Dominant"));
    gbZoom->setTitle(QCoreApplication::translate("SpaceMouseDialog", "Zoom direction"));
    rbZoomForwardBackward->setText(QCoreApplication::translate("SpaceMouseDialog", "Forward/Backward"));
    rbZoomUpDown->setText(QCoreApplication::translate("SpaceMouseDialog", "Up/Down"));
    gb->setTitle(QCoreApplication::translate("SpaceMouseDialog", "Device settings"));
    cbLed->setText(QCoreApplication::translate("SpaceMouseDialog", "LEDs active"));
    gbSpeed->setTitle(QCoreApplication::translate("SpaceMouseDialog", "Speed"));
    lbActive->setText(QCoreApplication::translate("SpaceMouseDialog", "Active"));
    label_3->setText(QCoreApplication::translate("SpaceMouseDialog", "0"));
    lbSwap->setText(QCoreApplication::translate("SpaceMouseDialog", "Swap"));
    label_16->setText(QCoreApplication::translate("SpaceMouseDialog", "Minimum movement\nthreshold"));
    lbDescription->setText(
        QCoreApplication::translate("SpaceMouseDialog", "Assigns to the buttons on the device\na preferred available functionality."));
    lbButton1->setText(QCoreApplication::translate("SpaceMouseDialog", "Button 1"));
    lbButton2->setText(QCoreApplication::translate("SpaceMouseDialog", "Button 2"));
    lbButton3->setText(QCoreApplication::translate("SpaceMouseDialog", "Button 3"));
    lbButton4->setText(QCoreApplication::translate("SpaceMouseDialog", "Button 4"));
    lbButton5->setText(QCoreApplication::translate("SpaceMouseDialog", "Button 5"));
    label_5->setText(QCoreApplication::translate(
        "SpaceMouseDialog",
        "If you are using the 3DConnexion driver remember to disable the functionality associated with the buttons "
        "in the 3DConnexion control panel."));
    // Looking the page up by pointer keeps each title with its page even if the tabs are
    // reordered.
    tabWidget->setTabText(tabWidget->indexOf(tab_1), QCoreApplication::translate("SpaceMouseDialog", "Axis"));
    tabWidget->setTabText(tabWidget->indexOf(tab_2), QCoreApplication::translate("SpaceMouseDialog", "Buttons"));
}

// Returns copies of the pointers, not of the widgets. Before setupUi has run, all entries are
// null.
std::array<QCheckBox*, 6> Ui_SpaceMouseDialog::activeBoxes() const
{
    return {cbTXActive, cbTYActive, cbTZActive, cbRXActive, cbRYActive, cbRZActive};
}
// Index i belongs to the same axis as in activeBoxes and speedSliders, so the three arrays can be
// walked together.
std::array<QCheckBox*, 6> Ui_SpaceMouseDialog::swapBoxes() const
{
    return {cbTXSwap, cbTYSwap, cbTZSwap, cbRXSwap, cbRYSwap, cbRZSwap};
}
std::array<QSlider*, 6> Ui_SpaceMouseDialog::speedSliders() const { return {hsTX, hsTY, hsTZ, hsRX, hsRY, hsRZ}; }
std::array<QLabel*, 5> Ui_SpaceMouseDialog::buttonLabels() const
{
    return {lbButton1, lbButton2, lbButton3, lbButton4, lbButton5};
}
// Index 0 is button 1, matching buttonLabels.
std::array<QComboBox*, 5> Ui_SpaceMouseDialog::buttonBoxes() const
{
    return {cbButton1, cbButton2, cbButton3, cbButton4, cbButton5};
}
