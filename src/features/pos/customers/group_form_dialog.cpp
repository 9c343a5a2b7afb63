/*
 * Collects the details of a new customer group in a modal card and hands them to a callback. Each
 * circle button carries its palette colour as a property; a click stores that colour in m_color
 * and redraws the whole row from it, so m_color alone decides which circle is ticked. Saving
 * closes the form first and then runs the callback on local copies.
 */
#include "features/pos/customers/group_form_dialog.h"

#include "features/pos/customers/customer_groups_tab.h"
#include "ui/widgets/crm_parts.h"
#include "ui/widgets/qiv_theme.h"
#include "ui/widgets/word_capitaliser.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

const QStringList &GroupFormDialog::palette()
{
    // Built on the first call and shared afterwards, so the list keeps the colours the theme gave
    // at that moment.
    static const QStringList colors { QivTheme::hex(QivTheme::indigo()), QivTheme::hex(QivTheme::sky()),
        QivTheme::hex(QivTheme::emerald()), QivTheme::hex(QivTheme::amber()), QivTheme::hex(QivTheme::error()),
        QivTheme::hex(QivTheme::pink()), QivTheme::hex(QivTheme::violetSoft()), QivTheme::hex(QivTheme::tealSoft()) };
    return colors;
}

GroupFormDialog::GroupFormDialog(QWidget *context, Save save) : QivModalBarrier(context), m_onSave(std::move(save))
{
    setObjectName(QStringLiteral("groupFormDialog"));
    const CrmParts::Card card = CrmParts::makeCard(QStringLiteral("groupFormCard"));
    card.column->addWidget(CrmParts::titleLabel(QStringLiteral("Grup Baru"), card.frame, 17));
    m_name = CrmParts::formField(QStringLiteral("Nama Grup *"), QStringLiteral("nameField"), card.frame);
    WordCapitaliser::attach(m_name);
    card.column->addWidget(m_name);
    m_description = CrmParts::formField(QStringLiteral("Deskripsi"), QStringLiteral("descriptionField"), card.frame);
    card.column->addWidget(m_description);
    card.column->addWidget(CrmParts::captionLabel(QStringLiteral("Warna"), card.frame));
    auto *circles = new QHBoxLayout;
    circles->setSpacing(8);
    for (const QString &color : palette()) {
        auto *circle = new QPushButton(card.frame);
        circle->setObjectName(QStringLiteral("colorCircle"));
        // redrawCircles() reads the colour back through this property name, so the two must match.
        circle->setProperty("paletteColor", color);
        circle->setFixedSize(32, 32);
        circle->setCursor(Qt::PointingHandCursor);
        connect(circle, &QPushButton::clicked, this, [this, color] { chooseColor(color); });
        circles->addWidget(circle);
        m_circles.append(circle);
    }
    circles->addStretch(1);
    card.column->addLayout(circles);

    m_save = CrmParts::addCancelSaveRow(this, card);
    connect(m_save, &QPushButton::clicked, this, &GroupFormDialog::save);

    // m_color starts as indigo, the first palette entry, so the form opens with the first circle
    // ticked. The circles must exist by now.
    redrawCircles();
    setMaxCardWidth(420);
    setCard(card.frame);
    // Focus waits for the next turn of the event loop, when the caller has had the chance to open
    // the dialog. With the field as context, the call is dropped if the field is deleted first.
    QTimer::singleShot(0, m_name, [field = m_name] { field->setFocus(Qt::OtherFocusReason); });
}

void GroupFormDialog::chooseColor(const QString &color)
{
    m_color = color;
    redrawCircles();
}

void GroupFormDialog::redrawCircles()
{
    for (QPushButton *circle : std::as_const(m_circles)) {
        const QString color = circle->property("paletteColor").toString();
        // Compared as text: a colour given to chooseColor() in another letter case ticks no
        // circle, yet save() still passes it on.
        const bool chosen = color == m_color;
        circle->setText(chosen ? QStringLiteral("✓") : QString());
        circle->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 16px; color: white; "
                                             "font-weight: 700; border: %2; }")
                                  .arg(CustomerGroupsTab::colorOf(color).name(),
                                      chosen ? QStringLiteral("2px solid black") : QStringLiteral("none")));
    }
}

void GroupFormDialog::save()
{
    const QString name = m_name->text().trimmed();
    // A name of spaces only trims to empty and leaves the form open; the busy check ignores a
    // second save after the first has begun.
    if (name.isEmpty() || CrmParts::isBusy(m_save))
        return;
    CrmParts::setBusy(m_save, true, QStringLiteral("Simpan"));
    // The callback and its values are copied before accept(), so nothing is read from the dialog
    // once it is closing.
    const Save onSave = m_onSave;
    const QString description = m_description->text().trimmed();
    const QString color = m_color;
    accept();
    if (onSave)
        onSave(name, description, color);
}
