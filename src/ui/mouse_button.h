// The pointer buttons that the window's pointer events report.
#pragma once

namespace lumafort {

enum class MouseButton { Left, Right, Middle };

}  // namespace lumafort
