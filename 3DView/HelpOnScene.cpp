/*
 * Builds a small translucent widget with two stacked icon labels, each of which shows or hides one
 * warning. The constructor creates the labels through setupUi, so both setters can rely on them
 * afterwards. Each setter hands its own label, icon resource and text to setWarningIcon, which
 * rewrites picture and tooltip from the flag alone, so calls may be repeated and come in any
 * order.
 */
#include "HelpOnScene.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

class HelpOnSceneForm {
public:
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* lbMessage = nullptr;
    QLabel* lbMessage1 = nullptr;

    void setupUi(QWidget* form)
    {
        if (form->objectName().isEmpty()) form->setObjectName("HelpOnSceneFrame");
        form->resize(50, 100);
        form->setStyleSheet(QString());
        verticalLayout = new QVBoxLayout(form);
        verticalLayout->setObjectName("verticalLayout");
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        lbMessage = new QLabel(form);
        lbMessage->setObjectName("lbMessage");
        lbMessage->setMinimumSize(QSize(45, 45));
        lbMessage->setScaledContents(true);
        lbMessage->setAlignment(Qt::AlignCenter);
        verticalLayout->addWidget(lbMessage);
        lbMessage1 = new QLabel(form);
        lbMessage1->setObjectName("lbMessage1");
        lbMessage1->setMinimumSize(QSize(45, 45));
        lbMessage1->setScaledContents(true);
        verticalLayout->addWidget(lbMessage1);
        form->setWindowTitle(QCoreApplication::translate("HelpOnScene", "Form"));
        lbMessage->setText(QString());
        lbMessage1->setText(QString());
    }
};

namespace {

void setWarningIcon(QLabel* label, const QString& iconFile, const char* toolTip, bool on)
{
    // Clearing first means that switching off leaves no tooltip; the null pixmap set at the end
    // likewise removes an icon shown earlier.
    label->setToolTip(QString());
    QPixmap pixmap;
    if (on) {
        pixmap.load(iconFile);
        // load replaces the pixmap, so the ratio has to be set after it.
        pixmap.setDevicePixelRatio(qApp->devicePixelRatio());
        label->setToolTip(QCoreApplication::translate("HelpOnScene", toolTip));
    }
    label->setPixmap(pixmap);
}

}  // namespace

HelpOnScene::HelpOnScene(CustomOpenGLScene* s) : QWidget(nullptr), ui(new HelpOnSceneForm), scene(s)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowOpacity(0.99);
    ui->setupUi(this);
}

// The labels and the layout are children of this widget and are deleted with it; ui holds only
// pointers to them, so deleting it first is harmless to them.
HelpOnScene::~HelpOnScene() { delete ui; }

void HelpOnScene::setWarningSecurityChecks(bool on)
{
    setWarningIcon(ui->lbMessage, QStringLiteral(":/icons/Resources/Icons/problem_pressed.png"),
                   QT_TRANSLATE_NOOP("HelpOnScene", "Security checks disabled!"), on);
}

void HelpOnScene::setWarningUndercutsDisabled(bool on)
{
    setWarningIcon(ui->lbMessage1, QStringLiteral(":/icons/Resources/Icons/undercut.png"),
                   QT_TRANSLATE_NOOP("HelpOnScene", "Undercuts correction disabled!"), on);
}
