/*
 * Connects the button boxes of three generated forms to the dialogs' own slots and leaves the
 * answers in the widgets. The getters read those widgets when called, so the caller must ask while
 * the dialog exists and check how it ended, because a rejected dialog still answers. Only the case
 * data dialog can refuse to be accepted; the other two close on either button.
 */
#include "casedialogs.h"

#include <QCoreApplication>

#include "ui_casedialogs.h"

// ---------------------------------------------------------------- case data

TolvaneDialog::TolvaneDialog(QWidget* parent) : QDialog(parent), ui(new Ui_TolvaneDialog)
{
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &TolvaneDialog::onAccept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &TolvaneDialog::onReject);
}

TolvaneDialog::~TolvaneDialog()
{
    delete ui;
}

QString TolvaneDialog::getPatientName() const { return ui->lePatientName->text(); }
QString TolvaneDialog::getCaseID() const { return ui->leCaseID->text(); }
QString TolvaneDialog::getColor() const { return ui->leColor->text(); }

void TolvaneDialog::onAccept()
{
    // The list's order decides which empty field gets the cursor. A field holding only spaces
    // counts as filled, as nothing is trimmed.
    for (QLineEdit* field : {ui->lePatientName, ui->leCaseID, ui->leColor}) {
        if (field->text().isEmpty()) {
            field->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    accept();
}

void TolvaneDialog::onReject() { reject(); }

// ---------------------------------------------------------------- grey-key warning

K3158xxDDialog::K3158xxDDialog(QWidget* parent, bool k3158) : QDialog(parent), ui(new Ui_K3158xxDDialog)
{
    ui->setupUi(this);
    // Must follow setupUi, which creates the label and sets the form's own texts.
    ui->label->setText(
        k3158 ? QCoreApplication::translate("K3158xxDDialog",
                                            "Are you sure you want to design a structure using the K3158-xxD with grey key?")
              : QCoreApplication::translate("K3158xxDDialog",
                                            "Are you sure you want to design a structure using the K3282-xxD with grey key?"));
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &K3158xxDDialog::onAccept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &K3158xxDDialog::onReject);
}

K3158xxDDialog::~K3158xxDDialog()
{
    delete ui;
}

void K3158xxDDialog::onAccept() { accept(); }
void K3158xxDDialog::onReject() { reject(); }

// ---------------------------------------------------------------- Mini Plenk configuration

K5537DDialog::K5537DDialog(int workType, QWidget* parent) : QDialog(parent), ui(new Ui_K5537DDialog)
{
    ui->setupUi(this);
    // Bilateral is the starting choice and the ranges below then override it. For scheme 57 left
    // is checked, and accepting that unchanged gives 56, the first of its group, not 57.
    ui->tbSymmetric->setChecked(true);
    if (workType >= 56 && workType <= 58) ui->tbLeft->setChecked(true);
    if (workType >= 59 && workType <= 61) ui->tbRight->setChecked(true);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &K5537DDialog::onAccept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &K5537DDialog::onReject);
}

K5537DDialog::~K5537DDialog()
{
    delete ui;
}

int K5537DDialog::getSelection() const
{
    // Right is tested before left, and bilateral is what remains when neither is checked; the
    // symmetric button itself is not read.
    if (ui->tbRight->isChecked()) return 59;
    if (ui->tbLeft->isChecked()) return 56;
    return 51;
}

void K5537DDialog::onAccept() { accept(); }
void K5537DDialog::onReject() { reject(); }
