/*
 * Copies Billing's formatted balance into the label on either of two billing events, and does
 * nothing while no label is set.
 */
#include "screens/BalanceText.h"

#include "content/accounts/Billing.h"
#include "engine/ui/Text.h"

namespace podium {

void BalanceText::OnStart()
{
    Billing::OnLoaded().Listen(*this, [this] { UpdateText(); });
    Billing::OnBalanceChanged().Listen(*this, [this] { UpdateText(); });
}

void BalanceText::UpdateText()
{
    if (engine::Text* label = text.get())
        label->setText(Billing::balanceStringUi());
}

} // namespace podium
