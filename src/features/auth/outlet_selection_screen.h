#pragma once

#include "utils/json_util.h"

#include <QList>
#include <QWidget>

class AuthProvider;
class OutletCard;
class QGridLayout;

// The owner's choice of the outlet this till works for, from the outlets the
// cloud offered. A tap stores the choice and hands over to the download of
// that outlet; the screen offers no way back.
class OutletSelectionScreen : public QWidget
{
    Q_OBJECT

public:
    OutletSelectionScreen(QList<OrderedJson> outlets, AuthProvider &auth, QWidget *parent = nullptr);

    QList<OutletCard *> cards() const { return m_cards; }
    void selectOutlet(const OrderedJson &outlet);

Q_SIGNALS:
    // The choice is stored; the outlet-switch download should replace this screen.
    void outletChosen(const QString &outletId, const QString &outletName);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyWidth(int width);

    QList<OrderedJson> m_outlets;
    AuthProvider &m_auth;
    QList<OutletCard *> m_cards;
    QWidget *m_column = nullptr;
    QGridLayout *m_grid = nullptr;
    bool m_chosen = false;
};
