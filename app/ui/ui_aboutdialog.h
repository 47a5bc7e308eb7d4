// Form of the about dialog: one member per widget and layout, named by its object
// name; the widgets belong to the dialog.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

struct Ui_AboutDialog {
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* lbAppName = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLabel* lbLogo = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QHBoxLayout* horizontalLayout_4 = nullptr;
    QPushButton* tbUsageTerms = nullptr;
    QPushButton* tbPrivacy = nullptr;
    QPushButton* tbThirtyParts = nullptr;
    QTextBrowser* tbTexts = nullptr;
    QFrame* frame = nullptr;
    QHBoxLayout* horizontalLayout_5 = nullptr;
    QPushButton* pbSave = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    void setupUi(QDialog* AboutDialog);
    void retranslateUi(QDialog* AboutDialog);  // context "AboutDialog"
};
