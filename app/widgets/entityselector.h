// A titled pick list of entity names that a command page can insert into one of
// its vertical layouts. It reports the current row, not the name: the caller
// keeps the names it passed in and maps the row back.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QGroupBox;
class QListWidget;
class QVBoxLayout;

class EntitySelector : public QWidget {
    Q_OBJECT
public:
    explicit EntitySelector(QWidget* parent = nullptr, const QString& title = tr("Group"));
    ~EntitySelector() override;
    EntitySelector(const EntitySelector&) = delete;
    EntitySelector& operator=(const EntitySelector&) = delete;

    // Inserts the selector into the layout at the index and remembers the layout;
    // the selector keeps its parent.
    void insertInLayout(int index, QVBoxLayout* layout);
    // Takes the selector out of the remembered layout and deletes it (later, from
    // the event loop); the caller's pointer must not be used afterwards. Without
    // a remembered layout it is only deleted.
    void removeFromLayout();

    // Replaces the names (row i holds name i) and makes row 0 current.
    void fillWithEntityList(const QList<QString>& names);
    // Appends one name and makes row 0 (not the new row) current.
    void appendEntityToList(const QString& name);
    // Empties the list; the current row becomes -1.
    void cleanEntityList();
    // false: single selection; true: a click toggles a row without clearing the others.
    void setMultiSelectionMode(bool multi);
    // The current row, -1 when there is none.
    int currentRow() const;

    QGroupBox* groupBox() const { return box; }
    QListWidget* listWidget() const { return list; }

signals:
    void selectionChanged(int row);

private:
    QWidget* givenParent = nullptr;  // not owned
    QVBoxLayout* layout = nullptr;    // not owned
    QGroupBox* box = nullptr;
    QListWidget* list = nullptr;
};
