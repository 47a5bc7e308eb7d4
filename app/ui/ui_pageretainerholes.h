// Page 4 of the command stack: the holes of the retainer. The user adds holes by
// picking points on its surface, makes one current in the list, sets its
// diameter, redefines or removes it or removes them all, and asks for a
// framework preview.
#pragma once

class QDoubleSpinBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

struct Ui_PageRetainerHoles {
    static constexpr int PageRetainerHolesIndex = 4;

    QWidget* pageRetainerHoles = nullptr;
    QVBoxLayout* retainerHolesVL = nullptr;
    QHBoxLayout* retainerHolesHL = nullptr;
    QVBoxLayout* holeListVL = nullptr;
    QLabel* label_40 = nullptr;
    QListWidget* lwRetainerHoles = nullptr;
    QFrame* line_16 = nullptr;
    QVBoxLayout* holeToolsVL = nullptr;
    QPushButton* pbAddRetainerHole = nullptr;
    QSpacerItem* holeToolsTopSpacer = nullptr;
    QFrame* frame_2 = nullptr;
    QVBoxLayout* currentHoleVL = nullptr;
    QLabel* label_38 = nullptr;
    QHBoxLayout* holeDiameterHL = nullptr;
    QLabel* label_39 = nullptr;
    QDoubleSpinBox* dsbCurrentRetainerHoleDiameter = nullptr;
    QPushButton* pbRedefineRetainerHole = nullptr;
    QPushButton* pbRemoveRetainerHole = nullptr;
    QSpacerItem* holeToolsBottomSpacer = nullptr;
    QPushButton* pbRemoveAllRetainerHoles = nullptr;
    QPushButton* pbPreview_Retainer = nullptr;
    QSpacerItem* retainerHolesSpacer = nullptr;

    // Builds the page without a parent and returns it.
    QWidget* setupPageRetainerHoles();
    void retranslatePageRetainerHoles();
};
