#include "views/CViewSimulation3d.h"

#include "core/CBodyList.h"
#include "core/CMessageSink.h"
#include "core/CSimulation.h"
#include "document/CRuvo01Doc.h"
#include "views/CSphereMesh.h"

#include <QKeyEvent>
#include <QOffscreenSurface>
#include <QResizeEvent>
#include <QSurfaceFormat>
#include <QThread>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#ifndef GL_RESCALE_NORMAL
#define GL_RESCALE_NORMAL 0x803A
#endif

namespace {

constexpr float kUnvolumedRadius = 0.1f; // scene units, a body drawn without "Volumen"
constexpr float kHandleRadius = 0.05f;
constexpr float kUnvolumedCube = 0.2f;
constexpr float kHandleCube = 0.15f;
constexpr float kAxisLength = 100.0f;
// Beyond this a scene coordinate no longer fits the floats OpenGL is given.
constexpr double kLargestCoordinate = 1.0e30;
const float kGreen[3] = {0.0f, 1.0f, 0.0f};
const float kWhite[3] = {1.0f, 1.0f, 1.0f};

bool Drawable(const CVector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) &&
           std::fabs(v.x) < kLargestCoordinate && std::fabs(v.y) < kLargestCoordinate &&
           std::fabs(v.z) < kLargestCoordinate;
}

std::unique_ptr<QOffscreenSurface> MakeSurface() {
    auto surface = std::make_unique<QOffscreenSurface>();
    surface->setFormat(QSurfaceFormat::defaultFormat());
    surface->create();
    return surface;
}

void Push3(std::vector<float>& to, double x, double y, double z) {
    to.push_back(float(x));
    to.push_back(float(y));
    to.push_back(float(z));
}

} // namespace

void CViewSimulation3d::Batches::Clear() {
    for (int i = 0; i < 3; ++i) {
        pointVertices[i].clear();
        pointNormals[i].clear();
        pointColours[i].clear();
    }
    lines.clear();
    lineColours.clear();
    spheres.clear();
}

CViewSimulation3d::CViewSimulation3d(CRuvo01Doc* doc, QWidget* parent) : CRuvo01View(doc, parent) {
    // Both surfaces here: Qt makes surfaces only on the user-interface thread.
    m_surface = MakeSurface();
    m_runSurface = MakeSurface();
    m_camera.SetEye(5.0f, 0.0f, 30.0f);
    if (m_doc) {
        m_velocityScale = m_doc->GetVelocityScaleSI();
    }
    const QSize device = DeviceSize(size(), devicePixelRatioF());
    if (size().height() > 0) {
        m_viewport = device;
    }
    m_device = device;
    m_ratio = devicePixelRatioF();
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::ArrowCursor);
}

CViewSimulation3d::~CViewSimulation3d() {
    // The user-interface thread's context goes first, then the surfaces both contexts drew on.
    m_uiGl.reset();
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
    update();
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
    std::lock_guard lock(m_viewLock);
    return GetPickedPart(m_selectedId);
}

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
    std::lock_guard lock(m_geometryLock);
    return run ? m_runGeometry : m_uiGeometry;
}

std::vector<CViewSimulation3d::DrawnSphere> CViewSimulation3d::GetDrawnSpheres(bool run) const {
    std::lock_guard lock(m_geometryLock);
    return run ? m_runSpheres : m_uiSpheres;
}

void CViewSimulation3d::KeepPicture(bool run, const CPictureGeometry3d& geometry,
                                    const Batches& batches) const {
    std::lock_guard lock(m_geometryLock);
    if (run) {
        m_runGeometry = geometry;
        m_runSpheres = batches.spheres;
    } else {
        m_uiGeometry = geometry;
        m_uiSpheres = batches.spheres;
    }
}

void CViewSimulation3d::SetPointBelow(double pixels) {
    {
        std::lock_guard lock(m_viewLock);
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
    const auto found = m_pickedParts.find(m_selectedId);
    scene.selectedPart = found == m_pickedParts.end() ? 1 : found->second;
    scene.velocityScale = m_velocityScale;
    scene.aspect = m_viewport.height() > 0 ? double(m_viewport.width()) / double(m_viewport.height()) : 1.0;
    scene.pointBelow = m_pointBelow;
}

void CViewSimulation3d::ReadDocumentScene(Scene& scene, const CBodyList* list) const {
    if (!m_doc) {
        return;
    }
    CSimulation& engine = m_doc->GetSimulation();
    engine.RecomputeFrame(list);
    scene.frameOrigin = engine.GetFrameOrigin();
    scene.frameVelocity = engine.GetFrameVelocity();
    scene.distanceScale = m_doc->GetDistanceScaleSI();
    scene.velocityScaleNow = m_doc->GetVelocityScaleSI();
}

void CViewSimulation3d::CopyBody(const CCelestialBody& from, DrawnBody& to) {
    to.id = from.GetId();
    to.position = from.GetPosition();
    to.velocity = from.GetVelocity();
    to.radius = from.GetRadius();
    to.colour = from.GetColour();
    to.volume = from.GetVolume() != 0;
    to.visible = from.GetVisible() != 0;
    to.showVelocity = from.GetShowVelocity() != 0;
}

void CViewSimulation3d::CopyBodies(const CBodyList& list, std::vector<DrawnBody>& out) {
    // Read in place under the list's lock: a state is the display thread's own copy, and the
    // working list of a single step is not being changed by anyone then.
    const auto lock = list.Lock();
    const int count = list.GetCount();
    out.resize(size_t(std::max(count, 0)));
    size_t n = 0;
    for (int i = 0; i < count; ++i) {
        if (const CCelestialBody* body = list.GetPtrAt(i)) {
            CopyBody(*body, out[n++]);
        }
    }
    out.resize(n);
}

void CViewSimulation3d::CopyDocumentBodies(std::vector<DrawnBody>& out) const {
    out.clear();
    if (!m_doc) {
        return;
    }
    m_bodyCount.store(m_doc->GetBodyCount());
    const int count = m_bodyCount.load();
    CCelestialBody body;
    out.reserve(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        if (m_doc->GetBodyCopy(i, body) == 0) {
            out.emplace_back();
            CopyBody(body, out.back());
        }
    }
}

void CViewSimulation3d::SetupScene() {
    glFrontFace(GL_CW);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_DEPTH_TEST);
    glClearDepth(1.0);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_NORMALIZE);
    // Spheres are the one unit sphere scaled to each radius; rescaling gives them back the unit
    // normals a sphere made at its own radius has, at no cost per vertex.
    glEnable(GL_RESCALE_NORMAL);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void CViewSimulation3d::SetupLights() {
    // Placed while the model-view is the identity: the light stays put relative to the viewer.
    const GLfloat position[4] = {0.0f, 0.0f, 100.0f, 1.0f};
    const GLfloat ambient[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glShadeModel(GL_SMOOTH);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
}

void CViewSimulation3d::BeginScene(const Scene& scene, const QSize& device, CPictureGeometry3d& geometry) {
    glViewport(0, 0, device.width(), device.height());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(kFieldOfView, scene.aspect, kNear, kFar);
    glGetDoublev(GL_PROJECTION_MATRIX, geometry.m_projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    scene.camera.ApplyView();
    glRotatef(scene.rotation[0], 1.0f, 0.0f, 0.0f);
    glRotatef(scene.rotation[1], 0.0f, 1.0f, 0.0f);
    glRotatef(scene.rotation[2], 0.0f, 0.0f, 1.0f);
    glGetDoublev(GL_MODELVIEW_MATRIX, geometry.m_modelView);
    geometry.m_viewport[0] = 0;
    geometry.m_viewport[1] = 0;
    geometry.m_viewport[2] = device.width();
    geometry.m_viewport[3] = device.height();
    geometry.m_valid = true;

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Lines have no surface to light: they show in their own colours.
    glDisable(GL_LIGHTING);
    glBegin(GL_LINES);
    glColor3f(1.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(kAxisLength, 0.0f, 0.0f);
    glColor3f(0.0f, 1.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, kAxisLength, 0.0f);
    glColor3f(0.0f, 0.0f, 1.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, kAxisLength);
    glEnd();
    glEnable(GL_LIGHTING);
}

void CViewSimulation3d::DrawSphere(const CVector3& centre, double radius, const float colour[3],
                                   const Scene& scene, const CPictureGeometry3d& geometry, Batches& batches) {
    if (!(radius > 0.0) || !Drawable(centre) || !(radius < kLargestCoordinate)) {
        return;
    }
    const CVector3 eye = geometry.ToEye(centre);
    const double depth = -eye.z;
    if (depth + radius <= kNear || depth - radius >= kFar) {
        return;
    }
    // Wholly outside one of the four side planes: nothing of it shows.
    const double px = geometry.m_projection[0];
    const double py = geometry.m_projection[5];
    if ((px * std::fabs(eye.x) - depth) / std::sqrt(px * px + 1.0) > radius ||
        (py * std::fabs(eye.y) - depth) / std::sqrt(py * py + 1.0) > radius) {
        return;
    }
    const double width = 2.0 * radius * py * geometry.m_viewport[3] / 2.0 / depth;
    if (depth - radius > kNear && width < scene.pointBelow) {
        // Lit as the sphere's pixel nearest the eye would be: its normal points at the eye.
        const int size = std::clamp(int(std::lround(width)), 1, 3);
        const double length = std::sqrt(eye.x * eye.x + eye.y * eye.y + eye.z * eye.z);
        Push3(batches.pointVertices[size - 1], eye.x, eye.y, eye.z);
        Push3(batches.pointNormals[size - 1], -eye.x / length, -eye.y / length, -eye.z / length);
        Push3(batches.pointColours[size - 1], colour[0], colour[1], colour[2]);
        return;
    }
    const CSphereMesh& mesh = CSphereMesh::Standard();
    glColor3fv(colour);
    glPushMatrix();
    glTranslated(centre.x, centre.y, centre.z);
    glScaled(radius, radius, radius);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, mesh.GetVertexCount());
    glPopMatrix();
}

void CViewSimulation3d::AddCube(const CVector3& centre, double edge, Batches& batches) {
    const double h = edge / 2.0;
    // The 12 edges: four along each axis.
    for (int axis = 0; axis < 3; ++axis) {
        for (int corner = 0; corner < 4; ++corner) {
            double a[3];
            a[axis] = -h;
            a[(axis + 1) % 3] = (corner & 1) ? h : -h;
            a[(axis + 2) % 3] = (corner & 2) ? h : -h;
            double b[3] = {a[0], a[1], a[2]};
            b[axis] = h;
            Push3(batches.lines, centre.x + a[0], centre.y + a[1], centre.z + a[2]);
            Push3(batches.lines, centre.x + b[0], centre.y + b[1], centre.z + b[2]);
            Push3(batches.lineColours, kWhite[0], kWhite[1], kWhite[2]);
            Push3(batches.lineColours, kWhite[0], kWhite[1], kWhite[2]);
        }
    }
}

void CViewSimulation3d::DrawBody(const DrawnBody& body, const Scene& scene,
                                 const CPictureGeometry3d& geometry, Batches& batches, bool selected) const {
    if (!body.visible) {
        return;
    }
    const double f = scene.distanceScale;
    const CVector3 p = (body.position - scene.frameOrigin) * (1.0 / f);
    if (!Drawable(p)) {
        return;
    }
    const double r = body.volume ? body.radius / f : kUnvolumedRadius;
    const float colour[3] = {float(body.colour & 0xFF) / 255.0f, float((body.colour >> 8) & 0xFF) / 255.0f,
                             float((body.colour >> 16) & 0xFF) / 255.0f};
    if (selected) {
        AddCube(p, body.volume ? 2.0 * r : kUnvolumedCube, batches);
    }
    batches.spheres.push_back(DrawnSphere{body.id, 1, p, r});
    DrawSphere(p, r, colour, scene, geometry, batches);
    const CVector3 relative = body.velocity - scene.frameVelocity;
    if (body.showVelocity) {
        const CVector3 tip = p + relative * (1.0 / scene.velocityScale);
        if (Drawable(tip)) {
            Push3(batches.lines, p.x, p.y, p.z);
            Push3(batches.lines, tip.x, tip.y, tip.z);
            Push3(batches.lineColours, kGreen[0], kGreen[1], kGreen[2]);
            Push3(batches.lineColours, kGreen[0], kGreen[1], kGreen[2]);
            batches.spheres.push_back(DrawnSphere{body.id, 0, tip, kHandleRadius});
            DrawSphere(tip, kHandleRadius, kGreen, scene, geometry, batches);
        }
    }
    if (selected && scene.selectedPart == 0) {
        // Around the handle where the document's velocity scale puts it now.
        const CVector3 handle = p + relative * (1.0 / scene.velocityScaleNow);
        if (Drawable(handle)) {
            AddCube(handle, kHandleCube, batches);
        }
    }
}

void CViewSimulation3d::DrawBatches(Batches& batches, const double modelView[16]) {
    // The points were collected in eye coordinates.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnableClientState(GL_COLOR_ARRAY);
    for (int i = 0; i < 3; ++i) {
        if (batches.pointVertices[i].empty()) {
            continue;
        }
        glPointSize(float(i + 1));
        glVertexPointer(3, GL_FLOAT, 0, batches.pointVertices[i].data());
        glNormalPointer(GL_FLOAT, 0, batches.pointNormals[i].data());
        glColorPointer(3, GL_FLOAT, 0, batches.pointColours[i].data());
        glDrawArrays(GL_POINTS, 0, GLsizei(batches.pointVertices[i].size() / 3));
    }
    glDisableClientState(GL_NORMAL_ARRAY);
    glLoadMatrixd(modelView);
    if (!batches.lines.empty()) {
        glDisable(GL_LIGHTING);
        glVertexPointer(3, GL_FLOAT, 0, batches.lines.data());
        glColorPointer(3, GL_FLOAT, 0, batches.lineColours.data());
        glDrawArrays(GL_LINES, 0, GLsizei(batches.lines.size() / 3));
        glEnable(GL_LIGHTING);
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

int CViewSimulation3d::Render(COffscreenGl& target, const Scene& scene, const std::vector<DrawnBody>& bodies,
                              QImage& picture, const QSize& device, double ratio, Batches& batches,
                              CPictureGeometry3d& geometry) const {
    bool fresh = false;
    if (!target.Begin(device, fresh)) {
        return -1;
    }
    if (fresh) {
        SetupScene();
        SetupLights();
    }
    BeginScene(scene, device, geometry);
    geometry.m_devicePixelRatio = ratio;
    batches.Clear();
    const CSphereMesh& mesh = CSphereMesh::Standard();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, mesh.GetVertices());
    glNormalPointer(GL_FLOAT, 0, mesh.GetVertices());
    for (const DrawnBody& body : bodies) {
        DrawBody(body, scene, geometry, batches, body.id >= 0 && body.id == scene.selectedId);
    }
    DrawBatches(batches, geometry.m_modelView);
    target.Read(picture);
    picture.setDevicePixelRatio(ratio);
    target.End();
    return 0;
}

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
            m_velocityScale = m_doc->GetVelocityScaleSI();
        }
        ReadSceneLocked(scene);
    }
    ReadDocumentScene(scene, nullptr);
    CopyDocumentBodies(m_uiBodies);
    CPictureGeometry3d geometry;
    const int result = Render(*target, scene, m_uiBodies, picture, picture.size(), picture.devicePixelRatio(),
                              m_uiBatches, geometry);
    if (result == 0) {
        KeepPicture(false, geometry, m_uiBatches);
    }
    return result;
}

void CViewSimulation3d::OnDraw(QImage& picture) const {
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
    PublishPicture(picture);
    return result;
}

int CViewSimulation3d::DrawState(CBodyList* state) {
    if (!state || !m_doc) {
        return -1;
    }
    const bool onDisplayThread = QThread::currentThread() != thread();
    Scene scene;
    QSize device;
    double ratio = 1.0;
    {
        std::unique_lock<std::recursive_timed_mutex> lock;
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
        CopyBodies(*state, m_uiBodies);
        QImage picture = NewPicture();
        CPictureGeometry3d geometry;
        if (Render(*target, scene, m_uiBodies, picture, picture.size(), picture.devicePixelRatio(),
                   m_uiBatches, geometry) != 0) {
            return -1;
        }
        KeepPicture(false, geometry, m_uiBatches);
        PublishPicture(picture);
        return 0;
    }
    if (!m_runGl) {
        return -1; // no context for the run: its pictures are not shown
    }
    // Draw into a picture the widget no longer holds; a fresh one costs page faults on every pixel.
    const auto fits = [&](const QImage& picture) { return picture.size() == device; };
    if (!fits(m_back) || !IsUnshared(m_back)) {
        if (fits(m_spare) && IsUnshared(m_spare)) {
            m_back.swap(m_spare);
        } else {
            m_spare = std::move(m_back);
            m_back = QImage(device, QImage::Format_RGB32);
        }
    }
    CopyBodies(*state, m_runBodies);
    CPictureGeometry3d geometry;
    if (Render(*m_runGl, scene, m_runBodies, m_back, device, ratio, m_runBatches, geometry) != 0) {
        return -1;
    }
    KeepPicture(true, geometry, m_runBatches);
    PublishPicture(m_back);
    return 0;
}

void CViewSimulation3d::RedrawNow(CBodyList* list) {
    if (list) {
        DrawState(list);
    } else {
        DrawAll();
    }
    repaint();
}

std::unique_ptr<COffscreenGl> CViewSimulation3d::MakeRunTarget() {
    auto target = std::make_unique<COffscreenGl>(m_runSurface.get());
    if (!target->Create()) {
        return nullptr;
    }
    return target;
}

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
    switch (hint) {
    case CDocumentObserver::kHintDistanceScale:
    case CDocumentObserver::kHintVelocityScale:
    case CDocumentObserver::kHintFrame:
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
            }
            m_pickedParts.erase(id);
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
    const int key = event->key();
    const float step = float(kMoveStep);
    std::lock_guard lock(m_viewLock);
    if (event->modifiers() & Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_Left:
            m_rotation[1] -= kRotationStep;
            break;
        case Qt::Key_Right:
            m_rotation[1] += kRotationStep;
            break;
        case Qt::Key_Up:
            m_rotation[0] += kRotationStep;
            break;
        case Qt::Key_Down:
            m_rotation[0] -= kRotationStep;
            break;
        default:
            break;
        }
    } else if (!(event->modifiers() & Qt::ShiftModifier)) {
        switch (key) {
        case Qt::Key_PageUp:
            m_camera.MoveBack(-step); // forwards
            break;
        case Qt::Key_PageDown:
            m_camera.MoveBack(step);
            break;
        case Qt::Key_Left:
            m_camera.MoveRight(-step);
            break;
        case Qt::Key_Right:
            m_camera.MoveRight(step);
            break;
        case Qt::Key_Up:
            m_camera.MoveUp(step);
            break;
        case Qt::Key_Down:
            m_camera.MoveUp(-step);
            break;
        default:
            break;
        }
    } else if (key == Qt::Key_Left) {
        m_camera.Yaw(kYawStep);
    } else if (key == Qt::Key_Right) {
        m_camera.Yaw(-kYawStep);
    }
}

void CViewSimulation3d::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        {
            std::lock_guard lock(m_viewLock);
            m_toolMode = kToolSelect;
            m_selectedId = -1;
        }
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
    if (!(m_doc && m_doc->IsRunning())) {
        update();
    }
    CRuvo01View::keyPressEvent(event);
}

void CViewSimulation3d::TakeClientSize() {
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

void CViewSimulation3d::resizeEvent(QResizeEvent* event) {
    TakeClientSize();
    CRuvo01View::resizeEvent(event);
}

bool CViewSimulation3d::event(QEvent* event) {
    // Moved to a screen of another density: the next pictures are drawn at its ratio.
    if (event->type() == QEvent::ScreenChangeInternal) {
        TakeClientSize();
        update();
    }
    return CRuvo01View::event(event);
}
