// A question or error box drawn inside the 3D view (a translucent dark panel
// with an icon, a title, a text and one to three buttons). It is not modal: it
// answers through answer(int): OK 0, Apply 1, Cancel -1.
#pragma once

#include <QString>
#include <QWidget>

class MessageOnScene;
class QPushButton;
class QHBoxLayout;
class customOpenGLMessageBoxForm;

// Buttons, left to right: 0 OK and Cancel; 1 OK; 2 OK, Apply and Cancel (with
// the question icon); any other value OK.
enum CustomOpenGLMessageBoxType : int {
    MessageBoxOkCancel = 0,
    MessageBoxOk = 1,
    MessageBoxOkApplyCancel = 2,
};

class customOpenGLMessageBox : public QWidget {
    Q_OBJECT
public:
    customOpenGLMessageBox(const QString& title, const QString& text, CustomOpenGLMessageBoxType type,
                           MessageOnScene* message, QWidget* parent = nullptr);
    ~customOpenGLMessageBox() override;
    customOpenGLMessageBox(const customOpenGLMessageBox&) = delete;
    customOpenGLMessageBox& operator=(const customOpenGLMessageBox&) = delete;

    // New title, text and buttons; the icon chosen at construction stays.
    void setOpenGLMessageBox(const QString& title, const QString& text, CustomOpenGLMessageBoxType type);
    void addControlButtons(CustomOpenGLMessageBoxType type);
    void removeControlButtons();
    // Hides the view's message item and shows the box; returns at once.
    void exec();

    QPushButton* getOkButton() const { return okButton; }
    QPushButton* getApplyButton() const { return applyButton; }
    QPushButton* getCancelButton() const { return cancelButton; }
    QHBoxLayout* getButtonRow() const;
    QString getTitle() const;
    QString getText() const;

    // Logical dots per inch of the primary screen over 96 when above 96, else 1.
    static double screenScale();

signals:
    void answer(int value);

public slots:
    void onaccept();
    void onapply();
    void onreject();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QPushButton* makeButton(const char* name, const QString& caption, double s);

    customOpenGLMessageBoxForm* ui = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* applyButton = nullptr;
    QPushButton* cancelButton = nullptr;
    MessageOnScene* messageItem = nullptr;  // not owned
};
