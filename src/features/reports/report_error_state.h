#pragma once

#include <QWidget>

#include <functional>
#include <optional>

// A failed report: what went wrong and "Coba Lagi". A busy server (429) gets
// its own words and the message is not shown. The panel retries nothing itself.
class ReportErrorState : public QWidget
{
    Q_OBJECT

public:
    ReportErrorState(std::optional<int> statusCode, const QString &message, std::function<void()> onRetry,
        QWidget *parent = nullptr);

private:
    std::function<void()> m_onRetry;
};
