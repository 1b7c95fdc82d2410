#pragma once

#include "core/CCelestialBody.h"
#include "core/CVector3.h"
#include "views/CCamera.h"
#include "views/CCameraFit3d.h"
#include "views/CCameraKeys3d.h"
#include "views/CDrawnPictures3d.h"
#include "views/COffscreenGl.h"
#include "views/CPicker3d.h"
#include "views/CPictureGeometry3d.h"
#include "views/CRuvo01View.h"
#include "views/CSceneRenderer3d.h"
#include "views/CTrailRings3d.h"

#include <QImage>
#include <QSize>

#include <memory>
#include <unordered_map>
#include <vector>

class CCameraControl3d;
class CDragController3d;
class QOffscreenSurface;

// The 3D view: every body a lit sphere in its colour, its velocity a green line ending in a small
// handle sphere, the selected body inside a white wire cube, the trails of the bodies with
// "Rastro", their names with "Nombres", and the three world axes, seen
// through a free camera behind three scene rotations. One scene unit is one distance scale
// (metres); a velocity of one velocity scale (m/s) is one unit long. Positions and velocities are
// taken relative to the reference frame.
//
// Drawn off-screen on two threads: the user-interface thread whenever the view is painted, and
// the display thread once per state during a run, each with its own OpenGL context and
// framebuffer (both surfaces are made and deleted here, on the user-interface thread). Every
// picture keeps the projection and model-view it was drawn with (GetPictureGeometry).
//
// The widget holds the view state, the two drawing places, the hints, keys and mouse; beside it,
// CSceneRenderer3d draws each picture (one per thread), CDrawnPictures3d keeps what each thread's
// last picture was drawn with, CDragController3d carries the drags and nudges, CCameraKeys3d
// turns keys into camera moves, and CCameraControl3d carries the fit, the travelling step, the
// wheel and the middle-button orbit (CCameraFit3d and CCameraTravel3d do their arithmetic), and
// CGuides3d draws the guide of a drag or a measure over a finished picture.
//
// Threads: user-interface thread unless a comment says otherwise. The camera, scene rotations,
// selection, picked-part marks, velocity scale field and viewport are guarded by m_viewLock; each
// picture works from a copy taken under it at its start.
class CViewSimulation3d : public CRuvo01View {
    Q_OBJECT
public:
    // Keyboard steps: one scene unit, about 10 degrees of yaw, 10 degrees of scene rotation.
    static constexpr int kMoveStep = CCameraKeys3d::kMoveStep;
    static constexpr float kYawStep = CCameraKeys3d::kYawStep;
    static constexpr float kRotationStep = CCameraKeys3d::kRotationStep;
    static constexpr float kFieldOfView = CSceneRenderer3d::kFieldOfView; // degrees, vertical
    static constexpr double kNear = CSceneRenderer3d::kNear;
    static constexpr double kFar = CSceneRenderer3d::kFar;
    static constexpr double kDefaultPointBelow = CSceneRenderer3d::kDefaultPointBelow;

    // A sphere as a picture drew it, for finding what lies under the mouse in that picture.
    using DrawnSphere = CSceneRenderer3d::DrawnSphere;

    explicit CViewSimulation3d(CRuvo01Doc* doc, QWidget* parent = nullptr);
    ~CViewSimulation3d() override;

    // Display thread during a run; user-interface thread otherwise (a single step's working list).
    [[nodiscard]] int DrawState(CBodyList* state) override;
    int DrawAll() override;
    // Display thread: makes and unmakes the run's own context and framebuffer.
    void BeginRun() override;
    void EndRun() override;

    void OnUpdate(int hint, const CCelestialBody* body) override;

    // ---- View state, under the view lock: the getters from any thread, the setters (which
    // repaint) from the user-interface thread.
    CCamera GetCamera() const;
    void SetCamera(const CCamera& camera);
    void GetSceneRotation(float& x, float& y, float& z) const;
    // The camera with the scene rotations (degrees about world x, y, z), as the main frame keeps
    // them from one 3D view to the next.
    void GetCameraPlace(CCamera& camera, float rotation[3]) const;
    void SetCameraPlace(const CCamera& camera, const float rotation[3]);
    // Back to where a new view starts: the eye at (5, 0, 30) looking along -z, no scene rotation.
    void ResetCamera();

    // ---- Travelling.
    // "Ajustar a la ventana": the camera moves along its direction of view until every visible
    // body is in the picture, with a margin; its direction stays.
    void OnFitToWindow() override;
    // The step of Shift with Page Up/Down and the up and down arrows, and of one notch of the
    // wheel: a tenth of the distance to the nearest visible body, at least one unit.
    float GetTravelStep() const;
    // The selected body by id (-1: none) and which part of it was picked: 1 the body, 0 its
    // velocity handle. Selecting also marks that part on the body.
    int GetSelectedId() const;
    int GetSelectedBodyId() const override; // the same, for the object commands
    int GetSelectedPart() const;
    void Select(int bodyId, int pickedPart);
    // The picked-part mark of a body: 1 when it has never been picked.
    int GetPickedPart(int bodyId) const;
    // The velocity scale (m/s) the velocity lines use, as last read by the user-interface thread.
    double GetVelocityScaleField() const;
    // Projection, scene model-view and viewport of the last picture the user-interface thread drew,
    // or with run the display thread's last one (any thread; invalid until one was drawn).
    CPictureGeometry3d GetPictureGeometry(bool run = false) const;
    // The spheres of that picture, in the order drawn; invisible bodies have none.
    std::vector<DrawnSphere> GetDrawnSpheres(bool run = false) const;
    // The trails every picture draws, filled by the drawn states (any thread: they lock themselves).
    CTrailRings3d& GetTrails() { return m_trails; }
    // Width in device pixels below which a sphere is drawn as a point (0: always spheres).
    void SetPointBelow(double pixels);
    double GetPointBelow() const;

    // ---- Picking and editing in space.
    // The nudge commands (Alt+arrows, Alt+Page Up/Down): kNudgePlusX ... kNudgeMinusZ.
    static constexpr int kNudgePlusX = 32820;
    static constexpr int kNudgeMinusX = 32821;
    static constexpr int kNudgePlusY = 32822;
    static constexpr int kNudgeMinusY = 32823;
    static constexpr int kNudgePlusZ = 32824;
    static constexpr int kNudgeMinusZ = 32825;
    // What the last picture shows under client point (logical pixels): 1 a body, 0 its velocity
    // handle, -1 nothing; id and the window depth of the point hit. Records the part on the body
    // found. During a run the display thread's last picture answers; nothing is drawn here.
    int PickAt(const QPoint& client, int& id, double& depth);
    // Moves the selected body (picked as a body) by one distance scale, or its velocity (picked
    // as a handle) by one velocity scale, along the command's axis: one undo step. Afterwards mouse
    // moves drag what was nudged until the left button is released or Esc is pressed. Nothing
    // without a selection.
    void OnNudge(int command);
    // Window depth the drags unproject the mouse at: that of the last pick that selected.
    double GetPickDepth() const;
    // "&Pegar": a white "ObjetoCopiado" four radii further along x and y than the copied body.
    void OnEditPaste() override;
    // "Propiedades" on a velocity handle says it is no body.
    void OnObjectProperties() override;

protected:
    void OnDraw(QImage& picture) const override;
    int DrawAllOn(QImage& picture) const override;
    // Makes the display thread's drawing place on the calling thread; null when it cannot.
    virtual std::unique_ptr<COffscreenGl> MakeRunTarget();

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Forwards and back by the travelling step, one step per notch.
    void wheelEvent(QWheelEvent* event) override;
    void SelectAt(const QPoint& client) override;

private:
    // The drags and the camera change the tool mode, the selection and the camera under the view
    // lock, as the handlers here do; the guides read the tool mode, the last mouse point and the
    // depth under it.
    friend class CDragController3d;
    friend class CCameraControl3d;
    friend class CGuides3d;
    using DrawnBody = CSceneRenderer3d::DrawnBody;
    using Scene = CSceneRenderer3d::Scene;
    using PickScene = CDrawnPictures3d::PickScene;

    // The view's part of a scene; the caller holds m_viewLock.
    void ReadSceneLocked(Scene& scene) const;
    // The document's part: the frame recomputed from list (the working list when null), the scales.
    void ReadDocumentScene(Scene& scene, const CBodyList* list) const;
    void CopyDocumentBodies(std::vector<DrawnBody>& out) const;
    // Keeps how the picture was placed and the spheres it drew for the thread's side (run or user
    // interface).
    void KeepPicture(bool run, const Scene& scene, const CPictureGeometry3d& geometry,
                     const std::vector<DrawnSphere>& spheres) const;
    // Renders the document's bodies on the user-interface thread into picture.
    int RenderDocument(QImage& picture) const;
    // The user-interface thread's drawing place, made on first use; null when it cannot be.
    COffscreenGl* UiTarget() const;
    void ChangeCamera(QKeyEvent* event);
    // Takes the widget's size and device pixel ratio for the pictures of both threads.
    void TakeClientSize() override;

    // How the picture the user sees now was drawn: the run's during a run, else the
    // user-interface thread's (drawn first when there is none yet).
    PickScene CurrentPickScene();
    // Selects what lies under client (nothing when nothing does) and keeps the depth of the point
    // hit for the drags; the part picked as PickAt gives it, with its body's id.
    int SelectPicked(const QPoint& client, int& id);
    void Hover(const QPoint& client, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    // The scene point under client at the pick depth, relative to the picture's frame; false when
    // it is not a finite point.
    bool UnprojectAtPickDepth(const QPoint& client, const PickScene& scene, CVector3& out) const;

    std::unique_ptr<QOffscreenSurface> m_surface;    // the user-interface thread's
    std::unique_ptr<QOffscreenSurface> m_runSurface; // the display thread's
    mutable std::unique_ptr<COffscreenGl> m_uiGl;
    mutable bool m_uiGlFailed = false;
    std::unique_ptr<COffscreenGl> m_runGl; // display thread, from BeginRun to EndRun

    // Guarded by m_viewLock.
    CCamera m_camera;
    float m_rotation[3] = {0.0f, 0.0f, 0.0f}; // degrees about world x, y, z
    int m_selectedId = -1;
    std::unordered_map<int, int> m_pickedParts; // body id -> 1 body, 0 velocity handle
    mutable double m_velocityScale = 1.0;       // m/s, read by every user-interface drawing
    QSize m_viewport; // device pixels, of the last size with a height: the projection's aspect
    QSize m_device;   // device pixels of the run's pictures, at least 1 x 1
    double m_ratio = 1.0;
    double m_pointBelow = kDefaultPointBelow;
    QFont m_nameFont; // the widget's, for the display thread's names

    // Scratch and results of the two threads' pictures.
    mutable CSceneRenderer3d m_uiRenderer;
    mutable std::vector<DrawnBody> m_uiBodies;
    CSceneRenderer3d m_runRenderer;
    std::vector<DrawnBody> m_runBodies;
    // What the last picture of each side was drawn with.
    mutable CDrawnPictures3d m_pictures;
    std::vector<CPicker3d::Sphere> m_pickSpheres; // scratch of PickAt
    double m_pickDepth = 0.5;                     // window depth; see GetPickDepth
    std::unique_ptr<CDragController3d> m_drag;    // the drag or nudge in progress, if any
    // The fit, the travelling step, the wheel and the middle-button orbit.
    std::unique_ptr<CCameraControl3d> m_cameraControl;
    // Filled by the drawn states, read by every picture; cleared when the scene's places change
    // meaning (scale, frame, a new scenario). Its own lock, taken after m_viewLock when both are.
    CTrailRings3d m_trails;
};
