// The prompt for the user's account with the ordering service: account and
// password, OK and Cancel. The password field echoes nothing readable and is
// emptied by clear() as soon as the login has read it.
#pragma once

#include <QDialog>

class QLineEdit;

class LoginDialog : public QDialog {
    Q_OBJECT
public:
    explicit LoginDialog(QWidget* parent = nullptr);

    QString account() const;
    QString password() const;
    // Empties both fields.
    void clear();

private:
    QLineEdit* accountEdit = nullptr;
    QLineEdit* passwordEdit = nullptr;
};
