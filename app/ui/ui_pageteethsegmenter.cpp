/*
 * Builds the tooth segmentation page: a scrolling area with the arch choice, a table of tooth
 * buttons per arch, and the segmentation, tooth editing and bracket panels, above a fixed strip
 * with the save and back buttons. Setup creates the widgets and files the tooth buttons in arrays
 * indexed by quadrant and position; retranslation uses the same index to reach them again and
 * therefore has to run afterwards. The bracket panel is delegated to a separate pair of setup and
 * retranslate calls. No signals are connected here, so the arch buttons do not switch the arch
 * pages by themselves.
 */
#include "ui_pageteethsegmenter.h"
#include "ui_formparts.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSizePolicy>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {

using formparts::kTallButtonStyle;

// Leaves the text empty for the retranslation step or the caller to fill. The parent owns the
// button, and adding it to a layout is left to the caller.
QPushButton* namedButton(QWidget* parent, const QString& name, bool checkable)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setCheckable(checkable);
    return button;
}

// Common form of the small buttons beside a tooth. Each is checkable and not exclusive, so
// checking one leaves the others as they are, and the fixed size policy keeps it at its size hint
// when the column gets wider.
QToolButton* toothToolButton(QWidget* parent, const QString& name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setChecked(false);
    button->setAutoExclusive(false);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setToolTip(QString());
    return button;
}

// Index 0 .. 31 of a tooth in the families' arrays: quadrant-major, position-minor.
int familyIndex(int quadrant, int position) { return (quadrant - 1) * 8 + (position - 1); }

}  // namespace

// Returns a page without a parent, so the caller owns it until it is placed in another widget. It
// is meant to run once per struct, because a second run would overwrite all the stored pointers.
QWidget* Ui_PageTeethSegmenter::setupPageTeethSegmenter()
{
    pageTeethSegmenter = new QWidget();
    pageTeethSegmenter->setObjectName("pageTeethSegmenter");
    // Matches the contents widget by its object name; renaming that widget would drop its
    // transparent background.
    pageTeethSegmenter->setStyleSheet("QWidget#scrollAreaWidgetTeethSegmenter { background:transparent; }");
    teethSegmenterVL = new QVBoxLayout(pageTeethSegmenter);
    teethSegmenterVL->setSpacing(6);
    teethSegmenterVL->setContentsMargins(0, 0, 0, 0);

    scrollAreaTeethSegmenter = new QScrollArea(pageTeethSegmenter);
    scrollAreaTeethSegmenter->setObjectName("scrollAreaTeethSegmenter");
    scrollAreaTeethSegmenter->setFrameShape(QFrame::NoFrame);
    scrollAreaTeethSegmenter->setFrameShadow(QFrame::Plain);
    scrollAreaTeethSegmenter->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The contents follow the viewport's width, so the geometry given below is just an initial
    // size.
    scrollAreaTeethSegmenter->setWidgetResizable(true);
    scrollAreaWidgetTeethSegmenter = new QWidget();
    scrollAreaWidgetTeethSegmenter->setObjectName("scrollAreaWidgetTeethSegmenter");
    scrollAreaWidgetTeethSegmenter->setGeometry(QRect(0, 0, 310, 1338));
    teethSegmenterContentsVL = new QVBoxLayout(scrollAreaWidgetTeethSegmenter);
    teethSegmenterContentsVL->setSpacing(6);
    teethSegmenterContentsVL->setContentsMargins(12, 12, 6, 0);

    QWidget* contents = scrollAreaWidgetTeethSegmenter;
    lbTeethSelector = new QLabel(contents);
    lbTeethSelector->setObjectName("lbTeethSelector");
    teethSegmenterContentsVL->addWidget(lbTeethSelector);

    frArchSelector_TeethSegmenter = new QFrame(contents);
    frArchSelector_TeethSegmenter->setObjectName("frArchSelector_TeethSegmenter");
    // Set on the frame, the style sheet also applies to the buttons inside it, so the two arch
    // buttons need no style of their own.
    frArchSelector_TeethSegmenter->setStyleSheet(kTallButtonStyle);
    hlArchSelector = new QHBoxLayout(frArchSelector_TeethSegmenter);
    hlArchSelector->setObjectName("hlArchSelector");
    hlArchSelector->setSpacing(6);
    hlArchSelector->setContentsMargins(0, 0, 0, 0);
    pbEditUpperArch = namedButton(frArchSelector_TeethSegmenter, "pbEditUpperArch", true);
    // Both arch buttons are auto-exclusive under the same parent, so exactly one stays checked.
    // The upper one starts checked, in agreement with the stack index 0 set at the end of this
    // method.
    pbEditUpperArch->setAutoExclusive(true);
    pbEditUpperArch->setChecked(true);
    pbEditLowerArch = namedButton(frArchSelector_TeethSegmenter, "pbEditLowerArch", true);
    pbEditLowerArch->setAutoExclusive(true);
    hlArchSelector->addWidget(pbEditUpperArch);
    hlArchSelector->addWidget(pbEditLowerArch);
    teethSegmenterContentsVL->addWidget(frArchSelector_TeethSegmenter);

    stackedWidgetArches = new QStackedWidget(contents);
    stackedWidgetArches->setObjectName("stackedWidgetArches");
    QIcon trash;
    trash.addFile(":/icons/Resources/Icons/trash1_normal.png", QSize(), QIcon::Normal, QIcon::Off);
    // The On pixmap is drawn while a button is checked. The tooth buttons that get this icon are
    // checkable, so the picture shows their state.
    trash.addFile(":/icons/Resources/Icons/trash1_pressed.png", QSize(), QIcon::Normal, QIcon::On);
    // One pass per arch. The pass number becomes the index in the stack because the pages are
    // added in this order: 0 is the upper arch, 1 the lower.
    for (int page = 0; page < 2; ++page) {
        const bool upper = page == 0;
        auto* archPage = new QWidget();
        archPage->setObjectName(upper ? "UpperArchDefinition" : "LowerArchDefinition");
        auto* pageVL = new QVBoxLayout(archPage);
        pageVL->setSpacing(6);
        pageVL->setContentsMargins(0, 0, 0, 0);
        auto* frame = new QFrame(archPage);
        frame->setObjectName(upper ? "gridFrameUpper" : "gridFrameLower");
        auto* grid = new QGridLayout(frame);
        grid->setSpacing(6);
        grid->setContentsMargins(0, 0, 0, 0);
        pageVL->addWidget(frame);
        // The patient's right quadrant (1 or 4) in columns 0-3 (A, edit, delete,
        // B), the left one (2 or 3) mirrored in columns 4-7 (B, delete, edit, A):
        // both arches read as the patient is seen from the front.
        const int left = upper ? 1 : 4, right = upper ? 2 : 3;
        // Row 0 holds position 1 of both quadrants and row 7 holds position 8. Each row creates
        // four buttons per tooth, which makes 64 for an arch.
        for (int row = 0; row < 8; ++row)
            for (int q : {left, right}) {
                const int position = row + 1;
                // Two digits, quadrant then position, that make the object names unique: position
                // 4 of quadrant 3 gives "34" and so "tbToothA34".
                const QString id = QString("%1%2").arg(q).arg(position);
                // Gives all four buttons of a tooth the same index in their arrays. Quadrant 3,
                // position 5 becomes (3 - 1) * 8 + 4 = 20; the upper arch fills 0 to 15 and the
                // lower 16 to 31.
                const int i = familyIndex(q, position);
                tbToothA[i] = toothToolButton(frame, "tbToothA" + id);
                pbTooth[i] = namedButton(frame, "pbTooth" + id, true);
                // Tooth buttons do not exclude one another, so any rule of a single selected tooth
                // has to be kept by the code that uses the page.
                pbTooth[i]->setAutoExclusive(false);
                pbTooth[i]->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
                // Lower arch captions are set here once as plain numbers such as "4.1". The
                // retranslation step covers quadrants 1 and 2, so the upper buttons stay blank
                // until it runs.
                if (!upper) pbTooth[i]->setText(QString("%1.%2").arg(q).arg(position));
                tbTooth[i] = toothToolButton(frame, "tbTooth" + id);
                tbTooth[i]->setIcon(trash);
                tbToothB[i] = toothToolButton(frame, "tbToothB" + id);
                // Left as seen on the screen. Tooth 2.3, for example, is not left: in row 2 its A
                // button goes to column 7, the tooth button to 6, the trash button to 5 and B to
                // 4.
                const bool isLeft = q == left;
                grid->addWidget(tbToothA[i], row, isLeft ? 0 : 7);
                grid->addWidget(pbTooth[i], row, isLeft ? 1 : 6);
                grid->addWidget(tbTooth[i], row, isLeft ? 2 : 5);
                grid->addWidget(tbToothB[i], row, isLeft ? 3 : 4);
            }
        // The loop works on local pointers; they are copied into the members of the arch just
        // built so that both pages can be reached by name later.
        if (upper) {
            UpperArchDefinition = archPage;
            gridFrameUpper = frame;
            gridUpper = grid;
        } else {
            LowerArchDefinition = archPage;
            gridFrameLower = frame;
            gridLower = grid;
        }
        // The stack takes ownership of the page, which was created without a parent.
        stackedWidgetArches->addWidget(archPage);
    }
    teethSegmenterContentsVL->addWidget(stackedWidgetArches);

    line_44 = new QFrame(contents);
    line_44->setObjectName("line_44");
    line_44->setFrameShape(QFrame::HLine);
    line_44->setFrameShadow(QFrame::Sunken);
    teethSegmenterContentsVL->addWidget(line_44);

    frTeethSegmenter = new QFrame(contents);
    frTeethSegmenter->setObjectName("frTeethSegmenter");
    frTeethSegmenter->setFrameShape(QFrame::NoFrame);
    frTeethSegmenter->setFrameShadow(QFrame::Plain);
    teethSegmenterFrameVL = new QVBoxLayout(frTeethSegmenter);
    teethSegmenterFrameVL->setSpacing(6);
    teethSegmenterFrameVL->setContentsMargins(0, 0, 0, 0);
    // Checkable, so its checked state can stand for a running segmentation; its tooltip says that
    // it both starts and stops the process.
    pbStartSegmentation = namedButton(frTeethSegmenter, "pbStartSegmentation", true);
    pbStartSegmentation->setStyleSheet(kTallButtonStyle);
    teethSegmenterFrameVL->addWidget(pbStartSegmentation);
    frSkipToothDefinition = new QFrame(frTeethSegmenter);
    frSkipToothDefinition->setObjectName("frSkipToothDefinition");
    // The back and skip buttons inherit this style from their frame, whereas the start button
    // above carries its own copy.
    frSkipToothDefinition->setStyleSheet(kTallButtonStyle);
    skipToothGL = new QGridLayout(frSkipToothDefinition);
    skipToothGL->setSpacing(6);
    skipToothGL->setContentsMargins(6, 6, 6, 6);
    pbBackToothDefinition = namedButton(frSkipToothDefinition, "pbBackToothDefinition", false);
    pbSkipToothDefinition = namedButton(frSkipToothDefinition, "pbSkipToothDefinition", false);
    skipToothGL->addWidget(pbBackToothDefinition, 1, 0);
    skipToothGL->addWidget(pbSkipToothDefinition, 1, 1);
    teethSegmenterFrameVL->addWidget(frSkipToothDefinition);
    teethSegmenterContentsVL->addWidget(frTeethSegmenter);

    // Both edit buttons are checkable and none excludes the other here; the close button is a
    // plain push button.
    frEditTooth = new QFrame(contents);
    frEditTooth->setObjectName("frEditTooth");
    editToothGL = new QGridLayout(frEditTooth);
    editToothGL->setSpacing(6);
    editToothGL->setContentsMargins(0, 0, 0, 0);
    pbEditWCS = namedButton(frEditTooth, "pbEditWCS", true);
    pbEditWCS->setStyleSheet(kTallButtonStyle);
    pbEditMarginLine = namedButton(frEditTooth, "pbEditMarginLine", true);
    pbEditMarginLine->setStyleSheet(kTallButtonStyle);
    pbEditClose = namedButton(frEditTooth, "pbEditClose", false);
    pbEditClose->setStyleSheet("QPushButton{min-height: 1.8em;}");
    editToothGL->addWidget(pbEditWCS, 0, 0);
    editToothGL->addWidget(pbEditMarginLine, 0, 1);
    // Spans both columns, so the close button is as wide as the two edit buttons above it
    // together.
    editToothGL->addWidget(pbEditClose, 1, 0, 1, 2);
    teethSegmenterContentsVL->addWidget(frEditTooth);

    // The bracket panel, shown by the bracket placement step.
    frBrackets = new QStackedWidget(contents);
    frBrackets->setObjectName("frBrackets");
    frBrackets->setFrameShape(QFrame::NoFrame);
    frBrackets->setFrameShadow(QFrame::Plain);
    frBrackets->setStyleSheet(QString());
    frBrackets->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    frBrackets->setEnabled(true);
    // Fills the bracket panel. The panel must already exist, and its texts are set by the matching
    // call at the end of the retranslation step.
    setupPageBrackets(frBrackets);
    teethSegmenterContentsVL->addWidget(frBrackets);

    teethSegmenterSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    teethSegmenterContentsVL->addItem(teethSegmenterSpacer);
    // Index 7 is the spacer: label, arch selector, arch stack, line, segmentation frame, edit
    // frame and bracket panel take 0 to 6. Adding or removing an item above shifts it, and the
    // stretch would then go to a different item or to none.
    teethSegmenterContentsVL->setStretch(7, 1);
    // Hands the finished contents to the scroll area, which becomes its owner; the layout has to
    // be in place by then.
    scrollAreaTeethSegmenter->setWidget(scrollAreaWidgetTeethSegmenter);
    teethSegmenterVL->addWidget(scrollAreaTeethSegmenter);

    // This strip goes into the page's own layout below the scroll area, so the save and back
    // buttons stay in view while the contents scroll.
    teethSegmenterBottomVL = new QVBoxLayout();
    teethSegmenterBottomVL->setSpacing(6);
    teethSegmenterBottomVL->setContentsMargins(12, 0, 12, -1);
    pbDirectSaveChanges = namedButton(pageTeethSegmenter, "pbDirectSaveChanges", false);
    pbDirectSaveChanges->setStyleSheet(kTallButtonStyle);
    pbBack = namedButton(pageTeethSegmenter, "pbBack", false);
    pbBack->setStyleSheet(kTallButtonStyle);
    teethSegmenterBottomVL->addWidget(pbDirectSaveChanges);
    teethSegmenterBottomVL->addWidget(pbBack);
    teethSegmenterVL->addLayout(teethSegmenterBottomVL);

    // Selects the upper arch explicitly, to match the arch button checked above.
    stackedWidgetArches->setCurrentIndex(0);
    return pageTeethSegmenter;
}

// Dereferences the members directly, so setup must have run. It touches just texts and tooltips
// and can be repeated on a language change.
void Ui_PageTeethSegmenter::retranslatePageTeethSegmenter()
{
    lbTeethSelector->setText(QCoreApplication::translate("MainWindow", "Teeth selector"));
    pbEditUpperArch->setText(QCoreApplication::translate("MainWindow", "Upper\narch"));
    pbEditLowerArch->setText(QCoreApplication::translate("MainWindow", "Lower\narch"));
    // Visits the upper arch alone, indices 0 to 15 in pbTooth; the lower captions keep the numbers
    // that setup gave them.
    for (int q = 1; q <= 2; ++q)
        for (int position = 1; position <= 8; ++position) {
            // Serves as both lookup key and fallback: translate returns the source text when no
            // translation is found, so the button then shows "1.1". The key is built at run time,
            // so lupdate cannot pick it up from this call.
            const QString label = QString("%1.%2").arg(q).arg(position);
            QPushButton* button = pbTooth[familyIndex(q, position)];
            // The temporary byte array lives until the end of the statement, so the pointer from
            // constData stays valid during the call. Digits and a dot pass through Latin-1
            // unchanged.
            button->setText(QCoreApplication::translate("MainWindow", label.toLatin1().constData()));
            button->setToolTip(QString());
        }
    pbStartSegmentation->setText(QCoreApplication::translate("MainWindow", "Start teeth's\nsegmentation"));
    pbStartSegmentation->setToolTip(QCoreApplication::translate("MainWindow", "Start or stop identification process"));
    pbBackToothDefinition->setText(QCoreApplication::translate("MainWindow", "Back to previous"));
    pbBackToothDefinition->setToolTip(
        QCoreApplication::translate("MainWindow", "Skip back to a previous undefined tooth"));
    pbSkipToothDefinition->setText(QCoreApplication::translate("MainWindow", "Skip to next tooth"));
    pbSkipToothDefinition->setToolTip(QCoreApplication::translate("MainWindow", "Skip tooth as absent or unused"));
    pbEditWCS->setText(QCoreApplication::translate("MainWindow", "Edit axis\ndefinition"));
    pbEditMarginLine->setText(QCoreApplication::translate("MainWindow", "Edit\nmargin line"));
    pbEditClose->setText(QCoreApplication::translate("MainWindow", "Close editor"));
    pbDirectSaveChanges->setText(QCoreApplication::translate("MainWindow", "Save changes"));
    pbBack->setText(QCoreApplication::translate("MainWindow", "Back to annotations"));
    // The bracket panel's texts are refreshed with the rest, so callers need just this one method;
    // setup must have built the panel first.
    retranslatePageBrackets();
}
