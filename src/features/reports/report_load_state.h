#pragma once

#include "services/reports/report_preset.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <utility>

class QWidget;

// The range and the loading of one report screen: what the quick filter
// shows, what the picker opens on, and which result may be kept. Each load
// takes a generation number and only the newest may write, so a slow load
// overtaken by a newer range never shows its figures under the new label.
class ReportLoadState : public QObject
{
    Q_OBJECT

public:
    using DateRange = std::pair<QDate, QDate>;
    // The range picker: the chosen days, or nothing when dismissed.
    using PickDateRange
        = std::function<std::optional<DateRange>(QWidget *context, QDate first, QDate last, DateRange current)>;

    static inline const QString kLoadError = QStringLiteral("Gagal memuat laporan dari data lokal.");

    explicit ReportLoadState(QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    QDateTime from() const { return m_from; }
    QDateTime to() const { return m_to; }
    // Whether any load has ended well; the screens show nothing of a result before.
    bool everLoaded() const { return m_everLoaded; }

    // Runs the report for from..to. Also the retry and the pull-to-refresh.
    QCoro::Task<void> load();
    // Takes the range's times as they are, then loads.
    void applyRange(const ReportRange &range);
    // Opens the picker on from..to (the end at most today, the first day
    // 2020-01-01); a chosen range is applied at 00:00, a dismissed one
    // changes nothing.
    void pickRange(QWidget *context, const PickDateRange &pick);
    QString activePresetLabel() const;

    // The till's own picker, titled "Pilih rentang tanggal".
    static std::optional<DateRange> askWithDialog(QWidget *context, QDate first, QDate last, DateRange current);

Q_SIGNALS:
    void changed();

protected:
    // The report of the range.
    virtual QCoro::Task<Result<QVariantMap>> fetch(QDate from, QDate to) = 0;
    // Keeps what the result says; false when its shape is wrong, which counts
    // as a failed load.
    virtual bool take(const QVariantMap &result) = 0;

private:
    bool m_loading = true;
    bool m_everLoaded = false;
    std::optional<QString> m_error;
    QDateTime m_from;
    QDateTime m_to;
    quint64 m_generation = 0;
};
