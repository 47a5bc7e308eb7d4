/*
 * Builds the widget tree of the preferences dialog and fills in its texts; the signals it connects
 * are those of the OK box. The helpers at the top create named but textless widgets, and GridRows
 * stacks them into parameter grids while counting the rows. setupUi() lays out the dialog from top
 * to bottom, hands the scrollable part to setupParameters(), and calls retranslateUi() once every
 * widget exists. The text methods dereference the member pointers without checks, so they may run
 * only after setupUi(), but can then be repeated at each language change. The Qt parent owns each
 * widget, so the member pointers are valid only while the dialog lives.
 */
#include "ui_prefsdialog.h"

#include <QCoreApplication>
#include <QIcon>
#include <QSpacerItem>

#include "ui_lines.h"

using formparts::makeLine;

namespace {

// Returns a label with an object name but no text. Captions are set in retranslateUi() or
// retranslateParameters(), so a label added here without a matching setText() there shows up
// blank.
QLabel* prefsLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// The box starts unchecked, Qt's default, and gets its caption later from the text methods.
QCheckBox* makeCheck(QWidget* parent, const char* name)
{
    auto* b = new QCheckBox(parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Limits and step are in millimetres. Qt starts the value at 0 and setRange() pulls it into the
// limits, so a field made with 0.40 to 1.50 first shows 0.40 until a value is set.
QDoubleSpinBox* makeLength(QWidget* parent, const char* name, double min, double max, double step)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // Decimals come before the range because setRange() rounds both limits to the decimals in
    // force. Two decimals also match the finest step used here, 0.01; a finer step would be
    // rounded away.
    box->setDecimals(2);
    box->setRange(min, max);
    box->setSingleStep(step);
    // The suffix is display only: value() still returns the bare number.
    box->setSuffix(QStringLiteral("mm"));
    return box;
}

// Whole percentages from 1 to 100. Zero can't be entered, and since Qt's starting value of 0 lies
// below the range, a new box shows 1.
QSpinBox* makePercent(QWidget* parent, const char* name)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(1, 100);
    box->setSingleStep(1);
    box->setSuffix(QStringLiteral(" %"));
    box->setAlignment(Qt::AlignCenter);
    return box;
}

// Creates the undo-icon button placed at the end of a parameter row. It carries no link to the
// field beside it: the pairing exists only through the grid position and the member pointers, and
// no click handler is attached here.
QToolButton* makeReset(QWidget* parent, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(QIcon(QStringLiteral(":/svg/Resources/svg/Undo.svg")));
    return b;
}

// Makes a button that stays down when clicked. Being checkable does not make it exclusive: callers
// that want one choice out of several must also call setAutoExclusive(), as setupUi() does for the
// two mouse schemes.
QToolButton* makeChoice(QWidget* parent, const char* name, const QIcon& icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setCheckable(true);
    b->setIcon(icon);
    b->setIconSize(QSize(32, 32));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return b;
}

// Builds the rows of one parameter grid: label, field, reset button, or a line
// across all three columns.
class GridRows {
public:
    // Both pointers are borrowed, and the row count starts at 0, so use one GridRows per grid and
    // let it place all the rows. A second object on the same grid would start at row 0 again and
    // put its widgets on top of the first ones.
    GridRows(QWidget* parent, QGridLayout* grid) : parent(parent), grid(grid) {}

    // Label and field are passed as references to pointers, so the new widgets land directly in
    // the dialog's members. The reset button is a pointer to a pointer instead, because it is
    // optional: pass nullptr for a row without one. The field's limits go to makeLength()
    // unchanged.
    QDoubleSpinBox* length(QLabel*& label, const char* labelName, QDoubleSpinBox*& field, const char* fieldName,
                           double min, double max, double step, QToolButton** reset, const char* resetName)
    {
        label = prefsLabel(parent, labelName);
        field = makeLength(parent, fieldName, min, max, step);
        add(label, field, reset, resetName);
        return field;
    }
    // Same row layout as length(), but the reset button is a reference and therefore mandatory.
    // Its address goes on to add(), which fills in the member.
    QSpinBox* percent(QLabel*& label, const char* labelName, QSpinBox*& field, const char* fieldName,
                      QToolButton*& reset, const char* resetName)
    {
        label = prefsLabel(parent, labelName);
        field = makePercent(parent, fieldName);
        add(label, field, &reset, resetName);
        return field;
    }
    // The check box carries its own caption, so it spans the label and field columns, and the
    // reset button still lines up in column 2. This row does not go through add() and must advance
    // the row counter itself.
    void check(QCheckBox*& box, const char* boxName, QToolButton*& reset, const char* resetName)
    {
        box = makeCheck(parent, boxName);
        grid->addWidget(box, row, 0, 1, 2);
        reset = makeReset(parent, resetName);
        grid->addWidget(reset, row, 2);
        ++row;
    }
    // A separator uses up a grid row like any parameter does: the postfix increment places it in
    // the current row and leaves the counter on the next free one.
    void line(QFrame*& line, const char* name)
    {
        line = makeLine(parent, name, QFrame::HLine);
        grid->addWidget(line, row++, 0, 1, 3);
    }

private:
    // Places one row and then moves the counter on by exactly one. Label and field must already
    // exist, which is why length() and percent() assign both before calling this.
    void add(QLabel* label, QWidget* field, QToolButton** reset, const char* resetName)
    {
        // Long labels wrap, so that both grids fit side by side without scrolling sideways.
        label->setWordWrap(true);
        // The fixed policy keeps the field at its preferred size, with 100 pixels as the lower
        // bound, so spare width goes to the label column instead of stretching the editors.
        field->setMinimumWidth(100);
        field->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        // With a null reset, column 2 stays empty and resetName is not read, so the caller may
        // pass nullptr for it as well.
        if (reset) {
            *reset = makeReset(parent, resetName);
            grid->addWidget(*reset, row, 2);
        }
        ++row;
    }

    QWidget* parent;
    QGridLayout* grid;
    // Next free row. For example, two length() calls followed by line() occupy rows 0, 1 and 2 and
    // leave this at 3.
    int row = 0;
};

// Editor for one end of an arm-diameter range. The minimum and maximum columns share the limits
// 1.00 to 3.00. The arrows move by 0.1, but with two decimals a value such as 1.25 can still be
// typed.
QDoubleSpinBox* makeRangeEditor(QWidget* parent, const char* name)
{
    QDoubleSpinBox* box = makeLength(parent, name, 1.0, 3.0, 0.1);
    box->setAlignment(Qt::AlignCenter);
    return box;
}

}  // namespace

// The dialog must not be null. Blocks appear on screen in the order in which they are added to
// verticalLayout, so moving an addWidget() or addLayout() call moves the block. Layouts created
// without a parent get one when they are added to another layout.
void Ui_PrefsDialog::setupUi(QDialog* PrefsDialog)
{
    // A name the caller has already given the dialog is kept.
    if (PrefsDialog->objectName().isEmpty()) PrefsDialog->setObjectName(QStringLiteral("PrefsDialog"));
    PrefsDialog->resize(820, 650);
    // The title is set here and not in retranslateUi(), so it stays the same in every language.
    PrefsDialog->setWindowTitle(QStringLiteral("Vistrada Designer"));
    // The selector matches by object name, so it depends on the name given to
    // scrollAreaWidgetContents below. That widget also gets a style sheet of its own, and in Qt a
    // widget's own sheet wins over an ancestor's where the two conflict.
    PrefsDialog->setStyleSheet(QStringLiteral("QWidget#scrollAreaWidgetContents { background:transparent; }\n"));

    verticalLayout = new QVBoxLayout(PrefsDialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    lbTitle = prefsLabel(PrefsDialog, "lbTitle");
    verticalLayout->addWidget(lbTitle);

    // 2. Language | 3D interaction, the right frame twice as wide.
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    frame = new QFrame(PrefsDialog);
    frame->setObjectName(QStringLiteral("frame"));
    verticalLayout_2 = new QVBoxLayout(frame);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    l7_prefs = prefsLabel(frame, "l7_prefs");
    verticalLayout_2->addWidget(l7_prefs);
    // Radio buttons exclude each other among siblings of the same parent, so this frame is what
    // makes the two languages a group. Another language button must have frLanguages as its parent
    // to join it. Neither button is checked here.
    frLanguages = new QFrame(frame);
    frLanguages->setObjectName(QStringLiteral("frLanguages"));
    verticalLayout_3 = new QVBoxLayout(frLanguages);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    rbEnglish_prefs = new QRadioButton(frLanguages);
    rbEnglish_prefs->setObjectName(QStringLiteral("rbEnglish_prefs"));
    // Without a focus policy the button is skipped by the Tab key and does not take focus on a
    // click, but it can still be chosen with the mouse.
    rbEnglish_prefs->setFocusPolicy(Qt::NoFocus);
    rbItalian_prefs = new QRadioButton(frLanguages);
    rbItalian_prefs->setObjectName(QStringLiteral("rbItalian_prefs"));
    rbItalian_prefs->setFocusPolicy(Qt::NoFocus);
    verticalLayout_3->addWidget(rbEnglish_prefs);
    verticalLayout_3->addWidget(rbItalian_prefs);
    verticalLayout_2->addWidget(frLanguages);
    // Stretch 1 here and 2 for frame3DInteraction share out the width, while the separator between
    // them has stretch 0 and keeps its own width. With 600 pixels to divide, that gives about 200
    // and 400, as long as the minimum sizes allow it.
    horizontalLayout->addWidget(frame, 1);

    line_4 = makeLine(PrefsDialog, "line_4", QFrame::VLine);
    horizontalLayout->addWidget(line_4);

    frame3DInteraction = new QFrame(PrefsDialog);
    frame3DInteraction->setObjectName(QStringLiteral("frame3DInteraction"));
    verticalLayout_4 = new QVBoxLayout(frame3DInteraction);
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    label = prefsLabel(frame3DInteraction, "label");
    verticalLayout_4->addWidget(label);
    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    frameMouse = new QFrame(frame3DInteraction);
    frameMouse->setObjectName(QStringLiteral("frameMouse"));
    horizontalLayout_3 = new QHBoxLayout(frameMouse);
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    rb2ButtonsMouse =
        makeChoice(frameMouse, "rb2ButtonsMouse", QIcon(QStringLiteral(":/icons/Resources/Icons/2ButtonsMouse.png")));
    rb3ButtonsMouse =
        makeChoice(frameMouse, "rb3ButtonsMouse", QIcon(QStringLiteral(":/icons/Resources/Icons/3ButtonsMouse.png")));
    // Tool buttons are not exclusive by default, unlike radio buttons. Both share frameMouse as
    // parent, so checking one releases the other, and a click on the checked one leaves it
    // checked.
    rb2ButtonsMouse->setAutoExclusive(true);
    rb3ButtonsMouse->setAutoExclusive(true);
    horizontalLayout_3->addWidget(rb2ButtonsMouse);
    horizontalLayout_3->addWidget(rb3ButtonsMouse);
    horizontalLayout_2->addWidget(frameMouse);
    // The separator and the space mouse button share this frame, so hiding or showing the frame
    // takes both along and leaves no stray line behind the mouse buttons.
    frame_Space = new QFrame(frame3DInteraction);
    frame_Space->setObjectName(QStringLiteral("frame_Space"));
    horizontalLayout_4 = new QHBoxLayout(frame_Space);
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    l_spacemouse = makeLine(frame_Space, "l_spacemouse", QFrame::VLine);
    horizontalLayout_4->addWidget(l_spacemouse);
    QIcon spaceMouseIcon;
    // The Off picture is shown while the button is unchecked and the On picture while it is
    // checked, so the icon follows the state without further code. The empty QSize leaves the size
    // to be read from the image file.
    spaceMouseIcon.addFile(QStringLiteral(":/icons/Resources/Icons/SpaceMouse_normal.png"), QSize(), QIcon::Normal,
                           QIcon::Off);
    spaceMouseIcon.addFile(QStringLiteral(":/icons/Resources/Icons/SpaceMouse_pressed.png"), QSize(), QIcon::Normal,
                           QIcon::On);
    // Not auto-exclusive, so despite its rb prefix this is an independent toggle: it can be on
    // together with either mouse scheme and can be switched off again by a click.
    rbSpaceMouse = makeChoice(frame_Space, "rbSpaceMouse", spaceMouseIcon);
    horizontalLayout_4->addWidget(rbSpaceMouse);
    horizontalLayout_2->addWidget(frame_Space);
    // The expanding spacer takes the leftover width and keeps the mouse buttons at the left edge.
    horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout_4->addLayout(horizontalLayout_2);
    horizontalLayout->addWidget(frame3DInteraction, 2);
    verticalLayout->addLayout(horizontalLayout);

    // 3. Designer, options, construction parameters.
    frDesigner = new QFrame(PrefsDialog);
    frDesigner->setObjectName(QStringLiteral("frDesigner"));
    verticalLayout_5 = new QVBoxLayout(frDesigner);
    verticalLayout_5->setObjectName(QStringLiteral("verticalLayout_5"));
    line_2 = makeLine(frDesigner, "line_2", QFrame::HLine);
    verticalLayout_5->addWidget(line_2);
    gridLayout_3 = new QGridLayout();
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    l0_prefs = prefsLabel(frDesigner, "l0_prefs");
    l9_prefs = prefsLabel(frDesigner, "l9_prefs");
    leDesignerName = new QLineEdit(frDesigner);
    leDesignerName->setObjectName(QStringLiteral("leDesignerName"));
    l10_prefs = prefsLabel(frDesigner, "l10_prefs");
    leDesignerEmail = new QLineEdit(frDesigner);
    leDesignerEmail->setObjectName(QStringLiteral("leDesignerEmail"));
    line_19 = makeLine(frDesigner, "line_19", QFrame::VLine);
    l39_prefs = prefsLabel(frDesigner, "l39_prefs");
    cbAutomaticSave = makeCheck(frDesigner, "cbAutomaticSave");
    cbSimplifiedFileDialogs = makeCheck(frDesigner, "cbSimplifiedFileDialogs");
    // Columns 0 and 1 hold the designer data, column 2 the separator and column 3 the options. The
    // heading spans the first two columns, and line_19 spans all three rows so that the divider is
    // unbroken.
    gridLayout_3->addWidget(l0_prefs, 0, 0, 1, 2);
    gridLayout_3->addWidget(l9_prefs, 1, 0);
    gridLayout_3->addWidget(leDesignerName, 1, 1);
    gridLayout_3->addWidget(l10_prefs, 2, 0);
    gridLayout_3->addWidget(leDesignerEmail, 2, 1);
    gridLayout_3->addWidget(line_19, 0, 2, 3, 1);
    gridLayout_3->addWidget(l39_prefs, 0, 3);
    gridLayout_3->addWidget(cbAutomaticSave, 1, 3);
    gridLayout_3->addWidget(cbSimplifiedFileDialogs, 2, 3);
    verticalLayout_5->addLayout(gridLayout_3);
    line_7 = makeLine(frDesigner, "line_7", QFrame::HLine);
    verticalLayout_5->addWidget(line_7);
    l8_prefs = prefsLabel(frDesigner, "l8_prefs");
    verticalLayout_5->addWidget(l8_prefs);

    scrollArea = new QScrollArea(frDesigner);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Lets the contents follow the width of the visible area. Without it the contents would keep
    // their own preferred size when the dialog is resized, and the wrapping labels could not
    // adapt.
    scrollArea->setWidgetResizable(true);
    // Created without a parent because scrollArea takes ownership in setWidget() below.
    scrollAreaWidgetContents = new QWidget();
    scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    scrollAreaWidgetContents->setStyleSheet(
        QStringLiteral("QWidget#scrollAreaWidgetContents { background:rgba(0,0,0,20); border-radius: 10px }"));
    // The layout has to be installed before setWidget(): Qt does not show a scroll area's widget
    // whose layout is added only afterwards. Keep this call ahead of the next one.
    setupParameters(scrollAreaWidgetContents);
    scrollArea->setWidget(scrollAreaWidgetContents);
    verticalLayout_5->addWidget(scrollArea);
    // The only stretch in the vertical layout, so extra height goes to this frame, and with it to
    // the scrolling parameters, while the rows above and below keep their height.
    verticalLayout->addWidget(frDesigner, 1);

    // 4. Factory reset, export and import.
    line_5 = makeLine(PrefsDialog, "line_5", QFrame::HLine);
    verticalLayout->addWidget(line_5);
    horizontalLayout_6 = new QHBoxLayout();
    horizontalLayout_6->setObjectName(QStringLiteral("horizontalLayout_6"));
    // Shared construction for the three bottom buttons, so that they stay equally tall although
    // only pbResetToFactory has a two-line caption.
    auto push = [PrefsDialog](const char* name) {
        auto* b = new QPushButton(PrefsDialog);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumHeight(34);
        b->setStyleSheet(QStringLiteral("QPushButton{min-height: 2em;}"));
        return b;
    };
    pbResetToFactory = push("pbResetToFactory");
    pbExportPrefs = push("pbExportPrefs");
    pbImportPrefs = push("pbImportPrefs");
    horizontalLayout_6->addWidget(pbResetToFactory);
    horizontalLayout_6->addWidget(pbExportPrefs);
    horizontalLayout_6->addWidget(pbImportPrefs);
    verticalLayout->addLayout(horizontalLayout_6);

    // 5. OK.
    buttonBox = new QDialogButtonBox(PrefsDialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    // Ok has the accept role, so a click on it emits accepted(), which is connected to
    // QDialog::accept() below and closes the dialog with the Accepted result.
    buttonBox->setStandardButtons(QDialogButtonBox::Ok);
    verticalLayout->addWidget(buttonBox);

    // Must stay after everything that creates widgets, setupParameters() included, since the text
    // methods use all those pointers.
    retranslateUi(PrefsDialog);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, PrefsDialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, PrefsDialog, &QDialog::reject);
}

// Fills the scrolling area: two parameter grids side by side, then the arm-diameter ranges across
// the full width. The contents widget must not have a layout yet, as one is installed here.
// On-screen row order is simply the order of the calls, so a parameter is moved by moving its
// call; no row numbers need changing in the two main grids.
void Ui_PrefsDialog::setupParameters(QWidget* contents)
{
    verticalLayout_6 = new QVBoxLayout(contents);
    verticalLayout_6->setObjectName(QStringLiteral("verticalLayout_6"));
    horizontalLayout_5 = new QHBoxLayout();
    horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));

    // The grid belongs to no widget until addLayout() links it in below. The cells are still
    // parented correctly because GridRows creates each widget with contents as its parent.
    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    GridRows left(contents, gridLayout);
    // Traced through: this call fills row 0 with l1_prefs, dsbExtOffset_prefs and
    // tbExtOffset_prefs in columns 0 to 2, the next call fills row 1, and line_8 spans row 2. The
    // field runs from 0.40 to 1.50, which is 110 steps of 0.01.
    left.length(l1_prefs, "l1_prefs", dsbExtOffset_prefs, "dsbExtOffset_prefs", 0.40, 1.50, 0.01, &tbExtOffset_prefs,
                "tbExtOffset_prefs");
    left.length(l2_prefs, "l2_prefs", dsbIntOffset_prefs, "dsbIntOffset_prefs", 0.00, 0.10, 0.01, &tbIntOffset_prefs,
                "tbIntOffset_prefs");
    left.line(line_8, "line_8");
    left.length(l16_prefs, "l16_prefs", dsbExtOffsetExt_prefs, "dsbExtOffsetExt_prefs", 0.40, 1.50, 0.01,
                &tbExtOffsetExt_prefs, "tbExtOffsetExt_prefs");
    left.length(l17_prefs, "l17_prefs", dsbIntOffsetExt_prefs, "dsbIntOffsetExt_prefs", 0.00, 0.10, 0.01,
                &tbIntOffsetExt_prefs, "tbIntOffsetExt_prefs");
    left.line(line_3, "line_3");
    left.length(l4_prefs, "l4_prefs", dsbSupportsDiameter_prefs, "dsbSupportsDiameter_prefs", 1.00, 1.60, 0.01,
                &tbSupportsDiameter_prefs, "tbSupportsDiameter_prefs");
    left.length(l41_prefs, "l41_prefs", dsbSupportsTADSDiameter_prefs, "dsbSupportsTADSDiameter_prefs", 0.90, 1.50,
                0.01, &tbSupportsTADSDiameter_prefs, "tbSupportsTADSDiameter_prefs");
    left.line(line_12, "line_12");
    left.check(cbAddModelTag, "cbAddModelTag", tbAddModelTag, "tbAddModelTag");
    left.line(line_13, "line_13");
    // Four percentage rows, but with different meanings: this one is an opacity, which can
    // therefore go no lower than 1 %, while the next three are radii relative to the largest
    // allowed radius and get a tooltip saying so.
    left.percent(l38, "l38", sbPreviewArchesOpacity, "sbPreviewArchesOpacity", tbPreviewArchesOpacity,
                 "tbPreviewArchesOpacity");
    left.percent(l28, "l28", sbManualSelectionDefault, "sbManualSelectionDefault", tbManualSelectionDefault,
                 "tbManualSelectionDefault");
    left.percent(l29, "l29", sbManualSelectionPref1, "sbManualSelectionPref1", tbManualSelectionPref1,
                 "tbManualSelectionPref1");
    left.percent(l30, "l30", sbManualSelectionPref2, "sbManualSelectionPref2", tbManualSelectionPref2,
                 "tbManualSelectionPref2");
    left.line(line_face, "line_face");
    // The mask values are capped only by 99.99, which is also Qt's own default maximum for this
    // type of field, in contrast to the narrow limits of the rows around them.
    left.length(l18_prefs, "l18_prefs", dsbFaceOffset_prefs, "dsbFaceOffset_prefs", 0.00, 99.99, 0.01,
                &tbFaceOffset_prefs, "tbFaceOffset_prefs");
    left.length(l19_prefs, "l19_prefs", dsbFrontThickness_prefs, "dsbFrontThickness_prefs", 0.00, 99.99, 0.01,
                &tbFrontThickness_prefs, "tbFrontThickness_prefs");
    left.length(l20_prefs, "l20_prefs", dsbChinThickness_prefs, "dsbChinThickness_prefs", 0.00, 99.99, 0.01,
                &tbChinThickness_prefs, "tbChinThickness_prefs");
    left.line(line_15, "line_15");
    left.length(l11_prefs, "l11_prefs", dsbRetainerExtOffset_prefs, "dsbRetainerExtOffset_prefs", 0.40, 1.50, 0.01,
                &tbRetainerExtOffset_prefs, "tbRetainerExtOffset_prefs");
    // From 0.00, like the other internal offsets: the factory value 0.02 must be
    // shown and kept as it is.
    left.length(l12_prefs, "l12_prefs", dsbRetainerIntOffset_prefs, "dsbRetainerIntOffset_prefs", 0.00, 0.10, 0.01,
                &tbRetainerIntOffset_prefs, "tbRetainerIntOffset_prefs");
    left.length(l13_prefs, "l13_prefs", dsbRetainerSupportsDiameter_prefs, "dsbRetainerSupportsDiameter_prefs", 0.60,
                1.60, 0.01, &tbRetainerSupportsDiameter_prefs, "tbRetainerSupportsDiameter_prefs");
    // The one parameter row without a reset button. It is accordingly absent from the tooltip list
    // in retranslateParameters().
    left.length(l6_prefs, "l6_prefs", dsbTessellation_prefs, "dsbTessellation_prefs", 0.10, 1.00, 0.01, nullptr,
                nullptr);
    horizontalLayout_5->addLayout(gridLayout);

    line = makeLine(contents, "line", QFrame::VLine);
    horizontalLayout_5->addWidget(line);

    gridLayout_2 = new QGridLayout();
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    // A new counter starting at 0, so this grid's rows are numbered independently of the left one.
    // The two grids are separate layouts, and their rows need not line up.
    GridRows right(contents, gridLayout_2);
    right.check(cbConformRPEsArms, "cbConformRPEsArms", tbConformRPEsArms, "tbConformRPEsArms");
    right.line(line_17, "line_17");
    // The three arm diameters share the limits 0.80 to 3.00. The editors for customized ranges
    // further down start at 1.00 instead, so the two sets of limits are separate and a change to
    // one does not reach the other.
    right.length(l21_prefs, "l21_prefs", dsbArmsTBDiameter_prefs, "dsbArmsTBDiameter_prefs", 0.80, 3.00, 0.01,
                 &tbArmsTBDiameter_prefs, "tbArmsTBDiameter_prefs");
    right.length(l3_prefs, "l3_prefs", dsbArmsRFDiameter_prefs, "dsbArmsRFDiameter_prefs", 0.80, 3.00, 0.01,
                 &tbArmsRFDiameter_prefs, "tbArmsRFDiameter_prefs");
    right.length(l15_prefs, "l15_prefs", dsbArmsTBLowDiameter_prefs, "dsbArmsTBLowDiameter_prefs", 0.80, 3.00, 0.01,
                 &tbArmsTBLowDiameter_prefs, "tbArmsTBLowDiameter_prefs");
    right.line(line_6, "line_6");
    right.length(l26, "l26", dsbTArms2Width_prefs, "dsbTArms2Width_prefs", 2.20, 3.20, 0.01, &tbTArms2Width_prefs,
                 "tbTArms2Width_prefs");
    right.length(l27, "l27", dsbTArms4Width_prefs, "dsbTArms4Width_prefs", 2.20, 3.20, 0.01, &tbTArms4Width_prefs,
                 "tbTArms4Width_prefs");
    right.line(line_11, "line_11");
    right.length(l5_prefs, "l5_prefs", dsbMinDistance_prefs, "dsbMinDistance_prefs", 0.50, 2.00, 0.01,
                 &tbMinDistance_prefs, "tbMinDistance_prefs");
    right.length(l14_prefs, "l14_prefs", dsbPlenkMinDistance_prefs, "dsbPlenkMinDistance_prefs", 1.00, 25.00, 0.01,
                 &tbPlenkMinDistance_prefs, "tbPlenkMinDistance_prefs");
    // Despite its name, this separator stands above the additional arm diameter. The retainer rows
    // are in the left grid, below line_15.
    right.line(line_retainer, "line_retainer");
    right.length(l40_prefs, "l40_prefs", dsbAdditionalArmsDiameter_prefs, "dsbAdditionalArmsDiameter_prefs", 0.80,
                 3.00, 0.01, &tbAdditionalArmsDiameter_prefs, "tbAdditionalArmsDiameter_prefs");
    right.line(line_16, "line_16");
    right.length(l22_prefs, "l22_prefs", dsbTadsExtDiameter_prefs, "dsbTadsExtDiameter_prefs", 4.30, 6.00, 0.01,
                 &tbTadsExtDiameter_prefs, "tbTadsExtDiameter_prefs");
    right.line(line_14, "line_14");
    // The tube rows step by 0.1 but still accept two decimals, so 3.55 can be typed. The member,
    // object name and caption share one spelling of the name; code that looks the widget up must
    // use exactly that.
    right.length(l31, "l31", dsbTubeLenght, "dsbTubeLenght", 3.50, 10.00, 0.1, &tbTubeLenght_prefs,
                 "tbTubeLenght_prefs");
    right.length(l32, "l32", dsbTubeWidth, "dsbTubeWidth", 2.00, 5.00, 0.1, &tbTubeWidth_prefs, "tbTubeWidth_prefs");
    right.length(l33, "l33", dsbTubeHeight, "dsbTubeHeight", 2.00, 5.00, 0.1, &tbTubeHeight_prefs,
                 "tbTubeHeight_prefs");
    right.length(l34, "l34", dsbTubeFilletRadius, "dsbTubeFilletRadius", 0.10, 0.80, 0.1, &tbTubeFilletRadius_prefs,
                 "tbTubeFilletRadius_prefs");
    // A step beyond a limit stops at the limit: from 99.90 one step up gives 99.99, not 100.00,
    // and the next step down gives 99.89.
    right.length(l35, "l35", dsbTubeHoleWidth, "dsbTubeHoleWidth", 0.50, 99.99, 0.1, &tbTubeHoleWidth_prefs,
                 "tbTubeHoleWidth_prefs");
    right.length(l36, "l36", dsbTubeHoleHeight, "dsbTubeHoleHeight", 0.50, 99.99, 0.1, &tbTubeHoleHeight_prefs,
                 "tbTubeHoleHeight_prefs");
    right.line(line_IndirectBonding, "line_IndirectBonding");
    right.length(l37_prefs, "l37_prefs", dsbTransfBiteHoleOffset_prefs, "dsbTransfBiteHoleOffset_prefs", 0.00, 0.20,
                 0.01, &tbTransfBiteHoleOffset_prefs, "tbTransfBiteHoleOffset_prefs");
    // l38_prefs is not l38, which labels the opacity row in the left grid. l21 and l22 have
    // similar twins with the _prefs suffix, so check the suffix when editing captions.
    right.length(l38_prefs, "l38_prefs", dsbDDGap_prefs, "dsbDDGap_prefs", 0.00, 0.10, 0.01, &tbDDGap_prefs,
                 "tbDDGap_prefs");
    horizontalLayout_5->addLayout(gridLayout_2);
    verticalLayout_6->addLayout(horizontalLayout_5);

    // Arm-diameter ranges, hidden while the box is unchecked.
    cbCustomArmsDiametersRanges = makeCheck(contents, "cbCustomArmsDiametersRanges");
    verticalLayout_6->addWidget(cbCustomArmsDiametersRanges);
    // All range widgets sit in this one frame, so a single setVisible() on it covers them
    // together. The check box is a sibling outside the frame and stays reachable when the frame is
    // hidden. This method itself neither hides the frame nor connects the box to it.
    frArmsDiameterRanges = new QFrame(contents);
    frArmsDiameterRanges->setObjectName(QStringLiteral("frArmsDiameterRanges"));
    gridLayout_4 = new QGridLayout(frArmsDiameterRanges);
    gridLayout_4->setObjectName(QStringLiteral("gridLayout_4"));
    line_9 = makeLine(frArmsDiameterRanges, "line_9", QFrame::HLine);
    // Row 0 holds the line across all four columns and row 1 the two headings. Column 0 of row 1
    // stays empty because the row captions below need no heading.
    gridLayout_4->addWidget(line_9, 0, 0, 1, 4);
    l24 = prefsLabel(frArmsDiameterRanges, "l24");
    l24->setAlignment(Qt::AlignCenter);
    l25 = prefsLabel(frArmsDiameterRanges, "l25");
    l25->setAlignment(Qt::AlignCenter);
    gridLayout_4->addWidget(l24, 1, 1);
    gridLayout_4->addWidget(l25, 1, 2);
    // The pointer members are references to the dialog's own members, so assigning through a
    // RangeRow in the loop below sets those members. Plain pointers would only receive copies and
    // leave the members unset.
    struct RangeRow {
        QLabel*& label;
        const char* labelName;
        QDoubleSpinBox*& min;
        const char* minName;
        QDoubleSpinBox*& max;
        const char* maxName;
        QToolButton*& reset;
        const char* resetName;
    };
    // The initializers follow the member order: label, minimum, maximum, reset, each with its
    // object name. The two editors of a row have the same type, so swapping them would compile and
    // silently exchange the columns.
    const RangeRow ranges[] = {
        {l21, "l21", dsbArmsTBDiameterMin_prefs, "dsbArmsTBDiameterMin_prefs", dsbArmsTBDiameterMax_prefs,
         "dsbArmsTBDiameterMax_prefs", tbArmsDiameterRange_prefs, "tbArmsDiameterRange_prefs"},
        {l22, "l22", dsbArmsRFDiameterMin_prefs, "dsbArmsRFDiameterMin_prefs", dsbArmsRFDiameterMax_prefs,
         "dsbArmsRFDiameterMax_prefs", tbArmsReinforcedDiameterRange_prefs, "tbArmsReinforcedDiameterRange_prefs"},
        {l23, "l23", dsbArmsTBLowDiameterMin_prefs, "dsbArmsTBLowDiameterMin_prefs", dsbArmsTBLowDiameterMax_prefs,
         "dsbArmsTBLowDiameterMax_prefs", tbLowerArmsDiameterRange_prefs, "tbLowerArmsDiameterRange_prefs"},
    };
    // Rows 0 and 1 are taken by the line and the headings, so l21, l22 and l23 land in rows 2, 3
    // and 4.
    int row = 2;
    // The const applies to the references, not to the pointers they refer to, so the assignments
    // below are allowed.
    for (const RangeRow& r : ranges) {
        r.label = prefsLabel(frArmsDiameterRanges, r.labelName);
        r.min = makeRangeEditor(frArmsDiameterRanges, r.minName);
        r.max = makeRangeEditor(frArmsDiameterRanges, r.maxName);
        // One button serves the whole row, minimum and maximum together, unlike the grids above
        // with a button for each value.
        r.reset = makeReset(frArmsDiameterRanges, r.resetName);
        gridLayout_4->addWidget(r.label, row, 0);
        gridLayout_4->addWidget(r.min, row, 1);
        gridLayout_4->addWidget(r.max, row, 2);
        gridLayout_4->addWidget(r.reset, row, 3);
        ++row;
    }
    verticalLayout_6->addWidget(frArmsDiameterRanges);
    line_10 = makeLine(contents, "line_10", QFrame::HLine);
    verticalLayout_6->addWidget(line_10);
    // Absorbs spare height at the bottom, so the rows stay together at the top when the visible
    // area is taller than the contents.
    verticalLayout_6->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

// Sets texts only and leaves values and check states alone, so it can be called again on an open
// dialog after the translator has changed. The dialog argument is not used.
void Ui_PrefsDialog::retranslateUi(QDialog*)
{
    // Qt looks a text up by the context "PrefsDialog" together with the exact source string, and
    // returns the source string if it finds no translation. Rewording a string here, even by one
    // letter, therefore loses its translation until the catalogue is updated.
    lbTitle->setText(QCoreApplication::translate("PrefsDialog", "General preferences"));
    l7_prefs->setText(QCoreApplication::translate("PrefsDialog", "Interface Language"));
    rbEnglish_prefs->setText(QCoreApplication::translate("PrefsDialog", "English"));
    rbItalian_prefs->setText(QCoreApplication::translate("PrefsDialog", "Italian"));
    label->setText(QCoreApplication::translate("PrefsDialog", "3D User interactions"));
    rb2ButtonsMouse->setText(QCoreApplication::translate("PrefsDialog", "Use 2 buttons\nmouse scheme"));
    // The adjacent literals are joined into a single string and so form one translation entry. Qt
    // recognises the markup and shows it as rich text. The text only describes the gestures, so it
    // has to be kept in step with the actual mouse handling by hand.
    rb2ButtonsMouse->setToolTip(QCoreApplication::translate(
        "PrefsDialog",
        "<html><head/><body><p align=\"center\"><span style=\" font-weight:700;\">User interaction with 2 buttons "
        "mouse</span></p><p>Rotate view : left button </p><p>Pan view : right button </p><p>Zoom view : wheel "
        "</p><p>Area selection : double left-click to start</p><p>Area deselection : left button with shift "
        "qualifier pressed</p><p>Point selection : double left-click</p><p>Handle selection : "
        "left-click</p></body></html>"));
    rb3ButtonsMouse->setText(QCoreApplication::translate("PrefsDialog", "Use 3 buttons\nmouse scheme"));
    rb3ButtonsMouse->setToolTip(QCoreApplication::translate(
        "PrefsDialog",
        "<html><head/><body><p align=\"center\"><span style=\" font-weight:700;\">User interaction with 3 buttons "
        "mouse</span></p><p>Rotate view : right button </p><p>Pan view : middle button </p><p>Zoom view : wheel "
        "</p><p>Area selection : left button with shift qualifier</p><p>Area deselection : left button with "
        "control qualifier</p><p>Point selection : double left-click</p><p>Handle selection : left "
        "click</p></body></html>"));
    rbSpaceMouse->setText(QCoreApplication::translate("PrefsDialog", "Use the\nSpace Mouse"));
    rbSpaceMouse->setToolTip(QCoreApplication::translate("PrefsDialog", "Enable/disable the space mouse usage"));

    l0_prefs->setText(QCoreApplication::translate("PrefsDialog", "Designer information"));
    l9_prefs->setText(QCoreApplication::translate("PrefsDialog", "Designer name"));
    // The placeholder is visible only while the field is empty and is not part of text(), so an
    // untouched field still reads as empty.
    leDesignerName->setPlaceholderText(QCoreApplication::translate("PrefsDialog", "Enter your designer name"));
    l10_prefs->setText(QCoreApplication::translate("PrefsDialog", "Designer email"));
    leDesignerEmail->setPlaceholderText(QCoreApplication::translate("PrefsDialog", "Enter your designer email"));
    l39_prefs->setText(QCoreApplication::translate("PrefsDialog", "Options"));
    cbAutomaticSave->setText(QCoreApplication::translate("PrefsDialog", "Automatic project file saving during workflow"));
    cbAutomaticSave->setToolTip(
        QCoreApplication::translate("PrefsDialog", "This option allows you to automate the saving of the project file during the workflow when switching "
           "between steps.\nIt is required, when creating a new project, to define and save the project file name."));
    cbSimplifiedFileDialogs->setText(QCoreApplication::translate("PrefsDialog", "Use simplified open/save dialogs"));
    cbSimplifiedFileDialogs->setToolTip(
        QCoreApplication::translate("PrefsDialog", "This option allows you to switch from the native Open/Save dialog box to a simplified version."));
    l8_prefs->setText(QCoreApplication::translate("PrefsDialog", "WorkFlow construction parameters"));

    pbResetToFactory->setText(QCoreApplication::translate("PrefsDialog", "Reset all preferences\nto factory default"));
    pbExportPrefs->setText(QCoreApplication::translate("PrefsDialog", "Export Preferences"));
    pbExportPrefs->setToolTip(QCoreApplication::translate("PrefsDialog", "Export the WorkFlow parameters to a file"));
    pbImportPrefs->setText(QCoreApplication::translate("PrefsDialog", "Import Preferences"));
    pbImportPrefs->setToolTip(QCoreApplication::translate("PrefsDialog", "Import the WorkFlow parameters from a file"));

    // Done from here so that one call to retranslateUi() refreshes the whole dialog.
    retranslateParameters();
}

// Needs every widget created by setupParameters(). A new parameter row needs its caption here, and
// its reset button must be added to the list at the end.
void Ui_PrefsDialog::retranslateParameters()
{
    l1_prefs->setText(QCoreApplication::translate("PrefsDialog", "Bands thickness"));
    l2_prefs->setText(QCoreApplication::translate("PrefsDialog", "Band internal offset"));
    l16_prefs->setText(QCoreApplication::translate("PrefsDialog", "Extension thickness"));
    l17_prefs->setText(QCoreApplication::translate("PrefsDialog", "Extension internal offset"));
    l4_prefs->setText(QCoreApplication::translate("PrefsDialog", "Support diameter"));
    // The escape is a typographic apostrophe, which Qt expects as UTF-8 in the source text. It is
    // a different character from the plain one in the retainer captions, so the catalogue entry
    // must use the same form.
    l41_prefs->setText(QCoreApplication::translate("PrefsDialog", "TAD supports\u2019s diameter"));
    cbAddModelTag->setText(QCoreApplication::translate("PrefsDialog", "Add model tag to the final framework"));
    l38->setText(QCoreApplication::translate("PrefsDialog", "Opacity of arches models during previews"));
    l28->setText(QCoreApplication::translate("PrefsDialog", "Manual selection default radius"));
    l29->setText(QCoreApplication::translate("PrefsDialog", "Manual selection first shortcut radius"));
    l30->setText(QCoreApplication::translate("PrefsDialog", "Manual selection second shortcut radius"));
    const QString radiusTip = QCoreApplication::translate("PrefsDialog", "Radius expressed as a percentage\nof the maximum allowable radius");
    // sbPreviewArchesOpacity is left out on purpose of meaning: it is a percentage too, but not a
    // radius.
    for (QSpinBox* box : {sbManualSelectionDefault, sbManualSelectionPref1, sbManualSelectionPref2})
        box->setToolTip(radiusTip);
    l18_prefs->setText(QCoreApplication::translate("PrefsDialog", "Mask offset from face"));
    l19_prefs->setText(QCoreApplication::translate("PrefsDialog", "Mask thickness on the forehead"));
    l20_prefs->setText(QCoreApplication::translate("PrefsDialog", "Mask thickness on the chin"));
    l11_prefs->setText(QCoreApplication::translate("PrefsDialog", "Retainer's thickness"));
    l12_prefs->setText(QCoreApplication::translate("PrefsDialog", "Retainer's internal offset"));
    l13_prefs->setText(QCoreApplication::translate("PrefsDialog", "Retainer support diameter"));
    l6_prefs->setText(QCoreApplication::translate("PrefsDialog", "Tesselation size"));

    cbConformRPEsArms->setText(QCoreApplication::translate("PrefsDialog", "Enables automatic conformation of RPE arms"));
    l21_prefs->setText(QCoreApplication::translate("PrefsDialog", "Upper arch arm diameter"));
    l3_prefs->setText(QCoreApplication::translate("PrefsDialog", "Reinforced arm diameter"));
    l15_prefs->setText(QCoreApplication::translate("PrefsDialog", "Lower arch arm diameter"));
    l26->setText(QCoreApplication::translate("PrefsDialog", "Arm's width in case 2 TADs"));
    l27->setText(QCoreApplication::translate("PrefsDialog", "Arm's width in case 4 TADs"));
    l5_prefs->setText(QCoreApplication::translate("PrefsDialog", "Arms distance from model"));
    l14_prefs->setText(QCoreApplication::translate("PrefsDialog", "Plenk arms distance from the model"));
    l40_prefs->setText(QCoreApplication::translate("PrefsDialog", "Additional arm default diameter"));
    l22_prefs->setText(QCoreApplication::translate("PrefsDialog", "TAD's rings external diameter"));
    l31->setText(QCoreApplication::translate("PrefsDialog", "Tubes lenght"));
    l32->setText(QCoreApplication::translate("PrefsDialog", "Tubes section width"));
    l33->setText(QCoreApplication::translate("PrefsDialog", "Tubes section height"));
    l34->setText(QCoreApplication::translate("PrefsDialog", "Tubes fillet radius"));
    l35->setText(QCoreApplication::translate("PrefsDialog", "Tubes hole width or diameter"));
    l36->setText(QCoreApplication::translate("PrefsDialog", "Tubes hole height"));
    l37_prefs->setText(QCoreApplication::translate("PrefsDialog", "Transfer bite's holes offset"));
    l38_prefs->setText(QCoreApplication::translate("PrefsDialog", "Digital Distalizer connection gap"));

    cbCustomArmsDiametersRanges->setText(QCoreApplication::translate("PrefsDialog", "Customize the range of arm diameters"));
    l24->setText(QCoreApplication::translate("PrefsDialog", "Minimum"));
    l25->setText(QCoreApplication::translate("PrefsDialog", "Maximum"));
    l21->setText(QCoreApplication::translate("PrefsDialog", "Range of diameters for upper arch arms"));
    l22->setText(QCoreApplication::translate("PrefsDialog", "Range of diameters for reinforced arms"));
    l23->setText(QCoreApplication::translate("PrefsDialog", "Range of diameters for lower arch arms"));

    const QString resetTip = QCoreApplication::translate("PrefsDialog", "Reset to factory default");
    // This list is kept by hand and names 38 buttons: 17 from the left grid, 18 from the right one
    // and 3 from the range rows. A button left out merely lacks its tooltip, whereas one listed
    // without having been created would be used through an invalid pointer.
    for (QToolButton* b :
         {tbExtOffset_prefs, tbIntOffset_prefs, tbExtOffsetExt_prefs, tbIntOffsetExt_prefs, tbSupportsDiameter_prefs,
          tbSupportsTADSDiameter_prefs, tbAddModelTag, tbPreviewArchesOpacity, tbManualSelectionDefault,
          tbManualSelectionPref1, tbManualSelectionPref2, tbFaceOffset_prefs, tbFrontThickness_prefs,
          tbChinThickness_prefs, tbRetainerExtOffset_prefs, tbRetainerIntOffset_prefs,
          tbRetainerSupportsDiameter_prefs, tbConformRPEsArms, tbArmsTBDiameter_prefs, tbArmsRFDiameter_prefs,
          tbArmsTBLowDiameter_prefs, tbTArms2Width_prefs, tbTArms4Width_prefs, tbMinDistance_prefs,
          tbPlenkMinDistance_prefs, tbAdditionalArmsDiameter_prefs, tbTadsExtDiameter_prefs, tbTubeLenght_prefs,
          tbTubeWidth_prefs, tbTubeHeight_prefs, tbTubeFilletRadius_prefs, tbTubeHoleWidth_prefs,
          tbTubeHoleHeight_prefs, tbTransfBiteHoleOffset_prefs, tbDDGap_prefs, tbArmsDiameterRange_prefs,
          tbArmsReinforcedDiameterRange_prefs, tbLowerArmsDiameterRange_prefs})
        b->setToolTip(resetTip);
}
