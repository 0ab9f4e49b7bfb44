// Cost of one frame's walk of the scene graph: visit (sort check, matrix push
// and pop, transform, draw call) of every node of a tree of nodes that draw
// nothing. Reported per node (the "per_node" counter, in seconds).
//
// Trees: a root with `branches` children, each with the rest of the nodes
// spread evenly as grandchildren, the shape of a screen with panels of widgets.
// "Cached" leaves every transform as it was; "Moving" moves every node each
// frame, so every node-to-parent transform is recomputed, as when actions run
// on all of them.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/math/ZTMatrixStack.h"
#include "engine/core/nodes/ZTNode.h"

namespace {

struct Tree {
    Ref<ZTNode> root;
    std::vector<ZTNode*> nodes;  // every node, the root first
};

Tree buildTree(int count, int branches) {
    ZTAutoreleaseScope pool;
    Tree tree;
    tree.root = ZTNode::node();
    tree.nodes.push_back(tree.root);
    std::vector<ZTNode*> panels;
    for (int i = 0; i < branches && static_cast<int>(tree.nodes.size()) < count; ++i) {
        ZTNode* panel = ZTNode::node();
        panel->setContentSize(CGSizeMake(200, 100));
        panel->setAnchorPoint(CGPointMake(0.5f, 0.5f));
        panel->setPosition(CGPointMake(10.0f * i, 5.0f * i));
        tree.root->addChild(panel, i % 3 - 1);
        tree.nodes.push_back(panel);
        panels.push_back(panel);
    }
    for (int i = 0; static_cast<int>(tree.nodes.size()) < count; ++i) {
        ZTNode* widget = ZTNode::node();
        widget->setContentSize(CGSizeMake(40, 20));
        widget->setAnchorPoint(CGPointMake(0.5f, 0.5f));
        widget->setPosition(CGPointMake(static_cast<float>(i % 17), static_cast<float>(i % 11)));
        if (i % 4 == 0) widget->setRotation(15);
        if (i % 5 == 0) widget->setScale(1.5f);
        panels[static_cast<std::size_t>(i) % panels.size()]->addChild(widget, i % 2);
        tree.nodes.push_back(widget);
    }
    return tree;
}

void visitFrames(benchmark::State& state, bool moving) {
    const int count = static_cast<int>(state.range(0));
    const int branches = static_cast<int>(state.range(1));
    Tree tree = buildTree(count, branches);
    matrixStackMode(ZT_MATRIX_MODELVIEW);
    matrixStackLoadIdentity();
    tree.root->visit();  // the first visit sorts the children once

    float offset = 0;
    for (auto _ : state) {
        if (moving) {
            offset = offset > 100 ? 0 : offset + 0.5f;
            for (ZTNode* node : tree.nodes) node->setPosition(CGPointMake(offset, offset));
        }
        matrixStackPush();
        tree.root->visit();
        matrixStackPop();
    }
    state.counters["nodes"] = static_cast<double>(tree.nodes.size());
    state.counters["per_node"] = benchmark::Counter(static_cast<double>(tree.nodes.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
    tree.root->cleanup();
}

void BM_NodeVisitCached(benchmark::State& state) { visitFrames(state, false); }
void BM_NodeVisitMoving(benchmark::State& state) { visitFrames(state, true); }

BENCHMARK(BM_NodeVisitCached)->Args({300, 20})->Args({10000, 100});
BENCHMARK(BM_NodeVisitMoving)->Args({300, 20})->Args({10000, 100});

}  // namespace
