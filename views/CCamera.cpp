#include "views/CCamera.h"

#include "core/Matrix4.h"

#include <GL/gl.h>

void CCamera::SetEye(float x, float y, float z) {
    m_eye = Axis{x, y, z};
}

void CCamera::GetViewMatrix(double out[16]) const {
    // Rows R, U, F, then the eye brought to the origin: column-major, so the rows of the
    // rotation are read down the columns.
    const Axis* rows[3] = {&m_right, &m_up, &m_back};
    for (int r = 0; r < 3; ++r) {
        const Axis& a = *rows[r];
        out[0 * 4 + r] = a.x;
        out[1 * 4 + r] = a.y;
        out[2 * 4 + r] = a.z;
        out[3 * 4 + r] = -(double(a.x) * m_eye.x + double(a.y) * m_eye.y + double(a.z) * m_eye.z);
    }
    out[3] = out[7] = out[11] = 0.0;
    out[15] = 1.0;
}

void CCamera::ApplyView() const {
    const GLfloat rotation[16] = {m_right.x, m_up.x, m_back.x, 0.0f, m_right.y, m_up.y, m_back.y, 0.0f,
                                  m_right.z, m_up.z, m_back.z, 0.0f, 0.0f,      0.0f,   0.0f,     1.0f};
    glMultMatrixf(rotation);
    glTranslatef(-m_eye.x, -m_eye.y, -m_eye.z);
}

void CCamera::Move(Axis& eye, const Axis& along, float d) {
    eye.x += d * along.x;
    eye.y += d * along.y;
    eye.z += d * along.z;
}

void CCamera::MoveBack(float d) {
    Move(m_eye, m_back, d);
}

void CCamera::MoveUp(float d) {
    Move(m_eye, m_up, d);
}

void CCamera::MoveRight(float d) {
    Move(m_eye, m_right, d);
}

void CCamera::Yaw(float angle) {
    // The axes are the rows of Q; turning Q on the right turns each of them about world y.
    double q[16] = {m_right.x, m_right.y, m_right.z, m_eye.x, m_up.x, m_up.y, m_up.z, m_eye.y,
                    m_back.x,  m_back.y,  m_back.z,  m_eye.z, 0.0,    0.0,    0.0,    1.0};
    double turn[16];
    Matrix4RotationY(turn, angle);
    Matrix4Multiply(q, turn, q);
    Axis* rows[3] = {&m_right, &m_up, &m_back};
    for (int r = 0; r < 3; ++r) {
        *rows[r] = Axis{float(q[4 * r]), float(q[4 * r + 1]), float(q[4 * r + 2])};
    }
}
