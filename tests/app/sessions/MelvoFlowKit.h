// The later Melvo steps as the sessions go through them in a shown main window:
// the bars step left (the internal models built, solids), and a boundary of the
// appliance double-clicked on the view point after point, seen from the crowns'
// side. Mixed into a session fixture: `MelvoFlow<sessiontest::SessionTest>`.
#pragma once

#include <QCoreApplication>
#include <QSignalSpy>
#include <QToolButton>
#include <vector>

#include <gtest/gtest.h>

#include "Curve3D.h"
#include "Object3D.h"
#include "OverlayLogFrame.h"
#include "SolidCheck.h"
#include "cmdmelvoeditor.h"
#include "cmdunloadingbars.h"
#include "scCurveOnMesh.h"
#include "wizard.h"

namespace sessiontest {

template <class Base>
class MelvoFlow : public Base {
protected:
    // Next on the bars step: the internal models are built and are solids; Next
    // again opens the shape step, with its tip.
    void barsToShape(CmdUnloadingBars* bars, CmdMelvoEditor*& melvo, int ms = 300000)
    {
        Wizard* wizard = this->window->getWizard();
        QSignalSpy built(bars, &CmdUnloadingBars::jobFinished);
        this->click(this->ui->tbNext);
        ASSERT_TRUE(built.count() > 0 || built.wait(ms));
        ASSERT_TRUE(scenetest::waitFor([wizard] { return wizard->getCurrentStepCommand() == 12; }, 30000));
        for (const char* name : {"upper_internal", "lower_internal"}) {
            Object3D* o = this->scene->getObjectByName(QLatin1String(name));
            ASSERT_NE(o, nullptr) << name;
            EXPECT_TRUE(solidcheck::isSolid(o->getMesh())) << name;
        }
        this->click(this->ui->tbNext);
        ASSERT_TRUE(scenetest::waitFor([wizard] { return wizard->getCurrentStepCommand() == 13; }, 30000));
        melvo = qobject_cast<CmdMelvoEditor*>(wizard->getCommand(13));
        ASSERT_TRUE(melvo && melvo->isStarted());
        EXPECT_TRUE(this->scene->getOverlayUI()->getMessage().startsWith("Usage tip:")) << "a tip as the step opens";
    }
    // The upper (or lower) boundary drawn: its button pressed, the view turned to
    // the crowns, each mark (x and z; y is not read) double-clicked where the
    // internal model shows it, every double click placing its point, the curve
    // closed, the button pressed again.
    void drawBoundary(CmdMelvoEditor* melvo, bool up, const std::vector<meshkernel::point>& marks)
    {
        SCOPED_TRACE(up ? "upper boundary" : "lower boundary");
        this->click(up ? this->ui->pbDefineUpperBound : this->ui->pbDefineLowerBound);
        ASSERT_NE(melvo->curveEditor(), nullptr);
        OverlayLogFrame* overlay = this->scene->getOverlayUI();
        (up ? overlay->getBottomViewButton() : overlay->getTopViewButton())->click();
        QCoreApplication::processEvents();
        const meshkernel::point dir = this->scene->getPickingDirection();
        ASSERT_GT(up ? dir[1] : -dir[1], 0.9f) << "looking at the crowns";
        Object3D* model =
            this->scene->getObjectByName(up ? QStringLiteral("upper_internal") : QStringLiteral("lower_internal"));
        ASSERT_NE(model, nullptr);
        for (size_t k = 0; k < marks.size(); ++k) {
            const meshkernel::point from = meshkernel::point(marks[k][0], 0.0f, marks[k][2]) - dir * 60.0f;
            float hit[3];
            int face = -1;
            ASSERT_TRUE(model->IntersectWithRay(from.data(), dir.data(), hit, face)) << k;
            ASSERT_NO_FATAL_FAILURE(this->doubleClickOn(meshkernel::point(hit[0], hit[1], hit[2])));
            ASSERT_EQ(melvo->curveEditor()->getMarkers().size(), k + 1) << "double click " << k << " placed no point";
        }
        ASSERT_TRUE(melvo->curveEditor()->getCurve()->isClosed());
        this->click(up ? this->ui->pbDefineUpperBound : this->ui->pbDefineLowerBound);
    }
};

}  // namespace sessiontest
