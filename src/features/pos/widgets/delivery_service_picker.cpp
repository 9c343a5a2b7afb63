/*
 * Offers a list of delivery services as rows and reports the chosen one together with an optional
 * free text. Nothing is chosen at first, so the text field and the create button stay hidden;
 * pressing a row records its index and redraw() reveals them and marks the row. create() closes
 * the dialog and then calls the callback, while the close button rejects without calling it. An
 * index means the same entry in the service list and in the row list, so both must keep the same
 * order.
 */
#include "features/pos/widgets/delivery_service_picker.h"

#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QColor kDeliveryGreen = QivTheme::emerald();
}

DeliveryServicePicker::DeliveryServicePicker(QWidget *context, QList<DeliveryServiceRecord> services, Chosen onChosen)
    : QivModalBarrier(context), m_services(std::move(services)), m_onChosen(std::move(onChosen))
{
    setObjectName(QStringLiteral("deliveryServicePicker"));
    setMaxCardWidth(kWidth);

    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("deliveryPickerCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    QivTheme::setRole(card, QivTheme::Role::DialogCard);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(22, 18, 22, 20);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Pilih Layanan Ojek Online"), card);
    title->setObjectName(QStringLiteral("deliveryPickerTitle"));
    title->setFont(QivTheme::textFont(16, QFont::Bold));
    header->addWidget(title, 1);
    auto *close = new QToolButton(card);
    close->setObjectName(QStringLiteral("deliveryPickerClose"));
    close->setAutoRaise(true);
    close->setIcon(QivIcons::icon(QivIcons::Shape::Close, QivTheme::textSecondary(), 20));
    connect(close, &QToolButton::clicked, this, [this] { done(Rejected); });
    header->addWidget(close);
    column->addLayout(header);
    auto *hint = new QLabel(QStringLiteral("Harga produk akan disesuaikan otomatis"), card);
    QivTheme::setRole(hint, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
    column->addWidget(hint);

    // Rows are added in service order, and each click handler captures its index rather than a
    // record. That stays valid because m_services is not changed after construction. All rows
    // share one object name, so only the index tells them apart.
    for (int i = 0; i < m_services.size(); ++i) {
        auto *row = new QPushButton(QStringLiteral("🛵  ") + m_services.at(i).name, card);
        row->setObjectName(QStringLiteral("deliveryServiceRow"));
        row->setMinimumHeight(46);
        row->setCursor(Qt::PointingHandCursor);
        connect(row, &QPushButton::clicked, this, [this, i] { chooseService(i); });
        column->addWidget(row);
        m_rows.append(row);
    }

    // Label, field and button share one container so that redraw() can show or hide them with a
    // single call.
    m_ordererSection = new QWidget(card);
    auto *orderer = new QVBoxLayout(m_ordererSection);
    orderer->setContentsMargins(0, 6, 0, 0);
    orderer->setSpacing(8);
    auto *label = new QLabel(QStringLiteral("Nama Pemesan / Kode Pesanan (opsional)"), m_ordererSection);
    label->setFont(QivTheme::textFont(13, QFont::DemiBold));
    orderer->addWidget(label);
    m_orderer = new QLineEdit(m_ordererSection);
    m_orderer->setObjectName(QStringLiteral("deliveryOrderer"));
    m_orderer->setPlaceholderText(QStringLiteral("cth: Andi / GF-123"));
    m_orderer->setMinimumHeight(42);
    orderer->addWidget(m_orderer);
    auto *create = new QPushButton(QStringLiteral("Buat Pesanan"), m_ordererSection);
    create->setObjectName(QStringLiteral("deliveryCreate"));
    create->setFixedHeight(46);
    create->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                         " border-radius: 10px; font-weight: 700; font-size: 14px; }")
                              .arg(kDeliveryGreen.name()));
    connect(create, &QPushButton::clicked, this, &DeliveryServicePicker::create);
    orderer->addWidget(create);
    column->addWidget(m_ordererSection);

    setCard(card);
    redraw();
}

QStringList DeliveryServicePicker::serviceNames() const
{
    QStringList names;
    for (const DeliveryServiceRecord &service : m_services)
        names << service.name;
    return names;
}

// An index outside the list is ignored and keeps the current choice: with three services, 3 and -1
// do nothing. Choosing another row later moves the mark but leaves the text already typed.
void DeliveryServicePicker::chooseService(int index)
{
    if (index < 0 || index >= m_services.size())
        return;
    m_chosen = index;
    // Runs before the focus call because the field sits in a section that is hidden until a
    // service has been chosen.
    redraw();
    m_orderer->setFocus();
}

// Does nothing without a choice, and nothing once the dialog is no longer visible, so a second
// press after closing cannot report the order twice.
void DeliveryServicePicker::create()
{
    if (!m_chosen || !isVisible())
        return;
    // Record, text and callback are copied to locals first, so nothing is read from the dialog
    // after done(). The callback then runs with the picker already closed and may open something
    // else.
    const DeliveryServiceRecord service = m_services.at(*m_chosen);
    const QString text = m_orderer->text();
    const Chosen chosen = m_onChosen;
    done(Accepted);
    if (chosen)
        chosen(service, text);
}

// Restyles every row rather than just the changed one, which also clears the mark from the
// previous choice.
void DeliveryServicePicker::redraw()
{
    QColor tint = kDeliveryGreen;
    tint.setAlphaF(0.10);
    for (int i = 0; i < m_rows.size(); ++i) {
        const bool chosen = m_chosen && *m_chosen == i;
        // The tint needs the HexArgb form, because the plain name() of a colour leaves out the
        // alpha and would paint the row solid green. css() fills in the @ names first and arg()
        // then fills %1 to %3.
        m_rows.at(i)->setStyleSheet(
            QivTheme::css(QStringLiteral("QPushButton { background: %1; color: @ink; border: %2 solid %3;"
                                         " border-radius: 10px; text-align: left; padding: 0 14px;"
                                         " font-weight: 600; }"))
                .arg(chosen ? tint.name(QColor::HexArgb) : QStringLiteral("white"),
                    chosen ? QStringLiteral("1.5px") : QStringLiteral("1px"),
                    chosen ? kDeliveryGreen.name() : QivTheme::hex(QivTheme::border())));
    }
    m_ordererSection->setVisible(m_chosen.has_value());
}
