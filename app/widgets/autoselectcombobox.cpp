/*
 * Ties typed text to an item through three paths of signals and events. An edit goes to
 * updateColor, which asks the completer whether anything matches; a pick in the pop-up goes to
 * onCompleterActivated; the end of editing without an exact match, or a pop-up that hides without
 * a pick, leads to selectFirstMatch. The paths share lastIndex as the fallback selection, and
 * popupChoice carries a pick over to the pop-up's next Hide event.
 */
#include "autoselectcombobox.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDebug>
#include <QEvent>
#include <QLineEdit>
#include <QStyle>

AutoSelectComboBox::AutoSelectComboBox(QWidget* parent) : QComboBox(parent)
{
    // Must come first: the line edit used by setCompleter and the connections below exists only in
    // an editable box.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);

    popupCompleter = new QCompleter(model(), this);
    popupCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    popupCompleter->setFilterMode(Qt::MatchContains);
    popupCompleter->setCompletionMode(QCompleter::PopupCompletion);
    setCompleter(popupCompleter);
    popupCompleter->popup()->installEventFilter(this);

    connect(popupCompleter, qOverload<const QString&>(&QCompleter::activated), this,
            &AutoSelectComboBox::onCompleterActivated);
    connect(lineEdit(), &QLineEdit::textEdited, this, &AutoSelectComboBox::updateColor);
    connect(lineEdit(), &QLineEdit::editingFinished, this, &AutoSelectComboBox::onEditingFinished);
    // An index of -1 is not recorded, so the fallback survives a cleared selection.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) lastIndex = index;
    });
}

void AutoSelectComboBox::setValidColor(bool valid)
{
    setProperty("valid", valid ? QStringLiteral("true") : QStringLiteral("false"));
    // Qt does not re-evaluate style sheet rules when a dynamic property changes; the repolish
    // applies them.
    style()->unpolish(this);
    style()->polish(this);
}

void AutoSelectComboBox::updateColor(const QString& text)
{
    bool valid = true;
    if (!text.trimmed().isEmpty()) {
        popupCompleter->setCompletionPrefix(text);
        valid = popupCompleter->completionCount() > 0;
    }
    setValidColor(valid);
}

void AutoSelectComboBox::selectFirstMatch()
{
    const QString search = lineEdit() ? lineEdit()->text().trimmed() : QString();
    if (!search.isEmpty()) {
        bool found = false;
        for (int i = 0; i < count(); ++i) {
            if (itemText(i).contains(search, Qt::CaseInsensitive)) {
                setCurrentIndex(i);
                found = true;
                break;
            }
        }
        if (!found && lastIndex >= 0 && lastIndex < count()) setCurrentIndex(lastIndex);
        // The index may not have changed, and then the typed text would stay:
        // the box shows the item it ends on.
        if (currentIndex() >= 0) setEditText(itemText(currentIndex()));
    }
    setValidColor(true);
}

void AutoSelectComboBox::onCompleterActivated(const QString& text)
{
    popupChoice = true;
    const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) setCurrentIndex(index);
    setValidColor(true);
}

void AutoSelectComboBox::onEditingFinished()
{
    // An exact match goes before a partial one: with items "Plate 10" and "Plate 1", typing "Plate
    // 1" picks index 1, where selectFirstMatch would stop at index 0.
    const int index = findText(currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        setCurrentIndex(index);
    else
        selectFirstMatch();
    qDebug() << "EditingFinished";
}

bool AutoSelectComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == popupCompleter->popup() && event->type() == QEvent::Hide) {
        // Queued, so the selection changes from the event loop and not inside the pop-up's Hide
        // event.
        if (!popupChoice) QMetaObject::invokeMethod(this, &AutoSelectComboBox::selectFirstMatch, Qt::QueuedConnection);
        popupChoice = false;
    }
    return QComboBox::eventFilter(watched, event);
}
