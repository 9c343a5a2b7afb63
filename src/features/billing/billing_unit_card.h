#pragma once

#include <QFrame>
#include <QString>

class QLabel;

// One unit on the billing grid: its state in the state's colour, its name
// and, while occupied, a running or remaining time. A tap reports clicked().
class BillingUnitCard : public QFrame
{
    Q_OBJECT

public:
    enum class State { Free, Expired, OpenTime, Package };

    BillingUnitCard(const QString &unitId, const QString &unitName, QWidget *parent = nullptr);

    void setState(State state, const QString &timeLine);

    QString unitId() const { return m_unitId; }
    State state() const { return m_state; }
    QString statusText() const;
    QString timeText() const;
    QString nameText() const;

    static QString statusTextFor(State state);
    static QColor colorFor(State state);

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void elideName();

    QString m_unitId;
    QString m_unitName;
    State m_state = State::Free;
    QLabel *m_icon = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_time = nullptr;
};
