/*
 * Builds the bracket positions panel: a check box above two charts, one per arch, separated by a
 * line. Constant tables of member pointers tie each chart position to a named member of the form,
 * so buildChart can fill the members in loops and headers() and cells() can read them back through
 * the same tables. setupUi creates every widget under a Qt parent and ends with retranslateUi, so
 * it has to run before the other methods are used.
 */
#include "ui_bondingform.h"

#include <QCoreApplication>
#include <QSpacerItem>

#include "BracketHeightText.h"

namespace {

using Label = QLabel* Ui_BondingForm::*;
using Row = std::array<Label, 7>;

// Element r is the header of chart row r, in the letter order of kRowLetters; the two must stay in
// step, or a member would point at a label with another row's letter.
constexpr std::array<Label, 5> kUpperHeaders = {&Ui_BondingForm::tbTabUA, &Ui_BondingForm::tbTabUB,
                                                &Ui_BondingForm::tbTabUC, &Ui_BondingForm::tbTabUD,
                                                &Ui_BondingForm::tbTabUE};
constexpr std::array<Label, 5> kLowerHeaders = {&Ui_BondingForm::tbTabLA, &Ui_BondingForm::tbTabLB,
                                                &Ui_BondingForm::tbTabLC, &Ui_BondingForm::tbTabLD,
                                                &Ui_BondingForm::tbTabLE};
// Indexed by row, then by cell index, which is the digit ending the member's name: [1][3] is
// lbUB3. buildChart writes through this table and cells() reads through it, so an entry out of
// place would hand callers the wrong label.
constexpr std::array<Row, 5> kUpperCells = {{
    {&Ui_BondingForm::lbUA0, &Ui_BondingForm::lbUA1, &Ui_BondingForm::lbUA2, &Ui_BondingForm::lbUA3,
     &Ui_BondingForm::lbUA4, &Ui_BondingForm::lbUA5, &Ui_BondingForm::lbUA6},
    {&Ui_BondingForm::lbUB0, &Ui_BondingForm::lbUB1, &Ui_BondingForm::lbUB2, &Ui_BondingForm::lbUB3,
     &Ui_BondingForm::lbUB4, &Ui_BondingForm::lbUB5, &Ui_BondingForm::lbUB6},
    {&Ui_BondingForm::lbUC0, &Ui_BondingForm::lbUC1, &Ui_BondingForm::lbUC2, &Ui_BondingForm::lbUC3,
     &Ui_BondingForm::lbUC4, &Ui_BondingForm::lbUC5, &Ui_BondingForm::lbUC6},
    {&Ui_BondingForm::lbUD0, &Ui_BondingForm::lbUD1, &Ui_BondingForm::lbUD2, &Ui_BondingForm::lbUD3,
     &Ui_BondingForm::lbUD4, &Ui_BondingForm::lbUD5, &Ui_BondingForm::lbUD6},
    {&Ui_BondingForm::lbUE0, &Ui_BondingForm::lbUE1, &Ui_BondingForm::lbUE2, &Ui_BondingForm::lbUE3,
     &Ui_BondingForm::lbUE4, &Ui_BondingForm::lbUE5, &Ui_BondingForm::lbUE6},
}};
constexpr std::array<Row, 5> kLowerCells = {{
    {&Ui_BondingForm::lbLA0, &Ui_BondingForm::lbLA1, &Ui_BondingForm::lbLA2, &Ui_BondingForm::lbLA3,
     &Ui_BondingForm::lbLA4, &Ui_BondingForm::lbLA5, &Ui_BondingForm::lbLA6},
    {&Ui_BondingForm::lbLB0, &Ui_BondingForm::lbLB1, &Ui_BondingForm::lbLB2, &Ui_BondingForm::lbLB3,
     &Ui_BondingForm::lbLB4, &Ui_BondingForm::lbLB5, &Ui_BondingForm::lbLB6},
    {&Ui_BondingForm::lbLC0, &Ui_BondingForm::lbLC1, &Ui_BondingForm::lbLC2, &Ui_BondingForm::lbLC3,
     &Ui_BondingForm::lbLC4, &Ui_BondingForm::lbLC5, &Ui_BondingForm::lbLC6},
    {&Ui_BondingForm::lbLD0, &Ui_BondingForm::lbLD1, &Ui_BondingForm::lbLD2, &Ui_BondingForm::lbLD3,
     &Ui_BondingForm::lbLD4, &Ui_BondingForm::lbLD5, &Ui_BondingForm::lbLD6},
    {&Ui_BondingForm::lbLE0, &Ui_BondingForm::lbLE1, &Ui_BondingForm::lbLE2, &Ui_BondingForm::lbLE3,
     &Ui_BondingForm::lbLE4, &Ui_BondingForm::lbLE5, &Ui_BondingForm::lbLE6},
}};
// Tooth pictures by tooth index from the midline (element 0 is tooth 1).
constexpr std::array<Label, 7> kUpperTeeth = {&Ui_BondingForm::lbBU1, &Ui_BondingForm::lbBU2, &Ui_BondingForm::lbBU3,
                                              &Ui_BondingForm::lbBU4, &Ui_BondingForm::lbBU5, &Ui_BondingForm::lbBU6,
                                              &Ui_BondingForm::lbBU7};
constexpr std::array<Label, 7> kLowerTeeth = {&Ui_BondingForm::lbBL1, &Ui_BondingForm::lbBL2, &Ui_BondingForm::lbBL3,
                                              &Ui_BondingForm::lbBL4, &Ui_BondingForm::lbBL5, &Ui_BondingForm::lbBL6,
                                              &Ui_BondingForm::lbBL7};

// The array also holds the terminating null, so its size is 6; loops over the rows must stop at 5.
constexpr char kRowLetters[] = "ABCDE";

// The label belongs to the given parent from the start, but the caller still has to put it into a
// layout.
QLabel* centredLabel(QWidget* parent, const QString& name, const QString& text = QString())
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setText(text);
    return label;
}

// The label stays 20 x 20 whatever the grid cell offers, and a pixmap set on it is stretched to
// that square without keeping its proportions. No pixmap is set here.
QLabel* toothPicture(QWidget* parent, const QString& name)
{
    QLabel* label = centredLabel(parent, name);
    label->setFixedSize(20, 20);
    label->setScaledContents(true);
    return label;
}

// One arch's chart on its frame: the five rows of headers and heights in grid rows
// 1..5, the tooth pictures in row `pictureRow` (columns 1..7, tooth 7 first).
void buildChart(Ui_BondingForm& ui, QFrame* frame, QGridLayout* grid, bool upper, int pictureRow)
{
    // The arch letter goes into the object names, which therefore match the member names: arch U,
    // row B, index 3 gives "lbUB3".
    const QChar arch = upper ? QLatin1Char('U') : QLatin1Char('L');
    const auto& headers = upper ? kUpperHeaders : kLowerHeaders;
    const auto& cells = upper ? kUpperCells : kLowerCells;
    // Chart row r goes to grid row r + 1, which leaves grid row 0 free: the upper chart puts its
    // caption there, the lower chart its tooth pictures.
    for (int r = 0; r < 5; ++r) {
        const QChar letter = QLatin1Char(kRowLetters[r]);
        QLabel* header = centredLabel(frame, QStringLiteral("tbTab%1%2").arg(arch).arg(letter), QString(letter));
        // The subscript binds before the member access, so the table element is picked first and
        // then applied to ui.
        ui.*headers[size_t(r)] = header;
        grid->addWidget(header, r + 1, 0);
        // Column 0 is taken by the header, so cell i stands in column i + 1: cell 0 in column 1
        // and cell 6 in column 7.
        for (int i = 0; i < 7; ++i) {
            QLabel* cell = centredLabel(frame, QStringLiteral("lb%1%2%3").arg(arch).arg(letter).arg(i),
                                        bracketheights::cellText(upper, r, i));
            ui.*cells[size_t(r)][size_t(i)] = cell;
            grid->addWidget(cell, r + 1, i + 1);
        }
    }
    const auto& teeth = upper ? kUpperTeeth : kLowerTeeth;
    for (int c = 1; c <= 7; ++c) {
        // Column 1 gives tooth 7 and column 7 gives tooth 1. This keeps each picture in line with
        // its heights: column 3 holds cell 2, which is tooth 7 - 2 = 5, and 8 - 3 is 5 as well.
        const int tooth = 8 - c;
        QLabel* picture = toothPicture(frame, QStringLiteral("lbB%1%2").arg(arch).arg(tooth));
        // The picture tables start at tooth 1, hence the index one lower than the tooth number.
        ui.*teeth[size_t(tooth - 1)] = picture;
        grid->addWidget(picture, pictureRow, c, Qt::AlignCenter);
    }
}

}  // namespace

// Call it once per panel, with a non-null widget that has no layout yet, since a Qt widget accepts
// just one.
void Ui_BondingForm::setupUi(QWidget* BondingForm)
{
    // A name the caller has already given the panel is kept.
    if (BondingForm->objectName().isEmpty()) BondingForm->setObjectName(QStringLiteral("BondingForm"));
    BondingForm->resize(255, 340);

    verticalLayout = new QVBoxLayout(BondingForm);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    // This spacer and its twin after the check box share the spare width equally and keep the box
    // centred.
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    cbPositionsTable = new QCheckBox(BondingForm);
    cbPositionsTable->setObjectName(QStringLiteral("cbPositionsTable"));
    cbPositionsTable->setChecked(false);
    horizontalLayout->addWidget(cbPositionsTable);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addLayout(horizontalLayout);

    frTable = new QFrame(BondingForm);
    frTable->setObjectName(QStringLiteral("frTable"));
    frTable->setFrameShape(QFrame::NoFrame);
    verticalLayout_2 = new QVBoxLayout(frTable);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));

    frUpperTable = new QFrame(frTable);
    frUpperTable->setObjectName(QStringLiteral("frUpperTable"));
    gridLayout_28 = new QGridLayout(frUpperTable);
    gridLayout_28->setObjectName(QStringLiteral("gridLayout_28"));
    lbUpperJaw = centredLabel(frUpperTable, QStringLiteral("lbUpperJaw"));
    // The caption spans all 8 columns: the header column and the seven teeth.
    gridLayout_28->addWidget(lbUpperJaw, 0, 0, 1, 8);
    // The upper tooth pictures go below the heights in row 6 and the lower ones above theirs in
    // row 0, so the two rows of teeth face each other across the line.
    buildChart(*this, frUpperTable, gridLayout_28, true, 6);
    verticalLayout_2->addWidget(frUpperTable);

    line = new QFrame(frTable);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    verticalLayout_2->addWidget(line);

    frLowerTable = new QFrame(frTable);
    frLowerTable->setObjectName(QStringLiteral("frLowerTable"));
    gridLayout = new QGridLayout(frLowerTable);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    buildChart(*this, frLowerTable, gridLayout, false, 0);
    lbLowerJaw = centredLabel(frLowerTable, QStringLiteral("lbLowerJaw"));
    // Row 6 is free here, because the pictures use row 0 and the heights rows 1 to 5.
    gridLayout->addWidget(lbLowerJaw, 6, 0, 1, 8);
    verticalLayout_2->addWidget(frLowerTable);

    verticalLayout->addWidget(frTable);
    // Takes up the spare height, so the charts stay together at the top when the panel grows.
    verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // Comes last because it dereferences the check box and both captions.
    retranslateUi(BondingForm);
}

// Can be called again after a change of language; it changes texts only and ignores its argument.
void Ui_BondingForm::retranslateUi(QWidget*)
{
    cbPositionsTable->setText(QCoreApplication::translate("BondingForm", "Brackets positions table"));
    lbUpperJaw->setText(QCoreApplication::translate("BondingForm", "Upper arch"));
    lbLowerJaw->setText(QCoreApplication::translate("BondingForm", "Lower arch"));
}

// Returns a copy of the pointers, not of the labels; before setupUi they are all null.
std::array<QLabel*, 5> Ui_BondingForm::headers(bool upper) const
{
    std::array<QLabel*, 5> out{};
    const auto& members = upper ? kUpperHeaders : kLowerHeaders;
    for (size_t r = 0; r < out.size(); ++r) out[r] = this->*members[r];
    return out;
}

// Walks the same table that buildChart filled the members through, so element [r][i] is the label
// in grid row r + 1, column i + 1.
std::array<std::array<QLabel*, 7>, 5> Ui_BondingForm::cells(bool upper) const
{
    std::array<std::array<QLabel*, 7>, 5> out{};
    const auto& members = upper ? kUpperCells : kLowerCells;
    for (size_t r = 0; r < out.size(); ++r)
        for (size_t i = 0; i < out[r].size(); ++i) out[r][i] = this->*members[r][i];
    return out;
}
