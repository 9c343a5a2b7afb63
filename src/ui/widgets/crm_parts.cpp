/*
 * Provides the building blocks of the customer and loyalty dialogs: colour helpers, labels,
 * buttons, scrolled lists and the header and action rows of a card. The row builders connect their
 * cancel or close button to the dialog's reject() and return what the caller still has to fill or
 * connect. State is kept in the widgets themselves: setBusy() stores a button's busy state as a
 * named child bar, and isBusy() looks up the same name.
 */
#include "ui/widgets/crm_parts.h"

#include "ui/widgets/qiv_theme.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace CrmParts {

// Mixes the colour with white and returns an opaque result, so it looks the same on whatever lies
// beneath. With alpha 0.12 a channel of 200 becomes 224.4 + 24, rounded to 248. Alpha has to lie
// between 0 and 1 to keep the channels in range; the colour's own alpha is ignored.
QColor tint(const QColor &colour, qreal alpha)
{
    const auto mix = [alpha](int channel) { return int(std::round(255 * (1 - alpha) + channel * alpha)); };
    return QColor(mix(colour.red()), mix(colour.green()), mix(colour.blue()));
}

// Reads hex digits as alpha, red, green and blue. The first "#" is replaced by "FF", so "#336699"
// becomes "FF336699" and is opaque. Text without a hash is taken as it stands, its top byte being
// the alpha.
QColor colourFromHex(QString hex)
{
    const qsizetype hash = hex.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        hex.replace(hash, 1, QStringLiteral("FF"));
    bool ok = false;
    const qulonglong value = hex.toULongLong(&ok, 16);
    // Qt accepts a "0x" prefix when reading base 16, so that form is turned away separately. Empty
    // or unreadable text also yields the primary colour.
    if (!ok || hex.isEmpty() || hex.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return QivTheme::primary();
    // Keeps the lowest 32 bits, so eight digits after a hash work too: "#80336699" becomes
    // "FF80336699", and the added FF is cut off again.
    return QColor::fromRgba(QRgb(value & 0xFFFFFFFFULL));
}

Card makeCard(const QString &objectName, int radius)
{
    return DialogCard::make(objectName, radius, 16);
}

// Returns the column that holds the title, so the caller can add further lines beneath it.
QVBoxLayout *addHeader(QDialog *dialog, const Card &card, CrmIcons::Shape shape, int iconSize, const QString &title)
{
    auto *header = new QHBoxLayout;
    header->addWidget(iconLabel(shape, kAmber, iconSize, card.frame));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(titleLabel(title, card.frame, 16));
    header->addLayout(titles, 1);
    QPushButton *close = closeButton(card.frame);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    // Aligned to the top so that the button stays level with the title when more lines are added
    // to the column.
    header->addWidget(close, 0, Qt::AlignTop);
    card.column->addLayout(header);
    return titles;
}

// Returns the save button unconnected: unlike cancel, it does nothing until the caller connects
// it. The stretch factors share out the width one to two in favour of saving.
QPushButton *addCancelSaveRow(QDialog *dialog, const Card &card)
{
    auto *actions = new QHBoxLayout;
    QPushButton *cancel = outlinedButton(QStringLiteral("Batal"), QStringLiteral("cancelButton"), card.frame);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    actions->addWidget(cancel, 1);
    QPushButton *save = filledButton(QStringLiteral("Simpan"), QStringLiteral("saveButton"), card.frame);
    actions->addWidget(save, 2);
    card.column->addLayout(actions);
    return save;
}

// Works like addCancelSaveRow(), but the leading stretch pushes both buttons to the right at their
// own widths. The confirm button is likewise left for the caller to connect.
QPushButton *addCancelConfirmRow(
    QDialog *dialog, const Card &card, const QString &confirmText, const QString &confirmObjectName)
{
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    QPushButton *cancel
        = textButton(QStringLiteral("Batal"), QStringLiteral("cancelButton"), card.frame, QivTheme::textSecondary());
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    actions->addWidget(cancel);
    QPushButton *confirm = filledButton(confirmText, confirmObjectName, card.frame);
    actions->addWidget(confirm);
    card.column->addLayout(actions);
    return confirm;
}

QLabel *titleLabel(const QString &text, QWidget *parent, int pointSize)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("titleLabel"));
    // Keeps Qt from detecting rich text, so a title holding markup characters is shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setFont(QivTheme::textFont(pointSize, QFont::Bold));
    return label;
}

QLabel *captionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QivTheme::secondaryTextStyle());
    return label;
}

QLineEdit *formField(const QString &label, const QString &objectName, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    // The label is only a placeholder and disappears once the field holds text.
    field->setPlaceholderText(label);
    field->setMinimumHeight(44);
    field->setStyleSheet(QivTheme::css(
        QStringLiteral("QLineEdit { border: 1px solid @borderStrong; border-radius: 8px; padding: 0 10px; "
                       "background: white; }")));
    return field;
}

// Returns the scroll area, for placing in a dialog, along with the layout inside it, for adding
// rows.
ScrollList makeScrollList(QWidget *parent, const QString &objectName)
{
    ScrollList list;
    list.area = new QScrollArea(parent);
    list.area->setObjectName(objectName);
    list.area->setFrameShape(QFrame::NoFrame);
    list.area->setStyleSheet(QivTheme::whiteScrollStyle());
    list.area->setWidgetResizable(true);
    list.area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Needs no parent, because setWidget() below hands it to the scroll area.
    auto *body = new QWidget;
    list.rows = new QVBoxLayout(body);
    list.rows->setContentsMargins(0, 0, 0, 0);
    list.rows->setSpacing(0);
    list.area->setWidget(body);
    return list;
}

// Removes items from the front until keepLast remain, so a stretch or footer at the end survives.
// With three rows and a stretch, keepLast = 1 leaves the stretch. Rows should be widgets: for a
// nested layout only the layout would go, not the widgets in it.
void clearRows(QLayout *rows, int keepLast)
{
    while (rows->count() > keepLast) {
        QLayoutItem *item = rows->takeAt(0);
        if (QWidget *widget = item->widget()) {
            // Deletion waits for the event loop, which lets a row be cleared from one of its own
            // signals. Hiding it first keeps it from being seen until then.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() gives up ownership of the item, and deleting the item leaves its widget alone.
        delete item;
    }
}

QLabel *iconLabel(CrmIcons::Shape shape, const QColor &colour, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(CrmIcons::pixmap(shape, colour, size));
    label->setFixedSize(size, size);
    return label;
}

QPushButton *filledButton(
    const QString &text, const QString &objectName, QWidget *parent, const QColor &colour, bool withAddIcon)
{
    // An invalid colour stands for the primary one.
    const QColor fill = colour.isValid() ? colour : QivTheme::primary();
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(40);
    if (withAddIcon)
        button->setIcon(CrmIcons::icon(CrmIcons::Shape::Add, Qt::white, 16));
    // The disabled fill is the same colour at 60 percent over white, so a channel of 100 turns
    // into 162.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; color: white; "
                                         "font-weight: 600; padding: 0 16px; border-radius: 8px; }"
                                         "QPushButton:disabled { background: %2; }")
                              .arg(fill.name(), tint(fill, 0.6).name()));
    return button;
}

QPushButton *outlinedButton(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(40);
    button->setStyleSheet(QStringLiteral("QPushButton { background: white; border: 1px solid %1; color: %2; "
                                         "font-weight: 600; padding: 0 16px; border-radius: 8px; }")
                              .arg(QivTheme::border().name(), QivTheme::textOnSurface().name()));
    return button;
}

QPushButton *textButton(
    const QString &text, const QString &objectName, QWidget *parent, const QColor &colour, bool withAddIcon)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(36);
    if (withAddIcon)
        button->setIcon(CrmIcons::icon(CrmIcons::Shape::Add, colour, 16));
    // The "@" role is resolved first and the colour's name filled in afterwards; %1 has to pass
    // through css() untouched.
    button->setStyleSheet(
        QivTheme::css(QStringLiteral("QPushButton { background: transparent; border: none; color: %1; "
                                     "font-weight: 600; padding: 0 12px; }"
                                     "QPushButton:hover { background: @subtleFill; border-radius: 8px; }"))
            .arg(colour.name()));
    return button;
}

QPushButton *iconButton(
    CrmIcons::Shape shape, const QColor &colour, const QString &objectName, QWidget *parent, int side)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(side, side);
    // The picture takes three fifths of the side in whole numbers: 32 gives 19. The icon size is
    // set to match, or the style's default size would decide how large it appears.
    button->setIcon(CrmIcons::icon(shape, colour, side * 3 / 5));
    button->setIconSize(QSize(side * 3 / 5, side * 3 / 5));
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 8px; }")
                              .arg(tint(colour, 0.12).name()));
    return button;
}

QPushButton *closeButton(QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("closeButton"));
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    button->setFixedSize(32, 32);
    button->setIcon(CrmIcons::icon(CrmIcons::Shape::Close, QivTheme::textSecondary(), 18));
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    return button;
}

QFrame *divider(QWidget *parent, int indent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    // The margins shrink the painted part of the line, while the frame itself keeps its full
    // width. One argument fills both places of %2.
    line->setStyleSheet(QStringLiteral("background: %1; margin-left: %2px; margin-right: %2px;")
                            .arg(QivTheme::border().name())
                            .arg(indent));
    return line;
}

QProgressBar *spinner(QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(QStringLiteral("loadingIndicator"));
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(120, 6);
    return bar;
}

// Switches a button between its text and a small running bar. The bar is created on the first call
// and found by its object name later, so repeated calls don't pile up bars. The caller passes the
// idle text each time, because the button's text is cleared while busy.
void setBusy(QPushButton *button, bool busy, const QString &idleText)
{
    auto *indicator = button->findChild<QProgressBar *>(QStringLiteral("savingSpinner"));
    if (!indicator) {
        indicator = new QProgressBar(button);
        indicator->setObjectName(QStringLiteral("savingSpinner"));
        indicator->setRange(0, 0);
        indicator->setTextVisible(false);
        indicator->setFixedSize(28, 4);
        indicator->setStyleSheet(QStringLiteral("QProgressBar { background: rgba(255,255,255,0.35); border: none; }"
                                                "QProgressBar::chunk { background: white; }"));
        indicator->hide();
    }
    button->setEnabled(!busy);
    button->setText(busy ? QString() : idleText);
    // Centred from the button's size at this moment: a 100 by 40 button puts the 28 by 4 bar at
    // (36, 18). A later resize does not move it until the next call.
    indicator->move((button->width() - indicator->width()) / 2, (button->height() - indicator->height()) / 2);
    indicator->setVisible(busy);
}

bool isBusy(const QPushButton *button)
{
    const auto *indicator = button->findChild<QProgressBar *>(QStringLiteral("savingSpinner"));
    // Asks whether the bar was hidden explicitly and not whether it is on screen, so the answer
    // also holds while the dialog itself is not shown. A button that was never busy has no bar and
    // gives false.
    return indicator && !indicator->isHidden();
}

QLabel *badge(const QString &text, const QColor &colour, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setFont(QivTheme::textFont(9, QFont::DemiBold));
    // The text keeps the colour's alpha, while the fill is an opaque 15 percent tint of it.
    label->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 1px 6px;")
                             .arg(colour.name(QColor::HexArgb), tint(colour, 0.15).name()));
    return label;
}

} // namespace CrmParts
