// Package products: one tap adds a line per component, tagged as one
// package, then the review where each component gets its options and
// commission employee.
#include "features/pos/pos_screen.h"

#include "features/pos/widgets/package_review_dialog.h"
#include "features/pos/widgets/pos_dialog_wait.h"
#include "features/pos/widgets/pos_snack_notice.h"
#include "orders/order_provider.h"
#include "services/pos/package_plan.h"
#include "store/package_item_store.h"
#include "utils/clock.h"
#include "utils/log.h"

namespace {

// Microseconds of the tap; bumped past any instance already in the order,
// so two taps within the same clock reading still make two packages.
QString packageInstanceFor(const QString &packageId, const std::optional<Order> &order)
{
    qint64 micros = Clock::currentMSecsSinceEpoch() * 1000;
    for (;;) {
        const QString id = PackagePlan::instanceId(packageId, micros);
        bool used = false;
        if (order) {
            for (const OrderItem &item : order->items) {
                if (item.packageInstanceId == id) {
                    used = true;
                    break;
                }
            }
        }
        if (!used)
            return id;
        ++micros;
    }
}

} // namespace

QCoro::Task<bool> PosScreen::handlePackageProductTap(QVariantMap row)
{
    co_await runPackageTap(this, std::move(row));
    co_return true;
}

QCoro::Task<void> PosScreen::runPackageTap(QPointer<PosScreen> self, QVariantMap row)
{
    if (!self || self->m_disposed)
        co_return;
    const QString packageId = row.value(QStringLiteral("id")).toString();
    PackageItemStore store(*self->m_with.database);
    Result<QList<PackageItemStore::Component>> components = store.components(packageId);
    if (!components) {
        QIV_WARN("PosScreen") << "Komponen paket " + packageId + ": " + components.errorMessage();
        PosSnackNotice::show(self, QStringLiteral("Gagal memuat komponen paket: ") + components.errorMessage());
        co_return;
    }
    PackagePlan plan = PackagePlan::build(row, components.value(), self->m_state.dbCategories);
    if (components.value().isEmpty()) {
        PosSnackNotice::show(self,
            QStringLiteral("Paket \"") + plan.label
                + QStringLiteral("\" belum memiliki komponen. Atur dulu dari Dashboard."),
            QColor::fromRgb(0xF59E0B));
        co_return;
    }
    OrderProvider *orders = self->m_with.orders;
    const QString instanceId = packageInstanceFor(plan.packageId, orders->currentOrder());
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
        orders->setItemPackageInfo(order->items.constLast().id, plan.discountShare, instanceId, plan.label);
        ++tagged;
    }
    if (tagged == 0 || !self || self->m_disposed)
        co_return;
    co_await self->showPackageReviewDialog(plan.label, instanceId);
}

QCoro::Task<void> PosScreen::showPackageReviewDialog(QString label, QString instanceId)
{
    return runPackageReview(this, std::move(label), std::move(instanceId));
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
        review->done(QDialog::Rejected);
    });
    connect(dialog, &PackageReviewDialog::finishRequested, dialog, [review] {
        if (review)
            review->done(QDialog::Accepted);
    });
    co_await PosDialogWait::openAndWait(dialog);
}
