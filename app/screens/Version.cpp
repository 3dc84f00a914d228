/*
 * Writes the prefix and the app version into the label once, at start.
 */
#include "screens/Version.h"

#include "engine/platform/App.h"
#include "engine/ui/Text.h"

namespace podium {

void Version::OnStart()
{
    if (engine::Text* label = version.get())
        label->setText(prefix + engine::App::version());
}

} // namespace podium
