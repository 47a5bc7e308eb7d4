// Forms of the three small question dialogs: the case data of the preview-service
// export (TolvaneDialog), the grey-key warning (K3158xxDDialog) and the choice of
// the Mini Plenk self expander configuration (K5537DDialog). One member per
// widget and layout, named by its object name; the widgets belong to the dialog.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

struct Ui_TolvaneDialog {
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* label_3 = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* lbPatientName = nullptr;
    QLineEdit* lePatientName = nullptr;
    QLabel* lbCaseID = nullptr;
    QLineEdit* leCaseID = nullptr;
    QLabel* lbColor = nullptr;
    QLineEdit* leColor = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    void setupUi(QDialog* TolvaneDialog);
    void retranslateUi(QDialog* TolvaneDialog);  // context "TolvaneDialog"
};

struct Ui_K3158xxDDialog {
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* lbTitle = nullptr;
    QLabel* label = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QToolButton* tbCurrentKey = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    void setupUi(QDialog* K3158xxDDialog);
    void retranslateUi(QDialog* K3158xxDDialog);  // context "K3158xxDDialog"
};

struct Ui_K5537DDialog {
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* lbTitle = nullptr;
    QGridLayout* gridLayout = nullptr;
    QToolButton* tbRight = nullptr;
    QToolButton* tbSymmetric = nullptr;
    QToolButton* tbLeft = nullptr;
    QLabel* lb3 = nullptr;
    QLabel* lb2 = nullptr;
    QLabel* lb1 = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    void setupUi(QDialog* K5537DDialog);
    void retranslateUi(QDialog* K5537DDialog);  // context "K5537DDialog"
};
