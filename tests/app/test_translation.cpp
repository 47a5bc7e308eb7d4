// The Italian translation: the versioned .ts has every text translated with the
// same placeholders and holds every text of every library's sources, and the
// main window built after the language preference has been applied shows its
// menus, step bar and message boxes in that language, the reasons the mesh
// library and the project reader give included (Italian for 1, the English
// source texts otherwise).
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QFontDatabase>
#include <QFrame>
#include <QStackedWidget>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QMenu>
#include <QTabBar>
#include <QScreen>
#include <QLabel>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QToolButton>
#include <QXmlStreamReader>
#include <algorithm>
#include <ostream>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../Commands/DesignSceneKit.h"
#include "GLTestContext.h"
#include "MainWindowTestKit.h"
#include "TestPaths.h"
#include "mainwindow.h"
#include "os_application.h"
#include "documents/projectfile.h"
#include "ui_mainwindow.h"
#include "wizard.h"

namespace {

// The sorted placeholders (%1 ... %99) of a text.
QStringList placeholders(const QString& text)
{
    QStringList found;
    static const QRegularExpression marker(QStringLiteral("%\\d+"));
    for (auto it = marker.globalMatch(text); it.hasNext();) found << it.next().captured();
    found.sort();
    return found;
}

// A message of the .ts as written there.
struct TsMessage {
    QString context, source, translation;
    bool hasTranslation = false;
    QString state;  // the translation's type ("unfinished", "vanished"...), empty when done
};

// Every message of the versioned .ts, in file order; false when it cannot be read.
bool readTsMessages(std::vector<TsMessage>& out, QString& error)
{
    QFile file(QString::fromUtf8(vdtest::sourceDir()) + QStringLiteral("/Resources/designer_it_IT.ts"));
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.fileName() + QStringLiteral(" cannot be read");
        return false;
    }
    QXmlStreamReader xml(&file);
    QString context;
    TsMessage m;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("message")) {
                m = TsMessage{context, {}, {}, false, {}};
            } else if (xml.name() == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (xml.name() == QLatin1String("source")) {
                m.source = xml.readElementText();
            } else if (xml.name() == QLatin1String("translation")) {
                m.hasTranslation = true;
                m.state = xml.attributes().value(QLatin1String("type")).toString();
                m.translation = xml.readElementText();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            out.push_back(m);
        }
    }
    error = xml.errorString();
    return !xml.hasError();
}

TEST(ItalianTranslationFile, EveryTextIsTranslatedAndKeepsItsPlaceholdersAndAmpersands)
{
    std::vector<TsMessage> messages;
    QString error;
    ASSERT_TRUE(readTsMessages(messages, error)) << error.toStdString();
    QStringList faults;
    for (const TsMessage& m : messages) {
        const QString where = m.context + QStringLiteral(": \"") + m.source + QStringLiteral("\" ");
        if (!m.hasTranslation || m.translation.trimmed().isEmpty())
            faults << where + QStringLiteral("has no translation");
        else if (!m.state.isEmpty()) faults << where + QStringLiteral("is ") + m.state;
        else if (placeholders(m.source) != placeholders(m.translation))
            faults << where + QStringLiteral("changes its placeholders");
        else if (m.source.count(QLatin1Char('&')) != m.translation.count(QLatin1Char('&')))
            faults << where + QStringLiteral("changes its ampersands");
    }
    EXPECT_GT(messages.size(), 0u);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// The slips a reader stops at, in either language: a doubled possessive
// ("Bands's", "Supports's"), a possessive left hanging at the end of a label
// ("Width TAD arm's"), "handers" for handles, "build later" for "built later",
// and an ellipsis of two dots ("Please wait..").
TEST(ItalianTranslationFile, NoTextCarriesADoubledPossessiveOrAKnownSlip)
{
    std::vector<TsMessage> messages;
    QString error;
    ASSERT_TRUE(readTsMessages(messages, error)) << error.toStdString();
    const std::pair<const char*, QRegularExpression> slips[] = {
        {"a doubled possessive", QRegularExpression(QStringLiteral("\\b\\w+s's\\b"))},
        {"a hanging possessive", QRegularExpression(QStringLiteral("\\w's\\s*$"))},
        {"\"handers\"", QRegularExpression(QStringLiteral("\\bhanders\\b"))},
        {"\"build later\"", QRegularExpression(QStringLiteral("\\bbuild later\\b"))},
        {"an ellipsis of two dots", QRegularExpression(QStringLiteral("(^|[^.])\\.\\.($|[^.])"))},
    };
    QStringList faults;
    for (const TsMessage& m : messages) {
        if (m.state == QLatin1String("vanished") || m.state == QLatin1String("obsolete")) continue;
        for (const QString& text : {m.source, m.translation})
            for (const auto& [what, pattern] : slips)
                if (pattern.match(text).hasMatch())
                    faults << QStringLiteral("%1: \"%2\" has %3").arg(m.context, text, QLatin1String(what));
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// One Italian term for one thing: the transfer bite is the "mascherina di
// trasferimento" (on a tight button "mascherina" alone) in every text, never
// the English words or another Italian name beside it.
TEST(ItalianTranslationFile, TheTransferBiteHasOneItalianName)
{
    std::vector<TsMessage> messages;
    QString error;
    ASSERT_TRUE(readTsMessages(messages, error)) << error.toStdString();
    const auto rx = [](const char* pattern) {
        return QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption);
    };
    static const QRegularExpression namesTheBite = rx("\\bbites?\\b");
    static const QRegularExpression italianName = rx("\\bmascherin[ae]\\b");
    static const QRegularExpression fullName = rx("\\bmascherin[ae] di trasferimento\\b");
    // Other names, once the right one is taken out: the English words kept,
    // and anything else "di trasferimento" (a "bite", a "morso", a "guida"...).
    static const QRegularExpression otherName = rx("\\b(transfer|bites?)\\b|\\b(di|da|per) trasferiment[oi]\\b");
    QStringList faults;
    int named = 0;
    for (const TsMessage& m : messages) {
        // Words broken over lines on the screen are one text.
        const QString source = m.source.simplified(), translation = m.translation.simplified();
        const QString where = m.context + QStringLiteral(": \"") + source + QStringLiteral("\" -> \"") + translation +
                              QStringLiteral("\"");
        if (source.contains(namesTheBite)) {
            ++named;
            if (!translation.contains(italianName)) faults << where + QStringLiteral(" does not say mascherina");
        }
        if (const auto hit = otherName.match(QString(translation).remove(fullName)); hit.hasMatch())
            faults << where + QStringLiteral(" says \"") + hit.captured() + QStringLiteral("\"");
    }
    EXPECT_GT(named, 20);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// A text added to the sources after the last refresh of the .ts would stay English in
// the Italian program: extracting the texts again into a copy finds nothing new.
TEST(ItalianTranslationFile, HoldsEveryTextOfTheSources)
{
    const QString lupdate = QLibraryInfo::path(QLibraryInfo::BinariesPath) + QStringLiteral("/lupdate");
    ASSERT_TRUE(QFile::exists(lupdate)) << lupdate.toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("designer_it_IT.ts"));
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(vdtest::sourceDir()) + QStringLiteral("/Resources/designer_it_IT.ts"), copy));
    QStringList args{QStringLiteral("-no-obsolete"), QStringLiteral("-locations"), QStringLiteral("none"),
                     QStringLiteral("-extensions"), QStringLiteral("cpp,h")};
    // The layers with texts on screen, and the mesh library's reasons why a file
    // cannot be read, which reach the screen as surely as the window's own texts.
    for (const char* folder : {"app", "Commands", "3DView", "3DTools", "3DObjects", "MeshKernel/AppMeshFiles.cpp"})
        args << QDir(QString::fromUtf8(vdtest::sourceDir())).filePath(QString::fromLatin1(folder));
    args << QStringLiteral("-ts") << copy;
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(lupdate, args);
    ASSERT_TRUE(run.waitForFinished(120000));
    const QString out = QString::fromUtf8(run.readAll());
    ASSERT_EQ(run.exitCode(), 0) << out.toStdString();
    static const QRegularExpression counts(QStringLiteral("\\((\\d+) new and (\\d+) already existing\\)"));
    const auto match = counts.match(out);
    ASSERT_TRUE(match.hasMatch()) << out.toStdString();
    EXPECT_EQ(match.captured(1).toInt(), 0) << "texts missing from Resources/designer_it_IT.ts (refresh it with the "
                                               "appcore_lupdate target and translate them):\n"
                                            << out.toStdString();

    // The lower libraries hold texts for the screen in that one file only: a text
    // put anywhere else there would be missed by the refresh and by this check.
    static const QRegularExpression marked(
        QStringLiteral("QT_TRANSLATE_NOOP|QCoreApplication::translate\\(|\\btr\\(\""));
    QStringList elsewhere;
    for (const char* folder : {"MeshKernel", "PartLibrary"}) {
        QDirIterator it(QDir(QString::fromUtf8(vdtest::sourceDir())).filePath(QString::fromLatin1(folder)),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(QLatin1String("/MeshKernel/AppMeshFiles.cpp"))) continue;
            QFile source(path);
            if (source.open(QIODevice::ReadOnly) && QString::fromUtf8(source.readAll()).contains(marked))
                elsewhere << path;
        }
    }
    EXPECT_TRUE(elsewhere.isEmpty()) << elsewhere.join(QLatin1Char('\n')).toStdString();
}

// ---- texts handed to the screen without the translation ----

// The source with its comments blanked (line breaks kept), strings and
// character literals left as they are.
QString sourceWithoutComments(const QString& s)
{
    QString out = s;
    const int n = int(s.size());
    for (int i = 0; i < n;) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int j = i + 1;
            while (j < n && s.at(j) != c) j += s.at(j) == QLatin1Char('\\') ? 2 : 1;
            i = j + 1;
        } else if (s.mid(i, 2) == QLatin1String("//")) {
            while (i < n && s.at(i) != QLatin1Char('\n')) out[i++] = QLatin1Char(' ');
        } else if (s.mid(i, 2) == QLatin1String("/*")) {
            const int end = s.indexOf(QLatin1String("*/"), i + 2);
            const int stop = end < 0 ? n : end + 2;
            for (; i < stop; ++i)
                if (s.at(i) != QLatin1Char('\n')) out[i] = QLatin1Char(' ');
        } else {
            ++i;
        }
    }
    return out;
}

// The top-level arguments of the call whose '(' stands at `open`, as spans of s.
QList<std::pair<int, int>> callArguments(const QString& s, int open)
{
    QList<std::pair<int, int>> args;
    int depth = 0, start = open + 1;
    for (int i = open; i < int(s.size()); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int j = i + 1;
            while (j < int(s.size()) && s.at(j) != c) j += s.at(j) == QLatin1Char('\\') ? 2 : 1;
            i = j;
        } else if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
            if (--depth == 0) {
                args.append({start, i});
                return args;
            }
        } else if (c == QLatin1Char(',') && depth == 1) {
            args.append({start, i});
            start = i + 1;
        }
    }
    return args;
}

// The string literals of an expression that no tr(), translate() or
// QT_TRANSLATE_NOOP() takes in.
QStringList literalsOutsideTranslation(QString expression)
{
    static const QRegularExpression translated(
        QStringLiteral("\\b(tr|translate|QT_TR_NOOP|QT_TRANSLATE_NOOP)\\s*\\("));
    for (auto m = translated.match(expression); m.hasMatch(); m = translated.match(expression)) {
        const auto args = callArguments(expression, int(m.capturedEnd()) - 1);
        const int end = args.isEmpty() ? int(expression.size()) : args.last().second + 1;
        expression.replace(int(m.capturedStart()), end - int(m.capturedStart()),
                           QString(end - int(m.capturedStart()), QLatin1Char(' ')));
    }
    QStringList found;
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    for (auto it = literal.globalMatch(expression); it.hasNext();) found << it.next().captured(1);
    return found;
}

// Whether a literal reads as words for the user. Not: file filters, resource
// paths and suffixes, markup, numbers and units, the product's name, and the
// form's placeholders that the commands replace before the page shows.
bool readsAsWords(const QString& literal)
{
    if (literal.contains(QLatin1String("(*")) || literal.startsWith(QLatin1Char(':')) ||
        literal.startsWith(QLatin1Char('/')) || literal.startsWith(QLatin1Char('.')))
        return false;
    static const QStringList notWords{QStringLiteral("Vistrada Designer"), QStringLiteral("mm"),
                                      QStringLiteral("workflow_name"), QStringLiteral("message"),
                                      QStringLiteral("ptype"), QStringLiteral("Model")};
    QString text = literal;
    text.replace(QRegularExpression(QStringLiteral("\\\\.")), QStringLiteral(" "));
    text.replace(QRegularExpression(QStringLiteral("<[^>]*>|%\\d+|[0-9.,]+")), QStringLiteral(" "));
    text = text.simplified();
    return !notWords.contains(text) && text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2}")));
}

// A text built in the code as a plain literal stays English under the Italian
// translation (lupdate does not see it): every text handed to a widget, a menu,
// a box, the busy page or the view goes through tr() / translate().
TEST(ItalianTranslationFile, TextsForTheScreenGoThroughTheTranslation)
{
    static const QRegularExpression call(QStringLiteral(
        "(?<![\\w])(setText|setTitle|setToolTip|setStatusTip|setWindowTitle|setPlaceholderText|setTabText|addTab|"
        "insertTab|setInformativeText|setDetailedText|setSpecialValueText|setHeaderLabels|setLabelText|setSuffix|"
        "setPrefix|addMenu|addAction|showMessage|showCommandTip|showWaiter|warningMessage|confirmAction|runBox|"
        "getSaveFileName|getOpenFileName|getExistingDirectory|QMenu|QAction|QLabel|QPushButton|QToolButton|"
        "QCheckBox|QRadioButton|QGroupBox)\\s*\\("));
    QStringList bare;
    int calls = 0;
    for (const char* folder : {"app", "Commands", "3DView", "3DTools", "3DObjects"}) {
        QDirIterator it(QDir(QString::fromUtf8(vdtest::sourceDir())).filePath(QString::fromLatin1(folder)),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) continue;
            const QString source = sourceWithoutComments(QString::fromUtf8(file.readAll()));
            for (auto m = call.globalMatch(source); m.hasNext();) {
                const auto found = m.next();
                ++calls;
                for (const auto& [from, to] : callArguments(source, int(found.capturedEnd()) - 1))
                    for (const QString& literal : literalsOutsideTranslation(source.mid(from, to - from)))
                        if (readsAsWords(literal))
                            bare << QStringLiteral("%1:%2: %3(\"%4\")")
                                        .arg(QDir(QString::fromUtf8(vdtest::sourceDir())).relativeFilePath(path))
                                        .arg(source.left(int(found.capturedStart())).count(QLatin1Char('\n')) + 1)
                                        .arg(found.captured(1), literal);
            }
        }
    }
    EXPECT_GT(calls, 1000);
    EXPECT_TRUE(bare.isEmpty()) << bare.join(QLatin1Char('\n')).toStdString();
}

// What the window shows in one language.
struct LanguageCase {
    int preference;  // the stored "Preferences/Language"
    bool italian;    // applyLanguagePreference() installs the Italian translation
    QStringList menuTitles;
    QStringList fileMenu;
    QString frontView, frontViewTip;  // the front view entry and its tool tip before the shortcut
    QString firstStep;
    QStringList faceMaskSteps;  // the step bar of the face mask scheme
    QString boxText, boxInformative;
    // Texts of the command pages: editor, teeth segmentation, bands, TAD guide,
    // distalizer, frame; then the project type and a chart's cell and letter,
    // which stay as they are.
    QStringList pageTexts;
    QString qtCancel;       // Qt's own text of a standard Cancel button
    // The reasons the mesh library and the project reader give: an empty model
    // file opened at start, and a project file that ends after its version.
    QString modelReason, projectReason;
};

void PrintTo(const LanguageCase& c, std::ostream* os) { *os << "preference " << c.preference; }

const LanguageCase kEnglish{0,
                            false,
                            {"File", "View", "Preferences", "About", "Internals"},
                            {"New project", "-", "Open project...", "Open recent", "-", "Save project...",
                             "Save project as...", "-", "Quit Vistrada Designer"},
                            "Front",
                            "Front view\n",
                            "Workflow definition\n&& models import",
                            {"Workflow definition\n&& models import", "Models\norientation", "Face mask\ndefinition"},
                            "Open recent document",
                            "The selected document file does not exist!",
                            {"Fill holes", "Start teeth's\nsegmentation", "Framework preview", "Guide bands",
                             "Export for\nwebGL", "Accurate", "Model", "5,5", "A"},
                            "Cancel",
                            "Reason: the file is empty.",
                            "The project file is damaged: it ends too early (shells)."};
const LanguageCase kItalian{1,
                            true,
                            {"File", "Vista", "Preferenze", "Informazioni", "Interni"},
                            {"Nuovo progetto", "-", "Apri progetto...", "Apri recenti", "-", "Salva progetto...",
                             "Salva progetto come...", "-", "Esci da Vistrada Designer"},
                            "Frontale",
                            "Vista frontale\n",
                            "Definizione del flusso\n&& importazione modelli",
                            {"Definizione del flusso\n&& importazione modelli", "Orientamento\ndei modelli",
                             "Definizione della\nmaschera facciale"},
                            "Apri documento recente",
                            "Il file del documento selezionato non esiste!",
                            {"Riempi i fori", "Avvia la segmentazione\ndei denti", "Anteprima della struttura",
                             "Bande della guida", "Esporta per\nwebGL", "Accurato", "Model", "5,5", "A"},
                            "Annulla",
                            "Motivo: il file è vuoto.",
                            "Il file del progetto è danneggiato: termina troppo presto (modelli)."};

// The main window built after the language preference has been stored and
// applied the way start-up does; afterwards the stored value and the
// translators are put back.
class WindowLanguage : public mainwindowtest::MainWindowTest, public ::testing::WithParamInterface<LanguageCase> {
protected:
    void SetUp() override
    {
        app = qobject_cast<OS_application*>(QCoreApplication::instance());
        ASSERT_NE(app, nullptr);
        QSettings settings(QCoreApplication::organizationDomain(), QCoreApplication::applicationName());
        saved = settings.value(kKey);
        settings.setValue(kKey, GetParam().preference);
        settings.sync();
        ASSERT_EQ(app->applyLanguagePreference(), GetParam().italian);
        MainWindowTest::SetUp();
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        QSettings settings(QCoreApplication::organizationDomain(), QCoreApplication::applicationName());
        if (saved.isValid()) settings.setValue(kKey, saved);
        else settings.remove(kKey);
        settings.sync();
        if (app) app->applyLanguagePreference();
    }

    QMenu* menuAt(int index) const
    {
        const QList<QAction*> titles = window->getMenuBar()->actions();
        return index < titles.size() ? titles.at(index)->menu() : nullptr;
    }
    static QStringList texts(const QMenu* menu)
    {
        QStringList list;
        for (QAction* a : menu->actions()) list << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return list;
    }
    static QStringList texts(const QList<QToolButton*>& buttons)
    {
        QStringList list;
        for (QToolButton* b : buttons) list << b->text();
        return list;
    }

    inline static const QString kKey = QStringLiteral("Preferences/Language");
    OS_application* app = nullptr;
    QVariant saved;
};

TEST_P(WindowLanguage, MenusStepBarPagesAndMessageBoxesFollowThePreference)
{
    const LanguageCase& c = GetParam();

    QStringList titles;
    for (QAction* a : window->getMenuBar()->actions()) titles << a->text();
    EXPECT_EQ(titles, c.menuTitles);
    QMenu* file = menuAt(0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(texts(file), c.fileMenu);
    QMenu* view = menuAt(1);
    ASSERT_NE(view, nullptr);
    QAction* front = nullptr;
    for (QAction* a : view->actions())
        if (a->text() == c.frontView) front = a;
    ASSERT_NE(front, nullptr);
    EXPECT_TRUE(front->toolTip().startsWith(c.frontViewTip)) << front->toolTip().toStdString();

    Wizard* wizard = window->getWizard();
    ASSERT_NE(wizard, nullptr);
    ASSERT_FALSE(wizard->getStepButtons().isEmpty());
    EXPECT_EQ(wizard->getStepButtons().first()->text(), c.firstStep);
    wizard->setWizardSchemeSilently(35);
    EXPECT_EQ(texts(wizard->getStepButtons()), c.faceMaskSteps);

    const Ui_MainWindow* ui = window->getUI();
    EXPECT_EQ(QStringList({ui->pbEditorFillHoles->text(), ui->pbStartSegmentation->text(), ui->pbPreview_Bands->text(),
                           ui->gbGuideBands->title(), ui->pbExportDDWebGL->text(), ui->cbRingStandard_FrameWorks->text(),
                           ui->lbProjectType->text(), ui->lbU[0][3]->text(), ui->tbTabU[0]->text()}),
              c.pageTexts);

    window->importModel(dir.filePath(QStringLiteral("gone.vsp")));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.front().text, c.boxText);
    EXPECT_EQ(boxes.front().informative, c.boxInformative);
    // Qt's own translation comes with the program's (the standard buttons of every box).
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), c.qtCancel);

    // The reasons of the lower layers, shown in the boxes of the window.
    bool read = false;
    QObject::connect(window.get(), &MainWindow::startupModelFinished, [&read] { read = true; });
    window->openStartupModel(writeBytes(QStringLiteral("empty.stl"), QByteArray()));
    ASSERT_TRUE(scenetest::waitFor([&read] { return read; }, 20000));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes.back().informative.endsWith(c.modelReason)) << boxes.back().informative.toStdString();
    QByteArray header;
    {
        QDataStream out(&header, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::BigEndian);
        out << quint32(projectfile::kMagic) << qint32(25);
    }
    window->importModel(writeBytes(QStringLiteral("damaged.vsp"), header));
    ASSERT_TRUE(scenetest::waitFor([this] { return boxes.size() == 3; }, 20000));
    EXPECT_TRUE(boxes.back().informative.contains(c.projectReason)) << boxes.back().informative.toStdString();
}

// The texts of one command page that the user cannot read whole: a button or a
// label narrower or lower than its text, a widget past the right edge of the
// column or cut at its side (also, where asked, a value field), a tab whose title is wider or taller than the tab, or a tab the bar
// shows only in part. Widgets below the fold of a scrolling page are read by
// scrolling and count as whole.
QStringList textsCutOnPage(QWidget* page, QWidget* column, const QString& where, bool fields = false)
{
    QStringList cut;
    const auto oneLine = [](QString text) { return text.replace(QLatin1Char('\n'), QLatin1String("\\n")); };
    // Out of the column, or cut at the side by what shows it (a scroll area's
    // viewport); cut at the bottom only by the fold of a scrolling page.
    const auto past = [column](QWidget* w) {
        const QRect shown(w->mapTo(column, QPoint(0, 0)), w->size());
        const QRect visible = w->visibleRegion().boundingRect();
        return shown.right() > column->width() || shown.left() < 0 ||
               (!visible.isEmpty() && (visible.left() > 0 || visible.right() < w->width() - 1));
    };
    const auto check = [&](QWidget* w, const char* kind, const QString& text, const QSize& need) {
        if (w->width() < need.width() || w->height() < need.height() || past(w))
            cut << QStringLiteral("%1: %2 %3 \"%4\" is %5x%6, its text needs %7x%8")
                       .arg(where, QLatin1String(kind), w->objectName(), oneLine(text))
                       .arg(w->width())
                       .arg(w->height())
                       .arg(need.width())
                       .arg(need.height());
    };
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->text().isEmpty()) continue;
        // As wide as the style wants it; as high as the lines of its text.
        check(button, "button", button->text(),
              QSize(button->sizeHint().width(), button->fontMetrics().size(0, button->text()).height()));
    }
    for (QLabel* label : page->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty() && !label->wordWrap())
            check(label, "label", label->text(), label->sizeHint());
    // Where asked, a value field as wide as its longest value.
    if (fields)
        for (QAbstractSpinBox* field : page->findChildren<QAbstractSpinBox*>())
            if (field->isVisible()) check(field, "field", field->text(), QSize(field->minimumSizeHint().width(), 0));
    for (QTabBar* bar : page->findChildren<QTabBar*>()) {
        if (!bar->isVisible()) continue;
        // The scroll buttons, when shown, cover the right end of the bar.
        int visible = bar->width();
        for (QToolButton* arrow : bar->findChildren<QToolButton*>())
            if (arrow->isVisible()) visible = std::min(visible, arrow->x());
        for (int i = 0; i < bar->count(); ++i) {
            const QRect tab = bar->tabRect(i);
            const QSize text = bar->fontMetrics().size(0, bar->tabText(i));
            const bool partly = tab.left() < visible && tab.right() >= 0 && (tab.left() < 0 || tab.right() >= visible);
            if (text.width() > tab.width() || text.height() > tab.height() || partly)
                cut << QStringLiteral("%1: tab \"%2\" is %3x%4 at %5 of %6 visible, its title needs %7x%8")
                           .arg(where, oneLine(bar->tabText(i)))
                           .arg(tab.width())
                           .arg(tab.height())
                           .arg(tab.left())
                           .arg(visible)
                           .arg(text.width())
                           .arg(text.height());
        }
    }
    return cut;
}

// Every text of the command pages is whole as the user first sees it, in the
// program's own look (its style sheet and, where installed, its Poppins faces),
// in a window of the size it opens at (the screen's): each page measured right
// after it is shown, as the event loop first paints it, with every frame a
// command may show on it shown; then the texts the steps write on their pages by
// scheme (the band step of a framework, a retainer and bands, the framework
// step's tool tabs, the busy texts of the long jobs, the segmentation run).
TEST_P(WindowLanguage, CommandPagesShowTheirWholeTextsAtTheFirstShow)
{
    // A shown main window (its view is an OpenGL widget) needs a display.
    VD_REQUIRE_DISPLAY(QGuiApplication::platformName() != QLatin1String("offscreen"),
                       "no display for a shown main window");
    std::vector<int> fonts;
    for (const char* face :
         {"Poppins-Regular", "Poppins-Thin", "Poppins-Bold", "Poppins-ExtraLight", "Poppins-SemiBold"}) {
        const QString path =
            QString::fromUtf8(vdtest::sourceDir()) + QStringLiteral("/Resources/fonts/") + QLatin1String(face) + QStringLiteral(".woff2");
        if (QFile::exists(path)) fonts.push_back(QFontDatabase::addApplicationFont(path));
    }
    QFile style(QStringLiteral(":/styles/Resources/styles/quarnel.qss"));
    ASSERT_TRUE(style.open(QIODevice::ReadOnly | QIODevice::Text));
    qApp->setStyleSheet(QString::fromUtf8(style.readAll()));
    // The size the window opens at when no geometry is stored: the screen's.
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    window->resize(screen->geometry().size().expandedTo(window->minimumSize()));
    window->show();
    QCoreApplication::processEvents();

    QStringList cut;
    Ui_MainWindow* ui = window->getUI();
    QStackedWidget* stack = ui->stackedWidgetCommandUI;
    const auto firstShow = [&](const QString& where, bool fields = false) {
        QCoreApplication::processEvents();
        cut << textsCutOnPage(stack->currentWidget(), stack, where, fields);
    };
    for (int i = 0; i < stack->count(); ++i) {
        for (QFrame* frame : stack->widget(i)->findChildren<QFrame*>()) frame->show();
        stack->setCurrentIndex(i);
        firstShow(QStringLiteral("page %1").arg(i));
        // The panels a page switches between (the bracket panel and its editor).
        for (QStackedWidget* inner : stack->widget(i)->findChildren<QStackedWidget*>()) {
            const int shown = inner->currentIndex();
            for (int k = 0; k < inner->count(); ++k) {
                if (k == shown) continue;
                inner->setCurrentIndex(k);
                firstShow(QStringLiteral("page %1, %2 %3").arg(i).arg(inner->objectName()).arg(k));
            }
            inner->setCurrentIndex(shown);
        }
    }

    Wizard* wizard = window->getWizard();
    const auto design = [&](int scheme, bool framework) {
        scene->deleteAll();
        wizard->setWizardSchemeSilently(scheme);
        designscene::addDesign(scene, {true, true, false, 40, 8});
        if (framework) addShell(QStringLiteral("frameWork"));
    };
    for (const int scheme : {0, 10, 21}) {
        design(scheme, false);
        Command* bands = wizard->getCommand(3);
        ASSERT_NE(bands, nullptr);
        wizard->setCurrentStep(int(wizard->getSteps().indexOf(3)));
        bands->initialize();
        firstShow(QStringLiteral("band step of scheme %1").arg(scheme));
        bands->leave();
    }
    for (const int scheme : {0, 10, 29}) {
        design(scheme, true);
        Command* frame = wizard->getCommand(4);
        ASSERT_NE(frame, nullptr);
        wizard->setCurrentStep(int(wizard->getSteps().indexOf(4)));
        frame->initialize();
        firstShow(QStringLiteral("framework step of scheme %1").arg(scheme));
        frame->leave();
    }
    // The TAD step of each kind, its TADs defined ("Redefine" on their buttons).
    for (const int scheme : {2, 4, 34, 53}) {
        design(scheme, false);
        for (int slot = 0; slot < 4; ++slot) addShell(QStringLiteral("screw_%1").arg(slot));
        Command* tads = wizard->getCommand(7);
        ASSERT_NE(tads, nullptr);
        wizard->setCurrentStep(int(wizard->getSteps().indexOf(7)));
        tads->initialize();
        firstShow(QStringLiteral("TAD step of scheme %1").arg(scheme), true);
        tads->leave();
    }
    for (const auto& [context, text] :
         {std::pair{"CmdTransferBite", "Transfer bite\ncreation"}, std::pair{"CmdManualSelection", "Bands creation"},
          std::pair{"CmdMakeOrthoFrame", "FrameWork creation"}, std::pair{"CmdManualSelection", "Undercuts evaluation"},
          std::pair{"CmdMakeOrthoFrame", "Export framework"}, std::pair{"CmdDDTransferBite", "Models export\nfor webGL"},
          std::pair{"CmdMelvoEditor", "Melvo template creation"}, std::pair{"CmdLocalChanges", "Export models"}}) {
        window->showWaiter(true, QCoreApplication::translate(context, text), true, false);
        firstShow(QStringLiteral("busy page"));
        window->showWaiter(false, QString(), true, false);
    }
    stack->setCurrentIndex(Ui_PageTeethSegmenter::PageTeethSegmenterIndex);
    for (const char* text : {"Stop segmentation", "Start segmentation"}) {
        ui->pbStartSegmentation->setText(QCoreApplication::translate("CmdTeethSegmentation", text));
        firstShow(QStringLiteral("segmentation run"));
    }

    qApp->setStyleSheet(QString());
    for (int id : fonts) QFontDatabase::removeApplicationFont(id);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowLanguage, ::testing::Values(kEnglish, kItalian),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) {
                             return std::string(info.param.italian ? "Italian" : "English");
                         });

}  // namespace
