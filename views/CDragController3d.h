#pragma once

#include "core/CCelestialBody.h"
#include "core/CVector3.h"
#include "views/CViewSimulation3d.h"

#include <QPoint>
#include <Qt>

// The drags and nudges of the 3D view's selection: a body moved in the plane of constant depth
// through the point picked (or along z alone), a velocity handle moved the same way, and the
// Alt+arrow nudges of one scale. Keeps the body as the drag found it and the frame of that moment,
// so that the whole drag is one undo step and a frame that goes with the body does not run away
// from the pointer.
//
// Threads: user-interface thread only. The tool mode and the drag flags change under the view's
// lock, which the display thread takes for the selection it draws.
class CDragController3d {
public:
    explicit CDragController3d(CViewSimulation3d& view);
    CDragController3d(const CDragController3d&) = delete;
    CDragController3d& operator=(const CDragController3d&) = delete;

    // The left button moves over a picked sphere: with Ctrl a measure from the selected body
    // begins, without it a drag of the selection's picked part. Nothing without a selection.
    void StartOverPick(const QPoint& client, Qt::KeyboardModifiers modifiers);
    // A drag of body id in mode (kToolDragBody or kToolDragVelocity) begins.
    void Begin(int id, CToolMode mode);
    // Ends a drag or nudge: one undo step when it changed the body.
    void End();
    // The dragged body has gone; the caller holds the view's lock.
    void Forget() { m_dragging = false; }
    void DragBody(const QPoint& client, bool alongZ);
    void DragVelocity(const QPoint& client, bool alongZ);
    // One nudge command of the view (kNudgePlusX ... kNudgeMinusZ); see CViewSimulation3d::OnNudge.
    void Nudge(int command);

private:
    // A drag step on the selection's part: the picture's scene, the scene point under client at
    // the pick depth and the body as it is now; false when the selection is not that part or
    // there is no such point or body.
    [[nodiscard]] bool StartStep(const QPoint& client, int part, CViewSimulation3d::PickScene& scene,
                                 CVector3& q, CCelestialBody& body);
    // The dragged body is in the working list: tells every view and panel with hint.
    void EndStep(const CCelestialBody& body, int hint);

    CViewSimulation3d& m_view;
    CRuvo01Doc* const m_doc;    // the view's, for the view's life
    CCelestialBody m_dragStart; // the dragged body as the drag found it
    // The frame when the drag began, m and m/s: every picture recomputes the frame, which may move
    // with what is dragged, but a handle, or a body the frame goes wholly with, keeps measuring
    // against this one.
    CVector3 m_dragFrameOrigin;
    CVector3 m_dragFrameVelocity;
    bool m_dragMoved = false; // the drag has changed the body
    bool m_dragging = false;  // m_dragStart belongs to a drag in progress
};
