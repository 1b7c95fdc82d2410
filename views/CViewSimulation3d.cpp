/*
 * Draws the scene into images on two threads and turns keys and mouse into changes of camera,
 * selection and drags. A paint renders the document's own bodies, while a run hands each state to
 * DrawState on the display thread, between BeginRun and EndRun. Either path copies the view state
 * under m_viewLock, adds the document's frame and scales, renders, keeps the geometry and spheres
 * used, then writes the names. Picking works on those kept values, so a click is judged against
 * the picture on show. Events change the shared state under the lock and then ask for a repaint or
 * leave it to the run's next picture.
 */
#include "views/CViewSimulation3d.h"

#include "core/CBodyList.h"
#include "core/CMessageSink.h"
#include "core/CSimulation.h"
#include "document/CRuvo01Doc.h"
#include "document/CScenarioEditor.h"
#include "views/CCameraControl3d.h"
#include "views/CCameraKeys3d.h"
#include "views/CDragController3d.h"
#include "views/CGuides3d.h"
#include "views/CViewCursors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QResizeEvent>
#include <QSurfaceFormat>
#include <QThread>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

std::unique_ptr<QOffscreenSurface> MakeSurface() {
    auto surface = std::make_unique<QOffscreenSurface>();
    // The format has to be set before create(), because an offscreen surface takes its format when
    // it is created.
    surface->setFormat(QSurfaceFormat::defaultFormat());
    surface->create();
    // The first surface has loaded the driver: it stays for the life of the process.
    COffscreenGl::KeepDriverLoaded();
    return surface;
}

} // namespace

CViewSimulation3d::CViewSimulation3d(CRuvo01Doc* doc, QWidget* parent)
    : CRuvo01View(doc, parent), m_drag(std::make_unique<CDragController3d>(*this)),
      m_cameraControl(std::make_unique<CCameraControl3d>(*this)) {
    // Both surfaces here: Qt makes surfaces only on the user-interface thread.
    m_surface = MakeSurface();
    m_runSurface = MakeSurface();
    // The same starting eye as in ResetCamera; the two places have to agree for a reset to match a
    // new view.
    m_camera.SetEye(5.0f, 0.0f, 30.0f);
    if (m_doc) {
        m_velocityScale = m_doc->GetVelocityScaleSI();
    }
    const QSize device = DeviceSize(size(), devicePixelRatioF());
    // With no height yet, m_viewport stays a default QSize, whose height is -1, and
    // ReadSceneLocked then falls back to an aspect of 1.
    if (size().height() > 0) {
        m_viewport = device;
    }
    m_device = device;
    m_ratio = devicePixelRatioF();
    // A copy of the font, so that the display thread can write names without asking the widget for
    // it.
    m_nameFont = font();
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::ArrowCursor);
}

CViewSimulation3d::~CViewSimulation3d() {
    // The user-interface thread's context goes first, then the surfaces both contexts drew on.
    m_uiGl.reset();
    // EndRun has normally emptied this already. Both contexts are released here while the surfaces
    // they use still exist, since those are members destroyed after this body.
    m_runGl.reset();
}

// ---- View state.

CCamera CViewSimulation3d::GetCamera() const {
    std::lock_guard lock(m_viewLock);
    return m_camera;
}

void CViewSimulation3d::SetCamera(const CCamera& camera) {
    {
        std::lock_guard lock(m_viewLock);
        m_camera = camera;
    }
    // The repaint is asked for once the lock is released, so the display thread isn't held up by
    // it.
    update();
}

// Camera and rotations are copied under one lock, so a caller can't get the camera of one moment
// with the rotations of another.
void CViewSimulation3d::GetCameraPlace(CCamera& camera, float rotation[3]) const {
    std::lock_guard lock(m_viewLock);
    camera = m_camera;
    std::copy(m_rotation, m_rotation + 3, rotation);
}

void CViewSimulation3d::SetCameraPlace(const CCamera& camera, const float rotation[3]) {
    {
        std::lock_guard lock(m_viewLock);
        m_camera = camera;
        std::copy(rotation, rotation + 3, m_rotation);
    }
    update();
}

void CViewSimulation3d::ResetCamera() {
    CCamera start;
    start.SetEye(5.0f, 0.0f, 30.0f);
    const float none[3] = {0.0f, 0.0f, 0.0f};
    SetCameraPlace(start, none);
}

void CViewSimulation3d::GetSceneRotation(float& x, float& y, float& z) const {
    std::lock_guard lock(m_viewLock);
    x = m_rotation[0];
    y = m_rotation[1];
    z = m_rotation[2];
}

int CViewSimulation3d::GetSelectedId() const {
    std::lock_guard lock(m_viewLock);
    return m_selectedId;
}

int CViewSimulation3d::GetSelectedPart() const {
    // GetPickedPart takes this lock again on the same thread, which works because the lock is
    // recursive. Holding it across both steps ties the id to its mark at one moment.
    std::lock_guard lock(m_viewLock);
    return GetPickedPart(m_selectedId);
}

// Any negative id clears the selection and leaves the marks alone. Any part other than 0 counts as
// the body: Select(7, 5) marks body 7 with 1.
void CViewSimulation3d::Select(int bodyId, int pickedPart) {
    {
        std::lock_guard lock(m_viewLock);
        m_selectedId = bodyId < 0 ? -1 : bodyId;
        if (bodyId >= 0) {
            m_pickedParts[bodyId] = pickedPart == 0 ? 0 : 1;
        }
    }
    update();
}

int CViewSimulation3d::GetSelectedBodyId() const {
    return GetSelectedId();
}

int CViewSimulation3d::GetPickedPart(int bodyId) const {
    std::lock_guard lock(m_viewLock);
    const auto found = m_pickedParts.find(bodyId);
    return found == m_pickedParts.end() ? 1 : found->second;
}

double CViewSimulation3d::GetVelocityScaleField() const {
    std::lock_guard lock(m_viewLock);
    return m_velocityScale;
}

CPictureGeometry3d CViewSimulation3d::GetPictureGeometry(bool run) const {
    return m_pictures.GetGeometry(run);
}

std::vector<CViewSimulation3d::DrawnSphere> CViewSimulation3d::GetDrawnSpheres(bool run) const {
    return m_pictures.GetSpheres(run);
}

// The frame and scales are stored with the geometry because the document may have moved on by the
// time the mouse points at this picture. A scene point read from it has to be interpreted with the
// values it was drawn with.
void CViewSimulation3d::KeepPicture(bool run, const Scene& scene, const CPictureGeometry3d& geometry,
                                    const std::vector<DrawnSphere>& spheres) const {
    PickScene kept;
    kept.geometry = geometry;
    kept.frameOrigin = scene.frameOrigin;
    kept.frameVelocity = scene.frameVelocity;
    kept.distanceScale = scene.distanceScale;
    kept.velocityScale = scene.velocityScale;
    m_pictures.Keep(run, kept, spheres);
}

void CViewSimulation3d::SetPointBelow(double pixels) {
    {
        std::lock_guard lock(m_viewLock);
        // Negative widths become 0, which means spheres at every size: -3 is stored as 0.
        m_pointBelow = std::max(0.0, pixels);
    }
    update();
}

double CViewSimulation3d::GetPointBelow() const {
    std::lock_guard lock(m_viewLock);
    return m_pointBelow;
}

// ---- One picture.

void CViewSimulation3d::ReadSceneLocked(Scene& scene) const {
    scene.camera = m_camera;
    std::copy(m_rotation, m_rotation + 3, scene.rotation);
    scene.selectedId = m_selectedId;
    // Looks the mark up directly under the caller's lock, with the same default of 1 as
    // GetPickedPart; the two defaults must stay equal.
    const auto found = m_pickedParts.find(m_selectedId);
    scene.selectedPart = found == m_pickedParts.end() ? 1 : found->second;
    scene.velocityScale = m_velocityScale;
    // A viewport of 800 x 400 gives 2.0. The test for a height above 0 avoids a division by zero
    // and covers the size that was never set.
    scene.aspect = m_viewport.height() > 0 ? double(m_viewport.width()) / double(m_viewport.height()) : 1.0;
    scene.pointBelow = m_pointBelow;
    scene.font = m_nameFont;
}

// Both callers run this after releasing m_viewLock, so the engine's work doesn't block the other
// thread's access to the view state. Without a document the scene keeps its default frame and
// scales.
void CViewSimulation3d::ReadDocumentScene(Scene& scene, const CBodyList* list) const {
    if (!m_doc) {
        return;
    }
    CSimulation& engine = m_doc->GetSimulation();
    // Must come before the origin and velocity are read, or they would belong to whichever state
    // the frame was last computed from.
    engine.RecomputeFrame(list);
    scene.frameOrigin = engine.GetFrameOrigin();
    scene.frameVelocity = engine.GetFrameVelocity();
    scene.distanceScale = m_doc->GetDistanceScaleSI();
    // Read from the document at this moment, whereas scene.velocityScale is a copy of the view's
    // field. DrawState doesn't refresh that field, so the two can differ during a run.
    scene.velocityScaleNow = m_doc->GetVelocityScaleSI();
    scene.names = m_doc->GetNamesOption() != 0;
}

void CViewSimulation3d::CopyDocumentBodies(std::vector<DrawnBody>& out) const {
    out.clear();
    if (!m_doc) {
        return;
    }
    m_bodyCount.store(m_doc->GetBodyCount());
    const int count = m_bodyCount.load();
    CCelestialBody body;
    // A negative count is raised to 0 first; converted straight to size_t, -1 would ask for an
    // enormous reservation and throw.
    out.reserve(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        // A body that can't be copied is skipped, so the list may be shorter than the count and
        // its indexes need not match the document's.
        if (m_doc->GetBodyCopy(i, body) == 0) {
            out.emplace_back();
            CSceneRenderer3d::CopyBody(body, out.back());
        }
    }
}

// Creates the context at the first drawing rather than in the constructor. It is kept in m_uiGl
// only if Create succeeds, so a non-null result is ready to draw with.
COffscreenGl* CViewSimulation3d::UiTarget() const {
    if (!m_uiGl && !m_uiGlFailed) {
        auto gl = std::make_unique<COffscreenGl>(m_surface.get());
        if (gl->Create()) {
            m_uiGl = std::move(gl);
        } else {
            // No context now means none later: the view stays black rather than trying per paint.
            m_uiGlFailed = true;
        }
    }
    return m_uiGl.get();
}

// Shared by painting, DrawAll and DrawAllOn. It returns -1 without touching the picture when there
// is no context, and otherwise the renderer's result, 0 meaning drawn.
int CViewSimulation3d::RenderDocument(QImage& picture) const {
    COffscreenGl* target = UiTarget();
    if (!target) {
        return -1;
    }
    Scene scene;
    {
        std::lock_guard lock(m_viewLock);
        // Read at every drawing of the document's bodies, and used by the run's pictures too.
        if (m_doc) {
            // Has to precede ReadSceneLocked, which copies this field into the scene; the other
            // way round, the picture would use the scale of the drawing before.
            m_velocityScale = m_doc->GetVelocityScaleSI();
        }
        ReadSceneLocked(scene);
    }
    ReadDocumentScene(scene, nullptr);
    CopyDocumentBodies(m_uiBodies);
    CPictureGeometry3d geometry;
    const int result = m_uiRenderer.Render(*target, scene, m_uiBodies, &m_trails, picture, picture.size(),
                                           picture.devicePixelRatio(), geometry);
    if (result == 0) {
        // Kept only after a successful render, so picking goes on using the last good picture
        // after a failure. The guide is drawn before the names, which therefore lie on top of it.
        KeepPicture(false, scene, geometry, m_uiRenderer.GetSpheres());
        CGuides3d::Draw(*this, *target, picture, scene, geometry, m_uiBodies);
        m_uiRenderer.WriteNames(picture, scene, m_uiBodies, geometry);
    }
    return result;
}

void CViewSimulation3d::OnDraw(QImage& picture) const {
    // While a run is on, its pictures come from DrawState. Rendering here would read the working
    // bodies and replace the run's picture with one of another state.
    if (m_doc && m_doc->IsRunning()) {
        return;
    }
    RenderDocument(picture);
}

int CViewSimulation3d::DrawAllOn(QImage& picture) const {
    return RenderDocument(picture);
}

int CViewSimulation3d::DrawAll() {
    QImage picture = NewPicture();
    const int result = RenderDocument(picture);
    // Published whatever the result; after a failed render the view shows the new picture as it
    // stands.
    PublishPicture(picture);
    return result;
}

int CViewSimulation3d::DrawState(CBodyList* state) {
    if (!state || !m_doc) {
        return -1;
    }
    // A widget belongs to the user-interface thread, so any other caller is taken to be the
    // display thread. This choice decides which context, renderer and body list are used below.
    const bool onDisplayThread = QThread::currentThread() != thread();
    Scene scene;
    QSize device;
    double ratio = 1.0;
    {
        std::unique_lock<std::recursive_timed_mutex> lock;
        // Taking the lock can fail, and this state is then skipped with -1. Once taken, it is held
        // just for the copying and released before the slow rendering.
        if (!LockViewForDrawing(lock)) {
            return -1;
        }
        ReadSceneLocked(scene);
        device = m_device;
        ratio = m_ratio;
    }
    // The frame follows the state being drawn.
    ReadDocumentScene(scene, state);
    if (!onDisplayThread) {
        COffscreenGl* target = UiTarget();
        if (!target) {
            return -1;
        }
        CSceneRenderer3d::CopyBodies(*state, m_uiBodies);
        // Trail points are added before rendering, so this state's positions already belong to the
        // trails in its own picture.
        CSceneRenderer3d::AddTrailPoints(scene, m_uiBodies, m_trails);
        QImage picture = NewPicture();
        CPictureGeometry3d geometry;
        if (m_uiRenderer.Render(*target, scene, m_uiBodies, &m_trails, picture, picture.size(),
                                picture.devicePixelRatio(), geometry) != 0) {
            return -1;
        }
        KeepPicture(false, scene, geometry, m_uiRenderer.GetSpheres());
        m_uiRenderer.WriteNames(picture, scene, m_uiBodies, geometry);
        PublishPicture(picture);
        return 0;
    }
    if (!m_runGl) {
        return -1; // no context for the run: its pictures are not shown
    }
    // Size and ratio come from the copies made under the lock, because the widget itself mustn't
    // be asked from this thread.
    QImage& picture = NextRunPicture(device, ratio);
    // The run has its own body list and renderer, so a paint on the other thread can't overwrite
    // them midway. The trails are shared and rely on their own lock.
    CSceneRenderer3d::CopyBodies(*state, m_runBodies);
    CSceneRenderer3d::AddTrailPoints(scene, m_runBodies, m_trails);
    CPictureGeometry3d geometry;
    if (m_runRenderer.Render(*m_runGl, scene, m_runBodies, &m_trails, picture, device, ratio, geometry) !=
        0) {
        return -1;
    }
    KeepPicture(true, scene, geometry, m_runRenderer.GetSpheres());
    m_runRenderer.WriteNames(picture, scene, m_runBodies, geometry);
    // Handed over last, when the names are written, so a half-finished picture isn't shown.
    PublishPicture(picture);
    return 0;
}

std::unique_ptr<COffscreenGl> CViewSimulation3d::MakeRunTarget() {
    auto target = std::make_unique<COffscreenGl>(m_runSurface.get());
    if (!target->Create()) {
        return nullptr;
    }
    return target;
}

// Runs on the display thread because an OpenGL context is tied to the thread it is current on. If
// it fails, the user gets one message here and DrawState then returns -1 for each state.
void CViewSimulation3d::BeginRun() {
    m_runGl = MakeRunTarget();
    if (!m_runGl) {
        CMessageSink::ShowMessage("Error en crear dispositivo para simulaci\u00f3n");
    }
}

void CViewSimulation3d::EndRun() {
    // Its framebuffer goes with the context current, on this thread that made it.
    m_runGl.reset();
}

// ---- Hints.

void CViewSimulation3d::OnUpdate(int hint, const CCelestialBody* body) {
    // This first switch handles hints about the whole scene, which may come without a body; the
    // second one below needs a body.
    switch (hint) {
    case CDocumentObserver::kHintDistanceScale:
    case CDocumentObserver::kHintFrame:
        // The trails' places were drawn at the old scale or on the old frame, as in the 2D view.
        m_trails.Clear();
        update();
        break;
    case CDocumentObserver::kHintVelocityScale:
        // The trails survive a change of velocity scale, since it alters the length of the
        // velocity lines and not where bodies were.
        update();
        break;
    default:
        break;
    }
    if (body) {
        if (hint == CDocumentObserver::kHintRemoving) {
            // Ids are handed out again: a removed body's selection and mark must not pass to a
            // newcomer. The base forgets a copy of it.
            std::lock_guard lock(m_viewLock);
            const int id = body->GetId();
            if (m_selectedId == id) {
                m_selectedId = -1;
                // The drag is forgotten and the tool mode reset together with the selection;
                // otherwise the next mouse move would go on dragging an id that no longer exists.
                m_drag->Forget();
                m_toolMode = kToolSelect;
            }
            m_pickedParts.erase(id);
            // Takes the trails' own lock while m_viewLock is held. Code that needs both must keep
            // this order, or the two threads could block each other.
            m_trails.Remove(id);
        }
        switch (hint) {
        case CDocumentObserver::kHintInserted:
        case CDocumentObserver::kHintModified:
        case CDocumentObserver::kHintRemoving:
        case CDocumentObserver::kHintVelocityDragged:
        case CDocumentObserver::kHintPositionDragged:
            update();
            break;
        default:
            break;
        }
    }
    CRuvo01View::OnUpdate(hint, body);
}

// ---- Keys and size.

void CViewSimulation3d::ChangeCamera(QKeyEvent* event) {
    const bool travels = CCameraKeys3d::Travels(event->key(), event->modifiers());
    // The travelling step is worked out just for keys that travel, and before the lock is taken;
    // other keys use the fixed step of one unit.
    const float step = travels ? GetTravelStep() : float(kMoveStep);
    std::lock_guard lock(m_viewLock);
    CCameraKeys3d::Apply(event->key(), event->modifiers(), m_camera, m_rotation, step);
}

// ---- Travelling.

float CViewSimulation3d::GetTravelStep() const {
    return m_cameraControl->TravelStep();
}

void CViewSimulation3d::OnFitToWindow() {
    m_cameraControl->FitToWindow();
}

void CViewSimulation3d::wheelEvent(QWheelEvent* event) {
    m_cameraControl->Wheel(event);
}

void CViewSimulation3d::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // A nudge's drag ends here as a drag ends at the button's release.
        m_drag->End();
        {
            // The drag is ended before the selection is cleared, so it finishes while its body is
            // still the selected one.
            std::lock_guard lock(m_viewLock);
            m_toolMode = kToolSelect;
            m_selectedId = -1;
        }
        setCursor(Qt::ArrowCursor);
        update();
        event->accept();
        return;
    }
    // Alt with a key is a command of the frame (the nudges), never a camera move.
    if (event->modifiers() & Qt::AltModifier) {
        CRuvo01View::keyPressEvent(event);
        return;
    }
    ChangeCamera(event);
    // During a run no repaint is asked for: DrawState copies the camera for each state, so the
    // next picture shows the move.
    if (!(m_doc && m_doc->IsRunning())) {
        update();
    }
    CRuvo01View::keyPressEvent(event);
}

void CViewSimulation3d::TakeClientSize() {
    // The display thread can't query the widget, so size and ratio are stored together under the
    // lock, where DrawState reads them as a matching pair.
    std::lock_guard lock(m_viewLock);
    const double ratio = devicePixelRatioF();
    const QSize device = DeviceSize(size(), ratio);
    // A height of 0 (a minimised pane) has no aspect ratio: the last projection stays.
    if (size().height() > 0 && size().width() > 0) {
        m_viewport = device;
    }
    m_device = device;
    m_ratio = ratio;
}

// ---- Picking.

CViewSimulation3d::PickScene CViewSimulation3d::CurrentPickScene() {
    // Prefers the picture on show to the present camera and scales, which may have changed since
    // it was drawn.
    if (const std::optional<PickScene> shown = m_pictures.GetShownScene(IsRunDisplayed())) {
        return *shown;
    }
    // Nothing drawn yet: the picture the user is about to see.
    DrawAll();
    return m_pictures.GetUiScene();
}

// Finds what a picture shows at a point, by testing the spheres kept with it. On a miss id is -1
// and depth 1.0, the far end of the window depth range.
int CViewSimulation3d::PickAt(const QPoint& client, int& id, double& depth) {
    id = -1;
    depth = 1.0;
    const bool run = IsRunDisplayed();
    CPictureGeometry3d geometry;
    bool drawn = false;
    // The first pass may find no picture and draw one; the second looks again and gives up if that
    // failed too. During a run the first failure ends the search, because this thread must not
    // draw then.
    for (int attempt = 0; attempt < 2 && !drawn; ++attempt) {
        drawn = m_pictures.GetForPicking(run, geometry, m_pickSpheres);
        if (!drawn && (run || attempt > 0)) {
            return -1;
        }
        if (!drawn) {
            DrawAll(); // nothing drawn yet: the picture the user is about to see
        }
    }
    double x = 0.0;
    double y = 0.0;
    CPicker3d::ClientToWindow(geometry, client.x(), client.y(), x, y);
    CPicker3d::Hit hit;
    const int part = CPicker3d::Pick(geometry, m_pickSpheres, x, y, hit);
    CCelestialBody body;
    // The picture may be older than the document: a sphere whose body has been removed since
    // counts as nothing hit.
    if (part < 0 || !m_doc || m_doc->GetBodyCopyById(hit.id, body) != 0) {
        return -1;
    }
    {
        std::lock_guard lock(m_viewLock);
        // The mark is written by hovering too, not just by clicks. Moving over the selected body's
        // handle thus makes GetSelectedPart return 0, while the selection itself stays.
        m_pickedParts[hit.id] = part;
    }
    id = hit.id;
    depth = hit.depth;
    return part;
}

double CViewSimulation3d::GetPickDepth() const {
    std::lock_guard lock(m_viewLock);
    return m_pickDepth;
}

// Uses the depth of the last selecting pick, not of what now lies under the mouse. A dragged point
// therefore moves in a plane parallel to the picture, and passing over a nearer body doesn't make
// it jump.
bool CViewSimulation3d::UnprojectAtPickDepth(const QPoint& client, const PickScene& scene,
                                             CVector3& out) const {
    double x = 0.0;
    double y = 0.0;
    CPicker3d::ClientToWindow(scene.geometry, client.x(), client.y(), x, y);
    return scene.geometry.m_valid && scene.geometry.Unproject(CVector3(x, y, GetPickDepth()), out);
}

int CViewSimulation3d::SelectPicked(const QPoint& client, int& id) {
    double depth = 1.0;
    const int part = PickAt(client, id, depth);
    // Locked after PickAt, which may draw a whole picture; the display thread would otherwise wait
    // for that.
    std::lock_guard lock(m_viewLock);
    m_selectedId = part < 0 ? -1 : id;
    // A miss clears the selection but leaves the previous depth, so m_pickDepth still holds a real
    // hit.
    if (part >= 0) {
        m_pickDepth = depth;
    }
    return part;
}

void CViewSimulation3d::SelectAt(const QPoint& client) {
    int id = -1;
    SelectPicked(client, id);
    update();
}

// ---- Hover and nudges.

void CViewSimulation3d::OnNudge(int command) {
    m_drag->Nudge(command);
}

// Sets the cursor for the part under the mouse and, if the left button is down over a part, starts
// a drag. This is how dragging a body begins: the press selects it and the first move starts the
// drag.
void CViewSimulation3d::Hover(const QPoint& client, Qt::MouseButtons buttons,
                              Qt::KeyboardModifiers modifiers) {
    if (!m_doc || m_doc->GetBodyCount() == 0) {
        return;
    }
    int id = -1;
    double depth = 1.0;
    const int part = PickAt(client, id, depth);
    if (part == CPicker3d::kPartBody) {
        setCursor(Qt::CrossCursor);
    } else if (part == CPicker3d::kPartVelocity) {
        setCursor(CViewCursors::VelocityTipCursor());
    } else {
        setCursor(Qt::ArrowCursor);
    }
    if (!(buttons & Qt::LeftButton) || part < 0) {
        return;
    }
    m_drag->StartOverPick(client, modifiers);
}

// ---- Mouse.

void CViewSimulation3d::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        m_cameraControl->BeginOrbit(ClientPoint(event->position()));
        return;
    }
    if (event->button() != Qt::LeftButton) {
        CRuvo01View::mousePressEvent(event);
        return;
    }
    event->accept();
    // A left press during a drag or measure is swallowed, so it can't change the selection under
    // the tool in use.
    if (m_toolMode != kToolSelect) {
        return;
    }
    const QPoint point = ClientPoint(event->position());
    int id = -1;
    const int part = SelectPicked(point, id);
    // During a run the display thread shows the selection with its next picture.
    if (m_doc && m_doc->IsRunning()) {
        update();
    } else {
        RedrawNow();
    }
    if (part == CPicker3d::kPartBody) {
        // m_doc needs no test here: PickAt returns -1 without a document, so a part was found only
        // if there is one.
        m_doc->SetActiveBodyById(id);
    } else if (part == CPicker3d::kPartVelocity) {
        setCursor(CViewCursors::VelocityTipCursor());
        // Stored before the drag begins, so a guide painted before the first mouse move already
        // has the press point.
        m_lastMousePoint = point;
        m_drag->Begin(id, kToolDragVelocity);
    }
}

void CViewSimulation3d::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    const QPoint point = ClientPoint(event->position());
    // An orbit takes the move whole: the last mouse point isn't updated and no hover or drag
    // follows. If Orbit returns false, the move is handled as an ordinary one.
    if ((event->buttons() & Qt::MiddleButton) && m_cameraControl->Orbit(point)) {
        return;
    }
    m_lastMousePoint = point;
    // During a run the pictures belong to the display thread: no hover, drag or guide.
    if (m_doc && m_doc->IsRunning()) {
        return;
    }
    const bool alongZ = (event->modifiers() & Qt::ShiftModifier) != 0;
    switch (m_toolMode) {
    case kToolSelect:
        Hover(point, event->buttons(), event->modifiers());
        break;
    case kToolDragVelocity:
        setCursor(CViewCursors::VelocityTipCursor());
        m_drag->DragVelocity(point, alongZ);
        break;
    case kToolDragBody:
        m_drag->DragBody(point, alongZ);
        break;
    case kToolMeasure:
        // Measuring changes nothing in the document; the repaint redraws the guide to the new
        // m_lastMousePoint.
        update();
        break;
    default:
        break;
    }
}

void CViewSimulation3d::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) {
        m_cameraControl->EndOrbit();
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    if (m_toolMode == kToolDragVelocity || m_toolMode == kToolDragBody) {
        // The drag ends while the tool mode still tells which kind it was; the mode returns to
        // selecting afterwards.
        m_drag->End();
        {
            std::lock_guard lock(m_viewLock);
            m_toolMode = kToolSelect;
        }
        setCursor(Qt::ArrowCursor);
        update();
    } else if (m_toolMode == kToolMeasure) {
        std::lock_guard lock(m_viewLock);
        m_toolMode = kToolSelect;
    }
}

// ---- Commands.

void CViewSimulation3d::OnEditPaste() {
    CCelestialBody body;
    if (!GetCopiedBody(body)) {
        return;
    }
    // Cleared before the insertion, so one copy can be pasted once, and a refused insertion uses
    // it up as well.
    ClearCopy();
    const double r = body.GetRadius();
    // The copied body still carries the original's id; -1 keeps the new one from posing as the
    // same body.
    body.SetId(-1);
    // A body of radius 2 at (10, 0, 0) is pasted at (18, 8, 0), clear of the original, because the
    // centres are more than two radii apart.
    body.SetPosition(body.GetPosition() + CVector3(4.0 * r, 4.0 * r, 0.0));
    body.SetName("ObjetoCopiado");
    body.SetColour(0xFFFFFF);
    // The editor says "Cuerpo no insertado." itself when the document is full.
    static_cast<void>(m_doc->GetEditor().InsertBody(body, CScenarioEditor::kPaste));
    update();
}

void CViewSimulation3d::OnObjectProperties() {
    const int id = GetSelectedId();
    // With nothing selected the id is -1 and the call goes on to the base class; the message is
    // meant for a selected velocity handle.
    if (id >= 0 && GetPickedPart(id) != CPicker3d::kPartBody) {
        CMessageSink::ShowMessage("El objeto seleccionado no era un objeto celeste.");
        return;
    }
    CRuvo01View::OnObjectProperties();
}
