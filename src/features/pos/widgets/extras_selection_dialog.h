#pragma once

#include "models/product.h"
#include "models/selected_modifier.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class ExtrasOptionTile;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

// "Detail Produk": the options, quantity and note of one line, new or being
// edited. "Simpan" closes it with saved() true when the choice passes; the
// opener then hands the line to the order engine. A tap outside or the red
// close control leaves the order as it was.
class ExtrasSelectionDialog : public QivModalBarrier
{
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 460;

    struct Setup
    {
        Product product;
        QList<SelectedModifier> selection;
        double quantity = 1;
        // A line already sent to the stations is only lowered through an
        // authorised void, so the stepper stops at its quantity.
        double minQuantity = 1;
        QString notes;
        // Option id to servings left; no entry, no badge.
        QHash<QString, int> servings;
        // True while the open order waits for a void approval.
        std::function<bool()> orderLocked;
    };

    ExtrasSelectionDialog(QWidget *context, Setup setup);

    const QList<SelectedModifier> &selection() const { return m_selection; }
    double quantity() const { return m_quantity; }
    QString notes() const { return m_notes; }
    bool saved() const { return m_saved; }
    const Product &product() const { return m_setup.product; }

    // One plus (+1) or minus (-1) on option `option` of group `group`.
    void updateModQty(int group, int option, int step);
    void stepQuantity(int step);
    void save();

    QList<ExtrasOptionTile *> tiles() const { return m_tiles; }
    ExtrasOptionTile *tile(int group, int option) const;
    QPushButton *saveButton() const { return m_save; }
    QPushButton *closeButton() const { return m_close; }
    QPushButton *quantityMinus() const { return m_minus; }
    QPushButton *quantityPlus() const { return m_plus; }
    QString quantityText() const;
    QPlainTextEdit *notesField() const { return m_notesField; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void refresh();
    void capHeight();

    Setup m_setup;
    QList<SelectedModifier> m_selection;
    double m_quantity = 1;
    QString m_notes;
    bool m_saved = false;
    QList<ExtrasOptionTile *> m_tiles;
    // Tile index of the first option of each group.
    QList<int> m_groupStart;
    QWidget *m_header = nullptr;
    QScrollArea *m_scroll = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_minus = nullptr;
    QPushButton *m_plus = nullptr;
    QLabel *m_quantityLabel = nullptr;
    QPlainTextEdit *m_notesField = nullptr;
};
