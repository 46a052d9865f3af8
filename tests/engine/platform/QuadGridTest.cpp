// Cutting the four-sided faces of a mesh into cells for lighting at the vertices.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/vector_relational.hpp>

#include "engine/Mesh.h"
#include "engine/platform/QuadGrid.h"

namespace engine {
namespace {

float Area(const Mesh& mesh, const glm::vec3& scale, uint32_t first, uint32_t count) {
    float area = 0;
    for (uint32_t t = first; t < first + count; t += 3) {
        const glm::vec3 a = mesh.vertices[mesh.triangles[t]] * scale;
        const glm::vec3 b = mesh.vertices[mesh.triangles[t + 1]] * scale;
        const glm::vec3 c = mesh.vertices[mesh.triangles[t + 2]] * scale;
        area += glm::length(glm::cross(b - a, c - a)) * 0.5f;
    }
    return area;
}

TEST(QuadGridTest, ABoxIsCutIntoCellsPerFaceKeepingItsShapeAndWinding) {
    struct Case {
        glm::vec3 scale;
        float cell;
        int topCells;  // cells of the face looking up
    };
    const Case cases[] = {
        {{4, 0.2f, 2}, 1, 4 * 2},    {{11, 0.2f, 54}, 1, 11 * 54},
        {{3.5f, 1, 1}, 1, 4 * 1},  // a part cell still counts
        {{1000, 1, 1}, 1, 128},    // at most kMaxQuadGridCells along a side
        {{4, 0.2f, 2}, 0.5f, 8 * 4},
    };
    const Mesh cube = MakePrimitiveMesh(PrimitiveType::Cube);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale.x << " x " << c.scale.y << " x " << c.scale.z);
        const auto grid = SubdivideQuads(cube, c.scale, c.cell);
        ASSERT_TRUE(grid);
        ASSERT_TRUE(grid->mesh.IsValid());
        ASSERT_EQ(grid->faces.size(), 6u);
        for (const GridFace& face : grid->faces) {
            // The face stays where it was: the same area, every triangle wound outward.
            const glm::vec3 n = face.normal;
            const glm::vec3 side = glm::vec3(1) - glm::abs(n);
            const float expected = (side.x > 0 ? c.scale.x : 1) * (side.y > 0 ? c.scale.y : 1) *
                                   (side.z > 0 ? c.scale.z : 1);
            EXPECT_NEAR(Area(grid->mesh, c.scale, face.firstIndex, face.indexCount), expected,
                        expected * 1e-3f);
            for (uint32_t t = face.firstIndex; t < face.firstIndex + face.indexCount; t += 3) {
                const glm::vec3 a = grid->mesh.vertices[grid->mesh.triangles[t]];
                const glm::vec3 b = grid->mesh.vertices[grid->mesh.triangles[t + 1]];
                const glm::vec3 d = grid->mesh.vertices[grid->mesh.triangles[t + 2]];
                ASSERT_GT(glm::dot(glm::cross(b - a, d - a), n), 0) << "triangle " << t / 3;
                ASSERT_NEAR(glm::dot(a, n), 0.5f, 1e-5f);
            }
            if (n.y > 0.5f) {
                EXPECT_EQ(face.indexCount, static_cast<uint32_t>(c.topCells * 6));
            }
            // Its blocks follow one another over the whole face, each around its own cells and
            // at most kQuadGridBlock cells square.
            uint32_t next = face.firstIndex;
            for (const GridBlock& block : face.blocks) {
                ASSERT_EQ(block.firstIndex, next);
                ASSERT_LE(block.indexCount, 6u * kQuadGridBlock * kQuadGridBlock);
                next += block.indexCount;
                for (uint32_t i = block.firstIndex; i < next; ++i) {
                    const glm::vec3 v = grid->mesh.vertices[grid->mesh.triangles[i]];
                    ASSERT_TRUE(glm::all(glm::greaterThanEqual(v, block.bounds.low)) &&
                                glm::all(glm::lessThanEqual(v, block.bounds.high)))
                        << "index " << i;
                }
            }
            EXPECT_EQ(next, face.firstIndex + face.indexCount);
        }
    }
}

TEST(QuadGridTest, WhatNeedsNoCuttingOrIsNoQuadStaysAsItIs) {
    EXPECT_FALSE(SubdivideQuads(MakePrimitiveMesh(PrimitiveType::Cube), {1, 1, 1}, 1));
    EXPECT_FALSE(SubdivideQuads(MakePrimitiveMesh(PrimitiveType::Cube), {4, 4, 4}, 0));
    // A sphere has no flat four-sided faces to cut.
    EXPECT_FALSE(SubdivideQuads(MakePrimitiveMesh(PrimitiveType::Sphere), {20, 20, 20}, 1));
    // A plane and a lone triangle beside it: the triangle is kept, always drawn.
    Mesh mesh = MakePrimitiveMesh(PrimitiveType::Plane);
    const auto base = static_cast<uint32_t>(mesh.vertices.size());
    for (const glm::vec3 p : {glm::vec3(0, 1, 0), glm::vec3(1, 1, 0), glm::vec3(0, 1, 1)}) {
        mesh.vertices.push_back(p);
        mesh.normals.push_back({0, 1, 0});
        mesh.uv.push_back({0, 0});
    }
    mesh.triangles.insert(mesh.triangles.end(), {base, base + 2, base + 1});
    const auto grid = SubdivideQuads(mesh, {1, 1, 1}, 1);
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->faces.size(), 2u);
    EXPECT_EQ(grid->faces[0].indexCount, 10u * 10u * 6u);
    EXPECT_EQ(grid->faces[1].normal, glm::vec3(0));
    EXPECT_EQ(grid->faces[1].indexCount, 3u);
}

}  // namespace
}  // namespace engine
