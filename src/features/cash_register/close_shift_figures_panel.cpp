/*
 * Lays out the closing figures of one shift as labels, all within the constructor, from a Values
 * object that it reads and does not keep. Two helpers do the placing: card() appends a titled box
 * to m_column, and row() appends a caption and value line to the box it is given. The order of
 * calls in the constructor is therefore the order on screen, and m_column has to exist before the
 * first card. No label is updated afterwards, so other figures need a new panel.
 */
#include "features/cash_register/close_shift_figures_panel.h"

#include "services/shifts/closing_screen_rules.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"
#include "utils/date_formatter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QString rupiah(double amount)
{
    return CurrencyFormatter::format(amount);
}

// The count is written in plain digits without grouping, so 1200 gives "1200 transaksi".
QString countText(qint64 count)
{
    return QString::number(count) + QStringLiteral(" transaksi");
}

// Goes through inOutletZone() before formatting, so the opening and closing times are both shown
// by the same zone rule.
QString shownTime(const QDateTime &time)
{
    return DateFormatter::formatDateTime(DateFormatter::inOutletZone(time));
}

} // namespace

CloseShiftFiguresPanel::CloseShiftFiguresPanel(const Values &v, QWidget *parent) : QWidget(parent)
{
    // CloseShiftScreen::sizeHint() finds the panel by this name to measure it; after a rename the
    // dialog height would no longer take the figures into account.
    setObjectName(QStringLiteral("closeShiftFigures"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(20, 20, 20, 20);
    m_column->setSpacing(14);
    const ClosingFigures &f = v.figures;

    auto *header = new QLabel(QStringLiteral("Tutup Kasir"), this);
    QivTheme::setRole(header, QivTheme::Role::Title, QivTheme::FontSize::Display);
    m_column->addWidget(header);

    auto *summary = new QWidget(this);
    summary->setObjectName(QStringLiteral("closeShiftSummary"));
    summary->setAttribute(Qt::WA_StyledBackground);
    // The rule is bound to the object name because a style sheet also reaches child widgets:
    // without the selector every row and label inside would get the border too.
    summary->setStyleSheet(QivTheme::css(QStringLiteral("#closeShiftSummary { background: @primaryTint;"
                                                        " border: 1px solid @primaryBorder; border-radius: 12px; }")));
    auto *summaryColumn = new QVBoxLayout(summary);
    summaryColumn->setContentsMargins(14, 12, 14, 12);
    summaryColumn->setSpacing(6);
    m_column->addWidget(summary);
    row(summary, QStringLiteral("Transaksi"), countText(f.totalTransactions));
    row(summary, QStringLiteral("Selesai"), countText(f.completedCount));
    row(summary, QStringLiteral("Belum Bayar"), countText(f.unpaidCount));
    row(summary, QStringLiteral("Total Penjualan"), rupiah(f.totalSales()), true);
    if (f.totalTax > 0)
        row(summary, QStringLiteral("Pajak Diterima"), rupiah(f.totalTax));
    if (f.totalServiceCharge > 0)
        row(summary, QStringLiteral("Biaya Layanan Diterima"), rupiah(f.totalServiceCharge));
    // Rounding can go either way, so it is tested against zero and not for being positive: -50
    // still gets its row, while tax and service charge appear only above zero.
    if (f.totalRounding != 0)
        row(summary, QStringLiteral("Pembulatan Diterima"), rupiah(f.totalRounding));
    row(summary, QStringLiteral("Tunai (Bersih)"), rupiah(f.sales.cash), false, QivTheme::success());
    row(summary, QStringLiteral("Non-Tunai"), rupiah(f.sales.nonCash()), false, QivTheme::blue());

    QWidget *info = card(QStringLiteral("Informasi Shift"), QivTheme::primary());
    row(info, QStringLiteral("Waktu Buka"), shownTime(v.opened));
    row(info, QStringLiteral("Waktu Tutup"), shownTime(v.closing));

    QWidget *cash = card(QStringLiteral("Rekap Kas"), QivTheme::success());
    row(cash, QStringLiteral("Modal Awal"), rupiah(v.openingCash));
    // The sign is put in front of the formatted amount here, so cashIn and cashOut are both taken
    // as amounts without a sign of their own.
    row(cash, QStringLiteral("Kas Masuk"), QLatin1Char('+') + rupiah(f.cashIn), false, QivTheme::success());
    row(cash, QStringLiteral("Kas Keluar"), QLatin1Char('-') + rupiah(f.cashOut), false, QivTheme::danger());
    row(cash, QStringLiteral("Penerimaan Tunai"), rupiah(f.sales.cash));
    row(cash, QStringLiteral("Tunai Laci (Bersih)"), rupiah(f.netDrawerCash()), true);
    row(cash, QStringLiteral("Estimasi Kas Laci"), rupiah(f.expectedCash(v.openingCash)), true);
    // Without a count there is nothing to compare with the estimate, so the counted amount and the
    // difference are both left out.
    if (v.counted) {
        row(cash, QStringLiteral("Kas Akhir (Fisik)"), rupiah(*v.counted));
        const double difference = f.cashDifference(v.openingCash, v.counted);
        // Green stays for a difference that is neither Over nor Short; those two turn the tone
        // blue or red.
        QColor tone = QivTheme::success();
        if (ClosingScreenRules::differenceKind(difference) == ClosingScreenRules::Difference::Over)
            tone = QivTheme::blue();
        else if (ClosingScreenRules::differenceKind(difference) == ClosingScreenRules::Difference::Short)
            tone = QivTheme::danger();
        auto *tinted = new QWidget(cash);
        tinted->setObjectName(QStringLiteral("closeShiftDifference"));
        tinted->setAttribute(Qt::WA_StyledBackground);
        // The same tone is used twice: at a tenth of its strength behind the row, and in full for
        // the text on it.
        tinted->setStyleSheet(QStringLiteral("#closeShiftDifference { background: rgba(%1, %2, %3, 0.1); "
                                             "border-radius: 8px; }")
                                  .arg(tone.red())
                                  .arg(tone.green())
                                  .arg(tone.blue()));
        auto *tintedColumn = new QVBoxLayout(tinted);
        tintedColumn->setContentsMargins(10, 6, 10, 6);
        cash->layout()->addWidget(tinted);
        row(tinted, ClosingScreenRules::differenceLabel(difference), ClosingScreenRules::differenceText(difference),
            true, tone)
            ->setObjectName(QStringLiteral("closeShiftDifferenceRow"));
        // row() colours only the value, so the caption is coloured here. It is found by the name
        // row() built from the caption, and the result is used unchecked: both calls must be given
        // the same label text.
        tinted->findChild<QLabel *>(QStringLiteral("caption_") + ClosingScreenRules::differenceLabel(difference))
            ->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(tone.name()));
    }
    // The summary shows the unpaid count even at zero; this coloured repeat appears only when
    // there is something unpaid.
    if (f.unpaidCount > 0)
        row(cash, QStringLiteral("Belum Bayar"), countText(f.unpaidCount), false, QivTheme::amberDeep());

    // The card needs a non-cash total above zero, and each class an amount of its own: debit 50000
    // and QRIS 20000 with the rest at zero give two rows.
    if (f.sales.nonCash() > 0) {
        QWidget *nonCash = card(QStringLiteral("Non-Tunai"), QivTheme::blue());
        const std::pair<const char *, double> classes[] = { { "Debit", f.sales.debit }, { "Kredit", f.sales.credit },
            { "Transfer", f.sales.transfer }, { "QRIS", f.sales.qris }, { "Lainnya", f.sales.other } };
        for (const auto &[caption, amount] : classes) {
            if (amount > 0)
                row(nonCash, QString::fromLatin1(caption), rupiah(amount));
        }
    }

    if (!f.productSales.isEmpty()) {
        // The number in the title comes from itemsSold and not from the rows below, since
        // shownProducts() decides which products are listed.
        QWidget *sold = card(QStringLiteral("Produk Terjual (%1 item)").arg(f.itemsSold), QivTheme::amberDeep());
        sold->setObjectName(QStringLiteral("closeShiftProducts"));
        for (const ClosingFigures::Product &product : ClosingScreenRules::shownProducts(f.productSales)) {
            row(sold, QStringLiteral("%1 x%2").arg(product.name).arg(product.qty), rupiah(double(product.total)));
            // An extra shows its name and quantity but no amount, so its value label stays empty.
            for (const auto &[name, qty] : product.extras)
                row(sold, QStringLiteral("+ %1 x%2").arg(name).arg(qty), QString(), false, QivTheme::textSecondary());
        }
        // Stands for the products not listed above: with 3 left over the line reads "+3 produk
        // lainnya", and with none it is not made.
        if (const int more = ClosingScreenRules::moreProducts(f.productSales); more > 0) {
            auto *line = new QLabel(QStringLiteral("+%1 produk lainnya").arg(more), sold);
            line->setObjectName(QStringLiteral("closeShiftMoreProducts"));
            QivTheme::setRole(line, QivTheme::Role::Caption);
            sold->layout()->addWidget(line);
        }
    }

    if (!f.refundedProducts.isEmpty()) {
        // Refunded products are all listed, without the selection applied to the sold ones.
        QWidget *refunded = card(QStringLiteral("Produk Direfund"), QivTheme::danger());
        for (const ClosingFigures::Product &product : f.refundedProducts)
            row(refunded, QStringLiteral("%1 x%2").arg(product.name).arg(product.qty), rupiah(double(product.total)),
                false, QivTheme::danger());
    }
    // Takes up the spare height, so the cards stay together at the top of a tall panel.
    m_column->addStretch(1);
}

// Adds the box to the panel at once and returns it, so the caller can fill it through row(). The
// heading is already in the box's layout, which puts later rows beneath it.
QWidget *CloseShiftFiguresPanel::card(const QString &title, const QColor &accent)
{
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("closeShiftCard"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QivTheme::css(
        QStringLiteral("#closeShiftCard { background: white; border: 1px solid @border; border-radius: 12px; }")));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    auto *heading = new QHBoxLayout;
    auto *dot = new QLabel(box);
    dot->setFixedSize(10, 10);
    // A radius of half the 10 pixel side turns the square label into a round dot.
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(accent.name()));
    auto *label = new QLabel(title, box);
    label->setObjectName(QStringLiteral("cardTitle"));
    QivTheme::setRole(label, QivTheme::Role::Title, QivTheme::FontSize::Base);
    heading->addWidget(dot);
    heading->addWidget(label, 1);
    column->addLayout(heading);
    m_column->addWidget(box);
    return box;
}

// Appends to box->layout(), so the box must have its layout before the first call. Both labels are
// named after the caption, and captions can repeat on the panel ("Belum Bayar" is in the summary
// and in the cash card), so a lookup by name should start from the right box. The returned line
// lets the caller name the whole row.
QWidget *CloseShiftFiguresPanel::row(
    QWidget *box, const QString &caption, const QString &value, bool bold, const std::optional<QColor> &valueColour)
{
    auto *line = new QWidget(box);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *left = new QLabel(caption, line);
    left->setObjectName(QStringLiteral("caption_") + caption);
    QivTheme::setRole(left, QivTheme::Role::Caption);
    left->setWordWrap(true);
    auto *right = new QLabel(value, line);
    right->setObjectName(QStringLiteral("value_") + caption);
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QString style = QStringLiteral("color: %1;").arg((valueColour ? *valueColour : QivTheme::textOnSurface()).name());
    if (bold)
        style += QStringLiteral(" font-weight: 700;");
    right->setStyleSheet(style);
    // The caption takes the remaining width and wraps there, while the value keeps the width it
    // needs.
    layout->addWidget(left, 1);
    layout->addWidget(right);
    box->layout()->addWidget(line);
    return line;
}
