#pragma once
#include <vector>

#include "engine/core/Math.h"

namespace Desktop {

// Triangles of a shape in its own coordinates (y up), each vertex with a coverage from 0 to 1:
// shapes get a thin fringe that fades out, so their edges look smooth without multisampling.
class ShapeMesh {
public:
    struct Vertex {
        Engine::Vector2 position;
        float coverage = 1;
    };

    // Which corners are rounded.
    struct Corners {
        bool topLeft = true, topRight = true, bottomLeft = true, bottomRight = true;
    };

    std::vector<Vertex> vertices;
    std::vector<int> indices;

    void Clear() {
        vertices.clear();
        indices.clear();
    }

    // A rectangle with rounded corners of this radius (clamped to half the shorter side).
    // fringe: width of the soft edge in the shape's units (about one screen pixel); 0 for none.
    void AddRoundedRect(const Engine::Rect& rect, float radius, Corners corners, float fringe);
    // The inverted form: only the fillets of the flagged corners, the part of each corner's
    // radius-square that lies outside the rounded corner. Unflagged corners draw nothing.
    void AddFillets(const Engine::Rect& rect, float radius, Corners corners, float fringe);
    // A filled disc.
    void AddDisc(Engine::Vector2 centre, float radius, float fringe);
    void AddRect(const Engine::Rect& rect);

    // Segments per quarter circle for a radius in screen pixels: enough that the facets do not
    // show, few enough for hundreds of tiles per frame.
    static int SegmentsFor(float radiusPixels);
    // The rounded-rectangle radius for a material's radius (a fraction of the shorter side).
    static float RadiusFor(const Engine::Rect& rect, float fraction);

private:
    // A convex polygon given by its outline (anticlockwise), filled with a fan and ringed by the
    // fringe.
    void AddConvex(const std::vector<Engine::Vector2>& outline, float fringe);
    int Push(Engine::Vector2 p, float coverage);
};

}  // namespace Desktop
