// The main window's form on a plain window, for the tests of the form and its pages.
#pragma once

#include <QMainWindow>

#include "ui_mainwindow.h"

struct FormWindow {
    QMainWindow window;
    Ui_MainWindow ui;
    FormWindow() { ui.setupUi(&window); }
};

// One form built once for the read-only checks; it lives until the process ends.
inline FormWindow& sharedForm()
{
    static FormWindow* form = new FormWindow();
    return *form;
}
