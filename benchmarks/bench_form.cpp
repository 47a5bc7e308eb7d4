// The main window's form at start-up: building the whole widget tree with its
// texts (Ui_MainWindow::setupUi) on a fresh window, then the window's first show,
// which polishes every widget against the application style sheet and lays out
// the visible pages. Both run on the GUI thread before the user sees the window.
//
// Runs offscreen (no window appears on a display; the window is not painted).
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <memory>

#include "os_application.h"
#include "ui_mainwindow.h"

namespace {

// setupUi alone, and setupUi followed by the first show with its layout pass.
void BM_FormSetup(benchmark::State& state)
{
    const bool show = state.range(0) != 0;
    int widgets = 0;
    for (auto _ : state) {
        auto window = std::make_unique<QMainWindow>();
        Ui_MainWindow ui;
        ui.setupUi(window.get());
        if (show) {
            // Shown without reaching a screen: polished, laid out and sent its show
            // events, never exposed (the offscreen platform cannot draw the 3D view).
            window->setAttribute(Qt::WA_DontShowOnScreen);
            window->show();
            QCoreApplication::processEvents();
        }
        state.PauseTiming();
        widgets = int(window->findChildren<QWidget*>().size());
        window.reset();  // tearing down is not part of the start-up
        state.ResumeTiming();
    }
    state.counters["widgets"] = widgets;
}

}  // namespace

BENCHMARK(BM_FormSetup)->ArgName("show")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    QCoreApplication::setApplicationName(QStringLiteral("VistradaDesignerBench"));
    OS_application app(argc, argv, OS_application::StartMode::Light);
    // The look the program starts with: the application style sheet.
    QFile style(QStringLiteral(":/styles/Resources/styles/quarnel.qss"));
    if (style.open(QIODevice::ReadOnly | QIODevice::Text)) app.setStyleSheet(QString::fromUtf8(style.readAll()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
