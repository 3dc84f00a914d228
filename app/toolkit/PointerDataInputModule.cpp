/*
 * Finds the current input module through the UI router; the cast yields null for another kind.
 */
#include "toolkit/PointerDataInputModule.h"

#include "engine/ui/PointerRouter.h"
#include "engine/ui/Ui.h"

namespace podium {

PointerDataInputModule* PointerDataInputModule::Current()
{
    engine::PointerRouter* router = engine::Ui::router();
    return router ? dynamic_cast<PointerDataInputModule*>(router->inputModule()) : nullptr;
}

} // namespace podium
