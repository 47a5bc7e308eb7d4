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

namespace {

using Ui = Ui_PageWorkFlow;

// One column of a section's button row: the scheme button, its caption and, in
// the first five sections, the label with the key part offered with the
// appliance.
struct SchemeColumn {
    QVBoxLayout* Ui::*column;
    QToolButton* Ui::*button;
    const char* buttonName;
    QLabel* Ui::*caption;
    const char* captionName;
    const char* captionText;
    bool captionFixed;        // given once by setupPageWorkFlow, not translated
    QLabel* Ui::*key;         // nullptr: the column has no key label
    const char* keyName;
    const char* keyPicture;   // under ":/icons/Resources/Icons/"; nullptr: none
    const char* keyToolTip;   // nullptr: no tooltip set; "" an empty one
    int keyHeight;            // 21, or 10 for the thin ones
    bool keyPlain;            // neither scaled contents nor alignment
    bool frameSheet;          // carries the (button-neutral) QFrame style sheet
};

#define TR(text) QT_TRANSLATE_NOOP("MainWindow", text)

// Sections in layout order; a column list per section.
const SchemeColumn kRPE4[] = {
    {&Ui::colK3158D_TB, &Ui::tbK3158D_TB, "tbK3158D_TB", &Ui::lb_K3158_TB, "lb_K3158_TB", "K3158Dxx", true,
     &Ui::lb_K3158_TB_ICO, "lb_K3158_TB_ICO", "K2923.png", TR("K2923-00"), 21, false, false},
    {&Ui::colK3282D, &Ui::tbK3282D, "tbK3282D", &Ui::lb_K3282, "lb_K3282", "K3282-xxD", true,
     &Ui::tbK3282D_ICO, "tbK3282D_ICO", "K2914.png", TR("K2911-01"), 21, false, false},
    {&Ui::colK3158D, &Ui::tbK3158D, "tbK3158D", &Ui::lb_K3158, "lb_K3158", "K3158-xxD", true,
     &Ui::tbK3158DICO, "tbK3158DICO", "K2914.png", TR("K2911-01"), 21, false, false},
    {&Ui::colPlenkExpander, &Ui::tbPlenkExpander, "tbPlenkExpander", &Ui::lb_Expander, "lb_Expander",
     "Plenk\nExpander", true, &Ui::tbPlenkExpander_ICO, "tbPlenkExpander_ICO", "K2923.png", TR("K2923-00"), 21,
     false, false},
    {&Ui::colPlenkSelfExpander, &Ui::tbPlenkSelfExpander, "tbPlenkSelfExpander", &Ui::lb_SelfExpander,
     "lb_SelfExpander", "Plenk\nSelf Expander", true, &Ui::label_46, "label_46", nullptr, nullptr, 21, false, false},
    {&Ui::colK5541, &Ui::tbK5541, "tbK5541", &Ui::lb_K5541, "lb_K5541", "Plenk\nSelf Expander\nAnatomico", true,
     &Ui::lb_K5541_ICO, "lb_K5541_ICO", nullptr, nullptr, 10, false, false},
    {&Ui::colK3349D, &Ui::tbK3349D, "tbK3349D", &Ui::lb_K3349D, "lb_K3349D", "K3349-xxD", true,
     &Ui::lb_K3349D_ICO, "lb_K3349D_ICO", "K3349D_Key.png", "", 21, false, false},
    {&Ui::colK3296D, &Ui::tbK3296D, "tbK3296D", &Ui::lb_K3296, "lb_K3296", "K3296Dxx", true,
     &Ui::tbK3296_ICO, "tbK3296_ICO", "K2923.png", TR("K2923-00"), 21, false, false},
};
const SchemeColumn kRPE2[] = {
    {&Ui::colK4465D, &Ui::tbK4465D, "tbK4465D", &Ui::lb_K4465D, "lb_K4465D", "K4465-xxD", true,
     &Ui::lb_K4465D_ICO, "lb_K4465D_ICO", "K2923.png", TR("K2923-00"), 21, false, false},
    {&Ui::colK3177D, &Ui::tbK3177D, "tbK3177D", &Ui::lb_K3177D, "lb_K3177D", "K3177-xxD", true,
     &Ui::lb_K3177D_ICO, "lb_K3177D_ICO", "K2923.png", TR("K2923-00"), 21, false, false},
    {&Ui::colK3282D_2Arms, &Ui::tbK3282D_2Arms, "tbK3282D_2Arms", &Ui::lb_K3282D, "lb_K3282D", "K3282-xxD", true,
     &Ui::tbK3282D_2Arms_ICO, "tbK3282D_2Arms_ICO", "K2914.png", TR("K2911-01"), 21, false, false},
    {&Ui::colK3164D, &Ui::tbK3164D, "tbK3164D", &Ui::lb_K3164D, "lb_K3164D", "K3164-xxD", true,
     &Ui::tbK3164_ICO, "tbK3164_ICO", "K2923.png", TR("K2923-00"), 21, false, false},
    {&Ui::colK3296D_2Arms, &Ui::tbK3296D_2Arms, "tbK3296D_2Arms", &Ui::lb_K3296_2, "lb_K3296_2", "K3296Dxx", true,
     &Ui::tbK3296_ICO_2, "tbK3296_ICO_2", "K2923.png", TR("K2923-00"), 21, false, false},
};
const SchemeColumn kDistalizersTB[] = {
    {&Ui::colK5537_TB, &Ui::tbK5537_TB, "tbK5537_TB", &Ui::lb_K5537_TB, "lb_K5537_TB",
     TR("Mini Plenk\nSelf Expander"), false, &Ui::lb_K5537_TB_ICO, "lb_K5537_TB_ICO", nullptr, nullptr, 10, false,
     false},
};
const SchemeColumn kTADS[] = {
    {&Ui::colK3282D_TADS, &Ui::tbK3282D_TADS, "tbK3282D_TADS", &Ui::lb_K3282D_TADS, "lb_K3282D_TADS", "K3282-xxD",
     true, &Ui::lb_K3282D_TADS_ICO, "lb_K3282D_TADS_ICO", "K2914.png", TR("K2911-01"), 21, false, false},
    {&Ui::colK3282D_RUR_TADS, &Ui::tbK3282D_RUR_TADS, "tbK3282D_RUR_TADS", &Ui::lb_K3282D_RUR_TADS,
     "lb_K3282D_RUR_TADS", TR("PARLO\nK3282-xxD"), false, &Ui::lb_K3282D_RUR_TADS_ICO, "lb_K3282D_RUR_TADS_ICO",
     "K2914.png", TR("K2911-01"), 21, false, false},
    {&Ui::colK3349D_TADS, &Ui::tbK3349D_TADS, "tbK3349D_TADS", &Ui::lb_K3349D_TADS, "lb_K3349D_TADS", "K3349-xxD",
     true, &Ui::lb_K3349D_TADS_ICO, "lb_K3349D_TADS_ICO", "K3349D_Key.png", "", 21, false, false},
    {&Ui::colLoomsetTADS, &Ui::tbLoomsetTADS, "tbLoomsetTADS", &Ui::lb_LoomsetTADS, "lb_LoomsetTADS",
     "Loom Set\nTADS", true, &Ui::label_24, "label_24", nullptr, nullptr, 21, true, false},
};
const SchemeColumn kDistalizersTADS[] = {
    {&Ui::colPlenkDistalizer, &Ui::tbPlenkDistalizer, "tbPlenkDistalizer", &Ui::lb_PlenkDistalizer,
     "lb_PlenkDistalizer", "Plenk\nExpander", true, &Ui::lb_PlenkDistalizer_ICO, "lb_PlenkDistalizer_ICO",
     "K2923.png", TR("K2923-00"), 21, false, false},
    {&Ui::colPlenkSelfDistalizer, &Ui::tbPlenkSelfDistalizer, "tbPlenkSelfDistalizer", &Ui::lb_PlenkSelfDistalizer,
     "lb_PlenkSelfDistalizer", "Plenk\nSelf Expander", true, &Ui::lb_PlenkSelfDistalizer_ICO,
     "lb_PlenkSelfDistalizer_ICO", nullptr, nullptr, 21, false, false},
    {&Ui::colK5537_TADS, &Ui::tbK5537_TADS, "tbK5537_TADS", &Ui::lb_K5537_TADS, "lb_K5537_TADS",
     TR("Mini Plenk\nSelf Expander"), false, &Ui::lb_K5537_ICO, "lb_K5537_ICO", nullptr, nullptr, 21, false, false},
    {&Ui::colK3164D_TADS, &Ui::tbK3164D_TADS, "tbK3164D_TADS", &Ui::lb_K3164D_TADS, "lb_K3164D_TADS",
     TR("K4465-xxD"), false, &Ui::lb_K3164D_TADS_ICO, "lb_K3164D_TADS_ICO", "K2923.png", TR("K2923-00"), 21, false,
     false},
    {&Ui::colK3282D_K3164D_TADS, &Ui::tbK3282D_K3164D_TADS, "tbK3282D_K3164D_TADS", &Ui::lb_K3282D_K3164D_TADS,
     "lb_K3282D_K3164D_TADS", TR("K3282-xxD\nK4465-xxD"), false, &Ui::lb_K3282D_K3164D_TADS_ICO,
     "lb_K3282D_K3164D_TADS_ICO", "K2923-K2914.png", TR("K2911-01\nK2923-00"), 21, false, false},
};
const SchemeColumn kAdditionals[] = {
    {&Ui::colRetainer, &Ui::tbRetainer, "tbRetainer", &Ui::lb_Retainer, "lb_Retainer", "Tolvane", true, nullptr,
     nullptr, nullptr, nullptr, 0, false, false},
    {&Ui::colMelVO, &Ui::tbMelVO, "tbMelVO", &Ui::lb_Melvo, "lb_Melvo", "MELvO", true, nullptr, nullptr, nullptr,
     nullptr, 0, false, false},
    {&Ui::colLoomset, &Ui::tbLoomset, "tbLoomset", &Ui::lb_Loomset, "lb_Loomset", "Loom Set", true, nullptr, nullptr,
     nullptr, nullptr, 0, false, false},
    {&Ui::colFaceMask, &Ui::tbFaceMask, "tbFaceMask", &Ui::lbFaceMask, "lbFaceMask", TR("Face\nMask"), false,
     nullptr, nullptr, nullptr, nullptr, 0, false, false},
    {&Ui::colIndirectBonding, &Ui::tbIndirectBonding, "tbIndirectBonding", &Ui::lbIndirectBonding,
     "lbIndirectBonding", TR("Indirect\nBonding"), false, nullptr, nullptr, nullptr, nullptr, 0, false, true},
    {&Ui::colBracketTray, &Ui::tbBracketTray, "tbBracketTray", &Ui::lbBracketTray, "lbBracketTray",
     TR("Bracket\nTray"), false, nullptr, nullptr, nullptr, nullptr, 0, false, true},
    {&Ui::colDigitalDistalizer, &Ui::tbDigitalDistalizer, "tbDigitalDistalizer", &Ui::lbDigitalDistalizer,
     "lbDigitalDistalizer", TR("Digital\nDistalizer"), false, nullptr, nullptr, nullptr, nullptr, 0, false, true},
};

#undef TR

template <std::size_t N>
constexpr std::size_t count(const SchemeColumn (&)[N]) { return N; }

struct SectionColumns {
    const SchemeColumn* columns;
    std::size_t count;
};
const SectionColumns kSections[] = {
    {kRPE4, count(kRPE4)},     {kRPE2, count(kRPE2)}, {kDistalizersTB, count(kDistalizersTB)},
    {kTADS, count(kTADS)},     {kDistalizersTADS, count(kDistalizersTADS)},
    {kAdditionals, count(kAdditionals)},
};

QFrame* plainFrame(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
    return frame;
}

QFrame* sectionLine(QWidget* parent, const char* name)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setLineWidth(0);
    line->setMidLineWidth(2);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QLabel* titleLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setMaximumSize(QSize(QWIDGETSIZE_MAX, 30));
    label->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QVBoxLayout* vbox(QWidget* on, int spacing, bool zeroMargins)
{
    auto* layout = on ? new QVBoxLayout(on) : new QVBoxLayout();
    layout->setSpacing(spacing);
    if (zeroMargins)
        layout->setContentsMargins(0, 0, 0, 0);
    else if (on)
        layout->setContentsMargins(11, 11, 11, 11);
    return layout;
}

QHBoxLayout* hbox(QWidget* on, int spacing, bool zeroMargins)
{
    auto* layout = on ? new QHBoxLayout(on) : new QHBoxLayout();
    layout->setSpacing(spacing);
    if (zeroMargins)
        layout->setContentsMargins(0, 0, 0, 0);
    else if (on)
        layout->setContentsMargins(11, 11, 11, 11);
    return layout;
}

QCheckBox* alignmentBox(QWidget* parent, const char* name)
{
    auto* box = new QCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred));
    box->setMinimumSize(QSize(0, 0));
    box->setAutoExclusive(true);
    return box;
}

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
    for (std::size_t i = 0; i < section.count; ++i) {
        const SchemeColumn& c = section.columns[i];
        auto* column = new QVBoxLayout();
        column->setSpacing(6);
        ui->*(c.column) = column;

        auto* button = new QToolButton(parent);
        button->setObjectName(QString::fromLatin1(c.buttonName));
        button->setEnabled(true);
        button->setMinimumSize(QSize(90, 90));
        button->setMaximumSize(QSize(90, 90));
        if (c.frameSheet)
            button->setStyleSheet(QString::fromUtf8(
                ".QFrame{background-color: red; border: 1px solid black; border-radius: 10px;}"));
        button->setIconSize(QSize(90, 90));
        button->setCheckable(true);
        button->setChecked(false);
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

        if (c.key) {
            auto* key = new QLabel(parent);
            key->setObjectName(QString::fromLatin1(c.keyName));
            key->setMinimumSize(QSize(90, c.keyHeight));
            key->setMaximumSize(QSize(90, c.keyHeight));
            if (c.keyPicture)
                key->setPixmap(QPixmap(QStringLiteral(":/icons/Resources/Icons/") + QLatin1String(c.keyPicture)));
            if (!c.keyPlain) {
                key->setScaledContents(true);
                key->setAlignment(Qt::AlignCenter);
            }
            ui->*(c.key) = key;
            column->addWidget(key);
        }
        row->addLayout(column);
    }
}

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
    scrollAreaWorkFlows->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollAreaWorkFlows->setWidgetResizable(true);
    scrollAreaWidgetWorkFlows = new QWidget();
    scrollAreaWidgetWorkFlows->setObjectName("scrollAreaWidgetWorkFlows");
    scrollAreaWidgetWorkFlows->setGeometry(QRect(0, 0, 842, 1224));
    wfListVL = vbox(scrollAreaWidgetWorkFlows, 6, false);
    QWidget* list = scrollAreaWidgetWorkFlows;

    // ---- TOOTH BORNE / 4 ARMS ----
    frRPE4 = plainFrame(list, "frRPE4");
    wfRPE4VL = vbox(frRPE4, 3, true);
    frRPE4_Title = plainFrame(frRPE4, "frRPE4_Title");
    wfRPE4TitleVL = vbox(frRPE4_Title, 0, true);
    wfRPE4TitleHL = hbox(nullptr, 10, false);
    wfRPE4LineVL = vbox(nullptr, 0, false);
    line_25 = sectionLine(frRPE4_Title, "line_25");
    wfRPE4LineVL->addWidget(line_25);
    lbTitle1 = titleLabel(frRPE4_Title, "lbTitle1");
    wfRPE4LineVL->addWidget(lbTitle1);
    wfRPE4TitleHL->addLayout(wfRPE4LineVL);
    label_28 = new QLabel(frRPE4_Title);
    label_28->setObjectName("label_28");
    label_28->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    wfRPE4TitleHL->addWidget(label_28);
    wfRPE4TitleSpacer = new QSpacerItem(100, 20, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
    wfRPE4TitleHL->addItem(wfRPE4TitleSpacer);
    wfRPE4TitleVL->addLayout(wfRPE4TitleHL);
    line_26 = sectionLine(frRPE4_Title, "line_26");
    wfRPE4TitleVL->addWidget(line_26);
    wfRPE4VL->addWidget(frRPE4_Title);
    hl4Arms = hbox(nullptr, 6, false);
    hl4Arms->setObjectName("hl4Arms");
    buildColumns(this, frRPE4, hl4Arms, kSections[0]);
    hl4ArmsSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    hl4Arms->addItem(hl4ArmsSpacer);
    wfRPE4VL->addLayout(hl4Arms);
    wfListVL->addWidget(frRPE4);

    // ---- TOOTH BORNE / 2 ARMS ----
    frRPE2 = plainFrame(list, "frRPE2");
    hlAdditionals_2 = vbox(frRPE2, 3, true);
    hlAdditionals_2->setObjectName("hlAdditionals_2");
    frRPE2_Title = plainFrame(frRPE2, "frRPE2_Title");
    wfRPE2TitleVL = vbox(frRPE2_Title, 0, true);
    wfRPE2TitleHL = hbox(nullptr, 10, false);
    wfRPE2LineVL = vbox(nullptr, 0, false);
    line_20 = sectionLine(frRPE2_Title, "line_20");
    wfRPE2LineVL->addWidget(line_20);
    lbTitle2 = titleLabel(frRPE2_Title, "lbTitle2");
    wfRPE2LineVL->addWidget(lbTitle2);
    wfRPE2TitleHL->addLayout(wfRPE2LineVL);
    label_27 = new QLabel(frRPE2_Title);
    label_27->setObjectName("label_27");
    label_27->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    wfRPE2TitleHL->addWidget(label_27);
    wfRPE2TitleSpacer = new QSpacerItem(100, 20, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
    wfRPE2TitleHL->addItem(wfRPE2TitleSpacer);
    wfRPE2TitleVL->addLayout(wfRPE2TitleHL);
    line_22 = sectionLine(frRPE2_Title, "line_22");
    wfRPE2TitleVL->addWidget(line_22);
    hlAdditionals_2->addWidget(frRPE2_Title);
    hl2Arms = hbox(nullptr, 6, false);
    hl2Arms->setObjectName("hl2Arms");
    buildColumns(this, frRPE2, hl2Arms, kSections[1]);
    hl2ArmsSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    hl2Arms->addItem(hl2ArmsSpacer);
    hlAdditionals_2->addLayout(hl2Arms);
    wfListVL->addWidget(frRPE2);

    // ---- TOOTH BORNE / DISTALIZERS ----
    frDISTALIZER_TB = plainFrame(list, "frDISTALIZER_TB");
    hlAdditionals_3 = vbox(frDISTALIZER_TB, 3, true);
    hlAdditionals_3->setObjectName("hlAdditionals_3");
    frDITALIZER_TB_Title = plainFrame(frDISTALIZER_TB, "frDITALIZER_TB_Title");
    wfDistTBTitleVL = vbox(frDITALIZER_TB_Title, 0, true);
    wfDistTBTitleHL = hbox(nullptr, 10, false);
    wfDistTBLineVL = vbox(nullptr, 0, false);
    line_50 = sectionLine(frDITALIZER_TB_Title, "line_50");
    wfDistTBLineVL->addWidget(line_50);
    lbTitle6 = titleLabel(frDITALIZER_TB_Title, "lbTitle6");
    wfDistTBLineVL->addWidget(lbTitle6);
    wfDistTBTitleHL->addLayout(wfDistTBLineVL);
    label_44 = new QLabel(frDITALIZER_TB_Title);
    label_44->setObjectName("label_44");
    label_44->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    wfDistTBTitleHL->addWidget(label_44);
    wfDistTBTitleSpacer = new QSpacerItem(100, 20, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
    wfDistTBTitleHL->addItem(wfDistTBTitleSpacer);
    wfDistTBTitleVL->addLayout(wfDistTBTitleHL);
    line_51 = sectionLine(frDITALIZER_TB_Title, "line_51");
    wfDistTBTitleVL->addWidget(line_51);
    hlAdditionals_3->addWidget(frDITALIZER_TB_Title);
    hl2DISTALIZER_TB = hbox(nullptr, 6, false);
    hl2DISTALIZER_TB->setObjectName("hl2DISTALIZER_TB");
    buildColumns(this, frDISTALIZER_TB, hl2DISTALIZER_TB, kSections[2]);
    hl2DistTBSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    hl2DISTALIZER_TB->addItem(hl2DistTBSpacer);
    hlAdditionals_3->addLayout(hl2DISTALIZER_TB);
    wfListVL->addWidget(frDISTALIZER_TB);

    // ---- TAD SUPPORTED / EXPANDERS ----
    frTADS = plainFrame(list, "frTADS");
    wfTADSVL = vbox(frTADS, 3, true);
    frTADS_Title = plainFrame(frTADS, "frTADS_Title");
    wfTADSTitleVL = vbox(frTADS_Title, 0, true);
    wfTADSTitleHL = hbox(nullptr, 10, false);
    wfTADSLineVL = vbox(nullptr, 0, false);
    line_15 = sectionLine(frTADS_Title, "line_15");
    wfTADSLineVL->addWidget(line_15);
    lbTitle3 = titleLabel(frTADS_Title, "lbTitle3");
    wfTADSLineVL->addWidget(lbTitle3);
    wfTADSTitleHL->addLayout(wfTADSLineVL);
    label_15 = new QLabel(frTADS_Title);
    label_15->setObjectName("label_15");
    wfTADSTitleHL->addWidget(label_15);
    label_31 = new QLabel(frTADS_Title);
    label_31->setObjectName("label_31");
    wfTADSTitleHL->addWidget(label_31);
    frameTADSAligments = plainFrame(frTADS_Title, "frameTADSAligments");
    wfTADSAlignHL = hbox(frameTADSAligments, 30, true);
    cbTADS_ScanBody = alignmentBox(frameTADSAligments, "cbTADS_ScanBody");
    wfTADSAlignHL->addWidget(cbTADS_ScanBody);
    cbTADS_Heads = alignmentBox(frameTADSAligments, "cbTADS_Heads");
    wfTADSAlignHL->addWidget(cbTADS_Heads);
    cbManualRings = alignmentBox(frameTADSAligments, "cbManualRings");
    wfTADSAlignHL->addWidget(cbManualRings);
    wfTADSTitleHL->addWidget(frameTADSAligments);
    wfTADSTitleSpacer = new QSpacerItem(0, 20, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
    wfTADSTitleHL->addItem(wfTADSTitleSpacer);
    wfTADSTitleVL->addLayout(wfTADSTitleHL);
    line_19 = sectionLine(frTADS_Title, "line_19");
    wfTADSTitleVL->addWidget(line_19);
    wfTADSVL->addWidget(frTADS_Title);
    scrollAreaTADS = rowScrollArea(frTADS, "scrollAreaTADS");
    scrollAreaWidgetTADSContents = new QWidget();
    scrollAreaWidgetTADSContents->setObjectName("scrollAreaWidgetTADSContents");
    scrollAreaWidgetTADSContents->setGeometry(QRect(0, 0, 816, 163));
    hlTADS = hbox(scrollAreaWidgetTADSContents, 6, true);
    buildColumns(this, scrollAreaWidgetTADSContents, hlTADS, kSections[3]);
    hlTADSSpacer = new QSpacerItem(3, 17, QSizePolicy::Expanding, QSizePolicy::Minimum);
    hlTADS->addItem(hlTADSSpacer);
    scrollAreaTADS->setWidget(scrollAreaWidgetTADSContents);
    wfTADSVL->addWidget(scrollAreaTADS);
    wfListVL->addWidget(frTADS);

    // ---- TAD SUPPORTED / DISTALIZERS (no title frame of its own) ----
    frDISTALIZER_Title = plainFrame(list, "frDISTALIZER_Title");
    wfDistVL = vbox(frDISTALIZER_Title, 0, true);
    wfDistTitleHL = hbox(nullptr, 10, false);
    wfDistLineVL = vbox(nullptr, 0, false);
    line_33 = sectionLine(frDISTALIZER_Title, "line_33");
    wfDistLineVL->addWidget(line_33);
    lbTitle5 = titleLabel(frDISTALIZER_Title, "lbTitle5");
    QFont titleFont;
    titleFont.setFamilies({QString::fromUtf8("Poppins")});
    titleFont.setPointSize(24);
    titleFont.setWeight(QFont::Normal);
    titleFont.setItalic(false);
    lbTitle5->setFont(titleFont);
    wfDistLineVL->addWidget(lbTitle5);
    wfDistTitleHL->addLayout(wfDistLineVL);
    label_21 = new QLabel(frDISTALIZER_Title);
    label_21->setObjectName("label_21");
    wfDistTitleHL->addWidget(label_21);
    label_32 = new QLabel(frDISTALIZER_Title);
    label_32->setObjectName("label_32");
    wfDistTitleHL->addWidget(label_32);
    frameDISTALIZERAligments = plainFrame(frDISTALIZER_Title, "frameDISTALIZERAligments");
    wfDistAlignHL = hbox(frameDISTALIZERAligments, 30, true);
    cbTADS_ScanBody_DIST = alignmentBox(frameDISTALIZERAligments, "cbTADS_ScanBody_DIST");
    wfDistAlignHL->addWidget(cbTADS_ScanBody_DIST);
    cbTADS_Heads_DIST = alignmentBox(frameDISTALIZERAligments, "cbTADS_Heads_DIST");
    wfDistAlignHL->addWidget(cbTADS_Heads_DIST);
    cbManualRings_DIST = alignmentBox(frameDISTALIZERAligments, "cbManualRings_DIST");
    wfDistAlignHL->addWidget(cbManualRings_DIST);
    wfDistTitleHL->addWidget(frameDISTALIZERAligments);
    wfDistTitleSpacer = new QSpacerItem(0, 20, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
    wfDistTitleHL->addItem(wfDistTitleSpacer);
    wfDistVL->addLayout(wfDistTitleHL);
    line_34 = sectionLine(frDISTALIZER_Title, "line_34");
    wfDistVL->addWidget(line_34);
    scrollAreaDISTALIZER = rowScrollArea(frDISTALIZER_Title, "scrollAreaDISTALIZER");
    scrollAreaWidgetDISTALIZERSContents = new QWidget();
    scrollAreaWidgetDISTALIZERSContents->setObjectName("scrollAreaWidgetDISTALIZERSContents");
    scrollAreaWidgetDISTALIZERSContents->setGeometry(QRect(0, 0, 816, 163));
    hlDISTALIZER = hbox(scrollAreaWidgetDISTALIZERSContents, 6, true);
    buildColumns(this, scrollAreaWidgetDISTALIZERSContents, hlDISTALIZER, kSections[4]);
    hlDISTALIZERSpacer = new QSpacerItem(3, 17, QSizePolicy::Expanding, QSizePolicy::Minimum);
    hlDISTALIZER->addItem(hlDISTALIZERSpacer);
    scrollAreaDISTALIZER->setWidget(scrollAreaWidgetDISTALIZERSContents);
    wfDistVL->addWidget(scrollAreaDISTALIZER);
    wfListVL->addWidget(frDISTALIZER_Title);

    // ---- ADDITIONAL MODULES ----
    frADDITIONALS = plainFrame(list, "frADDITIONALS");
    wfAddVL = vbox(frADDITIONALS, 3, true);
    frADDITIONALS_Title = plainFrame(frADDITIONALS, "frADDITIONALS_Title");
    wfAddTitleVL = vbox(frADDITIONALS_Title, 0, true);
    wfAddTitleHL = hbox(nullptr, 0, false);
    wfAddLineVL = vbox(nullptr, 1, false);
    line_23 = sectionLine(frADDITIONALS_Title, "line_23");
    wfAddLineVL->addWidget(line_23);
    lbTitle4 = titleLabel(frADDITIONALS_Title, "lbTitle4");
    wfAddLineVL->addWidget(lbTitle4);
    wfAddTitleHL->addLayout(wfAddLineVL);
    wfAddTitleSpacer = new QSpacerItem(100, 20, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
    wfAddTitleHL->addItem(wfAddTitleSpacer);
    wfAddTitleVL->addLayout(wfAddTitleHL);
    line_24 = sectionLine(frADDITIONALS_Title, "line_24");
    wfAddTitleVL->addWidget(line_24);
    wfAddVL->addWidget(frADDITIONALS_Title);
    hlAdditionals = hbox(nullptr, 6, false);
    hlAdditionals->setObjectName("hlAdditionals");
    buildColumns(this, frADDITIONALS, hlAdditionals, kSections[5]);
    hlAdditionalsSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    hlAdditionals->addItem(hlAdditionalsSpacer);
    wfAddVL->addLayout(hlAdditionals);
    wfListVL->addWidget(frADDITIONALS);

    wfListSpacer = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
    wfListVL->addItem(wfListSpacer);
    wfListVL->setStretch(6, 1);

    scrollAreaWorkFlows->setWidget(scrollAreaWidgetWorkFlows);
    wfDialogVL->addWidget(scrollAreaWorkFlows);
    wfPageVL->addWidget(frDialog);
    wfBottomSpacer = new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
    wfPageVL->addItem(wfBottomSpacer);
    wfPageVL->setStretch(1, 1);
    return pageWorkFlow;
}

void Ui_PageWorkFlow::retranslatePageWorkFlow()
{
    auto tr = [](const char* text) { return QCoreApplication::translate("MainWindow", text); };
    lbTitle1->setText(tr("TOOTH BORNE"));
    label_28->setText(tr("4 ARMS"));
    lbTitle2->setText(tr("TOOTH BORNE"));
    label_27->setText(tr("2 ARMS"));
    lbTitle6->setText(tr("TOOTH BORNE"));
    label_44->setText(tr("DISTALIZERS"));
    lbTitle3->setText(tr("TAD SUPPORTED"));
    label_15->setText(tr("EXPANDERS"));
    label_31->setText(QString());
    lbTitle5->setText(tr("TAD SUPPORTED"));
    label_21->setText(tr("DISTALIZERS"));
    label_32->setText(QString());
    lbTitle4->setText(tr("ADDITIONAL MODULES"));

    struct Alignment {
        QCheckBox* box;
        const char* text;
        const char* toolTip;
    };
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
        a.box->setToolTip(tr(a.toolTip));
#endif
        a.box->setText(tr(a.text));
    }
#if QT_CONFIG(statustip)
    cbTADS_ScanBody->setStatusTip(QString());
    cbTADS_ScanBody_DIST->setStatusTip(QString());
#endif

    for (const SectionColumns& section : kSections) {
        for (std::size_t i = 0; i < section.count; ++i) {
            const SchemeColumn& c = section.columns[i];
            (this->*(c.button))->setText(QString());
            if (!c.captionFixed)
                (this->*(c.caption))->setText(tr(c.captionText));
            if (c.key) {
                QLabel* key = this->*(c.key);
#if QT_CONFIG(tooltip)
                if (c.keyToolTip)
                    key->setToolTip(*c.keyToolTip ? tr(c.keyToolTip) : QString());
#endif
                key->setText(QString());
            }
        }
    }
}
