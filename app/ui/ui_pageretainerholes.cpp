/*
 * Builds the page for editing retainer holes and sets its captions. The upper part is a row with
 * the hole list on one side and the hole tools on the other, split by a vertical line; the preview
 * button and a spacer follow below. Setup fills the members that retranslatePageRetainerHoles()
 * then writes to, so it has to come first. No signals are connected here: code that uses the page
 * does so through the members.
 */
#include "ui_pageretainerholes.h"

#include <QCoreApplication>
#include <QListWidget>

#include "ui_formparts.h"

using namespace formparts;

QWidget* Ui_PageRetainerHoles::setupPageRetainerHoles()
{
    pageRetainerHoles = new QWidget();
    pageRetainerHoles->setObjectName("pageRetainerHoles");
    QWidget* page = pageRetainerHoles;
    retainerHolesVL = on<QVBoxLayout>(page);

    retainerHolesHL = nested<QHBoxLayout>(-1, 0, -1, -1);
    holeListVL = nested<QVBoxLayout>(0, -1, -1, -1);
    label_40 = label(page, "label_40");
    holeListVL->addWidget(label_40);
    lwRetainerHoles = named<QListWidget>(page, "lwRetainerHoles");
    // 16777215 is Qt's largest widget size, so the width stays unlimited while the height stops at
    // 250 and longer lists scroll.
    lwRetainerHoles->setMaximumSize(QSize(16777215, 250));
    holeListVL->addWidget(lwRetainerHoles);
    retainerHolesHL->addLayout(holeListVL);
    line_16 = vLine(page, "line_16");
    retainerHolesHL->addWidget(line_16);

    holeToolsVL = nested<QVBoxLayout>(0, -1, -1, -1);
    pbAddRetainerHole = button(page, "pbAddRetainerHole");
    holeToolsVL->addWidget(pbAddRetainerHole);
    holeToolsTopSpacer = vSpacer();
    holeToolsVL->addItem(holeToolsTopSpacer);
    // The controls for the current hole have this frame as parent, so hiding or disabling it acts
    // on them together and leaves the add and remove-all buttons as they are.
    frame_2 = frame(page, "frame_2", QFrame::NoFrame, QFrame::Raised);
    currentHoleVL = on<QVBoxLayout>(frame_2, 0, 0, 0, 0);
    label_38 = label(frame_2, "label_38");
    currentHoleVL->addWidget(label_38);
    holeDiameterHL = nested<QHBoxLayout>();
    label_39 = label(frame_2, "label_39");
    holeDiameterHL->addWidget(label_39);
    dsbCurrentRetainerHoleDiameter = spinBox(frame_2, "dsbCurrentRetainerHoleDiameter", 0.6, 1.5, 0.1, 0.9);
    holeDiameterHL->addWidget(dsbCurrentRetainerHoleDiameter);
    currentHoleVL->addLayout(holeDiameterHL);
    pbRedefineRetainerHole = button(frame_2, "pbRedefineRetainerHole");
    currentHoleVL->addWidget(pbRedefineRetainerHole);
    pbRemoveRetainerHole = button(frame_2, "pbRemoveRetainerHole");
    currentHoleVL->addWidget(pbRemoveRetainerHole);
    holeToolsVL->addWidget(frame_2);
    // With the spacer above the frame, this one sets the current hole's controls apart from the
    // buttons at the top and bottom of the column.
    holeToolsBottomSpacer = vSpacer();
    holeToolsVL->addItem(holeToolsBottomSpacer);
    pbRemoveAllRetainerHoles = tallButton(page, "pbRemoveAllRetainerHoles");
    pbRemoveAllRetainerHoles->setMinimumSize(QSize(0, 34));
    holeToolsVL->addWidget(pbRemoveAllRetainerHoles);
    retainerHolesHL->addLayout(holeToolsVL);
    retainerHolesVL->addLayout(retainerHolesHL);

    pbPreview_Retainer = button(page, "pbPreview_Retainer");
    retainerHolesVL->addWidget(pbPreview_Retainer);
    retainerHolesSpacer = vSpacer();
    retainerHolesVL->addItem(retainerHolesSpacer);
    // Index 2 is the spacer: the row of list and tools is item 0 and the preview button item 1. An
    // item inserted before the spacer shifts it, and this number must follow.
    retainerHolesVL->setStretch(2, 1);
    return pageRetainerHoles;
}

void Ui_PageRetainerHoles::retranslatePageRetainerHoles()
{
    label_40->setText(QCoreApplication::translate("MainWindow", "Holes"));
    pbAddRetainerHole->setText(QCoreApplication::translate("MainWindow", "Add hole"));
    label_38->setText(QCoreApplication::translate("MainWindow", "Current hole"));
    label_39->setText(QCoreApplication::translate("MainWindow", "Diameter"));
    dsbCurrentRetainerHoleDiameter->setSuffix(QCoreApplication::translate("MainWindow", "mm"));
    pbRedefineRetainerHole->setText(QCoreApplication::translate("MainWindow", "Redefine hole"));
    pbRemoveRetainerHole->setText(QCoreApplication::translate("MainWindow", "Remove hole"));
    // The line break is part of the lookup key, so a translation entry must contain it too.
    pbRemoveAllRetainerHoles->setText(QCoreApplication::translate("MainWindow", "Remove\nall holes"));
    pbPreview_Retainer->setText(QCoreApplication::translate("MainWindow", "Framework preview"));
}
