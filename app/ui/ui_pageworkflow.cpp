/*
 * Builds a scrollable chooser page of six sections, each a title block over a row of checkable
 * picture buttons, and fills in its translated texts. Static tables describe the buttons, and a
 * SectionParts value tells buildSection which form members to fill for a section; buildSection
 * hands the row to buildColumns. The setup method must run first, since it creates every widget
 * the retranslate method dereferences. Both walk the same tables, so a column added to one is
 * built and translated without further code, provided the form has its members.
 */
#include "ui_pageworkflow.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include "ui_lines.h"

namespace {

using WorkFlowUi = Ui_PageWorkFlow;

// One column of a section's button row: the scheme button, its caption and, in
// the first five sections, the label with the key part offered with the
// appliance.
struct SchemeColumn {
    // Pointers to members rather than pointers to widgets: the tables are constants that exist
    // before any form does, and are applied to one form with ui->*(c.column).
    QVBoxLayout* WorkFlowUi::*column;
    QToolButton* WorkFlowUi::*button;
    // Becomes the Qt object name. In these tables it matches the member's own name, and style
    // sheets or findChild calls that use the name depend on it.
    const char* buttonName;
    QLabel* WorkFlowUi::*caption;
    const char* captionName;
    // Source text, with \n for a line break in the caption. It is shown as it stands when
    // captionFixed is true and is otherwise the lookup key for the translation.
    const char* captionText;
    // When false, the label stays empty after setup until retranslatePageWorkFlow sets it. When
    // true, retranslating leaves the label alone.
    bool captionFixed;        // given once by setupPageWorkFlow, not translated
    // Decides whether the key fields below are read at all; both the builder and the retranslation
    // test it first.
    QLabel* WorkFlowUi::*key;         // nullptr: the column has no key label
    const char* keyName;
    const char* keyPicture;   // under ":/icons/Resources/Icons/"; nullptr: none
    // Null and "" differ: null leaves the tooltip untouched, while "" makes each retranslation set
    // an empty one, as for K3349D.
    const char* keyToolTip;   // nullptr: no tooltip set; "" an empty one
    // Used as both minimum and maximum height, so the label keeps this room even with no picture
    // in it.
    int keyHeight;            // 21, or 10 for the thin ones
    bool keyPlain;            // neither scaled contents nor alignment
    bool frameSheet;          // carries the (button-neutral) QFrame style sheet
};

// Sections in layout order; a column list per section.
const SchemeColumn kRPE4[] = {
    {&WorkFlowUi::colK3158D_TB, &WorkFlowUi::tbK3158D_TB, "tbK3158D_TB", &WorkFlowUi::lb_K3158_TB, "lb_K3158_TB", "K3158Dxx", true,
     &WorkFlowUi::lb_K3158_TB_ICO, "lb_K3158_TB_ICO", "K2923.png", QT_TRANSLATE_NOOP("MainWindow", "K2923-00"), 21, false,
     false},
    {&WorkFlowUi::colK3282D, &WorkFlowUi::tbK3282D, "tbK3282D", &WorkFlowUi::lb_K3282, "lb_K3282", "K3282-xxD", true, &WorkFlowUi::tbK3282D_ICO,
     "tbK3282D_ICO", "K2914.png", QT_TRANSLATE_NOOP("MainWindow", "K2911-01"), 21, false, false},
    {&WorkFlowUi::colK3158D, &WorkFlowUi::tbK3158D, "tbK3158D", &WorkFlowUi::lb_K3158, "lb_K3158", "K3158-xxD", true, &WorkFlowUi::tbK3158DICO,
     "tbK3158DICO", "K2914.png", QT_TRANSLATE_NOOP("MainWindow", "K2911-01"), 21, false, false},
    {&WorkFlowUi::colPlenkExpander, &WorkFlowUi::tbPlenkExpander, "tbPlenkExpander", &WorkFlowUi::lb_Expander, "lb_Expander", "Plenk\nExpander",
     true, &WorkFlowUi::tbPlenkExpander_ICO, "tbPlenkExpander_ICO", "K2923.png", QT_TRANSLATE_NOOP("MainWindow", "K2923-00"),
     21, false, false},
    {&WorkFlowUi::colPlenkSelfExpander, &WorkFlowUi::tbPlenkSelfExpander, "tbPlenkSelfExpander", &WorkFlowUi::lb_SelfExpander,
     "lb_SelfExpander", "Plenk\nSelf Expander", true, &WorkFlowUi::label_46, "label_46", nullptr, nullptr, 21, false, false},
    {&WorkFlowUi::colK5541, &WorkFlowUi::tbK5541, "tbK5541", &WorkFlowUi::lb_K5541, "lb_K5541", "Plenk\nSelf Expander\nAnatomico", true,
     &WorkFlowUi::lb_K5541_ICO, "lb_K5541_ICO", nullptr, nullptr, 10, false, false},
    {&WorkFlowUi::colK3349D, &WorkFlowUi::tbK3349D, "tbK3349D", &WorkFlowUi::lb_K3349D, "lb_K3349D", "K3349-xxD", true, &WorkFlowUi::lb_K3349D_ICO,
     "lb_K3349D_ICO", "K3349D_Key.png", "", 21, false, false},
    {&WorkFlowUi::colK3296D, &WorkFlowUi::tbK3296D, "tbK3296D", &WorkFlowUi::lb_K3296, "lb_K3296", "K3296Dxx", true, &WorkFlowUi::tbK3296_ICO,
     "tbK3296_ICO", "K2923.png", QT_TRANSLATE_NOOP("MainWindow", "K2923-00"), 21, false, false},
};
// Some schemes appear in the four-arm list too, such as K3282-xxD, yet have members of their own
// here. A widget sits in one layout only, and a shared member would end up pointing at the widget
// built last.
const SchemeColumn kRPE2[] = {
    {&WorkFlowUi::colK4465D, &WorkFlowUi::tbK4465D, "tbK4465D", &WorkFlowUi::lb_K4465D, "lb_K4465D", "K4465-xxD", true, &WorkFlowUi::lb_K4465D_ICO,
     "lb_K4465D_ICO", "K2923.png", QT_TRANSLATE_NOOP("MainWindow", "K2923-00"), 21, false, false},
    {&WorkFlowUi::colK3177D, &WorkFlowUi::tbK3177D, "tbK3177D", &WorkFlowUi::lb_K3177D, "lb_K3177D", "K3177-xxD", true, &WorkFlowUi::lb_K3177D_ICO,
     "lb_K3177D_ICO", "K2923.png", QT_TRANSLATE_NOOP("MainWindow", "K2923-00"), 21, false, false},
    {&WorkFlowUi::colK3282D_2Arms, &WorkFlowUi::tbK3282D_2Arms, "tbK3282D_2Arms", &WorkFlowUi::lb_K3282D, "lb_K3282D", "K3282-xxD", true,
     &WorkFlowUi::tbK3282D_2Arms_ICO, "tbK3282D_2Arms_ICO", "K2914.png", QT_TRANSLATE_NOOP("MainWindow", "K2911-01"), 21, false,
     false},
    {&WorkFlowUi::colK3164D, &WorkFlowUi::tbK3164D, "tbK3164D", &WorkFlowUi::lb_K3164D, "lb_K3164D", "K3164-xxD", true, &WorkFlowUi::tbK3164_ICO,
     "tbK3164_ICO", "K2923.png", QT_TRANSLATE_NOOP("MainWindow", "K2923-00"), 21, false, false},
    {&WorkFlowUi::colK3296D_2Arms, &WorkFlowUi::tbK3296D_2Arms, "tbK3296D_2Arms", &WorkFlowUi::lb_K3296_2, "lb_K3296_2", "K3296Dxx", true,
     &WorkFlowUi::tbK3296_ICO_2, "tbK3296_ICO_2", "K2923.png", QT_TRANSLATE_NOOP("MainWindow", "K2923-00"), 21, false, false},
};
// A single column whose key label has neither picture nor tooltip; it is still built, as a blank
// strip 90 wide and 10 high under the caption.
const SchemeColumn kDistalizersTB[] = {
    {&WorkFlowUi::colK5537_TB, &WorkFlowUi::tbK5537_TB, "tbK5537_TB", &WorkFlowUi::lb_K5537_TB, "lb_K5537_TB",
     QT_TRANSLATE_NOOP("MainWindow", "Mini Plenk\nSelf Expander"), false, &WorkFlowUi::lb_K5537_TB_ICO, "lb_K5537_TB_ICO",
     nullptr, nullptr, 10, false, false},
};
// Fixed and translated captions are mixed here: "PARLO\nK3282-xxD" goes through the translation
// and the other three do not. QT_TRANSLATE_NOOP only marks a string for extraction and yields it
// unchanged; the lookup happens in retranslatePageWorkFlow.
const SchemeColumn kTADS[] = {
    {&WorkFlowUi::colK3282D_TADS, &WorkFlowUi::tbK3282D_TADS, "tbK3282D_TADS", &WorkFlowUi::lb_K3282D_TADS, "lb_K3282D_TADS", "K3282-xxD", true,
     &WorkFlowUi::lb_K3282D_TADS_ICO, "lb_K3282D_TADS_ICO", "K2914.png", QT_TRANSLATE_NOOP("MainWindow", "K2911-01"), 21, false,
     false},
    {&WorkFlowUi::colK3282D_RUR_TADS, &WorkFlowUi::tbK3282D_RUR_TADS, "tbK3282D_RUR_TADS", &WorkFlowUi::lb_K3282D_RUR_TADS,
     "lb_K3282D_RUR_TADS", QT_TRANSLATE_NOOP("MainWindow", "PARLO\nK3282-xxD"), false, &WorkFlowUi::lb_K3282D_RUR_TADS_ICO,
     "lb_K3282D_RUR_TADS_ICO", "K2914.png", QT_TRANSLATE_NOOP("MainWindow", "K2911-01"), 21, false, false},
    {&WorkFlowUi::colK3349D_TADS, &WorkFlowUi::tbK3349D_TADS, "tbK3349D_TADS", &WorkFlowUi::lb_K3349D_TADS, "lb_K3349D_TADS", "K3349-xxD", true,
     &WorkFlowUi::lb_K3349D_TADS_ICO, "lb_K3349D_TADS_ICO", "K3349D_Key.png", "", 21, false, false},
    {&WorkFlowUi::colLoomsetTADS, &WorkFlowUi::tbLoomsetTADS, "tbLoomsetTADS", &WorkFlowUi::lb_LoomsetTADS, "lb_LoomsetTADS", "Loom Set\nTADS",
     true, &WorkFlowUi::label_24, "label_24", nullptr, nullptr, 21, true, false},
};
// The last column stands for two parts at once: one caption and one tooltip each hold two lines
// split by \n, and a single picture serves both keys, so the column needs no second label.
const SchemeColumn kDistalizersTADS[] = {
    {&WorkFlowUi::colPlenkDistalizer, &WorkFlowUi::tbPlenkDistalizer, "tbPlenkDistalizer", &WorkFlowUi::lb_PlenkDistalizer,
     "lb_PlenkDistalizer", "Plenk\nExpander", true, &WorkFlowUi::lb_PlenkDistalizer_ICO, "lb_PlenkDistalizer_ICO", "K2923.png",
     QT_TRANSLATE_NOOP("MainWindow", "K2923-00"), 21, false, false},
    {&WorkFlowUi::colPlenkSelfDistalizer, &WorkFlowUi::tbPlenkSelfDistalizer, "tbPlenkSelfDistalizer", &WorkFlowUi::lb_PlenkSelfDistalizer,
     "lb_PlenkSelfDistalizer", "Plenk\nSelf Expander", true, &WorkFlowUi::lb_PlenkSelfDistalizer_ICO,
     "lb_PlenkSelfDistalizer_ICO", nullptr, nullptr, 21, false, false},
    {&WorkFlowUi::colK5537_TADS, &WorkFlowUi::tbK5537_TADS, "tbK5537_TADS", &WorkFlowUi::lb_K5537_TADS, "lb_K5537_TADS",
     QT_TRANSLATE_NOOP("MainWindow", "Mini Plenk\nSelf Expander"), false, &WorkFlowUi::lb_K5537_ICO, "lb_K5537_ICO", nullptr,
     nullptr, 21, false, false},
    {&WorkFlowUi::colK3164D_TADS, &WorkFlowUi::tbK3164D_TADS, "tbK3164D_TADS", &WorkFlowUi::lb_K3164D_TADS, "lb_K3164D_TADS",
     QT_TRANSLATE_NOOP("MainWindow", "K4465-xxD"), false, &WorkFlowUi::lb_K3164D_TADS_ICO, "lb_K3164D_TADS_ICO", "K2923.png",
     QT_TRANSLATE_NOOP("MainWindow", "K2923-00"), 21, false, false},
    {&WorkFlowUi::colK3282D_K3164D_TADS, &WorkFlowUi::tbK3282D_K3164D_TADS, "tbK3282D_K3164D_TADS", &WorkFlowUi::lb_K3282D_K3164D_TADS,
     "lb_K3282D_K3164D_TADS", QT_TRANSLATE_NOOP("MainWindow", "K3282-xxD\nK4465-xxD"), false,
     &WorkFlowUi::lb_K3282D_K3164D_TADS_ICO, "lb_K3282D_K3164D_TADS_ICO", "K2923-K2914.png",
     QT_TRANSLATE_NOOP("MainWindow", "K2911-01\nK2923-00"), 21, false, false},
};
// No column here has a key label. With key null, the name, picture, tooltip and the height of 0
// that follow are not read.
const SchemeColumn kAdditionals[] = {
    {&WorkFlowUi::colRetainer, &WorkFlowUi::tbRetainer, "tbRetainer", &WorkFlowUi::lb_Retainer, "lb_Retainer",
     QT_TRANSLATE_NOOP("MainWindow", "Tolvane\nRetainer"), false, nullptr, nullptr, nullptr, nullptr, 0, false, false},
    {&WorkFlowUi::colMelVO, &WorkFlowUi::tbMelVO, "tbMelVO", &WorkFlowUi::lb_Melvo, "lb_Melvo", "Melvo", true, nullptr, nullptr, nullptr,
     nullptr, 0, false, false},
    {&WorkFlowUi::colLoomset, &WorkFlowUi::tbLoomset, "tbLoomset", &WorkFlowUi::lb_Loomset, "lb_Loomset", "Loom Set", true, nullptr, nullptr,
     nullptr, nullptr, 0, false, false},
    {&WorkFlowUi::colFaceMask, &WorkFlowUi::tbFaceMask, "tbFaceMask", &WorkFlowUi::lbFaceMask, "lbFaceMask",
     QT_TRANSLATE_NOOP("MainWindow", "Face\nMask"), false, nullptr, nullptr, nullptr, nullptr, 0, false, false},
    {&WorkFlowUi::colIndirectBonding, &WorkFlowUi::tbIndirectBonding, "tbIndirectBonding", &WorkFlowUi::lbIndirectBonding, "lbIndirectBonding",
     QT_TRANSLATE_NOOP("MainWindow", "Indirect\nBonding"), false, nullptr, nullptr, nullptr, nullptr, 0, false, true},
    {&WorkFlowUi::colBracketTray, &WorkFlowUi::tbBracketTray, "tbBracketTray", &WorkFlowUi::lbBracketTray, "lbBracketTray",
     QT_TRANSLATE_NOOP("MainWindow", "Bracket\nTray"), false, nullptr, nullptr, nullptr, nullptr, 0, false, true},
    {&WorkFlowUi::colDigitalDistalizer, &WorkFlowUi::tbDigitalDistalizer, "tbDigitalDistalizer", &WorkFlowUi::lbDigitalDistalizer,
     "lbDigitalDistalizer", QT_TRANSLATE_NOOP("MainWindow", "Digital\nDistalizer"), false, nullptr, nullptr, nullptr,
     nullptr, 0, false, true},
};

// Takes the array by reference so that its length is deduced at compile time; a plain pointer
// would not compile. For kRPE4 the result is 8, and it follows the table when a row is added or
// removed.
template <std::size_t N>
constexpr std::size_t count(const SchemeColumn (&)[N]) { return N; }

// Pairs a table with its length, because the six tables are arrays of different sizes and could
// not otherwise sit in one array.
struct SectionColumns {
    const SchemeColumn* columns;
    std::size_t count;
};
// The order is a contract with setupPageWorkFlow, which picks entries by number: kSections[3] must
// stay kTADS, the row of the expander section with TAD support. Inserting a table in the middle
// shifts every later index used there.
const SectionColumns kSections[] = {
    {kRPE4, count(kRPE4)},     {kRPE2, count(kRPE2)}, {kDistalizersTB, count(kDistalizersTB)},
    {kTADS, count(kTADS)},     {kDistalizersTADS, count(kDistalizersTADS)},
    {kAdditionals, count(kAdditionals)},
};

// A member of the form that a section builder fills, with its object name
// (nullptr: a layout left unnamed).
template <class T>
struct Named {
    // A reference to the form's own pointer, so assigning to it stores the new widget in the form.
    // This works through a const Named as well, since const does not reach what a reference refers
    // to.
    T*& member;
    const char* name = nullptr;
};

// A member only some sections have; empty: the section has none.
template <class T>
struct Optional {
    Optional() = default;
    // Not explicit on purpose of use: the same braces, {member, "name"}, then initialize an
    // Optional as well as a Named, which is what the NAMED macro relies on.
    Optional(T*& m, const char* n = nullptr) : member(&m), name(n) {}
    explicit operator bool() const { return member != nullptr; }
    // Address of the form's pointer, not the widget itself. It takes one dereference to store a
    // widget, and only after the bool test, because it is null for a part the section lacks.
    T** member = nullptr;
    const char* name = nullptr;
};

// The three alignment choices beside the title of a TAD-supported section.
struct AlignmentParts {
    Named<QFrame> frame;
    // No name goes with this layout; the builder leaves its object name unset.
    QHBoxLayout*& layout;
    Named<QCheckBox> scanBody;
    Named<QCheckBox> heads;
    Named<QCheckBox> manual;
};

// The members one section of the chooser fills and the ways the six differ. A
// section is a frame in the list with a title block (on a frame of its own or
// on the section's frame) and the row of its scheme columns.
struct SectionParts {
    // Filled with designated initializers, which must follow the order of declaration, so moving a
    // field here breaks the calls in setupPageWorkFlow. Reference members without a default must
    // be given in every call or it does not compile, whereas the Optional parts may be left out.
    Named<QFrame> frame;
    Named<QVBoxLayout> frameLayout;
    Optional<QFrame> titleFrame = {};  // empty: the title block sits on the section's frame
    // Must be given whenever titleFrame is: the builder tests titleFrame alone and then
    // dereferences both.
    Optional<QVBoxLayout> titleLayout = {};
    QHBoxLayout*& titleRow;
    int titleRowSpacing = 10;
    QVBoxLayout*& titleColumn;  // the top line over the title
    int titleColumnSpacing = 0;
    Named<QFrame> topLine;
    Named<QLabel> title;
    Optional<QLabel> subtitles[2] = {};
    // Null for sections without alignment choices. It is read only while buildSection runs, so it
    // may point to a local of the caller.
    const AlignmentParts* alignments = nullptr;
    QSpacerItem*& titleSpacer;
    Named<QFrame> bottomLine;
    Optional<QScrollArea> scrollArea = {};  // empty: the row sits in the section's frame
    // Goes together with scrollArea in the same way as titleLayout with titleFrame: only
    // scrollArea is tested.
    Optional<QWidget> scrollContents = {};
    Named<QHBoxLayout> row;
    QSpacerItem*& rowSpacer;
    // Refers to an entry of kSections, which has static storage, so the reference does not dangle.
    const SectionColumns& columns;
};

// A null name leaves the layout unnamed, as for members passed in bare braces such as {wfRPE4VL}.
void nameLayout(QLayout* layout, const char* name)
{
    if (name) layout->setObjectName(QString::fromLatin1(name));
}

// The shape is set to NoFrame explicitly, so the frame only groups widgets. The parent owns it,
// which is why the caller may keep just a pointer.
QFrame* borderlessFrame(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
    return frame;
}

// The widths are set after makeLine returns, so they override whatever it leaves: no outer line
// and a mid-line of 2.
QFrame* sectionLine(QWidget* parent, const char* name)
{
    QFrame* line = formparts::makeLine(parent, name, QFrame::HLine);
    line->setLineWidth(0);
    line->setMidLineWidth(2);
    return line;
}

// Height is capped at 30 while the width stays unbounded, QWIDGETSIZE_MAX being Qt's value for no
// limit. The label has no text until retranslatePageWorkFlow runs.
QLabel* titleLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setMaximumSize(QSize(QWIDGETSIZE_MAX, 30));
    label->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// A box layout on the widget (nullptr: one to nest) with the form's margins.
template <class Box>
Box* boxLayout(QWidget* on, int spacing, bool zeroMargins)
{
    // Constructing the box with a widget installs it as that widget's layout, so a widget can be
    // passed here only once. Without a widget, the box belongs to nobody until addLayout puts it
    // into another one.
    auto* layout = on ? new Box(on) : new Box();
    layout->setSpacing(spacing);
    if (zeroMargins)
        layout->setContentsMargins(0, 0, 0, 0);
    else if (on)
        layout->setContentsMargins(11, 11, 11, 11);
    // Three outcomes for the margins: 0 on request, 11 on each side for a layout on a widget, and
    // Qt's own default for one that will be nested.
    return layout;
}
// Thin wrappers that spare callers the template argument; the bare false or true at the call sites
// is zeroMargins.
QVBoxLayout* vbox(QWidget* on, int spacing, bool zeroMargins)
{
    return boxLayout<QVBoxLayout>(on, spacing, zeroMargins);
}
QHBoxLayout* hbox(QWidget* on, int spacing, bool zeroMargins)
{
    return boxLayout<QHBoxLayout>(on, spacing, zeroMargins);
}

// Auto-exclusive check boxes act as a radio group among siblings with the same parent. The parent
// must therefore be a frame holding just one section's choices, or ticking a box in one section
// would clear the box in another.
QCheckBox* alignmentBox(QWidget* parent, const char* name)
{
    auto* box = new QCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred));
    box->setMinimumSize(QSize(0, 0));
    box->setAutoExclusive(true);
    return box;
}

// Fixed at 165 high, with the vertical bar off and the horizontal one left at its default, so a
// row too wide for the page scrolls sideways within its section. Being resizable, the area
// stretches its contents to fill the view.
QScrollArea* rowScrollArea(QWidget* parent, const char* name)
{
    auto* area = new QScrollArea(parent);
    area->setObjectName(QString::fromLatin1(name));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    area->setSizePolicy(policy);
    area->setMinimumSize(QSize(0, 165));
    area->setMaximumSize(QSize(QWIDGETSIZE_MAX, 165));
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    return area;
}

}  // namespace

// Builds the columns of one section into its button row.
static void buildColumns(Ui_PageWorkFlow* ui, QWidget* parent, QHBoxLayout* row, const SectionColumns& section)
{
    // Table order is the order from left to right. For kSections[0] the loop runs 8 times and
    // appends 8 column layouts to the row.
    for (std::size_t i = 0; i < section.count; ++i) {
        const SchemeColumn& c = section.columns[i];
        auto* column = new QVBoxLayout();
        column->setSpacing(6);
        // Stores the layout in the form member the table names; button, caption and key are stored
        // the same way below.
        ui->*(c.column) = column;

        // The parent is the widget that carries the row, passed in explicitly because the column
        // is not yet attached to any widget.
        auto* button = new QToolButton(parent);
        button->setObjectName(QString::fromLatin1(c.buttonName));
        button->setEnabled(true);
        // Equal minimum and maximum fix the button at 90 by 90, and the icon size below matches
        // it. No icon is set here.
        button->setMinimumSize(QSize(90, 90));
        button->setMaximumSize(QSize(90, 90));
        // The selector .QFrame matches objects whose class is exactly QFrame, so the sheet does
        // not change the look of a QToolButton.
        if (c.frameSheet)
            button->setStyleSheet(QString::fromUtf8(
                ".QFrame{background-color: red; border: 1px solid black; border-radius: 10px;}"));
        button->setIconSize(QSize(90, 90));
        button->setCheckable(true);
        button->setChecked(false);
        // Qt will not clear one button when another is checked; a rule that only one scheme may be
        // chosen would have to be enforced by the code that handles the clicks.
        button->setAutoExclusive(false);
        ui->*(c.button) = button;
        column->addWidget(button);

        auto* caption = new QLabel(parent);
        caption->setObjectName(QString::fromLatin1(c.captionName));
        caption->setAlignment(Qt::AlignCenter);
        if (c.captionFixed)
            caption->setText(QString::fromUtf8(c.captionText));
        ui->*(c.caption) = caption;
        column->addWidget(caption);

        // The label is built even when the table gives no picture, to keep its room in the column.
        // Sections whose tables have a null key get columns of button and caption only.
        if (c.key) {
            auto* key = new QLabel(parent);
            key->setObjectName(QString::fromLatin1(c.keyName));
            key->setMinimumSize(QSize(90, c.keyHeight));
            key->setMaximumSize(QSize(90, c.keyHeight));
            if (c.keyPicture)
                key->setPixmap(QPixmap(QStringLiteral(":/icons/Resources/Icons/") + QLatin1String(c.keyPicture)));
            // Scaling makes the picture fill the fixed label, 90 by 21 for most keys, without
            // keeping its proportions.
            if (!c.keyPlain) {
                key->setScaledContents(true);
                key->setAlignment(Qt::AlignCenter);
            }
            ui->*(c.key) = key;
            column->addWidget(key);
        }
        // Attaching the column hands it to the row, which from then on owns it.
        row->addLayout(column);
    }
}

// Builds one section of the chooser into the list, filling the section's members.
static void buildSection(Ui_PageWorkFlow* ui, const SectionParts& s)
{
    // The chained assignment fills the form member and a local at once. The list's contents widget
    // is the parent, so setupPageWorkFlow must have created it, and wfListVL too, before the first
    // call.
    QFrame* frame = s.frame.member = borderlessFrame(ui->scrollAreaWidgetWorkFlows, s.frame.name);
    // A title block of its own keeps a small gap to the row; on the section's
    // frame, the frame's layout is the title block's.
    QVBoxLayout* frameLayout = s.frameLayout.member = vbox(frame, s.titleFrame ? 3 : 0, true);
    nameLayout(frameLayout, s.frameLayout.name);
    // By default the title block shares the section's frame and layout; the branch below redirects
    // both. The code after it uses these two locals and need not know which case applies.
    QFrame* titleFrame = frame;
    QVBoxLayout* titleLayout = frameLayout;
    if (s.titleFrame) {
        titleFrame = *s.titleFrame.member = borderlessFrame(frame, s.titleFrame.name);
        titleLayout = *s.titleLayout.member = vbox(titleFrame, 0, true);
    }

    // Title block: the top line over the title, the subtitles, the alignment
    // choices, a spacer, and the bottom line. Beside the alignment choices the
    // subtitles keep the default alignment and the spacer takes no room.
    QHBoxLayout* titleRow = s.titleRow = hbox(nullptr, s.titleRowSpacing, false);
    // Nested one level down so that the line spans just the title, while subtitles and choices
    // stand to the right of both.
    QVBoxLayout* titleColumn = s.titleColumn = vbox(nullptr, s.titleColumnSpacing, false);
    titleColumn->addWidget(s.topLine.member = sectionLine(titleFrame, s.topLine.name));
    titleColumn->addWidget(s.title.member = titleLabel(titleFrame, s.title.name));
    titleRow->addLayout(titleColumn);
    for (const Optional<QLabel>& subtitle : s.subtitles) {
        // Unused slots of the two-element array are default constructed and test false, so a
        // section with one subtitle, such as label_28, adds one label.
        if (!subtitle) continue;
        auto* label = *subtitle.member = new QLabel(titleFrame);
        label->setObjectName(QString::fromLatin1(subtitle.name));
        if (!s.alignments) label->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
        titleRow->addWidget(label);
    }
    if (const AlignmentParts* a = s.alignments) {
        // A frame of their own limits the auto-exclusive check boxes to the three of this section.
        QFrame* choices = a->frame.member = borderlessFrame(titleFrame, a->frame.name);
        QHBoxLayout* choicesLayout = a->layout = hbox(choices, 30, true);
        for (const Named<QCheckBox>* box : {&a->scanBody, &a->heads, &a->manual})
            choicesLayout->addWidget(box->member = alignmentBox(choices, box->name));
        titleRow->addWidget(choices);
    }
    // Its expanding policy takes up the spare width and keeps the title parts to the left. It asks
    // for 100 without alignment choices and for 0 with them.
    s.titleSpacer = new QSpacerItem(s.alignments ? 0 : 100, 20, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
    titleRow->addItem(s.titleSpacer);
    titleLayout->addLayout(titleRow);
    titleLayout->addWidget(s.bottomLine.member = sectionLine(titleFrame, s.bottomLine.name));
    // Needed only for a separate title frame. Otherwise titleLayout is frameLayout itself, and the
    // title row and bottom line are already in it.
    if (s.titleFrame) frameLayout->addWidget(titleFrame);

    // The row of scheme columns, in the frame or on the contents of a scroll
    // area of its own.
    QScrollArea* area = nullptr;
    // Parent for the buttons, captions and keys: the section's frame, or the scroll contents when
    // there is an area. It has to be settled before buildColumns creates them.
    QWidget* rowParent = frame;
    if (s.scrollArea) {
        area = *s.scrollArea.member = rowScrollArea(frame, s.scrollArea.name);
        rowParent = *s.scrollContents.member = new QWidget();
        rowParent->setObjectName(QString::fromLatin1(s.scrollContents.name));
        // Just a starting size; the area is resizable and sets the real one once it is shown.
        rowParent->setGeometry(QRect(0, 0, 816, 163));
    }
    // With a scroll area the row is the contents widget's own layout, without margins; otherwise
    // it is a loose layout to be nested in the frame's layout below.
    QHBoxLayout* row = s.row.member = hbox(area ? rowParent : nullptr, 6, area != nullptr);
    nameLayout(row, s.row.name);
    buildColumns(ui, rowParent, row, s.columns);
    const QSize spacer = area ? QSize(3, 17) : QSize(40, 20);
    s.rowSpacer = new QSpacerItem(spacer.width(), spacer.height(), QSizePolicy::Expanding, QSizePolicy::Minimum);
    // Added after the columns, so it absorbs the spare width on the right and the buttons stay
    // packed to the left.
    row->addItem(s.rowSpacer);
    if (area) {
        // Comes after the row is in place, because Qt wants the contents widget to have its layout
        // before setWidget. The call also makes the area the owner of the contents.
        area->setWidget(rowParent);
        frameLayout->addWidget(area);
    } else {
        frameLayout->addLayout(row);
    }
    // Sections stack in the order of the calls, which also fixes the index of the spacer added
    // after them.
    ui->wfListVL->addWidget(frame);
}

// Creates the whole page and returns it without a parent, so the caller has to take ownership.
// Each call builds a new page and overwrites the members, losing the pointers to the earlier one.
// Titles, subtitles and translated captions are empty until retranslatePageWorkFlow is called.
QWidget* Ui_PageWorkFlow::setupPageWorkFlow()
{
    pageWorkFlow = new QWidget();
    pageWorkFlow->setObjectName("pageWorkFlow");
    pageWorkFlow->setStyleSheet(QString());
    wfPageVL = vbox(pageWorkFlow, 6, false);
    wfTopSpacer = new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
    wfPageVL->addItem(wfTopSpacer);

    frDialog = new QFrame(pageWorkFlow);
    frDialog->setObjectName("frDialog");
    frDialog->setEnabled(true);
    frDialog->setMinimumSize(QSize(0, 0));
    frDialog->setStyleSheet(QString());
    frDialog->setFrameShape(QFrame::StyledPanel);
    frDialog->setFrameShadow(QFrame::Raised);
    wfDialogVL = vbox(frDialog, 6, false);

    scrollAreaWorkFlows = new QScrollArea(frDialog);
    scrollAreaWorkFlows->setObjectName("scrollAreaWorkFlows");
    // The list scrolls vertically only. The two sections with TAD support bring their own
    // horizontal scroll areas for their rows.
    scrollAreaWorkFlows->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollAreaWorkFlows->setWidgetResizable(true);
    scrollAreaWidgetWorkFlows = new QWidget();
    scrollAreaWidgetWorkFlows->setObjectName("scrollAreaWidgetWorkFlows");
    scrollAreaWidgetWorkFlows->setGeometry(QRect(0, 0, 842, 1224));
    // Must exist before the first buildSection call, which appends its frame here.
    wfListVL = vbox(scrollAreaWidgetWorkFlows, 6, false);

    // Member and object name alike (the form's rule for everything named).
#define NAMED(member) {member, #member}
    // ---- TOOTH BORNE / 4 ARMS ----
    buildSection(this, {.frame = NAMED(frRPE4), .frameLayout = {wfRPE4VL}, .titleFrame = NAMED(frRPE4_Title),
                        .titleLayout = {wfRPE4TitleVL}, .titleRow = wfRPE4TitleHL, .titleColumn = wfRPE4LineVL,
                        .topLine = NAMED(line_25), .title = NAMED(lbTitle1), .subtitles = {NAMED(label_28)},
                        .titleSpacer = wfRPE4TitleSpacer, .bottomLine = NAMED(line_26), .row = NAMED(hl4Arms),
                        .rowSpacer = hl4ArmsSpacer, .columns = kSections[0]});
    // ---- TOOTH BORNE / 2 ARMS ----
    buildSection(this, {.frame = NAMED(frRPE2), .frameLayout = NAMED(hlAdditionals_2),
                        .titleFrame = NAMED(frRPE2_Title), .titleLayout = {wfRPE2TitleVL},
                        .titleRow = wfRPE2TitleHL, .titleColumn = wfRPE2LineVL, .topLine = NAMED(line_20),
                        .title = NAMED(lbTitle2), .subtitles = {NAMED(label_27)}, .titleSpacer = wfRPE2TitleSpacer,
                        .bottomLine = NAMED(line_22), .row = NAMED(hl2Arms), .rowSpacer = hl2ArmsSpacer,
                        .columns = kSections[1]});
    // ---- TOOTH BORNE / DISTALIZERS ----
    buildSection(this, {.frame = NAMED(frDISTALIZER_TB), .frameLayout = NAMED(hlAdditionals_3),
                        .titleFrame = NAMED(frDITALIZER_TB_Title), .titleLayout = {wfDistTBTitleVL},
                        .titleRow = wfDistTBTitleHL, .titleColumn = wfDistTBLineVL, .topLine = NAMED(line_50),
                        .title = NAMED(lbTitle6), .subtitles = {NAMED(label_44)},
                        .titleSpacer = wfDistTBTitleSpacer, .bottomLine = NAMED(line_51),
                        .row = NAMED(hl2DISTALIZER_TB), .rowSpacer = hl2DistTBSpacer, .columns = kSections[2]});
    // ---- TAD SUPPORTED / EXPANDERS ----
    const AlignmentParts tadsAlignments{NAMED(frameTADSAligments), wfTADSAlignHL, NAMED(cbTADS_ScanBody),
                                        NAMED(cbTADS_Heads), NAMED(cbManualRings)};
    // The row is passed in bare braces and stays unnamed, unlike the scroll area and its contents.
    // Both alignment choices and a scroll area are given, so the title spacer is 0 wide and the
    // row has a layout on the contents widget.
    buildSection(this, {.frame = NAMED(frTADS), .frameLayout = {wfTADSVL}, .titleFrame = NAMED(frTADS_Title),
                        .titleLayout = {wfTADSTitleVL}, .titleRow = wfTADSTitleHL, .titleColumn = wfTADSLineVL,
                        .topLine = NAMED(line_15), .title = NAMED(lbTitle3),
                        .subtitles = {NAMED(label_15), NAMED(label_31)}, .alignments = &tadsAlignments,
                        .titleSpacer = wfTADSTitleSpacer, .bottomLine = NAMED(line_19),
                        .scrollArea = NAMED(scrollAreaTADS), .scrollContents = NAMED(scrollAreaWidgetTADSContents),
                        .row = {hlTADS}, .rowSpacer = hlTADSSpacer, .columns = kSections[3]});
    // ---- TAD SUPPORTED / DISTALIZERS (the title block sits on the section's frame) ----
    const AlignmentParts distAlignments{NAMED(frameDISTALIZERAligments), wfDistAlignHL,
                                        NAMED(cbTADS_ScanBody_DIST), NAMED(cbTADS_Heads_DIST),
                                        NAMED(cbManualRings_DIST)};
    // Without titleFrame and titleLayout, the title row, the bottom line and the scroll area all
    // go into wfDistVL, with spacing 0.
    buildSection(this, {.frame = NAMED(frDISTALIZER_Title), .frameLayout = {wfDistVL}, .titleRow = wfDistTitleHL,
                        .titleColumn = wfDistLineVL, .topLine = NAMED(line_33), .title = NAMED(lbTitle5),
                        .subtitles = {NAMED(label_21), NAMED(label_32)}, .alignments = &distAlignments,
                        .titleSpacer = wfDistTitleSpacer, .bottomLine = NAMED(line_34),
                        .scrollArea = NAMED(scrollAreaDISTALIZER),
                        .scrollContents = NAMED(scrollAreaWidgetDISTALIZERSContents), .row = {hlDISTALIZER},
                        .rowSpacer = hlDISTALIZERSpacer, .columns = kSections[4]});
    // Set here because buildSection gives titles no font. It has to follow the call above, which
    // creates lbTitle5; the other section titles get no font in this code.
    QFont titleFont;
    titleFont.setFamilies({QString::fromUtf8("Poppins")});
    titleFont.setPointSize(24);
    titleFont.setWeight(QFont::Normal);
    titleFont.setItalic(false);
    lbTitle5->setFont(titleFont);
    // ---- ADDITIONAL MODULES (no subtitle; a tighter title block) ----
    buildSection(this, {.frame = NAMED(frADDITIONALS), .frameLayout = {wfAddVL},
                        .titleFrame = NAMED(frADDITIONALS_Title), .titleLayout = {wfAddTitleVL},
                        .titleRow = wfAddTitleHL, .titleRowSpacing = 0, .titleColumn = wfAddLineVL,
                        .titleColumnSpacing = 1, .topLine = NAMED(line_23), .title = NAMED(lbTitle4),
                        .titleSpacer = wfAddTitleSpacer, .bottomLine = NAMED(line_24), .row = NAMED(hlAdditionals),
                        .rowSpacer = hlAdditionalsSpacer, .columns = kSections[5]});
#undef NAMED

    wfListSpacer = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
    wfListVL->addItem(wfListSpacer);
    // The six sections hold indexes 0 to 5, so index 6 is the spacer just added. As the only item
    // with a stretch factor it takes the spare height, and the sections keep their own. Adding a
    // section means raising this number.
    wfListVL->setStretch(6, 1);

    // Done once wfListVL is installed and filled; the scroll area then owns the contents widget
    // and all the sections in it.
    scrollAreaWorkFlows->setWidget(scrollAreaWidgetWorkFlows);
    wfDialogVL->addWidget(scrollAreaWorkFlows);
    wfPageVL->addWidget(frDialog);
    wfBottomSpacer = new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
    wfPageVL->addItem(wfBottomSpacer);
    // Index 1 is frDialog, between the top spacer at 0 and the bottom one at 2. Its stretch factor
    // gives it the spare height, leaving the two spacers at their hint of 0.
    wfPageVL->setStretch(1, 1);
    return pageWorkFlow;
}

// Sets every text that depends on the language and may be called again after a language change. It
// dereferences the members directly, so setupPageWorkFlow must have run.
void Ui_PageWorkFlow::retranslatePageWorkFlow()
{
    // For strings held in variables, which the extraction tool cannot see at the call; they are
    // marked with QT_TRANSLATE_NOOP where they are written. The context must be the same in both
    // places, or the lookup misses and the source text comes back.
    auto tr = [](const char* text) { return QCoreApplication::translate("MainWindow", text); };
    lbTitle1->setText(QCoreApplication::translate("MainWindow", "TOOTH BORNE"));
    label_28->setText(QCoreApplication::translate("MainWindow", "4 ARMS"));
    lbTitle2->setText(QCoreApplication::translate("MainWindow", "TOOTH BORNE"));
    label_27->setText(QCoreApplication::translate("MainWindow", "2 ARMS"));
    lbTitle6->setText(QCoreApplication::translate("MainWindow", "TOOTH BORNE"));
    label_44->setText(QCoreApplication::translate("MainWindow", "DISTALIZERS"));
    lbTitle3->setText(QCoreApplication::translate("MainWindow", "TAD SUPPORTED"));
    label_15->setText(QCoreApplication::translate("MainWindow", "EXPANDERS"));
    label_31->setText(QString());
    lbTitle5->setText(QCoreApplication::translate("MainWindow", "TAD SUPPORTED"));
    label_21->setText(QCoreApplication::translate("MainWindow", "DISTALIZERS"));
    label_32->setText(QString());
    lbTitle4->setText(QCoreApplication::translate("MainWindow", "ADDITIONAL MODULES"));

    // Holds source strings, translated in the loop below, so the array itself does not depend on
    // the language.
    struct Alignment {
        QCheckBox* box;
        const char* text;
        const char* toolTip;
    };
    // Local rather than static because it copies the box pointers as they are now; a static array
    // would keep those of the first call.
    const Alignment alignments[] = {
        {cbTADS_ScanBody, QT_TRANSLATE_NOOP("MainWindow", "Scan body"),
         QT_TRANSLATE_NOOP("MainWindow", "The upper model contain the Scan Body features")},
        {cbTADS_Heads, QT_TRANSLATE_NOOP("MainWindow", "TAD head"),
         QT_TRANSLATE_NOOP("MainWindow", "The upper model contain the heads of the TADs features")},
        {cbManualRings, QT_TRANSLATE_NOOP("MainWindow", "Manual"),
         QT_TRANSLATE_NOOP("MainWindow", "Manual positioning without feature identification")},
        {cbTADS_ScanBody_DIST, QT_TRANSLATE_NOOP("MainWindow", "Scan body"),
         QT_TRANSLATE_NOOP("MainWindow", "The upper model contain the Scan Body features")},
        {cbTADS_Heads_DIST, QT_TRANSLATE_NOOP("MainWindow", "TAD head"),
         QT_TRANSLATE_NOOP("MainWindow", "The upper model contain the heads of the TADs features")},
        {cbManualRings_DIST, QT_TRANSLATE_NOOP("MainWindow", "Manual"),
         QT_TRANSLATE_NOOP("MainWindow", "Manual positioning without feature identification")},
    };
    for (const Alignment& a : alignments) {
#if QT_CONFIG(tooltip)
        // Compiled only when Qt is built with tooltips; the text below is set either way.
        a.box->setToolTip(tr(a.toolTip));
#endif
        a.box->setText(tr(a.text));
    }
#if QT_CONFIG(statustip)
    cbTADS_ScanBody->setStatusTip(QString());
    cbTADS_ScanBody_DIST->setStatusTip(QString());
#endif

    // Covers every section through the same tables the build used, so members and texts cannot
    // drift apart.
    for (const SectionColumns& section : kSections) {
        for (std::size_t i = 0; i < section.count; ++i) {
            const SchemeColumn& c = section.columns[i];
            (this->*(c.button))->setText(QString());
            // Fixed captions, such as "K3158Dxx", were set during the build and are skipped.
            if (!c.captionFixed)
                (this->*(c.caption))->setText(tr(c.captionText));
            if (c.key) {
                QLabel* key = this->*(c.key);
#if QT_CONFIG(tooltip)
                // A null tooltip is left alone. For a non-null one, the first character is tested:
                // "" gives an empty tooltip without a lookup, and "K2923-00" is translated.
                if (c.keyToolTip)
                    key->setToolTip(*c.keyToolTip ? tr(c.keyToolTip) : QString());
#endif
                key->setText(QString());
            }
        }
    }
}
