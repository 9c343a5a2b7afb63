/*
 * Lists the employees of a commission group and records whether one was picked, the step was
 * skipped or the sheet was dismissed. The constructor builds one flat button per employee and
 * marks the one chosen earlier. A tap leads to choose(), the button at the bottom to skip(); both
 * set the outcome and the employee before closing with the same Accepted code. A caller therefore
 * has to look at outcome() to tell them apart; it stays Dismissed when neither ran.
 */
#include "features/pos/payment/tx_commission_sheet.h"

#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Gives the letter for the round avatar: " budi" becomes "B", and a name that is empty or all
// spaces becomes "?".
QString commissionInitial(const QString &name)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("?") : trimmed.left(1).toUpper();
}

QFrame *commissionSheetDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    QivTheme::setRole(line, QivTheme::Role::Divider);
    return line;
}

} // namespace

// The group is read during construction only, and what the click handlers need is copied, so it
// does not have to outlive this call.
TxCommissionSheet::TxCommissionSheet(QWidget *context, const CommissionGroup &group, std::optional<qint64> chosenUserId)
    : QivModalBarrier(context)
{
    setObjectName(QStringLiteral("txCommissionSheetLayer"));
    setMaxCardWidth(480);

    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("txCommissionSheet"));
    card->setAttribute(Qt::WA_StyledBackground);
    QivTheme::setRole(card, QivTheme::Role::DialogCard);
    // The employees are the card's only flat buttons.
    setStyleSheet(
        QivTheme::css(QStringLiteral("#txCommissionSheetHandle { background: @borderStrong; border-radius: 2px; }"
                                     "#txCommissionSheet QPushButton:flat { border: none; text-align: left; }"
                                     "#txCommissionSheet QPushButton:flat:pressed { background: @subtleFill; }"
                                     "#txCommissionSheetAvatar { background: @primaryFill; color: @primary;"
                                     " border-radius: 18px; font-weight: 700; }")));
    QivTheme::applyShadow(card, QivTheme::shadowLg());
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 10, 0, 16);
    column->setSpacing(0);

    auto *handle = new QFrame(card);
    handle->setFixedSize(40, 4);
    handle->setObjectName(QStringLiteral("txCommissionSheetHandle"));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    column->addSpacing(12);

    auto *title = new QLabel(QStringLiteral("Pilih Karyawan — %1").arg(group.name), card);
    title->setObjectName(QStringLiteral("sheetTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setFont(QivTheme::textFont(15, QFont::Bold));
    title->setContentsMargins(20, 0, 20, 12);
    column->addWidget(title);
    column->addWidget(commissionSheetDivider(card));

    for (qsizetype i = 0; i < group.employees.size(); ++i) {
        // Copied because the click handler below captures the whole employee and hands it to
        // choose() later.
        const CommissionGroupEmployee employee = group.employees.at(i);
        if (i > 0)
            column->addWidget(commissionSheetDivider(card));
        auto *entry = new QPushButton(card);
        // The id makes the name unique within the list: id 7 gives "employee_7".
        entry->setObjectName(QStringLiteral("employee_%1").arg(employee.id));
        entry->setCursor(Qt::PointingHandCursor);
        entry->setFocusPolicy(Qt::NoFocus);
        // The style rules above select on this property; without it the entry would lose its left
        // alignment and pressed colour.
        entry->setFlat(true);
        entry->setMinimumHeight(60);
        auto *row = new QHBoxLayout(entry);
        row->setContentsMargins(20, 8, 20, 8);
        row->setSpacing(12);
        auto *avatar = new QLabel(commissionInitial(employee.name), entry);
        // Half of 36 is the 18px corner radius in the style rules, which makes the avatar a
        // circle. The two numbers must change together.
        avatar->setFixedSize(36, 36);
        avatar->setAlignment(Qt::AlignCenter);
        avatar->setObjectName(QStringLiteral("txCommissionSheetAvatar"));
        // The labels lie on top of the button, so they let presses through to it; the mark further
        // down does too.
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *name = new QLabel(employee.name, entry);
        name->setTextFormat(Qt::PlainText);
        name->setFont(QivTheme::textFont(13, QFont::DemiBold));
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *role = new QLabel(employee.role, entry);
        role->setTextFormat(Qt::PlainText);
        QivTheme::setRole(role, QivTheme::Role::Caption);
        role->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(name);
        texts->addWidget(role);
        row->addWidget(avatar);
        row->addLayout(texts, 1);
        // An empty optional equals no id, so without an earlier choice no entry gets the mark.
        if (chosenUserId == employee.id) {
            auto *check = new QLabel(entry);
            check->setObjectName(QStringLiteral("chosenMark"));
            check->setPixmap(QivIcons::pixmap(QivIcons::Shape::CheckCircleFilled, QivTheme::primary(), 22));
            check->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->addWidget(check);
        }
        connect(entry, &QPushButton::clicked, this, [this, employee] { choose(employee); });
        column->addWidget(entry);
    }

    column->addWidget(commissionSheetDivider(card));
    column->addSpacing(12);
    auto *skipButton = new QPushButton(QStringLiteral("Lewati (tanpa komisi)"), card);
    skipButton->setObjectName(QStringLiteral("skipButton"));
    skipButton->setProperty("qivRole", QStringLiteral("outlined"));
    skipButton->setMinimumHeight(44);
    skipButton->setCursor(Qt::PointingHandCursor);
    connect(skipButton, &QPushButton::clicked, this, &TxCommissionSheet::skip);
    auto *skipRow = new QHBoxLayout;
    skipRow->setContentsMargins(20, 0, 20, 0);
    skipRow->addWidget(skipButton);
    column->addLayout(skipRow);

    setCard(card);
}

void TxCommissionSheet::choose(const CommissionGroupEmployee &employee)
{
    // Outcome and employee are set together before done(), so the result is complete once the
    // sheet closes.
    m_outcome = Outcome::Chosen;
    m_chosen = employee;
    done(Accepted);
}

void TxCommissionSheet::skip()
{
    m_outcome = Outcome::Skipped;
    // Keeps the rule that chosen() holds an employee only with the outcome Chosen, even if
    // choose() was called before.
    m_chosen.reset();
    done(Accepted);
}
