// A tab widget whose tab titles are never cut. The tabs share the width of the
// widget evenly: all of them side by side when the widest title lets them, else
// as many whole tabs as fit beside the scroll buttons, which then page through
// the others one whole tab at a time. Every tab is as tall as the tallest title,
// so that a title of two lines shows both.
#pragma once

#include <QTabBar>
#include <QTabWidget>

class WholeTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit WholeTabBar(QWidget* parent = nullptr);

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
};

class WholeTabsWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit WholeTabsWidget(QWidget* parent = nullptr);

protected:
    // The tabs are laid out again for the new width.
    void resizeEvent(QResizeEvent* event) override;
};
