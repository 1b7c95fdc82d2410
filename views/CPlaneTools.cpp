#include "views/CPlaneTools.h"

#include "core/CMessageSink.h"
#include "core/CSimulation.h"
#include "document/CDocumentObserver.h"
#include "document/CRuvo01Doc.h"
#include "document/CScenarioEditor.h"
#include "views/CViewCursors.h"
#include "views/CViewSimulation2d.h"

CPlaneTools::CPlaneTools(CViewSimulation2d& view) : m_view(view) {}

bool CPlaneTools::IsMeasureShown() const {
    return m_measureShown;
}

QPoint CPlaneTools::GetMeasurePoint() const {
    return m_measurePoint;
}

void CPlaneTools::Pan(const QPoint& point) {
    {
        std::lock_guard lock(m_view.m_viewLock);
        const QPoint d = point - m_view.m_lastMousePoint;
        m_view.m_lastMousePoint = point;
        m_view.m_mapping.MoveOriginTo(m_view.m_mapping.originPoint + d);
        CViewSimulation2d::SetScreenOrigin(m_view.m_mapping.screenOrigin);
        m_view.ClearTrails();
    }
    m_view.update();
}

void CPlaneTools::Hover(const QPoint& client, Qt::MouseButtons buttons) {
    std::lock_guard lock(m_view.m_viewLock);
    m_view.m_selection = nullptr;
    if (!m_view.m_doc || m_view.m_doc->GetBodyCount() == 0) {
        return;
    }
    CBody2d* object = nullptr;
    const int hit = m_view.HitTest(m_view.MouseToPlane(client), object);
    if (hit == 1) {
        m_view.m_selection = object;
        object->m_pickedPart = 1;
        m_view.setCursor(Qt::CrossCursor);
    } else if (hit == 0) {
        // A client point, as every handler keeps it: a paste from the main menu reads it.
        m_view.m_lastMousePoint = client;
        m_view.m_selection = object;
        object->m_pickedPart = 0;
        m_view.setCursor(CViewCursors::VelocityTipCursor());
        if (buttons & Qt::LeftButton) {
            BeginDrag(*object, CRuvo01View::kToolDragVelocity);
        }
    } else {
        m_view.setCursor(Qt::ArrowCursor);
    }
}

void CPlaneTools::BeginDrag(CBody2d& object, CToolMode mode) {
    std::lock_guard lock(m_view.m_viewLock);
    m_view.m_toolMode = mode;
    m_dragMoved = false;
    if (!m_view.m_doc || m_view.m_doc->GetBodyCopyById(object.m_bodyId, m_dragStart) != 0) {
        m_dragStart = CCelestialBody();
    }
    // The arrows on screen are relative to the frame as it is now; the frame may move with the
    // dragged velocity, but the pointer keeps measuring against this one.
    m_dragFrameVelocity = m_view.m_doc ? m_view.m_doc->GetSimulation().GetFrameVelocity() : CVector3();
    m_view.ForgetDragPart();
}

void CPlaneTools::DragVelocity(const QPoint& client) {
    CVector2 arrow;
    int id = -1;
    {
        std::lock_guard lock(m_view.m_viewLock);
        auto* object = static_cast<CBody2d*>(m_view.m_selection);
        if (!object) {
            return;
        }
        // The tip follows the pointer exactly, whatever the velocity rounds to.
        object->m_velocity = m_view.MouseToPlane(client) - object->m_position;
        arrow = object->m_velocity;
        id = object->m_bodyId;
    }
    CCelestialBody body;
    if (!m_view.m_doc || m_view.m_doc->GetBodyCopyById(id, body) != 0) {
        return;
    }
    body.SetVelocity(m_view.PlaneToVelocity(arrow, m_dragFrameVelocity));
    m_view.StoreDraggedBody(body);
    m_dragMoved = true;
    m_view.m_lastMousePoint = client;
    m_view.update();
    m_view.m_doc->RefreshStatusBar();
    m_view.m_doc->UpdateAllViews(CDocumentObserver::kHintVelocityDragged, &body);
}

void CPlaneTools::DragBody(const QPoint& client) {
    int id = -1;
    CVector2 plane; // the pointer's plane point
    double scale = 0.0;
    {
        std::lock_guard lock(m_view.m_viewLock);
        const auto* object = static_cast<const CBody2d*>(m_view.m_selection);
        if (!object) {
            return;
        }
        id = object->m_bodyId;
        plane = m_view.MouseToPlane(client);
        scale = m_view.m_mapping.distanceScale;
    }
    CCelestialBody body;
    if (!m_view.m_doc || m_view.m_doc->GetBodyCopyById(id, body) != 0) {
        return;
    }
    // Under the pointer on the frame as the move leaves it, in the frame's x-z plane: the frame
    // makes its share of the move too, so the body goes the rest of the way over its own part.
    const CVector3 pointer(plane.GetX() * scale, 0.0, plane.GetY() * scale);
    const CVector3 way = pointer - (body.GetPosition() - m_view.m_doc->GetSimulation().GetFrameOrigin());
    const double shown = m_view.DragPartShown(body);
    body.SetPosition(body.GetPosition() + (shown > 0.0 ? way * (1.0 / shown) : way));
    m_view.StoreDraggedBody(body);
    m_dragMoved = true;
    {
        std::lock_guard lock(m_view.m_viewLock);
        if (shown == 0.0) {
            // The frame goes wholly with the body: the picture goes with it, the body's plane
            // point under the pointer.
            CPlaneMapping mapping = m_view.m_mapping;
            m_view.ReadFrame(mapping);
            const CVector2 at = mapping.PositionToPlane(body.GetPosition());
            m_view.m_mapping.MoveOriginTo(
                client - QPoint(CPlaneMapping::Cut(at.GetX()), -CPlaneMapping::Cut(at.GetY())));
            CViewSimulation2d::SetScreenOrigin(m_view.m_mapping.screenOrigin);
        }
    }
    m_view.m_doc->RefreshStatusBar();
    // Every view, this one too, places every body on the frame the move made.
    m_view.m_doc->UpdateAllViews(CDocumentObserver::kHintPositionDragged, &body);
}

void CPlaneTools::Measure(const QPoint& client) {
    {
        std::lock_guard lock(m_view.m_viewLock);
        if (m_view.m_selection) {
            m_measurePoint = client;
            m_measureShown = true;
        } else {
            // Said once: the measurement ends here rather than complain at every move.
            m_view.m_toolMode = CRuvo01View::kToolSelect;
        }
    }
    if (m_view.m_toolMode == CRuvo01View::kToolSelect) {
        CMessageSink::ShowMessage("NO hay objeto seleccionado para mostrar la distancia en radio");
    }
    m_view.update();
}

void CPlaneTools::Press(const QPoint& point, Qt::KeyboardModifiers modifiers) {
    std::lock_guard lock(m_view.m_viewLock);
    switch (m_view.m_toolMode) {
    case CRuvo01View::kToolPan:
        m_view.m_lastMousePoint = point;
        m_view.setCursor(Qt::ClosedHandCursor);
        break;
    case CRuvo01View::kToolDragVelocity:
        m_view.setCursor(CViewCursors::VelocityTipCursor());
        break;
    case CRuvo01View::kToolSelect: {
        CBody2d* object = nullptr;
        const int hit = m_view.HitTest(m_view.MouseToPlane(point), object);
        if (hit == 1) {
            m_view.m_selection = object;
            object->m_pickedPart = 1;
            if (modifiers & Qt::ControlModifier) {
                m_view.m_toolMode = CRuvo01View::kToolMeasure;
                m_measureShown = false;
            } else {
                BeginDrag(*object, CRuvo01View::kToolDragBody);
            }
        } else if (hit == 0) {
            // The press picks the tip itself: no hover need have come before it.
            m_view.m_selection = object;
            object->m_pickedPart = 0;
            BeginDrag(*object, CRuvo01View::kToolDragVelocity);
        }
        break;
    }
    default:
        break;
    }
}

void CPlaneTools::Move(const QPoint& point, Qt::MouseButtons buttons) {
    switch (m_view.m_toolMode) {
    case CRuvo01View::kToolSelect:
        Hover(point, buttons);
        break;
    case CRuvo01View::kToolPan:
        if (buttons & Qt::LeftButton) {
            Pan(point);
        }
        break;
    case CRuvo01View::kToolDragVelocity:
        m_view.setCursor(CViewCursors::VelocityTipCursor());
        DragVelocity(point);
        break;
    case CRuvo01View::kToolDragBody:
        DragBody(point);
        break;
    case CRuvo01View::kToolMeasure:
        Measure(point);
        break;
    default:
        break;
    }
}

void CPlaneTools::Release(const QPoint& point) {
    int activate = -1;
    int dragged = -1; // the hint of a drag that changed its body
    {
        std::lock_guard lock(m_view.m_viewLock);
        if (m_view.m_toolMode == CRuvo01View::kToolPan) {
            m_view.m_lastMousePoint = point;
            m_view.setCursor(Qt::OpenHandCursor);
            if (!(m_view.m_doc && m_view.m_doc->IsRunning())) {
                m_view.update();
            }
        }
        if (m_view.m_toolMode == CRuvo01View::kToolDragVelocity ||
            m_view.m_toolMode == CRuvo01View::kToolDragBody) {
            m_view.setCursor(Qt::ArrowCursor);
            dragged = m_dragMoved ? (m_view.m_toolMode == CRuvo01View::kToolDragBody
                                         ? CDocumentObserver::kHintPositionDragged
                                         : CDocumentObserver::kHintVelocityDragged)
                                  : -1;
            m_dragMoved = false;
            m_view.m_toolMode = CRuvo01View::kToolSelect;
        }
        if (m_view.m_toolMode == CRuvo01View::kToolSelect) {
            CBody2d* object = nullptr;
            if (m_view.HitTest(m_view.MouseToPlane(point), object) == 1) {
                activate = object->m_bodyId;
            }
        }
        if (m_view.m_toolMode == CRuvo01View::kToolMeasure) {
            m_view.m_toolMode = CRuvo01View::kToolSelect;
            m_measureShown = false;
            m_view.update();
        }
        m_view.m_selection = nullptr;
    }
    // Outside the view lock: the hints that follow come back into this view.
    if (dragged >= 0 && m_view.m_doc) {
        // The whole drag is one step to undo, however many moves it took.
        // A body gone meanwhile leaves no step to undo.
        static_cast<void>(m_view.m_doc->GetEditor().BodyDragged(m_dragStart, dragged));
        if (dragged == CDocumentObserver::kHintVelocityDragged && m_view.FrameFollows(m_dragStart.GetId())) {
            // The dragged arrow leaves the pointer for the frame that moved with it.
            m_view.FollowVelocityDrag(m_dragStart.GetId());
            m_view.update();
        }
    }
    if (activate >= 0 && m_view.m_doc) {
        m_view.m_doc->SetActiveBodyById(activate);
    }
}
