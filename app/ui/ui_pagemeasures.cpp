/*
 * Builds the widgets of the measuring page and writes their texts in a separate pass.
 * setupPageMeasures creates the widgets and layouts, gives them object names and stores the
 * pointers in the struct. retranslatePageMeasures writes through those same pointers, so it must
 * come after setup, and it can run again when the language changes. No signal is connected here;
 * code that drives the page reaches the controls through the struct's members.
 */
#include "ui_pagemeasures.h"
#include "ui_formparts.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

namespace {


// The button gets only its object name here. Qt makes radio buttons with the same parent exclude
// one another by default, so the parent passed in decides which choices form one set.
QRadioButton* typeRadio(QWidget* parent, const char* name)
{
    auto* radio = new QRadioButton(parent);
    radio->setObjectName(QString::fromLatin1(name));
    return radio;
}

// A result group: a caption and its value label, the value taking the room.
QGroupBox* resultBox(QWidget* parent, const char* name, const char* layoutName, const char* captionName,
                     const char* valueName, QHBoxLayout*& layout, QLabel*& caption, QLabel*& value)
{
    auto* box = new QGroupBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // Constructing the layout on the box installs it there, so the box owns it; the reference
    // arguments hand the pointers back to the caller's members.
    layout = new QHBoxLayout(box);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setObjectName(QString::fromLatin1(layoutName));
    caption = formparts::label(box, captionName);
    layout->addWidget(caption);
    value = formparts::label(box, valueName);
    layout->addWidget(value);
    // Index 1 is the value label, added second. The caption stays at stretch 0, so spare width
    // goes to the value.
    layout->setStretch(1, 1);
    return box;
}

}  // namespace

// The caller must place the returned page in a parent or delete it. The children are deleted with
// the page, and the struct's pointers must not be used after that.
QWidget* Ui_PageMeasures::setupPageMeasures()
{
    pageMeasures = new QWidget();
    pageMeasures->setObjectName("pageMeasures");
    measuresVL = new QVBoxLayout(pageMeasures);
    measuresVL->setSpacing(6);
    measuresVL->setContentsMargins(11, 11, 11, 11);
    measuresVL->setObjectName("measuresVL");

    label_51 = formparts::label(pageMeasures, "label_51");
    measuresVL->addWidget(label_51);

    measureTypeVL = new QVBoxLayout();
    measureTypeVL->setSpacing(9);
    measureTypeVL->setContentsMargins(0, 0, 0, 0);
    measureTypeVL->setObjectName("measureTypeVL");
    // All four radios are children of pageMeasures, not of the layout that arranges them, so
    // checking one clears the others.
    rbDistance = typeRadio(pageMeasures, "rbDistance");
    measureTypeVL->addWidget(rbDistance);
    rbOrthoDistance = typeRadio(pageMeasures, "rbOrthoDistance");
    measureTypeVL->addWidget(rbOrthoDistance);
    rbOcclusalDistance = typeRadio(pageMeasures, "rbOcclusalDistance");
    measureTypeVL->addWidget(rbOcclusalDistance);
    rbAngle3Points = typeRadio(pageMeasures, "rbAngle3Points");
    measureTypeVL->addWidget(rbAngle3Points);
    measuresVL->addLayout(measureTypeVL);

    gbDistance = resultBox(pageMeasures, "gbDistance", "distanceHL", "label_52", "lbDistance", distanceHL, label_52,
                           lbDistance);
    measuresVL->addWidget(gbDistance);
    gbAngle = resultBox(pageMeasures, "gbAngle", "angleHL", "label_54", "lbAngle", angleHL, label_54, lbAngle);
    measuresVL->addWidget(gbAngle);

    pbResetPick = new QPushButton(pageMeasures);
    pbResetPick->setObjectName("pbResetPick");
    measuresVL->addWidget(pbResetPick);
    pbCloseMeasures = new QPushButton(pageMeasures);
    pbCloseMeasures->setObjectName("pbCloseMeasures");
    measuresVL->addWidget(pbCloseMeasures);

    // The only item here with an explicit Expanding height, it takes up spare room and keeps the
    // controls at the top. 531 is a preferred height that can shrink on a short window.
    measuresBottomSpacer = new QSpacerItem(20, 531, QSizePolicy::Minimum, QSizePolicy::Expanding);
    measuresVL->addItem(measuresBottomSpacer);
    return pageMeasures;
}

// Needs the pointers set by setupPageMeasures; before that they are null.
void Ui_PageMeasures::retranslatePageMeasures()
{
    label_51->setText(QCoreApplication::translate("MainWindow", "Measure type"));
    rbDistance->setText(QCoreApplication::translate("MainWindow", "Distance between 2 points"));
    rbOrthoDistance->setText(QCoreApplication::translate("MainWindow", "Orthogonal distance from model"));
    rbOcclusalDistance->setText(QCoreApplication::translate("MainWindow", "Vertical distance from model"));
    rbAngle3Points->setText(QCoreApplication::translate("MainWindow", "Angle formed by 3 points"));
    gbDistance->setTitle(QString());
    label_52->setText(QCoreApplication::translate("MainWindow", "Distance:"));
    // This puts the placeholder back over any reading, so a measured value has to be written after
    // this call.
    lbDistance->setText(QCoreApplication::translate("MainWindow", "TextLabel"));
    gbAngle->setTitle(QString());
    label_54->setText(QCoreApplication::translate("MainWindow", "Angle:"));
    lbAngle->setText(QCoreApplication::translate("MainWindow", "TextLabel"));
    pbResetPick->setText(QCoreApplication::translate("MainWindow", "Reset pick"));
    pbCloseMeasures->setText(QCoreApplication::translate("MainWindow", "Close tool"));
}
