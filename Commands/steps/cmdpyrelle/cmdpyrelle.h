// The ordering step: orders the designed structure from the maker's Pyrelle
// service. Without a placed order it prepares the structure and the working arch
// as binary PLY files in the temporary folder (in the background, behind the busy
// page), builds the order from the scheme, the project's order record and the
// expander screws of the scene, asks the service for the price list and shows the
// order name, the configuration, the tube and the quote on its page; the user
// then submits the order with both files. An accepted order keeps its id and the
// state "State 1" in the project, which is marked modified and saved, and the
// page becomes read-only; a project with a placed order shows it at once without
// any request.
//
// The price request waits for its reply in local event loops: the end of the
// preparation that arrives meanwhile is handled once pricing is done. A running
// upload disables the submit button, keeps the two files in place and is heard
// to its end, also when the step is left before the reply.
#pragma once

#include <QList>
#include <QMetaObject>
#include <QString>

#include "command.h"
#include "pyrelledata.h"

struct WorkerExporter;
template <typename T>
class QFutureWatcher;

class CmdPyrelle : public Command {
    Q_OBJECT
public:
    // Solution ids the step knows; the service may list others.
    static constexpr int kPolishedStructure = 19642;
    static constexpr int kCompleteDevice = 19807;
    static constexpr int kUnpolishedStructure = 19865;
    static constexpr const char* kDefaultTube = "S1917-24";
    static constexpr const char* kStructureFile = "PyrelleStructure.ply";
    static constexpr const char* kArchFile = "PyrelleArch.ply";

    CmdPyrelle(QAction* action, QWidget* button, bool checkable, ModelTreeEntityType entityType, int selectionFilter,
               MainWindow* mainWindow);
    ~CmdPyrelle() override;

    bool isCompleted() override { return false; }
    bool isDefined() override { return false; }
    void initialize() override;
    void leave() override;
    void cleanResults() override {}

    // The platform's writable temporary folder, where the two order files live.
    static QString getTempDir();
    // "Polished Structure", "Complete Device", "Unpolished Structure" for the known
    // ids (translated); a null string for any other id.
    static QString labelForIdTipoLavoro(int id);
    // Whether the exporter cuts the tube volumes: not for four-TAD or retainer
    // schemes, nor with "tubeg_" objects; else when some object holds "tube_".
    bool haveTubes() const;

    // ---- what the step holds (read by tests) ----
    const PyrelleOrderData& order() const { return m_order; }
    const PyrellePrices& prices() const { return m_prices; }
    bool stepHasTubes() const { return m_stepHasTubes; }
    // True while the preparation job runs or waits to be handled.
    bool isPreparing() const { return m_watcher != nullptr || m_pendingPreparation; }
    bool isUploading() const { return m_uploading; }

public slots:
    void runCommand() override;
    void onApply() override;
    void onCancel() override;
    void onPreProcessCompleted();
    void onChangeOrderName(QString name);
    void onChangeOrderType(int index);
    void onChangeTubeType(int index);
    void onSubmitOrder();
    void onOrderProgress(qlonglong sent, qlonglong total);
    void onOrderSubmitted(bool success, QString orderId, QString message);

private:
    void applyPreProcessing();
    // Writes the prepared files, hides the busy page and shows the page.
    void finishPreparation(WorkerExporter* record);
    void fixPreOrder();
    void prepareOrder(bool withoutTubes);
    void requestPrices();
    // The tube article, the wizard's tube code and the selector's item made one
    // (the wizard's code, else "S1917-24", else the first code offered).
    void syncTubeChoice();
    void updateQuote();
    void fillOrderType();
    void fillOrderTypes();
    void fillTubes();
    void fillPrices();
    void updateView();
    void connectUI();
    void disconnecUI();
    void updateUI();
    void requestUpdate() {}
    // Logs in when no token is held; tells the user why a login failed.
    bool ensureLogin();
    void removeTempFiles();
    void listenToUpload(bool listen);

    bool m_stepHasTubes = false;
    PyrelleOrderData m_order;
    PyrellePrices m_prices;
    QFutureWatcher<WorkerExporter*>* m_watcher = nullptr;
    bool m_pricing = false;             // inside the price request
    bool m_pendingPreparation = false;  // the preparation ended while pricing
    WorkerExporter* m_pendingRecord = nullptr;
    bool m_uploading = false;
    bool m_removeFilesAfterReply = false;
    bool m_wroteFiles = false;          // this step wrote the order files
    QList<QMetaObject::Connection> m_pageConnections;
    QMetaObject::Connection m_progressConnection;
    QMetaObject::Connection m_replyConnection;
};
