/*
 * Builds the page for the retainer's two supports and sets its captions. A four-column grid holds
 * the two label and button pairs with the retainer picture below them, and the diameter,
 * preference and preview rows follow in a vertical layout. Setup creates both pairs from a small
 * local table that refers to the struct's members, so retranslatePageRetainerSupports() can use
 * those members afterwards, but not before.
 */
#include "ui_pageretainersupports.h"

#include <QCoreApplication>
#include <QIcon>
#include <QToolButton>

#include "ui_formparts.h"

using namespace formparts;

QWidget* Ui_PageRetainerSupports::setupPageRetainerSupports()
{
    pageRetainerSupports = new QWidget();
    pageRetainerSupports->setObjectName("pageRetainerSupports");
    QWidget* page = pageRetainerSupports;
    retainerSupportsVL = on<QVBoxLayout>(page);

    // The two supports, label above button, left and right of the picture.
    retainerSupportsGL = nested<QGridLayout>();
    // The references are bound to the page's own pointer members, so an assignment through an
    // entry fills the member itself. With plain pointers here the widgets would be created but the
    // members would stay null.
    struct Support {
        QLabel*& label;
        const char* labelName;
        QPushButton*& button;
        const char* buttonName;
        int column;
    };
    // Each pair spans two columns: support 0 takes columns 0 and 1, support 1 columns 2 and 3. The
    // entries are const, yet their members can be assigned, as const does not reach through a
    // reference.
    for (const Support& s : {Support{lbRSupport0, "lbRSupport0", pbRSupport0, "pbRSupport0", 0},
                             Support{lbRSupport1, "lbRSupport1", pbRSupport1, "pbRSupport1", 2}}) {
        s.label = centredLabel(page, s.labelName);
        retainerSupportsGL->addWidget(s.label, 0, s.column, 1, 2);
        s.button = button(page, s.buttonName);
        retainerSupportsGL->addWidget(s.button, 1, s.column, 1, 2);
    }
    retainerIconHL = nested<QHBoxLayout>();
    tbRetainerIcon = named<QToolButton>(page, "tbRetainerIcon");
    tbRetainerIcon->setStyleSheet("color: rgb(255, 255, 255);");
    QIcon retainer;
    retainer.addFile(":/icons/Resources/Icons/Retainer.png", QSize(), QIcon::Normal, QIcon::Off);
    tbRetainerIcon->setIcon(retainer);
    tbRetainerIcon->setIconSize(QSize(90, 90));
    // The caption set on retranslation is therefore not drawn on the button; only the picture
    // shows.
    tbRetainerIcon->setToolButtonStyle(Qt::ToolButtonIconOnly);
    retainerIconHL->addWidget(tbRetainerIcon);
    // Columns 1 and 2 are the inner halves of the two pairs, so the picture straddles their
    // boundary and sits midway below them.
    retainerSupportsGL->addLayout(retainerIconHL, 2, 1, 1, 2);
    retainerSupportsVL->addLayout(retainerSupportsGL);

    lbRetainerSupports1 = label(page, "lbRetainerSupports1");
    retainerSupportsVL->addWidget(lbRetainerSupports1);
    retainerDiameterHL = nested<QHBoxLayout>();
    lbRSupport3 = label(page, "lbRSupport3");
    retainerDiameterHL->addWidget(lbRSupport3);
    dsbSupportsDiameter_Retainer = spinBox(page, "dsbSupportsDiameter_Retainer", 1.0, 2.0, 0.1, 1.0);
    retainerDiameterHL->addWidget(dsbSupportsDiameter_Retainer);
    retainerSupportsVL->addLayout(retainerDiameterHL);
    retainerPrefsHL = nested<QHBoxLayout>();
    pbSavePrefs_Retainer = button(page, "pbSavePrefs_Retainer");
    retainerPrefsHL->addWidget(pbSavePrefs_Retainer);
    pbResetPrefs_Retainer = button(page, "pbResetPrefs_Retainer");
    retainerPrefsHL->addWidget(pbResetPrefs_Retainer);
    retainerSupportsVL->addLayout(retainerPrefsHL);
    pbPreview_Retainer_Support = button(page, "pbPreview_Retainer_Support");
    retainerSupportsVL->addWidget(pbPreview_Retainer_Support);
    retainerSupportsSpacer = vSpacer();
    retainerSupportsVL->addItem(retainerSupportsSpacer);
    // The last item is the spacer just added, here index 5, so spare height goes below the preview
    // button. Taking the index from count() keeps this right when rows are added above, provided
    // the call stays directly after the spacer.
    retainerSupportsVL->setStretch(retainerSupportsVL->count() - 1, 1);
    return pageRetainerSupports;
}

void Ui_PageRetainerSupports::retranslatePageRetainerSupports()
{
    lbRSupport0->setText(QCoreApplication::translate("MainWindow", "Support 1"));
    lbRSupport1->setText(QCoreApplication::translate("MainWindow", "Support 2"));
    // Both buttons share one caption, and the label above each tells which support it edits.
    for (QPushButton* edit : {pbRSupport0, pbRSupport1}) edit->setText(QCoreApplication::translate("MainWindow", "Edit"));
    tbRetainerIcon->setText(QCoreApplication::translate("MainWindow", "Retainer"));
    lbRetainerSupports1->setText(QCoreApplication::translate("MainWindow", "Support parameters"));
    lbRSupport3->setText(QCoreApplication::translate("MainWindow", "Diameter"));
    dsbSupportsDiameter_Retainer->setSuffix(QCoreApplication::translate("MainWindow", "mm"));
    pbSavePrefs_Retainer->setText(QCoreApplication::translate("MainWindow", "Save preference"));
    pbResetPrefs_Retainer->setText(QCoreApplication::translate("MainWindow", "Reset preferences"));
    pbPreview_Retainer_Support->setText(QCoreApplication::translate("MainWindow", "Framework preview"));
}
