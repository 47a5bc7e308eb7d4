// The operations log: its set-up and the session banners (easylogging++'s storage
// lives with the view library, the lowest layer that writes to the log).
#include <QDir>
#include <QFile>
#include <QString>

#include <easylogging++.h>

#include "os_application.h"

namespace {
constexpr const char* kLogFileName = "operations.log";
// The file restarts once it has grown to 2,097,152 bytes (0x200000).
constexpr const char* kMaxLogFileSize = "2097152";
}  // namespace

QString configureOperationsLog(const QString& folder)
{
    const QDir dir(folder);
    if (!dir.exists()) QDir().mkpath(dir.absolutePath());
    const QString path = folder + QLatin1Char('/') + QLatin1String(kLogFileName);

    el::Configurations conf;
    conf.setToDefault();
    conf.set(el::Level::Info, el::ConfigurationType::Format, "%datetime %level %msg");
    conf.setGlobally(el::ConfigurationType::Filename, QFile::encodeName(path).toStdString());
    conf.setGlobally(el::ConfigurationType::ToFile, "true");
    conf.setGlobally(el::ConfigurationType::MaxLogFileSize, kMaxLogFileSize);
    // The size is checked after every line, so the file never grows much past it.
    el::Loggers::addFlag(el::LoggingFlag::StrictLogFileSizeCheck);
    el::Loggers::reconfigureLogger("default", conf);
    return path;
}

void silenceOperationsLog()
{
    el::Configurations conf;
    conf.setToDefault();
    conf.setGlobally(el::ConfigurationType::ToFile, "false");
    conf.setGlobally(el::ConfigurationType::ToStandardOutput, "false");
    el::Loggers::reconfigureLogger("default", conf);
}

void writeOpeningBanner()
{
    LOG(INFO) << std::string(78, '=');
    LOG(INFO) << "VistradaDesigner session started.";
    LOG(INFO) << std::string(78, '-');
}

void writeClosingBanner()
{
    LOG(INFO) << std::string(78, '-');
    LOG(INFO) << "VistradaDesigner session concluded.";
    LOG(INFO) << std::string(78, '=');
}
