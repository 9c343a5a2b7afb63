/*
 * Creates styled buttons for the billing sheets. The caller places them in a layout and connects
 * the stepper's click itself, while the close button comes already connected.
 */
#include "features/billing/billing_sheet_parts.h"

#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"

#include <QDialog>
#include <QPushButton>
#include <QToolButton>

namespace BillingSheetParts {

QPushButton *stepButton(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setFixedSize(48, 44);
    // A push button inside a QDialog is auto-default unless told otherwise, and Enter could then
    // trigger a step.
    button->setAutoDefault(false);
    button->setFont(QivTheme::textFont(18, QFont::Bold));
    button->setStyleSheet(
        QivTheme::css(QStringLiteral("QPushButton { background: @subtleFill; color: %1; border-radius: 10px;"
                                     " font-size: 20px; font-weight: 700; }"
                                     "QPushButton:pressed { background: @border; }"))
            .arg(QivTheme::textOnSurface().name()));
    return button;
}

QToolButton *closeButton(QDialog *sheet, QWidget *parent)
{
    auto *close = new QToolButton(parent);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIcon(QivIcons::icon(QivIcons::Shape::Close, QivTheme::textSecondary(), 20));
    close->setFixedSize(36, 36);
    close->setToolTip(QStringLiteral("Tutup"));
    close->setStyleSheet(
        QivTheme::css(QStringLiteral("QToolButton { border: none; border-radius: 18px; background: @subtleFill; }")));
    // The sheet is also the connection's context, so the captured pointer is not used after the
    // sheet is gone. Going through done() lets an override take part and emits finished().
    QObject::connect(close, &QToolButton::clicked, sheet, [sheet] { sheet->done(QDialog::Rejected); });
    return close;
}

} // namespace BillingSheetParts
