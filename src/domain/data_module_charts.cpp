// Colours of chart slices that have none of their own.

#include "domain/data_module.h"

namespace {

bool IsTooLight(TColor color) {
    const quint32 rgb = ColorToRgb(color);
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return 299 * r + 587 * g + 114 * b > 235 * 1000;
}

} // namespace

TColor Tdm::ChartColor(const QString& key) {
    const auto it = FCats.ChartColors.find(key);
    if (it != FCats.ChartColors.end())
        return it->second;
    // Past the end of the palette GetColor makes up a colour; the key keeps it all the same. Colours
    // too light to tell from the white chart are passed over.
    TColor color = GetColor(++FCats.MaxColorUsed);
    for (int tries = 0; tries < 8 && IsTooLight(color); ++tries)
        color = GetColor(++FCats.MaxColorUsed);
    FCats.ChartColors.emplace(key, color);
    return color;
}
