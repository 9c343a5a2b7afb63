/*
 * Builds the sheet that lists one employee's commission entries. The constructor does all the work
 * in one pass: a header from the summary row, a divider, then either a centred notice or a
 * scrolling list, and present() last. Texts and amounts come from CommissionReportRules, colours
 * and fonts from QivTheme. Neither the row nor the entries are kept, so a later reload of the
 * report leaves an open sheet as it was.
 */
#include "features/reports/commission_detail_sheet.h"

#include "services/reports/commission_report_rules.h"
#include "ui/widgets/qiv_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The height is fixed and the width is left to the layout, so the line spans the column it is put
// in.
QFrame *commissionDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    QivTheme::setRole(line, QivTheme::Role::Divider);
    return line;
}

// Title over subtitle on the left, amount on the right. The labels are children of the returned
// widget and are destroyed with it.
QWidget *commissionEntryLine(const OrderedJson &entry, QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setObjectName(QStringLiteral("commissionEntry"));
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(20, 8, 20, 8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(CommissionReportRules::entryTitle(entry), line);
    title->setObjectName(QStringLiteral("commissionEntryTitle"));
    QivTheme::setRole(title, QivTheme::Role::Label, QivTheme::FontSize::Base);
    auto *subtitle = new QLabel(CommissionReportRules::entrySubtitle(entry), line);
    subtitle->setObjectName(QStringLiteral("commissionEntrySubtitle"));
    QivTheme::setRole(subtitle, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
    // A long subtitle breaks into more lines and makes the row taller instead of asking for more
    // width.
    subtitle->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    // Stretch 1 against the amount's 0: spare width goes to the texts, which keeps the amounts at
    // the right edge.
    row->addLayout(texts, 1);
    auto *amount = new QLabel(CommissionReportRules::money(entry, "amount"), line);
    amount->setObjectName(QStringLiteral("commissionEntryAmount"));
    QivTheme::setRole(amount, QivTheme::Role::Title, QivTheme::FontSize::Base);
    row->addWidget(amount, 0, Qt::AlignVCenter);
    return line;
}

} // namespace

CommissionDetailSheet::CommissionDetailSheet(
    QWidget *context, const OrderedJson &summaryRow, const QList<OrderedJson> &entries)
    : BottomSheet(context, { kInitialHeight, kMinHeight, kMaxHeight }, QStringLiteral("commissionDetailPanel"),
        QStringLiteral("white"))
{
    setObjectName(QStringLiteral("commissionDetailSheet"));
    // No side margins on the panel, so the dividers reach both edges; the header and the entry
    // rows bring their own 20 px inset.
    panelLayout()->setContentsMargins(0, 6, 0, 0);
    panelLayout()->setSpacing(0);

    auto *header = new QWidget(panel());
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 8, 20, 12);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *name = new QLabel(CommissionReportRules::employeeName(summaryRow), header);
    name->setObjectName(QStringLiteral("commissionDetailName"));
    QivTheme::setRole(name, QivTheme::Role::Title, QivTheme::FontSize::Xxl);
    // Counts the entries handed in, while the total below is read from the summary row.
    auto *count = new QLabel(QStringLiteral("%1 transaksi komisi").arg(entries.size()), header);
    count->setObjectName(QStringLiteral("commissionDetailCount"));
    QivTheme::setRole(count, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
    names->addWidget(name);
    names->addWidget(count);
    headerRow->addLayout(names, 1);
    auto *total = new QLabel(CommissionReportRules::money(summaryRow, "total_commission"), header);
    total->setObjectName(QStringLiteral("commissionDetailTotal"));
    total->setStyleSheet(QivTheme::css(QStringLiteral("color: @primary; font-size: @fontXxl; font-weight: 700;")));
    headerRow->addWidget(total, 0, Qt::AlignVCenter);
    panelLayout()->addWidget(header);
    panelLayout()->addWidget(commissionDivider(panel()));

    if (entries.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("Tidak ada rincian"), panel());
        none->setObjectName(QStringLiteral("commissionDetailEmpty"));
        none->setAlignment(Qt::AlignCenter);
        QivTheme::setRole(none, QivTheme::Role::Caption);
        panelLayout()->addWidget(none, 1);
    } else {
        auto *scroll = new QScrollArea(panel());
        scroll->setObjectName(QStringLiteral("commissionDetailList"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        QivTheme::setRole(scroll, QivTheme::Role::WhiteScroll);
        // Created without a parent because setWidget() below hands it to the scroll area, which
        // then owns it.
        auto *list = new QWidget;
        auto *lines = new QVBoxLayout(list);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(0);
        for (int i = 0; i < entries.size(); ++i) {
            // Dividers go between rows: three entries give two, a single entry gives none.
            if (i > 0)
                lines->addWidget(commissionDivider(list));
            lines->addWidget(commissionEntryLine(entries[i], list));
        }
        // Takes up the height left under a short list, so its rows stay at the top.
        lines->addStretch();
        scroll->setWidget(list);
        panelLayout()->addWidget(scroll, 1);
    }
    present();
}
