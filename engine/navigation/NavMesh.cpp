/*
 * Turns triangles and door boxes into a tiled Detour navigation mesh and answers point and path
 * queries on it. NavMeshInput gathers the geometry; Build settles the cell sizes, cuts the ground
 * into tiles, runs Recast on them in several threads and adds the results to one dtNavMesh. Door
 * floors become polygons with an area of their own, so opening or shutting a door only rewrites
 * polygon flags, which the filter tests during searches. doorRevision counts such changes for
 * callers that hold a planned path. Queries fail until a Build has succeeded.
 */
#include "engine/navigation/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <limits>
#include <thread>

namespace engine {

namespace {

// The filter includes only this flag, so a polygon that carries kShutDoorFlag instead is closed to
// searches. The two replace each other and are never set together.
constexpr unsigned short kWalkFlag = 1;
constexpr unsigned short kShutDoorFlag = 2;
// Must differ from RC_NULL_AREA and RC_WALKABLE_AREA, or door floor could not be told from blocked
// or ordinary floor once the polygons exist.
constexpr unsigned char kDoorArea = 1;
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 512;

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Smallest power of two not below v: 9 gives 16, and 1 or less gives 1.
int NextPow2(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

// Logarithm rounded down: 16 gives 4, and so does 31.
int Log2(int v) {
    int r = 0;
    while ((1 << (r + 1)) <= v) ++r;
    return r;
}

// One tile's Recast data, freed on every exit path.
struct TileBuild {
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* compact = nullptr;
    rcContourSet* contours = nullptr;
    rcPolyMesh* polys = nullptr;
    rcPolyMeshDetail* detail = nullptr;
    ~TileBuild() {
        // Recast's free functions accept null, so a build that stopped halfway is released too.
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(polys);
        rcFreePolyMeshDetail(detail);
    }
};

// Has no destructor: Build must either hand the buffer to the mesh or release it with dtFree.
struct TileData {
    unsigned char* data = nullptr;
    int size = 0;
};

}  // namespace

// Returns the first broken rule, or an empty string. The isfinite tests are needed because NaN
// compares false with everything and would pass the range checks.
std::string NavMeshSettings::Problem() const {
    const auto positive = [](float v) { return std::isfinite(v) && v > 0.0f; };
    if (!positive(agentRadius)) return "agent radius must be a positive number";
    if (!positive(agentHeight)) return "agent height must be a positive number";
    if (!std::isfinite(agentClimb) || agentClimb < 0) return "agent climb must not be negative";
    if (!std::isfinite(agentSlope) || agentSlope < 0 || agentSlope > 90)
        return "agent slope must be between 0 and 90 degrees";
    if (!std::isfinite(cellSize) || (cellSize != 0 && (cellSize < 0.05f || cellSize > 5.0f)))
        return "cell size must be between 0.05 and 5 (or 0 for the default)";
    if (!std::isfinite(cellHeight) ||
        (cellHeight != 0 && (cellHeight < 0.01f || cellHeight > 5.0f)))
        return "cell height must be between 0.01 and 5 (or 0 for the default)";
    if (tileSize < 8 || tileSize > 1024) return "tile size must be between 8 and 1024 cells";
    if (!std::isfinite(minRegionArea) || minRegionArea < 0)
        return "minimum region area must not be negative";
    // Recast keeps heights and radii in cells in 8 bits.
    const float cs = cellSize > 0 ? cellSize : agentRadius * 0.5f;
    // The same defaults as in Build, so that the limits are tested on the sizes it will use;
    // change them together. An agent radius of 0.5 gives cells of 0.25 and a cell height of 0.125.
    const float ch = cellHeight > 0 ? cellHeight : cs * 0.5f;
    // A smaller cellSize given outright was refused above, so this catches only the default, for a
    // radius under 0.1.
    if (cs < 0.05f) return "agent radius too small for the default cell size; set cellSize";
    // Stopping at 250 leaves room below 255 for the rounding up to whole cells in Build.
    if (agentHeight / ch > 250 || agentClimb / ch > 250 || agentRadius / cs > 250)
        return "agent size too large for the cell size";
    return {};
}

void NavMeshInput::AddTriangles(const std::vector<glm::vec3>& points,
                                const std::vector<uint32_t>& indices, bool walkable) {
    // Indices count from the start of `points`, so they are shifted past the vertices gathered
    // earlier: with 8 there already, index 2 becomes 10.
    const int base = static_cast<int>(vertices.size() / 3);
    for (const glm::vec3& p : points) vertices.insert(vertices.end(), {p.x, p.y, p.z});
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        // A bad triangle is skipped alone and the rest are kept. The range test must come before
        // the next one, which reads points through these indices.
        if (indices[i] >= points.size() || indices[i + 1] >= points.size() ||
            indices[i + 2] >= points.size())
            continue;
        if (!Finite(points[indices[i]]) || !Finite(points[indices[i + 1]]) ||
            !Finite(points[indices[i + 2]]))
            continue;
        // Recast reads the face normal as (b - a) x (c - a), our meshes' outward normal.
        triangles.insert(triangles.end(), {base + static_cast<int>(indices[i]),
                                           base + static_cast<int>(indices[i + 1]),
                                           base + static_cast<int>(indices[i + 2])});
        // One area for each triangle kept: Build takes the triangle count from this list.
        // Triangles that are not walkable stay in, because they still block space.
        areas.push_back(walkable ? RC_WALKABLE_AREA : RC_NULL_AREA);
    }
}

void NavMeshInput::AddBox(const glm::mat4& toWorld, bool walkable) {
    std::vector<glm::vec3> corners;
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the side on each axis: 5 is +X, -Y, +Z. The face list below depends
        // on this numbering.
        const glm::vec4 local((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f,
                              (i & 4) ? 0.5f : -0.5f, 1.0f);
        corners.push_back(glm::vec3(toWorld * local));
    }
    // Each face wound so that its normal points out of the box in a left-handed frame.
    static const std::vector<uint32_t> faces = {
        2, 6, 7, 2, 7, 3,  // top (+Y)
        0, 1, 5, 0, 5, 4,  // bottom
        0, 2, 3, 0, 3, 1,  // -Z
        4, 5, 7, 4, 7, 6,  // +Z
        0, 4, 6, 0, 6, 2,  // -X
        1, 3, 7, 1, 7, 5,  // +X
    };
    AddTriangles(corners, faces, walkable);
}

void NavMeshInput::AddDoor(const glm::mat4& toWorld) {
    doors.push_back(toWorld);
}

// The floor a door passage covers: its outline seen from above, convex and counter-clockwise
// in (x, z), and the heights between which it marks the floor.
struct NavMesh::DoorFootprint {
    std::vector<glm::vec2> outline;
    float low = 0.0f;
    float high = 0.0f;

    // The passage's box seen from above, grown by `grow`, from `below` under its bottom up
    // to its top.
    DoorFootprint(const glm::mat4& box, float grow, float below) {
        std::vector<glm::vec2> points;
        // Starts inside out, so the first corner sets both bounds.
        low = std::numeric_limits<float>::max();
        high = -low;
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 corner = box * glm::vec4((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f,
                                                     (i & 4) ? 0.5f : -0.5f, 1.0f);
            points.emplace_back(corner.x, corner.z);
            low = std::min(low, corner.y);
            high = std::max(high, corner.y);
        }
        low -= below;
        outline = Grown(Hull(points), grow);
    }

    // Whether the point lies over the outline grown by `slack`, between the heights.
    bool Covers(const glm::vec3& point, float slack, float heightSlack) const {
        if (point.y < low - heightSlack || point.y > high) return false;
        const glm::vec2 p(point.x, point.z);
        // A point is inside a convex outline when it is outside none of its edges, so a single
        // edge farther away than `slack` settles it.
        for (size_t i = 0; i < outline.size(); ++i) {
            const glm::vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
            const glm::vec2 edge = b - a;
            const float length = glm::length(edge);
            if (length < 1e-6f) continue;
            // Outward of a counter-clockwise outline is to the right of each edge.
            if ((edge.y * (p.x - a.x) - edge.x * (p.y - a.y)) / length > slack) return false;
        }
        return true;
    }

private:
    static float Cross(const glm::vec2& o, const glm::vec2& a, const glm::vec2& b) {
        // Positive when o, a, b turn left, zero when they lie on a line or two of them coincide.
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    }
    // Counter-clockwise convex hull (Andrew's monotone chain).
    static std::vector<glm::vec2> Hull(std::vector<glm::vec2> points) {
        // The chain needs its points from left to right, with ties in a fixed order, which also
        // puts equal points side by side.
        std::sort(points.begin(), points.end(), [](const glm::vec2& a, const glm::vec2& b) {
            return a.x < b.x || (a.x == b.x && a.y < b.y);
        });
        std::vector<glm::vec2> hull(points.size() * 2);
        size_t k = 0;
        // Lower side, left to right. Popping whatever is not a left turn removes duplicates as
        // well, which matters because an upright box puts its eight corners on four points, two on
        // each.
        for (size_t i = 0; i < points.size(); ++i) {
            while (k >= 2 && Cross(hull[k - 2], hull[k - 1], points[i]) <= 1e-9f) --k;
            hull[k++] = points[i];
        }
        // Upper side, back from right to left. The bound t keeps it from popping the finished
        // lower side.
        for (size_t i = points.size() - 1, t = k + 1; i-- > 0;) {
            while (k >= t && Cross(hull[k - 2], hull[k - 1], points[i]) <= 1e-9f) --k;
            hull[k++] = points[i];
        }
        // The upper side ends on the starting point again, so that last entry is dropped.
        hull.resize(k > 1 ? k - 1 : k);
        return hull;
    }
    // Each edge moved out by `by`, corners mitred (they hold the rounded outline).
    static std::vector<glm::vec2> Grown(const std::vector<glm::vec2>& hull, float by) {
        // A box with no area seen from above has no outward side to grow towards; Build marks no
        // floor for such an outline.
        if (hull.size() < 3) return hull;
        std::vector<glm::vec2> normals;
        for (size_t i = 0; i < hull.size(); ++i) {
            const glm::vec2 edge = hull[(i + 1) % hull.size()] - hull[i];
            normals.push_back(glm::normalize(glm::vec2(edge.y, -edge.x)));
        }
        std::vector<glm::vec2> grown;
        for (size_t i = 0; i < hull.size(); ++i) {
            const glm::vec2 n0 = normals[(i + hull.size() - 1) % hull.size()], n1 = normals[i];
            // Moves the corner so that both its edges shift by exactly `by`: with normals (1, 0)
            // and (0, 1) and 0.5, the dot product is 0 and the corner moves by (0.5, 0.5). The
            // lower bound on the divisor prevents a division by zero when the normals are
            // opposite.
            grown.push_back(hull[i] + (n0 + n1) * (by / std::max(1e-3f, 1.0f + glm::dot(n0, n1))));
        }
        return grown;
    }
};

NavMesh::NavMesh() : filter(std::make_unique<dtQueryFilter>()) {
    filter->setIncludeFlags(kWalkFlag);
    filter->setExcludeFlags(0);
}

NavMesh::~NavMesh() {
    Clear();
}

void NavMesh::Clear() {
    // The query refers to the mesh, so it goes first. doorRevision is left alone: starting it
    // again could make an old plan look current.
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    query = nullptr;
    mesh = nullptr;
    doors.clear();
    builtFrom = NavMeshInput();
}

bool NavMesh::IsBuilt() const {
    return mesh != nullptr;
}

const dtQueryFilter& NavMesh::Filter() const {
    return *filter;
}

int NavMesh::TileCount() const {
    if (!mesh) return 0;
    int count = 0;
    // Detour's public getTile is the const one, so the mesh is read through a const pointer.
    const dtNavMesh* constMesh = mesh;
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        // getMaxTiles is the capacity; a slot without a header holds no tile.
        const dtMeshTile* tile = constMesh->getTile(i);
        if (tile && tile->header) ++count;
    }
    return count;
}

bool NavMesh::Build(const NavMeshInput& input, const NavMeshSettings& requested,
                    std::string& error) {
    // Recast would build the same mesh again, at a third of a level load's time.
    if (IsBuilt() && requested == builtWith && input == builtFrom) {
        // The reused mesh must look freshly built, with its doors shut. The new revision makes
        // agents plan again if their way led through a door that had been open.
        for (Door& door : doors) door.open = false;
        ApplyDoorFlags();
        ++doorRevision;
        return true;
    }
    // From here on the old mesh is gone, so a failure below leaves nothing built.
    Clear();
    settings = requested;
    if (std::string problem = settings.Problem(); !problem.empty()) {
        error = problem;
        return false;
    }
    if (input.Empty()) {
        error = "no static geometry to build from";
        return false;
    }
    const float cs = settings.cellSize > 0 ? settings.cellSize : settings.agentRadius * 0.5f;
    const float ch = settings.cellHeight > 0 ? settings.cellHeight : cs * 0.5f;
    // Queries and FindDoorPolygons read the settled sizes from here. builtWith keeps the request
    // as it came, because a requested 0 would never equal the settled size and the shortcut above
    // would not be taken.
    settings.cellSize = cs;
    settings.cellHeight = ch;

    const int vertexCount = static_cast<int>(input.vertices.size() / 3);
    float bmin[3], bmax[3];
    rcCalcBounds(input.vertices.data(), vertexCount, bmin, bmax);
    int gridWidth = 0, gridHeight = 0;
    rcCalcGridSize(bmin, bmax, cs, &gridWidth, &gridHeight);
    const int ts = settings.tileSize;
    // Rounded up, so a partly filled last tile counts: 130 cells with tiles of 64 give 3.
    const int tilesX = (gridWidth + ts - 1) / ts;
    const int tilesZ = (gridHeight + ts - 1) / ts;
    // Tile and polygon numbers share 22 bits of a 32-bit reference, leaving Detour the 10 it needs
    // at least for its salt. Nine tiles round up to 16, which takes 4 bits and leaves 18 for
    // polygons. At the limit of 14 bits there are 16384 tiles of at most 256 polygons.
    const int tileBits = std::min(Log2(NextPow2(tilesX * tilesZ)), 14);
    const int polyBits = 22 - tileBits;
    if (static_cast<long long>(tilesX) * tilesZ > (1 << tileBits)) {
        error = "level too large for the tile grid (" + std::to_string(tilesX) + " x " +
                std::to_string(tilesZ) + " tiles); raise the tile size";
        return false;
    }

    rcConfig cfg{};
    cfg.cs = cs;
    cfg.ch = ch;
    cfg.walkableSlopeAngle = settings.agentSlope;
    // Height and radius round up and climb rounds down, so cell rounding never lets an agent
    // through a gap too small for it or up a step too high.
    cfg.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / ch));
    cfg.walkableClimb = static_cast<int>(std::floor(settings.agentClimb / ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cs);
    cfg.maxSimplificationError = 1.3f;
    // Recast counts regions in cells, so areas in world units are divided by the area of one cell:
    // 2 with cells of 0.25 is 32 cells.
    cfg.minRegionArea = static_cast<int>(settings.minRegionArea / (cs * cs));
    cfg.mergeRegionArea = static_cast<int>(20.0f / (cs * cs));
    // Detour's own limit for the vertices of a polygon; a larger value would make its tile
    // creation fail.
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = ts;
    // Erosion at a tile's rim needs the geometry beyond it, so the border is the radius in cells
    // plus a margin: a radius of 2 cells gives 5, and the grid grows by 10 each way.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = ts + cfg.borderSize * 2;
    cfg.height = ts + cfg.borderSize * 2;
    cfg.detailSampleDist = cs * 6.0f;
    cfg.detailSampleMaxError = ch;

    // Triangle bounds on the ground plane, to hand each tile only what overlaps it.
    const int triangleCount = static_cast<int>(input.areas.size());
    std::vector<float> triBounds(static_cast<size_t>(triangleCount) * 4);
    for (int t = 0; t < triangleCount; ++t) {
        // Order: lowest x, lowest z, highest x, highest z. The overlap test in buildTile reads
        // them the same way.
        float* b = &triBounds[static_cast<size_t>(t) * 4];
        b[0] = b[1] = 1e30f;
        b[2] = b[3] = -1e30f;
        for (int k = 0; k < 3; ++k) {
            const float* v = &input.vertices[static_cast<size_t>(input.triangles[t * 3 + k]) * 3];
            b[0] = std::min(b[0], v[0]);
            b[1] = std::min(b[1], v[2]);
            b[2] = std::max(b[2], v[0]);
            b[3] = std::max(b[3], v[2]);
        }
    }

    // Door footprints grown by the agent's radius: a shut leaf keeps agents' centres that far
    // away.
    std::vector<DoorFootprint> footprints;
    // Order is kept, so a footprint's index is its door's index. The extra depth of a climb and
    // one cell lets a box that hangs slightly above the floor still mark it.
    for (const glm::mat4& box : input.doors)
        footprints.emplace_back(box, settings.agentRadius, settings.agentClimb + ch);

    const float tileWorld = ts * cs;
    const auto buildTile = [&](int tx, int tz, rcContext& ctx) -> TileData {
        // Each call works on its own copy, as several threads run this at once. Apart from that it
        // only reads what it captures.
        rcConfig c = cfg;
        c.bmin[0] = bmin[0] + tx * tileWorld - c.borderSize * cs;
        c.bmin[1] = bmin[1];
        c.bmin[2] = bmin[2] + tz * tileWorld - c.borderSize * cs;
        c.bmax[0] = bmin[0] + (tx + 1) * tileWorld + c.borderSize * cs;
        c.bmax[1] = bmax[1];
        c.bmax[2] = bmin[2] + (tz + 1) * tileWorld + c.borderSize * cs;

        std::vector<int> tris;
        std::vector<unsigned char> areas;
        for (int t = 0; t < triangleCount; ++t) {
            const float* b = &triBounds[static_cast<size_t>(t) * 4];
            if (b[0] > c.bmax[0] || b[2] < c.bmin[0] || b[1] > c.bmax[2] || b[3] < c.bmin[2])
                continue;
            tris.insert(tris.end(), &input.triangles[t * 3], &input.triangles[t * 3] + 3);
            areas.push_back(input.areas[t]);
        }
        // Empty data means nothing to stand on here, which is normal for a single tile; Build
        // fails only when no tile could be added.
        if (areas.empty()) return {};
        const int n = static_cast<int>(areas.size());
        // Walkable triangles keep their area only where flat enough.
        std::vector<unsigned char> slopeAreas(n, 0);
        rcMarkWalkableTriangles(&ctx, c.walkableSlopeAngle, input.vertices.data(), vertexCount,
                                tris.data(), n, slopeAreas.data());
        // Unwalkable or steep triangles become RC_NULL_AREA but are still rasterized below, so
        // they act as obstacles and limit headroom.
        for (int i = 0; i < n; ++i) areas[i] = areas[i] ? slopeAreas[i] : RC_NULL_AREA;

        TileBuild b;
        b.solid = rcAllocHeightfield();
        if (!b.solid ||
            !rcCreateHeightfield(&ctx, *b.solid, c.width, c.height, c.bmin, c.bmax, c.cs, c.ch))
            return {};
        if (!rcRasterizeTriangles(&ctx, input.vertices.data(), vertexCount, tris.data(),
                                  areas.data(), n, *b.solid, c.walkableClimb))
            return {};
        // These filters change the solid spans, so they must run before the compact field is made
        // from them.
        rcFilterLowHangingWalkableObstacles(&ctx, c.walkableClimb, *b.solid);
        rcFilterLedgeSpans(&ctx, c.walkableHeight, c.walkableClimb, *b.solid);
        rcFilterWalkableLowHeightSpans(&ctx, c.walkableHeight, *b.solid);
        b.compact = rcAllocCompactHeightfield();
        if (!b.compact || !rcBuildCompactHeightfield(&ctx, c.walkableHeight, c.walkableClimb,
                                                     *b.solid, *b.compact))
            return {};
        // Pulls the walkable area back from walls and edges by the agent's radius, so that a path
        // for the agent's centre leaves room for its body.
        if (!rcErodeWalkableArea(&ctx, c.walkableRadius, *b.compact)) return {};
        // Marked after erosion, and cells already lost to it stay blocked. It has to happen before
        // the regions are built: a region does not cross between areas, so door floor ends up in
        // polygons of its own that can be switched separately.
        for (const DoorFootprint& door : footprints) {
            std::vector<float> outline;
            for (const glm::vec2& p : door.outline) outline.insert(outline.end(), {p.x, 0.0f, p.y});
            if (door.outline.size() >= 3)
                rcMarkConvexPolyArea(&ctx, outline.data(), static_cast<int>(door.outline.size()),
                                     door.low, door.high, kDoorArea, *b.compact);
        }
        // The watershed in rcBuildRegions grows its regions from this field.
        if (!rcBuildDistanceField(&ctx, *b.compact)) return {};
        if (!rcBuildRegions(&ctx, *b.compact, c.borderSize, c.minRegionArea, c.mergeRegionArea))
            return {};
        b.contours = rcAllocContourSet();
        if (!b.contours ||
            !rcBuildContours(&ctx, *b.compact, c.maxSimplificationError, c.maxEdgeLen, *b.contours))
            return {};
        if (b.contours->nconts == 0) return {};
        b.polys = rcAllocPolyMesh();
        if (!b.polys || !rcBuildPolyMesh(&ctx, *b.contours, c.maxVertsPerPoly, *b.polys)) return {};
        b.detail = rcAllocPolyMeshDetail();
        if (!b.detail || !rcBuildPolyMeshDetail(&ctx, *b.polys, *b.compact, c.detailSampleDist,
                                                c.detailSampleMaxError, *b.detail))
            return {};
        if (b.polys->npolys == 0) return {};
        // Door polygons start out shut. Without a flag from here the filter would reject ordinary
        // floor too.
        for (int i = 0; i < b.polys->npolys; ++i)
            b.polys->flags[i] = b.polys->areas[i] == RC_WALKABLE_AREA ? kWalkFlag
                                : b.polys->areas[i] == kDoorArea      ? kShutDoorFlag
                                                                      : 0;

        dtNavMeshCreateParams params{};
        params.verts = b.polys->verts;
        params.vertCount = b.polys->nverts;
        params.polys = b.polys->polys;
        params.polyAreas = b.polys->areas;
        params.polyFlags = b.polys->flags;
        params.polyCount = b.polys->npolys;
        params.nvp = b.polys->nvp;
        params.detailMeshes = b.detail->meshes;
        params.detailVerts = b.detail->verts;
        params.detailVertsCount = b.detail->nverts;
        params.detailTris = b.detail->tris;
        params.detailTriCount = b.detail->ntris;
        // World units here, unlike the cell counts in the Recast config.
        params.walkableHeight = settings.agentHeight;
        params.walkableRadius = settings.agentRadius;
        params.walkableClimb = settings.agentClimb;
        params.tileX = tx;
        params.tileY = tz;
        params.tileLayer = 0;
        // Recast has already taken the border off these bounds, so they are the tile's own and
        // line up with its neighbours.
        std::memcpy(params.bmin, b.polys->bmin, sizeof(params.bmin));
        std::memcpy(params.bmax, b.polys->bmax, sizeof(params.bmax));
        params.cs = c.cs;
        params.ch = c.ch;
        params.buildBvTree = true;
        TileData out;
        if (!dtCreateNavMeshData(&params, &out.data, &out.size)) return {};
        return out;
    };

    // Tiles build in parallel; Detour takes them one at a time afterwards.
    const int tileCount = tilesX * tilesZ;
    std::vector<TileData> built(static_cast<size_t>(tileCount));
    // Each worker takes the next free number and writes only to that slot of `built`, so the
    // results need no lock and keep their order.
    std::atomic<int> next{0};
    const auto worker = [&] {
        rcContext ctx(false);
        for (int i = next++; i < tileCount; i = next++)
            built[static_cast<size_t>(i)] = buildTile(i % tilesX, i / tilesX, ctx);
    };
    // hardware_concurrency may return 0, hence the lower bound; more threads than tiles would have
    // nothing to do.
    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1,
                                   std::min(8, tileCount));
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i) pool.emplace_back(worker);
    // The calling thread works too, which is why the pool starts one short.
    worker();
    for (std::thread& t : pool) t.join();

    mesh = dtAllocNavMesh();
    dtNavMeshParams params{};
    // The same origin and tile size as in buildTile, or Detour would put the tiles in the wrong
    // place.
    std::memcpy(params.orig, bmin, sizeof(params.orig));
    params.tileWidth = tileWorld;
    params.tileHeight = tileWorld;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << polyBits;
    bool ok = mesh && dtStatusSucceed(mesh->init(&params));
    int added = 0;
    // Ownership is settled here: a tile that was added belongs to the mesh through
    // DT_TILE_FREE_DATA, and the others are freed at once, also when the mesh itself failed.
    for (TileData& tile : built) {
        if (!tile.data) continue;
        if (ok &&
            dtStatusSucceed(mesh->addTile(tile.data, tile.size, DT_TILE_FREE_DATA, 0, nullptr)))
            ++added;
        else
            dtFree(tile.data);
    }
    if (!ok || added == 0) {
        error = ok ? "no walkable surface found" : "navigation mesh could not be created";
        Clear();
        return false;
    }
    query = dtAllocNavMeshQuery();
    // The number is the size of the search's node pool; a search that uses it up ends with a
    // partial path.
    if (!query || !dtStatusSucceed(query->init(mesh, 4096))) {
        error = "navigation query could not be created";
        Clear();
        return false;
    }
    FindDoorPolygons(footprints);
    // Recorded only after everything has worked, so the shortcut at the top never matches a failed
    // build.
    builtFrom = input;
    builtWith = requested;
    return true;
}

// Each door owns the door polygons whose centre lies over its footprint (give or take a cell).
void NavMesh::FindDoorPolygons(const std::vector<DoorFootprint>& footprints) {
    doors.assign(footprints.size(), Door{});
    // Polygon references from an earlier mesh mean nothing in this one, so plans made on it must
    // count as outdated.
    ++doorRevision;
    const dtNavMesh* constMesh = mesh;
    for (int t = 0; t < mesh->getMaxTiles(); ++t) {
        const dtMeshTile* tile = constMesh->getTile(t);
        if (!tile || !tile->header) continue;
        // A polygon's index sits in the low bits of its reference, so joining it to the tile's
        // base gives the full reference.
        const dtPolyRef base = mesh->getPolyRefBase(tile);
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            if (poly.getArea() != kDoorArea || poly.vertCount == 0) continue;
            glm::vec3 centre(0.0f);
            for (int v = 0; v < poly.vertCount; ++v)
                centre +=
                    glm::vec3(tile->verts[poly.verts[v] * 3], tile->verts[poly.verts[v] * 3 + 1],
                              tile->verts[poly.verts[v] * 3 + 2]);
            centre /= static_cast<float>(poly.vertCount);
            // Marking rounds the box out to whole cells: a sliver a tile edge cuts off that
            // rounding has its centre up to a cell outside the box.
            for (size_t d = 0; d < footprints.size(); ++d)
                if (footprints[d].Covers(centre, settings.cellSize, settings.cellHeight))
                    doors[d].polygons.push_back(base | static_cast<dtPolyRef>(p));
        }
    }
}

int NavMesh::DoorPolygonCount(int door) const {
    if (door < 0 || door >= DoorCount()) return 0;
    return static_cast<int>(doors[static_cast<size_t>(door)].polygons.size());
}

// Reference 0 is Detour's null polygon and counts as not shut, as does one that the mesh no longer
// knows.
bool NavMesh::IsShut(uint32_t polygon) const {
    unsigned short flags = 0;
    return mesh && polygon && dtStatusSucceed(mesh->getPolyFlags(polygon, &flags)) &&
           (flags & kShutDoorFlag) != 0;
}

bool NavMesh::IsDoorOpen(int door) const {
    return door >= 0 && door < DoorCount() && doors[static_cast<size_t>(door)].open;
}

void NavMesh::SetDoorOpen(int door, bool open) {
    // Setting the state a door already has returns early, so the revision does not change and
    // agents are not made to plan again for nothing.
    if (door < 0 || door >= DoorCount() || doors[static_cast<size_t>(door)].open == open) return;
    doors[static_cast<size_t>(door)].open = open;
    ApplyDoorFlags();
    ++doorRevision;
}

// A polygon two doors share is open only while both are.
void NavMesh::ApplyDoorFlags() {
    // Two passes make shut win whatever the order: if an open and a shut door share a polygon, the
    // first pass opens it and the second shuts it again.
    for (const Door& door : doors)
        for (const dtPolyRef ref : door.polygons) mesh->setPolyFlags(ref, kWalkFlag);
    for (const Door& door : doors)
        if (!door.open)
            for (const dtPolyRef ref : door.polygons) mesh->setPolyFlags(ref, kShutDoorFlag);
}

bool NavMesh::SamplePosition(const glm::vec3& point, float maxDistance, glm::vec3& onMesh,
                             uint32_t* polygon) const {
    // On failure `onMesh` and `polygon` keep their old values. Because the filter is applied, a
    // point in a shut doorway finds floor beside it, which is how an agent gets out.
    if (!query || !Finite(point) || !(maxDistance > 0) || !std::isfinite(maxDistance)) return false;
    // Half sizes of the search box. Upwards and downwards it reaches at least the agent's height,
    // so a short reach still finds the floor from a point at head level.
    const float extents[3] = {maxDistance, std::max(maxDistance, settings.agentHeight),
                              maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    // Detour reports success even when the box holds no polygon, so the reference has to be
    // checked as well.
    if (dtStatusFailed(query->findNearestPoly(&point.x, extents, filter.get(), &ref, nearest)) ||
        !ref)
        return false;
    onMesh = glm::vec3(nearest[0], nearest[1], nearest[2]);
    if (polygon) *polygon = ref;
    return true;
}

bool NavMesh::FindPath(const glm::vec3& from, const glm::vec3& to, NavPath& path) const {
    // Reset first, so a failed call leaves an empty path and not the previous one.
    path = NavPath{};
    glm::vec3 start, end;
    dtPolyRef startRef = 0, endRef = 0;
    // Both ends may be off the mesh by four radii, but at least 2: a radius of 0.5 gives 2 and a
    // radius of 1 gives 4.
    if (!SamplePosition(from, std::max(2.0f, settings.agentRadius * 4), start, &startRef))
        return false;
    if (!SamplePosition(to, std::max(2.0f, settings.agentRadius * 4), end, &endRef)) return false;
    dtPolyRef polys[kMaxPathPolys];
    int count = 0;
    if (dtStatusFailed(query->findPath(startRef, endRef, &start.x, &end.x, filter.get(), polys,
                                       &count, kMaxPathPolys)) ||
        count == 0)
        return false;
    glm::vec3 target = end;
    // When the goal cannot be reached, findPath still succeeds with a way to the polygon it found
    // nearest. The path then ends at the point of that polygon closest to the goal.
    path.complete = polys[count - 1] == endRef;
    if (!path.complete) query->closestPointOnPoly(polys[count - 1], &end.x, &target.x, nullptr);
    std::vector<float> corners(kMaxCorners * 3);
    int cornerCount = 0;
    // Turns the chain of polygons into the corners of the shortest line through them, both ends
    // included.
    query->findStraightPath(&start.x, &target.x, polys, count, corners.data(), nullptr, nullptr,
                            &cornerCount, kMaxCorners);
    for (int i = 0; i < cornerCount; ++i) {
        path.corners.emplace_back(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
        // The first corner has no predecessor; from the second on, each adds the length of its
        // segment.
        if (i > 0) path.length += glm::distance(path.corners[i - 1], path.corners[i]);
    }
    return cornerCount > 0;
}

}  // namespace engine
