#include "views/CPictureGeometry3d.h"

#include <cmath>
#include <utility>

namespace {

// out = m * (x, y, z, w), column-major m.
void Transform(const double m[16], const double in[4], double out[4]) {
    for (int r = 0; r < 4; ++r) {
        out[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r] * in[3];
    }
}

} // namespace

void CPictureGeometry3d::Multiply(const double a[16], const double b[16], double out[16]) {
    double product[16];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += a[4 * k + r] * b[4 * c + k];
            }
            product[4 * c + r] = sum;
        }
    }
    for (int i = 0; i < 16; ++i) {
        out[i] = product[i];
    }
}

bool CPictureGeometry3d::Invert(const double m[16], double out[16]) {
    // Gauss-Jordan with partial pivoting on [m | I].
    double a[4][8];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m[4 * c + r];
            a[r][4 + c] = r == c ? 1.0 : 0.0;
        }
    }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r) {
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) {
                pivot = r;
            }
        }
        if (a[pivot][col] == 0.0 || !std::isfinite(a[pivot][col])) {
            return false;
        }
        if (pivot != col) {
            for (int c = 0; c < 8; ++c) {
                std::swap(a[pivot][c], a[col][c]);
            }
        }
        const double scale = 1.0 / a[col][col];
        for (int c = 0; c < 8; ++c) {
            a[col][c] *= scale;
        }
        for (int r = 0; r < 4; ++r) {
            if (r != col && a[r][col] != 0.0) {
                const double f = a[r][col];
                for (int c = 0; c < 8; ++c) {
                    a[r][c] -= f * a[col][c];
                }
            }
        }
    }
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out[4 * c + r] = a[r][4 + c];
        }
    }
    return true;
}

CVector3 CPictureGeometry3d::ToEye(const CVector3& scene) const {
    const double in[4] = {scene.x, scene.y, scene.z, 1.0};
    double eye[4];
    Transform(m_modelView, in, eye);
    return CVector3(eye[0], eye[1], eye[2]);
}

bool CPictureGeometry3d::Project(const CVector3& scene, CVector3& window) const {
    const double in[4] = {scene.x, scene.y, scene.z, 1.0};
    double eye[4];
    double clip[4];
    Transform(m_modelView, in, eye);
    Transform(m_projection, eye, clip);
    if (clip[3] == 0.0) {
        return false;
    }
    const double x = m_viewport[0] + m_viewport[2] * (clip[0] / clip[3] + 1.0) / 2.0;
    const double y = m_viewport[1] + m_viewport[3] * (clip[1] / clip[3] + 1.0) / 2.0;
    const double z = (clip[2] / clip[3] + 1.0) / 2.0;
    window = CVector3(x, y, z);
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

bool CPictureGeometry3d::Unproject(const CVector3& window, CVector3& scene) const {
    if (m_viewport[2] == 0 || m_viewport[3] == 0) {
        return false;
    }
    double both[16];
    double inverse[16];
    Multiply(m_projection, m_modelView, both);
    if (!Invert(both, inverse)) {
        return false;
    }
    const double ndc[4] = {2.0 * (window.x - m_viewport[0]) / m_viewport[2] - 1.0,
                           2.0 * (window.y - m_viewport[1]) / m_viewport[3] - 1.0, 2.0 * window.z - 1.0, 1.0};
    double out[4];
    Transform(inverse, ndc, out);
    if (out[3] == 0.0) {
        return false;
    }
    scene = CVector3(out[0] / out[3], out[1] / out[3], out[2] / out[3]);
    return std::isfinite(scene.x) && std::isfinite(scene.y) && std::isfinite(scene.z);
}
