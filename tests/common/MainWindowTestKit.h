// Shared set-up of the tests that drive a real main window: message boxes and
// file dialogs answered and recorded, the preferences in a known state, the
// window built and torn down, waits for background saves and loads, and the
// window title of a document.
#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "Mesh.h"
#include "SceneTestKit.h"
#include "TestFiles.h"
#include "TestMeshes.h"
#include "menu/cmdexportmodel.h"
#include "menu/cmdimportmodel.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "modalseam.h"
#include "os_application.h"
#include "preferences.h"

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace mainwindowtest {

// A message box as the program showed it.
struct BoxSeen {
    QString title;
    QString text;
    QString informative;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QString style;
    QStringList buttonTexts;  // every button as shown, standard or not
    QString defaultButtonText;
};

using Reply = std::function<int(QMessageBox&)>;
using DialogReply = std::function<int(QDialog&)>;

// A main window on the application's preferences, with autosave off and the
// recent documents emptied. Every message box is recorded in `boxes` and
// answered by the next of `replies`, else with the next of `answers`, else with
// `answer`; every file dialog is recorded in `requests` and answered with the
// next of `fileAnswers`, else with `fileAnswer` (empty: cancelled). Every other
// modal dialog is recorded by class name in `dialogs` and answered by the next of
// `dialogReplies`, else accepted.
// The folders the file dialogs remember (the last folder saved to and the last
// opened from) forgotten, so that every test's dialogs open where its code proposes.
inline void forgetLastFolders() { OS_application::forgetLastFolders(); }

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        meshkernel::Mesh::set_verbose(false);
        QApplication::setQuitOnLastWindowClosed(false);
        prefs = OS_application::preferences();
        ASSERT_NE(prefs, nullptr);
        prefs->setAutoSaveNotification(0);
        prefs->setAutoSaveActive(false);
        forgetLastFolders();
        // Empty recent list: every stored slot points nowhere.
        for (const QString& path : prefs->getRecentDocs())
            if (!path.isEmpty()) prefs->removeRecentDoc(path);
        modal::setMessageBoxAnswerer([this](QMessageBox& box) {
            BoxSeen seen{box.windowTitle(), box.text(), box.informativeText(), box.icon(), box.standardButtons(),
                         box.defaultButton() ? box.standardButton(box.defaultButton()) : QMessageBox::NoButton,
                         box.styleSheet(), {}, {}};
            for (QAbstractButton* button : box.buttons()) seen.buttonTexts << button->text();
            if (box.defaultButton()) seen.defaultButtonText = box.defaultButton()->text();
            boxes.push_back(seen);
            if (!replies.empty()) {
                const Reply reply = replies.front();
                replies.pop_front();
                return reply(box);
            }
            if (answers.empty()) return int(answer);
            const QMessageBox::StandardButton next = answers.front();
            answers.erase(answers.begin());
            return int(next);
        });
        modal::setDialogAnswerer([this](QDialog& dialog) {
            dialogs.push_back(QString::fromLatin1(dialog.metaObject()->className()));
            if (dialogReplies.empty()) return int(QDialog::Accepted);
            const DialogReply reply = dialogReplies.front();
            dialogReplies.pop_front();
            return reply(dialog);
        });
        modal::setFileAnswerer([this](const modal::FileRequest& request) {
            requests.push_back(request);
            if (onFileRequest) onFileRequest();
            if (fileAnswers.empty()) return fileAnswer;
            const QString next = fileAnswers.front();
            fileAnswers.pop_front();
            return next;
        });
        ASSERT_TRUE(dir.isValid());
        window = std::make_unique<MainWindow>(prefs);
        scene = window->getScene();
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override
    {
        window.reset();
        modal::setMessageBoxAnswerer(nullptr);
        modal::setDialogAnswerer(nullptr);
        modal::setFileAnswerer(nullptr);
    }

    // The window's action with that text (menu entries), or nullptr.
    QAction* fileAction(const QString& text) const
    {
        for (QAction* action : window->findChildren<QAction*>())
            if (action->text() == text) return action;
        return nullptr;
    }
    // The texts of the boxes shown so far.
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const BoxSeen& box : boxes) texts << box.text;
        return texts;
    }
    // A cube shell of that name in the scene.
    void addShell(const QString& name = QStringLiteral("upperArch"))
    {
        ASSERT_NE(scene->setObject(testmesh::cube(), name), nullptr);
    }
    // Files in the temporary folder; both return the path.
    QString writeMesh(const QString& name, meshkernel::Mesh* mesh) { return testfiles::writeMesh(dir, name, mesh); }
    QString writeBytes(const QString& name, const QByteArray& bytes) { return testfiles::writeBytes(dir, name, bytes); }

    // The file's bytes; empty when it cannot be read.
    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return QByteArray();
        return file.readAll();
    }
    // The window title of the document `name` (its file name, or "Untitled").
    static QString title(const QString& name, bool modified)
    {
        return QStringLiteral("Vistrada Designer 3.0.64 - %1 %2").arg(name, modified ? "*" : "");
    }
    // Runs the event loop until no background save is left.
    static bool waitSaved() { return scenetest::waitFor([] { return !CmdExportModel::isSaving(); }, 20000); }
    // Runs the event loop until the command has no load left.
    static bool waitLoaded(CmdImportModel& command)
    {
        return scenetest::waitFor([&command] { return command.getBusyCount() == 0; }, 20000);
    }

    Preferences* prefs = nullptr;
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window;
    CustomOpenGLScene* scene = nullptr;
    std::vector<BoxSeen> boxes;
    std::deque<Reply> replies;  // consulted first, one per box
    std::vector<QMessageBox::StandardButton> answers;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    QStringList dialogs;                 // class names, in the order shown
    std::deque<DialogReply> dialogReplies;  // consulted first, one per dialog
    std::vector<modal::FileRequest> requests;
    std::deque<QString> fileAnswers;  // consulted first, one per dialog
    QString fileAnswer;
    // Runs while a file dialog is "open" (before it is answered).
    std::function<void()> onFileRequest;
};

}  // namespace mainwindowtest
