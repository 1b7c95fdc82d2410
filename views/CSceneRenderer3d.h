#pragma once

#include "core/CVector3.h"
#include "views/CCamera.h"
#include "views/CNameLabels.h"
#include "views/CPictureGeometry3d.h"

#include <QFont>
#include <QImage>
#include <QSize>

#include <string>
#include <vector>

class CBodyList;
class CCelestialBody;
class COffscreenGl;
class CTrailRings3d;

// Draws one 3D picture with legacy OpenGL on a drawing place already made: the lights, the world
// axes, every body a lit sphere (or a lit point when it projects narrower than a few pixels), the
// velocity lines and handles, the wire cubes of the selection, the trails, the bodies' names, and
// the guides of a drag or a measure over a finished picture. It works only from copies (DrawnBody, Scene), so
// it never touches the document or a body list while it draws.
//
// Threads: one renderer per thread that draws, used only on that thread with its context current;
// its scratch batches and the spheres of its last picture are its own.
class CSceneRenderer3d {
public:
    static constexpr float kFieldOfView = 45.0f; // degrees, vertical
    static constexpr double kNear = 1.0;
    static constexpr double kFar = 100000.0;
    // Spheres that project narrower than this many device pixels are drawn as lit points of their
    // colour and width: a 16 x 16 sphere costs some 570 vertices for those few pixels.
    static constexpr double kDefaultPointBelow = 3.0;

    // A sphere as a picture drew it, for finding what lies under the mouse in that picture.
    struct DrawnSphere {
        int bodyId = -1;
        int part = 1;      // 1 the body, 0 its velocity handle
        CVector3 centre;   // scene units
        double radius = 0; // scene units
    };
    // One body as a picture needs it: copied out of the list it comes from.
    struct DrawnBody {
        int id = -1;
        CVector3 position; // m, absolute
        CVector3 velocity; // m/s, absolute
        double radius = 0.0;
        int colour = 0;
        bool volume = false;
        bool visible = true;
        bool showVelocity = false;
        bool trail = false; // "Rastro"
        std::string name;   // UTF-8
    };
    // Everything a picture reads from the view, copied at its start.
    struct Scene {
        CCamera camera;
        float rotation[3] = {0.0f, 0.0f, 0.0f};
        int selectedId = -1;
        int selectedPart = 1;
        double velocityScale = 1.0;    // m/s per unit, the field
        double velocityScaleNow = 1.0; // m/s per unit, the document's at the picture's start
        double distanceScale = 1.0;    // m per unit
        double aspect = 1.0;           // of the last viewport with a height
        double pointBelow = kDefaultPointBelow;
        CVector3 frameOrigin;   // m
        CVector3 frameVelocity; // m/s
        bool names = false;     // "Nombres"
        QFont font;             // of the names
    };
    // What a drag or a measure shows over the selected body.
    enum class Guide {
        kNone,
        kBodyBox,       // the box from the frame's origin to the body
        kVelocityBox,   // the box of the velocity, from the body to its handle
        kMeasureSphere, // the sphere about the body through the point measured
    };

    // Draws bodies and the trails (none when null) on target into picture (device size, ratio) and
    // keeps the geometry used. 0, or -1 when the drawing place could not be made current.
    [[nodiscard]] int Render(COffscreenGl& target, const Scene& scene, const std::vector<DrawnBody>& bodies,
                             const CTrailRings3d* trails, QImage& picture, const QSize& device, double ratio,
                             CPictureGeometry3d& geometry);
    // With "Nombres" in the scene, writes over the finished picture, which geometry drew, the names
    // of the bodies it shows. Last of all: a guide drawn afterwards reads the framebuffer back over it.
    void WriteNames(QImage& picture, const Scene& scene, const std::vector<DrawnBody>& bodies,
                    const CPictureGeometry3d& geometry);
    // Adds the place of every body with "Rastro" in bodies to its ring, in the scene's frame.
    static void AddTrailPoints(const Scene& scene, const std::vector<DrawnBody>& bodies,
                               CTrailRings3d& trails);
    // The spheres of the last picture, in the order drawn; invisible bodies have none.
    const std::vector<DrawnSphere>& GetSpheres() const { return m_batches.spheres; }

    static void CopyBody(const CCelestialBody& from, DrawnBody& to);
    // Reads list in place under its lock.
    static void CopyBodies(const CBodyList& list, std::vector<DrawnBody>& out);
    // A scene point OpenGL can be given: finite, and small enough for its floats.
    static bool Drawable(const CVector3& v);
    // Draws guide over picture, which geometry drew, for the body at p with its velocity v (scene
    // units; radius for the measure's sphere). False when target could not be made current.
    static bool DrawGuide(COffscreenGl& target, QImage& picture, const CPictureGeometry3d& geometry,
                          Guide guide, const CVector3& p, const CVector3& v, double radius);

private:
    // Per-picture scratch: the points and lines collected while the spheres are drawn.
    struct Batches {
        std::vector<float> pointVertices[3]; // eye coordinates, by point width 1, 2, 3
        std::vector<float> pointNormals[3];
        std::vector<float> pointColours[3];
        std::vector<float> lines;         // scene units, x y z per end
        std::vector<float> lineColours;   // r g b per end
        std::vector<DrawnSphere> spheres; // every sphere drawn, as a point or not
        void Clear();
    };

    static void SetupScene();
    static void SetupLights();
    static void BeginScene(const Scene& scene, const QSize& device, CPictureGeometry3d& geometry);
    static void DrawBody(const DrawnBody& body, const Scene& scene, const CPictureGeometry3d& geometry,
                         Batches& batches, bool selected);
    // A sphere of radius (scene units) at centre, or a point when it projects narrower than the limit.
    static void DrawSphere(const CVector3& centre, double radius, const float colour[3], const Scene& scene,
                           const CPictureGeometry3d& geometry, Batches& batches);
    static void AddCube(const CVector3& centre, double edge, Batches& batches);
    static void DrawBatches(Batches& batches, const double modelView[16]);
    // Adds the trails to the batch of lines, in the scene's units.
    static void AddTrails(const CTrailRings3d& trails, const CPictureGeometry3d& geometry, Batches& batches);

    Batches m_batches;
    CNameLabels m_names;
};
