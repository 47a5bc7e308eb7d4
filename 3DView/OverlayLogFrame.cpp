/*
 * Builds the strip's widgets in a helper form and hands the buttons out by pointer, so that
 * callers connect to them directly. The constructor runs setupUi first, because the style sheet,
 * the hidden rotation button and the emptied label all come after the widgets exist. The widgets
 * belong to the frame through Qt's parent links, and the form merely points at them. A pointer
 * from a getter is therefore valid as long as the frame lives, and the caller must not delete it.
 */
#include "OverlayLogFrame.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

// Holds borrowed pointers: deleting this object frees none of the widgets, which are children of
// the widget given to setupUi.
class OverlayLogFrameForm {
public:
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QToolButton* tbFitView = nullptr;
    QToolButton* tbRotationCenter = nullptr;
    QToolButton* tbFront = nullptr;
    QToolButton* tbBack = nullptr;
    QToolButton* tbLeft = nullptr;
    QToolButton* tbRight = nullptr;
    QToolButton* tbTop = nullptr;
    QToolButton* tbBottom = nullptr;
    QLabel* lbMessage = nullptr;

    // Meant to run once per widget, since a widget that already has a layout does not take a
    // second one.
    void setupUi(QWidget* form)
    {
        if (form->objectName().isEmpty()) form->setObjectName("OverlayLogFrame");
        form->resize(591, 90);
        // Equal minimum and maximum heights fix the strip at 90 pixels, while the width stays free
        // to follow the view.
        form->setMinimumSize(QSize(0, 90));
        form->setMaximumSize(QSize(16777215, 90));
        form->setStyleSheet(QString());
        verticalLayout = new QVBoxLayout(form);
        verticalLayout->setSpacing(2);
        verticalLayout->setObjectName("verticalLayout");
        // Created without a parent; addLayout below hands it to the vertical layout, which owns it
        // from then on.
        horizontalLayout_2 = new QHBoxLayout();
        horizontalLayout_2->setObjectName("horizontalLayout_2");
        horizontalLayout_2->setContentsMargins(0, -1, -1, -1);
        horizontalLayout_2->addItem(new QSpacerItem(45, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

        // Appends to the end of the row, so the order of the calls is the order on screen from
        // left to right. The eight buttons take the layout indexes 1 to 8.
        auto makeButton = [&](const char* name) {
            QToolButton* b = new QToolButton(form);
            b->setObjectName(name);
            b->setIconSize(QSize(32, 32));
            horizontalLayout_2->addWidget(b);
            return b;
        };
        tbFitView = makeButton("tbFitView");
        tbRotationCenter = makeButton("tbRotationCenter");
        QIcon rotationIcon;
        rotationIcon.addFile(QStringLiteral(":/svg/Resources/svg/RotationCenterOverScreen.svg"), QSize(),
                             QIcon::Normal, QIcon::Off);
        tbRotationCenter->setIcon(rotationIcon);
        tbFront = makeButton("tbFront");
        tbBack = makeButton("tbBack");
        tbLeft = makeButton("tbLeft");
        tbRight = makeButton("tbRight");
        tbTop = makeButton("tbTop");
        tbBottom = makeButton("tbBottom");

        horizontalLayout_2->addItem(new QSpacerItem(44, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        // Indexes 0 and 9 are the spacers on both sides of the buttons. Equal stretch splits the
        // spare width between them and so centres the row; adding a button would move the second
        // spacer to index 10.
        horizontalLayout_2->setStretch(0, 1);
        horizontalLayout_2->setStretch(9, 1);
        verticalLayout->addLayout(horizontalLayout_2);

        lbMessage = new QLabel(form);
        lbMessage->setObjectName("lbMessage");
        QFont font;
        font.setFamilies({QStringLiteral("Poppins")});
        font.setPointSize(11);
        font.setWeight(QFont::Weight(400));
        font.setItalic(false);
        lbMessage->setFont(font);
        lbMessage->setStyleSheet(QString());
        lbMessage->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
        verticalLayout->addWidget(lbMessage);
        // Spare height goes to the button row, so the label keeps to its own line.
        verticalLayout->setStretch(0, 1);

        retranslateUi(form);
    }

    void retranslateUi(QWidget* form)
    {
        form->setWindowTitle(QCoreApplication::translate("OverlayLogFrame", "Form"));
        // QT_TRANSLATE_NOOP marks the texts for Qt's extraction tool, which cannot read them from
        // the variable passed to translate in the loop.
        const struct {
            QToolButton* button;
            const char* tip;
        } tips[] = {
            {tbFitView, QT_TRANSLATE_NOOP("OverlayLogFrame", "Fit View")},
            {tbRotationCenter, QT_TRANSLATE_NOOP("OverlayLogFrame", "Rotation Center")},
            {tbFront, QT_TRANSLATE_NOOP("OverlayLogFrame", "Front View")},
            {tbBack, QT_TRANSLATE_NOOP("OverlayLogFrame", "Back View")},
            {tbLeft, QT_TRANSLATE_NOOP("OverlayLogFrame", "Left View")},
            {tbRight, QT_TRANSLATE_NOOP("OverlayLogFrame", "Right View")},
            {tbTop, QT_TRANSLATE_NOOP("OverlayLogFrame", "Top View")},
            {tbBottom, QT_TRANSLATE_NOOP("OverlayLogFrame", "Bottom View")},
        };
        for (const auto& t : tips) {
            t.button->setToolTip(QCoreApplication::translate("OverlayLogFrame", t.tip));
            t.button->setText(QString());
        }
        // A placeholder, which the constructor empties after setupUi.
        lbMessage->setText(QCoreApplication::translate("OverlayLogFrame", "TextLabel"));
    }
};

OverlayLogFrame::OverlayLogFrame(QWidget* parent) : QWidget(parent, Qt::WindowFlags()), ui(new OverlayLogFrameForm)
{
    setAttribute(Qt::WA_TranslucentBackground);
    ui->setupUi(this);
    setWindowOpacity(0.99);

    QFile sheet(QStringLiteral(":/styles/Resources/styles/quarnel_OverlayLog.qss"));
    // If the sheet cannot be opened, the strip simply keeps the default look.
    if (sheet.open(QIODevice::ReadOnly | QIODevice::Text)) setStyleSheet(QString::fromUtf8(sheet.readAll()));

    // Created and returned by its getter all the same, so a caller can show it; while hidden it
    // takes no room in the row.
    ui->tbRotationCenter->hide();
    ui->lbMessage->setText(QString());
}

OverlayLogFrame::~OverlayLogFrame() { delete ui; }

void OverlayLogFrame::showMessage(const QString& text) { ui->lbMessage->setText(text); }

QString OverlayLogFrame::getMessage() const { return ui->lbMessage->text(); }

QToolButton* OverlayLogFrame::getFitViewButton() const { return ui->tbFitView; }
QToolButton* OverlayLogFrame::getFrontViewButton() const { return ui->tbFront; }
QToolButton* OverlayLogFrame::getBackViewButton() const { return ui->tbBack; }
QToolButton* OverlayLogFrame::getLeftViewButton() const { return ui->tbLeft; }
QToolButton* OverlayLogFrame::getRightViewButton() const { return ui->tbRight; }
QToolButton* OverlayLogFrame::getTopViewButton() const { return ui->tbTop; }
QToolButton* OverlayLogFrame::getBottomViewButton() const { return ui->tbBottom; }
QToolButton* OverlayLogFrame::getRotationCenterButton() const { return ui->tbRotationCenter; }
