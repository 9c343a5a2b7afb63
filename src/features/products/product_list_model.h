#pragma once

#include "services/catalogue/product_list_rules.h"

#include <QAbstractListModel>

// The product list's rows: all products as read, and the positions that the
// category choice and the search leave visible.
class ProductListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // The picture of a row without a photo.
    static constexpr int EmojiRole = Qt::UserRole + 1;

    explicit ProductListModel(QObject *parent = nullptr);

    void setData(QList<ProductListItem> items, QList<CategoryRecord> categories);
    void setFilter(const QString &category, const QString &search);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    const ProductListItem &itemAt(int row) const { return m_items.at(m_visible.at(row)); }

private:
    void applyFilter();

    QList<ProductListItem> m_items;
    QList<CategoryRecord> m_categories;
    // Looked up once per category: the list asks for every painted row.
    mutable QHash<QString, QString> m_emojiByCategory;
    QList<int> m_visible;
    QString m_category = QString(ProductListRules::kAllCategories);
    QString m_search;
};
