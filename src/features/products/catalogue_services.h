#pragma once

#include "models/user.h"
#include "services/catalogue/catalogue_records.h"
#include "utils/json_util.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ProductImageCache;
class QWidget;

// What the catalogue pages (products, the product form, categories, raw
// materials) use of the till; the root fills it once for all of them.
struct CatalogueServices
{
    // The stored catalogue; required. Shared by the pages and forms the
    // root opens over it.
    std::shared_ptr<CatalogueRecords> records;
    // The signed-in employee; nobody when empty.
    std::function<std::optional<User>()> signedInUser;
    // The sync engine's immediate product upload; nothing is sent when empty.
    std::function<QCoro::Task<void>(QString productId)> pushProduct;
    // How long a product save waits for that upload before the form closes.
    std::chrono::milliseconds pushWait { 10000 };
    // Asks the sync engine for a push cycle without waiting; none when empty.
    std::function<void()> requestPush;
    // The cloud's single-item upload; a saved category stays local when empty.
    std::function<QCoro::Task<bool>(OrderedJson item, QString type)> upload;
    // Pictures of the product list; the list draws category icons only when null.
    ProductImageCache *images = nullptr;
    // The image file the user chose, or an empty text; an open-file dialog when empty.
    std::function<QString(QWidget *context)> chooseImage;
    // Where the form stores its photo copies; photos elsewhere are never uploaded.
    QString documentsDir;
    // The delete questions; the shared dialog when empty.
    std::function<bool(QWidget *context, const QString &title, const QString &message)> confirm;
    // Clock::now() when empty.
    std::function<QDateTime()> now;
};
