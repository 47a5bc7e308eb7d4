// An editable combo box that always ends on one of its items. While the user
// types, a pop-up offers the items that contain the typed text (ignoring case) and
// the dynamic property "valid" reads "false" when none does (the application's
// style sheet colours such text); when editing ends, or the pop-up closes without
// a pick, the box selects the first item containing the text, or goes back to the
// last item that was current. Typed text never becomes an item.
#pragma once

#include <QComboBox>
#include <QString>

class QCompleter;

class AutoSelectComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit AutoSelectComboBox(QWidget* parent = nullptr);

    // Sets "valid" to "true" or "false" (text, not a bool) and repolishes the box.
    void setValidColor(bool valid);
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    // While typing: valid when the trimmed text is blank or some item contains it.
    void updateColor(const QString& text);
    // The first item containing the trimmed text (ignoring case) becomes current;
    // none: the last current index comes back (when it is still an item).
    void selectFirstMatch();

private:
    void onCompleterActivated(const QString& text);
    void onEditingFinished();

    bool popupChoice = false;  // an item was picked in the pop-up that is still open
    int lastIndex = 0;         // the last current index that was not negative
    QCompleter* popupCompleter = nullptr;
};
