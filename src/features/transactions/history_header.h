#pragma once

#include "services/transactions/history_filters.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVariantAnimation;

// The top of the history page below the shift banner: the header row
// (search, filter, date, clear, download), the search field and the filter
// panel. It shows the state it is given and reports every control.
class HistoryHeader : public QWidget
{
    Q_OBJECT

public:
    struct State
    {
        QString preset = QStringLiteral("today");
        HistoryFilters::Filters filters;
        bool searchOpen = false;
        bool filterOpen = false;
        bool downloading = false;
    };

    explicit HistoryHeader(QWidget *parent = nullptr);

    void setState(const State &state);

Q_SIGNALS:
    void searchToggled();
    void filterToggled();
    void dateRequested();
    void clearRangeRequested();
    void downloadRequested();
    void searchChanged(const QString &text);
    void presetChosen(const QString &preset);
    void orderTypeChosen(const QString &orderType);
    void statusChosen(const QString &status);

private:
    QWidget *buildFilterPanel();
    QPushButton *chip(const QString &objectName, const QString &label);
    static void highlight(QWidget *button, bool on);

    State m_state;
    QPushButton *m_searchToggle = nullptr;
    QPushButton *m_filterToggle = nullptr;
    QLabel *m_filterBadge = nullptr;
    QPushButton *m_dateButton = nullptr;
    QToolButton *m_clearRange = nullptr;
    QPushButton *m_download = nullptr;
    QPointer<QVariantAnimation> m_downloadSpin;
    QPlainTextEdit *m_search = nullptr;
    QWidget *m_panel = nullptr;
    QHash<QString, QPushButton *> m_presetChips;
    QPushButton *m_customChip = nullptr;
    QHash<QString, QPushButton *> m_typeChips;
    QComboBox *m_status = nullptr;
};
