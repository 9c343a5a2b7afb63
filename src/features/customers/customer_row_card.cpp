/*
 * Lays out a customer row inside a push button, so the row itself is clickable: an initial in a
 * circle, the name above a line of details, then trailing controls and a check mark. The
 * constructor creates the empty detail and trailing layouts, which addDetail() and addTrailing()
 * fill afterwards. setChosen() switches background and check mark together.
 */
#include "features/customers/customer_row_card.h"

#include "features/customers/crm_icons.h"
#include "features/customers/crm_parts.h"
#include "ui/widgets/qiv_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

CustomerRowCard::CustomerRowCard(const QString &name, const Look &look, QWidget *parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("customerRow"));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(48);
    // Runs before the check mark is created, which is why setChosen() tests m_check; the mark is
    // hidden separately below.
    setChosen(false);

    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(8, 5, 8, 5);
    line->setSpacing(10);
    auto *avatar = new QLabel(initialOf(name), this);
    avatar->setObjectName(QStringLiteral("avatarLabel"));
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(look.avatarSize, look.avatarSize);
    // Half the avatar size as radius turns the square label into a circle, for example 18 px for a
    // size of 36.
    avatar->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: %3px; font-weight: 700;")
                              .arg(CrmParts::tint(QivTheme::primary(), 0.12).name(), QivTheme::primary().name())
                              .arg(look.avatarSize / 2));
    line->addWidget(avatar);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(name.isEmpty() ? look.emptyName : name, this);
    title->setObjectName(QStringLiteral("nameLabel"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(QivTheme::textFont(13, QFont::DemiBold));
    texts->addWidget(title);
    m_details = new QHBoxLayout;
    m_details->setSpacing(6);
    texts->addLayout(m_details);
    line->addLayout(texts, 1);

    m_trailing = new QHBoxLayout;
    m_trailing->setSpacing(6);
    line->addLayout(m_trailing);
    m_check = CrmParts::iconLabel(CrmIcons::Shape::CheckCircle, QivTheme::primary(), 22, this);
    m_check->setObjectName(QStringLiteral("chosenCheck"));
    m_check->hide();
    line->addWidget(m_check);
}

// Details keep their call order: adding B to [A, stretch] gives [A, B, stretch]. takeAt() hands
// over the old stretch, so it must be deleted here.
void CustomerRowCard::addDetail(QWidget *detail)
{
    // The details line ends in a stretch so its badges keep their width.
    if (m_details->count() > 0)
        delete m_details->takeAt(m_details->count() - 1);
    m_details->addWidget(detail);
    m_details->addStretch(1);
}

void CustomerRowCard::addTrailing(QWidget *control)
{
    m_trailing->addWidget(control);
}

void CustomerRowCard::setChosen(bool chosen)
{
    m_chosen = chosen;
    const QString background
        = chosen ? CrmParts::tint(QivTheme::primary(), 0.06).name() : QStringLiteral("transparent");
    // The selector matches the object name set in the constructor; renaming the row would lose
    // this style. While hovered, the grey replaces the chosen tint too.
    setStyleSheet(QStringLiteral("QPushButton#customerRow { background: %1; border: none; text-align: left; "
                                 "border-radius: 8px; }"
                                 "QPushButton#customerRow:hover { background: #F3F4F6; }")
                      .arg(background));
    if (m_check)
        m_check->setVisible(chosen);
}

// "budi" gives "B"; an empty name gives "?", so the avatar is never blank.
QString CustomerRowCard::initialOf(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
}
