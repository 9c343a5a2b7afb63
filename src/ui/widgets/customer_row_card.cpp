/*
 * Lays out a customer row whose fixed parts, avatar, title and hidden check, are built by the
 * constructor, while addDetail() and addTrailing() fill two layouts left empty there. Colours come
 * from listStyleSheet(), which finds the parts by object name and by the "chosen" and "compact"
 * properties, so a renamed part loses its look without any error.
 */
#include "ui/widgets/customer_row_card.h"

#include "ui/widgets/crm_icons.h"
#include "ui/widgets/crm_parts.h"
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
    // Gives the style sheet a "chosen" value from the start. m_check is still null here, which is
    // why setChosen() tests it.
    setChosen(false);

    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(8, 5, 8, 5);
    line->setSpacing(10);
    auto *avatar = new QLabel(initialOf(name), this);
    avatar->setObjectName(QStringLiteral("avatarLabel"));
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(look.avatarSize, look.avatarSize);
    // The default size 36 gets the 18px corner radius, exactly half, which makes a circle; a size
    // of 32 counts as compact and gets 16px.
    avatar->setProperty("compact", look.avatarSize < 36);
    line->addWidget(avatar);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(name.isEmpty() ? look.emptyName : name, this);
    title->setObjectName(QStringLiteral("nameLabel"));
    // Keeps a name that contains markup from being rendered as rich text.
    title->setTextFormat(Qt::PlainText);
    title->setFont(QivTheme::textFont(13, QFont::DemiBold));
    texts->addWidget(title);
    m_details = new QHBoxLayout;
    m_details->setSpacing(6);
    texts->addLayout(m_details);
    // The stretch factor gives spare width to the texts, pushing the trailing controls and the
    // check to the right edge.
    line->addLayout(texts, 1);

    m_trailing = new QHBoxLayout;
    m_trailing->setSpacing(6);
    line->addLayout(m_trailing);
    m_check = CrmParts::iconLabel(CrmIcons::Shape::CheckCircle, QivTheme::primary(), 22, this);
    m_check->setObjectName(QStringLiteral("chosenCheck"));
    m_check->hide();
    line->addWidget(m_check);
}

void CustomerRowCard::addDetail(QWidget *detail)
{
    // The details line ends in a stretch so its badges keep their width.
    if (m_details->count() > 0)
        delete m_details->takeAt(m_details->count() - 1);
    // The first call leaves the widget and a stretch, two items; the second removes the stretch at
    // index 1 and ends with three. Code that puts anything else last in m_details would have that
    // item deleted by the next call.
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
    setProperty("chosen", chosen);
    if (m_check)
        m_check->setVisible(chosen);
}

QString CustomerRowCard::initialOf(const QString &name)
{
    // "budi" gives "B".
    return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
}

QString CustomerRowCard::listStyleSheet()
{
    const QColor accent = QivTheme::primary();
    // One arg() call fills %1 to %6 in order, so the argument order must follow the numbering.
    // Phone labels, points badges and the edit and history buttons are styled only if callers give
    // them the object names used here.
    return QivTheme::css(
        QStringLiteral(
            "QPushButton#customerRow { background: transparent; border: none; text-align: left; border-radius: 8px; }"
            "QPushButton#customerRow:hover { background: @subtleFill; }"
            "QPushButton#customerRow[chosen=\"true\"] { background: %1; }"
            "QLabel#avatarLabel { background: %2; color: %3; border-radius: 18px; font-weight: 700; }"
            "QLabel#avatarLabel[compact=\"true\"] { border-radius: 16px; }"
            "QLabel#phoneLabel { color: %4; }"
            "QLabel#pointsBadge { color: @amberStrong; background: @amberFill; border-radius: 6px; padding: 1px 6px; }"
            "QPushButton#editButton { background: %5; border: none; border-radius: 8px; }"
            "QPushButton#historyButton { background: %6; border: none; border-radius: 8px; }"))
        .arg(CrmParts::tint(accent, 0.06).name(), CrmParts::tint(accent, 0.12).name(), accent.name(),
            QivTheme::textSecondary().name(), CrmParts::tint(CrmParts::kGreen, 0.12).name(),
            CrmParts::tint(CrmParts::kBlue, 0.12).name());
}
