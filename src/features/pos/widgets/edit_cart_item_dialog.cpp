/*
 * Edits one order line in a dialog: its quantity, its note and the employee who earns its
 * commission. The line itself is kept as it was; changes gather in m_working, the notes field and
 * m_employee, and saveItem() hands them to the save callback as one Edit after closing. Steps and
 * typing both go through CartRules with the same bounds, then redraw() brings totals, buttons and
 * the employee row in step. The commission group arrives later from a coroutine, and its section
 * stays hidden until a group with employees is there.
 */
#include "features/pos/widgets/edit_cart_item_dialog.h"

#include "features/pos/widgets/red_close_button.h"

#include "features/pos/widgets/edit_line_employee_picker.h"
#include "services/pos/catalogue_rules.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"
#include "utils/log.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

namespace {

const QColor kEditAccent = QivTheme::primary();
const QColor kEditRed = QivTheme::error();

// Style of a step button. An inactive button ignores both colours passed in and takes the neutral
// fill and border tones, so minus and plus look alike when disabled.
QString editStepStyle(bool active, const QColor &color, const QString &activeBackground)
{
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px;"
                          " font-size: 18px; font-weight: 700; }")
        .arg(active ? activeBackground : QivTheme::hex(QivTheme::subtleFill()),
            active ? color.name() : QivTheme::hex(QivTheme::borderStrong()));
}

} // namespace

// m_bounds and m_working are taken from m_line, not from the moved-from `line`, so m_line has to
// be declared before them in the class. The bounds are fixed here from the original quantity and
// do not move as the user edits.
EditCartItemDialog::EditCartItemDialog(
    QWidget *context, OrderItem line, bool sentLine, CommissionLookup lookup, Save onSave, EmployeePicker picker)
    : QivModalBarrier(context),
      m_line(std::move(line)),
      m_sentLine(sentLine),
      m_onSave(std::move(onSave)),
      m_picker(std::move(picker)),
      m_bounds(CartRules::editQuantityBounds(m_line.quantity, sentLine)),
      m_working(m_line.quantity)
{
    setObjectName(QStringLiteral("editCartItemDialog"));
    setStyleSheet(
        QivTheme::css(QStringLiteral("#editLineContent { background: @surface; }"
                                     "#editLineSentNotice { background: @amberTint; color: @amberText;"
                                     " border: 1px solid @amberBorder; border-radius: @radiusButton;"
                                     " padding: 8px 10px; }"
                                     "QPlainTextEdit#editLineNotes { background: @surfaceMuted;"
                                     " border: 1px solid @border; border-radius: @radiusButton;"
                                     " padding: 4px; }"
                                     "#editCartItemDialogInitial { background: @primaryFill;"
                                     " color: @primary; border-radius: @radiusChip; font-weight: 700;"
                                     " font-size: @fontXl; }"
                                     "#editCartItemDialogSubtotal { color: @textStrong; font-weight: 600; }")));
    setMaxCardWidth(kMaxWidth);
    // An empty picker is replaced by the standard one, so pickEmployee() can call m_picker without
    // a test.
    if (!m_picker)
        m_picker = &EditLineEmployeePicker::pick;
    build();
    redraw();
    // Started last because the coroutine may finish without suspending and then calls redraw(),
    // which needs every widget from build(). With no lookup given, the commission section simply
    // stays hidden.
    if (lookup)
        runLookup(this, std::move(lookup), m_line.product.id);
}

// Creates every widget once. What depends on quantity or employee is left blank or unstyled here
// and is filled in by redraw(), which must therefore follow.
void EditCartItemDialog::build()
{
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("editLineCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    QivTheme::setRole(card, QivTheme::Role::DialogCard);
    // Caps the card at 85% of the window height, cut to whole pixels: a window of 767 gives 651.
    // Content taller than that scrolls inside the card.
    if (parentWidget() && parentWidget()->window())
        card->setMaximumHeight(int(parentWidget()->window()->height() * 0.85));
    auto *outer = new QVBoxLayout(card);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(card);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("editLineContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 18);
    column->setSpacing(12);

    auto *top = new QHBoxLayout;
    top->addStretch(1);
    auto *totals = new QVBoxLayout;
    totals->setSpacing(0);
    auto *totalCaption = new QLabel(QStringLiteral("Total Item"), content);
    totalCaption->setAlignment(Qt::AlignRight);
    QivTheme::setRole(totalCaption, QivTheme::Role::Caption, QivTheme::FontSize::Xs);
    totals->addWidget(totalCaption);
    m_totalTop = new QLabel(content);
    m_totalTop->setObjectName(QStringLiteral("editLineTotalTop"));
    m_totalTop->setAlignment(Qt::AlignRight);
    m_totalTop->setFont(QivTheme::textFont(15, QFont::Bold));
    totals->addWidget(m_totalTop);
    top->addLayout(totals);
    auto *save = new QPushButton(QStringLiteral("SIMPAN"), content);
    save->setObjectName(QStringLiteral("editLineSave"));
    save->setFixedHeight(36);
    save->setCursor(Qt::PointingHandCursor);
    save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
                                       " padding: 0 16px; font-weight: 700; }")
                            .arg(kEditAccent.name()));
    connect(save, &QPushButton::clicked, this, &EditCartItemDialog::saveItem);
    top->addWidget(save);
    top->addWidget(new RedCloseButton([this] { done(Rejected); }, content));
    column->addLayout(top);

    auto *product = new QHBoxLayout;
    product->setSpacing(10);
    // The product's first letter in upper case stands in for a picture, so "kopi" shows K; a
    // nameless product shows a question mark.
    auto *initial = new QLabel(
        m_line.product.name.isEmpty() ? QStringLiteral("?") : m_line.product.name.left(1).toUpper(), content);
    initial->setFixedSize(40, 40);
    initial->setAlignment(Qt::AlignCenter);
    initial->setObjectName(QStringLiteral("editCartItemDialogInitial"));
    product->addWidget(initial, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new QLabel(content);
    name->setObjectName(QStringLiteral("editLineName"));
    // The font has to be set before the text, since the name is shortened to 200 pixels using the
    // label's current font metrics. The tooltip keeps the full name.
    name->setFont(QivTheme::textFont(14, QFont::DemiBold));
    name->setText(name->fontMetrics().elidedText(m_line.product.name, Qt::ElideRight, 200));
    name->setToolTip(m_line.product.name);
    texts->addWidget(name);
    // Written once and not in redraw(), because the amount for one unit depends on m_line alone.
    // total() uses the same CartRules call, so the two figures agree.
    auto *price = new QLabel(
        QStringLiteral("Harga Satuan  ") + CurrencyFormatter::format(CartRules::editUnitAmount(m_line)), content);
    price->setObjectName(QStringLiteral("editLineUnitPrice"));
    QivTheme::setRole(price, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
    texts->addWidget(price);
    if (!m_line.modifiers.isEmpty()) {
        // Each option once, with its count; no quantity suffix here.
        QStringList parts;
        // Options are grouped by id, not by name. The list keeps the order of first appearance,
        // which the hash of names would not. Modifiers with ids a, b, a, named Keju and Telur,
        // give "Keju x2, Telur"; if one id came with two names, the later one would be shown.
        QList<QPair<QString, int>> counts;
        QHash<QString, QString> names;
        for (const SelectedModifier &modifier : m_line.modifiers) {
            names.insert(modifier.id, modifier.name);
            bool found = false;
            for (auto &entry : counts) {
                if (entry.first == modifier.id) {
                    ++entry.second;
                    found = true;
                }
            }
            if (!found)
                counts.append({ modifier.id, 1 });
        }
        for (const auto &entry : std::as_const(counts))
            parts << names.value(entry.first)
                    + (entry.second > 1 ? QStringLiteral(" x%1").arg(entry.second) : QString());
        auto *options = new QLabel(content);
        options->setObjectName(QStringLiteral("editLineOptions"));
        QivTheme::setRole(options, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
        options->setText(options->fontMetrics().elidedText(parts.join(QStringLiteral(", ")), Qt::ElideRight, 200));
        texts->addWidget(options);
    }
    product->addLayout(texts, 1);
    m_minus = new QPushButton(QStringLiteral("−"), content);
    m_minus->setObjectName(QStringLiteral("editLineMinus"));
    m_plus = new QPushButton(QStringLiteral("+"), content);
    m_plus->setObjectName(QStringLiteral("editLinePlus"));
    for (QPushButton *step : { m_minus, m_plus })
        step->setFixedSize(34, 34);
    connect(m_minus, &QPushButton::clicked, this, [this] { adjustQty(-1); });
    connect(m_plus, &QPushButton::clicked, this, [this] { adjustQty(1); });
    m_quantityField = new QLineEdit(CatalogueRules::quantityText(m_line.quantity), content);
    m_quantityField->setObjectName(QStringLiteral("editLineQuantity"));
    m_quantityField->setFixedWidth(56);
    m_quantityField->setAlignment(Qt::AlignCenter);
    m_quantityField->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // textEdited fires for user input only, unlike textChanged. That lets adjustQty() write into
    // the field without coming back through onQuantityTyped().
    connect(m_quantityField, &QLineEdit::textEdited, this, &EditCartItemDialog::onQuantityTyped);
    product->addWidget(m_minus, 0, Qt::AlignTop);
    product->addWidget(m_quantityField, 0, Qt::AlignTop);
    product->addWidget(m_plus, 0, Qt::AlignTop);
    column->addLayout(product);
    m_quantityError = new QLabel(content);
    m_quantityError->setObjectName(QStringLiteral("editLineQuantityError"));
    m_quantityError->setWordWrap(true);
    m_quantityError->setAlignment(Qt::AlignRight);
    QivTheme::setRole(m_quantityError, QivTheme::Role::Error);
    m_quantityError->hide();
    column->addWidget(m_quantityError);

    // On such a line redraw() also keeps the plus button disabled; the notice tells the user where
    // to add more instead.
    if (m_sentLine) {
        auto *notice = new QLabel(
            QStringLiteral("ⓘ  Untuk menambah produk yang sama, silahkan pilih dari menu kasir."), content);
        notice->setObjectName(QStringLiteral("editLineSentNotice"));
        notice->setWordWrap(true);
        column->addWidget(notice);
    }

    auto *notesHeading = new QLabel(
        QivTheme::css(QStringLiteral("<b>Catatan Khusus</b> <span style='color:@textFaint'>(Opsional)</span>")),
        content);
    column->addWidget(notesHeading);
    m_notes = new QPlainTextEdit(m_line.notes.value_or(QString()), content);
    m_notes->setObjectName(QStringLiteral("editLineNotes"));
    m_notes->setPlaceholderText(QStringLiteral("Contoh: Kurangi pedas, pisah sambal, tidak pakai bawang, dll."));
    // Without this the Tab key would insert a tab into the note instead of moving on to the next
    // control.
    m_notes->setTabChangesFocus(true);
    // Room for two lines of text plus 18 pixels for the padding and frame: a line spacing of 16
    // gives a height of 50. Longer notes scroll.
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 2 + 18);
    column->addWidget(m_notes);

    // Built for every line, even when no commission applies, so that a late lookup only needs to
    // make it visible.
    m_commission = new QWidget(content);
    auto *commission = new QVBoxLayout(m_commission);
    commission->setContentsMargins(0, 0, 0, 0);
    commission->setSpacing(6);
    auto *commissionHeading = new QLabel(QStringLiteral("Komisi"), m_commission);
    commissionHeading->setFont(QivTheme::textFont(13, QFont::DemiBold));
    commission->addWidget(commissionHeading);
    m_employeeRow = new QPushButton(m_commission);
    m_employeeRow->setObjectName(QStringLiteral("editLineEmployee"));
    m_employeeRow->setMinimumHeight(44);
    m_employeeRow->setCursor(Qt::PointingHandCursor);
    m_employeeRow->setIconSize(QSize(18, 18));
    connect(m_employeeRow, &QPushButton::clicked, this, &EditCartItemDialog::pickEmployee);
    commission->addWidget(m_employeeRow);
    column->addWidget(m_commission);

    auto *bottom = new QHBoxLayout;
    auto *subtotal = new QLabel(QStringLiteral("🧮  Subtotal"), content);
    subtotal->setObjectName(QStringLiteral("editCartItemDialogSubtotal"));
    bottom->addWidget(subtotal, 1);
    m_totalBottom = new QLabel(content);
    m_totalBottom->setObjectName(QStringLiteral("editLineTotalBottom"));
    m_totalBottom->setFont(QivTheme::textFont(15, QFont::Bold));
    m_totalBottom->setStyleSheet(QStringLiteral("color: %1;").arg(kEditAccent.name()));
    bottom->addWidget(m_totalBottom);
    column->addLayout(bottom);

    // Handed over once its layout is complete, as QScrollArea expects. The scroll area takes
    // ownership of the content, which was created without a parent.
    scroll->setWidget(content);
    outer->addWidget(scroll);
    setCard(card);
}

// Derives all changing parts from m_working, m_group and m_employee. It leaves the quantity field
// alone, so redrawing during typing never rewrites the text or moves the cursor.
void EditCartItemDialog::redraw()
{
    // The local variable hides the method of the same name, hence the explicit this->.
    const QString total = CurrencyFormatter::format(this->total());
    m_totalTop->setText(total);
    m_totalBottom->setText(total);
    // Both limits apply: at quantity 1 minus is off even if the lower bound is smaller, and with a
    // lower bound of 2 it is already off at 2.
    const bool minusActive = m_working > 1 && m_working > m_bounds.lower;
    m_minus->setEnabled(minusActive);
    m_minus->setStyleSheet(editStepStyle(minusActive, kEditRed, QivTheme::hex(QivTheme::dangerFill())));
    // A sent line never gets an active plus, whatever its upper bound says.
    const bool plusActive = !m_sentLine && m_working < m_bounds.upper;
    m_plus->setEnabled(plusActive);
    m_plus->setStyleSheet(editStepStyle(plusActive, kEditAccent, QivTheme::hex(QivTheme::primaryFill())));
    m_commission->setVisible(showsCommission());
    if (m_employee) {
        m_employeeRow->setText(m_employee->name);
        m_employeeRow->setIcon(QivIcons::icon(QivIcons::Shape::Person, kEditAccent, 18));
    } else {
        m_employeeRow->setText(QStringLiteral("Pilih Karyawan"));
        m_employeeRow->setIcon(QivIcons::icon(QivIcons::Shape::Person, QivTheme::textFaint(), 18));
    }
    m_employeeRow->setStyleSheet(
        QivTheme::css(QStringLiteral("QPushButton { background: @surfaceMuted; color: %1; border: 1px solid"
                                     " @border; border-radius: 10px; text-align: left; padding: 0 12px;"
                                     " font-weight: 600; }"))
            .arg(m_employee ? kEditAccent.name() : QivTheme::hex(QivTheme::textSecondary())));
}

// Uses the working quantity, not the field's text, so the total stays at the last readable
// quantity while the field holds something that cannot be read.
double EditCartItemDialog::total() const
{
    return m_working * CartRules::editUnitAmount(m_line);
}

// A group without employees counts as no commission, because there would be nobody to pick.
bool EditCartItemDialog::showsCommission() const
{
    return m_group && !m_group->employees.isEmpty();
}

// Steps from m_working rather than from the text. If the field holds unreadable text after a
// quantity of 3, the step starts from 3 and replaces that text.
void EditCartItemDialog::adjustQty(int step)
{
    m_working = CartRules::editStepped(m_working, step, m_bounds);
    m_quantityField->setText(CatalogueRules::quantityText(m_working));
    // The field has just been rewritten with a proper quantity, so a refusal left from earlier
    // typing no longer applies.
    showQuantityRefusal(std::nullopt);
    redraw();
}

void EditCartItemDialog::onQuantityTyped(const QString &text)
{
    // Said at once: the total above still shows the last quantity that read.
    showQuantityRefusal(CartRules::editQuantityRefusal(text));
    // Empty when the text gives no quantity; m_working, the totals and the buttons then stay as
    // they were.
    const std::optional<double> typed = CartRules::editTypedQuantity(text, m_bounds);
    if (!typed)
        return;
    // The field keeps what was typed; only the working quantity is held in bounds.
    m_working = *typed;
    redraw();
}

// Asks the picker for one of the group's employees. An empty result keeps the earlier choice
// instead of clearing it.
void EditCartItemDialog::pickEmployee()
{
    if (!showsCommission())
        return;
    // The picker may run its own event loop, during which this dialog can be destroyed. The
    // guarded pointer turns null in that case and must be tested before any member is touched.
    const QPointer<EditCartItemDialog> self(this);
    const std::optional<CommissionGroupEmployee> chosen = m_picker(this, m_group->employees, m_line.product.name);
    if (!self || !chosen)
        return;
    m_employee = chosen;
    redraw();
}

// Shows the reason under the quantity, or clears and hides the label when given nothing, so
// callers use it for both.
void EditCartItemDialog::showQuantityRefusal(const std::optional<QString> &refusal)
{
    m_quantityError->setText(refusal.value_or(QString()));
    m_quantityError->setVisible(refusal.has_value());
}

void EditCartItemDialog::saveItem()
{
    // Once the dialog has closed, a second press of the button ends here and cannot save the line
    // twice.
    if (!isVisible())
        return;
    // A quantity the field does not hold as typed is never saved in its
    // place: the dialog stays open on the reason.
    if (const std::optional<QString> refused = CartRules::editQuantityRefusal(m_quantityField->text())) {
        showQuantityRefusal(refused);
        m_quantityField->setFocus();
        return;
    }
    Edit edit;
    edit.quantity = m_working;
    // Always passed on, so a note that was deleted or holds only spaces reaches the callback as
    // empty text.
    edit.notes = m_notes->toPlainText().trimmed();
    // Group and employee are set as a pair or not at all, so the receiver never gets one without
    // the other from here.
    if (m_employee && m_group) {
        edit.group = m_group;
        edit.employee = m_employee;
    }
    // Copied out before done(), so the callback does not depend on the dialog still existing. It
    // runs after the dialog has closed.
    const Save save = m_onSave;
    done(Accepted);
    if (save)
        save(std::move(edit));
}

// Fetches the commission group and applies it if the dialog is still there. The parameters are
// taken by value, so the coroutine owns them across the suspension, and the dialog is reached only
// through the guarded pointer.
QCoro::Task<void> EditCartItemDialog::runLookup(
    QPointer<EditCartItemDialog> self, CommissionLookup lookup, QString productId)
{
    std::optional<CommissionGroup> group;
    try {
        group = co_await lookup(productId);
    } catch (const std::exception &error) {
        // A failed lookup is logged and otherwise treated like a product without a group: quantity
        // and note can still be edited and saved.
        QIV_WARN("PosScreen") << "Commission lookup failed: " + QString::fromUtf8(error.what());
    }
    // A dialog closed meanwhile drops the answer.
    if (!self || !group)
        co_return;
    self->m_group = group;
    // Restores the employee already stored on the line by matching its id in the group. If that id
    // is no longer listed, m_employee stays empty and the row invites a new choice.
    if (self->m_line.commissionUserId) {
        for (const CommissionGroupEmployee &employee : group->employees) {
            if (employee.id == *self->m_line.commissionUserId)
                self->m_employee = employee;
        }
    }
    // Needed even when no employee matched, since this is what makes the commission section
    // appear.
    self->redraw();
}
