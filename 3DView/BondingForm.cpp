/*
 * Builds a translucent panel from its generated form and a style sheet in the resources, and lets
 * one check box show or hide the chart. The two arch charts and the marked row are set by callers.
 * The mark is written into the label texts themselves, so each highlight call first strips what an
 * earlier one left.
 */
#include "BondingForm.h"

#include <QFile>
#include <QRegularExpression>

#include "ui_bondingform.h"

BondingForm::BondingForm(CustomOpenGLScene* owner) : QWidget(nullptr), ui(new Ui_BondingForm), scene(owner)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowOpacity(0.99);
    ui->setupUi(this);

    QFile style(QStringLiteral(":/styles/Resources/styles/quarnel_BondingForm.qss"));
    if (style.open(QIODevice::ReadOnly | QIODevice::Text)) setStyleSheet(QString::fromUtf8(style.readAll()));

    // Hidden by hand to match the unchecked box, since the slot runs only when the box changes.
    ui->frTable->hide();
    ui->frUpperTable->show();
    ui->frLowerTable->show();
    ui->frTable->setContentsMargins(0, 0, 0, 0);
    connect(ui->cbPositionsTable, &QCheckBox::toggled, this, &BondingForm::onToggleTableVisibility);
}

BondingForm::~BondingForm()
{
    delete ui;
}

void BondingForm::show(bool tableVisible)
{
    ui->cbPositionsTable->setChecked(tableVisible);
}

void BondingForm::onToggleTableVisibility(bool visible)
{
    ui->frTable->setVisible(visible);
}

void BondingForm::setTableVisibile(bool upper, bool visible)
{
    (upper ? ui->frUpperTable : ui->frLowerTable)->setVisible(visible);
    // Judged by the charts' own state, not by what is on screen: a chart shown
    // while the panel is collapsed or hidden is still part of it once expanded.
    const bool both = !ui->frUpperTable->isHidden() && !ui->frLowerTable->isHidden();
    ui->line->setVisible(both);
}

void BondingForm::highlight(bool upper, int row)
{
    styleArchTableRows(row, ui->headers(upper), ui->cells(upper));
}

void BondingForm::styleArchTableRows(int row, const std::array<QLabel*, 5>& headers,
                                     const std::array<std::array<QLabel*, 7>, 5>& rows)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    for (QLabel* header : headers) header->setStyleSheet(QStringLiteral("border: none;"));
    // Strips the markup from every cell of the arch before one row is wrapped again. Without this,
    // repeated calls would nest the markup; with it, a highlighted "5,5" first becomes plain
    // "5,5".
    for (const auto& cells : rows)
        for (QLabel* cell : cells) cell->setText(cell->text().remove(tags));
    // Tested after the reset, so a row such as -1 still clears the old highlight.
    if (row < 0 || row >= int(rows.size())) return;

    headers[size_t(row)]->setStyleSheet(QStringLiteral("border: 2px solid rgb(0, 100, 172); border-radius: 10px;"));
    for (QLabel* cell : rows[size_t(row)])
        cell->setText(QStringLiteral("<P><b><font color='#606060'>%1</font></b></P></br>").arg(cell->text()));
}
