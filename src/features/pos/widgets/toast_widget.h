#pragma once

#include <QColor>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

// The selling screen's toast: a white card near the top of the window with
// an icon chosen by its colour (red: bin, amber: information, otherwise a
// check) and the message. It fades and slides in over 300 ms, starts leaving
// at 1.6 s and is gone at 2 s. Toasts do not queue: each lies on its own.
class ToastWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kAnimationMs = 300;
    static constexpr int kLeaveAtMs = 1600;
    static constexpr int kLifetimeMs = 2000;
    static constexpr int kMaxWidth = 340;
    static constexpr int kTopMargin = 24;

    enum class Icon { Delete, Info, Check };
    static Icon iconFor(const QColor &color);

    // Shown over `context`'s window; it removes itself.
    static ToastWidget *show(QWidget *context, const QString &message, const QColor &color);

    QString message() const { return m_message; }
    QColor color() const { return m_color; }
    Icon icon() const { return m_icon; }
    qreal opacity() const { return m_progress; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ToastWidget(QWidget *window, QString message, QColor color);
    void place();

    QString m_message;
    QColor m_color;
    Icon m_icon;
    qreal m_progress = 0;
    QVariantAnimation m_animation;
};
