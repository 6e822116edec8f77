#pragma once

#include "domain/business_model.h"

// The colour of a net figure: pale yellow when income and expense balance, going to green as the
// surplus nears a third of the income and to red as the deficit nears a third of the expense.
// The result is a plain colour value (red in the lowest byte), blue always 0x68.
TColor GetNetColor(double income, double expense);
