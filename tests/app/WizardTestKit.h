// Shared set-up of the wizard tests that run on a real form: the main window's form
// built on a bare window, its scene, and an initialized wizard, torn down wizard first.
#pragma once

#include <QMainWindow>
#include <memory>

#include <gtest/gtest.h>

#include "Mesh.h"
#include "customgraphicsview.h"
#include "customopenglscene.h"
#include "ui_mainwindow.h"
#include "wizard.h"

class WizardOnForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        meshkernel::Mesh::set_verbose(false);
        host = std::make_unique<QMainWindow>();
        ui = std::make_unique<Ui_MainWindow>();
        ui->setupUi(host.get());
        scene = ui->OGLWidget->getOpenGLScene();
        wizard = std::make_unique<Wizard>(ui.get(), scene);
        wizard->initialize();
    }
    void TearDown() override
    {
        wizard.reset();
        ui.reset();
        host.reset();
    }

    std::unique_ptr<QMainWindow> host;
    std::unique_ptr<Ui_MainWindow> ui;
    CustomOpenGLScene* scene = nullptr;
    std::unique_ptr<Wizard> wizard;
};
