/*
 * Displays a controller's text and lets the user change it through a modal keypad. The event
 * filter catches a tap on the frame or its children and calls openNumpad, which starts the keypad
 * with the controller's text and writes an accepted result back. The line edit is refreshed by the
 * controller's textChanged signal and not by the result, so changes made elsewhere show up too.
 * Field and controller can both be destroyed while the keypad runs, hence the guarded pointers.
 */
#include "ui/widgets/numeric_keypad_field.h"

#include "ui/widgets/numeric_keypad_dialog.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"
#include "ui/widgets/text_controller.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

NumericKeypadField::NumericKeypadField(
    TextController *controller, const QString &label, const NumericKeypadFieldOptions &options, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_label(label), m_options(options)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto *labelWidget = new QLabel(label, this);
    labelWidget->setObjectName(QStringLiteral("fieldLabel"));
    labelWidget->setTextFormat(Qt::PlainText);
    labelWidget->setFont(QivTheme::font(QivTheme::TextStyle::LabelMedium));
    labelWidget->setStyleSheet(QivTheme::secondaryTextStyle());
    column->addWidget(labelWidget);

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("numericKeypadFieldFrame"));
    // HexArgb keeps the alpha of a translucent fill, which the plain colour name would drop.
    frame->setStyleSheet(
        QStringLiteral("#numericKeypadFieldFrame { background: %1; border: 1px solid %2;"
                       " border-radius: 10px; }")
            .arg(options.fillColor ? options.fillColor->name(QColor::HexArgb) : QStringLiteral("transparent"),
                QivTheme::border().name()));
    frame->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 4, 10, 4);
    row->setSpacing(6);

    if (!options.prefixIcon.isNull()) {
        auto *icon = new QLabel(frame);
        icon->setPixmap(options.prefixIcon.pixmap(18, 18));
        row->addWidget(icon);
    }
    if (!options.prefixText.isEmpty()) {
        auto *prefix = new QLabel(options.prefixText, frame);
        prefix->setObjectName(QStringLiteral("prefixLabel"));
        prefix->setTextFormat(Qt::PlainText);
        prefix->setFont(QivTheme::font(QivTheme::TextStyle::BodyMedium));
        row->addWidget(prefix);
    }

    m_edit = new QLineEdit(frame);
    // Read-only and without focus, the edit is just a display, and it changes only when its text
    // is set from code.
    m_edit->setReadOnly(true);
    m_edit->setFocusPolicy(Qt::NoFocus);
    m_edit->setPlaceholderText(options.hint);
    m_edit->setFont(QivTheme::font(QivTheme::TextStyle::BodyMedium));
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 6px 0; }"));
    // The signal connected below reports later changes only, so the current text is copied here.
    // Without a controller the field stays empty and taps open nothing.
    m_edit->setText(controller ? controller->text() : QString());
    row->addWidget(m_edit, 1);

    auto *dialPad = new QLabel(frame);
    dialPad->setObjectName(QStringLiteral("dialPadIcon"));
    dialPad->setPixmap(QivIcons::pixmap(QivIcons::Shape::DialPad, QivTheme::textSecondary(), 18, devicePixelRatioF()));
    row->addWidget(dialPad);
    column->addWidget(frame);

    if (controller)
        connect(controller, &TextController::textChanged, m_edit, &QLineEdit::setText);
    // Every part of the field opens the keypad.
    for (QWidget *w : frame->findChildren<QWidget *>())
        w->installEventFilter(this);
    // findChildren does not return the frame itself, so it needs its own filter. A child added
    // after the loop above would not react to taps.
    frame->installEventFilter(this);
}

void NumericKeypadField::openNumpad()
{
    // A second tap while the keypad is up must not stack another keypad.
    if (m_opening || !m_controller)
        return;
    // Set before the keypad opens, because its nested event loop can deliver further taps to this
    // code.
    m_opening = true;
    QPointer<NumericKeypadField> self = this;
    // The pad kind is left at its default, Digits.
    const std::optional<QString> result = showNumericKeypadDialog(
        this, m_label, { .initialValue = m_controller->text(), .maxLength = m_options.maxLength });
    // The screen may have been closed while the keypad was up.
    if (!self)
        return;
    // Comes after the check on self, since writing a member of a destroyed field would touch freed
    // memory.
    m_opening = false;
    // The controller is tested again because it may have gone while the keypad was open. No result
    // means the keypad was dismissed, and the text stays.
    if (result && m_controller)
        m_controller->setText(*result);
}

bool NumericKeypadField::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        openNumpad();
        // Consumes the release, so it does not travel from a child up to the frame and reach the
        // filter a second time.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
