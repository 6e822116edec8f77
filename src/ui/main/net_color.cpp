#include "ui/main/net_color.h"

namespace {
// How far a channel falls from 255 as the imbalance grows; a third of the larger side gives the floor.
int ChannelFor(double larger, double smaller) {
    const double diff3 = (larger - smaller) * 3;
    if (diff3 > larger)
        return 102;
    return 255 - static_cast<int>(diff3 / larger * 153);
}
} // namespace

TColor GetNetColor(double income, double expense) {
    // A negative income is money that went out, a negative expense money that came in.
    if (income < 0) {
        expense -= income;
        income = 0;
    }
    if (expense < 0) {
        income -= expense;
        expense = 0;
    }
    int r = 255;
    int g = 255;
    if (income == 0 && expense == 0) {
        // pale yellow
    } else if (income > expense) {
        r = ChannelFor(income, expense);
    } else {
        g = ChannelFor(expense, income);
    }
    return r + 256 * g + 65536 * 0x68;
}
