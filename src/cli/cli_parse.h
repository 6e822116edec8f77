#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The checks every command applies to what it is given; each throws TCliError for bad input.
namespace cli {

// Schedule kinds as the command line names them, in the order of the schedule type list.
const QStringList& ScheduleKinds();
// YYYY-MM-DD; option names the option in the message.
QDate ParseDate(const QString& text, const QString& option);
// A number like 12.50, not negative, within the amount range.
double ParseAmount(const QString& text);
// expense | income (| refund when allowed).
int ParseType(const QString& text, bool allowRefund);

} // namespace cli
