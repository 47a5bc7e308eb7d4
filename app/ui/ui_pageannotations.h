// Page 3 of the command stack: the annotations tool. Project information, the
// buttons that add a question or a warning, the document's list of annotations,
// import and export of an annotations file, and a sub-stack that edits the
// selected annotation (0), writes a new one (1) or shows nothing (2).
#pragma once

class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpacerItem;
class QStackedWidget;
class QTextEdit;
class QVBoxLayout;
class QWidget;

struct Ui_PageAnnotations {
    static constexpr int PageAnnotationsIndex = 3;
    // Pages of swAnnotationsEditor.
    static constexpr int AnnotationEditPage = 0;
    static constexpr int AnnotationAddPage = 1;
    static constexpr int AnnotationEmptyPage = 2;

    QWidget* pageAnnotations = nullptr;
    QVBoxLayout* annotationsVL = nullptr;
    QGroupBox* gbViewerInfo = nullptr;
    QGridLayout* viewerInfoGL = nullptr;
    QLabel* label_5 = nullptr;
    QLabel* lbDesigner = nullptr;
    QLabel* label_9 = nullptr;
    QLabel* lbExpanderModel = nullptr;
    QLabel* label_10 = nullptr;
    QLabel* lbProjectStatus = nullptr;
    QHBoxLayout* annotationsAddHL = nullptr;
    QPushButton* pbAddQuestion = nullptr;
    QPushButton* pbAddWarning = nullptr;
    QLabel* lbAnnotations = nullptr;
    QListWidget* lwAnnotations = nullptr;
    QHBoxLayout* annotationsFileHL = nullptr;
    QPushButton* pbImportAnnotations = nullptr;
    QPushButton* pbExportAnnotations = nullptr;
    QStackedWidget* swAnnotationsEditor = nullptr;
    QWidget* pageEdit = nullptr;
    QVBoxLayout* annotationEditVL = nullptr;
    QLabel* lbAnnotationType = nullptr;
    QLabel* lbAnnotationTitle = nullptr;
    QTextEdit* teEditAnnotation = nullptr;
    QHBoxLayout* annotationDecideHL = nullptr;
    QPushButton* pbAcceptAnnotation = nullptr;
    QPushButton* pbRejectAnnotation = nullptr;
    QPushButton* pbRemoveAnnotation = nullptr;
    QWidget* pageAdd = nullptr;
    QVBoxLayout* annotationAddVL = nullptr;
    QLabel* lbEditAnnotation = nullptr;
    QLineEdit* leAnnotationTitle = nullptr;
    QTextEdit* teNewAnnotation = nullptr;
    QHBoxLayout* annotationConfirmHL = nullptr;
    QPushButton* pbConfirmAnnotation = nullptr;
    QPushButton* pbCancelAnnotation = nullptr;
    QWidget* pageEmpty = nullptr;
    QPushButton* pbCloseAnnotations = nullptr;
    QPushButton* pbEditBonding = nullptr;
    QSpacerItem* annotationsBottomSpacer = nullptr;

    // Builds the page without a parent and returns it. The sub-stack's current
    // page is set by Ui_MainWindow::setupUi once the whole form exists.
    QWidget* setupPageAnnotations();
    void retranslatePageAnnotations();
};
