/*
 * Stretches each child of a window over the window's full size in child coordinates, so siblings
 * overlap completely.
 */
#include "ui/layout.h"

#include "core/object_list.h"
#include "ui/window.h"

namespace vt {

void FillLayout::Arrange(Window& window) {
    const ObjectList* children = window.children();
    if (!children) return;
    const Bounds b = window.bounds();
    for (int32_t i = 0; i < children->count(); ++i)
        children->AtAs<Window>(i)->SetBounds(0, 0, b.width, b.height);
}

}  // namespace vt
