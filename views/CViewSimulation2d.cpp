#include "views/CViewSimulation2d.h"

#include "core/CBodyList.h"
#include "core/CMessageSink.h"
#include "core/CSimulation.h"
#include "document/CRuvo01Doc.h"
#include "document/CScenarioEditor.h"
#include "views/CPlaneFit.h"
#include "views/CPlaneGuides.h"
#include "views/CScaleText.h"
#include "views/CViewCursors.h"

#include <QMouseEvent>
#include <QResizeEvent>

#include <cmath>

namespace {

CVector2 g_screenOrigin(250.0, 300.0);

int Cut(double value) {
    return CPlaneMapping::Cut(value);
}

// Lifts a plane vector (pixels) into the frame's x-z plane at scale (SI units per pixel) and
// hands it to the engine's frame-to-absolute conversion for that kind of vector; zero without
// a document.
using FrameToAbsolute = int (CSimulation::*)(const CVector3&, CVector3&) const;
CVector3 PlaneToAbsolute(const CRuvo01Doc* doc, const CVector2& plane, double scale,
                         FrameToAbsolute convert) {
    CVector3 absolute;
    if (doc) {
        (doc->GetSimulation().*convert)(CVector3(plane.GetX() * scale, 0.0, plane.GetY() * scale), absolute);
    }
    return absolute;
}

} // namespace

CViewSimulation2d::CViewSimulation2d(CRuvo01Doc* doc, QWidget* parent) : CRuvo01View(doc, parent) {
    g_screenOrigin.SetXY(250.0, 300.0);
    m_mapping.screenOrigin = g_screenOrigin;
    m_mapping.originPoint = QPoint(Cut(g_screenOrigin.GetX()), Cut(g_screenOrigin.GetY()));
    m_lastMousePoint = m_mapping.originPoint;
    ReadScales();
    if (m_doc) {
        ReadFrame(m_mapping);
        const int count = m_doc->GetBodyCount();
        CCelestialBody body;
        for (int i = 0; i < count; ++i) {
            if (m_doc->GetBodyCopy(i, body) == 0) {
                AddBody(body);
            }
        }
    }
    m_painter.SetFont(font());
    TakeClientSize();
    setCursor(Qt::ArrowCursor);
}

CViewSimulation2d::~CViewSimulation2d() = default;

CVector2 CViewSimulation2d::GetScreenOrigin() {
    return g_screenOrigin;
}

void CViewSimulation2d::SetScreenOrigin(const CVector2& origin) {
    g_screenOrigin = origin;
}

// ---- Mapping, with the view's current scales, origin and the engine's frame.

CVector2 CViewSimulation2d::PositionToPlane(const CVector3& position) const {
    std::lock_guard lock(m_viewLock);
    CPlaneMapping mapping = m_mapping;
    ReadFrame(mapping);
    return mapping.PositionToPlane(position);
}

CVector2 CViewSimulation2d::VelocityToPlane(const CVector3& velocity) const {
    std::lock_guard lock(m_viewLock);
    CPlaneMapping mapping = m_mapping;
    ReadFrame(mapping);
    return mapping.VelocityToPlane(velocity);
}

int CViewSimulation2d::RadiusToPixels(double radius) const {
    std::lock_guard lock(m_viewLock);
    return m_mapping.RadiusToPixels(radius);
}

QPoint CViewSimulation2d::PlaneToScreen(const CVector2& plane) const {
    std::lock_guard lock(m_viewLock);
    return m_mapping.PlaneToScreen(plane);
}

CVector2 CViewSimulation2d::MouseToPlane(const QPoint& client) const {
    std::lock_guard lock(m_viewLock);
    return m_mapping.ClientToPlane(client);
}

CVector3 CViewSimulation2d::PlaneToPosition(const CVector2& plane) const {
    double scale = 0.0;
    {
        std::lock_guard lock(m_viewLock);
        scale = m_mapping.distanceScale;
    }
    return PlaneToAbsolute(m_doc, plane, scale, &CSimulation::FrameToAbsolutePosition);
}

CVector3 CViewSimulation2d::PlaneToVelocity(const CVector2& arrow) const {
    double scale = 0.0;
    {
        std::lock_guard lock(m_viewLock);
        scale = m_mapping.velocityScale;
    }
    return PlaneToAbsolute(m_doc, arrow, scale, &CSimulation::FrameToAbsoluteVelocity);
}

CVector3 CViewSimulation2d::PlaneToVelocity(const CVector2& arrow, const CVector3& frameVelocity) const {
    std::lock_guard lock(m_viewLock);
    return m_mapping.ArrowToVelocity(arrow, frameVelocity);
}

QPoint CViewSimulation2d::GetOriginPoint() const {
    std::lock_guard lock(m_viewLock);
    return m_mapping.originPoint;
}

void CViewSimulation2d::ReadScales() {
    if (!m_doc) {
        return;
    }
    std::lock_guard lock(m_viewLock);
    m_mapping.distanceScale = m_doc->GetDistanceScaleSI();
    m_mapping.velocityScale = m_doc->GetVelocityScaleSI();
}

void CViewSimulation2d::ReadFrame(CPlaneMapping& mapping) const {
    if (m_doc) {
        const CSimulation& engine = m_doc->GetSimulation();
        mapping.frameOrigin = engine.GetFrameOrigin();
        mapping.frameVelocity = engine.GetFrameVelocity();
    }
}

// ---- Display objects.

void CViewSimulation2d::ComputeObject(CBody2d& object, const CCelestialBody& from,
                                      const CPlaneMapping& mapping) const {
    object.m_position = mapping.PositionToPlane(from.GetPosition());
    object.m_velocity = mapping.VelocityToPlane(from.GetVelocity());
    object.m_radius = mapping.RadiusToPixels(from.GetRadius());
}

void CViewSimulation2d::AddBody(const CCelestialBody& body) {
    std::lock_guard lock(m_viewLock);
    if (FindObject(body.GetId())) {
        // A second object for the same body would only go stale; bring the first one up to date.
        UpdateBody(&body);
        return;
    }
    auto object = std::make_unique<CBody2d>();
    CPlaneMapping mapping = m_mapping;
    ReadFrame(mapping);
    ComputeObject(*object, body, mapping);
    object->CopyOptions(body);
    object->m_bodyId = body.GetId();
    m_objects.AddFront(std::move(object));
}

void CViewSimulation2d::RemoveBody(int id) {
    std::lock_guard lock(m_viewLock);
    const std::unique_ptr<CBody2d> gone = m_objects.Take(id);
    if (gone && m_selection == gone.get()) {
        m_selection = nullptr;
    }
}

void CViewSimulation2d::SyncObjects() {
    if (!m_doc) {
        return;
    }
    std::lock_guard lock(m_viewLock);
    std::vector<int> gone;
    for (const auto& object : m_objects) {
        if (!m_doc->GetSimulation().GetWorkingList().ContainsId(object->m_bodyId)) {
            gone.push_back(object->m_bodyId);
        }
    }
    for (const int id : gone) {
        RemoveBody(id);
    }
    const int count = m_doc->GetBodyCount();
    CCelestialBody body;
    for (int i = 0; i < count; ++i) {
        if (m_doc->GetBodyCopy(i, body) == 0 && !FindObject(body.GetId())) {
            AddBody(body);
        }
    }
}

CBody2d* CViewSimulation2d::FindObject(int id) const {
    return m_objects.Find(id);
}

CViewObject* CViewSimulation2d::UpdateBody(const CCelestialBody* body) {
    if (!body || !m_doc) {
        return nullptr;
    }
    std::lock_guard lock(m_viewLock);
    CCelestialBody stored;
    if (m_doc->GetBodyCopyById(body->GetId(), stored) != 0) {
        return nullptr;
    }
    CBody2d* object = FindObject(body->GetId());
    if (!object) {
        return nullptr;
    }
    object->m_bodyId = stored.GetId();
    object->CopyOptions(stored);
    CPlaneMapping mapping = m_mapping;
    ReadFrame(mapping);
    ComputeObject(*object, *body, mapping);
    return object;
}

int CViewSimulation2d::GetObjectCount() const {
    std::lock_guard lock(m_viewLock);
    return m_objects.Count();
}

bool CViewSimulation2d::GetObjectCopy(int bodyId, CBody2d& out) const {
    std::lock_guard lock(m_viewLock);
    const CBody2d* object = FindObject(bodyId);
    if (!object) {
        return false;
    }
    out = *object;
    return true;
}

void CViewSimulation2d::UpdateShownBodies(
    const std::function<void(CBody2d&, const CCelestialBody&, const CPlaneMapping&)>& update) {
    std::lock_guard lock(m_viewLock);
    ReadScales();
    CPlaneMapping mapping = m_mapping;
    ReadFrame(mapping);
    CCelestialBody body;
    for (auto& object : m_objects) {
        if (m_doc && m_doc->GetBodyCopyById(object->m_bodyId, body) == 0) {
            update(*object, body, mapping);
        }
    }
}

void CViewSimulation2d::RepositionAll() {
    {
        // One hold over both, so no picture shows the new places over the old trails.
        std::lock_guard lock(m_viewLock);
        UpdateShownBodies([](CBody2d& object, const CCelestialBody& body, const CPlaneMapping& mapping) {
            object.m_position = mapping.PositionToPlane(body.GetPosition());
            object.m_radius = mapping.RadiusToPixels(body.GetRadius());
        });
        ClearTrails();
    }
    update();
}

void CViewSimulation2d::RearrowAll() {
    UpdateShownBodies([](CBody2d& object, const CCelestialBody& body, const CPlaneMapping& mapping) {
        object.m_velocity = mapping.VelocityToPlane(body.GetVelocity());
    });
    update();
}

bool CViewSimulation2d::FrameFollows(int id) const {
    return m_doc && m_doc->GetSimulation().FrameDependsOn(id);
}

void CViewSimulation2d::FollowFrameEdit(int id) {
    // During a run every picture places every object from its state, on the frame of that state.
    if (!m_doc || m_doc->IsRunning() || !FrameFollows(id)) {
        return;
    }
    // The document has recomputed the frame; a removed body is still in its lists meanwhile.
    UpdateShownBodies([this](CBody2d& object, const CCelestialBody& body, const CPlaneMapping& mapping) {
        ComputeObject(object, body, mapping);
    });
}

void CViewSimulation2d::FollowVelocityDrag(int id) {
    // During a run every picture draws every arrow from its state, on the frame of that state.
    if (!m_doc || m_doc->IsRunning()) {
        return;
    }
    std::lock_guard lock(m_viewLock);
    const bool frameMoves = FrameFollows(id);
    // The arrow this view is dragging is where the pointer put it, on the frame the drag began in.
    const auto* dragged =
        m_toolMode == kToolDragVelocity ? static_cast<const CBody2d*>(m_selection) : nullptr;
    const int draggedHere = dragged ? dragged->m_bodyId : -1;
    if (frameMoves && id != draggedHere) {
        // This view's own drag recomputed it before telling anyone; another sender need not have.
        m_doc->GetSimulation().RecomputeFrame(nullptr);
    }
    if (frameMoves) {
        UpdateShownBodies(
            [draggedHere](CBody2d& object, const CCelestialBody& body, const CPlaneMapping& mapping) {
                if (object.m_bodyId != draggedHere) {
                    object.m_velocity = mapping.VelocityToPlane(body.GetVelocity());
                }
            });
        return;
    }
    CBody2d* object = FindObject(id);
    CCelestialBody body;
    if (object && id != draggedHere && m_doc->GetBodyCopyById(id, body) == 0) {
        CPlaneMapping mapping = m_mapping;
        ReadFrame(mapping);
        object->m_velocity = mapping.VelocityToPlane(body.GetVelocity());
    }
}

void CViewSimulation2d::ClearTrails() {
    std::lock_guard lock(m_viewLock);
    m_trailCanvas.Clear();
}

void CViewSimulation2d::EnsureCanvas(const QSize& size, double ratio) {
    std::lock_guard lock(m_viewLock);
    m_trailCanvas.Ensure(DeviceSize(size, ratio), ratio);
}

QImage CViewSimulation2d::GetTrailCanvas() const {
    std::lock_guard lock(m_viewLock);
    return m_trailCanvas.Copy();
}

// ---- Drawing.

void CViewSimulation2d::DrawMeasurement(QImage& picture, const CPlaneMapping& mapping) const {
    const auto* object = static_cast<const CBody2d*>(m_selection);
    if (m_toolMode != kToolMeasure || !m_tools.IsMeasureShown() || !object || !m_doc) {
        return;
    }
    const QPoint measured = m_tools.GetMeasurePoint();
    const CVector2 d = mapping.ClientToPlane(measured) - object->m_position;
    const double r = std::sqrt(d.GetX() * d.GetX() + d.GetY() * d.GetY());
    CPlaneGuides::DrawMeasurement(picture, mapping.PlaneToScreen(object->m_position), Cut(r), measured,
                                  CScaleText::DistanceText(m_doc->GetDistanceScale(), r));
}

int CViewSimulation2d::DrawAllOn(QImage& picture) const {
    std::lock_guard lock(m_viewLock);
    m_trailCanvas.CopyInto(picture);
    m_painter.Draw(picture, m_objects, m_mapping, m_doc && m_doc->GetNamesOption());
    return 0;
}

void CViewSimulation2d::OnDraw(QImage& picture) const {
    if (m_doc && m_doc->IsRunning()) {
        return;
    }
    std::lock_guard lock(m_viewLock);
    const QSize client = picture.deviceIndependentSize().toSize();
    DrawAllIfAny(picture);
    CPlaneGuides::DrawAxes(picture, m_mapping.originPoint, client);
    if (m_doc) {
        CPlaneGuides::DrawLegends(picture, client, m_doc->GetDistanceScale(), m_doc->GetVelocityScale());
    }
    DrawMeasurement(picture, m_mapping);
}

void CViewSimulation2d::TakeState(CBodyList& state, const CPlaneMapping& mapping) {
    // Every object comes up to date from the state, which is a copy of the working list
    // and carries the colour and options the bodies had at that step; the working list itself is
    // left to the compute thread. The state is held locked while it is read in place.
    m_drawList.clear();
    {
        const auto stateLock = state.Lock();
        const int count = state.GetCount();
        m_drawList.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            const CCelestialBody* body = state.GetPtrAt(i);
            if (!body) {
                continue;
            }
            CBody2d* object = FindObject(body->GetId());
            if (!object) {
                // States queued before a removal still carry the body: it is simply gone. Only a
                // body the document holds and this view never heard of is a fault.
                if (!m_objects.WasRemoved(body->GetId()) &&
                    m_doc->GetSimulation().GetWorkingList().ContainsId(body->GetId())) {
                    CMessageSink::ShowMessage("Error puntero NULL.");
                }
                continue;
            }
            object->CopyOptions(*body);
            ComputeObject(*object, *body, mapping);
            m_drawList.push_back(object);
        }
    }
}

int CViewSimulation2d::DrawState(CBodyList* state) {
    if (!state || !m_doc) {
        return -1;
    }
    std::unique_lock<std::recursive_timed_mutex> lock;
    if (!LockViewForDrawing(lock)) {
        return -1;
    }
    // The frame follows the state being drawn.
    m_doc->GetSimulation().RecomputeFrame(state);
    CPlaneMapping mapping = m_mapping;
    ReadFrame(mapping);
    const QSize client = m_clientSize;
    const double ratio = m_ratio;
    EnsureCanvas(client, ratio);
    const QSize device = DeviceSize(client, ratio);

    CPlaneGuides::DrawAxes(m_trailCanvas.Image(), mapping.originPoint, client);

    QImage& picture = NextRunPicture(device, ratio);
    m_trailCanvas.CopyInto(picture);
    TakeState(*state, mapping);
    m_painter.Draw(picture, m_drawList, mapping, m_doc->GetNamesOption() != 0);
    // The trail pixels go into the canvas, so they show from the next picture on.
    CPlanePainter::AddTrails(m_trailCanvas.Image(), m_drawList, mapping);
    PublishPicture(picture);
    return 0;
}

int CViewSimulation2d::DrawAll() {
    QImage picture = NewPicture();
    DrawAllOn(picture);
    PublishPicture(picture);
    return 0;
}

// ---- Hints.

void CViewSimulation2d::OnUpdate(int hint, const CCelestialBody* body) {
    switch (hint) {
    case 3:
        RepositionAll();
        break;
    case 4:
        RearrowAll();
        break;
    case 8:
        ReadScales();
        SyncObjects();
        RebuildAll();
        ClearTrails();
        update();
        break;
    case 9:
        SyncObjects();
        RebuildAll();
        update();
        break;
    default:
        break;
    }
    if (body && m_doc) {
        CCelestialBody stored;
        const bool found = m_doc->GetBodyCopyById(body->GetId(), stored) == 0;
        bool changed = true;
        switch (hint) {
        case 0:
            if (found) {
                AddBody(stored);
            }
            FollowFrameEdit(body->GetId());
            break;
        case 1:
            if (found) {
                UpdateBody(&stored);
            }
            FollowFrameEdit(body->GetId());
            break;
        case 2:
            RemoveBody(body->GetId());
            FollowFrameEdit(body->GetId());
            break;
        case 6:
            FollowVelocityDrag(body->GetId());
            break;
        case 7:
            RebuildAll();
            break;
        default:
            changed = false;
            break;
        }
        if (changed) {
            update();
        }
    }
    CRuvo01View::OnUpdate(hint, body);
}

// ---- Tools and mouse.

void CViewSimulation2d::OnToolSelect() {
    setCursor(Qt::ArrowCursor);
    CRuvo01View::OnToolSelect();
}

void CViewSimulation2d::OnToolPan() {
    setCursor(Qt::OpenHandCursor);
    CRuvo01View::OnToolPan();
}

void CViewSimulation2d::OnFitToWindow() {
    if (!m_doc) {
        return;
    }
    // During a run the display thread keeps the frame with the state it draws.
    if (!m_doc->IsRunning()) {
        m_doc->GetSimulation().RecomputeFrame(nullptr);
    }
    CPlaneMapping mapping;
    {
        std::lock_guard lock(m_viewLock);
        mapping = m_mapping;
    }
    ReadFrame(mapping);
    std::vector<CPlaneFit::Body> bodies;
    const int count = m_doc->GetBodyCount();
    bodies.reserve(size_t(std::max(count, 0)));
    CCelestialBody body;
    for (int i = 0; i < count; ++i) {
        if (m_doc->GetBodyCopy(i, body) != 0 || body.GetVisible() == 0) {
            continue;
        }
        const CVector3 p = body.GetPosition() - mapping.frameOrigin;
        if (std::isfinite(p.x) && std::isfinite(p.z)) {
            bodies.push_back({p.x, p.z, body.GetVolume() ? body.GetRadius() : 0.0});
        }
    }
    CPlaneFit::Result fit;
    if (CPlaneFit::Fit(bodies, size(), mapping.distanceScale, fit) != 0) {
        return;
    }
    {
        std::lock_guard lock(m_viewLock);
        m_mapping.MoveOriginTo(fit.originPoint);
        SetScreenOrigin(m_mapping.screenOrigin);
    }
    CDistanceMeasure scale = m_doc->GetDistanceScale();
    // The scale keeps the unit the user chose; hint 3 then places every body and clears the trails.
    if (fit.distanceScale != mapping.distanceScale &&
        scale.SetValue(scale.FromSI(scale.GetUnit(), fit.distanceScale)) == 0 &&
        m_doc->SetDistanceScale(scale) == 0) {
        return;
    }
    // Only the origin moved: the trails were drawn about the old one.
    RepositionAll();
}

int CViewSimulation2d::HitTest(const CVector2& p, CBody2d*& out) const {
    std::lock_guard lock(m_viewLock);
    return m_objects.HitTest(p, out);
}

int CViewSimulation2d::GetSelectedBodyId() const {
    std::lock_guard lock(m_viewLock);
    const auto* object = static_cast<const CBody2d*>(m_selection);
    return object ? object->m_bodyId : -1;
}

void CViewSimulation2d::SelectAt(const QPoint& client) {
    std::lock_guard lock(m_viewLock);
    CBody2d* object = nullptr;
    const int hit = HitTest(MouseToPlane(client), object);
    m_selection = object;
    if (object) {
        object->m_pickedPart = hit;
    }
}

bool CViewSimulation2d::PastePosition(const QPoint& client, CVector3& out) const {
    out = PlaneToPosition(MouseToPlane(client));
    return true;
}

void CViewSimulation2d::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        CRuvo01View::mousePressEvent(event);
        return;
    }
    m_tools.Press(ClientPoint(event->position()), event->modifiers());
    event->accept();
}

void CViewSimulation2d::mouseMoveEvent(QMouseEvent* event) {
    // During a run the picture belongs to the display thread: no hover, pan or drag.
    if (m_doc && m_doc->IsRunning()) {
        return;
    }
    m_tools.Move(ClientPoint(event->position()), event->buttons());
    event->accept();
}

void CViewSimulation2d::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_tools.Release(ClientPoint(event->position()));
    event->accept();
}

void CViewSimulation2d::TakeClientSize() {
    std::lock_guard lock(m_viewLock);
    m_clientSize = size();
    m_ratio = devicePixelRatioF();
    EnsureCanvas(m_clientSize, m_ratio);
}
