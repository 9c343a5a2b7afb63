// Laying out a long cashier receipt with a logo. A printer is limited by
// paper speed; this keeps the layout far below that (target: under 2 ms).
#include "config/preferences.h"
#include "models/order.h"
#include "printing/outlet_info.h"
#include "printing/print_formatter.h"
#include "store/database/local_database.h"

#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

static void BM_KasirReceipt40LinesWithLogo(benchmark::State &state)
{
    // The outlet is only read from memory; its files stay unopened.
    QTemporaryDir dir;
    LocalDatabase database(dir.filePath(QStringLiteral("unused.db")));
    Preferences preferences(dir.filePath(QStringLiteral("unused.ini")));
    OutletInfo outlet(database, preferences);
    QImage logo(200, 80, QImage::Format_Grayscale8);
    logo.fill(0x80);
    outlet.logoBitmap = logo;
    outlet.namaOutlet = QStringLiteral("Kopi Senja");
    outlet.alamat = QStringLiteral("Jl. Mawar 1");
    const PrintFormatter formatter(outlet);

    QList<OrderItem> items;
    for (int i = 0; i < 40; ++i) {
        Product p;
        p.id = QStringLiteral("p%1").arg(i);
        p.name = QStringLiteral("Menu nomor %1").arg(i);
        p.price = 10000 + i * 500;
        items.append(OrderItem(QStringLiteral("l%1").arg(i), p, 1 + i % 3, QStringLiteral("tanpa gula"),
            { SelectedModifier { QStringLiteral("m1"), QStringLiteral("Keju"), 3000 } }));
    }
    Order order(QStringLiteral("o1"), QStringLiteral("dine_in"), items, QStringLiteral("A-1"));
    order.taxEnabled = true;
    KasirPayment cash;
    cash.paymentMethod = QStringLiteral("cash");
    cash.paidAmount = 2000000;
    cash.changeAmount = 1000;

    for (auto _ : state) {
        EscPosGenerator gen(EscPosGenerator::Paper::Mm80);
        auto bytes
            = formatter.formatKasirReceipt(gen, order, QStringLiteral("normal"), true, QStringLiteral("80mm"), cash);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_KasirReceipt40LinesWithLogo)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
