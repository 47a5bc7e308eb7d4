// The bracket positions table: a small translucent chart over the top right corner
// of the 3D view with the five standard bracket-height rows (A to E) of each arch,
// the row in use of each arch highlighted. The scene builds one and keeps it; the
// bracket, transfer-bite, annotation and measuring steps show it, expand it and
// highlight its rows. Its only control is the check box that expands the chart.
#pragma once

#include <QWidget>
#include <array>

class CustomOpenGLScene;
class QLabel;
struct Ui_BondingForm;

class BondingForm : public QWidget {
    Q_OBJECT
public:
    // A parentless panel (the scene embeds it as a proxy widget) with the chart
    // collapsed and the box unchecked.
    explicit BondingForm(CustomOpenGLScene* scene);
    ~BondingForm() override;
    BondingForm(const BondingForm&) = delete;
    BondingForm& operator=(const BondingForm&) = delete;

    using QWidget::show;
    // Checks or unchecks the box, which expands or collapses the chart; the
    // state it already has changes nothing.
    void show(bool tableVisible);
    // Shows or hides one arch's chart; the separator shows while both charts are
    // part of the panel, whether or not the panel is on screen at the moment.
    void setTableVisibile(bool upper, bool visible);
    // Highlights one row (0..4 for A..E) of an arch: bordered header, bold grey
    // heights; every other row of that arch back to plain. A row outside 0..4
    // leaves the whole arch plain.
    void highlight(bool upper, int row);

    Ui_BondingForm* form() const { return ui; }

public slots:
    void onToggleTableVisibility(bool visible);

private:
    static void styleArchTableRows(int row, const std::array<QLabel*, 5>& headers,
                                   const std::array<std::array<QLabel*, 7>, 5>& rows);

    Ui_BondingForm* ui = nullptr;
    CustomOpenGLScene* scene = nullptr;  // not owned
};
