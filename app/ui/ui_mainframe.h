// The frame of the main window form: the window, the title row, the main stack
// with the working page and the help page, the step bar with the progress dial,
// the command column (command stack, busy page, navigation and review rows,
// logo) and the work area with the 3D view.
//
// The pages of the command stack and of the work area that belong to a workflow
// step live in page records of their own; the frame asks for them by index while
// it builds the stacks (see Ui_MainWindow).
#pragma once

#include <functional>

#include <QString>

class CustomGraphicsView;
class IconPushButton;
class QFrame;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QMainWindow;
class QRoundProgressBar;
class QSpacerItem;
class QStackedWidget;
class QTextBrowser;
class QToolButton;
class QVBoxLayout;
class QWidget;

struct Ui_MainFrame {
    // Builds the page of a stack at the given index, without a parent.
    using PageFactory = std::function<QWidget*(int)>;

    // Page indexes of the command stack that the frame itself builds.
    static constexpr int PageWaiterIndex = 0;
    static constexpr int PageViewerIndex = 7;
    static constexpr int CommandPageCount = 27;
    static constexpr int WorkAreaPageCount = 2;

    QWidget* centralWidget = nullptr;
    QVBoxLayout* centralVL = nullptr;
    QHBoxLayout* menuHL = nullptr;
    QFrame* frame = nullptr;
    QHBoxLayout* frameHL = nullptr;
    QLabel* label = nullptr;
    QStackedWidget* mainStackedWidget = nullptr;
    QWidget* page_main = nullptr;
    QVBoxLayout* pageMainVL = nullptr;
    QFrame* wizardframe = nullptr;
    QHBoxLayout* wizardframeHL = nullptr;
    QHBoxLayout* wizardframeFixedHL = nullptr;
    QHBoxLayout* wizardframeVariableHL = nullptr;
    QSpacerItem* wizardframeSpacer = nullptr;
    QRoundProgressBar* qrpProgress = nullptr;
    QHBoxLayout* mainHL = nullptr;
    QVBoxLayout* commandVL = nullptr;
    QStackedWidget* stackedWidgetCommandUI = nullptr;
    // page 0: the busy page
    QWidget* pageWaiter = nullptr;
    QVBoxLayout* pageWaiterVL = nullptr;
    QSpacerItem* waiterTopSpacer = nullptr;
    QLabel* labelWait = nullptr;
    QLabel* labelWaitMessage = nullptr;
    QHBoxLayout* hlProgress = nullptr;
    QLabel* lbWaitAnimation = nullptr;
    QSpacerItem* waiterBottomSpacer = nullptr;
    // page 7: the empty viewer page
    QWidget* pageViewer = nullptr;
    QVBoxLayout* pageViewerVL = nullptr;
    QSpacerItem* viewerSpacer = nullptr;
    // navigation row
    QFrame* frameNavigation = nullptr;
    QHBoxLayout* frameNavigationHL = nullptr;
    QSpacerItem* navigationLeftSpacer = nullptr;
    IconPushButton* tbPrev = nullptr;
    QFrame* line = nullptr;
    IconPushButton* tbNext = nullptr;
    QSpacerItem* navigationRightSpacer = nullptr;
    // review row
    QFrame* frameFeedBack = nullptr;
    QVBoxLayout* frameFeedBackVL = nullptr;
    QLabel* label_12 = nullptr;
    QHBoxLayout* feedBackHL = nullptr;
    QSpacerItem* feedBackLeftSpacer = nullptr;
    QToolButton* tbApprove = nullptr;
    QFrame* line_7 = nullptr;
    QToolButton* tbRefuse = nullptr;
    QSpacerItem* feedBackRightSpacer = nullptr;
    // logo
    QHBoxLayout* hlLogo = nullptr;
    QLabel* lbLogo = nullptr;
    // work area (page 1, the workflow chooser, is a page record of its own)
    QStackedWidget* swWorkArea = nullptr;
    QWidget* pageGL = nullptr;
    QHBoxLayout* pageGLHL = nullptr;
    CustomGraphicsView* OGLWidget = nullptr;
    // help page
    QWidget* page_help = nullptr;
    QHBoxLayout* pageHelpHL = nullptr;
    QVBoxLayout* vlHelpIndex = nullptr;
    QLabel* lbIndex = nullptr;
    QListWidget* lwTopics = nullptr;
    QToolButton* toolButton_8 = nullptr;
    QVBoxLayout* helpViewVL = nullptr;
    QLabel* lbTopic = nullptr;
    QTextBrowser* tbTopicDescription = nullptr;

    // The window and the whole frame, in layout order. commandPage(i) gives page i
    // of the command stack and workAreaPage(i) page i of the work area for every
    // index the frame does not build itself (pageWaiter, pageViewer, pageGL).
    void setupMainFrame(QMainWindow* MainWindow, const PageFactory& commandPage,
                        const PageFactory& workAreaPage);
    // Frame pages of the command stack.
    QWidget* setupPageWaiter();
    QWidget* setupPageViewer();
    void retranslateMainFrame(QMainWindow* MainWindow);

    // The window style sheet and the style sheets of the step bar and review row.
    static QString windowStyleSheet();
    static QString stepBarStyleSheet();
    static QString reviewRowStyleSheet();
};
