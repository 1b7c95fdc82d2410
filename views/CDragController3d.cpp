#include "views/CDragController3d.h"

#include "core/CSimulation.h"
#include "document/CRuvo01Doc.h"
#include "document/CScenarioEditor.h"
#include "views/CPicker3d.h"

#include <cmath>

namespace {

bool Finite(const CVector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

CDragController3d::CDragController3d(CViewSimulation3d& view) : m_view(view), m_doc(view.GetDocument()) {}

void CDragController3d::Begin(int id, CToolMode mode) {
    std::lock_guard lock(m_view.m_viewLock);
    m_view.m_toolMode = mode;
    m_dragMoved = false;
    m_dragging = m_doc && m_doc->GetBodyCopyById(id, m_dragStart) == 0;
    if (m_doc) {
        const CSimulation& engine = m_doc->GetSimulation();
        m_dragFrameOrigin = engine.GetFrameOrigin();
        m_dragFrameVelocity = engine.GetFrameVelocity();
    }
    m_view.ForgetDragPart();
}

void CDragController3d::End() {
    int hint = -1;
    {
        std::lock_guard lock(m_view.m_viewLock);
        if (m_dragging && m_dragMoved) {
            hint = m_view.m_toolMode == CRuvo01View::kToolDragBody ? CDocumentObserver::kHintPositionDragged
                                                                   : CDocumentObserver::kHintVelocityDragged;
        }
        m_dragging = false;
        m_dragMoved = false;
    }
    // Outside the view lock: the hints that follow come back into this view.
    if (hint >= 0 && m_doc) {
        // A body gone meanwhile leaves no step to undo.
        static_cast<void>(m_doc->GetEditor().BodyDragged(m_dragStart, hint));
    }
}

void CDragController3d::StartOverPick(const QPoint& client, Qt::KeyboardModifiers modifiers) {
    // Only what the press selected is dragged: a press on nothing drags nothing.
    const int selected = m_view.GetSelectedId();
    if (selected < 0) {
        return;
    }
    if (modifiers & Qt::ControlModifier) {
        {
            std::lock_guard lock(m_view.m_viewLock);
            m_view.m_toolMode = CRuvo01View::kToolMeasure;
            m_view.m_lastMousePoint = client;
        }
        m_view.update();
        return;
    }
    Begin(selected, m_view.GetPickedPart(selected) == CPicker3d::kPartVelocity
                        ? CRuvo01View::kToolDragVelocity
                        : CRuvo01View::kToolDragBody);
    m_view.update();
}

bool CDragController3d::StartStep(const QPoint& client, int part, CViewSimulation3d::PickScene& scene,
                                  CVector3& q, CCelestialBody& body) {
    const int id = m_view.GetSelectedId();
    if (!m_doc || id < 0 || m_view.GetPickedPart(id) != part) {
        return false;
    }
    scene = m_view.CurrentPickScene();
    return m_view.UnprojectAtPickDepth(client, scene, q) && m_doc->GetBodyCopyById(id, body) == 0;
}

void CDragController3d::EndStep(const CCelestialBody& body, int hint) {
    m_dragMoved = true;
    m_doc->RefreshStatusBar();
    m_doc->UpdateAllViews(hint, &body);
}

void CDragController3d::DragBody(const QPoint& client, bool alongZ) {
    CViewSimulation3d::PickScene scene;
    CVector3 q;
    CCelestialBody body;
    if (!StartStep(client, CPicker3d::kPartBody, scene, q, body)) {
        return;
    }
    // In the plane of constant depth through the point picked, or along z alone. Where the frame
    // makes part of the move too, the body goes the rest of the way over its own part and ends
    // under the pointer on the frame as the move leaves it. A frame that goes wholly with the
    // body keeps it where it is in the picture: the pointer then measures against the frame the
    // drag began in, and a pointer held still moves nothing.
    const double s = scene.distanceScale;
    const double shown = m_view.DragPartShown(body);
    const CVector3 origin = shown > 0.0 ? m_doc->GetSimulation().GetFrameOrigin() : m_dragFrameOrigin;
    const CVector3 from = body.GetPosition() - origin;
    CVector3 p = from;
    if (alongZ) {
        p.z = q.z * s;
    } else {
        p.x = q.x * s;
        p.y = q.y * s;
    }
    const CVector3 position = shown > 0.0 ? body.GetPosition() + (p - from) * (1.0 / shown) : p + origin;
    if (!Finite(position)) {
        return;
    }
    body.SetPosition(position);
    m_view.StoreDraggedBody(body);
    EndStep(body, CDocumentObserver::kHintPositionDragged);
}

void CDragController3d::DragVelocity(const QPoint& client, bool alongZ) {
    CViewSimulation3d::PickScene scene;
    CVector3 q;
    CCelestialBody body;
    if (!StartStep(client, CPicker3d::kPartVelocity, scene, q, body)) {
        return;
    }
    // The handle follows the mouse: its tip in scene units, relative to the frame the drag began in.
    const double s = scene.distanceScale;
    const double sv = scene.velocityScale;
    const CVector3 r = (body.GetPosition() - m_dragFrameOrigin) * (1.0 / s);
    CVector3 t = r + (body.GetVelocity() - m_dragFrameVelocity) * (1.0 / sv);
    if (alongZ) {
        t.z = q.z;
    } else {
        t.x = q.x;
        t.y = q.y;
    }
    const CVector3 velocity = (t - r) * sv + m_dragFrameVelocity;
    if (!Finite(velocity)) {
        return;
    }
    body.SetVelocity(velocity);
    m_view.StoreDraggedBody(body);
    EndStep(body, CDocumentObserver::kHintVelocityDragged);
}

void CDragController3d::Nudge(int command) {
    const int id = m_view.GetSelectedId();
    CCelestialBody body;
    if (!m_doc || id < 0 || m_doc->GetBodyCopyById(id, body) != 0) {
        return;
    }
    CVector3 d;
    switch (command) {
    case CViewSimulation3d::kNudgePlusX:
        d.x = 1.0;
        break;
    case CViewSimulation3d::kNudgeMinusX:
        d.x = -1.0;
        break;
    case CViewSimulation3d::kNudgePlusY:
        d.y = 1.0;
        break;
    case CViewSimulation3d::kNudgeMinusY:
        d.y = -1.0;
        break;
    case CViewSimulation3d::kNudgePlusZ:
        d.z = 1.0;
        break;
    case CViewSimulation3d::kNudgeMinusZ:
        d.z = -1.0;
        break;
    default:
        return;
    }
    // A drag still going on is its own step, before the nudge's.
    End();
    // A copy changed and stored through the document: during a run the compute thread owns
    // the working record.
    if (m_view.GetPickedPart(id) == CPicker3d::kPartBody) {
        body.SetPosition(body.GetPosition() + d * m_doc->GetDistanceScaleSI());
        // The dragged body is there: the drag ends when it goes.
        static_cast<void>(m_doc->GetEditor().ModifyBody(body, CScenarioEditor::kMove));
        Begin(id, CRuvo01View::kToolDragBody);
    } else {
        body.SetVelocity(body.GetVelocity() + d * m_doc->GetVelocityScaleSI());
        static_cast<void>(m_doc->GetEditor().ModifyBody(body, CScenarioEditor::kVelocity));
        Begin(id, CRuvo01View::kToolDragVelocity);
    }
    m_view.update();
}
