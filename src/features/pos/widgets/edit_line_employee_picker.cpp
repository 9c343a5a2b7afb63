/*
 * Shows employees as a modal two-column grid and turns one click into an optional answer. The
 * constructor builds the whole card: a cell stores its employee and ends the dialog as accepted,
 * while the close button and the skip button end it as rejected and leave the answer empty. pick()
 * wraps the life of the dialog: it creates it, blocks in exec(), copies the answer and deletes it.
 * The result travels through the stored answer, not through the return code of exec().
 */
#include "features/pos/widgets/edit_line_employee_picker.h"

#include "features/pos/widgets/red_close_button.h"

#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Text for the round avatar: "budi" gives "B", and an empty name gives "?" so that the circle is
// not blank.
QString employeeInitial(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
}

} // namespace

EditLineEmployeePicker::EditLineEmployeePicker(
    QWidget *context, const QList<CommissionGroupEmployee> &employees, const QString &productName)
    : QivModalBarrier(context)
{
    setObjectName(QStringLiteral("editLineEmployeePicker"));
    setStyleSheet(QivTheme::css(QStringLiteral("QPushButton#employeeCell { background: @surfaceMuted;"
                                               " border: 1px solid @border; border-radius: @radiusCard; }"
                                               "QPushButton#employeePickerSkip { color: @textSecondary;"
                                               " font-weight: 600; border: none; }"
                                               "#editLineEmployeePickerAvatar { background: @primaryFill;"
                                               " color: @primary; border-radius: 18px; font-weight: 700; }"
                                               "#editLineEmployeePickerName { font-weight: 600;"
                                               " background: transparent; }"
                                               "#editLineEmployeePickerRole { color: @textSecondary;"
                                               " font-size: @fontXs; background: transparent; }")));
    setMaxCardWidth(kWidth);
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("employeePickerCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    QivTheme::setRole(card, QivTheme::Role::DialogCard);
    // Caps the card at 65 % of the window's height, 520 px in a window of 800. The scroll area is
    // the stretching part of the column, so a long list scrolls while header and skip button stay
    // in view. Without a context there is no cap.
    if (context && context->window())
        card->setMaximumHeight(int(context->window()->height() * 0.65));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(QStringLiteral("Pilih Karyawan"), card);
    title->setFont(QivTheme::textFont(16, QFont::Bold));
    titles->addWidget(title);
    auto *product = new QLabel(productName, card);
    QivTheme::setRole(product, QivTheme::Role::Caption);
    titles->addWidget(product);
    header->addLayout(titles, 1);
    header->addWidget(new RedCloseButton([this] { done(Rejected); }, card), 0, Qt::AlignTop);
    column->addLayout(header);

    auto *scroll = new QScrollArea(card);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *gridHost = new QWidget;
    auto *grid = new QGridLayout(gridHost);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(12);
    // Card width less the column's side margins (2 × 20) and the gap between the two columns: (460
    // - 40 - 12) / 2 = 204. It only serves to derive the cell height, int(204 / 2.8) = 72; the
    // real width is left to the grid.
    const int cellWidth = (kWidth - 40 - 12) / 2;
    for (int i = 0; i < employees.size(); ++i) {
        // A copy, which the click handler below captures by value; a reference to this loop
        // variable would dangle by the time of the click.
        const CommissionGroupEmployee employee = employees.at(i);
        auto *cell = new QPushButton(gridHost);
        cell->setObjectName(QStringLiteral("employeeCell"));
        // The cells share one object name for the style sheet, so the id property is what tells
        // them apart.
        cell->setProperty("employeeId", employee.id);
        cell->setFixedHeight(int(cellWidth / 2.8));
        cell->setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(cell);
        row->setContentsMargins(10, 4, 10, 4);
        auto *avatar = new QLabel(employeeInitial(employee.name), cell);
        avatar->setFixedSize(36, 36);
        avatar->setAlignment(Qt::AlignCenter);
        // The labels lie on top of the button, so they let mouse events through and a press on
        // avatar, name or role counts as a press on the cell.
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        avatar->setObjectName(QStringLiteral("editLineEmployeePickerAvatar"));
        row->addWidget(avatar);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *name = new QLabel(employee.name, cell);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        name->setObjectName(QStringLiteral("editLineEmployeePickerName"));
        texts->addWidget(name);
        // Without a role the name stands alone, with no blank second line.
        if (!employee.role.isEmpty()) {
            auto *role = new QLabel(employee.role, cell);
            role->setAttribute(Qt::WA_TransparentForMouseEvents);
            role->setObjectName(QStringLiteral("editLineEmployeePickerRole"));
            texts->addWidget(role);
        }
        row->addLayout(texts, 1);
        connect(cell, &QPushButton::clicked, this, [this, employee] {
            // Stored before done(), so whoever reacts to the end of the dialog finds the answer in
            // place.
            m_answer = employee;
            done(Accepted);
        });
        // Fills row by row: the fourth employee, i = 3, lands in row 1, column 1.
        grid->addWidget(cell, i / 2, i % 2);
    }
    scroll->setWidget(gridHost);
    column->addWidget(scroll, 1);

    auto *skip = new QPushButton(QStringLiteral("Lewati (tanpa komisi)"), card);
    skip->setObjectName(QStringLiteral("employeePickerSkip"));
    skip->setFlat(true);
    skip->setMinimumHeight(40);
    connect(skip, &QPushButton::clicked, this, [this] { done(Rejected); });
    column->addWidget(skip);
    setCard(card);
}

std::optional<CommissionGroupEmployee> EditLineEmployeePicker::pick(
    QWidget *context, const QList<CommissionGroupEmployee> &employees, const QString &productName)
{
    // exec() runs a nested event loop in which the dialog can be destroyed. The QPointer then
    // reads null, and the call answers none instead of touching freed memory.
    QPointer<EditLineEmployeePicker> picker = new EditLineEmployeePicker(context, employees, productName);
    picker->exec();
    if (!picker)
        return std::nullopt;
    // Copied before the delete, because answer() returns a reference into the dialog.
    const std::optional<CommissionGroupEmployee> answer = picker->answer();
    delete picker.data();
    return answer;
}
