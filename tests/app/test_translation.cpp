// The Italian translation: the versioned .ts has every text translated with the
// same placeholders, and the main window built after the language preference
// has been applied shows its menus, step bar and message boxes in that language
// (Italian for 1, the English source texts otherwise).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <QXmlStreamReader>
#include <ostream>

#include <gtest/gtest.h>

#include "MainWindowTestKit.h"
#include "TestPaths.h"
#include "mainwindow.h"
#include "os_application.h"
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

TEST(ItalianTranslationFile, EveryTextIsTranslatedAndKeepsItsPlaceholdersAndAmpersands)
{
    QFile file(QStringLiteral(VD_SOURCE_DIR "/Resources/designer_it_IT.ts"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QXmlStreamReader xml(&file);
    QString context, source, translation;
    bool hasTranslation = false;
    QString state;
    int messages = 0;
    QStringList faults;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("message")) {
                source.clear();
                translation.clear();
                state.clear();
                hasTranslation = false;
            } else if (xml.name() == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (xml.name() == QLatin1String("source")) {
                source = xml.readElementText();
            } else if (xml.name() == QLatin1String("translation")) {
                hasTranslation = true;
                state = xml.attributes().value(QLatin1String("type")).toString();
                translation = xml.readElementText();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            ++messages;
            const QString where = context + QStringLiteral(": \"") + source + QStringLiteral("\" ");
            if (!hasTranslation || translation.trimmed().isEmpty()) faults << where + QStringLiteral("has no translation");
            else if (!state.isEmpty()) faults << where + QStringLiteral("is ") + state;
            else if (placeholders(source) != placeholders(translation))
                faults << where + QStringLiteral("changes its placeholders");
            else if (source.count(QLatin1Char('&')) != translation.count(QLatin1Char('&')))
                faults << where + QStringLiteral("changes its ampersands");
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_GT(messages, 0);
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
    ASSERT_TRUE(QFile::copy(QStringLiteral(VD_SOURCE_DIR "/Resources/designer_it_IT.ts"), copy));
    QStringList args{QStringLiteral("-no-obsolete"), QStringLiteral("-locations"), QStringLiteral("none"),
                     QStringLiteral("-extensions"), QStringLiteral("cpp,h")};
    for (const char* folder : {"app", "Commands", "3DView", "3DTools", "3DObjects"})
        args << QDir(QStringLiteral(VD_SOURCE_DIR)).filePath(QString::fromLatin1(folder));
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
    QStringList pageTexts;  // two buttons of the command pages: editor, teeth segmentation
    QString qtCancel;       // Qt's own text of a standard Cancel button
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
                            {"Fill holes", "Start teeth's\nsegmentation"},
                            "Cancel"};
const LanguageCase kItalian{1,
                            true,
                            // The internals menu is a developer's menu and stays in English.
                            {"File", "Vista", "Preferenze", "Informazioni", "Internals"},
                            {"Nuovo progetto", "-", "Apri progetto...", "Apri recenti", "-", "Salva progetto...",
                             "Salva progetto come...", "-", "Esci da Vistrada Designer"},
                            "Frontale",
                            "Vista frontale\n",
                            "Definizione del flusso\n&& importazione modelli",
                            {"Definizione del flusso\n&& importazione modelli", "Orientamento\ndei modelli",
                             "Definizione della\nmaschera facciale"},
                            "Apri documento recente",
                            "Il file del documento selezionato non esiste!",
                            {"Riempi i fori", "Avvia la segmentazione\ndei denti"},
                            "Annulla"};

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
    EXPECT_EQ(QStringList({ui->pbEditorFillHoles->text(), ui->pbStartSegmentation->text()}), c.pageTexts);

    window->importModel(dir.filePath(QStringLiteral("gone.vsp")));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.front().text, c.boxText);
    EXPECT_EQ(boxes.front().informative, c.boxInformative);
    // Qt's own translation comes with the program's (the standard buttons of every box).
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), c.qtCancel);
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowLanguage, ::testing::Values(kEnglish, kItalian),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) {
                             return std::string(info.param.italian ? "Italian" : "English");
                         });

}  // namespace
