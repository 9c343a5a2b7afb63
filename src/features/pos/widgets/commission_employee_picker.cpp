/*
 * Lets the user choose an employee for a product's commission, or skip it. showDialog puts the
 * picker in a modal dialog; the constructor shows a busy page and queues load, which reads the
 * groups and either builds one tile per offer or skips when there are none. selectOffer keeps the
 * choice as an index shared by m_offers and m_tiles. confirm and skip both end through closeHost,
 * whose m_done flag lets only the first ending run its callback.
 */
#include "features/pos/widgets/commission_employee_picker.h"

#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_modal_barrier.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"
#include "utils/log.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The first character stands in for a picture: "  budi" gives "B", and a blank name gives "?".
QString pickerInitial(const QString &name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("?") : trimmed.left(1).toUpper();
}

} // namespace

// Builds the loading page only and reads nothing yet. groupsFor is later called without a test, so
// it must hold a function; onSelected and onSkip may be empty.
CommissionEmployeePicker::CommissionEmployeePicker(GroupsFor groupsFor, QString productId, QString productName,
    double price, bool isMandatory, OnSelected onSelected, std::function<void()> onSkip, QWidget *parent)
    : QFrame(parent),
      m_groupsFor(std::move(groupsFor)),
      m_productId(std::move(productId)),
      m_productName(std::move(productName)),
      m_price(price),
      m_mandatory(isMandatory),
      m_onSelected(std::move(onSelected)),
      m_onSkip(std::move(onSkip))
{
    setObjectName(QStringLiteral("commissionPicker"));
    // One sheet on the picker matches children by object name, so it also styles the widgets that
    // buildOffers adds later. Renaming one of them there loses its style.
    setStyleSheet(QivTheme::css(QStringLiteral("#commissionBody { background: @surface; }"
                                               "QPushButton#commissionSave { background: @primary; color: white;"
                                               " border: none; border-radius: @radiusChip; padding: 0 18px;"
                                               " font-weight: 700; }"
                                               "QPushButton#commissionSave:disabled { background: @borderStrong; }"
                                               "QPushButton#commissionClose { background: @error; color: white;"
                                               " border: none; border-radius: @radiusChip; font-size: @fontXl;"
                                               " font-weight: 700; }"
                                               "QPushButton#commissionClose:disabled { background: @border;"
                                               " color: @textFaint; }"
                                               "#commissionMandatoryBadge { background: @dangerSoft; color: @danger;"
                                               " border-radius: @radiusBadge; padding: 1px 8px; font-size: @fontXs;"
                                               " font-weight: 700; }"
                                               "QPushButton#commissionEmployeeTile { text-align: left;"
                                               " padding: 6px 10px; background: white; border: 1.5px solid @border;"
                                               " border-radius: @radiusButton; color: @textOnSurface; }"
                                               "QPushButton#commissionEmployeeTile:checked { background: @primaryTint;"
                                               " border-color: @primary; }"
                                               "#commissionEmployeePickerPrice { font-size: @fontMd; color: @primary;"
                                               " font-weight: 600; }")));
    setAttribute(Qt::WA_StyledBackground);
    QivTheme::setRole(this, QivTheme::Role::DialogCard);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    root->addWidget(m_pages);
    auto *loading = new QWidget(m_pages);
    loading->setFixedHeight(200);
    auto *loadingLayout = new QVBoxLayout(loading);
    auto *progress = new QProgressBar(loading);
    progress->setObjectName(QStringLiteral("commissionLoading"));
    // An equal minimum and maximum of 0 turns the bar into a busy indicator without a percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(120);
    loadingLayout->addWidget(progress, 0, Qt::AlignCenter);
    m_pages->addWidget(loading);
    // Loading starts once the panel is in its dialog, like a read that is
    // not waited for.
    QTimer::singleShot(0, this, &CommissionEmployeePicker::load);
}

// Returns at once, since open() does not wait; the outcome arrives through the callbacks. The
// dialog deletes itself when closed, so the returned pointer is good only until then.
QDialog *CommissionEmployeePicker::showDialog(QWidget *context, GroupsFor groupsFor, const QString &productId,
    const QString &productName, double price, bool isMandatory, OnSelected onSelected, std::function<void()> onSkip)
{
    auto *dialog = new QivModalBarrier(context);
    dialog->setObjectName(QStringLiteral("commissionPickerDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMaxCardWidth(kMaxWidth);
    dialog->setSideMargin(20);
    // A mandatory choice cannot be left by a click beside the card or by going back.
    dialog->setBarrierDismissible(!isMandatory);
    dialog->setBackDismissible(!isMandatory);
    dialog->setCard(new CommissionEmployeePicker(
        std::move(groupsFor), productId, productName, price, isMandatory, std::move(onSelected), std::move(onSkip)));
    dialog->open();
    return dialog;
}

void CommissionEmployeePicker::load()
{
    // The read runs on this thread, and the loading page stays up until it returns. A failure is
    // only logged and leaves m_offers empty, so it ends like a product without offers: as a skip,
    // even when the choice is mandatory.
    Result<QList<CommissionGroup>> groups = m_groupsFor(m_productId);
    if (!groups)
        QIV_DEBUG("Commission") << "_load error: " + groups.errorMessage();
    else
        m_offers = CommissionRules::offers(groups.value());
    m_loading = false;
    // The skip is queued, so loaded() goes out while the panel still exists. With the picker as
    // context object, the queued call is dropped if the picker is deleted first.
    if (m_offers.isEmpty()) {
        // Never an empty dialog: it goes away on its own, as a skip.
        QTimer::singleShot(0, this, [this] {
            if (!m_done)
                skip();
        });
        // A blank page at index 1 replaces the busy bar, which sits at index 0, for the moment
        // until the dialog closes.
        m_pages->addWidget(new QWidget(m_pages));
        m_pages->setCurrentIndex(1);
        Q_EMIT loaded();
        return;
    }
    buildOffers();
    Q_EMIT loaded();
}

// Called by load once there is at least one offer. It adds the real page behind the loading page
// and then switches to it; running it twice would append a second set of tiles to m_tiles and
// break the match with m_offers.
void CommissionEmployeePicker::buildOffers()
{
    m_ready = new QWidget(m_pages);
    auto *column = new QVBoxLayout(m_ready);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QWidget(m_ready);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 12, 12, 12);
    auto *title = new QLabel(QStringLiteral("Detail Produk"), header);
    QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Xl);
    headerRow->addWidget(title, 1);
    m_save = new QPushButton(QStringLiteral("Simpan"), header);
    m_save->setObjectName(QStringLiteral("commissionSave"));
    m_save->setFixedHeight(36);
    // Nothing is selected yet; selectOffer turns it on.
    m_save->setEnabled(false);
    connect(m_save, &QPushButton::clicked, this, &CommissionEmployeePicker::confirm);
    headerRow->addWidget(m_save);
    m_close = new QPushButton(header);
    m_close->setObjectName(QStringLiteral("commissionClose"));
    m_close->setFixedSize(36, 36);
    // The icon's colour is fixed when it is made, so it is chosen to suit the button's state,
    // which does not change afterwards.
    m_close->setIcon(QivIcons::icon(QivIcons::Shape::Close, m_mandatory ? QivTheme::textFaint() : Qt::white, 18));
    m_close->setIconSize(QSize(18, 18));
    m_close->setEnabled(!m_mandatory);
    connect(m_close, &QPushButton::clicked, this, &CommissionEmployeePicker::skip);
    headerRow->addWidget(m_close);
    column->addWidget(header);

    auto *scroll = new QScrollArea(m_ready);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("commissionBody"));
    auto *content = new QVBoxLayout(body);
    content->setContentsMargins(16, 8, 16, 16);
    content->setSpacing(8);
    auto *name = new QLabel(m_productName, body);
    name->setObjectName(QStringLiteral("commissionProductName"));
    name->setWordWrap(true);
    QivTheme::setRole(name, QivTheme::Role::Title, QivTheme::FontSize::Lg);
    content->addWidget(name);
    auto *price = new QLabel(CurrencyFormatter::format(m_price), body);
    price->setObjectName(QStringLiteral("commissionEmployeePickerPrice"));
    content->addWidget(price);
    auto *caption = new QHBoxLayout;
    auto *choose = new QLabel(QStringLiteral("Pilih Karyawan"), body);
    QivTheme::setRole(choose, QivTheme::Role::Title, QivTheme::FontSize::Base);
    caption->addWidget(choose);
    if (m_mandatory) {
        auto *badge = new QLabel(QStringLiteral("Wajib"), body);
        badge->setObjectName(QStringLiteral("commissionMandatoryBadge"));
        caption->addWidget(badge);
    }
    caption->addStretch(1);
    content->addLayout(caption);
    m_grid = new QGridLayout;
    m_grid->setSpacing(12);
    for (int i = 0; i < m_offers.size(); ++i) {
        const CommissionGroupEmployee &employee = m_offers.at(i).employee;
        // Initial, name and role are one button text, with spaces to indent the role on its second
        // line. selectOffer writes this text again, so both places have to keep the same form.
        QString text = pickerInitial(employee.name) + QStringLiteral("   ") + employee.name;
        if (!employee.role.isEmpty())
            text += QLatin1Char('\n') + QStringLiteral("      ") + employee.role;
        auto *tile = new QPushButton(text, body);
        tile->setObjectName(QStringLiteral("commissionEmployeeTile"));
        tile->setCheckable(true);
        tile->setMinimumHeight(56);
        // i is captured by value, so each tile keeps its own index into m_offers.
        connect(tile, &QPushButton::clicked, this, [this, i] { selectOffer(i); });
        // Two per row: offer 3 goes to row 1, column 1.
        m_grid->addWidget(tile, i / 2, i % 2);
        m_tiles.append(tile);
    }
    // Equal stretch shares the spare width evenly between the two columns.
    m_grid->setColumnStretch(0, 1);
    m_grid->setColumnStretch(1, 1);
    content->addLayout(m_grid);
    // The button exists only for an optional choice; with a mandatory one m_skip is not set here.
    if (!m_mandatory) {
        m_skip = new QPushButton(QStringLiteral("Lewati (tanpa komisi)"), body);
        m_skip->setObjectName(QStringLiteral("commissionSkip"));
        m_skip->setFixedHeight(42);
        m_skip->setStyleSheet(QivTheme::css(
            QStringLiteral("QPushButton { background: white; color: @textSecondary;"
                           " border: 1px solid @borderStrong; border-radius: 10px; font-weight: 600; }")));
        connect(m_skip, &QPushButton::clicked, this, &CommissionEmployeePicker::skip);
        content->addWidget(m_skip);
    }
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    m_pages->addWidget(m_ready);
    m_pages->setCurrentWidget(m_ready);
    // The new page has another size than the 200 px loading page, so the layout around the picker
    // is told to ask again.
    updateGeometry();
}

std::optional<qint64> CommissionEmployeePicker::selectedEmployeeId() const
{
    // A negative index means that nothing is chosen; selectOffer stores only indexes that lie
    // within m_offers.
    if (m_selected < 0)
        return std::nullopt;
    return m_offers.at(m_selected).employee.id;
}

void CommissionEmployeePicker::selectOffer(int index)
{
    if (index < 0 || index >= m_offers.size())
        return;
    m_selected = index;
    // Every tile is written again, which also takes the tick off the one chosen before. Checking
    // is set by hand as well: a click on the chosen tile would switch it off, and this puts it
    // back on.
    for (int i = 0; i < m_tiles.size(); ++i) {
        m_tiles.at(i)->setChecked(i == index);
        const QString &name = m_offers.at(i).employee.name;
        const QString &role = m_offers.at(i).employee.role;
        QString text
            = (i == index ? QStringLiteral("✓ ") : QString()) + pickerInitial(name) + QStringLiteral("   ") + name;
        if (!role.isEmpty())
            text += QLatin1Char('\n') + QStringLiteral("      ") + role;
        m_tiles.at(i)->setText(text);
    }
    // Save stays on from here, as a choice can be changed but not taken back.
    m_save->setEnabled(true);
}

// Closes the nearest QDialog above the picker and says whether there was one. Without a dialog the
// picker still counts as finished.
bool CommissionEmployeePicker::closeHost()
{
    // Set before done(), so that anything set off by closing finds the picker already finished and
    // cannot end it a second time.
    m_done = true;
    for (QWidget *parent = parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto *dialog = qobject_cast<QDialog *>(parent)) {
            // A mandatory dialog refuses reject(); the picker's own ending
            // closes it all the same.
            dialog->done(QDialog::Rejected);
            return true;
        }
    }
    return false;
}

// Does nothing without a selection or after an earlier ending, so a second click cannot report
// twice.
void CommissionEmployeePicker::confirm()
{
    if (m_selected < 0 || m_done)
        return;
    // Offer and callback are copied first because closing sets off the dialog's deletion, and the
    // picker goes with it. After closeHost no member is used.
    const CommissionRules::Offer offer = m_offers.at(m_selected);
    const OnSelected onSelected = m_onSelected;
    closeHost();
    // Called after the dialog has closed, so the callback may open another one. Calling an empty
    // std::function would throw, hence the test.
    if (onSelected)
        onSelected(offer.group, offer.employee);
}

// Serves the close button, the skip button and the case without offers. It does not look at
// m_mandatory: those buttons are disabled or left out when a choice is required, while a picker
// without offers must still be able to close.
void CommissionEmployeePicker::skip()
{
    if (m_done)
        return;
    // Copied before closing for the same reason as in confirm.
    const std::function<void()> onSkip = m_onSkip;
    closeHost();
    if (onSkip)
        onSkip();
}
