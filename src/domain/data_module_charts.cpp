// Colours of chart slices that have none of their own.

#include "domain/data_module.h"

TColor Tdm::ChartColor(const QString& key) {
    const auto it = FCats.ChartColors.find(key);
    if (it != FCats.ChartColors.end())
        return it->second;
    // Past the end of the palette GetColor makes up a colour; the key keeps it all the same.
    const TColor color = GetColor(++FCats.MaxColorUsed);
    FCats.ChartColors.emplace(key, color);
    return color;
}
