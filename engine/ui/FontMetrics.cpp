/*
 * Holds the one installed FontMetrics, created as the fixed kind on first use and never null,
 * since SetFontMetrics() replaces null with the fixed metrics.
 */
#include "engine/ui/FontMetrics.h"

namespace engine {

namespace {

std::shared_ptr<FontMetrics>& InstalledMetrics()
{
    static std::shared_ptr<FontMetrics> metrics = std::make_shared<FixedFontMetrics>();
    return metrics;
}

} // namespace

float FixedFontMetrics::Advance(char32_t, const FontFace& face) const
{
    return 0.5f * face.size;
}

float FixedFontMetrics::LineHeight(const FontFace& face) const
{
    return 1.2f * face.size;
}

FontMetrics& CurrentFontMetrics()
{
    // The reference does not own the metrics: installing others may destroy these, so fetch it
    // again instead of storing it.
    return *InstalledMetrics();
}

void SetFontMetrics(std::shared_ptr<FontMetrics> metrics)
{
    if (!metrics)
        metrics = std::make_shared<FixedFontMetrics>();
    InstalledMetrics() = std::move(metrics);
}

void ResetFontMetrics()
{
    InstalledMetrics() = std::make_shared<FixedFontMetrics>();
}

} // namespace engine
