// The order record of the project (Pyrelle ordering service) and the project's
// annotations, both held by the design document.
#include <QToolButton>

#include "note.h"
#include "wizard.h"

// ---- order record ----

void Wizard::setPyrelleOrderStatus(QString const& status)
{
    // The status is stored before the text is built, because getPyrelleUpdateMessage reads it back
    // from the record. This setter changes the button but emits no notifyPyrelleUpdate.
    m_pyrelleData.orderStatus = status;
    if (m_pyrelleButton) m_pyrelleButton->setText(tr("Pyrelle\n%1").arg(getPyrelleUpdateMessage()));
}

// Takes over a record without announcing it. Its status becomes the one that later reports are
// compared with: after taking "State 4", a reported "State 4" emits nothing, while "State 5" does.
void Wizard::onChangePyrelleData(PyrelleData const& data)
{
    m_pyrelleData.orderType = data.orderType;
    m_pyrelleData.orderName = data.orderName;
    m_pyrelleData.tubes = data.tubes;
    m_pyrelleData.orderID = data.orderID;
    m_pyrelleData.flag = data.flag;
    m_pyrelleData.orderStatus = data.orderStatus;
    m_pyrelleData.price = data.price;
    m_pyrelleData.priceUnit = data.priceUnit;
}

// Emptying the order id is enough for editingEnabled to return true again. The button keeps its
// old text here; resetPyrelleCase also refreshes it.
void Wizard::cleanPyrelleData()
{
    // The price and its unit stay: they belong to the last quotation.
    m_pyrelleData.orderID = QString();
    m_pyrelleData.orderStatus = QString();
    m_pyrelleData.orderName = QString();
    m_pyrelleData.tubes = QString();
    m_pyrelleData.orderType = -1;
    m_pyrelleData.flag = 0;
}

void Wizard::resetPyrelleCase()
{
    cleanPyrelleData();
    if (m_pyrelleButton) m_pyrelleButton->setText(tr("Pyrelle\n%1").arg(getPyrelleUpdateMessage()));
}

QString Wizard::getPyrelleUpdateMessage() const
{
    const QString& state = m_pyrelleData.orderStatus;
    if (state.isEmpty()) return tr("Try Pyrelle!");
    if (state == QLatin1String("State 1")) return tr("Taken into care.");
    if (state == QLatin1String("State 2")) return tr("Request for review.");
    if (state == QLatin1String("State 3")) return tr("To be confirmed.");
    if (state == QLatin1String("State 4")) return tr("In progress.");
    if (state == QLatin1String("State 5")) return tr("Shipped.");
    if (state == QLatin1String("State 6")) return tr("Completed.");
    if (state == QLatin1String("State 100")) return tr("REJECTED!");
    // A state outside this list is shown as received, untranslated.
    return state;
}

void Wizard::onPyrelleOrderStatusReceived(bool success, PyrelleOrderStatus const& status, QString const& message)
{
    Q_UNUSED(message);
    // A failed request keeps the last known status and the button text.
    if (!success) return;
    const QString state = status.orderState;
    // A rejection is announced every time it is reported; any other state only
    // when it changes.
    m_pyrelleUpdatePending =
        state != m_pyrelleData.orderStatus || state == QLatin1String("State 100");
    // Must come after the comparison above, which needs the previous status.
    m_pyrelleData.orderStatus = state;
    if (m_pyrelleButton) m_pyrelleButton->setText(tr("Pyrelle\n%1").arg(getPyrelleUpdateMessage()));
    if (m_pyrelleUpdatePending) {
        m_pyrelleUpdatePending = false;
        emit notifyPyrelleUpdate();
    }
}

// The order id decides first: without one the project stays editable whatever the status says.
// With an id, editing ends as soon as a status is stored.
bool Wizard::editingEnabled() const
{
    if (m_pyrelleData.orderID.isEmpty()) return true;
    return m_pyrelleData.orderStatus.isEmpty();
}

// ---- annotations ----

void Wizard::addAnnotation(note* annotation)
{
    // A note is held once at most; a second entry would make cleanAnnotations delete it twice.
    if (!annotation || m_notes.contains(annotation)) return;
    m_notes.append(annotation);
}

note* Wizard::getAnnotation(int index) const
{
    if (index < 0 || index >= m_notes.size()) return nullptr;
    return m_notes.at(index);
}

void Wizard::removeAnnotation(int index)
{
    if (index < 0 || index >= m_notes.size()) return;
    // Taking the note out moves later ones down by one index, so a caller removing several should
    // start with the highest.
    note* annotation = m_notes.takeAt(index);
    annotation->deleteNoteLabel(scene());
    delete annotation;
}

void Wizard::cleanAnnotations()
{
    // The member list is emptied first, so it never holds a deleted note while the loop runs.
    const QList<note*> notes = m_notes;
    m_notes.clear();
    CustomOpenGLScene* sc = scene();
    for (note* annotation : notes) {
        annotation->deleteNoteLabel(sc);
        delete annotation;
    }
}

void Wizard::onLoadNotes(QList<note*> const& notes)
{
    // The given list may share notes with ours (a reload of the same list): keep
    // those alive and drop only the others.
    const QList<note*> old = m_notes;
    m_notes.clear();
    CustomOpenGLScene* sc = scene();
    for (note* annotation : old) {
        if (notes.contains(annotation)) continue;
        annotation->deleteNoteLabel(sc);
        delete annotation;
    }
    // The result follows the order of the given list, with null and repeated entries dropped.
    for (note* annotation : notes)
        if (annotation && !m_notes.contains(annotation)) m_notes.append(annotation);
}
