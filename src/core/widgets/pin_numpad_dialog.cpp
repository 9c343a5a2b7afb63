/*
 * Shows a modal card with a title, an optional subtitle and a PIN pad, and gives back the PIN
 * entered. The pad's callback keeps the PIN in m_answer and closes with Accepted, while the close
 * button ends with Rejected and stores nothing. showPinNumpadDialog() wraps creation, waiting and
 * clean-up in one blocking call.
 */
#include "core/widgets/pin_numpad_dialog.h"

#include "core/widgets/pin_numpad_input.h"
#include "core/widgets/qiv_icons.h"
#include "core/widgets/qiv_theme.h"
#include "core/widgets/text_controller.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The attendance screen also cuts its PIN to four characters, so a change here has to be made
// there too.
constexpr int kPinLength = 4;
}

PinNumpadDialog::PinNumpadDialog(QWidget *context, const QString &title, const QString &subtitle,
                                 const QString &errorText)
    : QivModalBarrier(context)
    , m_controller(new TextController(this))
{
    setObjectName(QStringLiteral("pinNumpadLayer"));
    setMaxCardWidth(340);

    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("pinNumpadCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the white background and the radius off the labels and buttons inside
    // the card.
    card->setStyleSheet(QStringLiteral("#pinNumpadCard { background: white; border-radius: 16px; }"));
    QivTheme::applyShadow(card, QivTheme::shadowLg());

    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    auto *titleLabel = new QLabel(title, card);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    // Plain text, so a title holding "<b>" is shown as written, not as markup.
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setWordWrap(true);
    titleLabel->setFont(QivTheme::textFont(16, QFont::Bold));
    header->addWidget(titleLabel, 1);
    auto *close = new QToolButton(card);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setFocusPolicy(Qt::NoFocus);
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setIcon(QivIcons::pixmap(QivIcons::Shape::Close, QivTheme::textSecondary(), 20, devicePixelRatioF()));
    close->setIconSize(QSize(20, 20));
    close->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 4px; }"));
    connect(close, &QToolButton::clicked, this, [this] { done(Rejected); });
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);

    if (!subtitle.isEmpty()) {
        auto *subtitleLabel = new QLabel(subtitle, card);
        subtitleLabel->setObjectName(QStringLiteral("subtitleLabel"));
        subtitleLabel->setTextFormat(Qt::PlainText);
        subtitleLabel->setWordWrap(true);
        subtitleLabel->setAlignment(Qt::AlignCenter);
        subtitleLabel->setFont(QivTheme::textFont(12, QFont::Normal));
        subtitleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(QivTheme::textSecondary().name()));
        column->addWidget(subtitleLabel);
    }

    // The answer is stored before done() ends exec(), because the caller reads it right after
    // that.
    m_pad = new PinNumpadInput(m_controller, kPinLength, errorText, [this](const QString &pin) {
        m_answer = pin;
        done(Accepted);
    }, card);
    column->addWidget(m_pad);

    setCard(card);
}

std::optional<QString> showPinNumpadDialog(QWidget *context, const QString &title, const QString &subtitle,
                                           const QString &errorText)
{
    // exec() runs an event loop in which the dialog can be destroyed along with its parent. The
    // QPointer then turns null and the call counts as unanswered.
    QPointer<PinNumpadDialog> dialog = new PinNumpadDialog(context, title, subtitle, errorText);
    dialog->exec();
    if (!dialog)
        return std::nullopt;
    // Copied out first, since the dialog that holds it is deleted on the next line.
    const std::optional<QString> answer = dialog->answer();
    delete dialog.data();
    return answer;
}
