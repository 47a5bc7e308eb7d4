/*
 * Builds the widget tree of the order page and fills in its fixed captions. setupPagePyrelle()
 * stacks a logo row, a two-column grid and a stretching spacer, and stores each part in a member
 * of the struct, which outside code uses to reach the fields. retranslatePagePyrelle() writes
 * through those same members, so it may run only after setup, and again whenever the language
 * changes. The captions it sets are kept apart from the order's own values (type, price, id and
 * state), which it leaves alone.
 */
#include "ui_pagepyrelle.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

#include "autoselectcombobox.h"
#include "ui_lines.h"
#include "ui_formparts.h"

namespace {

// Shared by the price caption, the price and the status heading, so the three keep the same size.
// The QLabel selector limits the rule to labels.
const char* const kBigLabel = "QLabel { font-size: 13pt; }\n";


}  // namespace

// The caller must give the returned page a parent or delete it. The other widgets are its children
// and go with it, after which the members dangle, since they are plain pointers that own nothing.
// A second call builds another page and redirects the members to that one.
QWidget* Ui_PagePyrelle::setupPagePyrelle()
{
    pagePyrelle = new QWidget();
    pagePyrelle->setObjectName("pagePyrelle");
    pyrelleVL = new QVBoxLayout(pagePyrelle);
    pyrelleVL->setSpacing(6);
    pyrelleVL->setObjectName("pyrelleVL");
    // Only the top margin is fixed, at 12. The margins the style supplied are read first and
    // passed back, because setContentsMargins() replaces all four sides at once.
    const QMargins style = pyrelleVL->contentsMargins();
    pyrelleVL->setContentsMargins(style.left(), 12, style.right(), style.bottom());

    pyrelleLogoHL = new QHBoxLayout();
    pyrelleLogoHL->setSpacing(6);
    pyrelleLogoHL->setContentsMargins(0, 0, 0, 0);
    pyrelleLogoHL->setObjectName("pyrelleLogoHL");
    lbPyrelle = formparts::label(pagePyrelle, "lbPyrelle");
    // Equal minimum and maximum sizes pin the label at 75 by 30, and setScaledContents() below
    // fits the picture to that box whatever its own size. A picture of other proportions than 5 to
    // 2 would be distorted.
    lbPyrelle->setMinimumSize(QSize(75, 30));
    lbPyrelle->setMaximumSize(QSize(75, 30));
    lbPyrelle->setPixmap(QPixmap(QStringLiteral(":/Images/Resources/Images/Pyrelle_white.png")));
    lbPyrelle->setScaledContents(true);
    pyrelleLogoHL->addWidget(lbPyrelle);
    // Takes up the rest of the row's width, which keeps the logo at the leading edge.
    pyrelleLogoSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    pyrelleLogoHL->addItem(pyrelleLogoSpacer);
    pyrelleVL->addLayout(pyrelleLogoHL);

    pyrelleGrid = new QGridLayout();
    pyrelleGrid->setSpacing(6);
    pyrelleGrid->setContentsMargins(0, 0, 0, 0);
    pyrelleGrid->setObjectName("pyrelleGrid");

    lbPyrelleOrderTitle = formparts::label(pagePyrelle, "lbPyrelleOrderTitle");
    // Row 0, column 0, one row high and two columns wide. Headings, separator lines and the submit
    // button span both columns this way, while the other rows put a caption in column 0 and its
    // value in column 1.
    pyrelleGrid->addWidget(lbPyrelleOrderTitle, 0, 0, 1, 2);
    line_59 = formparts::makeLine(pagePyrelle, "line_59", QFrame::HLine);
    pyrelleGrid->addWidget(line_59, 1, 0, 1, 2);

    lbPyrelleProject = formparts::label(pagePyrelle, "lbPyrelleProject");
    pyrelleGrid->addWidget(lbPyrelleProject, 2, 0);
    lbPyrelleOrderType = formparts::label(pagePyrelle, "lbPyrelleOrderType");
    // Initial text, set here untranslated. Retranslating does not touch this label, so a type
    // written later survives a language change.
    lbPyrelleOrderType->setText(QStringLiteral("ptype"));
    pyrelleGrid->addWidget(lbPyrelleOrderType, 2, 1);

    lbPyrelleProjectName = formparts::label(pagePyrelle, "lbPyrelleProjectName");
    pyrelleGrid->addWidget(lbPyrelleProjectName, 3, 0);
    lePyrelleOrderName = new QLineEdit(pagePyrelle);
    lePyrelleOrderName->setObjectName("lePyrelleOrderName");
    lePyrelleOrderName->setInputMask(QString());
    pyrelleGrid->addWidget(lePyrelleOrderName, 3, 1);

    lbPyrelleTubes = formparts::label(pagePyrelle, "lbPyrelleTubes");
    pyrelleGrid->addWidget(lbPyrelleTubes, 4, 0);
    cbPyrelleTubeSelector = new AutoSelectComboBox(pagePyrelle);
    cbPyrelleTubeSelector->setObjectName("cbPyrelleTubeSelector");
    pyrelleGrid->addWidget(cbPyrelleTubeSelector, 4, 1);

    lbPyrelleOrderConfig = formparts::label(pagePyrelle, "lbPyrelleOrderConfig");
    pyrelleGrid->addWidget(lbPyrelleOrderConfig, 5, 0);
    cbPyrelleOrderType = new QComboBox(pagePyrelle);
    cbPyrelleOrderType->setObjectName("cbPyrelleOrderType");
    pyrelleGrid->addWidget(cbPyrelleOrderType, 5, 1);

    line_57 = formparts::makeLine(pagePyrelle, "line_57", QFrame::HLine);
    pyrelleGrid->addWidget(line_57, 6, 0, 1, 2);

    lbPyrellePriceLabel = formparts::label(pagePyrelle, "lbPyrellePriceLabel");
    // font() hands back a constant reference that is copied here, so the new size has no effect
    // until setFont() returns the copy to the label.
    QFont priceFont = lbPyrellePriceLabel->font();
    priceFont.setPointSize(13);
    lbPyrellePriceLabel->setFont(priceFont);
    lbPyrellePriceLabel->setStyleSheet(QString::fromLatin1(kBigLabel));
    pyrelleGrid->addWidget(lbPyrellePriceLabel, 7, 0);
    lbPyrellePrice = formparts::label(pagePyrelle, "lbPyrellePrice");
    lbPyrellePrice->setStyleSheet(QString::fromLatin1(kBigLabel));
    lbPyrellePrice->setText(QStringLiteral("0"));
    pyrelleGrid->addWidget(lbPyrellePrice, 7, 1);

    pbPyrelleSubmitOrder = new QPushButton(pagePyrelle);
    pbPyrelleSubmitOrder->setObjectName("pbPyrelleSubmitOrder");
    pbPyrelleSubmitOrder->setStyleSheet(QStringLiteral("QPushButton { min-height: 2em; }"));
    pyrelleGrid->addWidget(pbPyrelleSubmitOrder, 8, 0, 1, 2);

    lbPyrelleStatusLabel = formparts::label(pagePyrelle, "lbPyrelleStatusLabel");
    lbPyrelleStatusLabel->setStyleSheet(QString::fromLatin1(kBigLabel));
    lbPyrelleStatusLabel->setAlignment(Qt::AlignCenter);
    pyrelleGrid->addWidget(lbPyrelleStatusLabel, 9, 0, 1, 2);

    lbPyrelleOrderIdLabel = formparts::label(pagePyrelle, "lbPyrelleOrderIdLabel");
    pyrelleGrid->addWidget(lbPyrelleOrderIdLabel, 10, 0);
    lbPyrelleOrderId = formparts::label(pagePyrelle, "lbPyrelleOrderId");
    pyrelleGrid->addWidget(lbPyrelleOrderId, 10, 1);

    lbPyrelleStatusLabel2 = formparts::label(pagePyrelle, "lbPyrelleStatusLabel2");
    pyrelleGrid->addWidget(lbPyrelleStatusLabel2, 11, 0);
    lbPyrelleStatus = formparts::label(pagePyrelle, "lbPyrelleStatus");
    lbPyrelleStatus->setStyleSheet(QString());
    lbPyrelleStatus->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    // A long state message breaks into more lines instead of widening the value column.
    lbPyrelleStatus->setWordWrap(true);
    pyrelleGrid->addWidget(lbPyrelleStatus, 11, 1);

    pyrelleVL->addLayout(pyrelleGrid);
    pyrelleBottomSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    pyrelleVL->addItem(pyrelleBottomSpacer);
    return pagePyrelle;
}

// The strings are looked up under the context "MainWindow" with the English text as key, so
// changing a caption here also needs its translation entry changed.
void Ui_PagePyrelle::retranslatePagePyrelle()
{
    lbPyrelle->setText(QString());
    lbPyrelleOrderTitle->setText(QCoreApplication::translate("MainWindow", "ORDER DETAILS SUMMARY"));
    lbPyrelleProject->setText(QCoreApplication::translate("MainWindow", "Project type"));
    lbPyrelleProjectName->setText(QCoreApplication::translate("MainWindow", "Project Name"));
    lbPyrelleTubes->setText(QCoreApplication::translate("MainWindow", "Tubes"));
    lbPyrelleOrderConfig->setText(QCoreApplication::translate("MainWindow", "Configuration"));
    lbPyrellePriceLabel->setText(QCoreApplication::translate("MainWindow", "PRICE"));
    pbPyrelleSubmitOrder->setText(QCoreApplication::translate("MainWindow", "Submit order"));
    lbPyrelleStatusLabel->setText(QCoreApplication::translate("MainWindow", "Pyrelle Order status"));
    lbPyrelleOrderIdLabel->setText(QCoreApplication::translate("MainWindow", "Order ID"));
    lbPyrelleStatusLabel2->setText(QCoreApplication::translate("MainWindow", "Status"));
}
