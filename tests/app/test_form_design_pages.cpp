// The design pages of the command column (bands, arms, supports, expander, frame
// and export, TADs, retainer, unloading and Melvo, face mask, transfer bites,
// distalizer, TAD guide) and the bracket panel of the teeth segmentation page, as
// the form builds them on a plain QMainWindow: their place in the stacks, the
// ranges of their spin boxes and sliders, which buttons exclude each other, the
// standard height charts, and which texts go through the translation.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QTranslator>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "FormWindowKit.h"
#include "ui_mainwindow.h"

namespace {

// The pages this file covers, by index of the command stack.
std::vector<std::pair<int, QWidget*>> designPages(const Ui_MainWindow& u)
{
    return {{2, u.pageSelection},           {4, u.pageRetainerHoles},   {5, u.pageArms},
            {6, u.pageSupports},            {8, u.pageRPEPositioner},   {9, u.pageOrthoFramework},
            {12, u.pageTadsLocator},        {13, u.pageRetainerSupports}, {14, u.pageUnloadingArea},
            {15, u.pageUnloadingBars},      {17, u.pageMelvoEditor},    {18, u.pageMelvoEditor2},
            {19, u.pageFaceMaskPositioner}, {21, u.pageTransferBite},   {22, u.pageDD},
            {23, u.pageDDTransferBite},     {25, u.pageTADSGuide}};
}

template <class W>
W* child(QWidget* page, const char* name)
{
    return page->findChild<W*>(QString::fromLatin1(name));
}

}  // namespace

TEST(FormDesignPages, PagesStandAtTheirIndexesAndSubStacksStartOnPageZero)
{
    const Ui_MainWindow& u = sharedForm().ui;
    ASSERT_EQ(u.stackedWidgetCommandUI->count(), 27);
    for (const auto& [index, page] : designPages(u)) {
        ASSERT_NE(page, nullptr) << index;
        EXPECT_EQ(u.stackedWidgetCommandUI->widget(index), page) << page->objectName().toStdString();
    }
    // Page 17 stays although nothing shows it: page 18 keeps its index.
    EXPECT_EQ(u.stackedWidgetCommandUI->indexOf(u.pageMelvoEditor2), 18);

    struct SubStack {
        QStackedWidget* stack;
        std::vector<QWidget*> pages;
    };
    for (const SubStack& s : {SubStack{u.swCentralTool, {u.Page1, u.page}},
                              SubStack{u.frBrackets, {u.frBracketsDefinition, u.frBracketEditor}}}) {
        SCOPED_TRACE(s.stack->objectName().toStdString());
        ASSERT_EQ(s.stack->count(), int(s.pages.size()));
        for (int i = 0; i < s.stack->count(); ++i) EXPECT_EQ(s.stack->widget(i), s.pages[size_t(i)]);
        EXPECT_EQ(s.stack->currentIndex(), 0);
    }
    EXPECT_EQ(u.Page1->objectName(), "Page1");
    EXPECT_EQ(u.page->objectName(), "page");
    EXPECT_EQ(u.swCentralTool->widget(1)->findChild<QPushButton*>("pbAbortIdentification"), u.pbAbortIdentification);

    // The pictures the main window finds by name stand on their pages.
    EXPECT_EQ(child<QToolButton>(u.pageArms, "tbRPEIcon_Arms"), u.tbRPEIcon_Arms);
    EXPECT_EQ(child<QToolButton>(u.pageSupports, "tbRPEIcon_Bars"), u.tbRPEIcon_Bars);
    EXPECT_EQ(child<QToolButton>(u.pageTadsLocator, "tbRPEIcon_TADS"), u.tbRPEIcon_TADS);
    for (QToolButton* screw : {u.tbRPEIcon_Arms, u.tbRPEIcon_Bars, u.tbRPEIcon_TADS}) {
        EXPECT_EQ(screw->text(), "K3158");
        EXPECT_EQ(screw->iconSize(), QSize(90, 90));
        EXPECT_EQ(screw->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        EXPECT_FALSE(screw->icon().isNull());
    }
    EXPECT_EQ(u.tbRetainerIcon->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_FALSE(u.tbRetainerIcon->icon().pixmap(QSize(90, 90)).isNull());

    // Both arches' tooth selectors read as the patient is seen from the front:
    // the patient's right teeth (1.x above, 4.x below) on the left, from the
    // midline down.
    for (QGridLayout* grid : {u.gridUpper, u.gridLower}) {
        const QString right = grid == u.gridUpper ? "1" : "4", left = grid == u.gridUpper ? "2" : "3";
        for (int row = 0; row < 8; ++row) {
            EXPECT_EQ(grid->itemAtPosition(row, 1)->widget()->objectName(), "pbTooth" + right + QString::number(row + 1));
            EXPECT_EQ(grid->itemAtPosition(row, 6)->widget()->objectName(), "pbTooth" + left + QString::number(row + 1));
        }
    }

    // The bracket panel stands in the teeth segmentation page's scroll contents.
    EXPECT_EQ(u.frBrackets->parentWidget(), u.scrollAreaWidgetTeethSegmenter);
    EXPECT_EQ(u.frBrackets->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    EXPECT_EQ(u.frBrackets->findChild<QWidget*>("pageBracketsDefinition"), nullptr);

    // Every object name stands once in the command column: the commands find
    // widgets by name.
    QStringList names, twice;
    for (QObject* o : u.stackedWidgetCommandUI->findChildren<QObject*>()) {
        const QString name = o->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) continue;
        if (names.contains(name)) twice << name;
        names << name;
    }
    EXPECT_EQ(twice, QStringList());

    // Misspelt names are the names the commands look for.
    for (const char* name : {"pbSculptTransfeBite", "dsbTubeLenght", "lbTubeLenght", "dsbMaskChinTickness",
                             "cbAdaptToSuface", "pbAdjustBracketsHeigh", "LbHolesOffset"})
        EXPECT_NE(u.stackedWidgetCommandUI->findChild<QWidget*>(name), nullptr) << name;
}

TEST(FormDesignPages, SpinBoxRangesStepsStartsAndSuffixes)
{
    const Ui_MainWindow& u = sharedForm().ui;
    constexpr double kDefaultStep = 1.0;  // a box without a step of its own
    struct Box {
        QDoubleSpinBox* box;
        double minimum, maximum, step, start;
        int decimals;
        const char* suffix;
        bool focus;  // takes keyboard focus
    };
    const Box boxes[] = {
        // expander page
        {u.dsbArmsDiameter_RPE, 0.8, 3.0, 0.1, 1.6, 2, "mm", true},
        {u.dsbMinDistance_RPE, 0.0, 2.0, 0.1, 1.0, 2, "mm", true},
        {u.dsbTArmsWidth_RPE, 2.2, 3.2, 0.1, 2.2, 2, "mm", true},
        {u.dsbTransf0_RPE, 0.0, 99.99, kDefaultStep, 0.0, 2, "", true},
        // bands
        {u.dsbExtOffset_Bands, 0.4, 1.5, 0.1, 0.8, 2, "mm", true},
        {u.dsbIntOffset_Extensions, 0.0, 0.1, 0.01, 0.0, 2, "mm", true},
        // arms
        {u.dsbArmsDiameter_Arms, 0.8, 3.0, 0.1, 1.6, 2, "mm", true},
        {u.dsbMinDistance_Arms, 0.5, 5.0, 0.1, 1.0, 2, "mm", true},
        {u.dsbTArmsWidth_Arms, 2.2, 3.2, 0.1, 2.2, 2, "mm", true},
        {u.dsbCurrentArmDiameter, 0.8, 3.0, 0.1, 1.0, 2, "mm", true},
        {u.dsbMinAddArmDistance, 0.0, 5.0, 0.1, 0.0, 2, "mm", true},
        // supports and tubes
        {u.dsbSupportsDiameter_Supports, 1.0, 2.0, 0.1, 1.6, 2, "mm", true},
        {u.dsbTubeLenght, 3.5, 10.0, 0.1, 3.5, 2, "mm", true},
        {u.dsbTubeWidth, 2.0, 5.0, 0.1, 2.0, 2, "mm", true},
        {u.dsbTubeHeight, 2.0, 5.0, 0.1, 2.0, 2, "mm", true},
        {u.dsbTubeFilletRadius, 0.1, 0.8, 0.1, 0.3, 2, "mm", true},
        {u.dsbTubeHoleWidth, 0.5, 99.99, 0.1, 0.5, 2, "mm", true},
        {u.dsbTubeHoleHeight, 0.5, 99.99, 0.1, 0.5, 2, "mm", true},
        // TADs: stepped with the arrows only
        {u.dsbRingDiameter, 4.3, 6.0, 0.1, 4.3, 2, "mm", false},
        {u.dsbRingHeight, 1.0, 3.0, 0.1, 1.0, 2, "mm", false},
        {u.dsbCustomRingHoleDiameter, 1.0, 3.0, 0.1, 2.25, 2, "mm", false},
        {u.dsbCustomRingHeight, 1.0, 5.0, 0.1, 1.0, 2, "mm", false},
        {u.dsbArmThickness, 1.0, 3.0, 0.1, 1.0, 2, "mm", false},
        // retainer
        {u.dsbCurrentRetainerHoleDiameter, 0.6, 1.5, 0.1, 0.9, 2, "mm", true},
        {u.dsbSupportsDiameter_Retainer, 1.0, 2.0, 0.1, 1.0, 2, "mm", true},
        // unloading
        {u.dsbOffset_UBands, 0.4, 3.0, 0.1, 1.0, 2, "mm", true},
        {u.dsbFilletRadius, 1.0, 4.0, 0.1, 2.0, 2, "mm", true},
        // face mask: the chin keeps the spin box's own step
        {u.dsbFaceOffset, 0.0, 1.0, 0.1, 0.5, 2, "mm", true},
        {u.dsbMaskFrontTickness, 4.0, 6.0, 0.1, 4.5, 2, "mm", true},
        {u.dsbMaskChinTickness, 3.0, 6.0, kDefaultStep, 4.5, 2, "mm", true},
        {u.dsbSensorOffset, 0.0, 3.0, 0.1, 1.0, 2, "mm", true},
        {u.dsbTransferBiteHolesOffset, 0.0, 0.2, 0.01, 0.0, 2, "mm", false},
        // distalizer
        {u.dsbDDGap, 0.0, 0.1, 0.01, 0.0, 2, "mm", false},
        {u.dsbOffRight, 2.0, 3.5, 0.1, 2.0, 1, "mm", false},
        {u.dsbOffLeft, 2.0, 3.5, 0.1, 2.0, 1, "mm", false},
        {u.dsbDDTransferBiteHolesOffset, 0.0, 0.2, 0.01, 0.0, 2, "mm", false},
        // bracket editor
        {u.dsbLinearStep, 0.1, 1.0, 0.1, 0.1, 2, "mm", true},
        {u.dsbAngularStep, 0.1, 5.0, 0.1, 0.5, 2, "°", true},
    };
    FormWindow form;  // a private copy: the values are changed below
    for (const Box& want : boxes) {
        // The same box on the private form.
        auto* b = form.window.findChild<QDoubleSpinBox*>(want.box->objectName());
        ASSERT_NE(b, nullptr);
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_DOUBLE_EQ(b->minimum(), want.minimum);
        EXPECT_DOUBLE_EQ(b->maximum(), want.maximum);
        EXPECT_DOUBLE_EQ(b->singleStep(), want.step);
        EXPECT_DOUBLE_EQ(b->value(), want.start);
        EXPECT_EQ(b->decimals(), want.decimals);
        EXPECT_EQ(b->suffix(), QString::fromUtf8(want.suffix));
        EXPECT_EQ(b->focusPolicy() == Qt::NoFocus, !want.focus);
        // Values outside the range clamp; an arrow step stops at the bound.
        b->setValue(want.maximum + 10.0);
        EXPECT_DOUBLE_EQ(b->value(), want.maximum);
        b->stepUp();
        EXPECT_DOUBLE_EQ(b->value(), want.maximum);
        b->setValue(want.minimum - 10.0);
        EXPECT_DOUBLE_EQ(b->value(), want.minimum);
        b->stepDown();
        EXPECT_DOUBLE_EQ(b->value(), want.minimum);
    }
    // One step of the chin moves a whole millimetre, of the front a tenth.
    form.ui.dsbMaskChinTickness->setValue(4.5);
    form.ui.dsbMaskChinTickness->stepUp();
    EXPECT_DOUBLE_EQ(form.ui.dsbMaskChinTickness->value(), 5.5);
    form.ui.dsbMaskFrontTickness->setValue(4.5);
    form.ui.dsbMaskFrontTickness->stepUp();
    EXPECT_DOUBLE_EQ(form.ui.dsbMaskFrontTickness->value(), 4.6);

    // The arms' parameters are shown only.
    for (QDoubleSpinBox* shown : {u.dsbArmsDiameter_Arms, u.dsbMinDistance_Arms, u.dsbTArmsWidth_Arms})
        EXPECT_FALSE(shown->isEnabled()) << shown->objectName().toStdString();
    EXPECT_TRUE(u.dsbCurrentArmDiameter->isEnabled());
}

TEST(FormDesignPages, BrushSlidersAndPresetButtons)
{
    FormWindow form;
    const Ui_MainWindow& u = form.ui;
    for (QSlider* s : {u.hsLocalSelectionRadius, u.hsLocalSelectionRadius_UBands, u.hsTGLocalSelectionRadius}) {
        SCOPED_TRACE(s->objectName().toStdString());
        EXPECT_EQ(s->orientation(), Qt::Horizontal);
        EXPECT_EQ(s->tickPosition(), QSlider::NoTicks);
        EXPECT_EQ(s->value(), 10);
        s->setValue(5000);
        EXPECT_EQ(s->value(), 1000);
        s->setValue(-5);
        EXPECT_EQ(s->value(), 10);
    }
    // The preferred-radius buttons are blank until the command writes them, but
    // tell what they do.
    for (QPushButton* preset : {u.pbPrefRadius1_Bands, u.pbPrefRadius2_UBands, u.pbTGPrefRadius1_Bands}) {
        EXPECT_TRUE(preset->text().isEmpty()) << preset->objectName().toStdString();
        EXPECT_FALSE(preset->toolTip().isEmpty());
    }
    EXPECT_EQ(u.pbTGPrefRadius2_Bands->toolTip(), "Set the radius to the second preferred value");
}

TEST(FormDesignPages, ExclusiveGroupsAndIndependentButtons)
{
    FormWindow form;
    const Ui_MainWindow& u = form.ui;
    // Auto-exclusive groups: a click checks, a re-click keeps the check, the next
    // button takes it over.
    const std::vector<std::vector<QAbstractButton*>> groups = {
        {u.pbBandsSelection, u.pbExtensionsSelection},
        {u.cbRingStandard_FrameWorks, u.cbRingTolerant_FrameWorks, u.cbRingOvalized_FrameWorks},
        {u.cbRingStandard_supports, u.cbRingTolerant_supports, u.cbRingOvalized_supports},
        {u.rbQuarnelTubes, u.rbGenericTubes},
        {u.rbTubeHoleRect, u.rbTubeHoleCyl},
        {u.cbRingTolerant_TADS, u.cbRingOvalized_TADS},
        {u.pbUpperActiveBands, u.pbLowerActiveBands},
        {u.pbPrincipalArea, u.pbSecondaryArea},
        {u.pbUpperActiveBars, u.pbLowerActiveBars},
        {u.pbMelvoTransform, u.pbMelvoDeform},
        {u.pbEditUpperTransferBite, u.pbEditLowerTransferBite},
        {u.pbMBT018, u.pbMBT022, u.pbRoth018, u.pbRoth022},  // one group across two rows
        {u.pbStep, u.pbRoth},
    };
    for (const auto& group : groups) {
        SCOPED_TRACE(group.front()->objectName().toStdString());
        for (QAbstractButton* b : group) {
            b->click();
            b->click();
            for (QAbstractButton* other : group) EXPECT_EQ(other->isChecked(), other == b) << other->objectName().toStdString();
        }
    }
    // pbRoth022 in the second row unchecks pbMBT018 in the first; the indirect-bonding
    // pair is not touched.
    u.pbStep->click();
    u.pbMBT018->click();
    u.pbRoth022->click();
    EXPECT_FALSE(u.pbMBT018->isChecked());
    EXPECT_TRUE(u.pbStep->isChecked());
    u.pbRoth->click();
    EXPECT_TRUE(u.pbRoth022->isChecked());

    // Independent checkable buttons (on a fresh form): all can be checked at once,
    // and a checked one that is not auto-exclusive unchecks on its own click.
    FormWindow fresh;
    const Ui_MainWindow& v = fresh.ui;
    const std::vector<std::vector<QAbstractButton*>> independent = {
        {v.pbStep, v.pbMBT022},
        {v.pbUBarLeft, v.pbUBarRight},
        {v.pbDefineUpperBound, v.pbDefineLowerBound},
        {v.rbUseModelInsertDirection, v.rbUseAverageInsertDirection},
        {v.cbSensorOnLeft, v.cbSensorOnCenter, v.cbSensorOnRight},
        {v.pbEditLeftHook, v.pbEditRightHook},
        {v.pbRightRPE, v.pbAnteriorRPE, v.pbPosteriorRPE, v.pbLeftRPE},
        {v.pbRefOcclusal, v.pbRefSagittal, v.pbRefCoronal},
        {v.pbMoveTubeLeft_supports, v.pbMoveTubeRight_supports},
        {v.pbEditRightTransferBite, v.pbEditLeftTransferBite},
        {v.pbCAnteriorRight, v.pbCMiddleLeft, v.pbCPosteriorRight, v.pbConformRight, v.pbConformLeft},
        {v.tbTabU[0], v.tbTabU[1], v.tbTabU[4]},
        {v.tbTabL[2], v.tbTabL[3]},
        {v.cbTADSaxis1, v.cbTADSaxis6},
    };
    for (const auto& set : independent) {
        SCOPED_TRACE(set.front()->objectName().toStdString());
        for (QAbstractButton* b : set) b->click();
        for (QAbstractButton* b : set) EXPECT_TRUE(b->isChecked()) << b->objectName().toStdString();
        QAbstractButton* last = set.back();
        if (last->autoExclusive()) continue;
        last->click();
        EXPECT_FALSE(last->isChecked());
        EXPECT_TRUE(set.front()->isChecked());
    }
    // Plain push buttons.
    for (QAbstractButton* plain : std::initializer_list<QAbstractButton*>{
             u.pbResetRightTransferBite, u.pbResetLeftTransferBite, u.pbResetTransferBite, u.pbRemoveArm})
        EXPECT_FALSE(plain->isCheckable()) << plain->objectName().toStdString();
}

TEST(FormDesignPages, StartingStateOfThePages)
{
    const Ui_MainWindow& u = sharedForm().ui;
    // Checked at the start: the band mode and the upper transfer bite, nothing else.
    const QList<QAbstractButton*> checkedAtStart = {u.pbBandsSelection, u.pbEditUpperTransferBite};
    std::vector<QWidget*> pages;
    for (const auto& [index, page] : designPages(u)) pages.push_back(page);
    pages.push_back(u.frBrackets);
    for (QWidget* page : pages)
        for (QAbstractButton* b : page->findChildren<QAbstractButton*>())
            EXPECT_EQ(b->isChecked(), checkedAtStart.contains(b)) << b->objectName().toStdString();

    // Disabled at the start; every other widget of the pages is enabled and none hidden.
    const QList<QWidget*> disabledAtStart = {u.dsbArmsDiameter_Arms, u.dsbMinDistance_Arms, u.dsbTArmsWidth_Arms,
                                             u.gbCurveTools,         u.gbTemplateTools,     u.pbSculptTransfeBite};
    for (QWidget* page : pages)
        for (QWidget* w : page->findChildren<QWidget*>()) {
            // Qt's own parts (viewports, scroll bars, spin box editors) and the sub-pages
            // a stacked widget hides.
            if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))) continue;
            if (w->parentWidget() && w->parentWidget()->inherits("QStackedWidget")) continue;
            EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
            bool off = disabledAtStart.contains(w);
            for (QWidget* p = w->parentWidget(); p && !off; p = p->parentWidget()) off = disabledAtStart.contains(p);
            EXPECT_EQ(w->isEnabled(), !off) << w->objectName().toStdString();
        }

    // Lists and boxes the commands fill start empty; the overview shows its placeholders.
    EXPECT_EQ(u.lwAdditionalsArms->count(), 0);
    EXPECT_EQ(u.lwRetainerHoles->count(), 0);
    EXPECT_EQ(u.cbExpanderSelector->count(), 0);
    EXPECT_EQ(u.cbDigitalDistalizerType->count(), 0);
    EXPECT_EQ(u.frame3VL->count(), 0);
    for (QLabel* value : {u.lbModel, u.lbBandsThickness, u.lbSupportDiameter}) EXPECT_EQ(value->text(), "TextLabel");
    EXPECT_EQ(u.lbPreactivation->text(), "None");
    EXPECT_EQ(u.lbProjectType->text(), "Model");
    EXPECT_TRUE(u.label_13->text().isEmpty());
    EXPECT_TRUE(u.label_48->text().isEmpty());
    EXPECT_TRUE(u.gbGuideTools->title().isEmpty());

    // The parameter captions of the frame page do not follow their digits.
    EXPECT_EQ(u.parametersFrameWorkGL->itemAtPosition(5, 0)->widget(), u.l7_FrameWork);
    EXPECT_EQ(u.parametersFrameWorkGL->itemAtPosition(6, 0)->widget(), u.l6_FrameWork);
    EXPECT_EQ(u.l7_FrameWork->text(), "TAD's rings diameter");
    // The ring boxes: "Standard" is the tolerant ring, "Accurate" the one named standard.
    EXPECT_EQ(u.cbRingStandard_supports->text(), "Accurate");
    EXPECT_EQ(u.cbRingTolerant_supports->text(), "Standard");
    EXPECT_EQ(u.cbRingStandard_FrameWorks->text(), "Accurate");
    EXPECT_EQ(u.cbRingTolerant_TADS->text(), "Standard");
    // Distalizer: the right side's controls in column 0.
    EXPECT_EQ(u.ddPartsGL->itemAtPosition(0, 0)->widget(), u.pbCAnteriorRight);
    EXPECT_EQ(u.ddTransferBiteSelectorGL->itemAtPosition(0, 1)->widget(), u.pbEditLeftTransferBite);
    // The bracket moves form a cross around label_48.
    EXPECT_EQ(u.movesGL->itemAtPosition(0, 3)->widget(), u.pbIncisal);
    EXPECT_EQ(u.movesGL->itemAtPosition(1, 3)->widget(), u.label_48);
    EXPECT_EQ(u.movesGL->itemAtPosition(1, 0)->widget(), u.pbMesial);
    EXPECT_EQ(u.movesGL->itemAtPosition(1, 6)->widget(), u.pbDistal);
    EXPECT_EQ(u.movesGL->itemAtPosition(2, 2)->widget(), u.pbMarginal);
    EXPECT_EQ(u.turnsGL->itemAtPosition(2, 1)->widget(), u.pbRotationPlus);
}

TEST(FormDesignPages, HeightChartsHoldTheStandardHeightsFacingEachOther)
{
    const Ui_MainWindow& u = sharedForm().ui;
    // The charts as printed, rows A to E, cells from tooth 7 to tooth 1.
    const char* const upper[5][7] = {
        {"2", "4", "5", "5,5", "6", "5,5", "6"},     {"2", "3,5", "4,5", "5", "5,5", "5", "5,5"},
        {"2", "3", "4", "4,5", "5", "4,5", "5"},     {"2", "2,5", "3,5", "4", "4,5", "4", "4,5"},
        {"2", "2", "3", "3,5", "4", "3,5", "4"},
    };
    const char* const lower[5][7] = {
        {"3,5", "3,5", "4,5", "5", "5,5", "5", "5"}, {"3", "3", "4", "4,5", "5", "4,5", "4,5"},
        {"2,5", "2,5", "3,5", "4", "4,5", "4", "4"}, {"2", "2", "3", "3,5", "4", "3,5", "3,5"},
        {"2", "2", "2,5", "3", "3,5", "3", "3"},
    };
    const char letters[] = "ABCDE";
    for (bool isUpper : {true, false}) {
        QGridLayout* grid = isUpper ? u.glUpper : u.glLower;
        const char arch = isUpper ? 'U' : 'L';
        for (int r = 0; r < 5; ++r) {
            QToolButton* tab = isUpper ? u.tbTabU[r] : u.tbTabL[r];
            EXPECT_EQ(tab->objectName(), QStringLiteral("tbTab%1%2").arg(arch).arg(letters[r]));
            EXPECT_EQ(tab->text(), QString(QLatin1Char(letters[r])));
            EXPECT_EQ(grid->itemAtPosition(r + 1, 0)->widget(), tab);
            for (int i = 0; i < 7; ++i) {
                QLabel* cell = isUpper ? u.lbU[r][i] : u.lbL[r][i];
                SCOPED_TRACE(QStringLiteral("lb%1%2%3").arg(arch).arg(letters[r]).arg(i).toStdString());
                EXPECT_EQ(cell->objectName(), QStringLiteral("lb%1%2%3").arg(arch).arg(letters[r]).arg(i));
                EXPECT_EQ(cell->text(), QString::fromLatin1(isUpper ? upper[r][i] : lower[r][i]));
                EXPECT_EQ(cell->alignment(), Qt::AlignCenter);
                EXPECT_EQ(grid->itemAtPosition(r + 1, i + 1)->widget(), cell);
            }
        }
    }
    // The cells the charts are known by.
    EXPECT_EQ(u.glUpper->itemAtPosition(1, 4)->widget()->objectName(), "lbUA3");
    EXPECT_EQ(u.lbU[0][3]->text(), "5,5");
    EXPECT_EQ(u.glLower->itemAtPosition(5, 7)->widget()->objectName(), "lbLE6");
    EXPECT_EQ(u.lbL[4][6]->text(), "3");
    // Titles outside, tooth pictures inside, where the two charts face each other.
    EXPECT_EQ(u.glUpper->itemAtPosition(0, 0)->widget(), u.lbUpperJaw);
    EXPECT_EQ(u.glLower->itemAtPosition(6, 0)->widget(), u.lbLowerJaw);
    EXPECT_EQ(u.glUpper->itemAtPosition(6, 7)->widget()->objectName(), "lbBU1");
    EXPECT_EQ(u.glLower->itemAtPosition(0, 1)->widget()->objectName(), "lbBL7");
    EXPECT_EQ(u.glUpper->itemAtPosition(6, 0), nullptr);
    for (int tooth = 1; tooth <= 7; ++tooth)
        for (QLabel* picture : {u.lbBU[tooth - 1], u.lbBL[tooth - 1]}) {
            EXPECT_EQ(picture->objectName().right(1).toInt(), tooth);
            EXPECT_EQ(picture->minimumSize(), QSize(20, 20));
            EXPECT_EQ(picture->maximumSize(), QSize(20, 20));
            EXPECT_TRUE(picture->text().isEmpty());
        }
    // Page 0 of the panel: the charts between the system frames and the closing spacer.
    EXPECT_EQ(u.bracketsDefinitionVL->indexOf(u.frUpperTeeth) + 1, u.bracketsDefinitionVL->indexOf(u.line_tables));
    EXPECT_EQ(u.bracketsDefinitionVL->stretch(u.bracketsDefinitionVL->count() - 1), 1);
}

namespace {

// Marks every text it is asked for in the "MainWindow" context, so a test can see
// which texts went through the translation and which were given as they are.
class MarkingTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (QByteArray(context) != "MainWindow" || !*source) return QString();
        return QStringLiteral("<") + QString::fromUtf8(source) + QStringLiteral(">");
    }
    bool isEmpty() const override { return false; }
};

// Every text a widget shows: its text or title, its suffix and its tooltip.
QStringList shownTexts(QWidget* w)
{
    QStringList texts;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) texts << b->text();
    if (auto* l = qobject_cast<QLabel*>(w)) texts << l->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) texts << g->title();
    if (auto* s = qobject_cast<QDoubleSpinBox*>(w)) texts << s->suffix();
    texts << w->toolTip();
    texts.removeAll(QString());
    return texts;
}

}  // namespace

TEST(FormDesignPages, EveryTextIsTranslatedExceptTheChartsAndTheProjectType)
{
    MarkingTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    auto form = std::make_unique<FormWindow>();
    QCoreApplication::removeTranslator(&translator);
    const Ui_MainWindow& u = form->ui;

    // Given as they are: the chart numbers and letters, and the project type.
    QList<QWidget*> untranslated = {u.lbProjectType};
    for (int r = 0; r < 5; ++r) {
        untranslated << u.tbTabU[r] << u.tbTabL[r];
        for (int i = 0; i < 7; ++i) untranslated << u.lbU[r][i] << u.lbL[r][i];
    }
    std::vector<QWidget*> pages;
    for (const auto& [index, page] : designPages(u)) pages.push_back(page);
    pages.push_back(u.frBrackets);
    int checked = 0;
    for (QWidget* page : pages)
        for (QWidget* w : page->findChildren<QWidget*>()) {
            for (const QString& text : shownTexts(w)) {
                ++checked;
                const bool marked = text.startsWith(QLatin1Char('<')) && text.endsWith(QLatin1Char('>'));
                EXPECT_EQ(marked, !untranslated.contains(w))
                    << w->objectName().toStdString() << ": " << text.toStdString();
            }
        }
    EXPECT_GT(checked, 400);
    EXPECT_EQ(u.lbProjectType->text(), "Model");
    EXPECT_EQ(u.lbU[0][3]->text(), "5,5");
    EXPECT_EQ(u.tbTabU[0]->text(), "A");
    EXPECT_EQ(u.pbMBT018->text(), "<.018\">");
    EXPECT_EQ(u.dsbAngularStep->suffix(), "<°>");
}
