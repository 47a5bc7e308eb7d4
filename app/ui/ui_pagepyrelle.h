// Page 24 of the command stack: the ordering step's summary of the order for the
// maker's Pyrelle service. The service's logo, then the project type, the order
// name, the tube article, the configuration, the price, the submit button and,
// once the project has an order, its id and state.
#pragma once

class AutoSelectComboBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

struct Ui_PagePyrelle {
    static constexpr int PagePyrelleIndex = 24;

    QWidget* pagePyrelle = nullptr;
    QVBoxLayout* pyrelleVL = nullptr;
    QHBoxLayout* pyrelleLogoHL = nullptr;
    QLabel* lbPyrelle = nullptr;
    QSpacerItem* pyrelleLogoSpacer = nullptr;
    QGridLayout* pyrelleGrid = nullptr;
    QLabel* lbPyrelleOrderTitle = nullptr;
    QFrame* line_59 = nullptr;
    QLabel* lbPyrelleProject = nullptr;
    QLabel* lbPyrelleOrderType = nullptr;
    QLabel* lbPyrelleProjectName = nullptr;
    QLineEdit* lePyrelleOrderName = nullptr;
    QLabel* lbPyrelleTubes = nullptr;
    AutoSelectComboBox* cbPyrelleTubeSelector = nullptr;
    QLabel* lbPyrelleOrderConfig = nullptr;
    QComboBox* cbPyrelleOrderType = nullptr;
    QFrame* line_57 = nullptr;
    QLabel* lbPyrellePriceLabel = nullptr;
    QLabel* lbPyrellePrice = nullptr;
    QPushButton* pbPyrelleSubmitOrder = nullptr;
    QLabel* lbPyrelleStatusLabel = nullptr;
    QLabel* lbPyrelleOrderIdLabel = nullptr;
    QLabel* lbPyrelleOrderId = nullptr;
    QLabel* lbPyrelleStatusLabel2 = nullptr;
    QLabel* lbPyrelleStatus = nullptr;
    QSpacerItem* pyrelleBottomSpacer = nullptr;

    // Builds the page without a parent and returns it.
    QWidget* setupPagePyrelle();
    void retranslatePagePyrelle();
};
