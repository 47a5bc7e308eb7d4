/*
 * Wraps a list widget in a titled group box and forwards its row changes as selectionChanged. The
 * fill methods act on the list alone, while insertInLayout and removeFromLayout share the
 * remembered layout pointer.
 */
#include "entityselector.h"

#include <QGroupBox>
#include <QListWidget>
#include <QVBoxLayout>

EntitySelector::EntitySelector(QWidget* parent, const QString& title) : QWidget(parent), givenParent(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    box = new QGroupBox(title, this);
    box->setMaximumWidth(270);
    outer->addWidget(box);
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(0, 0, 0, 0);
    list = new QListWidget(box);
    list->setFocusPolicy(Qt::NoFocus);
    list->setMaximumWidth(254);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    inner->addWidget(list);
    connect(list, &QListWidget::currentRowChanged, this, &EntitySelector::selectionChanged);
}

EntitySelector::~EntitySelector() = default;

// A null target only clears the remembered layout; nothing is inserted.
void EntitySelector::insertInLayout(int index, QVBoxLayout* target)
{
    layout = target;
    if (layout) layout->insertWidget(index, this);
}

void EntitySelector::removeFromLayout()
{
    if (layout) layout->removeWidget(this);
    layout = nullptr;
    // Deletion waits for the event loop, so the widget is hidden at once.
    hide();
    deleteLater();
}

// With no names there is no row 0 to select, and currentRow() stays at -1.
void EntitySelector::fillWithEntityList(const QList<QString>& names)
{
    list->clear();
    list->addItems(names);
    list->setCurrentRow(0);
}

void EntitySelector::appendEntityToList(const QString& name)
{
    list->addItem(name);
    list->setCurrentRow(0);
}

void EntitySelector::cleanEntityList() { list->clear(); }

void EntitySelector::setMultiSelectionMode(bool multi)
{
    list->setSelectionMode(multi ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
}

int EntitySelector::currentRow() const { return list->currentRow(); }
