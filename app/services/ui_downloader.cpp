/*
 * Builds the update window's widget tree and fills in its translated texts. setupUi gives each
 * widget a Qt parent and nests the parts: the icon beside a column of label, bar and time, with a
 * row of buttons below. It keeps the pointers in the struct for the window class, then sets the
 * texts and connects slots by object name, so it has to run before any of the pointers is used.
 * Nothing is deleted here, because the Qt parents own the widgets and layouts.
 */
#include "ui_downloader.h"

#include <QCoreApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

void Ui_Downloader::setupUi(QWidget* Downloader)
{
    // A name the caller has already given the window is kept.
    if (Downloader->objectName().isEmpty()) Downloader->setObjectName("Downloader");
    // Modality takes effect when a window is shown, so it is set while the window is still being
    // built.
    Downloader->setWindowModality(Qt::ApplicationModal);
    Downloader->resize(550, 160);
    QSizePolicy policy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    policy.setHeightForWidth(Downloader->sizePolicy().hasHeightForWidth());
    Downloader->setSizePolicy(policy);
    Downloader->setStyleSheet(QString());

    // A layout constructed with a widget as its parent becomes that widget's layout, so no
    // setLayout call is needed here or below.
    verticalLayout = new QVBoxLayout(Downloader);
    verticalLayout->setSpacing(0);
    verticalLayout->setObjectName("verticalLayout");
    verticalLayout->setContentsMargins(9, 9, 9, 9);

    widget = new QWidget(Downloader);
    widget->setObjectName("widget");
    horizontalLayout = new QHBoxLayout(widget);
    horizontalLayout->setSpacing(0);
    horizontalLayout->setObjectName("horizontalLayout");
    horizontalLayout->setContentsMargins(0, 0, 0, 0);

    updater_icon = new QLabel(widget);
    updater_icon->setObjectName("updater_icon");
    updater_icon->setMinimumSize(QSize(96, 96));
    updater_icon->setPixmap(QPixmap(QStringLiteral(":/icons/Resources/Icons/update.png")));
    horizontalLayout->addWidget(updater_icon);

    progressFrame = new QWidget(widget);
    progressFrame->setObjectName("progressFrame");
    verticalLayout_2 = new QVBoxLayout(progressFrame);
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setObjectName("verticalLayout_2");

    downloadLabel = new QLabel(progressFrame);
    downloadLabel->setObjectName("downloadLabel");
    QFont font;
    font.setFamilies({QStringLiteral("Poppins")});
    font.setPointSize(10);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    downloadLabel->setFont(font);
    verticalLayout_2->addWidget(downloadLabel);

    progressBar = new QProgressBar(progressFrame);
    progressBar->setObjectName("progressBar");
    progressBar->setMinimumSize(QSize(320, 0));
    // A new progress bar stands below its minimum and has no percentage to show; the value 0 makes
    // it start as an empty bar.
    progressBar->setValue(0);
    progressBar->setInvertedAppearance(false);
    verticalLayout_2->addWidget(progressBar);

    timeLabel = new QLabel(progressFrame);
    timeLabel->setObjectName("timeLabel");
    verticalLayout_2->addWidget(timeLabel);

    horizontalLayout->addWidget(progressFrame);
    verticalLayout->addWidget(widget);

    buttonFrame = new QWidget(Downloader);
    buttonFrame->setObjectName("buttonFrame");
    horizontalLayout_2 = new QHBoxLayout(buttonFrame);
    horizontalLayout_2->setObjectName("horizontalLayout_2");
    horizontalLayout_2->setContentsMargins(9, 9, 9, 9);
    // The spacer takes up the spare width and so pushes both buttons to the right. It is no
    // QObject: the layout it is added to owns it.
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_2->addItem(horizontalSpacer);
    openButton = new QPushButton(buttonFrame);
    openButton->setObjectName("openButton");
    horizontalLayout_2->addWidget(openButton);
    stopButton = new QPushButton(buttonFrame);
    stopButton->setObjectName("stopButton");
    horizontalLayout_2->addWidget(stopButton);
    verticalLayout->addWidget(buttonFrame);

    retranslateUi(Downloader);
    // Finds slots by pattern, such as on_stopButton_clicked for stopButton, so it has to come
    // after the children exist and carry their names.
    QMetaObject::connectSlotsByName(Downloader);
}

// May be called again after a language change. It also puts back the starting texts of the
// download and time labels, so a call during a download replaces what they show.
void Ui_Downloader::retranslateUi(QWidget* Downloader)
{
    Downloader->setWindowTitle(QCoreApplication::translate("Downloader", "Automatic Update"));
    updater_icon->setText(QString());
    downloadLabel->setText(QCoreApplication::translate("Downloader", "Downloading updates"));
    timeLabel->setText(QCoreApplication::translate("Downloader", "Time remaining: 0 minutes"));
    openButton->setText(QCoreApplication::translate("Downloader", "Open"));
    stopButton->setText(QCoreApplication::translate("Downloader", "Stop"));
}
