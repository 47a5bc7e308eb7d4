/*
 * Builds the page for brush edits on a model as a vertical column of frames, one for each group of
 * controls, so that a whole group can be hidden or disabled through its frame. The local helpers
 * create the repeated kinds of rows, labels, sliders and buttons; setup arranges them and stores
 * each pointer in the struct. The retranslate method then writes the visible texts through those
 * pointers, so it must follow setup and may be repeated when the language changes. No signals are
 * connected here: checking a tool or moving a slider has no effect on the model until other code
 * listens to it.
 */
#include "ui_pagelocalchanges.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

#include "ui_lines.h"
#include "ui_formparts.h"

namespace {

using formparts::kTallButtonStyle;

using formparts::plainFrame;

// Passing the owner to the constructor installs the row as that widget's own layout. The owner
// must not have a layout yet, since Qt refuses a second one. The zero margins replace the style's
// defaults, so the framed buttons line up with the rest of the column.
QHBoxLayout* rowOn(QWidget* owner, const char* name)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setObjectName(QString::fromLatin1(name));
    return layout;
}

// Unlike rowOn, the row starts without an owner and must be handed to another layout with
// addLayout, which takes ownership of it. Used where the row is only one part of a frame, such as
// the radius presets inside the parameter grid.
QHBoxLayout* changesRow(const char* name)
{
    auto* layout = new QHBoxLayout();
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setObjectName(QString::fromLatin1(name));
    return layout;
}


// The value labels beside the sliders: 55 to 60 wide, right-aligned.
QLabel* valueLabel(QWidget* parent, const char* name)
{
    QLabel* label = formparts::label(parent, name);
    label->setMinimumSize(QSize(55, 0));
    // 16777215 is Qt's limit for a widget's size, so only the width is capped. The narrow width
    // range keeps the slider beside it from changing length noticeably as the number gains digits,
    // as from 9 to 140.
    label->setMaximumSize(QSize(60, 16777215));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QSlider* horizontalSlider(QWidget* parent, const char* name, int minimum, int maximum, int value)
{
    auto* slider = new QSlider(parent);
    slider->setObjectName(QString::fromLatin1(name));
    slider->setOrientation(Qt::Horizontal);
    // The range comes before the value because a new slider spans 0 to 99 and clamps to it; a
    // start value of 120, say, would be cut to 99 if it were set first.
    slider->setRange(minimum, maximum);
    slider->setValue(value);
    slider->setTickPosition(QSlider::NoTicks);
    return slider;
}

QPushButton* plainButton(QWidget* parent, const char* name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// Checkable but not auto-exclusive: pressing one such button leaves its neighbour as it is, and a
// second press releases it. Where only one may be down, as for tools or tubes, the code handling
// the clicks has to enforce it.
QPushButton* tallCheckable(QWidget* parent, const char* name)
{
    QPushButton* button = plainButton(parent, name);
    button->setCheckable(true);
    button->setMinimumSize(QSize(0, 34));
    button->setStyleSheet(QString::fromLatin1(kTallButtonStyle));
    return button;
}

QLabel* materialIcon(QWidget* parent, const char* name, const char* picture)
{
    QLabel* label = formparts::label(parent, name);
    label->setMinimumSize(QSize(32, 32));
    // Equal minimum and maximum fix the label at 32 by 32, and the scaled contents fit the picture
    // to that square whatever its own size.
    label->setMaximumSize(QSize(32, 32));
    label->setPixmap(QPixmap(QString::fromLatin1(picture)));
    label->setScaledContents(true);
    return label;
}

}  // namespace

QWidget* Ui_PageLocalChanges::setupPageLocalChanges()
{
    // Created without a parent, so the caller must place it in a widget that will own it. Deleting
    // the page deletes its child widgets and layouts, which leaves the pointers in the struct
    // dangling.
    pageLocalChanges = new QWidget();
    pageLocalChanges->setObjectName("pageLocalChanges");
    localChangesVL = new QVBoxLayout(pageLocalChanges);
    localChangesVL->setSpacing(6);
    localChangesVL->setContentsMargins(11, 11, 11, 11);
    localChangesVL->setObjectName("localChangesVL");

    // The arch selector.
    frArchSelector = plainFrame(pageLocalChanges, "frArchSelector");
    archSelectorVL = new QVBoxLayout(frArchSelector);
    archSelectorVL->setSpacing(6);
    archSelectorVL->setContentsMargins(0, 0, 0, 0);
    archSelectorVL->setObjectName("archSelectorVL");
    label_16 = formparts::label(frArchSelector, "label_16");
    archSelectorVL->addWidget(label_16);
    activeArchHL = changesRow("activeArchHL");
    pbUpperActiveArch = plainButton(frArchSelector, "pbUpperActiveArch");
    pbUpperActiveArch->setCheckable(true);
    // Auto-exclusive buttons form a group with their checkable auto-exclusive siblings, so both
    // arch buttons need the same parent, frArchSelector. Neither is checked here, so no arch is
    // chosen at first; once one is down, clicking it again does not release it. The check box
    // below shares the parent but is not auto-exclusive and stays independent.
    pbUpperActiveArch->setAutoExclusive(true);
    activeArchHL->addWidget(pbUpperActiveArch);
    pbLowerActiveArch = plainButton(frArchSelector, "pbLowerActiveArch");
    pbLowerActiveArch->setCheckable(true);
    pbLowerActiveArch->setAutoExclusive(true);
    activeArchHL->addWidget(pbLowerActiveArch);
    archSelectorVL->addLayout(activeArchHL);
    cbShowArchesModels = new QCheckBox(frArchSelector);
    cbShowArchesModels->setObjectName("cbShowArchesModels");
    archSelectorVL->addWidget(cbShowArchesModels);
    line_14 = formparts::makeLine(frArchSelector, "line_14", QFrame::HLine);
    archSelectorVL->addWidget(line_14);
    localChangesVL->addWidget(frArchSelector);

    label_4 = formparts::label(pageLocalChanges, "label_4");
    localChangesVL->addWidget(label_4);

    // The two tools.
    frLocalCommands = plainFrame(pageLocalChanges, "frLocalCommands");
    localCommandsHL = rowOn(frLocalCommands, "localCommandsHL");
    pbSmoothTool = tallCheckable(frLocalCommands, "pbSmoothTool");
    localCommandsHL->addWidget(pbSmoothTool);
    pbAddRemoveTool = tallCheckable(frLocalCommands, "pbAddRemoveTool");
    localCommandsHL->addWidget(pbAddRemoveTool);
    localChangesVL->addWidget(frLocalCommands);

    // Radius, presets and intensities.
    frLocalChangesParams = plainFrame(pageLocalChanges, "frLocalChangesParams");
    glLocalChangesParams = new QGridLayout(frLocalChangesParams);
    glLocalChangesParams->setSpacing(6);
    glLocalChangesParams->setContentsMargins(0, 0, 0, 0);
    glLocalChangesParams->setObjectName("glLocalChangesParams");
    lbRadius = formparts::label(frLocalChangesParams, "lbRadius");
    glLocalChangesParams->addWidget(lbRadius, 0, 0, 1, 1);
    // The lower end is 1, so the slider cannot give a radius of zero.
    hsLocalSmoothRadius = horizontalSlider(frLocalChangesParams, "hsLocalSmoothRadius", 1, 140, 10);
    glLocalChangesParams->addWidget(hsLocalSmoothRadius, 0, 1, 1, 1);
    lbRadiusValue = valueLabel(frLocalChangesParams, "lbRadiusValue");
    glLocalChangesParams->addWidget(lbRadiusValue, 0, 2, 1, 1);

    radiusPresetsHL = changesRow("radiusPresetsHL");
    pbDefaultRadius_LocalChanges = plainButton(frLocalChangesParams, "pbDefaultRadius_LocalChanges");
    radiusPresetsHL->addWidget(pbDefaultRadius_LocalChanges);
    pbPrefRadius1_LocalChanges = plainButton(frLocalChangesParams, "pbPrefRadius1_LocalChanges");
    // Starts blank, and the retranslate method sets only its tooltip. A caption written later
    // therefore survives a language change, unlike the value labels, which are cleared.
    pbPrefRadius1_LocalChanges->setText(QString());
    radiusPresetsHL->addWidget(pbPrefRadius1_LocalChanges);
    pbPrefRadius2_LocalChanges = plainButton(frLocalChangesParams, "pbPrefRadius2_LocalChanges");
    pbPrefRadius2_LocalChanges->setText(QString());
    radiusPresetsHL->addWidget(pbPrefRadius2_LocalChanges);
    // Spans all three columns, since the presets belong to the radius row above and need the full
    // width of the frame.
    glLocalChangesParams->addLayout(radiusPresetsHL, 1, 0, 1, 3);

    lbDisplacement = formparts::label(frLocalChangesParams, "lbDisplacement");
    glLocalChangesParams->addWidget(lbDisplacement, 2, 0, 1, 1);
    // Rows 2 and 3 both show the caption "Intensity"; the slider tells them apart, this one for
    // adding and removing, the next for smoothing. This one goes down to 0, while the smoothing
    // slider stops at 10 and so always keeps some strength.
    hsLocalAddRemoveStrength = horizontalSlider(frLocalChangesParams, "hsLocalAddRemoveStrength", 0, 100, 45);
    glLocalChangesParams->addWidget(hsLocalAddRemoveStrength, 2, 1, 1, 1);
    lbDisplacementValue = valueLabel(frLocalChangesParams, "lbDisplacementValue");
    glLocalChangesParams->addWidget(lbDisplacementValue, 2, 2, 1, 1);

    lbSmoothing = formparts::label(frLocalChangesParams, "lbSmoothing");
    glLocalChangesParams->addWidget(lbSmoothing, 3, 0, 1, 1);
    hsLocalSmoothStrength = horizontalSlider(frLocalChangesParams, "hsLocalSmoothStrength", 10, 80, 30);
    glLocalChangesParams->addWidget(hsLocalSmoothStrength, 3, 1, 1, 1);
    lbStrenghValue = valueLabel(frLocalChangesParams, "lbStrenghValue");
    glLocalChangesParams->addWidget(lbStrenghValue, 3, 2, 1, 1);

    materialIconsHL = changesRow("materialIconsHL");
    lbAddMaterial = materialIcon(frLocalChangesParams, "lbAddMaterial", ":/svg/Resources/svg/Add.svg");
    materialIconsHL->addWidget(lbAddMaterial);
    lbRemoveMaterial = materialIcon(frLocalChangesParams, "lbRemoveMaterial", ":/svg/Resources/svg/Sub.svg");
    materialIconsHL->addWidget(lbRemoveMaterial);
    glLocalChangesParams->addLayout(materialIconsHL, 4, 0, 1, 3);
    localChangesVL->addWidget(frLocalChangesParams);

    // Undo and redo of the strokes.
    frLocalUndoRedo = plainFrame(pageLocalChanges, "frLocalUndoRedo");
    localUndoRedoHL = rowOn(frLocalUndoRedo, "localUndoRedoHL");
    pbUndoLocalChange = plainButton(frLocalUndoRedo, "pbUndoLocalChange");
    localUndoRedoHL->addWidget(pbUndoLocalChange);
    pbRedoLocalChange = plainButton(frLocalUndoRedo, "pbRedoLocalChange");
    localUndoRedoHL->addWidget(pbRedoLocalChange);
    localChangesVL->addWidget(frLocalUndoRedo);

    // Expanding, but with no stretch of its own. Because the bottom spacer gets a stretch factor
    // at the end of this method, this one stays near its hint of 10 pixels.
    localChangesTopSpacer = new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding);
    localChangesVL->addItem(localChangesTopSpacer);

    // The tubes of a structure edit.
    frLocalTubes = plainFrame(pageLocalChanges, "frLocalTubes");
    localTubesHL = rowOn(frLocalTubes, "localTubesHL");
    pbTubeLeft_LocalChanges = tallCheckable(frLocalTubes, "pbTubeLeft_LocalChanges");
    // Minimum lets the button grow beyond its hint to share the row's width, while Fixed keeps its
    // height from being stretched.
    pbTubeLeft_LocalChanges->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    localTubesHL->addWidget(pbTubeLeft_LocalChanges);
    pbTubeRight_LocalChanges = tallCheckable(frLocalTubes, "pbTubeRight_LocalChanges");
    pbTubeRight_LocalChanges->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    localTubesHL->addWidget(pbTubeRight_LocalChanges);
    localChangesVL->addWidget(frLocalTubes);

    pbExportInternalModels = plainButton(pageLocalChanges, "pbExportInternalModels");
    localChangesVL->addWidget(pbExportInternalModels);

    cbShowMelvoPreviewMode = new QCheckBox(pageLocalChanges);
    cbShowMelvoPreviewMode->setObjectName("cbShowMelvoPreviewMode");
    localChangesVL->addWidget(cbShowMelvoPreviewMode);

    frame_8 = plainFrame(pageLocalChanges, "frame_8");
    // Set after plainFrame so that this raised panel replaces the look given there. The frame also
    // counts as item 9 of the column, which matters for the stretch index below.
    frame_8->setFrameShape(QFrame::StyledPanel);
    frame_8->setFrameShadow(QFrame::Raised);
    localChangesVL->addWidget(frame_8);

    localChangesBottomSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    localChangesVL->addItem(localChangesBottomSpacer);

    // Apply or cancel a structure edit.
    frLocalChanges = plainFrame(pageLocalChanges, "frLocalChanges");
    // Set on the frame, the style sheet cascades to both buttons inside it. They do not get the 34
    // pixel minimum height that tallCheckable gives its buttons.
    frLocalChanges->setStyleSheet(QString::fromLatin1(kTallButtonStyle));
    localChangesHL = rowOn(frLocalChanges, "localChangesHL");
    pbApplyChanges = plainButton(frLocalChanges, "pbApplyChanges");
    localChangesHL->addWidget(pbApplyChanges);
    pbCancelChanges = plainButton(frLocalChanges, "pbCancelChanges");
    localChangesHL->addWidget(pbCancelChanges);
    localChangesVL->addWidget(frLocalChanges);

    // Item 10, counting from 0, is localChangesBottomSpacer: the arch frame is 0, the undo frame
    // 4, the top spacer 5, the tube frame 6, the raised frame 9. It takes the spare height and
    // pushes the apply and cancel frame, item 11, to the bottom. The index is fixed, so adding or
    // removing an item above it means changing this number too; merely hiding a frame keeps its
    // place in the count.
    localChangesVL->setStretch(10, 1);
    return pageLocalChanges;
}

void Ui_PageLocalChanges::retranslatePageLocalChanges()
{
    label_16->setText(QCoreApplication::translate("MainWindow", "Active arch model"));
    pbUpperActiveArch->setText(QCoreApplication::translate("MainWindow", "Upper\narch"));
    pbLowerActiveArch->setText(QCoreApplication::translate("MainWindow", "Lower\narch"));
    cbShowArchesModels->setText(QCoreApplication::translate("MainWindow", "Show arches models"));
    label_4->setText(QCoreApplication::translate("MainWindow", "Editing tools"));
    pbSmoothTool->setText(QCoreApplication::translate("MainWindow", "Smooth"));
    pbAddRemoveTool->setText(QCoreApplication::translate("MainWindow", "Add/Remove"));
    lbRadius->setText(QCoreApplication::translate("MainWindow", "Radius"));
    // Clears the radius readout, as the two intensity readouts are cleared further down. Nothing
    // here restores them from the sliders, so after each call the current values must be written
    // again.
    lbRadiusValue->setText(QString());
#if QT_CONFIG(tooltip)
    // Qt can be built without tooltips, and setToolTip then does not exist, hence the guard around
    // these calls.
    pbDefaultRadius_LocalChanges->setToolTip(QCoreApplication::translate("MainWindow", "Set the radius to default value"));
    pbPrefRadius1_LocalChanges->setToolTip(
        QCoreApplication::translate("MainWindow", "Set the radius to the first preferred value"));
    pbPrefRadius2_LocalChanges->setToolTip(
        QCoreApplication::translate("MainWindow", "Set the radius to the second preferred value"));
    hsLocalSmoothStrength->setToolTip(QString());
#endif
    pbDefaultRadius_LocalChanges->setText(QCoreApplication::translate("MainWindow", "Default"));
    lbDisplacement->setText(QCoreApplication::translate("MainWindow", "Intensity"));
    lbDisplacementValue->setText(QString());
    lbSmoothing->setText(QCoreApplication::translate("MainWindow", "Intensity"));
    lbStrenghValue->setText(QString());
    lbAddMaterial->setText(QString());
    lbRemoveMaterial->setText(QString());
    pbUndoLocalChange->setText(QCoreApplication::translate("MainWindow", "Undo"));
    pbRedoLocalChange->setText(QCoreApplication::translate("MainWindow", "Redo"));
    // The line break puts the caption on two lines and keeps the button narrow; a translation
    // should keep it for the same reason.
    pbTubeLeft_LocalChanges->setText(QCoreApplication::translate("MainWindow", "Edit\nleft tube"));
    pbTubeRight_LocalChanges->setText(QCoreApplication::translate("MainWindow", "Edit\nright tube"));
    pbExportInternalModels->setText(QCoreApplication::translate("MainWindow", "Export models"));
    cbShowMelvoPreviewMode->setText(QCoreApplication::translate("MainWindow", "Show as preview mode"));
    pbApplyChanges->setText(QCoreApplication::translate("MainWindow", "Apply changes"));
    pbCancelChanges->setText(QCoreApplication::translate("MainWindow", "Cancel changes"));
}
