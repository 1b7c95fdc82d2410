#include "views/CPicker3d.h"

#include <algorithm>
#include <cmath>

namespace {

CVector3 Through(const double m[16], double x, double y, double z, bool& ok) {
    const double w = m[3] * x + m[7] * y + m[11] * z + m[15];
    ok = ok && w != 0.0 && std::isfinite(w);
    if (!ok) {
        return CVector3();
    }
    return CVector3((m[0] * x + m[4] * y + m[8] * z + m[12]) / w,
                    (m[1] * x + m[5] * y + m[9] * z + m[13]) / w,
                    (m[2] * x + m[6] * y + m[10] * z + m[14]) / w);
}

double Dot(const CVector3& a, const CVector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

} // namespace

void CPicker3d::ClientToWindow(const CPictureGeometry3d& geometry, int clientX, int clientY, double& x,
                               double& y) {
    const double ratio = geometry.m_devicePixelRatio;
    x = (clientX + 0.5) * ratio;
    y = geometry.m_viewport[3] - (clientY + 0.5) * ratio;
}

int CPicker3d::Pick(const CPictureGeometry3d& geometry, const std::vector<Sphere>& spheres, double x,
                    double y, Hit& hit, double tolerancePixels) {
    hit = Hit();
    if (!geometry.m_valid || geometry.m_viewport[2] <= 0 || geometry.m_viewport[3] <= 0) {
        return -1;
    }
    // The ray in eye coordinates, from the near plane to the far plane.
    double inverse[16];
    if (!CPictureGeometry3d::Invert(geometry.m_projection, inverse)) {
        return -1;
    }
    const double nx = 2.0 * (x - geometry.m_viewport[0]) / geometry.m_viewport[2] - 1.0;
    const double ny = 2.0 * (y - geometry.m_viewport[1]) / geometry.m_viewport[3] - 1.0;
    bool ok = true;
    const CVector3 origin = Through(inverse, nx, ny, -1.0, ok);
    const CVector3 end = Through(inverse, nx, ny, 1.0, ok);
    if (!ok) {
        return -1;
    }
    CVector3 direction = end - origin;
    const double length = std::sqrt(Dot(direction, direction));
    if (!(length > 0.0) || !std::isfinite(length)) {
        return -1;
    }
    direction = direction * (1.0 / length);
    // One device pixel at eye depth d spans d * pixelPerDepth eye units.
    const double pixelPerDepth = 2.0 / (geometry.m_projection[5] * geometry.m_viewport[3]);
    double nearest = length;
    bool found = false;
    for (const Sphere& sphere : spheres) {
        const CVector3 centre = geometry.ToEye(sphere.centre);
        const CVector3 toCentre = centre - origin;
        const double along = Dot(toCentre, direction);
        const CVector3 closest = origin + direction * along;
        const CVector3 off = centre - closest;
        const double miss2 = Dot(off, off);
        const double reach = sphere.radius + tolerancePixels * std::fabs(centre.z) * pixelPerDepth;
        if (!(miss2 <= reach * reach)) {
            continue;
        }
        const double r2 = sphere.radius * sphere.radius;
        // On the surface where the ray goes through the sphere; where it passes closest otherwise.
        double t = miss2 < r2 ? along - std::sqrt(r2 - miss2) : along;
        if (along + sphere.radius < 0.0) {
            continue; // wholly before the near plane
        }
        t = std::max(t, 0.0);
        if (t > length || (found && !(t < nearest))) {
            continue;
        }
        nearest = t;
        found = true;
        hit.id = sphere.id;
        hit.part = sphere.part;
    }
    if (!found) {
        return -1;
    }
    const CVector3 eye = origin + direction * nearest;
    const double* p = geometry.m_projection;
    const double clipZ = p[2] * eye.x + p[6] * eye.y + p[10] * eye.z + p[14];
    const double clipW = p[3] * eye.x + p[7] * eye.y + p[11] * eye.z + p[15];
    hit.depth = std::clamp((clipZ / clipW + 1.0) / 2.0, 0.0, 1.0);
    CVector3 window(x, y, hit.depth);
    if (!geometry.Unproject(window, hit.point)) {
        hit.point = CVector3();
    }
    return hit.part;
}
