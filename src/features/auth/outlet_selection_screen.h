#pragma once

#include "utils/json_util.h"

#include <QList>
#include <QWidget>

class OutletCard;
class QGridLayout;

// The owner's choice of the outlet this till works for, from the outlets the
// cloud offered. A tap stores the choice and hands over to the download of
// that outlet; the screen offers no way back.
class OutletSelectionScreen : public QWidget
{
    Q_OBJECT

public:
    explicit OutletSelectionScreen(QList<OrderedJson> outlets, QWidget *parent = nullptr);

    QList<OutletCard *> cards() const { return m_cards; }
    void selectOutlet(const OrderedJson &outlet);

Q_SIGNALS:
    // The outlet-switch download should replace this screen. The choice is
    // not stored here: the switch stores it once it may go ahead.
    void outletChosen(const QString &outletId, const QString &outletName);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyWidth(int width);

    QList<OrderedJson> m_outlets;
    QList<OutletCard *> m_cards;
    QWidget *m_column = nullptr;
    QGridLayout *m_grid = nullptr;
    bool m_chosen = false;
};
