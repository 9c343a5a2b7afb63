// The long-press menu of a product: its availability, and for owners and
// managers the way to the full product form.
#include "features/pos/pos_screen.h"

#include "cloud/api_sync_service.h"
#include "features/pos/catalogue_pane.h"
#include "features/pos/widgets/pos_snack_notice.h"
#include "features/pos/widgets/product_quick_menu_dialog.h"
#include "providers/auth_provider.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/log.h"

#include <exception>

namespace {

// Started and left to run: its answer only reaches the debug log.
QCoro::Task<void> quickMenuPushAvailability(ApiSyncService *cloud, QString productId, bool isAvailable)
{
    // The caller drops the task, so an exception that left it would reach nobody; it is caught and
    // logged here.
    try {
        const bool pushed = co_await cloud->toggleProductAvailability(productId, isAvailable);
        if (!pushed)
            QIV_DEBUG("POS") << "toggleProductAvailability push failed (offline?)";
    } catch (const std::exception &failure) {
        QIV_DEBUG("POS") << "toggleProductAvailability push failed (offline?): " + QString::fromUtf8(failure.what());
    }
}

} // namespace

// The form entry needs a signed-in owner or manager. Without an auth provider or a current user,
// canEdit stays false.
void PosScreen::openProductQuickMenu(const Product &product)
{
    bool canEdit = false;
    if (m_with.auth && m_with.auth->currentUser())
        canEdit = m_with.auth->currentUser()->isOwnerOrManager();
    QPointer<PosScreen> self(this);
    // The callbacks may run long after this method returns, when the product reference may no
    // longer hold, so they carry a copy of the id.
    const QString productId = product.id;
    auto *dialog = new ProductQuickMenuDialog(
        this, product, canEdit,
        [self, productId](bool isAvailable) { return runAvailability(self, productId, isAvailable); },
        [self, productId] {
            if (self)
                self->openProductFormFor(productId);
        });
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->open();
}

// Looks the id up again in the loaded catalogue, so the form gets the row as it stands now. An id
// that is no longer listed opens nothing.
void PosScreen::openProductFormFor(const QString &productId)
{
    if (m_disposed)
        return;
    for (const CatalogueRow &row : std::as_const(m_state.dbProducts)) {
        if (row.id != productId)
            continue;
        QPointer<PosScreen> self(this);
        // The form may finish after the screen has closed, so the reload checks both the pointer
        // and the disposed flag.
        auto reload = [self] {
            if (self && !self->m_disposed)
                self->loadData();
        };
        // The opener is optional; without one the match ends the search and nothing happens.
        if (m_with.openProductForm)
            m_with.openProductForm(this, row.source, reload);
        return;
    }
}

// Not a coroutine itself: it passes on the task of the static one, which guards the screen through
// its own pointer.
QCoro::Task<void> PosScreen::updateProductAvailability(QString productId, bool isAvailable)
{
    return runAvailability(this, std::move(productId), isAvailable);
}

// The local write comes first and decides the outcome: if it fails, neither the catalogue nor the
// cloud is touched. On success the tile changes, the push starts and the notice appears without
// waiting for the cloud.
QCoro::Task<void> PosScreen::runAvailability(QPointer<PosScreen> self, QString productId, bool isAvailable)
{
    if (!self || self->m_disposed)
        co_return;
    // Shared by a refused write and a thrown exception, so it checks the screen again before
    // showing anything.
    const auto fail = [&self](const QString &error) {
        if (self && !self->m_disposed)
            PosSnackNotice::show(self, QStringLiteral("Gagal memperbarui status: ") + error, QivTheme::error());
    };
    try {
        const Result<void> written = self->m_with.lookups.setProductAvailable(productId, isAvailable);
        if (!written) {
            fail(written.error().message);
            co_return;
        }
        self->m_catalogue->showAvailability(productId, isAvailable);
        if (self->m_with.cloud)
            quickMenuPushAvailability(self->m_with.cloud, productId, isAvailable);
        if (isAvailable)
            PosSnackNotice::show(self, QStringLiteral("✅ Menu diaktifkan kembali"), QivTheme::emerald());
        else
            PosSnackNotice::show(self, QStringLiteral("⏸ Menu dinonaktifkan"), PosSnackNotice::amber());
    } catch (const std::exception &failure) {
        fail(QString::fromUtf8(failure.what()));
    }
}
