/*
 * Builds the supports page in two passes: setup creates widgets and layouts and stores them in
 * Ui_PageSupports, retranslate later writes captions and units through the stored pointers. The
 * content sits on an inner widget that is laid out in full and only then handed to a scroll area
 * filling the page. The size rows of the generic tube come from one table of member pointers that
 * both passes walk, so retranslate finds the very labels setup placed. The table also decides when
 * the hole switch is built.
 */
#include "ui_pagesupports.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QIcon>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>

#include <limits>

#include "ui_formparts.h"

using namespace formparts;

namespace {

// The generic tube's sizes: caption and spin box by grid row. A NaN leaves the
// value, or the maximum, to the spin box.
struct TubeSize {
    // Pointers to members, not to widgets: the table is constant and shared by all page objects,
    // and this->*label picks the label of the object at hand. It is null there until
    // setupPageSupports has assigned it.
    QLabel* Ui_PageSupports::*label;
    QDoubleSpinBox* Ui_PageSupports::*box;
    const char* labelName;
    const char* boxName;
    // QT_TRANSLATE_NOOP lets lupdate collect the text but leaves it untranslated; the lookup
    // happens in retranslatePageSupports. The context must be the same in both places, or no
    // translation is found.
    const char* caption;
    int row;
    double minimum, maximum, value;
};
// The entries build on the defaults of QDoubleSpinBox: range 0.0 to 99.99, value 0.0. The length
// has no start value, so its minimum of 3.5 lifts 0.0 to 3.5, and the height comes to 2.0 in the
// same way. The hole sizes have neither value nor maximum: they start at 0.5 and keep 99.99 as
// upper end. Exactly one entry must have row 7, because the setup loop builds the hole switch when
// it meets it.
const TubeSize kTubeSizes[] = {
    {&Ui_PageSupports::lbTubeLenght, &Ui_PageSupports::dsbTubeLenght, "lbTubeLenght", "dsbTubeLenght",
     QT_TRANSLATE_NOOP("MainWindow", "Lenght"), 0, 3.5, 10.0, kNone},
    {&Ui_PageSupports::lbTubeWidth, &Ui_PageSupports::dsbTubeWidth, "lbTubeWidth", "dsbTubeWidth",
     QT_TRANSLATE_NOOP("MainWindow", "Section width"), 1, 2.0, 5.0, 2.0},
    {&Ui_PageSupports::lbTubeHeight, &Ui_PageSupports::dsbTubeHeight, "lbTubeHeight", "dsbTubeHeight",
     QT_TRANSLATE_NOOP("MainWindow", "Section height"), 2, 2.0, 5.0, kNone},
    {&Ui_PageSupports::lbTubeFilletRadius, &Ui_PageSupports::dsbTubeFilletRadius, "lbTubeFilletRadius",
     "dsbTubeFilletRadius", QT_TRANSLATE_NOOP("MainWindow", "Fillet radius"), 3, 0.1, 0.8, 0.3},
    {&Ui_PageSupports::lbTubeHoleWidth, &Ui_PageSupports::dsbTubeHoleWidth, "lbTubeHoleWidth", "dsbTubeHoleWidth",
     QT_TRANSLATE_NOOP("MainWindow", "Hole width"), 7, 0.5, kNone, kNone},
    {&Ui_PageSupports::lbTubeHoleHeight, &Ui_PageSupports::dsbTubeHoleHeight, "lbTubeHoleHeight",
     "dsbTubeHoleHeight", QT_TRANSLATE_NOOP("MainWindow", "Hole height"), 8, 0.5, kNone, kNone},
};

}  // namespace

QWidget* Ui_PageSupports::setupPageSupports()
{
    pageSupports = new QWidget();
    pageSupports->setObjectName("pageSupports");
    // The rule matches by object name, so the inner widget must keep the name
    // scrollAreaWidgetSupports. It keeps the contents transparent even though
    // QScrollArea::setWidget switches autoFillBackground on for the widget it receives.
    pageSupports->setStyleSheet("QWidget#scrollAreaWidgetSupports { background:transparent; }");
    supportsVL = on<QVBoxLayout>(pageSupports, 0, 0, 0, 0);
    scrollAreaSupports = named<QScrollArea>(pageSupports, "scrollAreaSupports");
    scrollAreaSupports->setAutoFillBackground(true);
    scrollAreaSupports->setFrameShape(QFrame::NoFrame);
    scrollAreaSupports->setFrameShadow(QFrame::Plain);
    // The scroll area now fits the contents to its viewport, so the geometry of 298 by 1007 given
    // below is only a starting size.
    scrollAreaSupports->setWidgetResizable(true);
    // Created without a parent, this widget has no owner until setWidget near the end; a return
    // added in between would leak it.
    scrollAreaWidgetSupports = new QWidget();
    scrollAreaWidgetSupports->setObjectName("scrollAreaWidgetSupports");
    scrollAreaWidgetSupports->setGeometry(QRect(0, 0, 298, 1007));
    scrollAreaWidgetSupports->setAutoFillBackground(false);
    QWidget* contents = scrollAreaWidgetSupports;
    supportsContentsVL = on<QVBoxLayout>(contents, 0, 0, 0, 0);

    // The two support bars around the expander picture.
    frSupports = plainFrame(contents, "frSupports");
    frSupports->setEnabled(true);
    glSupports = on<QGridLayout>(frSupports, 9, 9, 9, 9);
    glSupports->setObjectName("glSupports");
    frTadRingSupport = plainFrame(frSupports, "frTadRingSupport");
    hlTADAntSupp = on<QHBoxLayout>(frTadRingSupport, 0, 0, 0, 0);
    hlTADAntSupp->setObjectName("hlTADAntSupp");
    tadRingLeftSpacer = hSpacer(0, 0);
    hlTADAntSupp->addItem(tadRingLeftSpacer);
    cbRingSupport = named<QCheckBox>(frTadRingSupport, "cbRingSupport");
    hlTADAntSupp->addWidget(cbRingSupport);
    tadRingRightSpacer = hSpacer(0, 0);
    hlTADAntSupp->addItem(tadRingRightSpacer);
    // The grid has four columns. This frame and the two edit buttons span all of them, while the
    // captions and the picture take the middle two. Captions and buttons mirror each other around
    // the picture in row 3; row 4 stays empty.
    glSupports->addWidget(frTadRingSupport, 0, 0, 1, 4);
    lbSupport0 = centredLabel(frSupports, "lbSupport0");
    glSupports->addWidget(lbSupport0, 1, 1, 1, 2);
    pbSupport0 = button(frSupports, "pbSupport0");
    glSupports->addWidget(pbSupport0, 2, 0, 1, 4);
    supportsIconHL = nested<QHBoxLayout>(-1, 0, -1, -1);
    tbRPEIcon_Bars = named<QToolButton>(frSupports, "tbRPEIcon_Bars");
    tbRPEIcon_Bars->setStyleSheet("color: rgb(255, 255, 255);");
    QIcon screw;
    // The prefix :/ makes Qt read the picture from the resources built into the program. The icon
    // size set below limits how large it is drawn, to 90 by 90 at most.
    screw.addFile(":/icons/Resources/Icons/K3158D.png", QSize(), QIcon::Normal, QIcon::Off);
    tbRPEIcon_Bars->setIcon(screw);
    tbRPEIcon_Bars->setIconSize(QSize(90, 90));
    tbRPEIcon_Bars->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    supportsIconHL->addWidget(tbRPEIcon_Bars);
    glSupports->addLayout(supportsIconHL, 3, 1, 1, 2);
    pbSupport1 = button(frSupports, "pbSupport1");
    glSupports->addWidget(pbSupport1, 5, 0, 1, 4);
    lbSupport1 = centredLabel(frSupports, "lbSupport1");
    glSupports->addWidget(lbSupport1, 6, 1, 1, 2);
    supportsContentsVL->addWidget(frSupports);

    // Support diameter and preferences.
    frParams_supports = plainFrame(contents, "frParams_supports");
    frParams_supports->setEnabled(true);
    supportsParamsGL = on<QGridLayout>(frParams_supports, 9, 9, 9, 9);
    lb0_Bars = label(frParams_supports, "lb0_Bars");
    supportsParamsGL->addWidget(lb0_Bars, 0, 0, 1, 2);
    lb1_Bars = label(frParams_supports, "lb1_Bars");
    supportsParamsGL->addWidget(lb1_Bars, 1, 0);
    dsbSupportsDiameter_Supports = spinBox(frParams_supports, "dsbSupportsDiameter_Supports", 1.0, 2.0, 0.1, 1.6);
    supportsParamsGL->addWidget(dsbSupportsDiameter_Supports, 1, 1);
    pbSavePrefs_Supports = button(frParams_supports, "pbSavePrefs_Supports");
    supportsParamsGL->addWidget(pbSavePrefs_Supports, 2, 0);
    pbResetPrefs_Supports = button(frParams_supports, "pbResetPrefs_Supports");
    supportsParamsGL->addWidget(pbResetPrefs_Supports, 2, 1);
    supportsContentsVL->addWidget(frParams_supports);

    // Ring type and tubes.
    frTubes_supports = frame(contents, "frTubes_supports", QFrame::NoFrame, QFrame::Plain);
    QWidget* tubes = frTubes_supports;
    tubesVL = on<QVBoxLayout>(tubes, 9, 9, 9, 9);
    frRingChoice_supports = frame(tubes, "frRingChoice_supports", QFrame::NoFrame, QFrame::Raised);
    ringChoiceVL = on<QVBoxLayout>(frRingChoice_supports, 0, 0, 0, 0);
    lbRingChoice = label(frRingChoice_supports, "lbRingChoice");
    ringChoiceVL->addWidget(lbRingChoice);
    ringChoiceHL = nested<QHBoxLayout>(-1, 0, -1, -1);
    cbRingStandard_supports = named<QCheckBox>(frRingChoice_supports, "cbRingStandard_supports");
    cbRingTolerant_supports = named<QCheckBox>(frRingChoice_supports, "cbRingTolerant_supports");
    cbRingOvalized_supports = named<QCheckBox>(frRingChoice_supports, "cbRingOvalized_supports");
    for (QCheckBox* ring : {cbRingStandard_supports, cbRingTolerant_supports, cbRingOvalized_supports}) {
        // Check boxes are not exclusive by default. With this set, checking one clears its
        // siblings under frRingChoice_supports, and a click cannot uncheck the current one. None
        // is checked here, so the page is built without a chosen ring type.
        ring->setAutoExclusive(true);
        ringChoiceHL->addWidget(ring);
    }
    ringChoiceVL->addLayout(ringChoiceHL);
    tubesVL->addWidget(frRingChoice_supports);
    line_41 = hLine(tubes, "line_41");
    tubesVL->addWidget(line_41);
    lbTubeTitle = label(tubes, "lbTubeTitle");
    tubesVL->addWidget(lbTubeTitle);
    frTubeType = frame(tubes, "frTubeType", QFrame::NoFrame, QFrame::Plain);
    tubeTypeHL = on<QHBoxLayout>(frTubeType, 0, 0, 0, 0);
    // Radio buttons exclude each other among children of one parent. This pair lives in frTubeType
    // and the hole shapes in frTubeHole, so choosing a kind of tube does not clear the shape of
    // the hole.
    rbQuarnelTubes = named<QRadioButton>(frTubeType, "rbQuarnelTubes");
    tubeTypeHL->addWidget(rbQuarnelTubes);
    rbGenericTubes = named<QRadioButton>(frTubeType, "rbGenericTubes");
    tubeTypeHL->addWidget(rbGenericTubes);
    tubesVL->addWidget(frTubeType);
    glTubeTools = nested<QGridLayout>();
    glTubeTools->setObjectName("glTubeTools");
    pbPickTubePosition_supports = tallButton(tubes, "pbPickTubePosition_supports");
    glTubeTools->addWidget(pbPickTubePosition_supports, 0, 0);
    pbRemoveTubes_supports = button(tubes, "pbRemoveTubes_supports");
    glTubeTools->addWidget(pbRemoveTubes_supports, 0, 1);
    pbMoveTubeLeft_supports = tallButton(tubes, "pbMoveTubeLeft_supports", true);
    glTubeTools->addWidget(pbMoveTubeLeft_supports, 1, 0);
    pbMoveTubeRight_supports = button(tubes, "pbMoveTubeRight_supports", true);
    glTubeTools->addWidget(pbMoveTubeRight_supports, 1, 1);
    tubesVL->addLayout(glTubeTools);

    gbTubeGeneric = named<QGroupBox>(tubes, "gbTubeGeneric");
    tubeGenericGL = on<QGridLayout>(gbTubeGeneric);
    for (const TubeSize& t : kTubeSizes) {
        // Runs just before the hole width is created, so the switch follows the fillet radius in
        // the default tab order, as it does on screen. Without an entry of row 7, cbTubeHoled and
        // the two shape buttons would stay null and retranslatePageSupports would use null
        // pointers; a second one would build the switch twice.
        if (t.row == 7) {
            // Row 4: the hole switch with its two shapes (rows 5 and 6 stay empty).
            tubeHoleHL = nested<QHBoxLayout>(-1, 0, -1, -1);
            tubeHoleHL->setSpacing(3);
            cbTubeHoled = named<QCheckBox>(gbTubeGeneric, "cbTubeHoled");
            tubeHoleHL->addWidget(cbTubeHoled);
            frTubeHole = plainFrame(gbTubeGeneric, "frTubeHole");
            tubeHoleVL = on<QVBoxLayout>(frTubeHole, -1, 0, -1, 0);
            tubeHoleVL->setSpacing(12);
            rbTubeHoleRect = named<QRadioButton>(frTubeHole, "rbTubeHoleRect");
            tubeHoleVL->addWidget(rbTubeHoleRect);
            rbTubeHoleCyl = named<QRadioButton>(frTubeHole, "rbTubeHoleCyl");
            tubeHoleVL->addWidget(rbTubeHoleCyl);
            tubeHoleHL->addWidget(frTubeHole);
            tubeGenericGL->addLayout(tubeHoleHL, 4, 0, 1, 2);
        }
        this->*t.label = label(gbTubeGeneric, t.labelName);
        tubeGenericGL->addWidget(this->*t.label, t.row, 0);
        QDoubleSpinBox* box = named<QDoubleSpinBox>(gbTubeGeneric, t.boxName);
        // The range goes in before the value because setValue clamps to the limits then in force.
        // Raising the minimum also moves a lower value up, which supplies the start value where
        // the table has none.
        box->setMinimum(t.minimum);
        // NaN compares unequal even to itself, so a test with == against kNone would never be true
        // and isnan is needed.
        if (!std::isnan(t.maximum)) box->setMaximum(t.maximum);
        box->setSingleStep(0.1);
        if (!std::isnan(t.value)) box->setValue(t.value);
        this->*t.box = box;
        tubeGenericGL->addWidget(box, t.row, 1);
    }
    tubesVL->addWidget(gbTubeGeneric);
    supportsContentsVL->addWidget(frTubes_supports);

    frPreview_Supports = frame(contents, "frPreview_Supports", QFrame::NoFrame, QFrame::Plain);
    previewSupportsHL = on<QHBoxLayout>(frPreview_Supports, 9, 6, 9, 0);
    pbPreview_Supports = button(frPreview_Supports, "pbPreview_Supports");
    pbPreview_Supports->setEnabled(true);
    previewSupportsHL->addWidget(pbPreview_Supports);
    supportsContentsVL->addWidget(frPreview_Supports);
    supportsContentsSpacer = vSpacer();
    supportsContentsVL->addItem(supportsContentsSpacer);

    // Follows the whole layout work, since QScrollArea expects the widget's layout to be in place
    // before setWidget. From here on the scroll area owns the inner widget and deletes it with
    // itself.
    scrollAreaSupports->setWidget(scrollAreaWidgetSupports);
    supportsVL->addWidget(scrollAreaSupports);
    return pageSupports;
}

// Changes only what is displayed, so entered sizes and checked choices outlive a change of
// language. A text without a translation appears as written here.
void Ui_PageSupports::retranslatePageSupports()
{
    cbRingSupport->setText(QCoreApplication::translate("MainWindow", "Anterior support"));
    lbSupport0->setText(QCoreApplication::translate("MainWindow", "Support 1"));
    lbSupport1->setText(QCoreApplication::translate("MainWindow", "Support 2"));
    for (QPushButton* edit : {pbSupport0, pbSupport1}) edit->setText(QCoreApplication::translate("MainWindow", "Edit"));
    tbRPEIcon_Bars->setText(QCoreApplication::translate("MainWindow", "K3158"));
    lb0_Bars->setText(QCoreApplication::translate("MainWindow", "Support parameters"));
    lb1_Bars->setText(QCoreApplication::translate("MainWindow", "Diameter"));
    pbSavePrefs_Supports->setText(QCoreApplication::translate("MainWindow", "Save preference"));
    pbResetPrefs_Supports->setText(QCoreApplication::translate("MainWindow", "Reset preferences"));
    lbRingChoice->setText(QCoreApplication::translate("MainWindow", "Choice of ring type"));
    cbRingStandard_supports->setText(QCoreApplication::translate("MainWindow", "Accurate"));
    cbRingTolerant_supports->setText(QCoreApplication::translate("MainWindow", "Standard"));
    cbRingOvalized_supports->setText(QCoreApplication::translate("MainWindow", "Ovalized"));
    lbTubeTitle->setText(QCoreApplication::translate("MainWindow", "Tubes"));
    rbQuarnelTubes->setText(QCoreApplication::translate("MainWindow", "Quarnel tubes"));
    rbGenericTubes->setText(QCoreApplication::translate("MainWindow", "Generic tubes"));
    pbPickTubePosition_supports->setText(QCoreApplication::translate("MainWindow", "Add\ntube"));
    pbRemoveTubes_supports->setText(QCoreApplication::translate("MainWindow", "Remove\ntubes"));
    pbMoveTubeLeft_supports->setToolTip(QString());
    pbMoveTubeLeft_supports->setText(QCoreApplication::translate("MainWindow", "Move\nleft tube"));
    pbMoveTubeRight_supports->setText(QCoreApplication::translate("MainWindow", "Move\nright tube"));
    gbTubeGeneric->setTitle(QCoreApplication::translate("MainWindow", "Generic tubes sizes"));
    for (const TubeSize& t : kTubeSizes) (this->*t.label)->setText(QCoreApplication::translate("MainWindow", t.caption));
    cbTubeHoled->setText(QCoreApplication::translate("MainWindow", "Tube holed"));
    rbTubeHoleRect->setText(QCoreApplication::translate("MainWindow", "Rectangular"));
    rbTubeHoleCyl->setText(QCoreApplication::translate("MainWindow", "Cylindrical"));
    // The suffix belongs to the display, and value() still returns the bare number. The string has
    // no leading space, so with the default two decimals the tube length first reads 3.50mm.
    for (QDoubleSpinBox* box : {dsbSupportsDiameter_Supports, dsbTubeLenght, dsbTubeWidth, dsbTubeHeight,
                                dsbTubeFilletRadius, dsbTubeHoleWidth, dsbTubeHoleHeight})
        box->setSuffix(QCoreApplication::translate("MainWindow", "mm"));
    pbPreview_Supports->setText(QCoreApplication::translate("MainWindow", "Framework preview"));
}
