/*
 * Shows the customer groups as a list with an add form and a delete control on each row. The
 * widgets are built once; after that load reads the groups anew and redraw rebuilds the rows from
 * them, choosing between the empty page and the list. Adding and deleting both write through the
 * cloud client and then call load, so the rows come from a fresh read and are never patched in
 * place. Failures are reported in a snack bar after that reload.
 */
#include "features/pos/customers/customer_groups_tab.h"

#include "cloud/api_sync_service.h"
#include "features/pos/customers/group_form_dialog.h"
#include "ui/widgets/crm_icons.h"
#include "ui/widgets/crm_parts.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

CustomerGroupsTab::CustomerGroupsTab(CrmServices services, QWidget *parent)
    : QWidget(parent), m_with(services.withDefaults())
{
    setObjectName(QStringLiteral("customerGroupsTab"));
    // build must come before load, which switches pages and inserts rows into the layout that
    // build creates.
    build();
    load();
}

// A group without a colour falls back to the form's default, so it looks like one created there
// without picking a colour.
QColor CustomerGroupsTab::colorOf(const std::optional<QString> &text)
{
    return CrmParts::colourFromHex(text.value_or(GroupFormDialog::defaultColor()));
}

void CustomerGroupsTab::build()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(10);
    auto *top = new QHBoxLayout;
    top->addWidget(CrmParts::captionLabel(QStringLiteral("Grup Pelanggan"), this), 1);
    QPushButton *add
        = CrmParts::filledButton(QStringLiteral("Tambah Grup"), QStringLiteral("addGroupButton"), this, QColor(), true);
    connect(add, &QPushButton::clicked, this, &CustomerGroupsTab::showAddGroup);
    top->addWidget(add);
    column->addLayout(top);
    column->addWidget(CrmParts::divider(this));

    // The order in which pages are added is relied on elsewhere: 0 is the spinner, 1 the empty
    // state, 2 the list. load, redraw and showsEmptyState use these numbers directly.
    m_body = new QStackedWidget(this);
    auto *spinnerPage = new QWidget(m_body);
    auto *spinnerColumn = new QVBoxLayout(spinnerPage);
    spinnerColumn->addStretch(1);
    spinnerColumn->addWidget(CrmParts::spinner(spinnerPage), 0, Qt::AlignCenter);
    spinnerColumn->addStretch(1);
    m_body->addWidget(spinnerPage);

    auto *empty = new QWidget(m_body);
    empty->setObjectName(QStringLiteral("emptyState"));
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(
        CrmParts::iconLabel(CrmIcons::Shape::People, QivTheme::textFaint(), 48, empty), 0, Qt::AlignCenter);
    auto *title = new QLabel(QStringLiteral("Belum ada grup pelanggan"), empty);
    title->setFont(QivTheme::textFont(13, QFont::DemiBold));
    emptyColumn->addWidget(title, 0, Qt::AlignCenter);
    emptyColumn->addWidget(
        CrmParts::captionLabel(QStringLiteral("Buat grup untuk mengelompokkan pelanggan"), empty), 0, Qt::AlignCenter);
    QPushButton *first = CrmParts::textButton(
        QStringLiteral("Buat Grup Pertama"), QStringLiteral("firstGroupButton"), empty, QivTheme::primary(), true);
    connect(first, &QPushButton::clicked, this, &CustomerGroupsTab::showAddGroup);
    emptyColumn->addWidget(first, 0, Qt::AlignCenter);
    emptyColumn->addStretch(2);
    m_body->addWidget(empty);

    auto *scroll = new QScrollArea(m_body);
    scroll->setObjectName(QStringLiteral("groupList"));
    scroll->setFrameShape(QFrame::NoFrame);
    QivTheme::setRole(scroll, QivTheme::Role::WhiteScroll);
    scroll->setWidgetResizable(true);
    auto *list = new QWidget;
    m_list = new QVBoxLayout(list);
    m_list->setContentsMargins(0, 4, 0, 4);
    m_list->setSpacing(2);
    // This stretch stays the last item and pushes the rows to the top. redraw counts on it when it
    // inserts each row just before the end.
    m_list->addStretch(1);
    scroll->setWidget(list);
    m_body->addWidget(scroll);
    column->addWidget(m_body, 1);
}

// The read is synchronous: when this returns, m_groups and the rows match what the client gave,
// and isLoading() is false again.
void CustomerGroupsTab::load()
{
    m_loading = true;
    m_body->setCurrentIndex(0);
    m_groups = m_with.api->getCustomerGroups();
    m_loading = false;
    redraw();
}

void CustomerGroupsTab::redraw()
{
    // Old rows go first, also when there are no groups left, so that the hidden list page keeps no
    // rows for deleted groups.
    CrmParts::clearRows(m_list, 1);
    if (m_groups.isEmpty()) {
        m_body->setCurrentIndex(1);
        return;
    }
    QWidget *body = m_list->parentWidget();
    for (const CustomerGroupRecord &group : std::as_const(m_groups)) {
        const QColor colour = colorOf(group.color);
        auto *row = new QFrame(body);
        row->setObjectName(QStringLiteral("groupRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(8, 6, 8, 6);
        line->setSpacing(10);
        auto *avatar = new QLabel(row);
        avatar->setObjectName(QStringLiteral("groupAvatar"));
        avatar->setFixedSize(36, 36);
        avatar->setAlignment(Qt::AlignCenter);
        avatar->setPixmap(CrmIcons::pixmap(CrmIcons::Shape::People, colour, 20));
        // A radius of 18 on the fixed 36 by 36 label makes the background a circle.
        avatar->setStyleSheet(
            QStringLiteral("background: %1; border-radius: 18px;").arg(CrmParts::tint(colour, 0.15).name()));
        line->addWidget(avatar);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = new QLabel(group.name, row);
        name->setObjectName(QStringLiteral("groupNameLabel"));
        // Names are typed by users, so they are shown literally; a name such as "<b>VIP</b>" must
        // not be read as rich text.
        name->setTextFormat(Qt::PlainText);
        name->setFont(QivTheme::textFont(13, QFont::DemiBold));
        texts->addWidget(name);
        if (!group.description.isEmpty()) {
            QLabel *sub = CrmParts::captionLabel(group.description, row);
            sub->setObjectName(QStringLiteral("groupDescriptionLabel"));
            texts->addWidget(sub);
        }
        line->addLayout(texts, 1);
        QPushButton *remove
            = CrmParts::iconButton(CrmIcons::Shape::Bin, QivTheme::error(), QStringLiteral("deleteGroupButton"), row);
        // The handler keeps its own copy of the group, since the loop's reference points into
        // m_groups, which the next load replaces.
        connect(remove, &QPushButton::clicked, this, [this, group] { deleteGroup(group); });
        line->addWidget(remove);
        // Inserting before the stretch keeps the order of m_groups: with two rows present the
        // count is 3, so the third row goes in at index 2.
        m_list->insertWidget(m_list->count() - 1, row);
    }
    m_body->setCurrentIndex(2);
}

bool CustomerGroupsTab::showsEmptyState() const
{
    return m_body->currentIndex() == 1;
}

void CustomerGroupsTab::showAddGroup()
{
    // One form at a time: a second tap on either add button does nothing until the first form has
    // been destroyed.
    if (m_form)
        return;
    const QPointer<CustomerGroupsTab> self(this);
    // The tab may be deleted while the form is open, for instance when the dialog switches tabs,
    // so the callback checks its guarded pointer before writing anything.
    m_form = new GroupFormDialog(this, [self](const QString &name, const QString &description, const QString &color) {
        if (!self)
            return;
        const std::optional<CustomerGroupRecord> stored
            = self->m_with.api->createCustomerGroup(name, color, description);
        // Reloading happens on failure too, so the list shows what is really stored when the error
        // appears.
        self->load();
        if (!stored)
            QivSnackBar::show(self, QString::fromLatin1(kWriteFailed), QivDialogType::error);
    });
    // Closing the form by any route destroys it on a later pass of the event loop. m_form then
    // turns null by itself, which allows the next form to open.
    connect(m_form, &QDialog::finished, m_form, &QObject::deleteLater);
    m_form->open();
}

// Asks first, then deletes and reloads. The group belongs to the clicked row's handler, so its id
// is read before load removes the rows.
void CustomerGroupsTab::deleteGroup(const CustomerGroupRecord &group)
{
    const QPointer<CustomerGroupsTab> self(this);
    const std::optional<bool> yes = m_with.ask(this, QStringLiteral("Hapus Grup?"),
        QStringLiteral("Pelanggan dalam grup ini tidak akan terhapus, hanya pengelompokannya."), QivDialogType::warning,
        QStringLiteral("Hapus"), QStringLiteral("Batal"));
    // The question can stay open long enough for the tab to vanish, so self is tested before any
    // member. Comparing with true treats a cancel (false) and a dismissal (nothing) alike.
    if (!self || yes != true)
        return;
    const bool deleted = m_with.api->deleteCustomerGroup(group.id);
    load();
    if (!deleted)
        QivSnackBar::show(this, QString::fromLatin1(kDeleteFailed), QivDialogType::error);
}
