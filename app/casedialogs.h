// Three small modal dialogs that ask one thing each: the case data of the
// preview-service export, the grey-key warning of the K3158-xxD and K3282-xxD
// schemes, and the configuration of the Mini Plenk self expander. The caller
// builds one on its stack with the main window as parent, runs it through the
// modal seam and reads the answer before it goes.
#pragma once

#include <QDialog>
#include <QString>

struct Ui_TolvaneDialog;
struct Ui_K3158xxDDialog;
struct Ui_K5537DDialog;

class TolvaneDialog : public QDialog {
    Q_OBJECT
public:
    explicit TolvaneDialog(QWidget* parent = nullptr);
    ~TolvaneDialog() override;
    TolvaneDialog(const TolvaneDialog&) = delete;
    TolvaneDialog& operator=(const TolvaneDialog&) = delete;

    // The fields as typed (not trimmed).
    QString getPatientName() const;
    QString getCaseID() const;
    QString getColor() const;
    Ui_TolvaneDialog* form() const { return ui; }

public slots:
    // Accepts when the three fields all hold text; otherwise the dialog stays
    // open with the cursor in the first empty one.
    void onAccept();
    void onReject();

private:
    Ui_TolvaneDialog* ui = nullptr;
};

class K3158xxDDialog : public QDialog {
    Q_OBJECT
public:
    // k3158 true: the question of the K3158-xxD; false: of the K3282-xxD.
    explicit K3158xxDDialog(QWidget* parent = nullptr, bool k3158 = true);
    ~K3158xxDDialog() override;
    K3158xxDDialog(const K3158xxDDialog&) = delete;
    K3158xxDDialog& operator=(const K3158xxDDialog&) = delete;
    Ui_K3158xxDDialog* form() const { return ui; }

public slots:
    void onAccept();
    void onReject();

private:
    Ui_K3158xxDDialog* ui = nullptr;
};

class K5537DDialog : public QDialog {
    Q_OBJECT
public:
    // Opens on the configuration of the given scheme: left for 56 to 58, right for
    // 59 to 61, bilateral for any other.
    K5537DDialog(int workType, QWidget* parent);
    ~K5537DDialog() override;
    K5537DDialog(const K5537DDialog&) = delete;
    K5537DDialog& operator=(const K5537DDialog&) = delete;

    // The first scheme of the chosen configuration: 59 right, 56 left, 51 bilateral.
    int getSelection() const;
    Ui_K5537DDialog* form() const { return ui; }

public slots:
    void onAccept();
    void onReject();

private:
    Ui_K5537DDialog* ui = nullptr;
};
