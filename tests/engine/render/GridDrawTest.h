#pragma once
// Drawing through grids on the director's window: a one-cell mesh that halves
// every x, the rectangle that the drawing covers, and where a node lands with
// and without its grid, at the window's root and under a parent moved and
// scaled.

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <functional>
#include <string>

#include <fmt/format.h>

#include "engine/core/nodes/ZTNode.h"
#include "engine/render/effects/ZTGrid.h"
#include "tests/engine/render/DirectorDrawTest.h"

namespace drawtest {

// A rectangle as text, so that a difference prints readably.
inline std::string show(const CGRect& r) {
    return fmt::format("({}, {}, {} x {})", r.origin.x, r.origin.y, r.size.width, r.size.height);
}

class GridDrawTest : public DirectorDrawTest {
protected:
    // A one-cell mesh whose right edge is pulled to the middle: the window's
    // x becomes x / 2, so the node's right half shows in the window's left half.
    static ZTGrid3D* squeezedMesh() {
        ZTGrid3D* mesh = ZTGrid3D::gridWithSize(CGSizeMake(1, 1));
        mesh->setActive(true);
        mesh->setVertex(CGPointMake(1, 0), ztVertex3F{128, 0, 0});
        mesh->setVertex(CGPointMake(1, 1), ztVertex3F{128, 256, 0});
        return mesh;
    }

    // The smallest rectangle (GL window coordinates, from the bottom left) that
    // holds every pixel drawn, or the zero rectangle when none is.
    static CGRect drawnBounds() {
        const Bytes window = read(0, 0, kSize, kSize);
        int left = kSize, right = -1, bottom = kSize, top = -1;
        for (int row = 0; row < kSize; ++row) {
            for (int x = 0; x < kSize; ++x) {
                if (window[(std::size_t(row) * kSize + std::size_t(x)) * 4 + 3] == 0) continue;
                const int y = kSize - 1 - row;
                left = std::min(left, x), right = std::max(right, x);
                bottom = std::min(bottom, y), top = std::max(top, y);
            }
        }
        if (right < 0) return CGRectZero;
        return CGRectMake(float(left), float(bottom), float(right - left + 1), float(top - bottom + 1));
    }

    // Draws the node made by `make` (with the tree it stands in, when it has
    // one) at the window's root and under a parent moved by (64, 32) and
    // scaled by 2, each without a grid and with squeezedMesh on the node, and
    // checks that it covers `local` (in its tree's root space), mapped there.
    // `local` lies within (0, 0, 96, 112) so that it stays inside the window
    // when scaled, on whole points so that its edges stay sharp in the mesh.
    void expectLandsWhereItStands(const std::function<ZTNode*()>& make, CGRect local) {
        constexpr float kMoveX = 64, kMoveY = 32, kScale = 2;
        const CGRect underParent = CGRectMake(kMoveX + kScale * local.origin.x, kMoveY + kScale * local.origin.y,
                                              kScale * local.size.width, kScale * local.size.height);
        const struct {
            const char* where;
            bool moved;
            CGRect expected;
        } placements[] = {{"at the root", false, local}, {"under a moved and scaled parent", true, underParent}};
        for (const auto& p : placements) {
            SCOPED_TRACE(p.where);
            ZTNode* node = make();
            ASSERT_TRUE(node);
            ZTNode* top = node;
            while (top->parent()) top = top->parent();
            if (p.moved) {
                ZTNode* parent = ZTNode::node();
                parent->setPosition(CGPointMake(kMoveX, kMoveY));
                parent->setScale(kScale);
                parent->addChild(top);
                top = parent;
            }

            clear();
            top->visit();
            EXPECT_EQ(show(drawnBounds()), show(p.expected)) << "without a grid";

            node->setGrid(squeezedMesh());
            clear();
            top->visit();
            const CGRect squeezed = CGRectMake(p.expected.origin.x / 2, p.expected.origin.y,
                                               p.expected.size.width / 2, p.expected.size.height);
            EXPECT_EQ(show(drawnBounds()), show(squeezed)) << "through the grid";
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
    }
};

}  // namespace drawtest
