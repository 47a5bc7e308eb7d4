#include "wholetabwidget.h"

#include <QFontMetrics>
#include <QStyle>

#include <algorithm>

WholeTabBar::WholeTabBar(QWidget* parent) : QTabBar(parent)
{
    setElideMode(Qt::ElideNone);
    setUsesScrollButtons(true);
}

QSize WholeTabBar::tabSizeHint(int) const
{
    // The widest and the tallest title in the style's own tab size.
    int widest = 0, height = 0, lines = 1;
    for (int i = 0; i < count(); ++i) {
        const QSize natural = QTabBar::tabSizeHint(i);
        widest = std::max(widest, natural.width());
        height = std::max(height, natural.height());
        lines = std::max(lines, int(tabText(i).count(QLatin1Char('\n'))) + 1);
    }
    // A style that fixes the tab height leaves room for one line.
    height = std::max(height, fontMetrics().lineSpacing() * lines + 6);
    const QWidget* host = parentWidget();
    const int room = host ? host->width() : width();
    if (count() == 0 || room <= 0 || widest <= 0) return {widest, height};
    if (widest * count() <= room) return {room / count(), height};
    const int arrows = 2 * style()->pixelMetric(QStyle::PM_TabBarScrollButtonWidth, nullptr, this);
    const int shown = std::max(1, (room - arrows) / widest);
    return {std::max(widest, (room - arrows) / shown), height};
}

WholeTabsWidget::WholeTabsWidget(QWidget* parent) : QTabWidget(parent) { setTabBar(new WholeTabBar(this)); }

void WholeTabsWidget::resizeEvent(QResizeEvent* event)
{
    QTabWidget::resizeEvent(event);
    // Setting the elide mode lays the tabs out again with the new sizes.
    tabBar()->setElideMode(Qt::ElideNone);
}
