/*
 * Builds the bar above the transaction history and keeps it in step with a state handed in from
 * outside. A click or an edit changes no filter here: it leaves as a signal carrying the chosen
 * key or text, and highlights, badge, arrows and open panels change once the owner answers with
 * setState. The small tables at the top pair each filter key with its visible label, and those
 * keys both travel in the signals and are compared with the incoming state. Construction makes all
 * widgets first and then runs setState once, so first drawing and later updates share one path.
 */
#include "features/transactions/history_header.h"

#include "ui/widgets/qiv_combo_box.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_spinner.h"
#include "ui/widgets/qiv_theme.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Pairs of key and label, in the order shown. The key is sent by presetChosen and compared with
// State::preset, so the two must match exactly. "custom" is deliberately absent: that chip is
// built separately because it asks for dates instead of choosing a preset.
const QList<std::pair<QString, QString>> &presetChips()
{
    static const QList<std::pair<QString, QString>> chips { { QStringLiteral("today"), QStringLiteral("Hari Ini") },
        { QStringLiteral("7d"), QStringLiteral("7 Hari") }, { QStringLiteral("1m"), QStringLiteral("1 Bulan") },
        { QStringLiteral("3m"), QStringLiteral("3 Bulan") } };
    return chips;
}

// The key is what orderTypeChosen sends and what setState compares with the filters' orderType;
// changing a label is harmless, while changing a key must be matched wherever the filters are
// read.
const QList<std::pair<QString, QString>> &typeChips()
{
    static const QList<std::pair<QString, QString>> chips { { QStringLiteral("all"), QStringLiteral("Semua") },
        { QStringLiteral("dine_in"), QStringLiteral("Meja") },
        { QStringLiteral("takeaway"), QStringLiteral("Bungkus") },
        { QStringLiteral("online"), QStringLiteral("Online") } };
    return chips;
}

// The keys become the combo box's item data. "all" comes first, so it is the entry selected once
// the box is filled, before any state is applied.
const QList<std::pair<QString, QString>> &statusChoices()
{
    static const QList<std::pair<QString, QString>> choices { { QStringLiteral("all"), QStringLiteral("Semua Status") },
        { QStringLiteral("completed"), QStringLiteral("Selesai") },
        { QStringLiteral("voided"), QStringLiteral("Void") },
        { QStringLiteral("refunded"), QStringLiteral("Refund") } };
    return choices;
}

// Puts a row of chips in a strip that scrolls horizontally when the window is too narrow for it.
// The row must not yet belong to a widget: setLayout hands it to the inner widget, which also
// becomes parent of the chips in it, and the scroll area then owns that inner widget.
QWidget *sideways(QWidget *parent, QLayout *row)
{
    auto *scroll = new QScrollArea(parent);
    // Lets the inner widget grow to the strip's full width, so the stretch at the end of a row can
    // push its chips to the left.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(44);
    QivTheme::setRole(scroll, QivTheme::Role::ClearScroll);
    auto *inner = new QWidget(scroll);
    inner->setLayout(row);
    scroll->setWidget(inner);
    return scroll;
}

} // namespace

HistoryHeader::HistoryHeader(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("historyHeader"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 4);
    column->setSpacing(8);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_searchToggle = new QPushButton(this);
    m_searchToggle->setObjectName(QStringLiteral("searchToggle"));
    m_searchToggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_searchToggle->setIcon(QivIcons::iconAtBothDensities([](qreal dpr) {
        return QivIcons::strokeCanvas(
            18, dpr, QivTheme::textSecondary(), [](QPainter &p) { QivIcons::drawGlyph(p, QivIcons::Glyph::Search); });
    }));
    row->addWidget(m_searchToggle, 1);

    m_filterToggle = new QPushButton(this);
    m_filterToggle->setObjectName(QStringLiteral("filterToggle"));
    auto *filterRow = new QHBoxLayout(m_filterToggle);
    filterRow->setContentsMargins(10, 0, 10, 0);
    filterRow->setSpacing(4);
    auto *filterText = new QLabel(QStringLiteral("Filter"), m_filterToggle);
    // The labels lie on top of the button, so without this a click on the text, badge or arrow
    // would land on the label rather than the button.
    filterText->setAttribute(Qt::WA_TransparentForMouseEvents);
    filterRow->addWidget(filterText);
    m_filterBadge = new QLabel(m_filterToggle);
    m_filterBadge->setObjectName(QStringLiteral("filterBadge"));
    m_filterBadge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_filterBadge->setStyleSheet(QivTheme::css(QStringLiteral("background: @primary; color: @onPrimary; border-radius: "
                                                              "@radiusBadge; padding: 1px 5px; font-size: @fontXxs;")));
    filterRow->addWidget(m_filterBadge);
    auto *arrow = new QLabel(QStringLiteral("▾"), m_filterToggle);
    arrow->setObjectName(QStringLiteral("filterArrow"));
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    filterRow->addWidget(arrow);
    // A push button sizes itself from its own text and icon, not from a layout placed inside it.
    // This one has no text of its own, so the minimum reserves room for the labels.
    m_filterToggle->setMinimumSize(96, 40);
    row->addWidget(m_filterToggle);

    m_dateButton = new QPushButton(this);
    m_dateButton->setObjectName(QStringLiteral("dateButton"));
    m_dateButton->setIcon(QivIcons::icon(QivIcons::Shape::History, QivTheme::textSecondary(), 18));
    row->addWidget(m_dateButton);

    m_clearRange = new QToolButton(this);
    m_clearRange->setObjectName(QStringLiteral("clearRangeButton"));
    m_clearRange->setIcon(QivIcons::icon(QivIcons::Shape::Close, QivTheme::textSecondary(), 14));
    m_clearRange->setAutoRaise(true);
    row->addWidget(m_clearRange);

    m_download = new QPushButton(QStringLiteral("Download"), this);
    m_download->setObjectName(QStringLiteral("downloadButton"));
    m_download->setIcon(QivIcons::icon(QivIcons::Shape::Upload, QivTheme::onPrimary(), 18));
    m_download->setStyleSheet(
        QivTheme::css(QStringLiteral("QPushButton { background: @primary; color: @onPrimary; border: none; "
                                     "border-radius: @radiusButton; padding: 9px 14px;"
                                     " font-weight: 600; } QPushButton:disabled { background: @primaryMuted; }")));
    row->addWidget(m_download);
    column->addLayout(row);

    m_search = new QPlainTextEdit(this);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(
        QStringLiteral("Cari no. pesanan, pelanggan, meja, kasir...\n(Bisa menggunakan multi-baris)"));
    // The field holds two to four lines of text plus 16 pixels; with a line spacing of 15 that is
    // 46 to 76 pixels. Two is the least because the placeholder itself has two lines.
    const int line = m_search->fontMetrics().lineSpacing();
    m_search->setMinimumHeight(2 * line + 16);
    m_search->setMaximumHeight(4 * line + 16);
    m_search->setStyleSheet(QivTheme::css(QStringLiteral(
        "QPlainTextEdit { background: @inputFill; border: 1px solid @border; border-radius: @radiusButton; }")));
    m_search->hide();
    column->addWidget(m_search);

    m_panel = buildFilterPanel();
    m_panel->hide();
    column->addWidget(m_panel);

    for (QPushButton *button : { m_searchToggle, m_filterToggle, m_dateButton })
        button->setCursor(Qt::PointingHandCursor);
    connect(m_searchToggle, &QPushButton::clicked, this, &HistoryHeader::searchToggled);
    connect(m_filterToggle, &QPushButton::clicked, this, &HistoryHeader::filterToggled);
    connect(m_dateButton, &QPushButton::clicked, this, &HistoryHeader::dateRequested);
    connect(m_clearRange, &QToolButton::clicked, this, &HistoryHeader::clearRangeRequested);
    connect(m_download, &QPushButton::clicked, this, &HistoryHeader::downloadRequested);
    // Goes out on each edit with the whole text, without any delay. setState blocks this signal
    // while it writes the field, so the owner hears about typing but not about its own updates.
    connect(m_search, &QPlainTextEdit::textChanged, this, [this] { Q_EMIT searchChanged(m_search->toPlainText()); });
    // Must come last: it touches the chips, combo box and labels created above, and gives the
    // chips and toggles their first style sheet. Because it passes m_state itself, the panel never
    // counts as newly opened here and no fade runs.
    setState(m_state);
}

// Returns a button without parent or style. The caller has to add it to a row, which gives it an
// owner through sideways(), and to keep a pointer so that setState can highlight it.
QPushButton *HistoryHeader::chip(const QString &objectName, const QString &label)
{
    auto *button = new QPushButton(label);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Fills m_presetChips, m_customChip, m_typeChips and m_status, which setState uses without null
// checks, so it has to run before the first setState.
QWidget *HistoryHeader::buildFilterPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("filterPanel"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto *dates = new QHBoxLayout;
    dates->setContentsMargins(0, 0, 0, 0);
    for (const auto &entry : presetChips()) {
        // A copy of the key, captured by value, so each chip's handler keeps its own after the
        // loop has moved on.
        const QString preset = entry.first;
        QPushButton *button = chip(QStringLiteral("presetChip_") + preset, entry.second);
        connect(button, &QPushButton::clicked, this, [this, preset] { Q_EMIT presetChosen(preset); });
        m_presetChips.insert(preset, button);
        dates->addWidget(button);
    }
    m_customChip = chip(QStringLiteral("customRangeChip"), QStringLiteral("Pilih Tanggal"));
    m_customChip->setIcon(QivIcons::icon(QivIcons::Shape::History, QivTheme::textSecondary(), 16));
    // Sends the same signal as the date button. The chip lights up only when a state arrives with
    // preset "custom", so dismissing a date choice without a new state leaves the highlight where
    // it was.
    connect(m_customChip, &QPushButton::clicked, this, &HistoryHeader::dateRequested);
    dates->addWidget(m_customChip);
    dates->addStretch();
    column->addWidget(sideways(panel, dates));

    auto *types = new QHBoxLayout;
    types->setContentsMargins(0, 0, 0, 0);
    for (const auto &entry : typeChips()) {
        const QString value = entry.first;
        QPushButton *button = chip(QStringLiteral("typeChip_") + value, entry.second);
        connect(button, &QPushButton::clicked, this, [this, value] { Q_EMIT orderTypeChosen(value); });
        m_typeChips.insert(value, button);
        types->addWidget(button);
    }
    m_status = new QivComboBox(panel);
    m_status->setObjectName(QStringLiteral("statusFilter"));
    for (const auto &[value, label] : statusChoices())
        m_status->addItem(label, value);
    // activated fires when the user picks an entry, not when setCurrentIndex is called, so
    // applying a state does not come back as a choice. An entry without data counts as "all".
    connect(m_status, &QComboBox::activated, this, [this](int index) {
        const QString value = m_status->itemData(index).toString();
        Q_EMIT statusChosen(value.isEmpty() ? QStringLiteral("all") : value);
    });
    types->addWidget(m_status);
    types->addStretch();
    column->addWidget(sideways(panel, types));
    return panel;
}

// Both sheets name QPushButton as selector, so the border and background stay on the button and do
// not spread to the labels inside the filter toggle.
void HistoryHeader::highlight(QWidget *button, bool on)
{
    const QString sheet = QivTheme::css(on ? QStringLiteral("QPushButton { background: @primaryFill; color: @primary;"
                                                            " border: 1px solid @primary; border-radius: @radiusButton;"
                                                            " padding: 8px 12px; font-weight: 600; }")
                                           : QStringLiteral("QPushButton { background: @surface; color: @textStrong;"
                                                            " border: 1px solid @border; border-radius: @radiusButton;"
                                                            " padding: 8px 12px; }"));
    // Setting a sheet restyles the button even when it is the same one, and
    // every tap sets the state of every button.
    if (button->styleSheet() != sheet)
        button->setStyleSheet(sheet);
}

// Applies a complete state: whatever the passed state says replaces the previous one, so callers
// hand over all fields and not just the changed one. Signals of the search field and combo box are
// held back while they are set, which keeps an update from triggering another.
void HistoryHeader::setState(const State &state)
{
    // Has to be worked out before m_state is overwritten. Going from closed to open gives true; a
    // chip tapped while the panel is already open gives false, so the panel does not fade in again
    // on each update.
    const bool panelOpens = state.filterOpen && !m_state.filterOpen;
    m_state = state;
    const HistoryFilters::Filters &f = state.filters;

    m_searchToggle->setText(
        HistoryFilters::searchToggleText(f.search) + (state.searchOpen ? QStringLiteral(" ▴") : QStringLiteral(" ▾")));
    highlight(m_searchToggle, state.searchOpen);
    m_search->setVisible(state.searchOpen);
    // Writing the text moves the cursor to the start and drops the undo history, so the field is
    // left alone when it already holds the text, as it does when the user's own typing comes back
    // in the state.
    if (m_search->toPlainText() != f.search) {
        const QSignalBlocker quiet(m_search);
        m_search->setPlainText(f.search);
    }

    const QString badge = HistoryFilters::presetBadge(state.preset);
    m_filterBadge->setText(badge);
    m_filterBadge->setVisible(!badge.isEmpty());
    // "today" counts as the resting choice, so the toggle lights up for any other preset, which
    // shows that a filter applies even while the panel is closed.
    highlight(m_filterToggle, state.preset != QLatin1String("today"));
    // The arrow has no member of its own and is found by the object name given in the constructor;
    // the two names must stay equal.
    if (auto *arrow = m_filterToggle->findChild<QLabel *>(QStringLiteral("filterArrow")))
        arrow->setText(state.filterOpen ? QStringLiteral("▴") : QStringLiteral("▾"));

    // A range with just one end set does not count: the date button stays plain and the clear
    // button hidden until both are there.
    const bool bothBounds = f.range.start && f.range.end;
    m_dateButton->setText(HistoryFilters::dateButtonText(f.range));
    highlight(m_dateButton, bothBounds);
    m_clearRange->setVisible(bothBounds);

    // A disabled button emits no clicks, so a second download cannot be requested from here while
    // one is running.
    m_download->setEnabled(!state.downloading);
    m_download->setText(state.downloading ? QStringLiteral("Mengunduh...") : QStringLiteral("Download"));
    QivSpinner::setBusy(m_download, m_downloadSpin, state.downloading, QivTheme::onPrimary(),
        QivIcons::icon(QivIcons::Shape::Upload, QivTheme::onPrimary(), 18), 18);

    // Presets exclude one another because each chip compares its key with the single value in the
    // state. With "custom" no key matches, so all of these go plain and the custom chip lights up
    // instead.
    for (auto it = m_presetChips.cbegin(); it != m_presetChips.cend(); ++it)
        highlight(it.value(), it.key() == state.preset);
    highlight(m_customChip, state.preset == QLatin1String("custom"));
    for (auto it = m_typeChips.cbegin(); it != m_typeChips.cend(); ++it)
        highlight(it.value(), it.key() == f.orderType);
    const int statusIndex = m_status->findData(f.status);
    // findData gives -1 for a status the box does not list, and the shown entry then stays as it
    // was. For "voided" it gives 2, the third entry.
    if (statusIndex >= 0 && statusIndex != m_status->currentIndex()) {
        const QSignalBlocker quiet(m_status);
        m_status->setCurrentIndex(statusIndex);
    }

    m_panel->setVisible(state.filterOpen);
    if (panelOpens) {
        auto *fade = new QGraphicsOpacityEffect(m_panel);
        // The panel takes ownership of the effect and deletes the one it had before.
        m_panel->setGraphicsEffect(fade);
        auto *animation = new QPropertyAnimation(fade, "opacity", m_panel);
        animation->setDuration(250);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        // Removing the effect once the fade ends also deletes it, and the panel paints directly
        // again instead of through an offscreen image.
        connect(animation, &QPropertyAnimation::finished, m_panel, [this] { m_panel->setGraphicsEffect(nullptr); });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
}
