#pragma once

#include "features/products/catalogue_services.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The outlet's raw materials, newest first. Users who manage stock add and
// edit them, the owner deletes; everyone else sees each material's stock.
class RawMaterialScreen : public QWidget
{
    Q_OBJECT

public:
    using Collaborators = CatalogueServices;

    explicit RawMaterialScreen(Collaborators collaborators, QWidget *parent = nullptr);

    void loadData();
    const QList<RawMaterialRecord> &rows() const { return m_rows; }
    bool isLoading() const { return m_loading; }
    void showFormDialog(const std::optional<RawMaterialRecord> &material);
    void confirmDelete(const RawMaterialRecord &material);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildCard(const RawMaterialRecord &material, bool mayManage, bool mayDelete);

    Collaborators m_with;
    QList<RawMaterialRecord> m_rows;
    bool m_loading = true;
    QStackedWidget *m_pages = nullptr;
    QVBoxLayout *m_list = nullptr;
    QPushButton *m_add = nullptr;
};
