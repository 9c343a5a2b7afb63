#pragma once

#include "ui/widgets/qiv_theme.h"
#include <QColor>
#include <QWidget>

class QLabel;

// The selling screen's floating red notice near the bottom of the window
// (a code that matches no product), shown for two seconds. It does not wait
// for the shared snack bar's queue: the cashier scanning the next item must
// see at once which code failed.
class PosSnackNotice : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDurationMs = 2000;

    static PosSnackNotice *show(QWidget *context, const QString &message);
    // The same notice in another colour (amber refusals, dark plain notices).
    static PosSnackNotice *show(
        QWidget *context, const QString &message, const QColor &background, int durationMs = kDurationMs);
    static QColor amber() { return QivTheme::amber(); }
    static QColor plain() { return QivTheme::snackFill(); }

    QString message() const;
    QColor background() const { return m_background; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PosSnackNotice(QWidget *window, const QString &message, const QColor &background, int durationMs);
    void place();

    QLabel *m_label = nullptr;
    QColor m_background;
};
