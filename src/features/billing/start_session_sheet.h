/*
 * Declares the sheet with the choices it collects, the controls that show them and the calls it
 * makes back to the grid page. The product, mode and length are kept as members, and the private
 * methods that change them finish by updating the controls. The public accessors give the state
 * and the widgets to callers without letting them replace either.
 */
#pragma once

#include "models/billing_product_record.h"
#include "models/billing_unit.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <QList>

#include <functional>
#include <optional>

class BillingSessionService;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;

// Starts a session on a free unit: which billing product, open time or a
// package of some length, and an optional customer name.
class StartSessionSheet : public QivModalBarrier
{
    Q_OBJECT

public:
    // Length of one press on the plus or minus button, in minutes. The two limits below are
    // multiples of it, so stepping from 60 reaches both of them exactly.
    static constexpr int kStepMinutes = 15;
    static constexpr int kShortestMinutes = 15;
    static constexpr int kLongestMinutes = 1440;

    struct Actions
    {
        // Not owned, and has to outlive the sheet. While it is null, start() returns without doing
        // anything.
        BillingSessionService *sessions = nullptr;
        // May be empty; a fallback name is then used.
        std::function<QString()> cashierName;
        // The grid's reload after a session started.
        std::function<void()> reload;
    };

    // `products` are catalogue rows of available billing products, never empty.
    StartSessionSheet(QWidget *context, BillingUnit unit, QList<BillingProductRecord> products, Actions actions);

    // Starts a session of `minutes` (used only for a package).
    void start(int minutes);

    // Holds "bebas" for open time or "paket" for a package, the same text that goes to the session
    // service.
    QString mode() const { return m_mode; }
    int durationMinutes() const { return m_minutes; }
    bool isBusy() const { return m_busy; }
    double hourlyRate() const;
    // Price of the length now on the stepper at the selected product's rate, also while open time
    // is chosen.
    double packagePreview() const;
    std::optional<int> defaultMinutes() const;

    QComboBox *productBox() const { return m_productBox; }
    QPushButton *openTimeTile() const { return m_openTile; }
    QPushButton *packageTile() const { return m_packageTile; }
    QWidget *durationSection() const { return m_durationSection; }
    QPushButton *quickStartButton() const { return m_quickStart; }
    QLabel *durationCaption() const { return m_durationCaption; }
    QPushButton *minusButton() const { return m_minus; }
    QPushButton *plusButton() const { return m_plus; }
    QLabel *stepperLabel() const { return m_stepperText; }
    QLineEdit *customerField() const { return m_customer; }
    QPushButton *startButton() const { return m_startButton; }

private:
    void build();
    QPushButton *modeTile(const QString &mode, const QString &label, int icon);
    void selectProduct(int index);
    void setMode(const QString &mode);
    void step(int delta);
    void setBusy(bool busy);
    void redraw();

    BillingUnit m_unit;
    QList<BillingProductRecord> m_products;
    Actions m_actions;
    // Index into m_products, which matches the row in the product box because the box is filled in
    // list order.
    int m_selected = 0;
    QString m_mode = QStringLiteral("bebas");
    // In minutes. Stays at 60 until a product brings a usable default or the cashier steps it.
    int m_minutes = 60;
    bool m_busy = false;

    QComboBox *m_productBox = nullptr;
    QPushButton *m_openTile = nullptr;
    QPushButton *m_packageTile = nullptr;
    QWidget *m_durationSection = nullptr;
    QPushButton *m_quickStart = nullptr;
    QLabel *m_durationCaption = nullptr;
    QPushButton *m_minus = nullptr;
    QPushButton *m_plus = nullptr;
    QLabel *m_stepperText = nullptr;
    QLineEdit *m_customer = nullptr;
    QPushButton *m_startButton = nullptr;
    QProgressBar *m_startSpinner = nullptr;
};
