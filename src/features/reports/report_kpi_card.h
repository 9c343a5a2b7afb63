#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

// A small white tile: a stripe in the accent colour, the caption above the
// value, each on one line cut with an ellipsis.
class ReportKpiCard : public QWidget
{
    Q_OBJECT

public:
    ReportKpiCard(const QString &label, const QString &value, const QColor &accentColor, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    QString value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();

    QString m_label;
    QString m_value;
    QColor m_accent;
    QLabel *m_caption = nullptr;
    QLabel *m_figure = nullptr;
};
