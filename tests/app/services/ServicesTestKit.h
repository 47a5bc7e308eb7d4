// Shared pieces of the web-service tests: the test authority every HTTPS server
// of the tests is signed by (trusted once per process, as the program trusts the
// deployment's certificates), the operations log captured in a file, and a
// recorder that answers the message boxes and dialogs of the seam.
#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <easylogging++.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "LocalWebServer.h"
#include "modalseam.h"
#include "websettings.h"

namespace servicestest {

inline const testweb::Pki& trustedPki() { return testweb::trustedPki(); }

// The operations log written to a file of its own, message text only.
class LogCapture {
public:
    LogCapture()
    {
        path = dir.filePath(QStringLiteral("operations.log"));
        el::Configurations conf;
        conf.setToDefault();
        conf.setGlobally(el::ConfigurationType::Format, "%msg");
        conf.setGlobally(el::ConfigurationType::Filename, QFile::encodeName(path).toStdString());
        conf.setGlobally(el::ConfigurationType::ToFile, "true");
        conf.setGlobally(el::ConfigurationType::ToStandardOutput, "false");
        el::Loggers::reconfigureLogger("default", conf);
    }
    ~LogCapture()
    {
        el::Configurations conf;
        conf.setToDefault();
        conf.setGlobally(el::ConfigurationType::ToFile, "false");
        conf.setGlobally(el::ConfigurationType::ToStandardOutput, "false");
        el::Loggers::reconfigureLogger("default", conf);
    }
    QByteArray bytes() const
    {
        el::Loggers::flushAll();
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList lines() const { return QString::fromUtf8(bytes()).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    int count(const QString& start) const
    {
        int n = 0;
        for (const QString& l : lines())
            if (l.startsWith(start)) ++n;
        return n;
    }

private:
    QTemporaryDir dir;
    QString path;
};

// What a message box showed.
struct Box {
    QString title, text, informative;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QString styleSheet;
};

// Answers every box through the seam with the next queued answer (the default
// button when none is queued) and records what it showed.
class BoxRecorder {
public:
    BoxRecorder()
    {
        modal::setMessageBoxAnswerer([this](QMessageBox& b) {
            Box seen{b.windowTitle(), b.text(), b.informativeText(), b.icon(), b.standardButtons(),
                     b.defaultButton() ? b.standardButton(b.defaultButton()) : QMessageBox::NoButton,
                     b.styleSheet()};
            boxes.push_back(seen);
            if (!answers.empty()) {
                const int a = answers.front();
                answers.erase(answers.begin());
                return a;
            }
            return int(seen.defaultButton);
        });
    }
    ~BoxRecorder() { modal::setMessageBoxAnswerer(nullptr); }

    std::vector<Box> boxes;
    std::vector<int> answers;
};

// The resident memory of this process, in bytes (0 where it cannot be read).
inline qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * 4096;
}

// Turns the event loop until the condition holds or the time is up.
inline bool waitFor(const std::function<bool()>& condition, int ms = 10000)
{
    return QTest::qWaitFor(condition, ms);
}

}  // namespace servicestest
