#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class CashKeypadSheet;
class QLabel;
class QPushButton;

// The opening-cash card of the sign-in screen: the amount, quick amounts,
// a custom keypad and "Buka Kasir". The typed amount stays while the screen
// lives, also across a trip back to the employee list.
class OpeningCashStep : public QWidget
{
    Q_OBJECT
public:
    explicit OpeningCashStep(QWidget *parent = nullptr);

    QString cashText() const { return m_cashText; }
    std::optional<qint64> selectedNominal() const { return m_selectedNominal; }
    QString displayedTotal() const;

    void chooseQuickAmount(qint64 amount);
    // One key of the custom keypad ("0".."9", "000", ".", ",", "⌫").
    void pressCashKey(const QString &key);
    // "Buka Kasir": asks for the shift with the amount shown, or says on
    // the card why the typed text is no amount.
    void requestOpenShift();
    // Opens the custom keypad sheet over the window and returns at once.
    CashKeypadSheet *showCashCalculator();
    CashKeypadSheet *cashCalculator() const;

Q_SIGNALS:
    void openShiftRequested(double amount);
    // The back action: return to the employee list.
    void backRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void redraw();

    QString m_cashText = QStringLiteral("0");
    std::optional<qint64> m_selectedNominal;
    QString m_refusalText;
    QLabel *m_total = nullptr;
    QLabel *m_refusal = nullptr;
    QList<QPushButton *> m_chips;
    QPointer<CashKeypadSheet> m_sheet;
};
