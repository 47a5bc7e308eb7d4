/*
 * Builds three dialogs that share one look: a form for patient name, case ID and color, a warning
 * with a key picture, and a choice between three configurations. Each setupUi first makes sure the
 * dialog has an object name, because dialogStyle writes that name into the style sheet. It then
 * creates the widgets as children of the dialog, arranges them in layouts and ends with
 * retranslateUi, which needs the finished members. No signals are connected here, not even those
 * of the button boxes.
 */
#include "ui_casedialogs.h"

#include <QCoreApplication>
#include <QIcon>
#include <QSpacerItem>

namespace {

// The push-button rules every one of the three dialogs shares.
constexpr const char* kButtonRules =
    "QPushButton {\n  background-color: white;\n  color: rgb(80, 80, 80);\n  border-radius: 4px;\n}\n"
    "QPushButton:hover {\n  font-weight: bold;\n}\n"
    "QPushButton:pressed, QPushButton:checked {\n  font-weight: bold;\n  background-color: white;\n"
    "  color: rgb(19, 153, 199);\n}\n"
    "QPushButton:disabled {\n  background-color: transparent;\n  color: rgb(84, 176, 223);\n"
    "  border: 1px solid rgb(84, 176, 223);\n}\n";

// Joins the sheet from a font rule for all widgets, a background for the dialog alone, the button
// size and the shared button rules. With whiteText the color goes into the "*" rule and so reaches
// all the dialog's widgets, but push buttons keep their grey text because a rule naming a type
// outranks "*".
QString dialogStyle(const QString& objectName, bool whiteText, const char* buttonSize)
{
    QString style = QStringLiteral("* {\n  font: 10pt \"Poppins\";\n");
    if (whiteText) style += QStringLiteral("  color: white;\n");
    style += QStringLiteral("}\n");
    // The background is tied to the object name, so that child widgets don't get it. For the name
    // "TolvaneDialog" the selector becomes QDialog#TolvaneDialog; a dialog renamed later needs a
    // new sheet.
    style += QStringLiteral("QDialog#%1 {\n  background-color: rgb(0, 100, 172);\n}\n").arg(objectName);
    // This block sets only the minimum size and kButtonRules sets only colors, border and weight,
    // so the two QPushButton rules add up instead of overriding each other.
    style += QStringLiteral("QPushButton {\n  %1\n}\n").arg(QLatin1String(buttonSize));
    style += QLatin1String(kButtonRules);
    return style;
}

// Matches the family and size in dialogStyle. A style sheet font takes precedence over setFont, so
// a new title size has to be set in the sheet as well.
QFont titleFont()
{
    QFont font(QStringLiteral("Poppins"));
    font.setPointSize(10);
    font.setBold(false);
    font.setItalic(false);
    return font;
}

// An empty alignment means the label keeps QLabel's default, left and vertically centered.
QLabel* caseLabel(QWidget* parent, const char* name, Qt::Alignment alignment = Qt::Alignment())
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    if (alignment) l->setAlignment(alignment);
    return l;
}

}  // namespace

// ---------------------------------------------------------------- case data

void Ui_TolvaneDialog::setupUi(QDialog* TolvaneDialog)
{
    // A name the caller has already given is kept, and the style sheet below picks it up through
    // objectName().
    if (TolvaneDialog->objectName().isEmpty()) TolvaneDialog->setObjectName(QStringLiteral("TolvaneDialog"));
    TolvaneDialog->resize(550, 185);
    TolvaneDialog->setWindowTitle(QStringLiteral("Vistrada Designer"));
    // White text is off here because the "*" rule would also turn the text typed into the line
    // edits white.
    TolvaneDialog->setStyleSheet(
        dialogStyle(TolvaneDialog->objectName(), false, "min-height: 1.2em;\n  min-width: 3em;"));

    verticalLayout = new QVBoxLayout(TolvaneDialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    label_3 = caseLabel(TolvaneDialog, "label_3", Qt::AlignCenter);
    verticalLayout->addWidget(label_3);

    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    // Tab moves through the fields in the order they are created, so keep these calls in the order
    // of the grid rows.
    auto edit = [TolvaneDialog](const char* name) {
        auto* e = new QLineEdit(TolvaneDialog);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    lbPatientName = caseLabel(TolvaneDialog, "lbPatientName");
    lePatientName = edit("lePatientName");
    lbCaseID = caseLabel(TolvaneDialog, "lbCaseID");
    leCaseID = edit("leCaseID");
    lbColor = caseLabel(TolvaneDialog, "lbColor");
    leColor = edit("leColor");
    gridLayout->addWidget(lbPatientName, 0, 0);
    gridLayout->addWidget(lePatientName, 0, 1);
    gridLayout->addWidget(lbCaseID, 1, 0);
    gridLayout->addWidget(leCaseID, 1, 1);
    gridLayout->addWidget(lbColor, 2, 0);
    gridLayout->addWidget(leColor, 2, 1);
    verticalLayout->addLayout(gridLayout);

    // Takes up the spare height, so the fields stay at the top and the buttons at the bottom when
    // the user enlarges the dialog. The 40 is a preferred height; an expanding spacer may also
    // shrink below it.
    verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    buttonBox = new QDialogButtonBox(TolvaneDialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    verticalLayout->addWidget(buttonBox);

    retranslateUi(TolvaneDialog);
}

// Can run again after a language change, since it replaces captions and hints but leaves what the
// user has typed.
void Ui_TolvaneDialog::retranslateUi(QDialog*)
{
    label_3->setText(QCoreApplication::translate("TolvaneDialog", "Tolvane exporter for Lumeo Preview\nPlease enter required case informations"));
    lbPatientName->setText(QCoreApplication::translate("TolvaneDialog", "Patient name"));
    // A placeholder shows only while the field is empty and is not part of text(), so an untouched
    // field still reads as an empty string.
    lePatientName->setPlaceholderText(QCoreApplication::translate("TolvaneDialog", "please insert patient name"));
    lbCaseID->setText(QCoreApplication::translate("TolvaneDialog", "Case ID"));
    leCaseID->setPlaceholderText(QCoreApplication::translate("TolvaneDialog", "please enter the case ID"));
    lbColor->setText(QCoreApplication::translate("TolvaneDialog", "Color"));
    leColor->setPlaceholderText(QCoreApplication::translate("TolvaneDialog", "please enter the defined color"));
}

// ---------------------------------------------------------------- grey-key warning

void Ui_K3158xxDDialog::setupUi(QDialog* K3158xxDDialog)
{
    if (K3158xxDDialog->objectName().isEmpty()) K3158xxDDialog->setObjectName(QStringLiteral("K3158xxDDialog"));
    // The size is fixed, so a longer translation has to fit into 300 by 170 pixels; the label's
    // word wrap helps with the width only.
    K3158xxDDialog->setFixedSize(300, 170);
    K3158xxDDialog->setWindowTitle(QStringLiteral("Vistrada Designer"));
    K3158xxDDialog->setStyleSheet(
        dialogStyle(K3158xxDDialog->objectName(), true, "min-height: 1.5em;\n  min-width: 5em;"));

    verticalLayout = new QVBoxLayout(K3158xxDDialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    // This spacer and the equal one above the button box share the spare height, which keeps the
    // message and the picture centered between them.
    verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    lbTitle = caseLabel(K3158xxDDialog, "lbTitle", Qt::AlignCenter);
    lbTitle->setFont(titleFont());
    verticalLayout->addWidget(lbTitle);
    label = caseLabel(K3158xxDDialog, "label");
    label->setWordWrap(true);
    verticalLayout->addWidget(label);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    // A QToolButton is not a QPushButton, so the shared button rules don't touch it. Its own sheet
    // makes the background transparent to let the dialog's blue show through.
    tbCurrentKey = new QToolButton(K3158xxDDialog);
    tbCurrentKey->setObjectName(QStringLiteral("tbCurrentKey"));
    tbCurrentKey->setFixedSize(180, 32);
    tbCurrentKey->setAutoFillBackground(false);
    tbCurrentKey->setStyleSheet(QStringLiteral("QToolButton {\nbackground: transparent;\n}"));
    tbCurrentKey->setIcon(QIcon(QStringLiteral(":/icons/Resources/Icons/K2914.png")));
    // Same size as the button, which leaves the picture the whole area.
    tbCurrentKey->setIconSize(QSize(180, 32));
    horizontalLayout->addWidget(tbCurrentKey);
    verticalLayout->addLayout(horizontalLayout);

    verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    buttonBox = new QDialogButtonBox(K3158xxDDialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    verticalLayout->addWidget(buttonBox);

    retranslateUi(K3158xxDDialog);
}

// The message is one lookup key in the context "K3158xxDDialog", so even a small change of wording
// needs a matching change in the translations.
void Ui_K3158xxDDialog::retranslateUi(QDialog*)
{
    lbTitle->setText(QCoreApplication::translate("K3158xxDDialog", "Warning!"));
    label->setText(QCoreApplication::translate("K3158xxDDialog", "Are you sure you want to design a structure using the K3158-xxD with grey key?"));
    tbCurrentKey->setText(QString());
    tbCurrentKey->setToolTip(QString());
}

// ---------------------------------------------------------------- Mini Plenk configuration

void Ui_K5537DDialog::setupUi(QDialog* K5537DDialog)
{
    if (K5537DDialog->objectName().isEmpty()) K5537DDialog->setObjectName(QStringLiteral("K5537DDialog"));
    K5537DDialog->setFixedSize(350, 230);
    K5537DDialog->setWindowTitle(QStringLiteral("Vistrada Designer"));
    K5537DDialog->setStyleSheet(
        dialogStyle(K5537DDialog->objectName(), true, "min-height: 1.5em;\n  min-width: 5em;"));

    verticalLayout = new QVBoxLayout(K5537DDialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    lbTitle = caseLabel(K5537DDialog, "lbTitle", Qt::AlignCenter);
    lbTitle->setFont(titleFont());
    verticalLayout->addWidget(lbTitle);

    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    // Auto-exclusive buttons with the same parent form one group: checking tbLeft unchecks
    // tbRight, and a click on the checked button leaves it checked. None is checked at creation,
    // so a reader of the choice must expect all three to be off. Another auto-exclusive button
    // placed directly in this dialog would join the group.
    auto choice = [K5537DDialog](const char* name, const char* icon) {
        auto* b = new QToolButton(K5537DDialog);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // For "K5537D_L.png" this gives ":/icons/Resources/Icons/K5537D_L.png". A name missing
        // from the resources raises no error; the button just stays blank.
        b->setIcon(QIcon(QStringLiteral(":/icons/Resources/Icons/") + QLatin1String(icon)));
        b->setIconSize(QSize(90, 90));
        b->setCheckable(true);
        b->setAutoExclusive(true);
        return b;
    };
    tbRight = choice("tbRight", "K5537D_R.png");
    tbSymmetric = choice("tbSymmetric", "K5537D.png");
    tbLeft = choice("tbLeft", "K5537D_L.png");
    // The label numbers run against the columns: lb3 belongs under tbRight in column 0, lb2 under
    // tbSymmetric and lb1 under tbLeft in column 2. Moving a button means moving its label too.
    lb3 = caseLabel(K5537DDialog, "lb3", Qt::AlignCenter);
    lb2 = caseLabel(K5537DDialog, "lb2", Qt::AlignCenter);
    lb1 = caseLabel(K5537DDialog, "lb1", Qt::AlignCenter);
    gridLayout->addWidget(tbRight, 0, 0);
    gridLayout->addWidget(tbSymmetric, 0, 1);
    gridLayout->addWidget(tbLeft, 0, 2);
    gridLayout->addWidget(lb3, 1, 0);
    gridLayout->addWidget(lb2, 1, 1);
    gridLayout->addWidget(lb1, 1, 2);
    verticalLayout->addLayout(gridLayout);

    buttonBox = new QDialogButtonBox(K5537DDialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok);
    verticalLayout->addWidget(buttonBox);

    retranslateUi(K5537DDialog);
}

// The captions must agree with the grid in setupUi, since the buttons carry only icons and these
// labels are the only words that tell right from left.
void Ui_K5537DDialog::retranslateUi(QDialog*)
{
    lbTitle->setText(QCoreApplication::translate("K5537DDialog", "Please select the Mini Plenk\nSelf Expander configuration"));
    for (QToolButton* b : {tbRight, tbSymmetric, tbLeft}) b->setText(QString());
    lb3->setText(QCoreApplication::translate("K5537DDialog", "Monolateral\nright"));
    lb2->setText(QCoreApplication::translate("K5537DDialog", "Bilateral"));
    lb1->setText(QCoreApplication::translate("K5537DDialog", "Monolateral\nleft"));
}
