#include "ui/widgets/numeric_keypad_dialog.h"

#include "ui/widgets/keypad_card.h"
#include "ui/widgets/keypad_key.h"
#include "ui/widgets/qiv_theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kKeyHeight = 48;
constexpr int kGap = 8;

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
    m_display->setStyleSheet(QStringLiteral("QLabel { background: #F9FAFB; border: 1px solid #E5E7EB;"
                                            " border-radius: 10px; padding: 8px 14px; color: #1A1A2E; }"));
    column->addWidget(m_display);

    auto *keys = new QVBoxLayout;
    keys->setSpacing(kGap);
    const char *const digitRows[] = { "789", "456", "123" };
    for (const char *rowDigits : digitRows) {
        auto *row = new QHBoxLayout;
        row->setSpacing(kGap);
        for (const char *d = rowDigits; *d; ++d) {
            const QChar digit = QLatin1Char(*d);
            auto *key = new KeypadKey(KeypadKey::Kind::Digit, QString(digit), card);
            key->setObjectName(QStringLiteral("key_%1").arg(digit));
            key->setFixedHeight(kKeyHeight);
            connect(key, &QPushButton::clicked, this, [this, digit] { pressDigit(digit); });
            row->addWidget(key, 1);
        }
        keys->addLayout(row);
    }
    auto *lastRow = new QHBoxLayout;
    lastRow->setSpacing(kGap);
    auto *backspace = new KeypadKey(KeypadKey::Kind::Backspace, QStringLiteral("Hapus"), card);
    backspace->setObjectName(QStringLiteral("key_backspace"));
    auto *zero = new KeypadKey(KeypadKey::Kind::Digit, QStringLiteral("0"), card);
    zero->setObjectName(QStringLiteral("key_0"));
    auto *ok = new KeypadKey(KeypadKey::Kind::Ok, QStringLiteral("OK"), card);
    ok->setObjectName(QStringLiteral("key_ok"));
    for (QPushButton *key :
        { static_cast<QPushButton *>(backspace), static_cast<QPushButton *>(zero), static_cast<QPushButton *>(ok) })
        key->setFixedHeight(kKeyHeight);
    connect(backspace, &QPushButton::clicked, this, &NumericKeypadDialog::pressBackspace);
    connect(zero, &QPushButton::clicked, this, [this] { pressDigit(QLatin1Char('0')); });
    connect(ok, &QPushButton::clicked, this, [this] {
        m_answer = m_text;
        done(Accepted);
    });
    lastRow->addWidget(backspace, 1);
    lastRow->addWidget(zero, 2);
    lastRow->addWidget(ok, 1);
    keys->addLayout(lastRow);
    column->addLayout(keys);

    setCard(card);
    redraw();
}

void NumericKeypadDialog::pressDigit(QChar digit)
{
    if (m_text.size() < m_maxLength) {
        m_text.append(digit);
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

void NumericKeypadDialog::redraw()
{
    m_display->setText(m_text.isEmpty() ? QStringLiteral("-") : m_text);
}

void NumericKeypadDialog::keyPressEvent(QKeyEvent *event)
{
    // Only the back key (Escape) is honoured; typed digits and Enter are not.
    if (event->key() == Qt::Key_Escape) {
        QivModalBarrier::keyPressEvent(event);
        return;
    }
    event->accept();
}

std::optional<QString> showNumericKeypadDialog(
    QWidget *context, const QString &title, const NumericKeypadOptions &options)
{
    return execForAnswer(new NumericKeypadDialog(context, title, options));
}
