/*
 * Builds the two pages of the bracket panel, adds them to the stacked widget passed in, and sets
 * their translated texts. Static tables pair a member pointer with a name, a source text and, for
 * the moves and turns, a grid cell, so one loop creates a group of buttons and a later loop
 * translates it. buildChart fills one arch's grid and is called once for each arch. Set-up has to
 * run before retranslation, which dereferences the widget pointers that set-up stores in the
 * struct.
 */
#include "ui_pagebrackets.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QStackedWidget>
#include <QToolButton>

#include "BracketHeightText.h"
#include "ui_formparts.h"

using namespace formparts;

namespace {

using Panel = Ui_PageBrackets;

// The six bracket-system buttons: checkable and auto-exclusive, so the four of
// frBTBracketSystem form one group across their two rows and pbStep with pbRoth
// another.
struct SystemButton {
    // A pointer to member lets a static table name a button before any panel exists;
    // `this->*s.button` resolves it for the panel being built.
    QPushButton* Panel::*button;
    const char* name;
    // Source text only: QT_TRANSLATE_NOOP marks it for extraction and leaves it unchanged, and the
    // lookup happens in retranslatePageBrackets().
    const char* text;
    // Whether this is null also decides the parent frame in setupPageBrackets(), so giving pbStep
    // or pbRoth a tip would move them into the other frame and its exclusive group.
    const char* tip;  // none for pbStep and pbRoth
};
const SystemButton kSystemButtons[] = {
    {&Panel::pbMBT018, "pbMBT018", QT_TRANSLATE_NOOP("MainWindow", ".018\""), QT_TRANSLATE_NOOP("MainWindow", "R3126-91")},
    {&Panel::pbMBT022, "pbMBT022", QT_TRANSLATE_NOOP("MainWindow", ".022\""), QT_TRANSLATE_NOOP("MainWindow", "R3105-91")},
    {&Panel::pbRoth018, "pbRoth018", QT_TRANSLATE_NOOP("MainWindow", ".018\""),
     QT_TRANSLATE_NOOP("MainWindow", "R3081-91")},
    {&Panel::pbRoth022, "pbRoth022", QT_TRANSLATE_NOOP("MainWindow", ".022\""),
     QT_TRANSLATE_NOOP("MainWindow", "R3064-91")},
    {&Panel::pbStep, "pbStep", QT_TRANSLATE_NOOP("MainWindow", "Step"), nullptr},
    {&Panel::pbRoth, "pbRoth", QT_TRANSLATE_NOOP("MainWindow", "Roth"), nullptr},
};

// The bracket's moves: a cross of four buttons around label_48 (cells with spans).
struct Move {
    QPushButton* Panel::*button;
    const char* name;
    const char* text;
    // Top-left grid cell. A kMoves button spans three columns from here, a kTurns button takes
    // just this cell.
    int row, column;
};
// Counting the spans, Incisal and Marginal cover columns 2 to 4, Mesial 0 to 2 and Distal 4 to 6,
// which leaves column 3 of row 1 free as the centre of the cross.
const Move kMoves[] = {
    {&Panel::pbIncisal, "pbIncisal", QT_TRANSLATE_NOOP("MainWindow", "Incisal"), 0, 2},
    {&Panel::pbMesial, "pbMesial", QT_TRANSLATE_NOOP("MainWindow", "Mesial"), 1, 0},
    {&Panel::pbDistal, "pbDistal", QT_TRANSLATE_NOOP("MainWindow", "Distal"), 1, 4},
    {&Panel::pbMarginal, "pbMarginal", QT_TRANSLATE_NOOP("MainWindow", "Marginal"), 2, 2},
};
// The turns: tip, torque and rotation by row, minus and plus by column.
const Move kTurns[] = {
    {&Panel::pbTipMinus, "pbTipMinus", QT_TRANSLATE_NOOP("MainWindow", "Tip -"), 0, 0},
    {&Panel::pbTipPlus, "pbTipPlus", QT_TRANSLATE_NOOP("MainWindow", "Tip +"), 0, 1},
    {&Panel::pbTorqueMinus, "pbTorqueMinus", QT_TRANSLATE_NOOP("MainWindow", "Torque -"), 1, 0},
    {&Panel::pbTorquePlus, "pbTorquePlus", QT_TRANSLATE_NOOP("MainWindow", "Torque +"), 1, 1},
    {&Panel::pbRotationMinus, "pbRotationMinus", QT_TRANSLATE_NOOP("MainWindow", "Rot -"), 2, 0},
    {&Panel::pbRotationPlus, "pbRotationPlus", QT_TRANSLATE_NOOP("MainWindow", "Rot +"), 2, 1},
};

// Indexed by chart row, so it needs at least HeightRows letters; with a sixth row and no sixth
// letter, index 5 would yield the string's terminating null.
const char kRowLetters[] = "ABCDE";

// One arch's chart on its frame: the five height rows in grid rows 1 to 5 (letter
// button in column 0, the seven heights in columns 1 to 7) and the tooth pictures
// in `pictureRow`, tooth t in column 8 - t. The numbers and letters are set here,
// untranslated.
void buildChart(Panel& p, QFrame* frame, QGridLayout* grid, bool upper, int pictureRow)
{
    // The arch letter goes into the object names: upper row 1 gives tbTabUB, its first cell lbUB0,
    // and tooth 3 gives lbBU3.
    const QChar arch = QLatin1Char(upper ? 'U' : 'L');
    // These locals point into the panel's own arrays, so storing through them fills the members of
    // the chosen arch.
    QToolButton** tabs = upper ? p.tbTabU : p.tbTabL;
    // Pointer to rows of HeightCells labels, which keeps the two-dimensional indexing cells[r][i].
    QLabel* (*cells)[Panel::HeightCells] = upper ? p.lbU : p.lbL;
    QLabel** pictures = upper ? p.lbBU : p.lbBL;
    // Returns a temporary QByteArray. Its constData() stays valid only until the end of the full
    // expression, so the call has to sit inside the argument list and the pointer must not be kept
    // in a variable.
    auto nameOf = [](const QString& s) { return s.toLatin1(); };
    for (int r = 0; r < Panel::HeightRows; ++r) {
        const QChar letter = QLatin1Char(kRowLetters[r]);
        auto* tab = named<QToolButton>(frame, nameOf(QStringLiteral("tbTab%1%2").arg(arch).arg(letter)).constData());
        tab->setCheckable(true);
        // Qt leaves the letter buttons independent of each other: checking one does not uncheck
        // the other rows.
        tab->setAutoExclusive(false);
        tab->setMinimumSize(QSize(0, 0));
        tab->setText(QString(letter));
        tabs[r] = tab;
        // Shifted by one because grid row 0 is taken by the jaw label in the upper chart and by
        // the tooth pictures in the lower one.
        grid->addWidget(tab, r + 1, 0);
        for (int i = 0; i < Panel::HeightCells; ++i) {
            QLabel* cell = centredLabel(
                frame, nameOf(QStringLiteral("lb%1%2%3").arg(arch).arg(letter).arg(i)).constData());
            // Set once at build time; retranslatePageBrackets() does not touch the cells or the
            // row letters.
            cell->setText(bracketheights::cellText(upper, r, i));
            cells[r][i] = cell;
            grid->addWidget(cell, r + 1, i + 1);
        }
    }
    // Runs from tooth 7 to tooth 1, so the pictures are created from left to right: tooth 7 lands
    // in column 1 and tooth 1 in column 7. That matches the height cells, where cell i = 0 sits in
    // column 1 above or below tooth 7.
    for (int tooth = Panel::HeightCells; tooth >= 1; --tooth) {
        QLabel* picture = centredLabel(frame, nameOf(QStringLiteral("lbB%1%2").arg(arch).arg(tooth)).constData());
        // Fixed policy with equal minimum and maximum keeps each picture at 20 by 20 when the
        // grid's columns widen, and scaled contents fit a pixmap to that size.
        picture->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        picture->setMinimumSize(QSize(20, 20));
        picture->setMaximumSize(QSize(20, 20));
        picture->setScaledContents(true);
        picture->setText(QString());  // the application style sheet gives the tooth picture
        pictures[tooth - 1] = picture;
        grid->addWidget(picture, pictureRow, 8 - tooth);
    }
}

}  // namespace

// Each page is created without a parent and handed to the stack at the end, which reparents it and
// so takes ownership. Call it once per panel: a second call would add two more pages and overwrite
// the stored pointers.
void Ui_PageBrackets::setupPageBrackets(QStackedWidget* frBrackets)
{
    // Page 0: bracket system and height charts.
    frBracketsDefinition = new QWidget();
    frBracketsDefinition->setObjectName("frBracketsDefinition");
    frBracketsDefinition->setEnabled(true);
    QWidget* definition = frBracketsDefinition;
    bracketsDefinitionVL = on<QVBoxLayout>(definition, 0, 0, 0, 0);

    frIBGenericExporter = frame(definition, "frIBGenericExporter", QFrame::NoFrame, QFrame::Plain);
    ibGenericExporterVL = on<QVBoxLayout>(frIBGenericExporter, 0, 0, 0, 0);
    pbIBGenericExport = tallButton(frIBGenericExporter, "pbIBGenericExport");
    ibGenericExporterVL->addWidget(pbIBGenericExport);
    line_61 = hLine(frIBGenericExporter, "line_61");
    ibGenericExporterVL->addWidget(line_61);
    bracketsDefinitionVL->addWidget(frIBGenericExporter);

    frBTBracketSystem = frame(definition, "frBTBracketSystem", QFrame::NoFrame, QFrame::Raised);
    btBracketSystemVL = on<QVBoxLayout>(frBTBracketSystem, 0, 0, 0, 0);
    frBracketSystem = frame(definition, "frBracketSystem", QFrame::NoFrame, QFrame::Plain);
    // The QFrame selector also matches labels inside this frame, since QLabel derives from QFrame;
    // push buttons are not matched.
    frBracketSystem->setStyleSheet("QFrame { background: transparent; }");
    bracketSystemVL = on<QVBoxLayout>(frBracketSystem, 0, 0, 0, 0);
    bracketSystemVL->setSpacing(30);
    // All six buttons must exist before the rows below add them to their layouts.
    for (const SystemButton& s : kSystemButtons) {
        // A tip marks the four buttons of frBTBracketSystem. The parent matters beyond placement,
        // because Qt forms auto-exclusive groups among buttons with the same parent.
        const bool tray = s.tip != nullptr;
        this->*s.button = button(tray ? frBTBracketSystem : frBracketSystem, s.name, true, true);
    }
    label_49 = label(frBTBracketSystem, "label_49");
    btBracketSystemVL->addWidget(label_49);
    mbtHL = nested<QHBoxLayout>(-1, 0, -1, -1);
    mbtHL->addWidget(pbMBT018);
    mbtHL->addWidget(pbMBT022);
    btBracketSystemVL->addLayout(mbtHL);
    label_50 = label(frBTBracketSystem, "label_50");
    btBracketSystemVL->addWidget(label_50);
    rothHL = nested<QHBoxLayout>(-1, 0, -1, -1);
    rothHL->addWidget(pbRoth018);
    rothHL->addWidget(pbRoth022);
    btBracketSystemVL->addLayout(rothHL);
    bracketsDefinitionVL->addWidget(frBTBracketSystem);
    label_43 = label(frBracketSystem, "label_43");
    bracketSystemVL->addWidget(label_43);
    bracketSystemHL = nested<QHBoxLayout>(-1, 0, -1, -1);
    bracketSystemHL->addWidget(pbStep);
    bracketSystemHL->addWidget(pbRoth);
    bracketSystemVL->addLayout(bracketSystemHL);
    bracketsDefinitionVL->addWidget(frBracketSystem);

    // The two charts face each other across line_tables with their tooth pictures.
    frUpperTeeth = plainFrame(definition, "frUpperTeeth");
    glUpper = on<QGridLayout>(frUpperTeeth, 0, 0, 0, 0);
    glUpper->setObjectName("glUpper");
    lbUpperJaw = centredLabel(frUpperTeeth, "lbUpperJaw");
    // Heading in row 0 across all eight columns: the letter column and the seven height columns.
    // Rows 1 to 5 hold the heights and row 6 the pictures.
    glUpper->addWidget(lbUpperJaw, 0, 0, 1, 8);
    buildChart(*this, frUpperTeeth, glUpper, true, 6);
    bracketsDefinitionVL->addWidget(frUpperTeeth);
    line_tables = hLine(definition, "line_tables");
    bracketsDefinitionVL->addWidget(line_tables);
    frLowerTeeth = plainFrame(definition, "frLowerTeeth");
    glLower = on<QGridLayout>(frLowerTeeth, 0, 0, 0, 0);
    glLower->setObjectName("glLower");
    // Mirrors the upper chart: pictures in row 0, heights again in rows 1 to 5, and the jaw label
    // in row 6.
    buildChart(*this, frLowerTeeth, glLower, false, 0);
    lbLowerJaw = centredLabel(frLowerTeeth, "lbLowerJaw");
    glLower->addWidget(lbLowerJaw, 6, 0, 1, 8);
    bracketsDefinitionVL->addWidget(frLowerTeeth);
    bracketsDefinitionSpacer = vSpacer();
    bracketsDefinitionVL->addItem(bracketsDefinitionSpacer);
    // count() - 1 means the spacer only while it is the last item added. With the sole stretch
    // factor it takes the spare height and keeps the charts at the top.
    bracketsDefinitionVL->setStretch(bracketsDefinitionVL->count() - 1, 1);
    // Becomes index 0, as BracketsDefinitionPage expects, provided the stack is empty on entry;
    // the editor must therefore be added after it.
    frBrackets->addWidget(frBracketsDefinition);

    // Page 1: the editor of one bracket.
    frBracketEditor = new QWidget();
    frBracketEditor->setObjectName("frBracketEditor");
    QWidget* editor = frBracketEditor;
    bracketEditorVL = on<QVBoxLayout>(editor, 0, 0, 0, 0);
    label_3 = label(editor, "label_3");
    bracketEditorVL->addWidget(label_3);
    movesGL = nested<QGridLayout>();
    // The two labels are created within the loop, right after the button they follow. Exactly one
    // entry has row 0 (Incisal) and one other has column 0 (Mesial); a table change that breaks
    // this would create a label twice or leave its pointer null for retranslatePageBrackets().
    for (const Move& m : kMoves) {
        this->*m.button = button(editor, m.name);
        (this->*m.button)->setStyleSheet(QString::fromLatin1(kTallerButtonStyle));
        movesGL->addWidget(this->*m.button, m.row, m.column, 1, 3);
        if (m.row == 0) {
            label_13 = label(editor, "label_13");
            // First free column to the right of Incisal, which covers columns 2 to 4.
            movesGL->addWidget(label_13, 0, 5);
        } else if (m.column == 0) {
            label_48 = label(editor, "label_48");
            movesGL->addWidget(label_48, 1, 3);
        }
    }
    bracketEditorVL->addLayout(movesGL);
    linearStepHL = nested<QHBoxLayout>(-1, 0, -1, -1);
    label_18 = label(editor, "label_18");
    linearStepHL->addWidget(label_18);
    dsbLinearStep = spinBox(editor, "dsbLinearStep", 0.1, 1.0, 0.1);
    linearStepHL->addWidget(dsbLinearStep);
    bracketEditorVL->addLayout(linearStepHL);
    line_45 = hLine(editor, "line_45");
    bracketEditorVL->addWidget(line_45);
    turnsGL = nested<QGridLayout>();
    // Same table type as the moves but without spans, giving three rows of a minus and a plus
    // button.
    for (const Move& t : kTurns) {
        this->*t.button = button(editor, t.name);
        (this->*t.button)->setStyleSheet(QString::fromLatin1(kTallerButtonStyle));
        turnsGL->addWidget(this->*t.button, t.row, t.column);
    }
    bracketEditorVL->addLayout(turnsGL);
    angularStepHL = nested<QHBoxLayout>(-1, 0, -1, -1);
    label_47 = label(editor, "label_47");
    angularStepHL->addWidget(label_47);
    dsbAngularStep = spinBox(editor, "dsbAngularStep", 0.1, 5.0, 0.1, 0.5);
    angularStepHL->addWidget(dsbAngularStep);
    bracketEditorVL->addLayout(angularStepHL);
    line_46 = hLine(editor, "line_46");
    bracketEditorVL->addWidget(line_46);
    positionUndoHL = nested<QHBoxLayout>(5, 0, 5, -1);
    pbUndoPosition = tallButton(editor, "pbUndoPosition");
    positionUndoHL->addWidget(pbUndoPosition);
    pbResetPosition = tallButton(editor, "pbResetPosition");
    positionUndoHL->addWidget(pbResetPosition);
    bracketEditorVL->addLayout(positionUndoHL);
    line_47 = hLine(editor, "line_47");
    bracketEditorVL->addWidget(line_47);
    cbAdaptToSuface = named<QCheckBox>(editor, "cbAdaptToSuface");
    bracketEditorVL->addWidget(cbAdaptToSuface);
    cbBracketPosition = named<QCheckBox>(editor, "cbBracketPosition");
    bracketEditorVL->addWidget(cbBracketPosition);
    line_48 = hLine(editor, "line_48");
    bracketEditorVL->addWidget(line_48);
    pbAdjustBracketsHeigh = tallButton(editor, "pbAdjustBracketsHeigh");
    bracketEditorVL->addWidget(pbAdjustBracketsHeigh);
    pbCloseEditor = tallButton(editor, "pbCloseEditor");
    bracketEditorVL->addWidget(pbCloseEditor);
    bracketEditorSpacer = vSpacer();
    bracketEditorVL->addItem(bracketEditorSpacer);
    bracketEditorStretch = vSpacer(0, 0);
    bracketEditorVL->addItem(bracketEditorStretch);
    // The stretch goes to bracketEditorStretch, the last item, and not to the spacer added before
    // it.
    bracketEditorVL->setStretch(bracketEditorVL->count() - 1, 1);
    // Index 1 after the definition page, matching BracketEditorPage.
    frBrackets->addWidget(frBracketEditor);
}

// Can be called again after a language change, since it only sets texts, tips and suffixes on
// existing widgets. The context "MainWindow" must equal the one in the tables' QT_TRANSLATE_NOOP
// marks; otherwise the lookup misses and the English source text is shown.
void Ui_PageBrackets::retranslatePageBrackets()
{
    pbIBGenericExport->setText(QCoreApplication::translate("MainWindow", "Export\nBrackets tray"));
    label_49->setText(QCoreApplication::translate("MainWindow", "Mini Sirello MBT System"));
    label_50->setText(QCoreApplication::translate("MainWindow", "Mini Sirello Roth System"));
    label_43->setText(QCoreApplication::translate("MainWindow", "Bracket System"));
    for (const SystemButton& s : kSystemButtons) {
        (this->*s.button)->setText(QCoreApplication::translate("MainWindow", s.text));
        // Skipped for pbStep and pbRoth, whose tip is null, so they keep no tool tip.
        if (s.tip) (this->*s.button)->setToolTip(QCoreApplication::translate("MainWindow", s.tip));
    }
    lbUpperJaw->setText(QCoreApplication::translate("MainWindow", "Upper arch"));
    lbLowerJaw->setText(QCoreApplication::translate("MainWindow", "Lower arch"));

    label_3->setText(QCoreApplication::translate("MainWindow", "Bracket's movements"));
    for (const Move& m : kMoves) (this->*m.button)->setText(QCoreApplication::translate("MainWindow", m.text));
    label_13->setText(QString());
    label_48->setText(QString());
    label_18->setText(QCoreApplication::translate("MainWindow", "Linear step"));
    // The suffix is display only: value() still returns the bare number. No space is included, so
    // a step of 0.1 is followed directly by the unit.
    dsbLinearStep->setSuffix(QCoreApplication::translate("MainWindow", "mm"));
    for (const Move& t : kTurns) (this->*t.button)->setText(QCoreApplication::translate("MainWindow", t.text));
    label_47->setText(QCoreApplication::translate("MainWindow", "Angular step"));
    dsbAngularStep->setSuffix(QCoreApplication::translate("MainWindow", "°"));
    pbUndoPosition->setText(QCoreApplication::translate("MainWindow", "Undo\nmovements"));
    pbUndoPosition->setToolTip(QCoreApplication::translate("MainWindow", "Undo movements applied"));
    pbResetPosition->setText(QCoreApplication::translate("MainWindow", "Reset\nposition"));
    pbResetPosition->setToolTip(QCoreApplication::translate("MainWindow", "Reset position to default"));
    cbAdaptToSuface->setText(QCoreApplication::translate("MainWindow", "Orient bracket with\nthe tooth surface"));
    cbBracketPosition->setText(QCoreApplication::translate("MainWindow", "Show bracket position"));
    pbAdjustBracketsHeigh->setText(QCoreApplication::translate("MainWindow", "Adjusts brackets height"));
    pbCloseEditor->setText(QCoreApplication::translate("MainWindow", "Close editor"));
}
