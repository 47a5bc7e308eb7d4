// The main window form on a plain QMainWindow: the frame's widget tree, the page
// tables of the stacks, sizes and margins that shape the window, the texts and
// their translation, and the pictures the form and its style sheets name.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QMovie>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTranslator>
#include <memory>

#include <gtest/gtest.h>

#include "GLTestContext.h"
#include "FormWindowKit.h"
#include "TestPaths.h"
#include "ui_mainwindow.h"

namespace {

// Returns the four sides as one value, so a table row below needs one comparison and no side can
// be forgotten.
QMargins marginsOf(QLayout* layout)
{
    return layout->contentsMargins();
}

}  // namespace

// Reads the form that sharedForm() hands out by reference, so the expected size and title hold
// only while no other test changes that form. Tests here that polish, resize, show or translate a
// form build their own FormWindow instead.
TEST(FormFrame, WindowPropertiesAndStyleSheet)
{
    FormWindow& f = sharedForm();
    EXPECT_EQ(f.window.objectName(), "MainWindow");
    EXPECT_EQ(f.window.size(), QSize(1200, 1239));
    EXPECT_EQ(f.window.minimumSize(), QSize(1150, 700));
    // The trailing space belongs to the title and is compared with the rest. The same string is
    // expected again in TranslatedAndUntranslatedTexts.
    EXPECT_EQ(f.window.windowTitle(), "Vistrada Designer ");
    EXPECT_EQ(f.window.centralWidget(), f.ui.centralWidget);

    const QString sheet = f.window.styleSheet();
    EXPECT_TRUE(sheet.contains("QFrame[frameShape=\"4\"]"));
    // A plain substring match, line break and two-space indent included, so reformatting this rule
    // in the style sheet fails the check even if its meaning is unchanged.
    EXPECT_TRUE(sheet.contains("QToolButton:pressed#pbImportUpperArch {\n  image: url(:/icons/Resources/Icons/Upper_pressed.png);"));
    // 32 push-button tooth selectors and 96 tool-button ones (plain, A and B rows).
    EXPECT_EQ(sheet.count(QRegularExpression("QPushButton#pbTooth[1-4][1-8]\\b")), 32);
    // The optional letter gives three names per tooth: 3 variants x 4 first digits x 8 second
    // digits = 96. Matches are counted, not distinct names, so a second rule for the same tooth
    // would also change the total.
    EXPECT_EQ(sheet.count(QRegularExpression("QToolButton#tbTooth[AB]?[1-4][1-8]\\b")), 96);
    // The patterns above accept only 1-4 followed by 1-8, so a stray name such as pbTooth19 would
    // leave the totals at 32 and 96. It has to be looked for by itself.
    EXPECT_FALSE(sheet.contains("pbTooth19") || sheet.contains("pbTooth10") || sheet.contains("pbTooth51"));

    // A window that already has a name keeps it.
    QMainWindow named;
    // The name must be set before setupUi runs, because setupUi gives the window its default name
    // only when it has none.
    named.setObjectName("Other");
    Ui_MainWindow ui;
    ui.setupUi(&named);
    EXPECT_EQ(named.objectName(), "Other");
}

// Checks each member three ways: the pointer is set, the object carries the member's name, and its
// class is the expected one. The names matter beyond lookup, since the style sheet selects widgets
// by #name.
TEST(FormFrame, ObjectNamesAndKinds)
{
    FormWindow& f = sharedForm();
    const Ui_MainWindow& u = f.ui;
    // The expected class is held as text and compared through inherits(), so a subclass of the
    // named class also passes.
    struct Row {
        QObject* member;
        const char* name;
        const char* kind;
    };
    const Row rows[] = {
        {u.centralWidget, "centralWidget", "QWidget"},
        {u.menuHL, "menuHL", "QHBoxLayout"},
        {u.frame, "frame", "QFrame"},
        {u.label, "label", "QLabel"},
        {u.mainStackedWidget, "mainStackedWidget", "QStackedWidget"},
        {u.page_main, "page_main", "QWidget"},
        {u.wizardframe, "wizardframe", "QFrame"},
        {u.wizardframeHL, "wizardframeHL", "QHBoxLayout"},
        {u.wizardframeFixedHL, "wizardframeFixedHL", "QHBoxLayout"},
        {u.wizardframeVariableHL, "wizardframeVariableHL", "QHBoxLayout"},
        {u.qrpProgress, "qrpProgress", "QRoundProgressBar"},
        {u.mainHL, "mainHL", "QHBoxLayout"},
        {u.commandVL, "commandVL", "QVBoxLayout"},
        {u.stackedWidgetCommandUI, "stackedWidgetCommandUI", "QStackedWidget"},
        {u.pageWaiter, "pageWaiter", "QWidget"},
        {u.labelWait, "labelWait", "QLabel"},
        {u.labelWaitMessage, "labelWaitMessage", "QLabel"},
        {u.hlProgress, "hlProgress", "QHBoxLayout"},
        {u.lbWaitAnimation, "lbWaitAnimation", "QLabel"},
        {u.pageViewer, "pageViewer", "QWidget"},
        {u.frameNavigation, "frameNavigation", "QFrame"},
        {u.tbPrev, "tbPrev", "IconPushButton"},
        {u.line, "line", "QFrame"},
        {u.tbNext, "tbNext", "IconPushButton"},
        {u.frameFeedBack, "frameFeedBack", "QFrame"},
        {u.label_12, "label_12", "QLabel"},
        {u.tbApprove, "tbApprove", "QToolButton"},
        {u.line_7, "line_7", "QFrame"},
        {u.tbRefuse, "tbRefuse", "QToolButton"},
        {u.hlLogo, "hlLogo", "QHBoxLayout"},
        {u.lbLogo, "lbLogo", "QLabel"},
        {u.swWorkArea, "swWorkArea", "QStackedWidget"},
        {u.pageGL, "pageGL", "QWidget"},
        {u.OGLWidget, "OGLWidget", "CustomGraphicsView"},
        {u.pageWorkFlow, "pageWorkFlow", "QWidget"},
        {u.page_help, "page_help", "QWidget"},
        {u.vlHelpIndex, "vlHelpIndex", "QVBoxLayout"},
        {u.lbIndex, "lbIndex", "QLabel"},
        {u.lwTopics, "lwTopics", "QListWidget"},
        {u.toolButton_8, "toolButton_8", "QToolButton"},
        {u.helpViewVL, "helpViewVL", "QVBoxLayout"},
        {u.lbTopic, "lbTopic", "QLabel"},
        {u.tbTopicDescription, "tbTopicDescription", "QTextBrowser"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Stops the test on a null member, because the following lines dereference it.
        ASSERT_NE(r.member, nullptr);
        EXPECT_EQ(r.member->objectName(), QString::fromLatin1(r.name));
        // inherits() goes by the meta-object, so a custom class such as IconPushButton is
        // recognised only if it declares Q_OBJECT. On failure the actual class name is printed.
        EXPECT_TRUE(r.member->inherits(r.kind)) << r.member->metaObject()->className();
        // Exactly one object of that name under the window.
        EXPECT_EQ(f.window.findChildren<QObject*>(QString::fromLatin1(r.name)).size(), 1);
    }
    // A layout is never the parent of the widgets it arranges. The parent is the widget that owns
    // the layout, which is why frames and pages are expected here and not the layouts.
    EXPECT_EQ(u.qrpProgress->parent(), u.wizardframe);
    EXPECT_EQ(u.tbPrev->parent(), u.frameNavigation);
    EXPECT_EQ(u.OGLWidget->parent(), u.pageGL);
    EXPECT_EQ(u.OGLWidget->styleSheet(), QString());
    // The title row ends with the frame; the main window appends its menu bar.
    ASSERT_EQ(u.menuHL->count(), 1);
    // itemAt(0) returns null for an empty layout, so the count is asserted first.
    EXPECT_EQ(u.menuHL->itemAt(0)->widget(), u.frame);
    // The step layouts are empty until the wizard fills them.
    EXPECT_EQ(u.wizardframeFixedHL->count(), 0);
    EXPECT_EQ(u.wizardframeVariableHL->count(), 0);
    // The separators are sunken vertical lines.
    for (QFrame* line : {u.line, u.line_7}) {
        EXPECT_EQ(line->frameShape(), QFrame::VLine);
        EXPECT_EQ(line->frameShadow(), QFrame::Sunken);
    }
}

// QStackedWidget selects pages by position, so inserting or moving a page in the form shifts the
// index of the pages behind it. This test pins the order, the page counts and the pages shown
// right after construction.
TEST(FormFrame, StackPagesAndInitialIndexes)
{
    FormWindow& f = sharedForm();
    const Ui_MainWindow& u = f.ui;
    // The position in this array is the page index: pageWaiter is 0, pageViewer is 7 and
    // pageMeasures is 26. A new page must be entered at its place in the stack, and the two counts
    // of 27 below raised with it.
    const char* const commandPages[] = {
        "pageWaiter", "pageWizardStart", "pageSelection", "pageAnnotations", "pageRetainerHoles", "pageArms",
        "pageSupports", "pageViewer", "pageRPEPositioner", "pageOrthoFramework", "pageOrientOrthoModels",
        "pageLocalChanges", "pageTadsLocator", "pageRetainerSupports", "pageUnloadingArea", "pageUnloadingBars",
        "pageTeethSegmenter", "pageMelvoEditor", "pageMelvoEditor2", "pageFaceMaskPositioner", "pageEditor",
        "pageTransferBite", "pageDD", "pageDDTransferBite", "pagePyrelle", "pageTADSGuide", "pageMeasures"};
    // widget(i) returns null beyond the last page, so a wrong count has to end the test before the
    // loop dereferences the result.
    ASSERT_EQ(u.stackedWidgetCommandUI->count(), 27);
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ(u.stackedWidgetCommandUI->widget(i)->objectName(), QString::fromLatin1(commandPages[i])) << i;
    EXPECT_EQ(u.stackedWidgetCommandUI->widget(0), u.pageWaiter);
    EXPECT_EQ(u.stackedWidgetCommandUI->widget(1), u.pageWizardStart);
    EXPECT_EQ(u.stackedWidgetCommandUI->widget(7), u.pageViewer);

    ASSERT_EQ(u.mainStackedWidget->count(), 2);
    EXPECT_EQ(u.mainStackedWidget->widget(0), u.page_main);
    EXPECT_EQ(u.mainStackedWidget->widget(1), u.page_help);
    ASSERT_EQ(u.swWorkArea->count(), 2);
    EXPECT_EQ(u.swWorkArea->widget(0), u.pageGL);
    EXPECT_EQ(u.swWorkArea->widget(1), u.pageWorkFlow);

    EXPECT_EQ(u.mainStackedWidget->currentIndex(), 0);
    // Index 26 is the last command page, pageMeasures, and index 1 of the work area is
    // pageWorkFlow. setupUi leaves the stacks there, so code that wants pageWaiter or pageGL in
    // front must select it.
    EXPECT_EQ(u.stackedWidgetCommandUI->currentIndex(), 26);
    EXPECT_EQ(u.swWorkArea->currentIndex(), 1);

    // Everything of the frame starts enabled.
    for (QWidget* w : std::initializer_list<QWidget*>{u.wizardframe, u.frameNavigation, u.tbPrev, u.tbNext,
                                                      u.frameFeedBack, u.tbApprove, u.tbRefuse, u.qrpProgress})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
}

TEST(FormFrame, FixedSizesAndLayoutMargins)
{
    // A fresh form: once polished, the style sheets change some of these extents.
    FormWindow f;
    const Ui_MainWindow& u = f.ui;
    // One row per widget with its size limits. Equal minimum and maximum in a direction fix that
    // extent: {0, 75} to {M, 75} means a height of exactly 75 and a free width.
    struct Extent {
        QWidget* w;
        QSize min, max;
    };
    // QWIDGETSIZE_MAX is Qt's default maximum, so M in the table stands for no upper limit.
    const int M = QWIDGETSIZE_MAX;
    const Extent extents[] = {
        {u.frame, {300, 0}, {300, M}},
        {u.label, {300, 28}, {300, 28}},
        {u.wizardframe, {0, 75}, {M, 75}},
        {u.qrpProgress, {73, 75}, {M, M}},
        {u.stackedWidgetCommandUI, {300, 0}, {300, M}},
        {u.lbWaitAnimation, {75, 75}, {75, 75}},
        {u.frameNavigation, {0, 70}, {300, 70}},
        {u.tbPrev, {0, 0}, {120, 32}},
        {u.tbNext, {0, 0}, {120, 32}},
        {u.lbLogo, {150, 77}, {150, 77}},
        {u.lbIndex, {0, 0}, {300, M}},
        {u.lwTopics, {0, 0}, {300, M}},
        {u.tbTopicDescription, {0, 0}, {M, 300}},
    };
    for (const Extent& e : extents) {
        SCOPED_TRACE(e.w->objectName().toStdString());
        EXPECT_EQ(e.w->minimumSize(), e.min);
        EXPECT_EQ(e.w->maximumSize(), e.max);
    }
    // The review buttons: at least 100 wide, at most 120x32 (their row's style
    // sheet sets the minimum height in em once polished).
    for (QToolButton* b : {u.tbApprove, u.tbRefuse}) {
        EXPECT_EQ(b->minimumWidth(), 100);
        EXPECT_EQ(b->maximumSize(), QSize(120, 32));
        // Minimum lets the button grow beyond its size hint, here up to the maximum width of 120.
        // Maximum lets it shrink vertically but not grow past the hint.
        EXPECT_EQ(b->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
        EXPECT_EQ(b->sizePolicy().verticalPolicy(), QSizePolicy::Maximum);
    }
    EXPECT_EQ(u.tbPrev->iconSize(), QSize(32, 32));
    EXPECT_EQ(u.tbNext->iconSize(), QSize(32, 32));
    // Prev and Next are mirror images: a standard Qt push button laid out right to left draws its
    // icon to the right of the text.
    EXPECT_EQ(u.tbNext->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(u.tbPrev->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(u.tbPrev->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    EXPECT_EQ(u.tbPrev->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    // With the icon-only style the texts "Approve" and "Refuse", checked in TextsOfTheFrame, are
    // not drawn, so the tool tips are what explains the buttons to the user.
    EXPECT_EQ(u.tbApprove->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(u.tbRefuse->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(u.toolButton_8->toolButtonStyle(), Qt::ToolButtonTextOnly);
    EXPECT_EQ(u.tbApprove->iconSize(), QSize(32, 32));
    EXPECT_EQ(u.qrpProgress->styleSheet(), "background-color:transparent;");

    // Margins (left, top, right, bottom) and spacing; "default" sides of nested
    // layouts resolve to 0.
    struct Box {
        QLayout* layout;
        QMargins margins;
        int spacing;
    };
    const Box boxes[] = {
        {u.centralVL, {0, 0, 0, 0}, 0},
        {u.menuHL, {0, 0, 6, 0}, 0},
        {u.pageMainVL, {0, 0, 0, 0}, 0},
        {u.wizardframeHL, {12, 0, 12, 0}, 6},
        {u.mainHL, {0, 0, 0, 0}, 0},
        {u.commandVL, {0, 0, 0, 5}, 0},
        {u.pageWaiterVL, {0, 0, 0, 0}, 6},
        {u.hlProgress, {10, 0, 10, 0}, 6},
        {u.frameFeedBackVL, {9, 0, 9, 9}, 9},
        {u.feedBackHL, {10, 0, 0, 0}, 6},
        {u.hlLogo, {0, 0, 0, 10}, 6},
        {u.pageGLHL, {2, 0, 0, 0}, 0},
        {u.pageHelpHL, {6, 6, 6, 6}, 6},
        {u.pageViewerVL, {11, 11, 11, 11}, 6},
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.layout->objectName().toStdString());
        EXPECT_EQ(marginsOf(b.layout), b.margins);
        EXPECT_EQ(b.layout->spacing(), b.spacing);
    }
    // Only the left, top and bottom sides are pinned for this layout, so it stays out of the
    // table, where the four sides must match together.
    const QMargins nav = marginsOf(u.frameNavigationHL);
    EXPECT_EQ(nav.left(), 9);
    EXPECT_EQ(nav.top(), 0);
    EXPECT_EQ(nav.bottom(), 9);
    EXPECT_EQ(u.frameNavigationHL->spacing(), 9);

    // The command column's stack does not stretch; the rows below it do; the work
    // area takes the remaining width.
    EXPECT_EQ(u.commandVL->stretch(0), 0);
    EXPECT_EQ(u.commandVL->stretch(1), 1);
    EXPECT_EQ(u.commandVL->stretch(3), 1);
    EXPECT_EQ(u.mainHL->stretch(0), 0);
    EXPECT_EQ(u.mainHL->stretch(1), 1);
    // Items 0 and 4 share spare height equally while item 2 takes none, which holds the content
    // between them near the middle of the page as the window grows.
    EXPECT_EQ(u.pageWaiterVL->stretch(0), 1);
    EXPECT_EQ(u.pageWaiterVL->stretch(2), 0);
    EXPECT_EQ(u.pageWaiterVL->stretch(4), 1);
}

TEST(FormFrame, TextsOfTheFrame)
{
    FormWindow& f = sharedForm();
    const Ui_MainWindow& u = f.ui;
    EXPECT_EQ(u.labelWait->text(), "Please wait...");
    EXPECT_EQ(u.labelWaitMessage->text(), "message");
    EXPECT_EQ(u.tbPrev->text(), "Prev");
    EXPECT_EQ(u.tbNext->text(), "Next");
    // The line break is part of the source text, so a translation has to be keyed on the string
    // with it included.
    EXPECT_EQ(u.label_12->text(), "Send project confirmation\nemail to the designer");
    EXPECT_EQ(u.tbApprove->text(), "Approve");
    EXPECT_EQ(u.tbApprove->toolTip(), "Approve the project by sending an email to the designer");
    EXPECT_EQ(u.tbRefuse->text(), "Refuse");
    EXPECT_EQ(u.tbRefuse->toolTip(), "Request design changes by sending an email to the designer");
    EXPECT_EQ(u.lbIndex->text(), "Help Index");
    EXPECT_EQ(u.toolButton_8->text(), "Back to Editor");
    EXPECT_EQ(u.lbTopic->text(), "Current Help text");
    // The browser holds rich text: toPlainText() compares the words without markup, and toHtml()
    // below shows that the font family survived.
    EXPECT_EQ(u.tbTopicDescription->toPlainText(), "Specific help description connected with the video.");
    EXPECT_TRUE(u.tbTopicDescription->toHtml().contains("Poppins"));
    EXPECT_TRUE(u.lbLogo->text().isEmpty());
    EXPECT_EQ(u.labelWait->alignment(), Qt::AlignCenter);
    EXPECT_EQ(u.lbLogo->alignment(), Qt::AlignCenter);
    // The label is fixed at 150x77 and scales its contents, so a picture set on it is stretched to
    // that size without regard to its aspect ratio. The wait label does not scale, so its picture
    // keeps its own size.
    EXPECT_TRUE(u.lbLogo->hasScaledContents());
    EXPECT_FALSE(u.lbWaitAnimation->hasScaledContents());
    // Setting the empty texts keeps the pictures.
    EXPECT_FALSE(u.label->pixmap().isNull());
    EXPECT_FALSE(u.lbWaitAnimation->pixmap().isNull());
    // The logo label starts with neither text nor picture. Its picture has to be set after the
    // form has been built.
    EXPECT_TRUE(u.lbLogo->pixmap().isNull());
}

namespace {

// Marks every text it is asked for in the "MainWindow" context, so a test can see
// which texts went through the translation and which were given as they are.
class MarkingTranslator : public QTranslator {
public:
    // Wraps the source text in angle brackets, so "Prev" becomes "<Prev>". A text assigned without
    // a translation lookup stays unmarked, which is how the test tells the two kinds apart.
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // Returning a null string means "no translation here", so Qt falls back to the source
        // text. Without the check for an empty source, empty texts would turn into "<>".
        if (QByteArray(context) != "MainWindow" || !*source)
            return QString();
        return QStringLiteral("<") + QString::fromUtf8(source) + QStringLiteral(">");
    }
    // No translation file is loaded, so the base class would report the translator as empty and
    // installTranslator() would return false.
    bool isEmpty() const override { return false; }
};

}  // namespace

TEST(FormFrame, TranslatedAndUntranslatedTexts)
{
    MarkingTranslator translator;
    // Must happen before the form is constructed, because setupUi looks the texts up while it
    // builds the widgets.
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    auto form = std::make_unique<FormWindow>();
    // The widgets already hold their own copies of the marked texts, so the translator can go at
    // once and later tests see plain texts again.
    QCoreApplication::removeTranslator(&translator);
    const Ui_MainWindow& u = form->ui;

    EXPECT_EQ(u.tbPrev->text(), "<Prev>");
    EXPECT_EQ(u.labelWait->text(), "<Please wait...>");
    EXPECT_EQ(u.tbApprove->toolTip(), "<Approve the project by sending an email to the designer>");
    EXPECT_EQ(u.pbWorkFlows->text(), "<Change\nWorkflow>");
    EXPECT_EQ(u.lbFaceMask->text(), "<Face\nMask>");
    // The tool tip of this picture goes through translation while the caption lb_K3158_TB, checked
    // below, does not. The two belong together on screen but are handled differently.
    EXPECT_EQ(u.lb_K3158_TB_ICO->toolTip(), "<K2923-00>");
    EXPECT_EQ(u.cbManualRings->toolTip(), "<Manual positioning without feature identification>");
    // Placeholders, the title and the catalogue captions are not translated.
    EXPECT_EQ(form->window.windowTitle(), "Vistrada Designer ");
    EXPECT_EQ(u.labelWaitMessage->text(), "message");
    EXPECT_EQ(u.tbCurrentWorkFlow->text(), "workflow_name");
    EXPECT_EQ(u.lb_K3158_TB->text(), "K3158Dxx");
    EXPECT_EQ(u.lb_Expander->text(), "Plenk\nExpander");
    // Empty texts stay empty.
    EXPECT_TRUE(u.lbLogo->text().isEmpty());
    EXPECT_TRUE(u.lb_K3349D_ICO->toolTip().isEmpty());
}

namespace {

// Collects the paths from url(:...) entries, without the parentheses: url(:/icons/a.png) yields
// ":/icons/a.png". Quoted entries and ones not starting with a colon are passed over. Repeated
// paths are kept, so the result counts mentions, not distinct files.
QStringList resourcePathsOf(const QString& sheet)
{
    QStringList paths;
    static const QRegularExpression url(QStringLiteral("url\\((:[^)]+)\\)"));
    for (auto it = url.globalMatch(sheet); it.hasNext();)
        paths << it.next().captured(1);
    return paths;
}

bool imageLoads(const QString& path)
{
    // A QIcon made from a bad path can still be non-null, since it loads lazily. Asking for a
    // 32x32 pixmap forces the drawing to be rendered. Other formats are decoded directly by
    // QImage.
    if (path.endsWith(".svg"))
        return !QIcon(path).pixmap(QSize(32, 32)).isNull();
    return !QImage(path).isNull();
}

}  // namespace

TEST(FormResources, EveryPictureTheFormAndTheWindowNameLoads)
{
    FormWindow& f = sharedForm();
    QStringList paths = resourcePathsOf(f.window.styleSheet());
    // This is the number of url() mentions in the window's sheet, so adding or removing a picture
    // rule there means changing it. It is checked before the paths below are appended by hand.
    EXPECT_EQ(paths.size(), 30);
    paths << ":/Images/Resources/Images/AppName.png" << ":/icons/Resources/Icons/wait.gif"
          << ":/svg/Resources/svg/Ok.svg" << ":/icons/Resources/Icons/annotation_pressed.png"
          << ":/svg/Resources/svg/Command.svg" << ":/icons/Resources/Icons/info_normal.png";
    for (const char* key : {"K2923.png", "K2914.png", "K3349D_Key.png", "K2923-K2914.png"})
        paths << QStringLiteral(":/icons/Resources/Icons/") + QLatin1String(key);
    // What the main window sets on the form: navigation icons, tooth toggles, logo,
    // and the expander pictures of the arms, bars and TAD pages.
    for (const char* dir : {"Next", "Prev"})
        for (const char* state : {"normal", "over", "disabled"})
            paths << QStringLiteral(":/svg/Resources/svg/%1_%2.svg").arg(QLatin1String(dir), QLatin1String(state));
    for (const char* icon : {"unchecked.png", "checked.png", "unchecked_disabled.png", "checked_disabled.png",
                             "accepted1_normal.png", "accept_pressed.png", "K3158D.png", "K3282D.png", "Expander.png",
                             "Expander_distalizer.png", "SelfExpander.png", "SelfExpander_distalizer.png",
                             "K3164D.png", "K4465D.png", "K3177D.png", "K3282D_PARL.png", "DISTA_K3164D.png",
                             "K3282D_K3164D.png", "K3349D.png", "K5541D.png", "K5537D.png", "K5537D_L.png",
                             "K5537D_R.png"})
        paths << QStringLiteral(":/icons/Resources/Icons/") + QLatin1String(icon);
    paths << ":/Images/Resources/Images/Quarnel.png";
    for (const QString& p : paths) {
        SCOPED_TRACE(p.toStdString());
        // The two checks separate the causes: a missing file fails both, a file that is present
        // but cannot be decoded fails only the second.
        EXPECT_TRUE(QFile::exists(p));
        EXPECT_TRUE(imageLoads(p));
    }
}

// Every picture the sources name by a literal resource path (style sheets of
// the pages and the tools included) is among the program's resources and loads:
// a missing one leaves an empty patch where the user expects a picture (a tab
// bar's scroll arrow showed as a blank tab).
TEST(FormResources, EveryPictureTheSourcesNameIsAResourceThatLoads)
{
    // The outer parentheses inside the raw string are the capture group. The path part stops at
    // quotes, parentheses, percent signs and white space, so a path with placeholders such as
    // ":/svg/Resources/svg/%1_%2.svg" is not matched. The previous test spells out such names
    // itself.
    static const QRegularExpression literal(
        QStringLiteral(R"((:/[A-Za-z_]+/Resources/[^"()%\s]+\.(?:png|svg|gif|jpg)))"));
    QStringList paths;
    // The sources are read from disk at run time, so the source tree must be present where the
    // test runs.
    const QDir root(QString::fromUtf8(vdtest::sourceDir()));
    for (const char* folder : {"app", "Commands", "3DView", "3DObjects", "3DTools", "Resources/styles"}) {
        // A folder that does not exist simply yields no files and no error. A renamed folder is
        // therefore noticed only if the number of paths drops below the floor checked after the
        // loop.
        QDirIterator it(root.filePath(QLatin1String(folder)), {"*.cpp", "*.h", "*.qss"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            const QString text = QString::fromUtf8(file.readAll());
            for (auto m = literal.globalMatch(text); m.hasNext();) {
                const QString path = m.next().captured(1);
                // Keeps the first mention only, so a picture named in several sources is loaded
                // and reported once.
                if (!paths.contains(path)) paths << path;
            }
        }
    }
    // Without this floor a wrong source directory or a pattern that matches nothing would leave
    // the list empty, and the loop below would pass without checking a picture.
    EXPECT_GT(paths.size(), 50);
    for (const QString& p : paths) {
        SCOPED_TRACE(p.toStdString());
        EXPECT_TRUE(QFile::exists(p));
        EXPECT_TRUE(imageLoads(p));
    }
}

TEST(FormResources, WaitAnimationIsAnAnimatedGif)
{
    QMovie movie(":/icons/Resources/Icons/wait.gif");
    ASSERT_TRUE(movie.isValid());
    // A single frame would still be a valid movie but would stand still. frameCount() also gives 0
    // when the format cannot tell the number of frames.
    EXPECT_GT(movie.frameCount(), 1);
    ASSERT_TRUE(movie.jumpToFrame(0));
    // currentImage() returns a QImage by value, so this frame stays intact when the movie moves on
    // to frame 1.
    const QImage first = movie.currentImage();
    ASSERT_TRUE(movie.jumpToFrame(1));
    EXPECT_NE(first, movie.currentImage());
    EXPECT_GT(movie.nextFrameDelay(), 0);
}

namespace {

// Collects Qt's warnings while style sheets are parsed.
QStringList* g_messages = nullptr;
// A Qt message handler is a plain function without a user pointer, so the target list has to be
// reached through the global. Messages are kept whatever their type, and dropped while no list is
// set.
void collect(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (g_messages)
        g_messages->append(text);
}

}  // namespace

TEST(FormResources, StyleSheetsParseAndApplicationSheetQuotesTheRules)
{
    // Text mode turns CRLF into a bare line feed, so the multi-line rules below match whichever
    // line ending the resource was stored with.
    QFile file(":/styles/Resources/styles/quarnel.qss");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString appSheet = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(appSheet.contains("QComboBox[valid=\"false\"] {\n  color: rgb(255, 128, 128);"));
    EXPECT_TRUE(appSheet.contains("QFrame#frDialog {\n  background-color: rgb(0, 100, 172);\n  border-radius: 20px;"));
    EXPECT_TRUE(appSheet.contains("QToolButton:checked {\n  border: 2px solid white;"));
    for (const QString& p : resourcePathsOf(appSheet)) {
        if (p.startsWith(":/Teeth/"))
            continue;  // tooth pictures of the bracket table come with that page
        SCOPED_TRACE(p.toStdString());
        EXPECT_TRUE(imageLoads(p));
    }

    QStringList messages;
    // The list is set before the handler is installed and cleared only after the old handler is
    // back, so messages arriving in between always have a place to go.
    g_messages = &messages;
    QtMessageHandler previous = qInstallMessageHandler(collect);
    // The application sheet applies to each widget of the process, the shared form included, so it
    // is saved here and put back before the test ends.
    const QString savedSheet = qApp->styleSheet();
    qApp->setStyleSheet(appSheet);
    {
        // The inner block destroys the form while the sheet under test and the collecting handler
        // are still in place.
        FormWindow form;
        form.window.ensurePolished();
        // Style rules are resolved when a widget is polished, which normally happens when it is
        // first shown. This form stays hidden, so the polishing is forced; findChildren() does not
        // return the window itself, hence the separate call before.
        for (QWidget* w : form.window.findChildren<QWidget*>())
            w->ensurePolished();
    }
    qApp->setStyleSheet(savedSheet);
    qInstallMessageHandler(previous);
    g_messages = nullptr;
    // Qt reports a bad sheet with a message containing "parse", such as "Could not parse
    // stylesheet". Other messages collected meanwhile are ignored. The check runs after the old
    // handler has been restored, so its own output is not collected.
    for (const QString& m : messages)
        EXPECT_FALSE(m.contains("parse", Qt::CaseInsensitive)) << m.toStdString();
}

// The extents come from style sheet rules, which act on a widget only once it is polished. Each
// line is therefore polished before it is measured, without showing the form.
TEST(FormLook, SeparatorLinesAreOnePixelWhite)
{
    FormWindow form;
    for (QFrame* line : {form.ui.line, form.ui.line_7}) {
        line->ensurePolished();
        EXPECT_EQ(line->maximumWidth(), 1) << line->objectName().toStdString();
    }
    // This separator lies horizontally, so its height is the side held to one pixel; for the two
    // vertical lines above it is the width.
    form.ui.line_27->ensurePolished();
    EXPECT_EQ(form.ui.line_27->maximumHeight(), 1);
    EXPECT_EQ(form.ui.line_7->minimumHeight(), 70);
}

TEST(FormLook, ImportButtonShowsItsPressedPictureOnlyWhileDown)
{
    FormWindow form;
    QToolButton* button = form.ui.pbImportUpperArch;
    // A fixed size keeps the three pictures comparable. grab() renders the widget without the form
    // being shown.
    button->resize(130, 130);
    const QImage normal = button->grab().toImage();
    // setDown() changes only the visual state and emits no signals, so no import can be triggered
    // by it.
    button->setDown(true);
    const QImage pressed = button->grab().toImage();
    button->setDown(false);
    const QImage released = button->grab().toImage();
    EXPECT_NE(normal, pressed);
    // The released picture must equal the first one pixel for pixel. Together with the button not
    // being checkable, this means that the pressed look does not stick.
    EXPECT_EQ(normal, released);
    EXPECT_FALSE(button->isCheckable());
}

// Measures one shown window at three sizes. The first width gives the reference for the second,
// and the third asks for less than the minimum; the chooser is then measured at that tightest
// size.
TEST(FormLayout, ColumnAndBarsKeepTheirSizeAtEveryWidth)
{
    // A shown window holds the OpenGL view, which needs a display with OpenGL.
    VD_REQUIRE_DISPLAY(QGuiApplication::platformName() != QLatin1String("offscreen"),
                       "needs a display with OpenGL (run under Xvfb)");
    FormWindow form;
    const Ui_MainWindow& u = form.ui;
    form.window.resize(1400, 900);
    form.window.show();
    // Showing and resizing only queue part of the layout work. Until the events are processed, the
    // widths read below could still be the old ones.
    QCoreApplication::processEvents();
    const int areaAt1400 = u.swWorkArea->width();
    EXPECT_EQ(u.stackedWidgetCommandUI->width(), 300);
    EXPECT_EQ(u.frame->width(), 300);
    EXPECT_EQ(u.wizardframe->height(), 75);
    EXPECT_EQ(u.frameNavigation->height(), 70);
    EXPECT_LE(u.frameNavigation->width(), 300);
    EXPECT_EQ(u.lbLogo->size(), QSize(150, 77));
    EXPECT_LE(u.tbPrev->width(), 120);
    EXPECT_LE(u.tbPrev->height(), 32);
    // With 300 of the 1400 taken by the command column, at most 1100 remain for the work area.
    EXPECT_GT(areaAt1400, 1000);

    form.window.resize(1900, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(u.stackedWidgetCommandUI->width(), 300);
    EXPECT_EQ(u.frame->width(), 300);
    EXPECT_EQ(u.wizardframe->height(), 75);
    // The extra 1900 - 1400 = 500 pixels go entirely to the work area, because the command column
    // has stretch 0 and a fixed width of 300.
    EXPECT_EQ(u.swWorkArea->width(), areaAt1400 + 500);

    // The window cannot be made smaller than its minimum.
    form.window.resize(800, 500);
    QCoreApplication::processEvents();
    // A lower bound rather than an exact size, so the check also holds if the window ends up
    // larger than its minimum of 1150x700.
    EXPECT_GE(form.window.width(), 1150);
    EXPECT_GE(form.window.height(), 700);

    // The chooser: buttons stay 90x90, the TAD rows 165 high, never a horizontal bar.
    for (QToolButton* b : {u.tbK3158D_TB, u.tbK3282D_TADS, u.tbDigitalDistalizer})
        EXPECT_EQ(b->size(), QSize(90, 90));
    EXPECT_EQ(u.scrollAreaTADS->height(), 165);
    EXPECT_EQ(u.scrollAreaDISTALIZER->height(), 165);
    EXPECT_FALSE(u.scrollAreaWorkFlows->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(u.scrollAreaTADS->verticalScrollBar()->isVisible());
    form.window.hide();
}
