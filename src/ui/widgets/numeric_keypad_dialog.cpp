#include "ui/widgets/numeric_keypad_dialog.h"

#include "ui/widgets/amount_keypad.h"
#include "ui/widgets/keypad_card.h"
#include "ui/widgets/keypad_key.h"
#include "ui/widgets/qiv_theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kKeyHeight = 48;

} // namespace

NumericKeypadDialog::NumericKeypadDialog(QWidget *context, const QString &title, const NumericKeypadOptions &options)
    : QivModalBarrier(context), m_text(options.initialValue), m_maxLength(options.maxLength)
{
    setObjectName(QStringLiteral("numericKeypadLayer"));
    setBarrierDismissible(options.barrierDismissible);
    setMaxCardWidth(340);

    const KeypadCard parts = KeypadCard::build(this, QStringLiteral("numericKeypadCard"), title,
        options.barrierDismissible, options.subtitle, Qt::AlignLeft | Qt::AlignVCenter);
    QWidget *card = parts.card;
    QVBoxLayout *column = parts.column;

    m_display = new QLabel(card);
    m_display->setObjectName(QStringLiteral("display"));
    m_display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_display->setFont(QivTheme::textFont(22, QFont::Bold));
    m_display->setMinimumHeight(56);
    column->addWidget(m_display);

    m_pad = new AmountKeypad(kKeyHeight, card);
    m_pad->listenTo(this);
    connect(m_pad, &AmountKeypad::keyPressed, this, &NumericKeypadDialog::pressKey);
    connect(m_pad, &AmountKeypad::confirmRequested, this, &NumericKeypadDialog::confirm);
    column->addWidget(m_pad);
    auto *ok = new KeypadKey(KeypadKey::Kind::Ok, QStringLiteral("OK"), card);
    ok->setObjectName(QStringLiteral("key_ok"));
    ok->setFixedHeight(kKeyHeight);
    connect(ok, &QPushButton::clicked, this, &NumericKeypadDialog::confirm);
    column->addWidget(ok);

    setCard(card);
    redraw();
}

void NumericKeypadDialog::pressKey(const QString &key)
{
    if (key == AmountKeypad::kBackspace) {
        pressBackspace();
        return;
    }
    // "000" adds nothing before a first digit, and is refused whole where it
    // does not fit.
    if (key == AmountKeypad::kThousands && m_text.isEmpty())
        return;
    if (m_text.size() + key.size() <= m_maxLength) {
        m_text.append(key);
        redraw();
    }
}

void NumericKeypadDialog::pressBackspace()
{
    if (!m_text.isEmpty()) {
        m_text.chop(1);
        redraw();
    }
}

void NumericKeypadDialog::confirm()
{
    m_answer = m_text;
    done(Accepted);
}

void NumericKeypadDialog::redraw()
{
    // Nothing typed reads as a faint 0, as on every number pad of the till.
    m_display->setText(m_text.isEmpty() ? QStringLiteral("0") : m_text);
    m_display->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 10px;"
                                            " padding: 8px 14px; color: %3; }")
                                 .arg(QivTheme::inputFill().name(), QivTheme::border().name(),
                                     (m_text.isEmpty() ? QivTheme::textFaint() : QivTheme::textOnSurface()).name()));
}

std::optional<QString> showNumericKeypadDialog(
    QWidget *context, const QString &title, const NumericKeypadOptions &options)
{
    return execForAnswer(new NumericKeypadDialog(context, title, options));
}
