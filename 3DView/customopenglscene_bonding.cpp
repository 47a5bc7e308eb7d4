// The scene's bracket positions table: built with the other overlays, its proxy
// hidden until a step shows it.
#include <QGraphicsProxyWidget>

#include "BondingForm.h"
#include "customopenglscene.h"

void CustomOpenGLScene::createBondingForm()
{
    bondingForm = new BondingForm(this);
    bondingFormProxy = addWidget(bondingForm);
    bondingFormProxy->hide();
}

void CustomOpenGLScene::setBondingFormVisible(bool visible, bool tableVisible)
{
    if (!bondingForm) return;
    bondingForm->setVisible(visible);
    bondingForm->show(tableVisible);
}
