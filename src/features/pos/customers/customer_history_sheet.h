#pragma once

#include "features/pos/customers/add_note_dialog.h"
#include "features/pos/customers/crm_services.h"
#include "models/customer_note_record.h"
#include "models/customer_record.h"
#include "models/customer_sale_record.h"
#include "ui/widgets/crm_icons.h"
#include "ui/widgets/qiv_modal_barrier.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>

#include <optional>

class FractionCard;
class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// A customer's history as a bottom sheet: the loyalty figures, the completed
// sales with a date filter (the cloud's list, or this till's when the cloud
// cannot answer) and the notes kept about the customer.
class CustomerHistorySheet : public QivModalBarrier
{
    Q_OBJECT
public:
    static constexpr int kFirstRows = 50;
    static constexpr int kLocalRows = 200;
    static constexpr int kDefaultDays = 30;
    static constexpr qreal kOpenHeight = 0.75;
    static constexpr qreal kLowest = 0.40;
    static constexpr qreal kHighest = 0.95;

    CustomerHistorySheet(
        QWidget *context, CrmServices services, CustomerRecord customer, QList<CustomerSaleRecord> firstSales);

    // The sales for the filter: the cloud's, else the local ones.
    QCoro::Task<void> reload();
    void reloadNotes();
    void selectTab(int tab);
    void setStartDate(const std::optional<QDate> &date);
    void setEndDate(const std::optional<QDate> &date);
    void clearDates();
    void pickStartDate();
    void pickEndDate();
    void showAddNoteDialog();
    void saveNote(const QString &text);
    void deleteNote(const QString &noteId);

    // "Rp 12.500".
    static QString formatRp(double amount);
    static QFrame *statChip(CrmIcons::Shape icon, const QString &text, const QColor &colour, QWidget *parent);

    int selectedTab() const { return m_tab; }
    const QList<CustomerSaleRecord> &saleRows() const { return m_sales; }
    const QList<CustomerNoteRecord> &noteRows() const { return m_notes; }
    bool isLoadingSales() const { return m_loadingSales; }
    bool isLoadingNotes() const { return m_loadingNotes; }
    int reloadsDone() const { return m_reloadsDone; }
    const std::optional<QDate> &startDate() const { return m_startDate; }
    const std::optional<QDate> &endDate() const { return m_endDate; }
    FractionCard *sheetCard() const { return m_card; }
    AddNoteDialog *openNoteDialog() const { return m_noteDialog; }
    // Drags the sheet's top edge by `dy` pixels (down is positive); a drag
    // well below the lowest height closes the sheet.
    void dragBy(int dy);

protected:
    void showEvent(QShowEvent *event) override;

private:
    static QCoro::Task<void> runReload(QPointer<CustomerHistorySheet> self);
    QList<CustomerSaleRecord> queryLocal();
    void build();
    void redrawHeader();
    void redrawFilter();
    void redrawSales();
    void redrawNotes();
    void redrawTabs();
    qreal fractionAfterDrag(qreal from, int dy) const;
    // Where a drag ends: the new height, or closed when well below the lowest.
    void settleDrag(qreal fraction);

    CrmServices m_with;
    CustomerRecord m_customer;
    QString m_id;
    QString m_serverId;
    QString m_bareId;
    std::optional<QDate> m_startDate;
    std::optional<QDate> m_endDate;
    QList<CustomerSaleRecord> m_sales;
    QList<CustomerNoteRecord> m_notes;
    bool m_loadingSales = false;
    bool m_loadingNotes = false;
    bool m_firstReloadScheduled = false;
    int m_reloadGeneration = 0;
    int m_reloadsDone = 0;
    int m_tab = 0;
    qreal m_dragStartFraction = 0;

    FractionCard *m_card = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_salesTab = nullptr;
    QPushButton *m_notesTab = nullptr;
    QStackedWidget *m_pages = nullptr;
    QPushButton *m_startBox = nullptr;
    QPushButton *m_endBox = nullptr;
    QPushButton *m_clearDates = nullptr;
    QStackedWidget *m_salesBody = nullptr;
    QVBoxLayout *m_salesList = nullptr;
    QLabel *m_salesEmpty = nullptr;
    QStackedWidget *m_notesBody = nullptr;
    QVBoxLayout *m_notesList = nullptr;
    QPointer<AddNoteDialog> m_noteDialog;
};
