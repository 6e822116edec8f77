#pragma once

#include "domain/business_model.h"

#include <QColor>

// The budget file keeps colours as stored numbers: 0x00BBGGRR for a plain
// colour (a high byte of 04 marks a colour picked from the swatch grid, it changes nothing about the
// colour itself), or a system colour constant with the top bit set whose low byte is the index of a
// system colour. These helpers are the only place where such a value becomes a QColor and back.
namespace colorconv {

// True for the system colour constants (clWindow, clBtnFace, ...), whatever their high byte.
inline bool IsSystemColor(TColor c) {
    return c < 0;
}

// The colour as the current palette draws it; system colours follow the application palette.
// clNone and clDefault give an invalid QColor.
QColor ToQColor(TColor c);

// A plain colour value (high byte 0) for c.
TColor FromQColor(const QColor& c);

// The swatch-grid form of a colour: 0x04BBGGRR.
TColor SwatchColor(int r, int g, int b);

// The colour value without its marker byte, for comparing a picked colour with a stored one.
inline TColor PlainColor(TColor c) {
    return IsSystemColor(c) ? c : (c & 0x00FFFFFF);
}

// A category drawn in the default colours gets no colour chip.
inline bool HasOwnColors(TColor color, TColor backColor) {
    return color != clWindowText || backColor != clWindow;
}

} // namespace colorconv
