#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class QBoxLayout;

// What the page shows once a payment is stored: the check, the sale's
// details, the money summary, the points earned and the three actions. It
// takes its figures ready-made and reports taps through callbacks.
class PaymentSuccessView : public QWidget
{
    Q_OBJECT

public:
    // Above this width details and summary stand side by side.
    static constexpr int kWideAbove = 640;
    static constexpr int kCardMaxWidth = 500;

    struct Figures
    {
        QString orderNumber;
        QDateTime when;
        QString methodLabel;
        QString cashier;
        QString customer; // no row when empty
        double subtotal = 0;
        double discount = 0;
        double tax = 0;
        double serviceCharge = 0;
        // Settled at payment: shown so the rows add up to the total.
        double pointDiscount = 0;
        double compliment = 0;
        double mdrFee = 0;
        double rounding = 0;
        double totalBill = 0;
        double paid = 0;
        double change = 0;
        double remaining = 0;
        int pointsEarned = 0;
    };

    struct Actions
    {
        std::function<void()> sendChat;
        std::function<void()> sendMail;
        std::function<void()> print;
        std::function<void()> newTransaction;
    };

    PaymentSuccessView(const Figures &figures, Actions actions, QWidget *parent = nullptr);

    bool isWide() const { return m_wide; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildCard();
    QWidget *buildDetails();
    QWidget *buildSummaryBox();
    QWidget *buildPointsBadge();
    QWidget *buildButtons();
    void placeSideBySide(bool wide);

    Figures m_figures;
    Actions m_actions;
    QBoxLayout *m_detailsRow = nullptr;
    QWidget *m_summary = nullptr;
    bool m_wide = false;
    QVariantAnimation m_blobFade;
    qreal m_blobOpacity = 0;
};
