/*
 * Builds the widget tree of the main window's frame, dresses it with style sheets and fills in its
 * translated texts. setupMainFrame works from the outside in: window, title row, main stack, then
 * the working page with step bar, command column and work area, and last the help page. Pages of
 * the two inner stacks come from the callers' factories, whose call order fixes the page indexes.
 * setupPageWaiter and setupPageViewer hand back parentless pages for such a factory to return.
 * retranslateMainFrame writes through the pointers stored by these methods, so it has to run after
 * them. No signals are connected here.
 */
#include "ui_mainframe.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPixmap>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QStringList>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include "customgraphicsview.h"
#include "iconpushbutton.h"
#include "qroundprogressbar.h"
#include "ui_lines.h"
#include "ui_formparts.h"

namespace {

// Layout sides given as "default" are -1: the style's value on a layout that is
// installed on a widget, none on a nested layout.
using formparts::kDefault;

// Pins the width by giving minimum and maximum the same 300, while the height stays free from 0 up
// to Qt's own limit. The title frame and the command stack both use it, so their widths agree.
void setFixedWidth300(QWidget* w)
{
    w->setMinimumSize(QSize(300, 0));
    w->setMaximumSize(QSize(300, QWIDGETSIZE_MAX));
}

// Equal minimum and maximum sizes leave a layout no room to stretch or shrink the widget, whatever
// its size hint or the stretch factors say.
void setFixedSizeOf(QWidget* w, int width, int height)
{
    w->setMinimumSize(QSize(width, height));
    w->setMaximumSize(QSize(width, height));
}

using formparts::makeLine;

// The tooth numbers of the FDI notation used by the per-tooth widgets: 11-18,
// 21-28, 31-38, 41-48.
QStringList toothNumbers()
{
    // Quadrant is the tens digit and tooth the units digit: quadrant 1, tooth 1 gives 11, and
    // quadrant 4, tooth 8 gives 48. The result is 32 strings in rising order, used as suffixes of
    // object names.
    QStringList numbers;
    for (int quadrant = 1; quadrant <= 4; ++quadrant)
        for (int tooth = 1; tooth <= 8; ++tooth)
            numbers << QString::number(quadrant * 10 + tooth);
    return numbers;
}

}  // namespace

// Puts together the fixed rules, one picture rule per table row and two grouped rules for the
// tooth buttons. Set on the window, the sheet also reaches widgets on pages added later. Its ID
// selectors match object names, so renaming a widget without changing its selector here silently
// loses its look.
QString Ui_MainFrame::windowStyleSheet()
{
    QString sheet;
    // The shape numbers 4 and 5 are the values of QFrame::HLine and QFrame::VLine, so the first
    // two rules turn separator lines into white strokes one pixel thick. Qt style sheets compare
    // the property's value, hence numbers instead of enum names.
    sheet += QStringLiteral(
        "QFrame[frameShape=\"4\"]\n{\n  border: none;\n  background-color: white;\n  max-height: 1px;\n}\n"
        "QFrame[frameShape=\"5\"]\n{\n  border: none;\n  background-color: white;\n  max-width: 1px;\n}\n"
        "QWidget#scrollAreaWidgetWorkFlows {\n  background-color: transparent;\n}\n"
        "QWidget#scrollAreaWidgetTADSContents {\n  background-color: transparent;\n}\n"
        "QWidget#scrollAreaWidgetDISTALIZERSContents {\n  background-color: transparent;\n}\n"
        "QWidget#scrollAreaWidgetFramework {\n  background-color: transparent;\n}\n");

    // Pictures of the import buttons and of the workflow chooser's scheme buttons.
    static const char* const imageRules[][2] = {
        {"QToolButton#pbImportUpperArch", "Upper_normal.png"},
        {"QToolButton:pressed#pbImportUpperArch", "Upper_pressed.png"},
        {"QToolButton#pbImportLowerArch", "Lower_normal.png"},
        {"QToolButton:pressed#pbImportLowerArch", "Lower_pressed.png"},
        {"QToolButton#pbImportFace", "Face.png"},
        {"QToolButton:pressed#pbImportFace", "Face_pressed.png"},
        {"QToolButton#tbK3158D", "K3158D.png"},
        {"QToolButton#tbK3158D_TB", "K3158D.png"},
        {"QToolButton#tbK3282D, QToolButton#tbK3282D_2Arms, QToolButton#tbK3296D, QToolButton#tbK3296D_2Arms",
         "K3282D.png"},
        {"QToolButton#tbK3282D_RUR_TADS", "K3282D_RUR.png"},
        {"QToolButton#tbK3164D_TADS", "DISTA_K3164D.png"},
        {"QToolButton#tbK3282D_K3164D_TADS", "K3282D_K3164D.png"},
        {"QToolButton#tbK4465D", "K4465D.png"},
        {"QToolButton#tbK3164D", "K3164D.png"},
        {"QToolButton#tbK3282D_TADS", "K3282D.png"},
        {"QToolButton#tbK3177D", "K3177D.png"},
        {"QToolButton#tbPlenkExpander", "Expander.png"},
        {"QToolButton#tbPlenkSelfExpander", "SelfExpander.png"},
        {"QToolButton#tbPlenkDistalizer", "Expander_distalizer.png"},
        {"QToolButton#tbPlenkSelfDistalizer", "SelfExpander_distalizer.png"},
        {"QToolButton#tbK3349D, QToolButton#tbK3349D_TADS", "K3349D.png"},
        {"QToolButton#tbK5541", "K5541D.png"},
        {"QToolButton#tbK5537_TADS, QToolButton#tbK5537_TB", "K5537D.png"},
        {"QToolButton#tbFaceMask", "FaceMask.png"},
        {"QToolButton#tbRetainer", "Tolvane.png"},
        {"QToolButton#tbLoomset, QToolButton#tbLoomsetTADS", "FrameWork.png"},
        {"QToolButton#tbMelVO", "melvo.png"},
        {"QToolButton#tbIndirectBonding", "IndirectBonding.png"},
        {"QToolButton#tbDigitalDistalizer", "DigitalDistalizer.png"},
        {"QToolButton#tbBracketTray", "BracketTray.png"},
    };
    // Each row becomes one rule. The K3158D row, for instance, ends as QToolButton#tbK3158D with
    // the image :/icons/Resources/Icons/K3158D.png. A row may hold several selectors separated by
    // commas, which then share the picture. A :pressed selector is more specific than the plain
    // one, so it wins while the button is held down.
    for (const auto& rule : imageRules)
        sheet += QStringLiteral("%1 {\n  image: url(:/icons/Resources/Icons/%2);\n}\n")
                     .arg(QLatin1String(rule[0]), QLatin1String(rule[1]));

    // The tooth list is made once and serves both grouped rules below, which keeps their sets of
    // teeth the same.
    const QStringList teeth = toothNumbers();
    QStringList selectors;
    for (const QString& t : teeth)
        selectors << QStringLiteral("QPushButton#pbTooth") + t;
    // Joining with commas gives one rule for 32 selectors, from QPushButton#pbTooth11 to
    // QPushButton#pbTooth48. The join leaves no trailing comma, which would make the selector list
    // invalid.
    sheet += selectors.join(QStringLiteral(",\n")) + QStringLiteral(" {\n  border-radius: 8px;\n}\n");

    // Without this the pbTooth selectors would be carried into the next rule and lose their
    // borders too.
    selectors.clear();
    // Three prefixes times 32 teeth give 96 selectors, such as tbTooth11, tbToothA11 and
    // tbToothB11.
    for (const char* prefix : {"tbTooth", "tbToothA", "tbToothB"})
        for (const QString& t : teeth)
            selectors << QStringLiteral("QToolButton#") + QLatin1String(prefix) + t;
    sheet += selectors.join(QStringLiteral(",\n")) + QStringLiteral(" {\n  border-width: 0px;\n}\n");
    return sheet;
}

// Written for the step bar frame and the tool buttons placed inside it. The :checked and :disabled
// rules are equally specific, so the later one decides where both set a property: a checked button
// that is disabled keeps the white background but takes the pale blue text and border. Swapping
// the rules would change that.
QString Ui_MainFrame::stepBarStyleSheet()
{
    return QStringLiteral(
        "QToolButton {\n"
        "  min-height: 2em;\n"
        "  min-width: 6em;\n"
        "  background-color: transparent;\n"
        "  color : white;\n"
        "  border-style: solid;\n"
        "  border-radius : 10px;\n"
        "  border-width: 1px;\n"
        "  border-color: white;\n"
        "}\n"
        "QToolButton:pressed, QToolButton:checked {\n"
        "  background-color: white;\n"
        "  color : rgb(19, 153, 199);\n"
        "}\n"
        "QToolButton:disabled {\n"
        "  color: rgb(84, 176, 223);\n"
        "  border-color: rgb(84, 176, 223);\n"
        "}\n");
}

// Rules for the two review buttons, matched by object name. A button under the pointer that is
// held down is both :hover and :pressed; the rules are equally specific, so the order hover,
// pressed, disabled lets the later state win. Both buttons share one grey when disabled.
QString Ui_MainFrame::reviewRowStyleSheet()
{
    return QStringLiteral(
        "QToolButton#tbApprove {\n"
        "  color: white;\n"
        "  border-radius : 4px;\n"
        "  min-height: 1.2em;\n"
        "  min-width: 100px;\n"
        "  background: rgb(0, 190, 0)\n"
        "}\n"
        "QToolButton#tbApprove:hover {\n  background: rgb(0, 220, 0);\n}\n"
        "QToolButton#tbApprove:pressed {\n  background:  rgb(0, 249, 0);\n}\n"
        "QToolButton#tbApprove:disabled {\n  background: rgb(145, 145, 145);\n}\n"
        "QToolButton#tbRefuse {\n"
        "  color: white;\n"
        "  border-radius : 4px;\n"
        "  min-height: 1.2em;\n"
        "  min-width: 100px;\n"
        "  background: rgb(255,165, 0);\n"
        "}\n"
        "QToolButton#tbRefuse:hover {\n  background: rgb(255, 215, 0);\n}\n"
        "QToolButton#tbRefuse:pressed {\n  background: rgb(255,140, 0);\n}\n"
        "QToolButton#tbRefuse:disabled {\n  background: rgb(145, 145, 145);\n}\n");
}

// The page is made without a parent and belongs to the caller until a stack takes it in. It fills
// labelWait and lbWaitAnimation, which retranslateMainFrame uses without a null check, so this has
// to run before the texts are set.
QWidget* Ui_MainFrame::setupPageWaiter()
{
    pageWaiter = new QWidget();
    pageWaiter->setObjectName("pageWaiter");
    pageWaiterVL = new QVBoxLayout(pageWaiter);
    pageWaiterVL->setSpacing(6);
    pageWaiterVL->setObjectName("pageWaiterVL");
    pageWaiterVL->setContentsMargins(0, 0, 0, 0);
    // The layout owns the spacer once it is added; the member is only a way to reach it later.
    waiterTopSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    pageWaiterVL->addItem(waiterTopSpacer);

    labelWait = new QLabel(pageWaiter);
    labelWait->setObjectName("labelWait");
    labelWait->setAlignment(Qt::AlignCenter);
    pageWaiterVL->addWidget(labelWait);

    labelWaitMessage = new QLabel(pageWaiter);
    labelWaitMessage->setObjectName("labelWaitMessage");
    labelWaitMessage->setText(QString::fromUtf8("message"));  // placeholder, not translated
    labelWaitMessage->setAlignment(Qt::AlignCenter);
    pageWaiterVL->addWidget(labelWaitMessage);

    hlProgress = new QHBoxLayout();
    hlProgress->setSpacing(6);
    hlProgress->setObjectName("hlProgress");
    hlProgress->setContentsMargins(10, 0, 10, kDefault);
    lbWaitAnimation = new QLabel(pageWaiter);
    lbWaitAnimation->setObjectName("lbWaitAnimation");
    setFixedSizeOf(lbWaitAnimation, 75, 75);
    // A QPixmap holds a single still image, so a GIF loaded this way shows one frame; movement
    // would need a QMovie on the label.
    lbWaitAnimation->setPixmap(QPixmap(QString::fromUtf8(":/icons/Resources/Icons/wait.gif")));
    // Unscaled, the picture keeps its own size and is centred within the 75 by 75 label.
    lbWaitAnimation->setScaledContents(false);
    lbWaitAnimation->setAlignment(Qt::AlignCenter);
    hlProgress->addWidget(lbWaitAnimation);
    pageWaiterVL->addLayout(hlProgress);

    waiterBottomSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    pageWaiterVL->addItem(waiterBottomSpacer);
    // The numbers are positions in the layout: 0 is the top spacer, 1 and 2 the labels, 3 the
    // animation row and 4 the bottom spacer. Equal stretch on 0 and 4 keeps the contents
    // vertically centred. Inserting an item shifts these positions.
    pageWaiterVL->setStretch(0, 1);
    pageWaiterVL->setStretch(4, 1);
    return pageWaiter;
}

// Like the busy page, this one is returned without a parent. Its only content is an expanding
// spacer, so the page stays blank but its layout is in place.
QWidget* Ui_MainFrame::setupPageViewer()
{
    pageViewer = new QWidget();
    pageViewer->setObjectName("pageViewer");
    pageViewerVL = new QVBoxLayout(pageViewer);
    pageViewerVL->setSpacing(6);
    pageViewerVL->setContentsMargins(11, 11, 11, 11);
    pageViewerVL->setObjectName("pageViewerVL");
    viewerSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    pageViewerVL->addItem(viewerSpacer);
    return pageViewer;
}

// Call it once per window and before retranslateMainFrame. Both factories are run during this
// call, and each has to return a page for the indexes it is asked for, since the results go
// straight into the stacks.
void Ui_MainFrame::setupMainFrame(QMainWindow* MainWindow, const PageFactory& commandPage,
                                  const PageFactory& workAreaPage)
{
    // A name the caller has already given the window is kept.
    if (MainWindow->objectName().isEmpty())
        MainWindow->setObjectName("MainWindow");
    MainWindow->resize(1200, 1239);
    MainWindow->setMinimumSize(QSize(1150, 700));
    MainWindow->setWindowTitle(QString::fromUtf8("Vistrada Designer "));  // replaced at run time
    // Set before the children exist; they pick the sheet up from the window as they are added. The
    // step bar and the review row carry sheets of their own, which take precedence for the widgets
    // inside them.
    MainWindow->setStyleSheet(windowStyleSheet());

    centralWidget = new QWidget(MainWindow);
    centralWidget->setObjectName("centralWidget");
    centralVL = new QVBoxLayout(centralWidget);
    centralVL->setSpacing(0);
    centralVL->setObjectName("centralVL");
    centralVL->setContentsMargins(0, 0, 0, 0);

    // Title row: the application name; the main window appends its menu bar.
    menuHL = new QHBoxLayout();
    menuHL->setSpacing(0);
    menuHL->setObjectName("menuHL");
    menuHL->setContentsMargins(0, kDefault, 6, kDefault);
    frame = new QFrame(centralWidget);
    frame->setObjectName("frame");
    setFixedWidth300(frame);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Raised);
    frameHL = new QHBoxLayout(frame);
    frameHL->setSpacing(0);
    frameHL->setObjectName("frameHL");
    frameHL->setContentsMargins(0, 0, 0, 0);
    label = new QLabel(frame);
    label->setObjectName("label");
    setFixedSizeOf(label, 300, 28);
    label->setPixmap(QPixmap(QString::fromUtf8(":/Images/Resources/Images/AppName.png")));
    // The picture is stretched to the label's 300 by 28 without regard to its proportions.
    label->setScaledContents(true);
    frameHL->addWidget(label);
    menuHL->addWidget(frame);
    centralVL->addLayout(menuHL);

    mainStackedWidget = new QStackedWidget(centralWidget);
    mainStackedWidget->setObjectName("mainStackedWidget");

    // ---- page_main ----
    page_main = new QWidget();
    page_main->setObjectName("page_main");
    pageMainVL = new QVBoxLayout(page_main);
    pageMainVL->setSpacing(0);
    pageMainVL->setObjectName("pageMainVL");
    pageMainVL->setContentsMargins(0, 0, 0, 0);

    // Step bar: the wizard puts the step buttons into the two step layouts.
    wizardframe = new QFrame(page_main);
    wizardframe->setObjectName("wizardframe");
    // The same minimum and maximum height holds the bar at 75 pixels, while its width follows the
    // window.
    wizardframe->setMinimumSize(QSize(0, 75));
    wizardframe->setMaximumSize(QSize(QWIDGETSIZE_MAX, 75));
    wizardframe->setStyleSheet(stepBarStyleSheet());
    wizardframe->setFrameShape(QFrame::NoFrame);
    wizardframe->setFrameShadow(QFrame::Plain);
    wizardframe->setLineWidth(1);
    wizardframeHL = new QHBoxLayout(wizardframe);
    wizardframeHL->setSpacing(6);
    wizardframeHL->setObjectName("wizardframeHL");
    wizardframeHL->setContentsMargins(12, 0, 12, 0);
    wizardframeFixedHL = new QHBoxLayout();
    wizardframeFixedHL->setSpacing(6);
    wizardframeFixedHL->setObjectName("wizardframeFixedHL");
    wizardframeFixedHL->setContentsMargins(kDefault, kDefault, 0, kDefault);
    // Both step layouts are still empty here. The fixed one comes first, so its buttons stand to
    // the left of the variable ones.
    wizardframeHL->addLayout(wizardframeFixedHL);
    wizardframeVariableHL = new QHBoxLayout();
    wizardframeVariableHL->setSpacing(6);
    wizardframeVariableHL->setObjectName("wizardframeVariableHL");
    wizardframeVariableHL->setContentsMargins(0, kDefault, 0, kDefault);
    wizardframeHL->addLayout(wizardframeVariableHL);
    // The expanding spacer takes the spare width, which keeps the step buttons at the left and the
    // progress dial at the right end.
    wizardframeSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    wizardframeHL->addItem(wizardframeSpacer);
    qrpProgress = new QRoundProgressBar(wizardframe);
    qrpProgress->setObjectName("qrpProgress");
    qrpProgress->setMinimumSize(QSize(73, 75));
    qrpProgress->setStyleSheet(QString::fromUtf8("background-color:transparent;"));
    wizardframeHL->addWidget(qrpProgress);
    pageMainVL->addWidget(wizardframe);

    mainHL = new QHBoxLayout();
    mainHL->setSpacing(0);
    mainHL->setObjectName("mainHL");
    mainHL->setContentsMargins(0, 0, kDefault, kDefault);

    // Command column.
    commandVL = new QVBoxLayout();
    commandVL->setSpacing(0);
    commandVL->setObjectName("commandVL");
    commandVL->setContentsMargins(kDefault, 0, 0, 5);
    stackedWidgetCommandUI = new QStackedWidget(page_main);
    stackedWidgetCommandUI->setObjectName("stackedWidgetCommandUI");
    setFixedWidth300(stackedWidgetCommandUI);
    // The factory is asked for all 27 indexes, 0 to 26, including those of the busy page and the
    // viewer page; setupMainFrame does not call their setup methods itself. Pages are appended, so
    // the call order is what makes the stack index equal i. The stack becomes the owner of each
    // page.
    for (int i = 0; i < CommandPageCount; ++i)
        stackedWidgetCommandUI->addWidget(commandPage(i));
    commandVL->addWidget(stackedWidgetCommandUI);

    frameNavigation = new QFrame(page_main);
    frameNavigation->setObjectName("frameNavigation");
    frameNavigation->setMinimumSize(QSize(0, 70));
    // Limited to 300 pixels like the command stack above, so the row does not outgrow it.
    frameNavigation->setMaximumSize(QSize(300, 70));
    frameNavigation->setFrameShape(QFrame::NoFrame);
    frameNavigation->setFrameShadow(QFrame::Raised);
    frameNavigationHL = new QHBoxLayout(frameNavigation);
    frameNavigationHL->setSpacing(9);
    frameNavigationHL->setObjectName("frameNavigationHL");
    // This layout sits on a widget, so its default right margin is taken from the style, whereas a
    // default side on the nested rows comes to zero.
    frameNavigationHL->setContentsMargins(9, 0, kDefault, 9);
    navigationLeftSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    frameNavigationHL->addItem(navigationLeftSpacer);
    QSizePolicy navigationPolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    tbPrev = new IconPushButton(frameNavigation);
    tbPrev->setObjectName("tbPrev");
    // setSizePolicy replaces the whole policy, so the button's height-for-width flag is copied
    // first or it would be lost. The same policy object then serves tbNext, which is of the same
    // class.
    navigationPolicy.setHeightForWidth(tbPrev->sizePolicy().hasHeightForWidth());
    tbPrev->setSizePolicy(navigationPolicy);
    tbPrev->setMaximumSize(QSize(120, 32));
    tbPrev->setIconSize(QSize(32, 32));
    frameNavigationHL->addWidget(tbPrev);
    line = makeLine(frameNavigation, "line", QFrame::VLine);
    frameNavigationHL->addWidget(line);
    tbNext = new IconPushButton(frameNavigation);
    tbNext->setObjectName("tbNext");
    tbNext->setSizePolicy(navigationPolicy);
    tbNext->setMaximumSize(QSize(120, 32));
    // Mirrors this button only; on a standard Qt button that puts the icon to the right of the
    // text.
    tbNext->setLayoutDirection(Qt::RightToLeft);
    tbNext->setIconSize(QSize(32, 32));
    frameNavigationHL->addWidget(tbNext);
    navigationRightSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    frameNavigationHL->addItem(navigationRightSpacer);
    commandVL->addWidget(frameNavigation);

    // Review row.
    frameFeedBack = new QFrame(page_main);
    frameFeedBack->setObjectName("frameFeedBack");
    frameFeedBack->setStyleSheet(reviewRowStyleSheet());
    frameFeedBack->setFrameShape(QFrame::NoFrame);
    frameFeedBack->setFrameShadow(QFrame::Raised);
    frameFeedBackVL = new QVBoxLayout(frameFeedBack);
    frameFeedBackVL->setSpacing(9);
    frameFeedBackVL->setObjectName("frameFeedBackVL");
    frameFeedBackVL->setContentsMargins(9, 0, 9, 9);
    label_12 = new QLabel(frameFeedBack);
    label_12->setObjectName("label_12");
    label_12->setStyleSheet(QString::fromUtf8("color: white;"));
    label_12->setAlignment(Qt::AlignCenter);
    frameFeedBackVL->addWidget(label_12);
    feedBackHL = new QHBoxLayout();
    feedBackHL->setSpacing(6);
    feedBackHL->setObjectName("feedBackHL");
    feedBackHL->setContentsMargins(10, kDefault, kDefault, kDefault);
    // A hint of one pixel lets the two outer spacers shrink to almost nothing in the narrow
    // column, yet they still share spare width evenly and centre the buttons.
    feedBackLeftSpacer = new QSpacerItem(1, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    feedBackHL->addItem(feedBackLeftSpacer);
    QSizePolicy reviewPolicy(QSizePolicy::Minimum, QSizePolicy::Maximum);
    tbApprove = new QToolButton(frameFeedBack);
    tbApprove->setObjectName("tbApprove");
    tbApprove->setSizePolicy(reviewPolicy);
    tbApprove->setMinimumSize(QSize(100, 19));
    tbApprove->setMaximumSize(QSize(120, 32));
    QIcon approveIcon;
    // An SVG icon needs Qt's SVG plugins to be deployed with the application.
    approveIcon.addFile(QString::fromUtf8(":/svg/Resources/svg/Ok.svg"), QSize(), QIcon::Normal, QIcon::Off);
    tbApprove->setIcon(approveIcon);
    tbApprove->setIconSize(QSize(32, 32));
    // Only the icon is drawn, so the tool tip set in retranslateMainFrame is what explains the
    // button on screen.
    tbApprove->setToolButtonStyle(Qt::ToolButtonIconOnly);
    feedBackHL->addWidget(tbApprove);
    line_7 = makeLine(frameFeedBack, "line_7", QFrame::VLine);
    // The buttons are at most 32 pixels high, so this line is what makes the row at least 70 high.
    line_7->setMinimumSize(QSize(0, 70));
    feedBackHL->addWidget(line_7);
    tbRefuse = new QToolButton(frameFeedBack);
    tbRefuse->setObjectName("tbRefuse");
    tbRefuse->setSizePolicy(reviewPolicy);
    tbRefuse->setMinimumSize(QSize(100, 19));
    tbRefuse->setMaximumSize(QSize(120, 32));
    QIcon refuseIcon;
    refuseIcon.addFile(QString::fromUtf8(":/icons/Resources/Icons/annotation_pressed.png"), QSize(),
                       QIcon::Normal, QIcon::Off);
    tbRefuse->setIcon(refuseIcon);
    tbRefuse->setIconSize(QSize(32, 32));
    feedBackHL->addWidget(tbRefuse);
    feedBackRightSpacer = new QSpacerItem(1, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    feedBackHL->addItem(feedBackRightSpacer);
    frameFeedBackVL->addLayout(feedBackHL);
    commandVL->addWidget(frameFeedBack);

    // Logo (set by the main window).
    hlLogo = new QHBoxLayout();
    hlLogo->setSpacing(6);
    hlLogo->setObjectName("hlLogo");
    hlLogo->setContentsMargins(kDefault, 0, kDefault, 10);
    lbLogo = new QLabel(page_main);
    lbLogo->setObjectName("lbLogo");
    setFixedSizeOf(lbLogo, 150, 77);
    // Whatever picture is set later is stretched to 150 by 77, so one of other proportions appears
    // distorted.
    lbLogo->setScaledContents(true);
    lbLogo->setAlignment(Qt::AlignCenter);
    lbLogo->setWordWrap(false);
    hlLogo->addWidget(lbLogo);
    commandVL->addLayout(hlLogo);
    // Positions in the column: 0 command stack, 1 navigation row, 2 review row, 3 logo. A row
    // inserted between them needs these numbers moved along. The navigation row cannot use its
    // stretch, as its height is fixed at 70.
    commandVL->setStretch(0, 0);
    commandVL->setStretch(1, 1);
    commandVL->setStretch(2, 1);
    commandVL->setStretch(3, 1);
    mainHL->addLayout(commandVL);

    // Work area: the 3D view, or the workflow chooser.
    swWorkArea = new QStackedWidget(page_main);
    swWorkArea->setObjectName("swWorkArea");
    pageGL = new QWidget();
    pageGL->setObjectName("pageGL");
    pageGLHL = new QHBoxLayout(pageGL);
    pageGLHL->setSpacing(0);
    pageGLHL->setObjectName("pageGLHL");
    pageGLHL->setContentsMargins(2, 0, 0, 0);
    OGLWidget = new CustomGraphicsView(pageGL);
    OGLWidget->setObjectName("OGLWidget");
    OGLWidget->setStyleSheet(QString());
    pageGLHL->addWidget(OGLWidget);
    swWorkArea->addWidget(pageGL);
    // Starts at 1 because pageGL already holds index 0. With a page count of 2 the factory is
    // called once, for index 1.
    for (int i = 1; i < WorkAreaPageCount; ++i)
        swWorkArea->addWidget(workAreaPage(i));
    mainHL->addWidget(swWorkArea);
    // The command column gets no stretch and the work area takes the rest: with the column at 300
    // pixels, a window 1200 wide leaves about 900 for the work area.
    mainHL->setStretch(0, 0);
    mainHL->setStretch(1, 1);
    pageMainVL->addLayout(mainHL);
    // The first page added becomes index 0 and the current one, so the window starts on the
    // working page; the help page follows as index 1.
    mainStackedWidget->addWidget(page_main);

    // ---- page_help ----
    page_help = new QWidget();
    page_help->setObjectName("page_help");
    pageHelpHL = new QHBoxLayout(page_help);
    pageHelpHL->setSpacing(6);
    pageHelpHL->setObjectName("pageHelpHL");
    pageHelpHL->setContentsMargins(6, 6, 6, 6);
    vlHelpIndex = new QVBoxLayout();
    vlHelpIndex->setSpacing(6);
    vlHelpIndex->setObjectName("vlHelpIndex");
    vlHelpIndex->setContentsMargins(9, kDefault, kDefault, kDefault);
    lbIndex = new QLabel(page_help);
    lbIndex->setObjectName("lbIndex");
    lbIndex->setMaximumSize(QSize(300, QWIDGETSIZE_MAX));
    lbIndex->setAlignment(Qt::AlignCenter);
    vlHelpIndex->addWidget(lbIndex);
    lwTopics = new QListWidget(page_help);
    lwTopics->setObjectName("lwTopics");
    lwTopics->setMaximumSize(QSize(300, QWIDGETSIZE_MAX));
    lwTopics->setFrameShape(QFrame::NoFrame);
    vlHelpIndex->addWidget(lwTopics);
    toolButton_8 = new QToolButton(page_help);
    toolButton_8->setObjectName("toolButton_8");
    toolButton_8->setToolButtonStyle(Qt::ToolButtonTextOnly);
    vlHelpIndex->addWidget(toolButton_8);
    pageHelpHL->addLayout(vlHelpIndex);
    helpViewVL = new QVBoxLayout();
    helpViewVL->setSpacing(6);
    helpViewVL->setObjectName("helpViewVL");
    lbTopic = new QLabel(page_help);
    lbTopic->setObjectName("lbTopic");
    lbTopic->setAlignment(Qt::AlignCenter);
    helpViewVL->addWidget(lbTopic);
    tbTopicDescription = new QTextBrowser(page_help);
    tbTopicDescription->setObjectName("tbTopicDescription");
    // The text stops growing at 300 pixels, so in a taller window the extra height goes to the
    // topic label above it.
    tbTopicDescription->setMaximumSize(QSize(QWIDGETSIZE_MAX, 300));
    tbTopicDescription->setFrameShape(QFrame::NoFrame);
    helpViewVL->addWidget(tbTopicDescription);
    pageHelpHL->addLayout(helpViewVL);
    // The index column keeps to its own width, at most 300 for the label and list, and the topic
    // side takes what remains.
    pageHelpHL->setStretch(0, 0);
    pageHelpHL->setStretch(1, 1);
    mainStackedWidget->addWidget(page_help);

    centralVL->addWidget(mainStackedWidget);
    // The window owns the central widget, and through it the whole tree; the member pointers must
    // not be used once the window is gone.
    MainWindow->setCentralWidget(centralWidget);
}

// Can be run again after a language change, because it only replaces texts. The window title and
// labelWaitMessage are left alone, so what was put there at run time survives.
void Ui_MainFrame::retranslateMainFrame(QMainWindow* MainWindow)
{
    Q_UNUSED(MainWindow);
    // The context "MainWindow" and the English source text together form the lookup key. Changing
    // either without updating the translation files makes Qt fall back to the English text.
    labelWait->setText(QCoreApplication::translate("MainWindow", "Please wait..."));
    lbWaitAnimation->setText(QString());
    tbPrev->setText(QCoreApplication::translate("MainWindow", "Prev"));
    tbNext->setText(QCoreApplication::translate("MainWindow", "Next"));
    // The line break is part of the source text, so a translation has to match it in the key and
    // bring its own break.
    label_12->setText(QCoreApplication::translate("MainWindow", "Send project confirmation\nemail to the designer"));
#if QT_CONFIG(tooltip)
    tbApprove->setToolTip(QCoreApplication::translate("MainWindow", "Approve the project by sending an email to the designer"));
#endif
    tbApprove->setText(QCoreApplication::translate("MainWindow", "Approve"));
#if QT_CONFIG(tooltip)
    tbRefuse->setToolTip(QCoreApplication::translate("MainWindow", "Request design changes by sending an email to the designer"));
#endif
    tbRefuse->setText(QCoreApplication::translate("MainWindow", "Refuse"));
    lbLogo->setText(QString());
    lbIndex->setText(QCoreApplication::translate("MainWindow", "Help Index"));
    toolButton_8->setText(QCoreApplication::translate("MainWindow", "Back to Editor"));
    lbTopic->setText(QCoreApplication::translate("MainWindow", "Current Help text"));
    // The markup belongs to the lookup key as well: even a changed style attribute counts as a new
    // source text and loses its existing translation.
    tbTopicDescription->setHtml(QCoreApplication::translate("MainWindow",
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
        "<html><head><meta name=\"qrichtext\" content=\"1\" /><meta charset=\"utf-8\" /><style type=\"text/css\">\n"
        "p, li { white-space: pre-wrap; }\n"
        "</style></head><body style=\" font-size:13pt; font-weight:400; font-style:normal;\">\n"
        "<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px;\">"
        "<span style=\" font-family:'Poppins';\">Specific help description connected with the video.</span></p></body></html>"));
}
