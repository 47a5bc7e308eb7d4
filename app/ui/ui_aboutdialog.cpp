/*
 * Builds the widgets and layouts of the about dialog and puts the translated captions on its
 * buttons. setupUi stacks five rows in one vertical layout, from the two pictures down to the
 * button box, and keeps the pointers in the form's members. It then calls retranslateUi, which
 * writes through those pointers and so works only after the widgets exist. The pictures, the text
 * browser's content and the reactions to the four push buttons are not set here.
 */
#include "ui_aboutdialog.h"
#include "ui_formparts.h"

#include <QCoreApplication>
#include <QSpacerItem>

namespace {

using formparts::hSpacer;

// The picture is stretched to the label's full size without keeping its proportions, so whoever
// sizes the label decides whether it looks distorted.
QLabel* picture(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setScaledContents(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

using formparts::button;

}  // namespace

// The members are null until this has run. Call it once per dialog, since a second call would
// create another set of widgets.
void Ui_AboutDialog::setupUi(QDialog* AboutDialog)
{
    if (AboutDialog->objectName().isEmpty()) AboutDialog->setObjectName(QStringLiteral("AboutDialog"));
    AboutDialog->resize(550, 350);
    AboutDialog->setWindowTitle(QStringLiteral("Vistrada Designer"));
    AboutDialog->setStyleSheet(QString());

    verticalLayout = new QVBoxLayout(AboutDialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    // The rows are created without a parent because the dialog already has verticalLayout as its
    // layout and Qt refuses a second one; addLayout then hands each row over.
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->addItem(hSpacer());
    lbAppName = picture(AboutDialog, "lbAppName");
    horizontalLayout->addWidget(lbAppName);
    horizontalLayout->addItem(hSpacer());
    verticalLayout->addLayout(horizontalLayout);

    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->addItem(hSpacer());
    lbLogo = picture(AboutDialog, "lbLogo");
    horizontalLayout_2->addWidget(lbLogo);
    horizontalLayout_2->addItem(hSpacer());
    verticalLayout->addLayout(horizontalLayout_2);

    horizontalLayout_3 = new QHBoxLayout();
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->addItem(hSpacer());
    verticalLayout_2 = new QVBoxLayout();
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    horizontalLayout_4 = new QHBoxLayout();
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    tbUsageTerms = button(AboutDialog, "tbUsageTerms");
    tbPrivacy = button(AboutDialog, "tbPrivacy");
    tbThirtyParts = button(AboutDialog, "tbThirtyParts");
    horizontalLayout_4->addWidget(tbUsageTerms);
    horizontalLayout_4->addWidget(tbPrivacy);
    horizontalLayout_4->addWidget(tbThirtyParts);
    verticalLayout_2->addLayout(horizontalLayout_4);
    tbTexts = new QTextBrowser(AboutDialog);
    tbTexts->setObjectName(QStringLiteral("tbTexts"));
    tbTexts->setMinimumSize(500, 150);
    tbTexts->setStyleSheet(QStringLiteral("background-color: rgba(255, 255, 255, 30);\ncolor: white;"));
    verticalLayout_2->addWidget(tbTexts);
    // Stretch 1 against the spacers' 0 gives the extra width to the buttons and text when the
    // dialog grows.
    horizontalLayout_3->addLayout(verticalLayout_2, 1);
    horizontalLayout_3->addItem(hSpacer());
    verticalLayout->addLayout(horizontalLayout_3);

    frame = new QFrame(AboutDialog);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::NoFrame);
    // Passing frame makes this the frame's own layout. pbSave is also a child of frame, so hiding
    // the frame hides the button too.
    horizontalLayout_5 = new QHBoxLayout(frame);
    horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
    horizontalLayout_5->addItem(hSpacer());
    pbSave = button(frame, "pbSave");
    horizontalLayout_5->addWidget(pbSave);
    horizontalLayout_5->addItem(hSpacer());
    verticalLayout->addWidget(frame);

    buttonBox = new QDialogButtonBox(AboutDialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok);
    verticalLayout->addWidget(buttonBox);

    retranslateUi(AboutDialog);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, AboutDialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, AboutDialog, &QDialog::reject);
}

// May be called again after a language change. The English texts are the lookup keys, so rewording
// one loses its translation until the catalogue follows.
void Ui_AboutDialog::retranslateUi(QDialog*)
{
    tbUsageTerms->setText(QCoreApplication::translate("AboutDialog", "Terms of use"));
    tbPrivacy->setText(QCoreApplication::translate("AboutDialog", "Privacy"));
    tbThirtyParts->setText(QCoreApplication::translate("AboutDialog", "Third Party Licenses"));
    pbSave->setText(QCoreApplication::translate("AboutDialog", "Save"));
}
