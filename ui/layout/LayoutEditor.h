#pragma once

// What an editor built on a solved layout offers to layout tools: its layout, and a walk over
// every page arrangement it can show (the visitor runs once per arrangement). Message thread only.

#include "ui/layout/LayoutResult.h"

#include <functional>

namespace qm::layout
{
class Editor
{
public:
    virtual ~Editor() = default;
    virtual const Result& getLayout() const = 0;
    virtual void visitPages (const std::function<void()>& visitor) = 0;
};
} // namespace qm::layout
