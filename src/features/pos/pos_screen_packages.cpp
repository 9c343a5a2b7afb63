// Package products: one tap adds a line per component, tagged as one
// package, then the review where each component gets its options and
// commission employee.
#include "features/pos/pos_screen.h"

#include "features/pos/cart_pane.h"
#include "features/pos/widgets/package_review_dialog.h"
#include "features/pos/widgets/pos_snack_notice.h"
#include "orders/order_provider.h"
#include "services/pos/package_plan.h"
#include "ui/widgets/dialog_wait.h"
#include "utils/clock.h"
#include "utils/log.h"

// Adds a package's components to the order as separate lines and opens a review of them.
// runPackageTap reads the components, builds a plan, adds the planned lines and tags them with one
// shared instance id, which it hands to the review. There a tapped row goes through its options
// and then the commission employee; cancelling removes the package, and finishing is held back
// until mandatory employees are chosen. The lines are in the order from the start, so the review
// edits live lines, not a draft. The coroutines test the screen and review pointers after waits,
// since either can be gone.
QCoro::Task<void> PosScreen::runPackageTap(QPointer<PosScreen> self, CatalogueRow row)
{
    if (!self || self->m_disposed)
        co_return;
    const QString packageId = row.id;
    Result<QList<PackageComponentRecord>> components = self->m_with.lookups.packageComponents(packageId);
    if (!components) {
        QIV_WARN("PosScreen") << "Komponen paket " + packageId + ": " + components.errorMessage();
        PosSnackNotice::show(self, QStringLiteral("Gagal memuat komponen paket: ") + components.errorMessage());
        co_return;
    }
    // Built before the empty check because the notice needs the plan's label.
    PackagePlan plan = PackagePlan::build(row, components.value(), self->m_state.dbCategories);
    if (components.value().isEmpty()) {
        PosSnackNotice::show(self,
            QStringLiteral("Paket \"") + plan.label
                + QStringLiteral("\" belum memiliki komponen. Atur dulu dari Dashboard."),
            PosSnackNotice::amber());
        co_return;
    }
    // Skipped components do not stop the package; the valid ones are still added.
    if (plan.badQuantities > 0)
        QIV_WARN("PosScreen") << "Paket " + packageId + ": " + QString::number(plan.badQuantities)
                + " komponen tanpa jumlah yang sah dilewati";
    OrderProvider *orders = self->m_with.orders;
    // Made once per tap and shared by the lines below. The milliseconds are multiplied by 1000, so
    // 1500 is passed as 1500000, and the open order is passed along too.
    const QString instanceId = PackagePlan::packageInstanceFor(
        plan.packageId, Clock::currentMSecsSinceEpoch() * 1000, orders->currentOrder());
    int tagged = 0;
    for (const PackagePlan::Line &line : std::as_const(plan.lines)) {
        if (!self || self->m_disposed)
            co_return;
        const qsizetype before = orders->currentOrder() ? orders->currentOrder()->items.size() : -1;
        orders->addItemWithModifiers(
            line.product, {}, std::nullopt, line.quantity, std::nullopt, OrderProvider::ItemPrice::AlreadySet);
        const std::optional<Order> &order = orders->currentOrder();
        // Refused (no open order, or a void approval pending): nothing to tag.
        if (!order || order->items.size() != before + 1)
            continue;
        // The count grew by exactly one, from 4 to 5 say, so the last line is taken as the new
        // one. This relies on the provider appending new lines.
        orders->setItemPackageInfo(order->items.constLast().id, plan.discountShare, instanceId, plan.label);
        ++tagged;
    }
    if (tagged == 0 || !self || self->m_disposed)
        co_return;
    co_await runPackageReview(self, plan.label, instanceId);
}

QCoro::Task<void> PosScreen::runPackageReview(QPointer<PosScreen> self, QString label, QString instanceId)
{
    if (!self || self->m_disposed)
        co_return;
    OrderProvider *orders = self->m_with.orders;
    auto *dialog = new PackageReviewDialog(self, *orders, label, instanceId, self->m_state.productIdsWithExtras);
    QPointer<PackageReviewDialog> review(dialog);
    connect(dialog, &PackageReviewDialog::cancelRequested, dialog, [review, orders] {
        if (!review)
            return;
        const QList<OrderItem> lines = review->lines();
        // One line is enough: the engine takes the whole package with it.
        if (!lines.isEmpty())
            orders->removeItem(lines.constFirst().id);
        // Closed after the removal, because the lines are read from the review.
        review->done(QDialog::Rejected);
    });
    // The review stays open unless finishPackageReview accepts it.
    connect(dialog, &PackageReviewDialog::finishRequested, dialog, [self, review] {
        if (self && review)
            self->finishPackageReview(review);
    });
    // Each tap starts its own coroutine, which is not awaited here, so it checks both pointers
    // itself.
    connect(dialog, &PackageReviewDialog::rowTapped, dialog,
        [self, review](const OrderItem &line) { runPackageRowTap(self, review, line); });
    // Each component's commission group, known before the rows are first tapped.
    QSet<QString> looked;
    // Two components of the same product cause one lookup. A failed lookup is logged and no group
    // is set.
    for (const OrderItem &line : dialog->lines()) {
        if (looked.contains(line.product.id))
            continue;
        looked.insert(line.product.id);
        const Result<std::optional<CommissionGroup>> found = self->m_with.lookups.commissionGroup(line.product.id);
        if (found)
            dialog->setCommissionGroup(line.product.id, found.value());
        else
            QIV_WARN("Commission") << "findCommissionGroupForProduct " + line.product.id + ": " + found.errorMessage();
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    co_await DialogWait::finished(dialog);
}

QCoro::Task<void> PosScreen::runPackageRowTap(
    QPointer<PosScreen> self, QPointer<PackageReviewDialog> review, OrderItem line)
{
    if (!self || self->m_disposed || !review)
        co_return;
    // The set of products known to have extras saves a query for the others.
    if (self->m_state.productIdsWithExtras.contains(line.product.id)) {
        const QList<ModifierGroup> options = co_await self->m_cart->loadModifierGroupsFor(line.product.id);
        if (!self || self->m_disposed)
            co_return;
        // Saved there, the line keeps its place, id and package fields. The
        // arguments are named: GCC 12 destroys temporaries of a co_await
        // expression twice.
        if (!options.isEmpty()) {
            const Product withOptions = line.product.copyWith({ .modifierGroups = options });
            const std::optional<OrderItem> existing = line;
            QCoro::Task<void> edit = self->m_cart->showExtrasSelectionDialog(withOptions, existing);
            co_await edit;
        }
        // The review may have been closed while the options dialog was open; without it there is
        // no group to read.
        if (!self || self->m_disposed || !review)
            co_return;
    }
    const std::optional<CommissionGroup> group = review->commissionGroup(line.product.id);
    if (!group)
        co_return;
    // The tapped line is a copy from before the options dialog, so the product is read again from
    // the order; the copy serves if the line is no longer there.
    Product product = line.product;
    if (const std::optional<Order> &order = self->m_with.orders->currentOrder()) {
        for (const OrderItem &item : order->items) {
            if (item.id == line.id)
                product = item.product;
        }
    }
    co_await self->m_cart->showCommissionPickerForItem(line.id, product, *group);
}

void PosScreen::finishPackageReview(PackageReviewDialog *review)
{
    // The groups the review looked up when it opened: the same its badges show.
    for (const OrderItem &line : review->lines()) {
        // The first mandatory line without an employee stops here with a notice naming its
        // product, and the review stays open for the choice.
        if (PackageReviewDialog::isMandatory(review->commissionGroup(line.product.id)) && !line.commissionUserId) {
            PosSnackNotice::show(this,
                QStringLiteral("\"") + line.product.name + QStringLiteral("\" wajib pilih karyawan komisi dulu."),
                PosSnackNotice::amber());
            return;
        }
    }
    review->done(QDialog::Accepted);
}
