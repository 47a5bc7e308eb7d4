/*
 * Builds the account and password form in code and hands the typed texts back through getters,
 * which still answer after the dialog has closed, until clear() empties both fields.
 */
#include "logindialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

LoginDialog::LoginDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LoginDialog"));
    setWindowTitle(QStringLiteral("Vistrada Designer"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(tr("Sign in to your Pyrelle account"), this);
    heading->setObjectName(QStringLiteral("lbLoginHeading"));
    layout->addWidget(heading);

    // Created without a parent; addLayout() below hands it to the outer layout, which then owns
    // it.
    auto* form = new QFormLayout();
    accountEdit = new QLineEdit(this);
    accountEdit->setObjectName(QStringLiteral("leLoginAccount"));
    form->addRow(tr("Account"), accountEdit);
    passwordEdit = new QLineEdit(this);
    passwordEdit->setObjectName(QStringLiteral("leLoginPassword"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    form->addRow(tr("Password"), passwordEdit);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("bbLogin"));
    // OK closes the dialog whatever was typed, so empty texts can come back with an accepted
    // dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Spaces around the name are dropped, so a field of spaces alone counts as empty.
QString LoginDialog::account() const { return accountEdit->text().trimmed(); }

// Returned exactly as typed, since spaces can belong to a password.
QString LoginDialog::password() const { return passwordEdit->text(); }

void LoginDialog::clear()
{
    accountEdit->clear();
    passwordEdit->clear();
}
