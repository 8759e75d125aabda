// Laying out a 200-line slip on the recorder, on every sheet. The layout is what each copy
// costs besides the printer itself; the target is a median under 5 ms.
#include "common/PrintCanvas.h"
#include "salesdesk/SlipLayouts.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

// Builds a slip with a fixed heading and `lines` item lines; quantities cycle through 1..17 (i %
// 17 + 1) and prices through 1.375..90.375, so for i = 20 the line is quantity 4 at 21.375.
SaleSlip slipOf(int lines)
{
    SaleSlip slip{SlipHeading{QStringLiteral("顺发五金交电"), QStringLiteral("地址: 河西路88号"),
                              QStringLiteral("电话: 0371-5551234"), QStringLiteral("销 售 单"),
                              QStringLiteral("货物当面点清，过后概不负责。"), QStringLiteral("谢谢惠顾")},
                  QStringLiteral("000123"), QStringLiteral("红星装饰公司"), QStringLiteral("2024-05-06"),
                  QStringLiteral("admin"), {}};
    for (int i = 0; i < lines; ++i) {
        const Decimal quantity = Decimal::fromInt(i % 17 + 1);
        // The price is written as the text "N.375" and parsed, so every line carries three decimal
        // places.
        const Decimal price = *Decimal::parse(QStringLiteral("%1.375").arg(i % 90 + 1));
        // The code is "1001" followed by i zero-padded to four digits, e.g. i = 7 gives 10010007,
        // and the amount comes from Decimal::lineAmount rather than being set by hand.
        slip.lines.append(SlipLine{QStringLiteral("1001%1").arg(i, 4, 10, QLatin1Char('0')),
                                   QStringLiteral("不锈钢合页 %1寸 加厚型").arg(i), QStringLiteral("副"), quantity,
                                   price, Decimal::lineAmount(quantity, price), QString()});
    }
    return slip;
}

// The 200-line slip is built once before the loop, so each iteration times only a fresh canvas,
// one layout of sheet `layout` and the job end.
void layoutSlip(benchmark::State& state, const char* layout, RecordingCanvas::Widths widths)
{
    const SaleSlip slip = slipOf(200);
    const QString code = QString::fromLatin1(layout);
    for (auto _ : state) {
        // A new canvas per iteration keeps recorded operations from piling up across iterations.
        RecordingCanvas canvas(widths);
        canvas.beginJob();
        SlipLayouts::drawSaleSlip(canvas, code, slip);
        canvas.endJob();
        // Using the operation count keeps the drawing from being optimised away.
        benchmark::DoNotOptimize(canvas.ops().size());
    }
}

// Same 200 lines and heading as the sale slip, drawn as a reprint on sheet "1" with prices turned
// off and font-measured widths.
void layoutReprintWithoutPrices(benchmark::State& state)
{
    ReprintSlip slip;
    const SaleSlip sale = slipOf(200);
    slip.heading = sale.heading;
    slip.lines = sale.lines;
    slip.withPrices = false;
    for (auto _ : state) {
        RecordingCanvas canvas(RecordingCanvas::Widths::RealFont);
        canvas.beginJob();
        SlipLayouts::drawReprint(canvas, QStringLiteral("1"), slip);
        canvas.endJob();
        benchmark::DoNotOptimize(canvas.ops().size());
    }
}

void configure(benchmark::internal::Benchmark* b)
{
    // Nine repetitions in milliseconds with only the aggregates reported, so the median can be
    // read against the target directly.
    b->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
}

} // namespace

// Fixed widths: the layout alone. RealFont: with the centring widths measured in the print
// font, as the printer and PDF canvases measure them.
BENCHMARK_CAPTURE(layoutSlip, sheet2_fixed, "2", RecordingCanvas::Widths::Fixed)->Apply(configure);
BENCHMARK_CAPTURE(layoutSlip, sheet2_font, "2", RecordingCanvas::Widths::RealFont)->Apply(configure);
BENCHMARK_CAPTURE(layoutSlip, sheet1_font, "1", RecordingCanvas::Widths::RealFont)->Apply(configure);
BENCHMARK_CAPTURE(layoutSlip, sheet0_font, "0", RecordingCanvas::Widths::RealFont)->Apply(configure);
BENCHMARK_CAPTURE(layoutSlip, sheet3_font, "3", RecordingCanvas::Widths::RealFont)->Apply(configure);
BENCHMARK(layoutReprintWithoutPrices)->Apply(configure);

int main(int argc, char** argv)
{
    // Without a platform chosen by the caller, the offscreen one lets the run work with no
    // display; the QGuiApplication must exist before any font width is measured.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts for the measured widths
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
