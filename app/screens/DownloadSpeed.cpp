/*
 * Shows each reported download speed in a sliding tip. The event handler passes the value to the
 * main thread, where OnSpeed formats it, shows the tip and restarts the timer that hides it.
 */
#include "screens/DownloadSpeed.h"

#include "engine/ui/Text.h"
#include "foundation/Events.h"
#include "foundation/ThreadDispatcher.h"
#include "toolkit/UiAnchorAnimation.h"

#include <cmath>
#include <cstdio>

namespace podium {

namespace {

constexpr const char* HideTimer = "HideDownloadSpeed";

} // namespace

std::string DownloadSpeed::FormatN2(double value)
{
    // NaN and infinity have no whole hundredths to round to, so they are shown as zero.
    if (!std::isfinite(value))
        value = 0.0;
    // Rounded half away from zero to whole hundredths, as the format does.
    const auto hundredths = static_cast<long long>(std::llround(std::fabs(value) * 100.0));
    // The sign is decided after rounding: -0.004 becomes zero hundredths and reads "0,00", not
    // "-0,00".
    const bool negative = value < 0.0 && hundredths != 0;
    const std::string whole = std::to_string(hundredths / 100);
    std::string grouped;
    for (size_t index = 0; index < whole.size(); ++index) {
        // A separator goes in where a multiple of three digits remains: "1234567" gets one before
        // the 2 and one before the 5.
        if (index > 0 && (whole.size() - index) % 3 == 0)
            grouped += "\u00A0";
        grouped += whole[index];
    }
    char fraction[4];
    std::snprintf(fraction, sizeof(fraction), "%02lld", hundredths % 100);
    return (negative ? "-" : "") + grouped + "," + fraction;
}

void DownloadSpeed::OnStart()
{
    Events::DownloadSpeed().Listen(*this, [this](float mebibytes) {
        ThreadDispatcher::RunOnMainThread(
            [alive = Liveness(), this, mebibytes] {
                // The component may be destroyed before the queued call runs.
                if (!alive.expired())
                    OnSpeed(mebibytes);
            },
            /*addIfAppPaused=*/true);
    });
}

void DownloadSpeed::OnSpeed(float mebibytes)
{
    if (engine::Text* text = textDownloadSpeedTip.get())
        text->setText(FormatN2(mebibytes));
    if (UiAnchorAnimation* animation = animDownloadSpeedTip.get())
        animation->Show();
    // Without the cancel, the timer of an earlier report could hide the tip too soon after a newer
    // one.
    CancelInvoke(HideTimer);
    Invoke(HideTimer, HideDelay, [this] {
        if (UiAnchorAnimation* animation = animDownloadSpeedTip.get())
            animation->Hide();
    });
}

void DownloadSpeed::RemapRefs(engine::RefRemap& remap)
{
    remap(animDownloadSpeedTip);
    remap(textDownloadSpeedTip);
}

} // namespace podium
