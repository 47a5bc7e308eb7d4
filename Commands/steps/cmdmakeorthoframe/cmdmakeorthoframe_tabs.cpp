// The tool tabs under the framework page's parameters: sculpture, frame label,
// tubes, model label, analog hole offset and internal retentions.
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpacerItem>
#include <QTabWidget>
#include <QVBoxLayout>

#include "Curve3D.h"
#include "Marker3D.h"
#include "cmdmakeorthoframe.h"
#include "customopenglscene.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"
#include "wholetabwidget.h"
#include "wizard.h"

namespace {

// A tab is at least 1.6em tall, taller for a title of two lines.
const char* const kTabStyle =
    "QTabWidget::pane {background: rgba(0,0,0,30); border-radius: 5px; border:0;}QTabWidget::tab-bar {alignment: "
    "center;}QTabBar::tab {color: white; background-color: rgba(0,0,0,30); min-height: 1.6em; min-width: 6em; padding: "
    "2px; border-top: 2px solid transparent; border-left: 2px solid transparent; border-right: 2px solid "
    "transparent; border-top-left-radius: 4px; border-top-right-radius: 4px;}QTabBar::tab:!enabled {color: rgb(200, "
    "200, 200); background-color: transparent;}QTabBar::tab:selected {color: rgb(19, 153, 199); background-color: "
    "white;}QTabBar::tab:hover {color:rgb(80, 80, 80); background-color: white;}QTabBar QToolButton {background: "
    "rgb(0,102,168); border: 1px solid rgba(255,255,255,120); border-radius: 3px;}QTabBar QToolButton:hover "
    "{background: rgb(19,153,199);}QTabBar QToolButton:disabled {background: transparent; border-color: "
    "rgba(255,255,255,40);}QTabBar QToolButton::right-arrow {image: url(:/svg/Resources/svg/arrow_right.svg);}QTabBar "
    "QToolButton::left-arrow {image: url(:/svg/Resources/svg/arrow_left.svg);}";

// Fixed keys of m_tabIndexes, separate from the translated titles. They must be spelled as in
// appendTabWidget, because enableOnlyThisTab finds the tabs through them.
const char* const kTabKeys[6] = {"Sculpture", "Label", "ModelLabel", "Quarnel tubes", "Analogs", "Retentions"};

// Returns the page and hands its layout back through the reference. Callers reuse one variable, so
// a page's widgets must be added before the next call moves it on. The page has no parent yet; the
// caller gives it one.
QWidget* tabPage(QVBoxLayout*& layout)
{
    auto* page = new QWidget;
    layout = new QVBoxLayout(page);
    layout->setContentsMargins(5, 10, 5, 5);
    return page;
}

QHBoxLayout* tabRow(QVBoxLayout* into)
{
    auto* r = new QHBoxLayout;
    r->setContentsMargins(0, 0, 0, 0);
    into->addLayout(r);
    return r;
}

// Decimals and range are set before the value, because the spin box rounds and limits a value as
// it arrives. Rounding to two decimals also removes the float remainder, so 0.2f shows as 0.20.
QDoubleSpinBox* millimetres(float lo, float hi, float step, float value)
{
    auto* box = new QDoubleSpinBox;
    box->setSuffix(QStringLiteral("mm"));
    box->setDecimals(2);
    box->setRange(double(lo), double(hi));
    box->setSingleStep(double(step));
    box->setValue(double(value));
    box->setMinimumHeight(19);
    return box;
}

}  // namespace

// Creates the controls of all six pages even when a page gets no tab, so while the tab widget
// exists its member pointers can be used. Which tabs appear depends on the scene and the scheme.
// Signals are connected at the end, after the starting values are in.
void CmdMakeOrthoFrame::appendTabWidget()
{
    if (m_tabWidget) removeTabWidget();
    m_labelTabIndex = -1;
    m_modelLabelTabIndex = -1;
    // Tabs that never show a cut title: the column is narrower than five or six
    // titles side by side.
    m_tabWidget = new WholeTabsWidget;
    m_tabWidget->setUsesScrollButtons(true);
    m_tabWidget->setStyleSheet(QLatin1String(kTabStyle));
    m_tabIndexes.clear();
    // -1 stands for a page without a tab; it is replaced only when addTab returns a real index.
    for (const char* key : kTabKeys) m_tabIndexes[QLatin1String(key)] = -1;
    const QRegularExpression printable(QStringLiteral("^[' '-~]*$"));
    QVBoxLayout* layout = nullptr;

    QWidget* sculpture = tabPage(layout);
    m_pbAddSculpture = new QPushButton(tr("Add sculpture"));
    layout->addWidget(m_pbAddSculpture);
    m_tabIndexes[QStringLiteral("Sculpture")] = m_tabWidget->addTab(sculpture, tr("Sculpture"));

    QWidget* label = tabPage(layout);
    m_leLabel = new QLineEdit;
    m_leLabel->setPlaceholderText(tr("Label text"));
    m_leLabel->setValidator(new QRegularExpressionValidator(printable, m_leLabel));
    m_pbRemoveLabel = new QPushButton(tr("Remove label"));
    m_pbRemoveLabel->setMinimumHeight(14);
    layout->addWidget(m_leLabel);
    layout->addWidget(m_pbRemoveLabel);
    // buildLabel letters bar 1, so the tab is offered when that bar's curve is there, or when the
    // scheme's single expander is.
    if (getExpander(ExpanderSingle) || scene->getCurveByName(QStringLiteral("bar_1"))) {
        m_labelTabIndex = m_tabWidget->addTab(label, tr("Label"));
        m_tabIndexes[QStringLiteral("Label")] = m_labelTabIndex;
    } else {
        // A page without a tab still becomes a hidden child of the tab widget, so it is destroyed
        // with it and its controls stay valid until then.
        label->setParent(m_tabWidget);
        label->hide();
    }

    QWidget* tubes = tabPage(layout);
    m_cbEnableTubes = new QCheckBox(tr("Add tubes slots"));
    m_cbEnableTubes->setObjectName(QStringLiteral("m_cbEnableTubes"));
    layout->addWidget(m_cbEnableTubes);
    QHBoxLayout* r1 = tabRow(layout);
    m_pbAddTube = new QPushButton(tr("Add tube"));
    m_pbAddTube->setMinimumHeight(14);
    m_pbRemoveTubes = new QPushButton(tr("Remove tubes"));
    m_pbRemoveTubes->setMinimumHeight(14);
    r1->addWidget(m_pbAddTube);
    r1->addWidget(m_pbRemoveTubes);
    QHBoxLayout* r2 = tabRow(layout);
    m_pbEditLeftTube = new QPushButton(tr("Edit\nleft tube"));
    m_pbEditRightTube = new QPushButton(tr("Edit\nright tube"));
    // Checkable, so that a pressed button shows which tube is being edited.
    for (QPushButton* b : {m_pbEditLeftTube, m_pbEditRightTube}) {
        b->setCheckable(true);
        b->setMinimumHeight(24);
        r2->addWidget(b);
    }
    // Tubes are not offered with four TADs, for a retainer, or when the scene already holds
    // "tubeg_" slots, which makeFrameworkRecord builds into the framework itself.
    if (!wizard->schemeHaveFourTADS() && !wizard->isRetainer() &&
        scene->getAllObjectStartingWithName(QStringLiteral("tubeg_")).isEmpty()) {
        m_tabIndexes[QStringLiteral("Quarnel tubes")] = m_tabWidget->addTab(tubes, tr("Quarnel tubes"));
    } else {
        tubes->setParent(m_tabWidget);
        tubes->hide();
    }

    QWidget* modelLabel = tabPage(layout);
    m_leModelLabel = new QLineEdit;
    m_leModelLabel->setPlaceholderText(tr("Model label text"));
    m_leModelLabel->setValidator(new QRegularExpressionValidator(printable, m_leModelLabel));
    m_pbRemoveModelLabel = new QPushButton(tr("Remove model label"));
    m_pbRemoveModelLabel->setMinimumHeight(14);
    layout->addWidget(m_leModelLabel);
    layout->addWidget(m_pbRemoveModelLabel);
    // The model label depends on neither bar nor expander, so this tab is always added. The line
    // break is part of the title only, not of the key.
    m_modelLabelTabIndex = m_tabWidget->addTab(modelLabel, tr("Model\nlabel"));
    m_tabIndexes[QStringLiteral("ModelLabel")] = m_modelLabelTabIndex;

    QWidget* analogs = tabPage(layout);
    QHBoxLayout* r3 = tabRow(layout);
    r3->addWidget(new QLabel(tr("Analog holes\ndiameter offset")));
    // Starts at 0.2 within 0 to 0.4. The signal is connected further down, so this starting value
    // does not overwrite the stored preference.
    m_dsbAnalogHoleOffset = millimetres(0.0f, 0.4f, 0.01f, 0.2f);
    m_dsbAnalogHoleOffset->setToolTip(tr("Positive offset will expand the hole size"));
    r3->addWidget(m_dsbAnalogHoleOffset);
    layout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // Analogs take the place of placed screws, so the tab needs a scheme with TADs that are not
    // manual.
    if (wizard->schemeHaveTADS() && !wizard->haveManualTADS()) {
        m_tabIndexes[QStringLiteral("Analogs")] = m_tabWidget->addTab(analogs, tr("Analogs"));
    } else {
        analogs->setParent(m_tabWidget);
        analogs->hide();
    }

    QWidget* retentions = tabPage(layout);
    m_cbRetentions = new QCheckBox(tr("Enable internal retentions"));
    layout->addWidget(m_cbRetentions);
    QHBoxLayout* r4 = tabRow(layout);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Diameter")), 0, 0);
    // makeFrameworkRecord halves this diameter, so the range 0.6 to 1.2 means radii from 0.3 to
    // 0.6.
    m_dsbRetentionDiameter = millimetres(0.6f, 1.2f, 0.01f, 0.8f);
    grid->addWidget(m_dsbRetentionDiameter, 0, 1);
    grid->addWidget(new QLabel(tr("Depth")), 1, 0);
    m_dsbRetentionDepth = millimetres(0.1f, 0.4f, 0.1f, 0.2f);
    grid->addWidget(m_dsbRetentionDepth, 1, 1);
    r4->addLayout(grid);
    m_pbRebuildRetentions = new QPushButton(tr("Rebuild\nframework"));
    m_pbRebuildRetentions->setMinimumHeight(14);
    r4->addWidget(m_pbRebuildRetentions);
    // Retentions are offered only when the scene has bands.
    if (!scene->getAllObjectStartingWithName(QStringLiteral("band_")).isEmpty()) {
        m_tabIndexes[QStringLiteral("Retentions")] = m_tabWidget->addTab(retentions, tr("Retentions"));
    } else {
        retentions->setParent(m_tabWidget);
        retentions->hide();
    }

    ui->frame3VL->addWidget(m_tabWidget);
    // Sculpture works on a finished framework, so the button follows isCompleted at the moment the
    // tabs are made.
    m_pbAddSculpture->setEnabled(isCompleted());

    connect(m_pbAddSculpture, &QPushButton::clicked, this, &CmdMakeOrthoFrame::onRefineFrameWork);
    connect(m_leLabel, &QLineEdit::textChanged, this, &CmdMakeOrthoFrame::onLabelChanges);
    connect(m_pbRemoveLabel, &QPushButton::clicked, this, &CmdMakeOrthoFrame::onRemoveLabel);
    connect(m_leModelLabel, &QLineEdit::textChanged, this, &CmdMakeOrthoFrame::onModelLabelChanges);
    connect(m_pbRemoveModelLabel, &QPushButton::clicked, this, &CmdMakeOrthoFrame::onRemoveModelLabel);
    // The check boxes and edit buttons use clicked, which setChecked does not raise, so resetting
    // them in code does not start these handlers. The text fields and spin boxes do report changes
    // made in code, hence the signal blockers around those.
    connect(m_cbEnableTubes, &QCheckBox::clicked, this, &CmdMakeOrthoFrame::onToggleTubes);
    connect(m_pbAddTube, &QPushButton::clicked, this, &CmdMakeOrthoFrame::onPickTubePosition);
    connect(m_pbEditLeftTube, &QPushButton::clicked, this, &CmdMakeOrthoFrame::onEditTube);
    connect(m_pbEditRightTube, &QPushButton::clicked, this, &CmdMakeOrthoFrame::onEditTube);
    connect(m_pbRemoveTubes, &QPushButton::clicked, this, &CmdMakeOrthoFrame::onRemoveTubes);
    connect(m_dsbAnalogHoleOffset, &QDoubleSpinBox::valueChanged, this,
            &CmdMakeOrthoFrame::onHolesCompensationChanged);
    connect(m_cbRetentions, &QCheckBox::clicked, this, &CmdMakeOrthoFrame::onToggleRetentions);
    connect(m_dsbRetentionDiameter, &QDoubleSpinBox::valueChanged, this, &CmdMakeOrthoFrame::onRetentionChangeValue);
    connect(m_dsbRetentionDepth, &QDoubleSpinBox::valueChanged, this, &CmdMakeOrthoFrame::onRetentionChangeValue);
    connect(m_pbRebuildRetentions, &QPushButton::clicked, this, &CmdMakeOrthoFrame::onPreview);
    connect(m_tabWidget, &QTabWidget::currentChanged, this, &CmdMakeOrthoFrame::onFrameToolsChanged);
}

// Takes the tabs down in a fixed order: tube editing ends while its buttons still exist, the
// signals are cut, and only then is the widget released and each pointer cleared.
void CmdMakeOrthoFrame::removeTabWidget()
{
    // Nothing is removed unless the layout holds exactly one item.
    if (!m_tabWidget || ui->frame3VL->count() != 1) return;
    endTubeEdit();
    m_tabWidget->disconnect(this);
    // The children are disconnected too, because deleteLater keeps them alive until control
    // returns to the event loop and a late signal could still reach this step.
    for (QObject* w : m_tabWidget->findChildren<QWidget*>()) w->disconnect(this);
    ui->frame3VL->removeWidget(m_tabWidget);
    m_tabWidget->hide();
    m_tabWidget->deleteLater();
    m_tabWidget = nullptr;
    m_tabIndexes.clear();
    m_labelTabIndex = m_modelLabelTabIndex = -1;
    // Other methods test these pointers to learn whether the tabs exist, for example
    // exportImplementation with the tube buttons and the hole offset, so none may be left pointing
    // at a deleted widget.
    m_pbAddSculpture = nullptr;
    m_leLabel = nullptr;
    m_pbRemoveLabel = nullptr;
    m_leModelLabel = nullptr;
    m_pbRemoveModelLabel = nullptr;
    m_cbEnableTubes = nullptr;
    m_pbAddTube = nullptr;
    m_pbRemoveTubes = nullptr;
    m_pbEditLeftTube = nullptr;
    m_pbEditRightTube = nullptr;
    m_dsbAnalogHoleOffset = nullptr;
    m_cbRetentions = nullptr;
    m_dsbRetentionDiameter = nullptr;
    m_dsbRetentionDepth = nullptr;
    m_pbRebuildRetentions = nullptr;
}

// With `only` set, the tab of the given key stays enabled and the others are disabled; a key that
// matches no tab disables them all. With `only` false the key is ignored and every tab is enabled
// again. Pages without a tab are passed over.
void CmdMakeOrthoFrame::enableOnlyThisTab(const QString& key, bool only)
{
    if (!m_tabWidget) return;
    for (const char* k : kTabKeys) {
        const int index = m_tabIndexes.value(QLatin1String(k), -1);
        if (index < 0) continue;
        m_tabWidget->setTabEnabled(index, !only || key == QLatin1String(k));
    }
}

void CmdMakeOrthoFrame::onFrameToolsChanged(int index)
{
    // Focus goes straight to the text field, so the user can type as soon as the tab opens.
    if (index == m_labelTabIndex && m_leLabel) m_leLabel->setFocus(Qt::OtherFocusReason);
    if (index == m_modelLabelTabIndex && m_leModelLabel) m_leModelLabel->setFocus(Qt::OtherFocusReason);
}

// Tube editing is ended and its buttons released before the refine command takes over.
void CmdMakeOrthoFrame::onRefineFrameWork()
{
    endTubeEdit();
    if (m_pbEditLeftTube) {
        const QSignalBlocker b1(m_pbEditLeftTube), b2(m_pbEditRightTube);
        m_pbEditLeftTube->setChecked(false);
        m_pbEditRightTube->setChecked(false);
    }
    // The first argument is the band's internal offset plus 0.15, so an offset of 0.05 gives 0.2.
    if (mainWindow) mainWindow->startRefineCommand(wizard->getBandInternalOffset() + 0.15f, false);
}

// The two directions differ. Switching off removes the marker and rebuilds the framework at once;
// switching on only drops it and records the values, leaving the user to adjust them and press the
// rebuild button.
void CmdMakeOrthoFrame::onToggleRetentions(bool on)
{
    // Switching drops the framework (and its sculpture) built without them:
    // asked first when there is one.
    if (scene->getObjectByName(QStringLiteral("frameWork")) &&
        !confirmAction(tr("Internal retentions"),
                       tr("Are you sure you want to change the internal retentions?\n\nAll elements built later "
                          "using this element will be deleted."))) {
        // The user declined, so the box returns to its former state without raising signals.
        const QSignalBlocker block(m_cbRetentions);
        m_cbRetentions->setChecked(!on);
        return;
    }
    m_dsbRetentionDiameter->setEnabled(on);
    m_dsbRetentionDepth->setEnabled(on);
    m_pbRebuildRetentions->setEnabled(on);
    // The old framework has to go before the new build starts, as it no longer matches the
    // setting.
    cleanPreview();
    if (!on) {
        scene->removeMarker(scene->getMarkerByName(QStringLiteral("use_retention")));
        buildFrameWork();
        return;
    }
    // The marker's position is used as storage: X holds the diameter and Y the depth, for example
    // (0.8, 0.2, 0). onRetentionChangeValue reads them back from there.
    const float at[3] = {float(m_dsbRetentionDiameter->value()), float(m_dsbRetentionDepth->value()), 0.0f};
    if (Marker3D* m = scene->setMarker(at, 1.0f, QColor(Qt::magenta), QStringLiteral("use_retention"), QString(),
                                       QString(), 1.0f)) {
        m->setPos(at);
        // It marks no place on the model, so it is not shown.
        m->setVisible(false);
        m->setRefPoint(true);
    }
    markModified();
}

// Serves both spin boxes and therefore ignores the value passed in, reading the boxes themselves.
// Nothing is rebuilt here; that waits for the rebuild button.
void CmdMakeOrthoFrame::onRetentionChangeValue(double)
{
    // The marker carries the values of switched-on retentions; a change drops
    // the framework either way, asked first when there is one (its sculpture
    // would go with it).
    Marker3D* marker = scene->getMarkerByName(QStringLiteral("use_retention"));
    if (scene->getObjectByName(QStringLiteral("frameWork")) &&
        !confirmAction(tr("Internal retentions"),
                       tr("Are you sure you want to change the internal retentions?\n\nAll elements built later "
                          "using this element will be deleted."))) {
        if (marker) {
            // Declining restores both numbers from the marker, which still holds the last accepted
            // ones. Without the blockers each setValue would enter this method again and repeat
            // the question.
            const QSignalBlocker b1(m_dsbRetentionDiameter), b2(m_dsbRetentionDepth);
            m_dsbRetentionDiameter->setValue(double(marker->getMarkerPoint()[0]));
            m_dsbRetentionDepth->setValue(double(marker->getMarkerPoint()[1]));
        }
        return;
    }
    if (marker) {
        const float at[3] = {float(m_dsbRetentionDiameter->value()), float(m_dsbRetentionDepth->value()), 0.0f};
        // Updated only after the question has been passed, so the marker never holds a refused
        // value.
        marker->setPos(at);
    }
    cleanPreview();
    markModified();
}
