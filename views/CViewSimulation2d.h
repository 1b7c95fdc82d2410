#pragma once

#include "core/CCelestialBody.h"
#include "core/CVector3.h"
#include "units/CDistanceMeasure.h"
#include "units/CVelocityMeasure.h"
#include "views/CBody2d.h"
#include "views/CPlaneMapping.h"
#include "views/CPlaneObjects.h"
#include "views/CPlanePainter.h"
#include "views/CPlaneTools.h"
#include "views/CRaster2d.h"
#include "views/CRuvo01View.h"
#include "views/CTrailCanvas.h"
#include "views/CVector2.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QSize>

#include <functional>
#include <utility>
#include <vector>

// The 2D view: the bodies seen from above the x-z plane (world x to the right, world z up),
// each a filled circle in its colour with an optional velocity arrow, over a black trail canvas
// that keeps one pixel per drawn state of every body with "Rastro", the bodies' names beside them
// with "Nombres", with grey axes and, when no
// run is displayed, the two scale legends. Owns one display object per body of the document and
// the trail canvas. All plane and client quantities are the widget's logical pixels, whatever
// the screen's density (the pictures carry the device pixel ratio); positions are metres and
// velocities metres per second. User-interface thread, except DrawState (the display thread
// during a run) and the mapping and inspection functions (any thread; they take the view lock).
class CViewSimulation2d : public CRuvo01View {
    Q_OBJECT
public:
    explicit CViewSimulation2d(CRuvo01Doc* doc, QWidget* parent = nullptr);
    ~CViewSimulation2d() override;

    // Where the frame origin is drawn when a 2D view is made; shared by all 2D views and set to
    // (250, 300) by each new one. User-interface thread only.
    static CVector2 GetScreenOrigin();
    static void SetScreenOrigin(const CVector2& origin);

    [[nodiscard]] int DrawState(CBodyList* state) override;
    int DrawAll() override;
    CViewObject* UpdateBody(const CCelestialBody* body) override;

    void OnToolSelect() override;
    void OnToolPan() override;
    // "Ajustar a la ventana": the distance scale and the place of the frame origin that show every
    // visible body whole and centred, with a margin; only centred when they have no extent.
    void OnFitToWindow() override;

    void OnUpdate(int hint, const CCelestialBody* body) override;
    int GetSelectedBodyId() const override;

    // ---- The mapping, with the view's current scales, origin and the engine's frame.
    CVector2 PositionToPlane(const CVector3& position) const; // metres -> integer plane point
    CVector2 VelocityToPlane(const CVector3& velocity) const; // m/s -> integer arrow
    int RadiusToPixels(double radius) const;                  // metres -> pixels
    QPoint PlaneToScreen(const CVector2& plane) const;        // -> client pixel
    CVector2 MouseToPlane(const QPoint& client) const;        // client pixel -> plane point
    CVector3 PlaneToPosition(const CVector2& plane) const;    // -> absolute position, metres
    CVector3 PlaneToVelocity(const CVector2& arrow) const;    // -> absolute velocity, m/s
    QPoint GetOriginPoint() const;

    // Finds what lies under plane point p: 1 a body, 0 the tip of its arrow, -1 nothing.
    int HitTest(const CVector2& p, CBody2d*& out) const;
    // A copy of the display object of a body, for inspection; false when there is none.
    bool GetObjectCopy(int bodyId, CBody2d& out) const;
    int GetObjectCount() const;
    // A copy of the trail canvas (device pixels, with the view's device pixel ratio).
    QImage GetTrailCanvas() const;

protected:
    void OnDraw(QImage& picture) const override;
    int DrawAllOn(QImage& picture) const override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void SelectAt(const QPoint& client) override;
    bool PastePosition(const QPoint& client, CVector3& out) const override;

private:
    // The mouse tools work on the display objects, the mapping and the tool mode like the view.
    friend class CPlaneTools;

    void AddBody(const CCelestialBody& body);
    void RemoveBody(int id);
    // Adds objects for bodies the view lacks and drops those whose body is gone.
    void SyncObjects();
    CBody2d* FindObject(int id) const; // the caller holds the view lock
    void RepositionAll();
    void RearrowAll();
    // The frame moves with body id's velocity: it follows that body, or the centre of mass.
    bool FrameFollows(int id) const;
    // Body id's velocity was dragged (in this view or another): its arrow follows, and when the
    // frame moves with it, the frame and every other arrow too.
    void FollowVelocityDrag(int id);
    // Under the view lock, with the scales and frame read afresh: update on every display object
    // with a copy of its body.
    void UpdateShownBodies(
        const std::function<void(CBody2d&, const CCelestialBody&, const CPlaneMapping&)>& update);
    void ClearTrails();
    void ReadScales();
    // Grows the trail canvas to logical size at ratio; a new ratio starts an empty canvas.
    void EnsureCanvas(const QSize& size, double ratio);
    // Takes the widget's size and device pixel ratio for the display thread's pictures.
    void TakeClientSize() override;
    void ComputeObject(CBody2d& object, const CCelestialBody& from, const CPlaneMapping& mapping) const;
    // Brings every object of state's bodies up to date from it and lists them in m_drawList. Display thread
    // during a run; the caller holds the view lock.
    void TakeState(CBodyList& state, const CPlaneMapping& mapping);
    void ReadFrame(CPlaneMapping& mapping) const;
    // An arrow of plane pixels as an absolute velocity, on a frame moving at frameVelocity.
    CVector3 PlaneToVelocity(const CVector2& arrow, const CVector3& frameVelocity) const;
    // Body id was inserted, changed or removed and the frame moved with it: every object takes
    // its place on the frame the document recomputed.
    void FollowFrameEdit(int id);
    // The circle through the measured point and its text, when a measurement is going on.
    void DrawMeasurement(QImage& picture, const CPlaneMapping& mapping) const;

    // What the mapping needs, copied under the view lock so that the display thread sees one
    // consistent set for a whole picture.
    CPlaneMapping m_mapping;
    CPlaneObjects m_objects;         // one display object per body of the document
    mutable CPlanePainter m_painter; // circle shapes and names' scratch, guarded by the view lock
    CTrailCanvas m_trailCanvas;
    QSize m_clientSize; // logical pixels, as the display thread draws the axes
    double m_ratio = 1; // the widget's device pixel ratio, for the display thread
    // Scratch of DrawState: the objects of the state being drawn.
    std::vector<CBody2d*> m_drawList;
    CPlaneTools m_tools{*this};
};
