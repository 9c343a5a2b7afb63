/*
 * Asks for the name of this device, starting from a suggestion, and keeps the reply in m_answer.
 * Both buttons set the answer before they close the dialog, so it is ready as soon as done()
 * returns control to the caller. Skipping leaves no answer at all, while saving leaves the trimmed
 * text.
 */
#include "features/auth/device_name_dialog.h"

#include "ui/widgets/qiv_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

DeviceNameDialog::DeviceNameDialog(QWidget *context, const QString &suggestedName) : QivModalBarrier(context)
{
    setObjectName(QStringLiteral("deviceNameDialog"));
    // Neither a tap beside the card nor the back key closes the dialog, so the operator has to
    // decide between the two buttons.
    setBarrierDismissible(false);
    setBackDismissible(false);

    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("deviceNameCard"));
    QivTheme::setRole(card, QivTheme::Role::DialogCard);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(12);

    auto *title = new QLabel(QStringLiteral("Nama Perangkat Ini"), card);
    title->setFont(QivTheme::textFont(16, QFont::Bold));
    column->addWidget(title);

    auto *explanation = new QLabel(QStringLiteral("Beri nama supaya mudah dikenali di daftar perangkat (mis. "
                                                  "\"Kasir Depan\", \"Tablet Waiter 1\")."),
        card);
    explanation->setObjectName(QStringLiteral("explanation"));
    explanation->setWordWrap(true);
    QivTheme::setRole(explanation, QivTheme::Role::Caption);
    column->addWidget(explanation);

    auto *label = new QLabel(QStringLiteral("Nama Perangkat"), card);
    label->setFont(QivTheme::textFont(12, QFont::DemiBold));
    column->addWidget(label);
    m_field = new QLineEdit(suggestedName, card);
    m_field->setObjectName(QStringLiteral("deviceNameField"));
    m_field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 8px; padding: 8px; }")
                               .arg(QivTheme::border().name()));
    column->addWidget(m_field);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *skip = new QPushButton(QStringLiteral("Lewati"), card);
    skip->setObjectName(QStringLiteral("skipButton"));
    // With this off on both buttons, Enter in the name field does not make a Qt dialog press one
    // of them.
    skip->setAutoDefault(false);
    skip->setFlat(true);
    connect(skip, &QPushButton::clicked, this, [this] {
        m_answer.reset();
        done(QDialog::Rejected);
    });
    actions->addWidget(skip);
    auto *save = new QPushButton(QStringLiteral("Simpan"), card);
    save->setObjectName(QStringLiteral("saveButton"));
    save->setAutoDefault(false);
    save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px;"
                                       " padding: 8px 18px; }")
                            .arg(QivTheme::primary().name()));
    connect(save, &QPushButton::clicked, this, [this] {
        // A field with nothing but spaces gives an empty string, which is still an answer and
        // differs from the reset one after skipping.
        m_answer = m_field->text().trimmed();
        done(QDialog::Accepted);
    });
    actions->addWidget(save);
    column->addLayout(actions);

    setMaxCardWidth(420);
    setCard(card);
}

// Focus is set here and not in the constructor, after the base class has done its part of showing.
// With the suggestion selected, the first key typed replaces it, while saving at once keeps it.
void DeviceNameDialog::showEvent(QShowEvent *event)
{
    QivModalBarrier::showEvent(event);
    m_field->setFocus();
    m_field->selectAll();
}
