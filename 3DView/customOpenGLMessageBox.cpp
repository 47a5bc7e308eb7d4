/*
 * Builds a translucent message panel out of ordinary Qt widgets and reports which button was
 * pressed through a signal. A plain form object creates the icon, the two labels and an empty
 * button row; the widget then fills that row to suit the requested type. The same box can be given
 * new texts and buttons again and again, so the row is emptied before each refill. Showing it does
 * not block: a click hides the box first and then emits the answer, and whoever listens carries on
 * from there.
 */
#include "customOpenGLMessageBox.h"

#include <QCoreApplication>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "MessageOnScene.h"

namespace {

const char* const kErrorIcon = ":ios-icons/Resources/ios-icons/error-512.png";
const char* const kQuestionIcon = ":ios-icons/Resources/ios-icons/help_white-512.png";

// Family and size are set on a default font, so the other attributes stay at the application's
// defaults.
QFont poppins(int pointSize)
{
    QFont font;
    font.setFamilies({QStringLiteral("Poppins")});
    font.setPointSize(pointSize);
    return font;
}

}  // namespace

// Holds only raw pointers to what setupUi creates. The widgets and layouts belong to the Qt parent
// tree, so destroying this object frees none of them.
class customOpenGLMessageBoxForm {
public:
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QFrame* MessageFrame = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLabel* lbIcon = nullptr;
    QLabel* lbTitle = nullptr;
    QLabel* lbText = nullptr;
    QHBoxLayout* hb = nullptr;

    // Builds the tree from the outside in: a margin-free layout on the form, the dark frame, and
    // inside it a column of spacer, icon row, title, text, button row and spacer. The button row
    // hb is left empty for addControlButtons. Calling this twice on one form would try to install
    // a second layout on it, which Qt refuses.
    void setupUi(QWidget* form)
    {
        if (form->objectName().isEmpty()) form->setObjectName("customOpenGLMessageBox");
        form->resize(582, 420);
        form->setStyleSheet(QStringLiteral("QFrame#MessageFrame{\n"
                                           "background-color: rgba(0, 0, 0, 200);\n"
                                           "}"));
        horizontalLayout_3 = new QHBoxLayout(form);
        horizontalLayout_3->setObjectName("horizontalLayout_3");
        horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
        MessageFrame = new QFrame(form);
        MessageFrame->setObjectName("MessageFrame");
        MessageFrame->setFrameShape(QFrame::StyledPanel);
        MessageFrame->setFrameShadow(QFrame::Raised);
        verticalLayout = new QVBoxLayout(MessageFrame);
        verticalLayout->setObjectName("verticalLayout");
        verticalLayout->addItem(new QSpacerItem(20, 64, QSizePolicy::Minimum, QSizePolicy::Expanding));

        horizontalLayout_2 = new QHBoxLayout();
        horizontalLayout_2->setObjectName("horizontalLayout_2");
        horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        lbIcon = new QLabel(MessageFrame);
        lbIcon->setObjectName("lbIcon");
        lbIcon->setMinimumSize(QSize(100, 100));
        lbIcon->setMaximumSize(QSize(150, 150));
        lbIcon->setPixmap(QPixmap(QStringLiteral(":/ios-icons/Resources/ios-icons/help_white-512.png")));
        lbIcon->setScaledContents(true);
        lbIcon->setAlignment(Qt::AlignCenter);
        horizontalLayout_2->addWidget(lbIcon);
        horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout->addLayout(horizontalLayout_2);

        lbTitle = new QLabel(MessageFrame);
        lbTitle->setObjectName("lbTitle");
        lbTitle->setFont(poppins(20));
        lbTitle->setAlignment(Qt::AlignCenter);
        verticalLayout->addWidget(lbTitle);

        lbText = new QLabel(MessageFrame);
        lbText->setObjectName("lbText");
        lbText->setFont(poppins(14));
        lbText->setAlignment(Qt::AlignCenter);
        verticalLayout->addWidget(lbText);

        hb = new QHBoxLayout();
        hb->setObjectName("hb");
        verticalLayout->addLayout(hb);
        verticalLayout->addItem(new QSpacerItem(20, 64, QSizePolicy::Minimum, QSizePolicy::Expanding));
        // Index 1 counts the spacer above as item 0, so the icon row gets the stretch. Inserting
        // an item before it shifts this index.
        verticalLayout->setStretch(1, 1);

        horizontalLayout_3->addWidget(MessageFrame);

        form->setWindowTitle(QCoreApplication::translate("customOpenGLMessageBox", "Form"));
        lbIcon->setText(QString());
        lbTitle->setText(QCoreApplication::translate("customOpenGLMessageBox", "Title"));
        lbText->setText(QCoreApplication::translate("customOpenGLMessageBox", "Message"));
    }
};

// The ratio enlarges only: 144 dpi gives 1.5, while 72 dpi gives 1.0 and not 0.75. Without a
// screen the result is 1.0 as well, so callers can multiply by it unchecked.
double customOpenGLMessageBox::screenScale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 1.0;
    const double dpi = screen->logicalDotsPerInch();
    return dpi > 96.0 ? dpi / 96.0 : 1.0;
}

customOpenGLMessageBox::customOpenGLMessageBox(const QString& title, const QString& text,
                                               CustomOpenGLMessageBoxType type, MessageOnScene* message,
                                               QWidget* parent)
    : QWidget(parent, Qt::WindowFlags()), ui(new customOpenGLMessageBoxForm), messageItem(message)
{
    // Lets the frame's style, black with alpha 200 of 255, blend with what lies behind instead of
    // sitting on an opaque widget background.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowOpacity(0.99);
    ui->setupUi(this);

    // The icon is chosen here and nowhere else; a later change of type swaps the buttons but not
    // this picture.
    QPixmap icon(QString::fromLatin1(type == MessageBoxOkApplyCancel ? kQuestionIcon : kErrorIcon));
    icon.setDevicePixelRatio(qApp->devicePixelRatio());

    const double s = screenScale();
    ui->lbIcon->setAlignment(Qt::AlignHCenter);
    // Replaces the fixed limits from setupUi with scaled ones: at a scale of 1.5 the icon may
    // range from 150 to 225 pixels. The pixmap stretches to the label because its contents are
    // scaled.
    ui->lbIcon->setMinimumSize(QSize(int(100 * s), int(100 * s)));
    ui->lbIcon->setMaximumSize(QSize(int(150 * s), int(150 * s)));
    ui->lbIcon->setScaledContents(true);
    ui->lbIcon->setPixmap(icon);

    ui->lbTitle->setText(title);
    ui->lbTitle->setStyleSheet(QStringLiteral("color : white;font: 20pt \"Poppins\";"));
    ui->lbText->setText(text);
    ui->lbText->setStyleSheet(QStringLiteral("color : white;font: 14pt \"Poppins\";"));

    addControlButtons(type);
}

// Frees the form object only; the widgets it points to are children of this widget and go with the
// base class.
customOpenGLMessageBox::~customOpenGLMessageBox() { delete ui; }

QHBoxLayout* customOpenGLMessageBox::getButtonRow() const { return ui->hb; }
QString customOpenGLMessageBox::getTitle() const { return ui->lbTitle->text(); }
QString customOpenGLMessageBox::getText() const { return ui->lbText->text(); }

// The texts are replaced in place, while the buttons are destroyed and rebuilt. Button pointers
// obtained earlier through the getters are therefore invalid after this call.
void customOpenGLMessageBox::setOpenGLMessageBox(const QString& title, const QString& text,
                                                 CustomOpenGLMessageBoxType type)
{
    ui->lbTitle->setText(title);
    ui->lbText->setText(text);
    removeControlButtons();
    addControlButtons(type);
}

// The height is fixed, since minimum and maximum agree, and the width may grow: at scale 1.5 a
// button is 75 high and 300 to 450 wide. The caller places it in the row and connects it.
QPushButton* customOpenGLMessageBox::makeButton(const char* name, const QString& caption, double s)
{
    QPushButton* b = new QPushButton(this);
    b->setObjectName(name);
    b->setMinimumSize(QSize(int(200 * s), int(50 * s)));
    b->setMaximumSize(QSize(int(300 * s), int(50 * s)));
    b->setText(caption);
    return b;
}

void customOpenGLMessageBox::addControlButtons(CustomOpenGLMessageBoxType type)
{
    // A row already filled is emptied first, so buttons never pile up.
    if (okButton || applyButton || cancelButton || ui->hb->count() > 0) removeControlButtons();
    const double s = screenScale();
    QHBoxLayout* row = ui->hb;
    // Equal stretches at both ends of the row keep the buttons centred, however many there are.
    row->addStretch(1);
    okButton = makeButton("pbOk", tr("OK"), s);
    row->addWidget(okButton);
    if (type == MessageBoxOkApplyCancel) {
        applyButton = makeButton("pbApply", tr("Apply"), s);
        row->addSpacing(int(30 * s));
        row->addWidget(applyButton);
    }
    if (type == MessageBoxOkCancel || type == MessageBoxOkApplyCancel) {
        cancelButton = makeButton("pbCancel", tr("Cancel"), s);
        row->addSpacing(int(30 * s));
        row->addWidget(cancelButton);
    }
    row->addStretch(1);

    connect(okButton, &QPushButton::clicked, this, &customOpenGLMessageBox::onaccept);
    // Apply and Cancel exist only for some types. Their fields are null otherwise, which relies on
    // removeControlButtons having reset them before this refill.
    if (applyButton) connect(applyButton, &QPushButton::clicked, this, &customOpenGLMessageBox::onapply);
    if (cancelButton) connect(cancelButton, &QPushButton::clicked, this, &customOpenGLMessageBox::onreject);
}

// Leaves the row empty and the three fields null, and does nothing harmful when that is already
// so. Each button is disconnected and taken out of the layout before it is deleted; the final loop
// then frees the stretches and spacings, which are layout items without a widget.
void customOpenGLMessageBox::removeControlButtons()
{
    QHBoxLayout* row = ui->hb;
    for (QPushButton** field : {&okButton, &cancelButton, &applyButton}) {
        QPushButton* b = *field;
        if (!b) continue;
        disconnect(b, &QPushButton::clicked, this, nullptr);
        row->removeWidget(b);
        *field = nullptr;
        delete b;
    }
    while (QLayoutItem* item = row->takeAt(0)) delete item;
}

void customOpenGLMessageBox::exec()
{
    if (messageItem) messageItem->hideMessage();
    show();
}

void customOpenGLMessageBox::onaccept()
{
    // Hidden before the signal goes out, so a listener that shows the box again with another
    // question is not undone by a late hide. The other two answers keep the same order.
    hide();
    emit answer(0);
}

void customOpenGLMessageBox::onapply()
{
    hide();
    emit answer(1);
}

void customOpenGLMessageBox::onreject()
{
    hide();
    emit answer(-1);
}

// QWidget's own handlers ignore mouse and wheel events, which lets them travel on. Taking them
// here without calling the base class keeps clicks and scrolling on the panel from reaching what
// is behind it.
void customOpenGLMessageBox::mousePressEvent(QMouseEvent* event) { Q_UNUSED(event); }
void customOpenGLMessageBox::mouseDoubleClickEvent(QMouseEvent* event) { Q_UNUSED(event); }
void customOpenGLMessageBox::mouseMoveEvent(QMouseEvent* event) { Q_UNUSED(event); }
void customOpenGLMessageBox::wheelEvent(QWheelEvent* event) { Q_UNUSED(event); }
