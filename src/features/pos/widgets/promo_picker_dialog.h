#pragma once

#include "models/order.h"
#include "services/pos/promo_catalogue.h"
#include "services/pos/promo_picker_rules.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// "Pilih Promo": the active promotions with what each would save on the open
// order. It changes nothing itself: "Gunakan Promo" hands the choice to the
// selection callback, "Hapus Promo" calls the removal callback, and both
// close the dialog.
class PromoPickerDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    static constexpr int kWidth = 440;

    using OnSelected = std::function<void(const QString &id, const QString &name, const QString &type, double value)>;

    PromoPickerDialog(QWidget *context, PromoCatalogue catalogue, Order order, OnSelected onSelected,
        std::function<void()> onRemove = {});

    bool isLoading() const { return m_loading; }
    const QList<PickerPromo> &promos() const { return m_promos; }
    std::optional<QString> selectedId() const { return m_selected; }
    // What the card of promotion `index` shows and allows.
    PromoPickerRules::Evaluation evaluation(int index) const;
    QStringList cardTexts(int index) const;
    QList<QFrame *> cards() const { return m_cards; }
    // A tap on the card of promotion `index`.
    void tapCard(int index);
    void useSelected();
    void removePromo();
    QPushButton *useButton() const { return m_use; }
    // Null unless the order carries a promotion and a removal callback was given.
    QPushButton *removeButton() const { return m_remove; }
    bool showsEmptyState() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadData();
    void rebuild();

    PromoCatalogue m_catalogue;
    Order m_order;
    OnSelected m_onSelected;
    std::function<void()> m_onRemove;
    bool m_loading = true;
    QList<PickerPromo> m_promos;
    QHash<QString, QString> m_productNames;
    std::optional<QString> m_selected;
    QVBoxLayout *m_list = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_listBody = nullptr;
    QWidget *m_empty = nullptr;
    QList<QFrame *> m_cards;
    QPushButton *m_use = nullptr;
    QPushButton *m_remove = nullptr;
};
