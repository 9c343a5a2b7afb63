#pragma once

#include "models/commission_group.h"
#include "services/pos/commission_rules.h"
#include "utils/result.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QGridLayout;
class QLabel;
class QPushButton;
class QStackedWidget;

// Who earns the commission of one product: the employees of every active
// per-product group that lists it, each once with the group paying most.
// The panel sits in a dialog and closes that dialog itself before it
// reports: "Simpan" with the chosen group and employee, the close control
// and "Lewati (tanpa komisi)" as a skip. A mandatory pick offers neither of
// the last two. With nothing to offer it closes itself and reports a skip.
class CommissionEmployeePicker : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 460;

    using OnSelected = std::function<void(const CommissionGroup &group, const CommissionGroupEmployee &employee)>;
    // The active per-product commission groups that list a product.
    using GroupsFor = std::function<Result<QList<CommissionGroup>>(const QString &productId)>;

    CommissionEmployeePicker(GroupsFor groupsFor, QString productId, QString productName, double price,
        bool isMandatory, OnSelected onSelected, std::function<void()> onSkip, QWidget *parent = nullptr);

    // Shows the picker in a modal dialog over `context`'s window; a mandatory
    // pick cannot be dismissed by a tap outside or the back key. The dialog
    // deletes itself once closed.
    static QDialog *showDialog(QWidget *context, GroupsFor groupsFor, const QString &productId,
        const QString &productName, double price, bool isMandatory, OnSelected onSelected,
        std::function<void()> onSkip);

    bool isLoading() const { return m_loading; }
    bool isMandatory() const { return m_mandatory; }
    const QList<CommissionRules::Offer> &offers() const { return m_offers; }
    std::optional<qint64> selectedEmployeeId() const;
    // Taps the tile of the offer at `index`.
    void selectOffer(int index);
    QPushButton *saveButton() const { return m_save; }
    QPushButton *closeButton() const { return m_close; }
    // Null when mandatory.
    QPushButton *skipButton() const { return m_skip; }
    QList<QPushButton *> employeeTiles() const { return m_tiles; }

Q_SIGNALS:
    void loaded();

private:
    void load();
    void buildOffers();
    void confirm();
    void skip();
    // Closes the dialog holding the panel; false when there is none left.
    bool closeHost();

    GroupsFor m_groupsFor;
    QString m_productId;
    QString m_productName;
    double m_price = 0;
    bool m_mandatory = false;
    OnSelected m_onSelected;
    std::function<void()> m_onSkip;
    bool m_loading = true;
    bool m_done = false;
    QList<CommissionRules::Offer> m_offers;
    int m_selected = -1;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_ready = nullptr;
    QGridLayout *m_grid = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_skip = nullptr;
    QList<QPushButton *> m_tiles;
};
