#pragma once
// A menu object as windows hold one. The program's windows have no menus; the type exists so
// that the window operations that pass menus around have something to pass.
#include "core/base_object.h"

namespace vt {

class Menu : public BaseObject {};

}  // namespace vt
