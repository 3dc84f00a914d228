/*
 * Each layout update compares the screen's width with its height and enables the Canvas only when
 * the result matches enableIf; the Canvas is looked up until found, then reused.
 */
#include "toolkit/UiOrientationEnabler.h"

#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"

namespace podium {

void UiOrientationEnabler::UpdateLayout()
{
    if (!_canvas)
        _canvas = engine::Ref<engine::Canvas>(GetComponent<engine::Canvas>());
    engine::Canvas* canvas = _canvas.get();
    if (!canvas)
        return;
    const bool landscape = engine::Screen::width() >= engine::Screen::height();
    const Orientation current = landscape ? Orientation::Landscape : Orientation::Portrait;
    canvas->setEnabled(current == enableIf);
}

} // namespace podium
