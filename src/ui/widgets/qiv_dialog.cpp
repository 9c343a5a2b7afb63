/*
 * Builds the message card and can run it as a modal question. The constructor stores the texts and
 * callbacks, and build() turns them into widgets once, with colour and icon from
 * qivDialogTypeLook(). A button press just calls the callback it was given; closing is up to
 * whoever placed the card. The static show() is one such caller: it puts the card on a barrier,
 * waits in exec() and returns what the callbacks recorded.
 */
#include "ui/widgets/qiv_dialog.h"

#include "ui/widgets/qiv_loading_dialog.h"
#include "ui/widgets/qiv_modal_barrier.h"
#include "ui/widgets/qiv_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kCardRadius = 16;
constexpr int kDialogIconSize = 52;
// These are copied from the theme once, when the program loads, so they do not follow a theme
// colour that changes later.
const QColor kDarkSlate = QivTheme::noticeFill();
const QColor kSlateGrey = QivTheme::slate();
const QColor kDarkGrey = QivTheme::textStrong();

// The tinted band across the top of the card; only its top corners are round.
class HeaderBand : public QWidget
{
public:
    HeaderBand(const QColor &color, QWidget *parent) : QWidget(parent), m_color(color)
    {
        // 52 + 40 = 92 pixels, which leaves 20 above and 20 below the centred icon.
        setFixedHeight(kDialogIconSize + 40);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor tint = m_color;
        // At 8 percent opacity the white card shows through, so the band is a pale tint of the
        // icon's colour.
        tint.setAlphaF(0.08);
        const QRectF r = rect();
        QPainterPath path;
        path.moveTo(r.left(), r.bottom() + 1);
        path.lineTo(r.left(), r.top() + kCardRadius);
        // Angles run counter-clockwise from three o'clock, so 180 with a sweep of -90 climbs from
        // the left edge to the top. The second arc starts at 90 and drops to the right edge.
        path.arcTo(QRectF(r.left(), r.top(), 2 * kCardRadius, 2 * kCardRadius), 180, -90);
        path.lineTo(r.right() + 1 - kCardRadius, r.top());
        path.arcTo(QRectF(r.right() + 1 - 2 * kCardRadius, r.top(), 2 * kCardRadius, 2 * kCardRadius), 90, -90);
        path.lineTo(r.right() + 1, r.bottom() + 1);
        path.closeSubpath();
        p.fillPath(path, tint);
    }

private:
    QColor m_color;
};

QString colourName(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

} // namespace

QivDialog::QivDialog(QivDialogType type, const QString &title, const QString &message, const QString &confirmLabel,
    const std::optional<QString> &cancelLabel, std::function<void()> onConfirm, std::function<void()> onCancel,
    QWidget *parent)
    : QWidget(parent),
      m_type(type),
      m_title(title),
      m_message(message),
      m_confirmLabel(confirmLabel),
      m_cancelLabel(cancelLabel),
      m_onConfirm(std::move(onConfirm)),
      m_onCancel(std::move(onCancel))
{
    build();
}

void QivDialog::build()
{
    const QivDialogTypeLook look = qivDialogTypeLook(m_type);
    setObjectName(QStringLiteral("qivDialogCard"));
    // A QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the white fill and the radius off the labels and buttons inside the
    // card.
    setStyleSheet(QStringLiteral("#qivDialogCard { background: white; border-radius: %1px; }").arg(kCardRadius));
    QivTheme::applyShadow(this, QivTheme::shadowLg());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *band = new HeaderBand(look.color, this);
    auto *bandLayout = new QVBoxLayout(band);
    auto *icon = new QLabel(band);
    icon->setObjectName(QStringLiteral("iconLabel"));
    // Keeps the shape's number readable on the label, which the finished pixmap cannot offer.
    icon->setProperty("qivIcon", static_cast<int>(look.dialogIcon));
    icon->setPixmap(QivIcons::pixmap(look.dialogIcon, look.color, kDialogIconSize, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    bandLayout->addWidget(icon);
    column->addWidget(band);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(24, 20, 24, 24);
    body->setSpacing(8);

    auto *titleLabel = new QLabel(m_title, this);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    // Markup in a title shows as typed instead of being interpreted.
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setWordWrap(true);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setFont(QivTheme::textFont(16, QFont::Bold));
    titleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(colourName(kDarkSlate)));
    body->addWidget(titleLabel);

    auto *messageLabel = new QLabel(this);
    messageLabel->setObjectName(QStringLiteral("messageLabel"));
    messageLabel->setTextFormat(Qt::RichText);
    // Rich text is needed for the line height, so the message is escaped first and the break tags
    // go in afterwards. In the other order the tags would be escaped too and show as text.
    messageLabel->setText(QStringLiteral("<div style=\"line-height:150%\">%1</div>")
                              .arg(m_message.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
    messageLabel->setWordWrap(true);
    messageLabel->setAlignment(Qt::AlignCenter);
    messageLabel->setFont(QivTheme::textFont(13, QFont::Normal));
    messageLabel->setStyleSheet(QStringLiteral("color: %1;").arg(colourName(kSlateGrey)));
    body->addWidget(messageLabel);
    body->addSpacing(16);

    const QString buttonBase
        = QStringLiteral("min-height: 42px; max-height: 42px; border-radius: 10px; padding: 0 12px;"
                         " font-size: 13pt; font-weight: 600;");
    auto *confirm = new QPushButton(m_confirmLabel, this);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    confirm->setCursor(Qt::PointingHandCursor);
    confirm->setStyleSheet(QStringLiteral("QPushButton { %1 background: %2; color: white; border: none; }")
                               .arg(buttonBase, colourName(look.color)));
    // Calling an empty std::function throws, and both callbacks default to empty, hence the test.
    connect(confirm, &QPushButton::clicked, this, [this] {
        if (m_onConfirm)
            m_onConfirm();
    });

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // Only a missing label leaves the button out; an empty string still makes one. With both
    // present the equal stretch halves the row, otherwise confirm fills it.
    if (m_cancelLabel) {
        auto *cancel = new QPushButton(*m_cancelLabel, this);
        cancel->setObjectName(QStringLiteral("cancelButton"));
        cancel->setCursor(Qt::PointingHandCursor);
        cancel->setStyleSheet(QStringLiteral("QPushButton { %1 background: transparent; color: %2;"
                                             " border: 1px solid %3; }")
                                  .arg(buttonBase, colourName(kDarkGrey), colourName(QivTheme::border())));
        connect(cancel, &QPushButton::clicked, this, [this] {
            if (m_onCancel)
                m_onCancel();
        });
        buttons->addWidget(cancel, 1);
    }
    buttons->addWidget(confirm, 1);
    body->addLayout(buttons);
    column->addLayout(body);
}

std::optional<bool> QivDialog::show(QWidget *context, const QString &title, const QString &message, QivDialogType type,
    const QString &confirmLabel, const std::optional<QString> &cancelLabel)
{
    // exec() runs an event loop in which the barrier can be destroyed, so it is held by a QPointer
    // that turns null instead of dangling.
    QPointer<QivModalBarrier> layer = new QivModalBarrier(context);
    layer->setObjectName(QStringLiteral("qivDialogLayer"));
    layer->setMaxCardWidth(360);
    layer->setEntranceAnimated(true);

    std::optional<bool> answer;
    // The answer is captured by reference and lives in this call, so the callbacks must not
    // outlive show(). It is stored before done() ends the wait.
    auto finishWith = [&answer, layer](bool value) {
        answer = value;
        if (layer)
            layer->done(value ? QDialog::Accepted : QDialog::Rejected);
    };
    layer->setCard(new QivDialog(
        type, title, message, confirmLabel, cancelLabel, [finishWith] { finishWith(true); },
        [finishWith] { finishWith(false); }));

    layer->exec();
    // The window (and the layer with it) may have gone while the dialog was open.
    delete layer.data();
    // Still without a value when exec() ended with neither button pressed.
    return answer;
}

QivLoadingDialog *QivDialog::showLoading(QWidget *context, const QString &message)
{
    // Unlike show() this hands the dialog back after open(), so the caller can go on with its
    // work.
    auto *loading = new QivLoadingDialog(context, message);
    loading->open();
    return loading;
}
