// The later Melvo steps as the sessions go through them in a shown main window:
// the bars step left (the internal models built, solids), and a boundary of the
// appliance double-clicked on the view point after point, seen from the crowns'
// side. Mixed into a session fixture: `MelvoFlow<sessiontest::SessionTest>`;
// the session tests on a synthetic arch and the Melvo cell of the real-scan
// suite walk them alike.
#pragma once

#include <QCoreApplication>
#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <vector>

#include <gtest/gtest.h>

#include "Curve3D.h"
#include "Object3D.h"
#include "OverlayLogFrame.h"
#include "SceneTestKit.h"
#include "SolidCheck.h"
#include "steps/cmdmelvoeditor/cmdmelvoeditor.h"
#include "steps/cmdunloadingbars/cmdunloadingbars.h"
#include "tools/sccurveonmesh.h"
#include "wizard.h"

namespace sessiontest {

template <class Base>
class MelvoFlow : public Base {
protected:
    // Next on the bars step: the internal models are built and (with
    // `judgeModels`; a walk that judges them as it exports them leaves it) are
    // solids; Next again opens the shape step, with its tip. A failure says
    // what stopped the way to the shape step.
    ::testing::AssertionResult barsToShape(CmdUnloadingBars* bars, CmdMelvoEditor*& melvo, int ms = 300000,
                                           bool judgeModels = true)
    {
        Wizard* wizard = this->window->getWizard();
        QSignalSpy built(bars, &CmdUnloadingBars::jobFinished);
        if (!usable(this->ui->tbNext)) return ::testing::AssertionFailure() << "Next is disabled on the bars step";
        QTest::mouseClick(this->ui->tbNext, Qt::LeftButton);
        if (!(built.count() > 0 || built.wait(ms)))
            return ::testing::AssertionFailure() << "the internal models were not built";
        if (!scenetest::waitFor([wizard] { return wizard->getCurrentStepCommand() == 12; }, 30000))
            return ::testing::AssertionFailure() << "Next did not lead to the refinement of the models";
        for (const char* name : {"upper_internal", "lower_internal"}) {
            Object3D* o = this->scene->getObjectByName(QLatin1String(name));
            if (!o) return ::testing::AssertionFailure() << "no " << name;
            if (judgeModels) EXPECT_TRUE(solidcheck::isSolid(o->getMesh())) << name;
        }
        if (!usable(this->ui->tbNext)) return ::testing::AssertionFailure() << "Next is disabled on the refinement";
        QTest::mouseClick(this->ui->tbNext, Qt::LeftButton);
        if (!scenetest::waitFor([wizard] { return wizard->getCurrentStepCommand() == 13; }, 30000))
            return ::testing::AssertionFailure() << "Next did not lead to the shape step";
        melvo = qobject_cast<CmdMelvoEditor*>(wizard->getCommand(13));
        if (!melvo || !melvo->isStarted()) return ::testing::AssertionFailure() << "the shape step did not start";
        EXPECT_TRUE(this->scene->getOverlayUI()->getMessage().startsWith("Usage tip:")) << "a tip as the step opens";
        return ::testing::AssertionSuccess();
    }
    // The upper (or lower) boundary drawn: its button pressed, the view turned to
    // the crowns, each mark (x and z; y is not read) double-clicked where the
    // internal model shows it, every double click placing its point, the curve
    // closed, the button pressed again. A failure says which mark went wrong.
    ::testing::AssertionResult drawBoundary(CmdMelvoEditor* melvo, bool up, const std::vector<meshkernel::point>& marks)
    {
        const char* which = up ? "upper boundary: " : "lower boundary: ";
        QAbstractButton* define = up ? this->ui->pbDefineUpperBound : this->ui->pbDefineLowerBound;
        if (!usable(define)) return ::testing::AssertionFailure() << which << "its button is not usable";
        QTest::mouseClick(define, Qt::LeftButton);
        if (!melvo->curveEditor()) return ::testing::AssertionFailure() << which << "no curve editor";
        OverlayLogFrame* overlay = this->scene->getOverlayUI();
        (up ? overlay->getBottomViewButton() : overlay->getTopViewButton())->click();
        QCoreApplication::processEvents();
        const meshkernel::point dir = this->scene->getPickingDirection();
        if ((up ? dir[1] : -dir[1]) <= 0.9f) return ::testing::AssertionFailure() << which << "not looking at the crowns";
        Object3D* model =
            this->scene->getObjectByName(up ? QStringLiteral("upper_internal") : QStringLiteral("lower_internal"));
        if (!model) return ::testing::AssertionFailure() << which << "no internal model";
        for (size_t k = 0; k < marks.size(); ++k) {
            const meshkernel::point from = meshkernel::point(marks[k][0], 0.0f, marks[k][2]) - dir * 60.0f;
            float hit[3];
            int face = -1;
            if (!model->IntersectWithRay(from.data(), dir.data(), hit, face))
                return ::testing::AssertionFailure() << which << "mark " << k << " is off the internal model";
            const QPoint at = this->pixelOf(meshkernel::point(hit[0], hit[1], hit[2]));
            if (!this->view()->rect().contains(at))
                return ::testing::AssertionFailure() << which << "mark " << k << " is off the view";
            QTest::mouseDClick(this->view(), Qt::LeftButton, Qt::NoModifier, at);
            if (melvo->curveEditor()->getMarkers().size() != k + 1)
                return ::testing::AssertionFailure() << which << "double click " << k << " placed no point";
        }
        if (!melvo->curveEditor()->getCurve()->isClosed())
            return ::testing::AssertionFailure() << which << "the curve is not closed";
        if (!usable(define)) return ::testing::AssertionFailure() << which << "its button is not usable again";
        QTest::mouseClick(define, Qt::LeftButton);
        return ::testing::AssertionSuccess();
    }

private:
    static bool usable(const QAbstractButton* b) { return b && b->isVisible() && b->isEnabled(); }
};

}  // namespace sessiontest
