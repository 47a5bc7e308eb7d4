// The orientation, local changes and measures pages of the command column, as
// the form builds them on a plain QMainWindow: their place in the stack, the
// texts, the ranges and starting values, and which buttons exclude each other.
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include "FormWindowKit.h"
#include "ui_mainwindow.h"

TEST(FormPreparationPages, PlacesTextsAndStartingState)
{
    FormWindow f;
    const Ui_MainWindow& u = f.ui;
    EXPECT_EQ(u.stackedWidgetCommandUI->widget(10), u.pageOrientOrthoModels);
    EXPECT_EQ(u.stackedWidgetCommandUI->widget(11), u.pageLocalChanges);
    EXPECT_EQ(u.stackedWidgetCommandUI->widget(26), u.pageMeasures);

    struct Text {
        QWidget* w;
        const char* text;
    };
    const Text texts[] = {
        {u.pbPickRefsPoints, "Orient with\nrefs points"},
        {u.pbResetRefsPoints, "Reset\norientation"},
        {u.lbTransf0_Orient, "Transversal"},
        {u.lbTransf1_Orient, "Longitudinal"},
        {u.lbTransf2_Orient, "Sagittal"},
        {u.pbResetMovements, "Reset position"},
        {u.pbRedefineOrientation, "Redefine orientation"},
        {u.pbUpperActiveArch, "Upper\narch"},
        {u.pbLowerActiveArch, "Lower\narch"},
        {u.pbSmoothTool, "Smooth"},
        {u.pbAddRemoveTool, "Add/Remove"},
        {u.pbTubeLeft_LocalChanges, "Edit\nleft tube"},
        {u.pbApplyChanges, "Apply changes"},
        {u.pbPrefRadius1_LocalChanges, ""},
        {u.lbRadiusValue, ""},
        {u.rbOcclusalDistance, "Vertical distance from model"},
        {u.lbDistance, "TextLabel"},
        {u.lbAngle, "TextLabel"},
        {u.pbCloseMeasures, "Close tool"},
    };
    for (const Text& t : texts)
        EXPECT_EQ(t.w->property("text").toString(), QString::fromUtf8(t.text)) << t.w->objectName().toStdString();

    // The movement rows keep the spin box defaults until the command widens them.
    for (QDoubleSpinBox* box : {u.dsbTransf0_Orient, u.dsbTransf1_Orient, u.dsbTransf2_Orient}) {
        EXPECT_EQ(box->minimum(), 0.0);
        EXPECT_EQ(box->maximum(), 99.99);
        EXPECT_EQ(box->decimals(), 2);
        EXPECT_TRUE(box->suffix().isEmpty());
    }
    // Sliders: range and start; values beyond the range clamp to its ends.
    struct Slider {
        QSlider* s;
        int min, max, start;
    };
    for (const Slider& s : {Slider{u.hsLocalSmoothRadius, 1, 140, 10}, Slider{u.hsLocalAddRemoveStrength, 0, 100, 45},
                            Slider{u.hsLocalSmoothStrength, 10, 80, 30}}) {
        SCOPED_TRACE(s.s->objectName().toStdString());
        EXPECT_EQ(s.s->value(), s.start);
        s.s->setValue(s.max + 50);
        EXPECT_EQ(s.s->value(), s.max);
        s.s->setValue(s.min - 50);
        EXPECT_EQ(s.s->value(), s.min);
    }
    for (QLabel* value : {u.lbRadiusValue, u.lbStrenghValue, u.lbDisplacementValue}) {
        EXPECT_EQ(value->minimumWidth(), 55);
        EXPECT_EQ(value->maximumWidth(), 60);
    }
    EXPECT_FALSE(u.lbAddMaterial->pixmap().isNull());
    EXPECT_FALSE(u.lbRemoveMaterial->pixmap().isNull());
    for (QWidget* w : std::initializer_list<QWidget*>{u.pbRedefineOrientation, u.dsbTransf2_Orient,
                                                      u.frLocalTubes, u.cbShowMelvoPreviewMode, u.gbAngle}) {
        // Shown and usable until a command decides otherwise.
        EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    }
}

TEST(FormPreparationPages, ExclusiveAndIndependentButtons)
{
    FormWindow f;
    const Ui_MainWindow& u = f.ui;
    // No measure type until one is chosen; then exactly one.
    const QRadioButton* radios[] = {u.rbDistance, u.rbOrthoDistance, u.rbOcclusalDistance, u.rbAngle3Points};
    for (const QRadioButton* r : radios) EXPECT_FALSE(r->isChecked());
    u.rbOrthoDistance->click();
    u.rbAngle3Points->click();
    EXPECT_FALSE(u.rbOrthoDistance->isChecked());
    EXPECT_TRUE(u.rbAngle3Points->isChecked());

    // The arch buttons exclude each other; clicking the checked one keeps it.
    u.pbUpperActiveArch->click();
    u.pbLowerActiveArch->click();
    EXPECT_FALSE(u.pbUpperActiveArch->isChecked());
    u.pbLowerActiveArch->click();
    EXPECT_TRUE(u.pbLowerActiveArch->isChecked());

    // The two tools are plain checkable buttons: the command keeps one checked.
    u.pbSmoothTool->click();
    u.pbAddRemoveTool->click();
    EXPECT_TRUE(u.pbSmoothTool->isChecked());
    EXPECT_TRUE(u.pbAddRemoveTool->isChecked());
}
