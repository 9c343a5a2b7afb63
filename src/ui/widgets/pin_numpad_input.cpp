/*
 * Builds a PIN pad that edits the text of a TextController and reports it when the last digit is
 * in. A click on a key leads to pressKey, which updates the controller, redraws the dots and may
 * call the completion callback. The controller holds the only lasting copy of the PIN, and both
 * the dots and the length limit are worked out from it. Key heights follow the width of the grid
 * and are recomputed whenever the grid is resized.
 */
#include "ui/widgets/pin_numpad_input.h"

#include "ui/widgets/keypad_key.h"
#include "ui/widgets/qiv_theme.h"
#include "ui/widgets/reserved_line.h"
#include "ui/widgets/text_controller.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kKeyGap = 8;
constexpr int kMaxGridWidth = 320;
constexpr double kKeyAspect = 1.7; // width : height
constexpr int kDotSize = 16;
const QString kBackspace = QStringLiteral("⌫");
} // namespace

// A length of zero or less falls back to 4. A null controller is accepted: the pad then shows
// empty dots and ignores its keys.
PinNumpadInput::PinNumpadInput(TextController *controller, int pinLength, const QString &errorText,
    CompletionCallback onCompleted, QWidget *parent)
    : QWidget(parent),
      m_controller(controller),
      m_pinLength(pinLength > 0 ? pinLength : 4),
      m_onCompleted(std::move(onCompleted))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *dots = new QHBoxLayout;
    dots->setSpacing(14);
    dots->addStretch(1);
    for (int i = 0; i < m_pinLength; ++i) {
        auto *dot = new QLabel(this);
        dot->setObjectName(QStringLiteral("pinDot%1").arg(i));
        dot->setFixedSize(kDotSize, kDotSize);
        dots->addWidget(dot);
        m_dots.append(dot);
    }
    dots->addStretch(1);
    column->addLayout(dots);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("errorLabel"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->setFont(QivTheme::textFont(12, QFont::Normal));
    m_error->setStyleSheet(QivTheme::errorTextStyle());
    // A PIN asked again after a wrong one shows this line; the keys stay put.
    ReservedLine::reserve(m_error);
    column->addWidget(m_error);

    m_grid = new QWidget(this);
    auto *grid = new QGridLayout(m_grid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(kKeyGap);
    // The position in this list sets the cell. The empty entry at 9 leaves row 3, column 0 blank,
    // so "0" at 10 lands in the middle of the last row.
    const QStringList keys = { "1", "2", "3", "4", "5", "6", "7", "8", "9", QString(), "0", kBackspace };
    for (int i = 0; i < keys.size(); ++i) {
        const QString key = keys.at(i);
        if (key.isEmpty())
            continue;
        const bool isBackspace = key == kBackspace;
        auto *button
            = new KeypadKey(isBackspace ? KeypadKey::Kind::PinBackspace : KeypadKey::Kind::PinDigit, key, m_grid);
        button->setObjectName(isBackspace ? QStringLiteral("key_backspace") : QStringLiteral("key_%1").arg(key));
        connect(button, &QPushButton::clicked, this, [this, key] { pressKey(key); });
        grid->addWidget(button, i / 3, i % 3);
        m_keys.append(button);
    }
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);
    m_grid->setMaximumWidth(kMaxGridWidth);
    m_grid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The layout decides the grid's width, so the keys can be fitted only once its resize event
    // tells what it became.
    m_grid->installEventFilter(this);
    // Centred, and as wide as the space allows up to the maximum.
    auto *centre = new QHBoxLayout;
    centre->addStretch(1);
    // With 1000 against 1 on each side the grid takes nearly all the width until it reaches its
    // maximum. At 500 wide it stops at 320 and the sides get about 90 each.
    centre->addWidget(m_grid, 1000);
    centre->addStretch(1);
    column->addLayout(centre);

    // The dots follow the controller, so a caller that clears it after a
    // wrong PIN never leaves stale dots on screen.
    if (controller)
        connect(controller, &TextController::textChanged, this, &PinNumpadInput::redrawDots);

    setErrorText(errorText);
    // Gives the keys a height before the first resize event, assuming the full width.
    fitKeys(kMaxGridWidth);
    redrawDots();
}

void PinNumpadInput::setErrorText(const QString &errorText)
{
    m_error->setText(errorText);
    m_error->setVisible(!errorText.isEmpty());
}

QString PinNumpadInput::errorText() const
{
    return m_error->text();
}

int PinNumpadInput::filledDots() const
{
    // The controller's text can be longer than the PIN when set from elsewhere: 6 characters with
    // a length of 4 still fill 4 dots.
    return m_controller ? qMin<int>(m_controller->text().size(), m_pinLength) : 0;
}

void PinNumpadInput::pressKey(const QString &key)
{
    if (!m_controller)
        return;
    QString text = m_controller->text();
    if (key == kBackspace) {
        if (!text.isEmpty())
            text.chop(1);
    } else if (text.size() < m_pinLength) {
        // Digits past the full length are dropped.
        text.append(key);
    }
    m_controller->setText(text);
    redrawDots();
    // Backspace never completes a PIN, even when it cuts an overlong text to the right length. The
    // callback comes last because it may close the dialog around the pad, and it gets the local
    // copy, which stays the same if a listener has cleared the controller.
    if (key != kBackspace && text.size() == m_pinLength && m_onCompleted)
        m_onCompleted(text);
}

void PinNumpadInput::redrawDots()
{
    const int filled = filledDots();
    const QString primary = QivTheme::primary().name();
    for (int i = 0; i < m_dots.size(); ++i) {
        // Records the state on the widget itself, so it can be read without parsing the style
        // sheet.
        m_dots[i]->setProperty("filled", i < filled);
        // A radius of half the size, 16 / 2 = 8, makes the square label a circle. Empty dots keep
        // the ring.
        m_dots[i]->setStyleSheet(QStringLiteral("border: 2px solid %1; border-radius: %2px; background: %3;")
                                     .arg(primary)
                                     .arg(kDotSize / 2)
                                     .arg(i < filled ? primary : QStringLiteral("transparent")));
    }
}

bool PinNumpadInput::eventFilter(QObject *watched, QEvent *event)
{
    // fitKeys changes heights only, so a resize it causes arrives with the same width, gives the
    // same heights and settles.
    if (watched == m_grid && event->type() == QEvent::Resize)
        fitKeys(m_grid->width());
    return QWidget::eventFilter(watched, event);
}

// The grid takes the width it is given, up to 320, and each key keeps its
// 1.7 : 1 shape, so the pad never needs to scroll.
void PinNumpadInput::fitKeys(int gridWidth)
{
    // Three columns have two gaps between them: at 320 a key is (320 - 16) / 3 = 101 wide and 101
    // / 1.7, rounded to 59, high. The floor of 1 covers a grid narrower than its gaps.
    const int keyWidth = qMax(1, (qMin(gridWidth, kMaxGridWidth) - 2 * kKeyGap) / 3);
    const int keyHeight = qMax(1, qRound(keyWidth / kKeyAspect));
    for (QWidget *key : std::as_const(m_keys))
        key->setFixedHeight(keyHeight);
}
