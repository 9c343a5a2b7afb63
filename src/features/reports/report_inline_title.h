#pragma once

#include <QWidget>

#include <functional>

// A report's title, its subtitle under it when given, and a back arrow only
// when the report is a page of its own (`onBack` set).
class ReportInlineTitle : public QWidget
{
    Q_OBJECT

public:
    ReportInlineTitle(const QString &title, const QString &subtitle, std::function<void()> onBack,
        QWidget *parent = nullptr);

private:
    std::function<void()> m_onBack;
};
