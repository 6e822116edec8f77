/*
 * Turns the figures of chart_data.h into Qt Charts series and axes, and draws a chart into an
 * image file. Each Fill function first empties the chart with Clear. It then gets its axes through
 * Axis, which reuses an existing axis of the wanted type before creating one, so one chart can be
 * refilled many times with the same axis objects. Series are added to the chart before they are
 * attached to those axes. SaveChart lends the caller's chart to an offscreen view and takes it
 * back before the view is destroyed.
 */
#include "report/chart_view.h"

#include "app/utilities.h"
#include "domain/display_format.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFileInfo>
#include <QGraphicsLayout>
#include <QGuiApplication>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPalette>
#include <QPieSeries>
#include <QPieSlice>
#include <QSaveFile>
#include <QScatterSeries>
#include <QSvgGenerator>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace charts {

// Every system colour, whichever one it names, draws as the palette's Base colour; every other
// colour goes through ColorToRgb.
QColor ToQColor(TColor color) {
    if (IsSystemColor(color))
        return QGuiApplication::palette().color(QPalette::Base);
    return QColor::fromRgb(ColorToRgb(color));
}

namespace {

// Removes the series and hides the axes. The axes are kept and reused: axes removed from a chart
// can leave their labels behind in its scene.
void Clear(QChart& chart) {
    // removeAllSeries also deletes the series, so pointers to series from an earlier fill must not
    // be used afterwards.
    chart.removeAllSeries();
    for (QAbstractAxis* axis : chart.axes())
        axis->setVisible(false);
}

// An axis found here keeps the alignment it already had; alignment only applies to a new axis,
// which the chart then owns.
template <class A> A* Axis(QChart& chart, Qt::Orientation orientation, Qt::Alignment alignment) {
    for (QAbstractAxis* axis : chart.axes(orientation))
        if (auto* a = qobject_cast<A*>(axis)) {
            a->setVisible(true);
            return a;
        }
    auto* a = new A;
    chart.addAxis(a, alignment);
    return a;
}

QBarCategoryAxis* MonthAxis(QChart& chart, const QStringList& labels) {
    auto* axis = Axis<QBarCategoryAxis>(chart, Qt::Horizontal, Qt::AlignBottom);
    // A reused axis still holds the previous fill's month labels, so they are cleared before the
    // new ones are appended.
    axis->clear();
    axis->append(labels);
    return axis;
}

// A value axis whose range takes in every value and zero, with round steps.
QValueAxis* ValueAxis(QChart& chart, double low, double high, int ticks) {
    auto* axis = Axis<QValueAxis>(chart, Qt::Vertical, Qt::AlignLeft);
    // Pulling the ends to zero puts the zero line in every chart: low 120 and high 480 become 0 to
    // 480.
    low = std::min(low, 0.0);
    high = std::max(high, 0.0);
    // A span under 1, such as all values 0 giving 0 to 0, is widened to 0 to 1 so the axis never
    // has an empty range.
    if (high - low < 1)
        high = low + 1;
    axis->setTickCount(ticks);
    axis->setRange(low, high);
    axis->applyNiceNumbers();
    axis->setLabelFormat(QStringLiteral("%.0f"));
    return axis;
}

QLineSeries* Line(const QString& name, const QColor& color, bool circles) {
    auto* series = new QLineSeries;
    series->setName(name);
    QPen pen(color, 3);
    series->setPen(pen);
    series->setPointsVisible(circles);
    series->setMarkerSize(8);
    return series;
}

} // namespace

void SetChartLook(QChart& chart, bool withTitleAndLegend) {
    chart.setBackgroundBrush(Qt::white);
    chart.setBackgroundRoundness(0);
    chart.setDropShadowEnabled(false);
    chart.setAnimationOptions(QChart::NoAnimation);
    chart.layout()->setContentsMargins(0, 0, 0, 0);
    chart.legend()->setVisible(withTitleAndLegend);
    chart.legend()->setAlignment(Qt::AlignRight);
    if (!withTitleAndLegend)
        chart.setTitle(QString());
}

void FillCategoryChart(QChart& chart, const TCategoryLine& line) {
    Clear(chart);
    if (line.Points.empty())
        return;
    auto* series = Line(QString(), ToQColor(line.Color), true);
    QStringList labels;
    double low = 0, high = 0;
    for (size_t i = 0; i < line.Points.size(); ++i) {
        // The x coordinate is the point's index, which lines up with the i-th label of the
        // category axis.
        series->append(static_cast<double>(i), line.Points[i].Value);
        labels << line.Points[i].Label;
        low = std::min(low, line.Points[i].Value);
        high = std::max(high, line.Points[i].Value);
    }
    chart.addSeries(series);
    auto* x = MonthAxis(chart, labels);
    auto* y = ValueAxis(chart, low, high, 3);
    // A narrow chart: small labels, the months upright so that each is read whole, few value steps.
    QFont small = x->labelsFont();
    small.setPointSizeF(7);
    x->setLabelsFont(small);
    x->setLabelsAngle(-90);
    y->setLabelsFont(small);
    series->attachAxis(x);
    series->attachAxis(y);
}

void FillTotalsChart(QChart& chart, const TTotalsOverview& totals, const TTotalsSeries& shown,
                     const TChartTexts& texts) {
    Clear(chart);
    // The title is set before the early return, so a chart with no months, or with every series
    // switched off, still shows its title over an empty plot.
    chart.setTitle(totals.Title);
    if (totals.Months.empty() || !(shown.Income || shown.Expenses || shown.NetIncome || shown.RunningTotal))
        return;
    QStringList labels;
    double low = 0, high = 0;
    for (const TTotalsMonth& m : totals.Months) {
        labels << m.Label;
        // Only the series that are switched on count towards the value range, so hiding the
        // running total lets the axis shrink to the monthly figures.
        for (const auto& [on, value] : {std::pair{shown.Income, m.In}, std::pair{shown.Expenses, m.Out},
                                        std::pair{shown.NetIncome, m.Net}, std::pair{shown.RunningTotal, m.Running}})
            if (on) {
                low = std::min(low, value);
                high = std::max(high, value);
            }
    }
    auto* x = MonthAxis(chart, labels);
    auto* y = ValueAxis(chart, low, high, 5);
    if (shown.Income || shown.Expenses) {
        // Income and expenses share one bar series, so each month shows its two bars side by side
        // in one category.
        auto* bars = new QBarSeries;
        const auto addSet = [&](const QString& name, const QColor& color, auto value) {
            auto* set = new QBarSet(name);
            set->setColor(color);
            set->setBorderColor(Qt::black);
            for (const TTotalsMonth& m : totals.Months)
                set->append(value(m));
            bars->append(set);
        };
        if (shown.Income)
            addSet(texts.Income, ToQColor(clChartGreen), [](const TTotalsMonth& m) { return m.In; });
        if (shown.Expenses)
            addSet(texts.Expenses, ToQColor(clChartRed), [](const TTotalsMonth& m) { return m.Out; });
        chart.addSeries(bars);
        bars->attachAxis(x);
        bars->attachAxis(y);
    }
    // Net income is drawn with circles at its points. The running total has no point markers of
    // its own and gets square markers from a scatter series laid over the line.
    const auto addLine = [&](const QString& name, const QColor& color, bool circles, auto value) {
        auto* series = Line(name, color, circles);
        for (size_t i = 0; i < totals.Months.size(); ++i)
            series->append(static_cast<double>(i), value(totals.Months[i]));
        chart.addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
        if (!circles) {
            // Square markers over the line's points, without an entry of their own in the legend.
            auto* squares = new QScatterSeries;
            squares->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
            squares->setMarkerSize(9);
            squares->setColor(color);
            squares->setBorderColor(color);
            squares->append(series->points());
            chart.addSeries(squares);
            squares->attachAxis(x);
            squares->attachAxis(y);
            // The squares' legend markers exist only once the series is in the chart, which is why
            // they are hidden after addSeries.
            for (QLegendMarker* marker : chart.legend()->markers(squares))
                marker->setVisible(false);
        }
    };
    if (shown.NetIncome)
        addLine(texts.NetIncome, QColor(0x1f, 0x5f, 0xbf), true, [](const TTotalsMonth& m) { return m.Net; });
    if (shown.RunningTotal)
        addLine(texts.RunningTotal, QColor(0xe0, 0x8a, 0x00), false, [](const TTotalsMonth& m) { return m.Running; });
}

void FillExpensesChart(QChart& chart, const TExpensesPie& pie, const QLocale& locale) {
    Clear(chart);
    chart.setTitle(pie.Title);
    // With percentages a label reads as the name and the share of this pie's total, e.g. 60 of 200
    // gives "30.0%" in the locale's digits; otherwise it reads as the name and the formatted
    // amount.
    const auto makePie = [&](const QString& name, const std::vector<TSlice>& slices, bool percentages) {
        auto* series = new QPieSeries;
        series->setName(name);
        double total = 0;
        for (const TSlice& s : slices)
            total += s.Value;
        QPieSlice* biggest = nullptr;
        for (const TSlice& s : slices) {
            const QString value = display::FormatFloat(QStringLiteral(",0.00;-,0.00"), s.Value, locale);
            const QString mark = percentages
                                     ? QStringLiteral("%1 %2%").arg(
                                           s.Label, locale.toString(total > 0 ? 100 * s.Value / total : 0, 'f', 1))
                                     : QStringLiteral("%1 %2").arg(s.Label, value);
            auto* slice = series->append(mark, s.Value);
            slice->setColor(ToQColor(s.Color));
            slice->setBorderColor(Qt::black);
            // Slices too thin for a label of their own are named by the legend alone, so that
            // labels never pile onto each other.
            slice->setLabelVisible(total > 0 && s.Value / total >= 0.03);
            slice->setLabelArmLengthFactor(0.12);
            slice->setExplodeDistanceFactor(0.08);
            // The comparison is strict, so among equal values the first slice is the one exploded.
            if (!biggest || s.Value > biggest->value())
                biggest = slice;
        }
        if (biggest)
            biggest->setExploded(true);
        chart.addSeries(series);
        // The legend names each slice with its amount.
        const QList<QLegendMarker*> markers = chart.legend()->markers(series);
        // Markers and slices are matched by position, and the loop stops at the shorter of the two
        // lists.
        for (int i = 0; i < markers.size() && i < static_cast<int>(slices.size()); ++i)
            markers[i]->setLabel(QStringLiteral("%1  %2").arg(
                slices[static_cast<size_t>(i)].Label,
                display::FormatFloat(QStringLiteral(",0.00;-,0.00"), slices[static_cast<size_t>(i)].Value, locale)));
        return series;
    };
    if (pie.Slices.empty())
        return;
    QPieSeries* expenses = makePie(QStringLiteral("Expenses"), pie.Slices, true);
    // A lone expenses pie sits centred at size 0.6. Beside the income pie it shrinks and moves
    // left, and the income pie sits small in the upper right.
    if (pie.IncomeSlices.empty()) {
        expenses->setPieSize(0.6);
        return;
    }
    expenses->setHorizontalPosition(0.36);
    expenses->setPieSize(0.55);
    QPieSeries* income = makePie(QStringLiteral("Income"), pie.IncomeSlices, false);
    income->setHorizontalPosition(0.76);
    income->setVerticalPosition(0.28);
    income->setPieSize(0.28);
}

void SaveChart(QChart& chart, const QSize& size, const QString& fileName) {
    // The view takes the chart into its scene; WA_DontShowOnScreen together with show lets it lay
    // out at the given size without a window appearing.
    QChartView view(&chart);
    view.setRenderHint(QPainter::Antialiasing);
    view.setBackgroundBrush(Qt::white);
    view.setFrameShape(QFrame::NoFrame);
    view.resize(size);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    // QSaveFile writes to a temporary file and replaces fileName only on commit, so a thrown error
    // or a failed render leaves an existing file untouched.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw TFileWriteError(QStringLiteral("Cannot create %1: %2").arg(fileName, file.errorString()));
    bool ok = true;
    // Only a .svg extension, in any letter case, gives SVG; every other name is written as PNG.
    if (QFileInfo(fileName).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0) {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(chart.title());
        // The painter ends when this branch's scope closes, which finishes the SVG output before
        // the commit.
        QPainter painter(&svg);
        view.render(&painter);
    } else {
        ok = view.grab().save(&file, "PNG");
    }
    // The view must not delete the chart, which belongs to the caller.
    view.setChart(new QChart);
    if (!ok || !file.commit())
        throw TFileWriteError(QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()));
}

} // namespace charts
