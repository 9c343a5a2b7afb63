/*
 * Writes catalogue rows as plain SQL inserts, with every value bound through SeedSql. The small
 * methods add one row each and leave it to the caller to store related rows with matching ids.
 * fortyWithPictures() builds on them to make a full screen of products whose stock, availability
 * and pictures follow from the product's index, so each run gives the same catalogue.
 */
#include "support/sample_catalogue.h"

#include "support/seed_sql.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>

void SampleCatalogue::exec(const QByteArray &sqlText, const QVariantList &values)
{
    SeedSql::exec(m_database, sqlText, values);
}

void SampleCatalogue::category(const QString &id, const QString &name)
{
    exec("INSERT INTO categories (id, name, createdAt) VALUES (?, ?, '2026-01-01T00:00:00')", { id, name });
}

void SampleCatalogue::product(
    const QString &id, const QString &categoryId, const QString &name, double price, const QVariantMap &columns)
{
    QVariantMap row { { "id", id }, { "categoryId", categoryId }, { "name", name }, { "price", price },
        { "createdAt", "2026-01-01T00:00:00" } };
    // Inserting into the map replaces an existing key, so a caller's "createdAt" wins over the
    // default and no column is named twice.
    for (auto it = columns.constBegin(); it != columns.constEnd(); ++it)
        row.insert(it.key(), it.value());
    // Column names come from the test's own literals, never from data.
    QStringList names;
    QStringList marks;
    QVariantList values;
    // Names, marks and values are filled in one pass, so their positions match. The map sorts by
    // key: adding "stock" gives categoryId, createdAt, id, name, price, stock with six marks.
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        names << it.key();
        marks << QStringLiteral("?");
        values << it.value();
    }
    exec(
        QStringLiteral("INSERT INTO products (%1) VALUES (%2)").arg(names.join(','), marks.join(',')).toUtf8(), values);
}

void SampleCatalogue::rawMaterial(const QString &id, double stock)
{
    exec("INSERT INTO raw_materials (id, name, stock, unit, createdAt) VALUES (?, ?, ?, 'kg', '2026-01-01')",
        { id, id, stock });
}

void SampleCatalogue::recipe(const QString &productId, const QString &rawMaterialId, double quantityUsed)
{
    exec("INSERT INTO product_raw_materials (id, productId, rawMaterialId, quantityUsed, unit) VALUES (?, ?, ?, ?, "
         "'kg')",
        { QStringLiteral("r%1").arg(++m_rows), productId, rawMaterialId, quantityUsed });
}

void SampleCatalogue::deliveryService(qint64 id, const QString &name, bool active)
{
    exec("INSERT INTO delivery_services (id, name, isActive) VALUES (?, ?, ?)", { id, name, active ? 1 : 0 });
}

void SampleCatalogue::deliveryPrice(qint64 serviceId, const QString &productId, double finalPrice)
{
    exec("INSERT INTO delivery_service_products (deliveryServiceId, productId, finalPrice) VALUES (?, ?, ?)",
        { serviceId, productId, finalPrice });
}

void SampleCatalogue::extraGroupLink(const QString &productId, const QString &groupId)
{
    exec("INSERT INTO product_extra_groups (id, productId, extraGroupId) VALUES (?, ?, ?)",
        { QStringLiteral("peg%1").arg(++m_rows), productId, groupId });
}

void SampleCatalogue::fortyWithPictures(const QString &pictureFolder)
{
    const QStringList categories { "Minuman", "Makanan", "Camilan", "Kopi", "Paket Hemat" };
    for (int c = 0; c < categories.size(); ++c)
        category(QStringLiteral("cat%1").arg(c), categories.at(c));
    const QStringList names { "Es Teh Manis", "Kopi Susu Gula Aren", "Nasi Goreng Spesial", "Mie Ayam Bakso",
        "Roti Bakar Cokelat Keju", "Jus Alpukat", "Ayam Geprek Sambal Matah", "Kentang Goreng", "Teh Tarik",
        "Cappuccino", "Sate Ayam (10 tusuk)", "Pisang Goreng Madu", "Air Mineral", "Lemon Tea", "Soto Betawi",
        "Bakwan Jagung", "Americano", "Es Campur", "Nasi Uduk Komplit", "Dimsum Ayam" };
    const QList<QColor> colours { QColor(0xF59E0B), QColor(0x10B981), QColor(0x3B82F6), QColor(0xEF4444),
        QColor(0x8B5CF6), QColor(0x14B8A6) };
    QDir().mkpath(pictureFolder);
    for (int i = 0; i < 40; ++i) {
        const QString id = QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0'));
        QVariantMap columns;
        columns.insert("sku", QStringLiteral("8991000%1").arg(i, 6, 10, QLatin1Char('0')));
        // Even indexes get a picture, twenty in all. An even index modulo six colours is 0, 2 or
        // 4, so three of the colours appear.
        if (i % 2 == 0) {
            QImage picture(480, 360, QImage::Format_RGB32);
            picture.fill(colours.at(i % colours.size()));
            QPainter painter(&picture);
            painter.setPen(Qt::white);
            painter.setBrush(QColor(255, 255, 255, 90));
            painter.drawEllipse(QPointF(240, 180), 120, 120);
            // The painter must finish with the image before it is saved.
            painter.end();
            const QString file = QDir(pictureFolder).filePath(id + QStringLiteral(".png"));
            picture.save(file);
            columns.insert("photoPath", file);
        }
        // Tracks stock for indexes 1, 6, 11 and so on up to 36, eight products in all. The
        // remainder by 3 picks the level: 6 is sold out, 1 has 3 left, 11 has 24.
        if (i % 5 == 1) {
            columns.insert("trackingMode", "product");
            columns.insert("stock", i % 3 == 0 ? 0 : (i % 3 == 1 ? 3 : 24));
        }
        // Index 7 has no tracked stock and no picture, so it is unavailable through this flag
        // alone.
        if (i == 7)
            columns.insert("isAvailable", 0);
        // The second twenty reuse the names with a suffix: index 20 becomes "Es Teh Manis Jumbo".
        const QString name = i < names.size() ? names.at(i) : names.at(i - names.size()) + QStringLiteral(" Jumbo");
        // Products go to cat0 to cat3, which leaves cat4 as an empty category. Prices run from
        // 8,000 at index 0 to 20,000 at index 8, then start over at index 9.
        product(id, QStringLiteral("cat%1").arg(i % 4), name, 8000 + 1500 * (i % 9), columns);
    }
}
