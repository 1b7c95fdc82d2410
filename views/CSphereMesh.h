#pragma once

#include <vector>

// A unit sphere about the origin tessellated into slices around the z axis and stacks from
// pole to pole, as one triangle strip (stacks joined by degenerate triangles) so that a sphere is
// a single draw call. Every vertex is its own unit normal, so one array serves for both. Built
// once and never changed: any thread may read it.
class CSphereMesh {
public:
    CSphereMesh(int slices, int stacks);

    // x, y, z per vertex.
    const float* GetVertices() const { return m_vertices.data(); }
    int GetVertexCount() const { return int(m_vertices.size() / 3); }
    int GetSlices() const { return m_slices; }
    int GetStacks() const { return m_stacks; }

    // The 16 x 16 sphere every body and handle is drawn with.
    static const CSphereMesh& Standard();

private:
    void Add(double x, double y, double z);

    int m_slices;
    int m_stacks;
    std::vector<float> m_vertices;
};
