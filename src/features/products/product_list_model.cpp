/*
 * Presents products to a view through a list of visible positions, recomputed under a model reset
 * whenever the data or the filter changes, so rows count visible products rather than stored ones.
 */
#include "features/products/product_list_model.h"

ProductListModel::ProductListModel(QObject *parent) : QAbstractListModel(parent)
{ }

void ProductListModel::setData(QList<ProductListItem> items, QList<CategoryRecord> categories)
{
    beginResetModel();
    m_items = std::move(items);
    m_categories = std::move(categories);
    // Emojis derive from the categories just replaced, so cached ones could be stale.
    m_emojiByCategory.clear();
    m_visible = ProductListRules::visible(m_items, m_category, m_search);
    endResetModel();
}

void ProductListModel::setFilter(const QString &category, const QString &search)
{
    // An equal filter skips the reset, which would make attached views drop their state.
    if (category == m_category && search == m_search)
        return;
    m_category = category;
    m_search = search;
    beginResetModel();
    m_visible = ProductListRules::visible(m_items, m_category, m_search);
    endResetModel();
}

int ProductListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_visible.size());
}

QVariant ProductListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_visible.size())
        return {};
    const ProductListItem &item = itemAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return item.name;
    case EmojiRole: {
        // The first request for a category computes its emoji; later rows reuse it until setData
        // clears the hash.
        auto found = m_emojiByCategory.constFind(item.categoryId);
        if (found == m_emojiByCategory.constEnd())
            found = m_emojiByCategory.insert(
                item.categoryId, ProductListRules::categoryEmoji(m_categories, item.categoryId));
        return *found;
    }
    default:
        return {};
    }
}
