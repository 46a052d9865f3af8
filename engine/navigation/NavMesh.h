#pragma once

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace engine {

// How the walkable surface is found: the agent's size and abilities and the voxel grid.
struct NavMeshSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;     // highest step, metres
    float agentSlope = 45.0f;    // steepest walkable slope, degrees
    float cellSize = 0.0f;       // 0: agentRadius / 2
    float cellHeight = 0.0f;     // 0: cellSize / 2
    int tileSize = 64;           // cells per tile side
    float minRegionArea = 4.0f;  // square metres; smaller islands are dropped

    // A reason the settings cannot build, or empty.
    std::string Problem() const;
    bool operator==(const NavMeshSettings&) const = default;
};

// Level geometry for a build, in world space.
class NavMeshInput {
public:
    // Triangles that may be walked on (where flat enough) or that only block.
    void AddTriangles(const std::vector<glm::vec3>& vertices, const std::vector<uint32_t>& indices,
                      bool walkable = true);
    // A unit cube (-0.5..0.5) placed by `toWorld`.
    void AddBox(const glm::mat4& toWorld, bool walkable = true);
    // A door passage, a unit cube (-0.5..0.5) placed by `toWorld`: the floor under its
    // footprint (turned as the box is, grown by the agent's radius) becomes door polygons
    // that NavMesh::SetDoorOpen closes and opens. Doors are numbered in the order added. The
    // box itself blocks nothing.
    void AddDoor(const glm::mat4& toWorld);
    bool Empty() const { return triangles.empty(); }
    size_t TriangleCount() const { return areas.size(); }
    bool operator==(const NavMeshInput&) const = default;

private:
    friend class NavMesh;
    std::vector<float> vertices;
    std::vector<int> triangles;
    std::vector<unsigned char> areas;
    std::vector<glm::mat4> doors;
};

// A straight path over the mesh.
struct NavPath {
    std::vector<glm::vec3> corners;  // from start to end
    bool complete = false;           // false: ends at the reachable point nearest the target
    float length = 0.0f;
};

// The navigation mesh of a scene (Recast, built tile by tile; Detour for queries).
class NavMesh {
public:
    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Replaces the mesh. False with `error` set when nothing could be built (the old mesh is
    // gone either way). The input and settings of the mesh in hand again (its scene reloaded)
    // keep that mesh, its doors shut as after a build.
    bool Build(const NavMeshInput& input, const NavMeshSettings& settings, std::string& error);
    void Clear();
    bool IsBuilt() const;
    int TileCount() const;
    const NavMeshSettings& Settings() const { return settings; }

    // The nearest point of the mesh within `maxDistance` (horizontally; more vertically).
    bool SamplePosition(const glm::vec3& point, float maxDistance, glm::vec3& onMesh,
                        uint32_t* polygon = nullptr) const;
    // A path between two points near the mesh; false when either end is off it.
    bool FindPath(const glm::vec3& from, const glm::vec3& to, NavPath& path) const;

    // Doors of the last build, all shut after it. A shut door's polygons are left out of every
    // query (paths, samples, moves); each change of state bumps DoorRevision.
    int DoorCount() const { return static_cast<int>(doors.size()); }
    int DoorPolygonCount(int door) const;
    void SetDoorOpen(int door, bool open);
    bool IsDoorOpen(int door) const;
    uint64_t DoorRevision() const { return doorRevision; }
    // Whether the polygon lies in the passage of a door that is shut.
    bool IsShut(uint32_t polygon) const;

    // For agents.
    dtNavMesh* Detour() const { return mesh; }
    dtNavMeshQuery* Query() const { return query; }
    const dtQueryFilter& Filter() const;

private:
    NavMeshSettings settings;
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    std::unique_ptr<dtQueryFilter> filter;

    struct Door {
        std::vector<uint32_t> polygons;
        bool open = false;
    };
    struct DoorFootprint;
    void FindDoorPolygons(const std::vector<DoorFootprint>& footprints);
    void ApplyDoorFlags();
    std::vector<Door> doors;
    uint64_t doorRevision = 0;
    // What the mesh in hand was built from.
    NavMeshInput builtFrom;
    NavMeshSettings builtWith;
};

}  // namespace engine
