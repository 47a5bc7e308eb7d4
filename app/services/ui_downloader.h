// The form of the update download window, written in code: the update icon, the
// download label, the progress bar, the time label and the "Open" and "Stop"
// buttons.
#pragma once

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

struct Ui_Downloader {
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* widget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* updater_icon = nullptr;
    QWidget* progressFrame = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QLabel* downloadLabel = nullptr;
    QProgressBar* progressBar = nullptr;
    QLabel* timeLabel = nullptr;
    QWidget* buttonFrame = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    QPushButton* openButton = nullptr;
    QPushButton* stopButton = nullptr;

    // Builds the tree on the window, sets the texts and connects slots by name.
    void setupUi(QWidget* Downloader);
    // Texts in the translation context "Downloader".
    void retranslateUi(QWidget* Downloader);
};
