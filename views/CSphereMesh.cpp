#include "views/CSphereMesh.h"

#include <cmath>
#include <numbers>

CSphereMesh::CSphereMesh(int slices, int stacks) : m_slices(slices), m_stacks(stacks) {
    const double pi = std::numbers::pi;
    m_vertices.reserve(size_t(stacks) * size_t(slices + 2) * 6);
    for (int i = 0; i < stacks; ++i) {
        // Polar angles of the two rings of this stack, from the +z pole down.
        const double top = pi * i / stacks;
        const double bottom = pi * (i + 1) / stacks;
        for (int j = 0; j <= slices; ++j) {
            const double around = 2.0 * pi * (j == slices ? 0 : j) / slices;
            const double c = std::cos(around);
            const double s = std::sin(around);
            if (i > 0 && j == 0) {
                // Repeat the first vertex: with the previous stack's last one it makes the
                // degenerate triangles that join the two stacks into one strip.
                Add(std::sin(top) * c, std::sin(top) * s, std::cos(top));
            }
            Add(std::sin(top) * c, std::sin(top) * s, std::cos(top));
            Add(std::sin(bottom) * c, std::sin(bottom) * s, std::cos(bottom));
        }
        if (i + 1 < stacks) {
            const size_t n = m_vertices.size();
            Add(m_vertices[n - 3], m_vertices[n - 2], m_vertices[n - 1]);
        }
    }
}

void CSphereMesh::Add(double x, double y, double z) {
    m_vertices.push_back(float(x));
    m_vertices.push_back(float(y));
    m_vertices.push_back(float(z));
}

const CSphereMesh& CSphereMesh::Standard() {
    static const CSphereMesh sphere(16, 16);
    return sphere;
}
